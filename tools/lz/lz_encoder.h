// LZBLOCK encoder for fixture and archive tools (the library itself only decodes).
// Greedy over a hash of 4-byte groups; the shortest distance form, the length-extension byte
// only above length 35.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// escape: -1 picks the least frequent byte of the data, else 0-255 forces one.
std::vector<uint8_t> EncodeLzBlock(const void *data, size_t size, int escape = -1);

// The escape byte EncodeLzBlock picks for data with these byte counts: the least frequent byte.
uint8_t LeastFrequentByte(const uint64_t counts[256]);

// The same block for data that need not fit in memory: `size` bytes are pulled from `read`
// (which fills up to n bytes and returns how many, 0 only at the end of the data) and the block
// is handed to `write` in pieces, its head first with the stored size left 0 for the caller to
// fill in. Holds about 32 MB whatever the size (the reach of the longest distance and a piece).
// Returns the block's size; once the block reaches `giveUpAt` bytes the encoding stops and
// giveUpAt is returned. Throws std::runtime_error when `read` ends early.
using LzRead = std::function<size_t(uint8_t *buffer, size_t n)>;
using LzWrite = std::function<void(const uint8_t *bytes, size_t n)>;
uint64_t EncodeLzStream(uint64_t size, uint8_t escape, const LzRead &read, const LzWrite &write,
                        uint64_t giveUpAt = UINT64_MAX);
