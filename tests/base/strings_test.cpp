/*
 * Exercises the byte-string helpers (Shift-JIS-aware scanning, comparison, copying), numeric text
 * conversion, byte moves, a zero fill that spares untouched pages, float-to-int conversion and
 * 128-bit multiply and divide. Most tests run a table of rows through one loop, with SCOPED_TRACE
 * naming the failing row. Where possible, results are checked against std::memmove, the C library
 * math functions or unsigned __int128. The resident-page test reads /proc/self/smaps and so needs
 * Linux mmap and procfs.
 */
#include "library/base/strings.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Both comparisons give 0 for equal and 1 otherwise, with no ordering sign: "abc" vs "abd" and
// "ab" vs "abc" both give 1.
TEST(Strings, CompareFamily) {
    struct Row {
        const char *a, *b;
        int equal, noCase;
    } rows[] = {
        {"abc", "abd", 1, 1},
        {"", "", 0, 0},
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"abc", "ab", 1, 1},
        {"ab", "abc", 1, 1},
        {"a[z", "A{Z", 1, 1},  // only a-z fold, not the bytes around them
        // Folding reaches into two-byte characters: 0x82 0x61 and 0x82 0x41 compare equal.
        {"\x82\x61", "\x82\x41", 1, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
        EXPECT_EQ(CompareStrings(r.a, r.b), r.equal);
        EXPECT_EQ(CompareStringsNoCase(r.a, r.b), r.noCase);
    }
    // The first n bytes, NUL bytes included.
    const char x[] = {'a', 0, 'b'}, y[] = {'a', 0, 'c'};
    EXPECT_EQ(CompareStringsN(x, y, 2), 0);
    EXPECT_EQ(CompareStringsN(x, y, 3), 1);
    EXPECT_EQ(CompareStringsN(x, y, 0), 0);
    EXPECT_EQ(CompareBytes(x, y, 2), 0);
    EXPECT_EQ(CompareBytes(x, y, 3), 1);
}

// CopyStringN copies at most n bytes, then a NUL; n of 0 or below gives an empty string. The 'X'
// fill reveals any write past the NUL.
TEST(Strings, CopyAndAppend) {
    struct Row {
        const char *source;
        int n;
        const char *expected;
    } rows[] = {
        {"abcdef", 3, "abc"}, {"ab", 5, "ab"}, {"abc", 0, ""}, {"abc", -4, ""}, {"abc", 3, "abc"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.source) + " n=" + std::to_string(r.n));
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        CopyStringN(buffer, r.source, r.n);
        EXPECT_STREQ(buffer, r.expected);
        // Nothing past the NUL is touched.
        EXPECT_EQ(buffer[std::strlen(r.expected) + 1], 'X');
    }
    char buffer[16];
    CopyString(buffer, "ab");
    AppendString(buffer, "cd");
    AppendString(buffer, "");
    EXPECT_STREQ(buffer, "abcd");
}

// A null result is recorded as offset -1. An empty pattern matches at 0 in non-empty text but
// gives null in empty text. "aab" in "aaab" needs a restart after the partial match at 0, so it is
// found at 1.
TEST(Strings, FindString) {
    const char *text = "abcabd";
    struct Row {
        const char *text, *pattern;
        int offset;  // -1: null
    } rows[] = {
        {text, "abd", 3}, {text, "abc", 0}, {text, "", 0},      {text, "abdx", -1},
        {"", "", -1},     {"", "a", -1},    {"aaab", "aab", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("'") + r.text + "' / '" + r.pattern + "'");
        const char *found = FindString(r.text, r.pattern);
        if (r.offset < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(found, r.text + r.offset);
        }
    }
}

// Trail bytes are skipped, so the two 0x5C trail bytes are passed and the real backslash is found
// at offset 4. Searching for 0 returns the terminator's address, as in "ab" at 2.
TEST(Strings, FindCharStepsOverTwoByteCharacters) {
    // "ソ" is 83 5C and "表" 95 5C in Shift-JIS: their trail bytes are "\".
    const char *sjis = "ソ表\\x";
    ASSERT_EQ(static_cast<unsigned char>(sjis[1]), 0x5C);
    struct Row {
        const char *text;
        int byte;
        int offset;
    } rows[] = {
        {sjis, '\\', 4},  {sjis, 'x', 5},
        {"ソ", '\\', -1}, {"a\x83", '\\', -1},  // a lead byte at the end does not run past the NUL
        {"ab", 0, 2},     {"abc", 'c', 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string("byte ") + std::to_string(r.byte) + " offset " + std::to_string(r.offset));
        const char *found = FindChar(r.text, r.byte);
        if (r.offset < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(found, r.text + r.offset);
        }
    }
}

