// The library's clocks: a 31-bit millisecond count for frame timing, a 64-bit microsecond count
// from the best source start-up chose (see clock_state.h), and the local date and time.
#pragma once

#include <kelmor/kelmor.h>

#include "platform/kernel32/kernel32.h"

// Milliseconds from one GetMillisecondCount read to a later one, also across the wrap.
inline uint32_t ElapsedMs(int from, int to) { return ((uint32_t)to - (uint32_t)from) & 0x7FFFFFFFu; }
// A file time (UTC) as local date and time; 0, or -1 (out untouched) when it cannot be converted.
int FileTimeToDateRec(const FILETIME *fileTime, DATEREC *out);
