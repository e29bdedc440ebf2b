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

// The key eight times over as three 32-byte vectors: the reads of entries are unscrambled here,
// so this is their pace. Returns the bytes done (a multiple of 96).
__attribute__((target("avx2"))) static size_t XorBy96(uint8_t *p, size_t count, const uint8_t pattern[96]) {
    const __m256i k0 = _mm256_loadu_si256((const __m256i *)pattern);
    const __m256i k1 = _mm256_loadu_si256((const __m256i *)(pattern + 32));
    const __m256i k2 = _mm256_loadu_si256((const __m256i *)(pattern + 64));
    size_t done = 0;
    for (; count - done >= 96; done += 96) {
        __m256i *v = (__m256i *)(p + done);
        _mm256_storeu_si256(v, _mm256_xor_si256(_mm256_loadu_si256(v), k0));
        _mm256_storeu_si256(v + 1, _mm256_xor_si256(_mm256_loadu_si256(v + 1), k1));
        _mm256_storeu_si256(v + 2, _mm256_xor_si256(_mm256_loadu_si256(v + 2), k2));
    }
    return done;
}

// The same with 16-byte vectors, 48 bytes at a time, where the processor has no AVX2.
static size_t XorBy48(uint8_t *p, size_t count, const uint8_t pattern[96]) {
    const __m128i k0 = _mm_loadu_si128((const __m128i *)pattern);
    const __m128i k1 = _mm_loadu_si128((const __m128i *)(pattern + 16));
    const __m128i k2 = _mm_loadu_si128((const __m128i *)(pattern + 32));
    size_t done = 0;
    for (; count - done >= 48; done += 48) {
        __m128i *v = (__m128i *)(p + done);
        _mm_storeu_si128(v, _mm_xor_si128(_mm_loadu_si128(v), k0));
        _mm_storeu_si128(v + 1, _mm_xor_si128(_mm_loadu_si128(v + 1), k1));
        _mm_storeu_si128(v + 2, _mm_xor_si128(_mm_loadu_si128(v + 2), k2));
    }
    return done;
}

int XorArchiveData(size_t count, void *buffer, uint64_t position, const uint8_t key[ARCHIVE_KEY_SIZE]) {
    uint8_t *p = (uint8_t *)buffer;
    int index = (int)(position % ARCHIVE_KEY_SIZE);
    // A byte at a time up to the next multiple of 12 ...
    while (count > 0 && index != 0) {
        *p++ ^= key[index];
        index = (index + 1) % ARCHIVE_KEY_SIZE;
        count--;
    }
    // ... then whole runs of the key at once, as wide as the processor goes ...
    if (count >= 48) {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        uint8_t pattern[96];
        for (int i = 0; i < 96; i++) pattern[i] = key[i % ARCHIVE_KEY_SIZE];
        size_t done = avx2 ? XorBy96(p, count, pattern) : 0;
        done += XorBy48(p + done, count - done, pattern);
        p += done;
        count -= done;
    }
    // ... then twelve at a time as three words ...
    uint32_t k[3];
    memcpy(k, key, sizeof k);
    while (count >= ARCHIVE_KEY_SIZE) {
        uint32_t w[3];
        memcpy(w, p, sizeof w);
        w[0] ^= k[0];
        w[1] ^= k[1];
        w[2] ^= k[2];
        memcpy(p, w, sizeof w);
        p += ARCHIVE_KEY_SIZE;
        count -= ARCHIVE_KEY_SIZE;
    }
    // ... and the rest byte by byte.
    while (count > 0) {
        *p++ ^= key[index];
        index = (index + 1) % ARCHIVE_KEY_SIZE;
        count--;
    }
    return index;
}