// Only single-byte a-z are raised. A lead byte and its trail are stepped over, so 'a' as a trail
// stays lower case. A lone lead byte before the NUL is kept as is.
TEST(Strings, UpperCaseLeavesTwoByteCharactersAlone) {
    struct Row {
        const char *in, *out;
    } rows[] = {
        {"abc.txt", "ABC.TXT"}, {"\x82\x61z", "\x82\x61Z"},  // trail byte 'a' stays
        {"ソa", "ソA"},         {"a\x83", "A\x83"},         {"", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.out);
        char buffer[32];
        std::strcpy(buffer, r.in);
        UpperCaseString(buffer);
        EXPECT_STREQ(buffer, r.out);
    }
}

// Shifts of ±1 and ±3 overlap in both directions; std::memmove on a copy gives the expected bytes,
// and MoveBytes returns the destination.
TEST(Strings, MoveBytesOverlapsBothWays) {
    for (int shift : {-3, -1, 1, 3}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        char buffer[16] = "0123456789";
        std::string expected(buffer, 16);
        std::memmove(&expected[5 + shift], &expected[5], 5);
        EXPECT_EQ(MoveBytes(buffer + 5 + shift, buffer + 5, 5), buffer + 5 + shift);
        EXPECT_EQ(std::string(buffer, 16), expected);
    }
    char a[4] = "abc", b[4];
    EXPECT_EQ(CopyBytes(b, a, 4), b);
    EXPECT_STREQ(b, "abc");
    // CopyBytes of 4 already copied the NUL, so filling 3 bytes leaves "zzz" terminated.
    FillBytes(b, 'z', 3);
    EXPECT_STREQ(b, "zzz");
}

// Set bytes anywhere in the range are cleared, bytes beside it kept.
TEST(Strings, ZeroBytesLeavingZeroPagesClearsTheRangeAlone) {
    constexpr size_t kPage = 4096;
    struct Case {
        size_t start, length;
        std::vector<size_t> set;  // offsets from the range's start
    };
    // Set bytes sit at page edges. The {kPage-1, 2} case straddles a page boundary, and length 0
    // must write nothing. Guards of 1 before and 2 after the range must survive.
    const Case cases[] = {
        {0, 3 * kPage, {0, kPage - 1, kPage, 3 * kPage - 1}},
        {100, 2 * kPage, {0, kPage - 101, kPage - 100, 2 * kPage - 1}},
        {kPage - 1, 2, {0, 1}},
        {7, 31, {30}},
        {5, 0, {}},
    };
    // The 4096 alignment makes offsets multiples of kPage fall on page boundaries; static keeps
    // the 20 KB off the stack.
    alignas(4096) static unsigned char buffer[5 * kPage];
    for (const Case &c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " length " + std::to_string(c.length));
        std::memset(buffer, 0, sizeof buffer);
        for (size_t at : c.set) buffer[c.start + at] = 0x5A;
        if (c.start > 0) buffer[c.start - 1] = 1;
        buffer[c.start + c.length] = 2;
        ZeroBytesLeavingZeroPages(buffer + c.start, c.length);
        for (size_t i = 0; i < c.length; ++i) ASSERT_EQ(buffer[c.start + i], 0) << i;
        if (c.start > 0) { EXPECT_EQ(buffer[c.start - 1], 1); }
        EXPECT_EQ(buffer[c.start + c.length], 2);
    }
}

