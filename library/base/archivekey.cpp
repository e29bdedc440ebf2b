// The archive key routine. Without a key string every byte starts as the fill byte 0xA5; the
// second key is twelve bytes 0x3C. Each position then takes its own step:
//   0 complement            4 rotate left 3              8 swap nibbles, XOR 0x96
//   1 swap nibbles          5 complement, swap nibbles   9 complement, rotate left 2
//   2 rotate left 1         6 XOR 0xC3                  10 XOR 0x3F
//   3 XOR 0x5A              7 rotate left 5             11 rotate left 7, complement
// Archives written for this library (the shader pack included) are scrambled with exactly this.
#include "library/base/archivekey.h"

#include <cstring>
#include <immintrin.h>

static const uint8_t kFillByte = 0xA5;
static const uint8_t kSecondFillByte = 0x3C;

static uint8_t RotateLeft(uint8_t b, int bits) { return (uint8_t)((b << bits) | (b >> (8 - bits))); }

static uint8_t SwapNibbles(uint8_t b) { return (uint8_t)((b << 4) | (b >> 4)); }

static uint8_t KeyStep(int index, uint8_t b) {
    switch (index) {
    case 0: return (uint8_t)~b;
    case 1: return SwapNibbles(b);
    case 2: return RotateLeft(b, 1);
    case 3: return (uint8_t)(b ^ 0x5A);
    case 4: return RotateLeft(b, 3);
    case 5: return SwapNibbles((uint8_t)~b);
    case 6: return (uint8_t)(b ^ 0xC3);
    case 7: return RotateLeft(b, 5);
    case 8: return (uint8_t)(SwapNibbles(b) ^ 0x96);
    case 9: return RotateLeft((uint8_t)~b, 2);
    case 10: return (uint8_t)(b ^ 0x3F);
    default: return (uint8_t)~RotateLeft(b, 7);
    }
}

void BuildArchiveKey(const char *keyString, uint8_t key[ARCHIVE_KEY_SIZE]) {
    size_t length = keyString != nullptr ? strlen(keyString) : 0;
    for (int i = 0; i < ARCHIVE_KEY_SIZE; i++) {
        uint8_t b = length > 0 ? (uint8_t)keyString[i % length] : kFillByte;
        key[i] = KeyStep(i, b);
    }
}

void BuildArchiveSecondKey(uint8_t key[ARCHIVE_KEY_SIZE]) { memset(key, kSecondFillByte, ARCHIVE_KEY_SIZE); }

// The vector passes, over whole runs of the key from an address aligned to 64 (`pattern`: the key
// from the first byte's own key byte on, 192 bytes of it, so that a run of every width starts
// there; `count` a multiple of the width's run). Each goes from the last run to the first: a buffer
// just read was written from its start, so its end is what the nearest cache still holds.
__attribute__((target("avx512f"))) static void XorBy192(uint8_t *p, size_t count, const uint8_t pattern[192]) {
    const __m512i k0 = _mm512_loadu_si512(pattern);
    const __m512i k1 = _mm512_loadu_si512(pattern + 64);
    const __m512i k2 = _mm512_loadu_si512(pattern + 128);
    for (uint8_t *v = p + count; v != p;) {
        v -= 192;
        _mm512_store_si512(v + 128, _mm512_xor_si512(_mm512_load_si512(v + 128), k2));
        _mm512_store_si512(v + 64, _mm512_xor_si512(_mm512_load_si512(v + 64), k1));
        _mm512_store_si512(v, _mm512_xor_si512(_mm512_load_si512(v), k0));
    }
}

__attribute__((target("avx2"))) static void XorBy96(uint8_t *p, size_t count, const uint8_t pattern[192]) {
    const __m256i k0 = _mm256_loadu_si256((const __m256i *)pattern);
    const __m256i k1 = _mm256_loadu_si256((const __m256i *)(pattern + 32));
    const __m256i k2 = _mm256_loadu_si256((const __m256i *)(pattern + 64));
    for (uint8_t *q = p + count; q != p;) {
        q -= 96;
        __m256i *v = (__m256i *)q;
        _mm256_store_si256(v + 2, _mm256_xor_si256(_mm256_load_si256(v + 2), k2));
        _mm256_store_si256(v + 1, _mm256_xor_si256(_mm256_load_si256(v + 1), k1));
        _mm256_store_si256(v, _mm256_xor_si256(_mm256_load_si256(v), k0));
    }
}

