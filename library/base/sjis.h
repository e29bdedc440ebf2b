// The Shift-JIS byte class the library's text, path and log routines step by, kept in one place
// so that they all agree on where a two-byte character starts.
#pragma once

// True for a byte that starts a two-byte character: 0x81-0x9F and 0xE0-0xFC.
inline bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