// Resident kilobytes of the mapping that starts at `at`, from the process's own map.
long ResidentKb(const void *at) {
    // Finds the mapping's header line, which starts with its hex start address and '-', then reads
    // the first Rss line after it. std::stol skips the leading spaces and stops before the unit.
    // The result is -1 if the mapping is missing.
    std::ifstream smaps("/proc/self/smaps");
    char start[32];
    std::snprintf(start, sizeof start, "%lx-", (unsigned long)reinterpret_cast<uintptr_t>(at));
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind(start, 0) == 0) {
            inside = true;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

// Fresh pages stay out of resident memory: only the pages that held a set byte are written.
TEST(Strings, ZeroBytesLeavingZeroPagesWritesOnlyPagesWithSetBytes) {
    constexpr size_t kPage = 4096, kPages = 64;
    // Between two inaccessible pages, so that the kernel merges no neighbour into its mapping.
    void *map = mmap(nullptr, (kPages + 2) * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto *bytes = static_cast<unsigned char *>(map) + kPage;
    ASSERT_EQ(mprotect(bytes, kPages * kPage, PROT_READ | PROT_WRITE), 0);
    bytes[3 * kPage + 17] = 1;
    bytes[40 * kPage] = 1;
    // Two written pages of 4 KB each give 8 KB resident.
    ASSERT_EQ(ResidentKb(bytes), 8);
    ZeroBytesLeavingZeroPages(bytes, kPages * kPage);
    // After zeroing all 64 pages, residency is still 8 KB, so the 62 never-written pages were not
    // faulted in.
    EXPECT_EQ(ResidentKb(bytes), 8);
    EXPECT_EQ(bytes[3 * kPage + 17], 0);
    EXPECT_EQ(bytes[40 * kPage], 0);
    munmap(map, (kPages + 2) * kPage);
}

// Leading non-digits are skipped and a '-' before the digits negates. With no digits the result is
// -1, unless a '-' was seen ("-" and "a-b" give 0). Parsing stops at the first non-digit ("12.5"
// gives 12) and wraps modulo 2^32: 4294967297 = 2^32 + 1 gives 1. Only 32 digits are read: 30
// zeros and "12", giving 12.
TEST(Strings, TextToInt) {
    struct Row {
        const char *text;
        int value;
    } rows[] = {
        {"x-12y", -12},
        {"abc", -1},
        {"", -1},
        {"-", 0},
        {"a-b", 0},
        {"  42", 42},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},  // wraps
        {"-2147483648", INT_MIN},
        {"4294967297", 1},
        // 33 digits: the 33rd is ignored.
        {"000000000000000000000000000000129", 12},
        {"12.5", 12},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(TextToInt(r.text), r.value);
    }
}

// The whole text must be a number: a stray byte, '+', a repeated sign, point or exponent, or a
// trailing space gives 0.0. A bare "1e" reads as 1.0. 128 digits in the mantissa, fraction or
// exponent are refused, but 127 are accepted. Huge exponents clamp to ±inf or 0, and a zero
// mantissa stays 0.
TEST(Strings, TextToDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::string digits127(127, '1'), digits128(128, '1');
    const std::string fraction127 = "0." + std::string(127, '0');
    struct Row {
        std::string text;
        double value;
    } rows[] = {
        {"1.5e2", 150.0},
        {"1.5e-2", 0.015},
        {"1.5E+2", 150.0},
        {"-2.25", -2.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5", -0.5},
        {"1e", 1.0},
        {"", 0.0},
        {"-", 0.0},
        {"e5", 0.0},
        {".", 0.0},
        {"1e+-2", 0.0},
        {"1e--2", 0.0},
        {"--1", 0.0},
        {"+1", 0.0},
        {"1-2", 0.0},
        {"1.2.3", 0.0},
        {"1e2e3", 0.0},
        {"1e2.5", 0.0},
        {"1.5 ", 0.0},
        {"1x", 0.0},
        {digits128, 0.0},
        {"1." + digits128, 0.0},
        {"1e" + std::string(128, '0'), 0.0},
        {fraction127, 0.0},
        // A clamped exponent ends at once.
        {"1e999999999999", inf},
        {"1e-999999999999", 0.0},
        {"-1e" + digits127, -inf},
        {"0e999999999999", 0.0},
        {"1e308", 1e308},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text.substr(0, 40));
        EXPECT_DOUBLE_EQ(TextToDouble(r.text.c_str()), r.value);
    }
    // 127 ones is about 1.111e126, so the ratio must be 1 within 1e-12.
    EXPECT_NEAR(TextToDouble(digits127.c_str()) / 1.111111111111111e126, 1.0, 1e-12);
}

// Radixes 2 to 36 are accepted; any other returns null and leaves buffer as an empty string.
// INT_MIN converts in every radix, in binary as '-', a 1 and 31 zeros, so the buffer must hold
// that row.
TEST(Strings, IntToText) {
    struct Row {
        int value, radix;
        const char *text;  // null: refused
    } rows[] = {
        {255, 16, "ff"},
        {-7, 10, "-7"},
        {0, 10, "0"},
        {0, 2, "0"},
        {35, 36, "z"},
        {INT_MAX, 10, "2147483647"},
        {INT_MIN, 10, "-2147483648"},
        {INT_MIN, 2, "-10000000000000000000000000000000"},
        {INT_MIN, 16, "-80000000"},
        {5, 1, nullptr},
        {5, 0, nullptr},
        {5, 37, nullptr},
        {5, -10, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.value) + " radix " + std::to_string(r.radix));
        char buffer[INTTOTEXT_BUFFER_SIZE];
        std::memset(buffer, 'X', sizeof buffer);
        char *result = IntToText(r.value, buffer, r.radix);
        if (r.text == nullptr) {
            EXPECT_EQ(result, nullptr);
            EXPECT_STREQ(buffer, "");
        } else {
            EXPECT_EQ(result, buffer);
            EXPECT_STREQ(buffer, r.text);
        }
    }
}