static void XorBy48(uint8_t *p, size_t count, const uint8_t pattern[192]) {
    const __m128i k0 = _mm_loadu_si128((const __m128i *)pattern);
    const __m128i k1 = _mm_loadu_si128((const __m128i *)(pattern + 16));
    const __m128i k2 = _mm_loadu_si128((const __m128i *)(pattern + 32));
    for (uint8_t *q = p + count; q != p;) {
        q -= 48;
        __m128i *v = (__m128i *)q;
        _mm_store_si128(v + 2, _mm_xor_si128(_mm_load_si128(v + 2), k2));
        _mm_store_si128(v + 1, _mm_xor_si128(_mm_load_si128(v + 1), k1));
        _mm_store_si128(v, _mm_xor_si128(_mm_load_si128(v), k0));
    }
}

// Without vectors: 24 bytes (two runs of the key) as three words, then byte by byte.
static void XorByWords(uint8_t *p, size_t count, const uint8_t pattern[192]) {
    uint64_t k[3];
    memcpy(k, pattern, sizeof k);
    size_t i = 0;
    for (; count - i >= sizeof k; i += sizeof k) {
        uint64_t w[3];
        memcpy(w, p + i, sizeof w);
        w[0] ^= k[0];
        w[1] ^= k[1];
        w[2] ^= k[2];
        memcpy(p + i, w, sizeof w);
    }
    for (; i < count; i++) p[i] ^= pattern[i % sizeof k];
}

// The key over and over, 192 bytes from any key byte on: the last key this thread used, made
// again only when the key changes (a handful of keys serve a whole program).
struct RepeatedKey {
    uint8_t key[ARCHIVE_KEY_SIZE];
    bool made;
    uint8_t bytes[192 + ARCHIVE_KEY_SIZE];
};

static const uint8_t *PatternFrom(const uint8_t key[ARCHIVE_KEY_SIZE], int index) {
    static thread_local RepeatedKey repeated;
    if (!repeated.made || memcmp(repeated.key, key, ARCHIVE_KEY_SIZE) != 0) {
        memcpy(repeated.key, key, ARCHIVE_KEY_SIZE);
        for (size_t i = 0; i < sizeof repeated.bytes; i++) repeated.bytes[i] = key[i % ARCHIVE_KEY_SIZE];
        repeated.made = true;
    }
    return repeated.bytes + index;
}

static ArchiveXorPath WidestPath() {
    static const ArchiveXorPath widest = __builtin_cpu_supports("avx512f") ? ARCHIVE_XOR_AVX512
                                         : __builtin_cpu_supports("avx2")  ? ARCHIVE_XOR_AVX2
                                                                           : ARCHIVE_XOR_SSE2;
    return widest;
}

int XorArchiveDataUpTo(ArchiveXorPath limit, size_t count, void *buffer, uint64_t position,
                       const uint8_t key[ARCHIVE_KEY_SIZE]) {
    uint8_t *p = (uint8_t *)buffer;
    const int index = (int)(position % ARCHIVE_KEY_SIZE);
    const int next = (int)((position + count) % ARCHIVE_KEY_SIZE);
    const ArchiveXorPath path = limit < WidestPath() ? limit : WidestPath();
    if (path == ARCHIVE_XOR_SCALAR || count < 256) {
        XorByWords(p, count, PatternFrom(key, index));
        return next;
    }
    // The bytes up to an address aligned to 64, the vectors' runs from there, and the rest: the
    // highest first, the first bytes last.
    const size_t head = (size_t)(-(uintptr_t)p & 63);
    const size_t run = path == ARCHIVE_XOR_AVX512 ? 192 : path == ARCHIVE_XOR_AVX2 ? 96 : 48;
    const size_t runs = (count - head) - (count - head) % run;
    const uint8_t *pattern = PatternFrom(key, (int)((index + head) % ARCHIVE_KEY_SIZE));
    XorByWords(p + head + runs, count - head - runs, pattern);
    if (path == ARCHIVE_XOR_AVX512) XorBy192(p + head, runs, pattern);
    else if (path == ARCHIVE_XOR_AVX2) XorBy96(p + head, runs, pattern);
    else XorBy48(p + head, runs, pattern);
    for (size_t i = 0, k = (size_t)index; i < head; i++, k = k + 1 == ARCHIVE_KEY_SIZE ? 0 : k + 1) p[i] ^= key[k];
    return next;
}

int XorArchiveData(size_t count, void *buffer, uint64_t position, const uint8_t key[ARCHIVE_KEY_SIZE]) {
    return XorArchiveDataUpTo(ARCHIVE_XOR_AVX512, count, buffer, position, key);
}