TEST(Strings, FormatStringIsBounded) {
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // The size counts the NUL: size 6 keeps "Mat_1" plus NUL, buffer[6] is untouched, and
    // truncation still returns 0.
    EXPECT_EQ(FormatString(buffer, 6, "Mat_%d", 12345), 0);
    EXPECT_STREQ(buffer, "Mat_1");
    EXPECT_EQ(buffer[6], 'X');
    EXPECT_EQ(FormatString(buffer, sizeof buffer, "%s\\%03d", "a", 7), 0);
    EXPECT_STREQ(buffer, "a\\007");
    buffer[0] = 'Q';
    // Size 0 writes nothing, not even a NUL.
    FormatString(buffer, 0, "abc");
    EXPECT_EQ(buffer[0], 'Q');
}

TEST(Strings, Conversions) {
    struct Row {
        double value;
        int truncated;
    } rows[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {-0.5, 0},
        {2147483647.0, INT_MAX},
        {-2147483648.0, INT_MIN},
        {3e9, INT_MIN},
        {-3e9, INT_MIN},
        {std::nan(""), INT_MIN},
    };
    // DoubleToInt truncates toward zero. Values outside int, and NaN, give INT_MIN. FloatToInt is
    // checked only where a float holds the value, which excludes 2147483647.0 and ±3e9.
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.value));
        EXPECT_EQ(DoubleToInt(r.value), r.truncated);
        if (std::fabs(r.value) < 1e7 || std::isnan(r.value)) {
            EXPECT_EQ(FloatToInt(static_cast<float>(r.value)), r.truncated);
        }
    }
    const double four[4] = {1.9, -1.9, 100.5, -0.1};
    int out[4];
    // DoublesToInts converts four values and returns the source pointer.
    EXPECT_EQ(DoublesToInts(four, out), four);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(AbsInt(-5), 5);
    // INT_MIN has no positive int, so AbsInt returns it unchanged.
    EXPECT_EQ(AbsInt(INT_MIN), INT_MIN);
    EXPECT_EQ(AbsFloat(-1.5f), 1.5f);
    float s, c;
    SinCosFloat(0.5f, &s, &c);
    EXPECT_EQ(s, static_cast<float>(std::sin(static_cast<double>(0.5f))));
    EXPECT_EQ(c, static_cast<float>(std::cos(static_cast<double>(0.5f))));
}

TEST(Strings, Wide128AgainstInt128) {
    std::mt19937_64 random(7);
    const unsigned long long edges[] = {
        0, 1, 2, 0xFFFFFFFFull, 0x100000000ull, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, 1000000ull, 3579545ull};
    // The first 81 rows pair every edge value with every other (a = edges[i % 9], b = edges[i /
    // 9]). Later rows are random, and every third b is shifted right to vary its size.
    for (int i = 0; i < 2000; ++i) {
        const unsigned long long a = i < 81 ? edges[i % 9] : random();
        const unsigned long long b = i < 81 ? edges[i / 9] : (i % 3 == 0 ? random() >> (i % 64) : random());
        SCOPED_TRACE("row " + std::to_string(i) + ": " + std::to_string(a) + " * " + std::to_string(b));
        UINT128 product;
        MulU64To128(a, b, &product);
        const unsigned __int128 expected = static_cast<unsigned __int128>(a) * b;
        EXPECT_EQ(product.low, static_cast<unsigned long long>(expected));
        EXPECT_EQ(product.high, static_cast<unsigned long long>(expected >> 64));
        if (b == 0) {
            ULONGLONG untouched = 42;
            // Division by zero returns -1 and leaves the quotient untouched.
            EXPECT_EQ(DivU128By64(&product, b, &untouched), -1);
            EXPECT_EQ(untouched, 42u);
            continue;
        }
        const unsigned __int128 dividend = (static_cast<unsigned __int128>(random()) << 64) | random();
        const UINT128 parts = {static_cast<ULONGLONG>(dividend), static_cast<ULONGLONG>(dividend >> 64)};
        ULONGLONG quotient = 0;
        EXPECT_EQ(DivU128By64(&parts, b, &quotient), 0);
        // The random dividend's high half may reach or exceed b; the quotient is then expected as
        // the low 64 bits of the true quotient.
        EXPECT_EQ(quotient, static_cast<unsigned long long>(dividend / b));
        EXPECT_EQ(DivU128By64(&product, b, &quotient), 0);
        // Dividing the product a·b by b must give back a exactly.
        EXPECT_EQ(quotient, a);
    }
}

}  // namespace
