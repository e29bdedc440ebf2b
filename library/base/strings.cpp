/*
 * Byte-string, memory and number routines whose edge cases are fixed by this code rather than left
 * to the C runtime, most of them thin wrappers over <cstring>, <cmath> and <cstdio>. The text
 * routines that must not split a character ask IsShiftJisLeadByte and step over a lead byte and
 * the byte after it together, while comparisons answer only 0 or 1. TextToInt and TextToDouble
 * parse by hand, and MulU64To128 and DivU128By64 form the pair used to scale tick counts without
 * losing high bits.
 */
#include "library/base/strings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/base/sjis.h"

namespace {

// Only bytes 'a'..'z' change; every byte from 0x80 up passes through as it is.
unsigned char ToUpperAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Beyond this many powers of ten every value the grammar can hold is already inf or 0.
constexpr long long kExponentLimit = 1000;
// A mantissa part or exponent with more digits than this makes TextToDouble answer 0.0.
constexpr int kMaxDoubleDigits = 127;
// TextToInt keeps reading digits past this count but stops folding them into the value.
constexpr int kMaxIntDigits = 32;

}  // namespace

// ---- strings ------------------------------------------------------------------

void CopyString(char *destination, const char *source) {
    // The assignment that copies the NUL also ends the loop; with no length check, destination
    // must hold strlen(source) + 1 bytes.
    while ((*destination++ = *source++) != 0) {}
}

void CopyStringN(char *destination, const char *source, int n) {
    int i = 0;
    // Stops at n bytes or the source NUL, whichever comes first; with n <= 0 only destination[0]
    // is written.
    for (; i < n && source[i] != 0; ++i) destination[i] = source[i];
    destination[i] = 0;
}

void CopyStringWhole(char *destination, const char *source, int n) {
    int i = 0;
    while (i < n && source[i] != 0) {
        // A lead byte counts as two only when a non-NUL byte follows; reading source[i + 1] stays
        // inside the string because source[i] is non-NUL.
        const int step = IsShiftJisLeadByte(static_cast<unsigned char>(source[i])) && source[i + 1] != 0 ? 2 : 1;
        // With n = 2 and source "a" plus a two-byte character, i = 1 and step = 2 give 3 > 2, so
        // the copy ends as "a" without a lone lead byte.
        if (i + step > n) break;
        for (int k = 0; k < step; ++k, ++i) destination[i] = source[i];
    }
    destination[i] = 0;
}

void AppendString(char *destination, const char *source) { CopyString(destination + std::strlen(destination), source); }

const char *FindString(const char *text, const char *pattern) {
    // Tested before the loop, so an empty pattern on an empty text gives null, while on "x" it
    // matches at text.
    if (text[0] == 0) return nullptr;
    for (const char *p = text; *p != 0; ++p) {
        // The inner loop also halts at the text's NUL, which differs from any non-NUL pattern
        // byte, so p[i] never reads past the terminator.
        size_t i = 0;
        while (pattern[i] != 0 && p[i] == pattern[i]) ++i;
        if (pattern[i] == 0) return p;
    }
    return nullptr;
}

const char *FindChar(const char *text, int byte) {
    const unsigned char want = static_cast<unsigned char>(byte);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    for (;;) {
        if (*p == 0) return want == 0 ? reinterpret_cast<const char *>(p) : nullptr;
        // The byte after a lead byte is skipped without being compared, so a trail byte equal to
        // want is never reported.
        if (IsShiftJisLeadByte(*p)) {
            // A lead byte right before the NUL ends the text; for want 0 that NUL's address is
            // returned.
            if (p[1] == 0) return want == 0 ? reinterpret_cast<const char *>(p + 1) : nullptr;
            p += 2;
            continue;
        }
        if (*p == want) return reinterpret_cast<const char *>(p);
        ++p;
    }
}

int CompareStrings(const char *a, const char *b) {
    for (;; ++a, ++b) {
        // The difference test comes before the end test, so "ab" against "abc" differs at the NUL
        // versus 'c' and gives 1; only a shared NUL gives 0.
        if (*a != *b) return 1;
        if (*a == 0) return 0;
    }
}

int CompareStringsNoCase(const char *a, const char *b) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    for (;; ++x, ++y) {
        // Every byte is folded here, trail bytes included, unlike UpperCaseString.
        if (ToUpperAscii(*x) != ToUpperAscii(*y)) return 1;
        if (*x == 0) return 0;
    }
}

void UpperCaseString(char *text) {
    unsigned char *p = reinterpret_cast<unsigned char *>(text);
    while (*p != 0) {
        if (IsShiftJisLeadByte(*p)) {
            // A lead byte with no trail ends the walk and stays unchanged.
            if (p[1] == 0) return;
            p += 2;
            continue;
        }
        *p = ToUpperAscii(*p);
        ++p;
    }
}

int CompareStringsN(const char *a, const char *b, int n) {
    // All n bytes of both sides are compared, reading past any NUL, so both must hold n readable
    // bytes; memcmp's sign is dropped.
    if (n <= 0) return 0;
    return std::memcmp(a, b, static_cast<size_t>(n)) == 0 ? 0 : 1;
}

// ---- memory -------------------------------------------------------------------

void FillBytes(void *destination, int byte, size_t n) {
    // The n == 0 test keeps memset from being handed a possibly null pointer when nothing is to be
    // written; the copy and compare calls guard the same way.
    if (n != 0) std::memset(destination, byte, n);
}

namespace {

bool AllZero(const unsigned char *p, size_t n) {
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t w[4];
        // memcpy into a local array reads 32 bytes at any alignment of p, which a direct uint64_t
        // load would not allow.
        std::memcpy(w, p + i, sizeof w);
        any |= w[0] | w[1] | w[2] | w[3];
        // Checked per block, so a set byte early in a page ends the scan at once; the last n % 32
        // bytes are read singly below.
        if (any != 0) return false;
    }
    for (; i < n; ++i) any |= p[i];
    return any == 0;
}

}  // namespace

void ZeroBytesLeavingZeroPages(void *destination, size_t n) {
    constexpr uintptr_t kPage = 4096;
    auto *p = static_cast<unsigned char *>(destination);
    while (n != 0) {
        // Up to the next page boundary, so that a page is either read alone or written.
        const size_t step = std::min<size_t>(n, kPage - (reinterpret_cast<uintptr_t>(p) & (kPage - 1)));
        // With p 256 bytes below a boundary the first step is 256 bytes, then whole 4096-byte
        // pages, then the remainder; a step already all zero is only read.
        if (!AllZero(p, step)) std::memset(p, 0, step);
        p += step;
        n -= step;
    }
}

int CompareBytes(const void *a, const void *b, size_t n) {
    if (n == 0) return 0;
    return std::memcmp(a, b, n) == 0 ? 0 : 1;
}

void *CopyBytes(void *destination, const void *source, size_t n) {
    if (n != 0) std::memcpy(destination, source, n);
    return destination;
}

void *MoveBytes(void *destination, const void *source, size_t n) {
    if (n != 0) std::memmove(destination, source, n);
    return destination;
}

// ---- numbers ------------------------------------------------------------------

void SinCosFloat(float angle, float *sine, float *cosine) {
    const double a = angle;
    *sine = static_cast<float>(std::sin(a));
    *cosine = static_cast<float>(std::cos(a));
}

// The negation is done unsigned, where it cannot overflow: INT_MIN becomes 2147483648u, which
// converts back to INT_MIN on two's-complement targets.
int AbsInt(int value) { return value < 0 ? static_cast<int>(0u - static_cast<unsigned>(value)) : value; }

float AbsFloat(float value) { return std::fabs(value); }

// NaN fails both comparisons and gives INT_MIN; -2147483648.7 passes and truncates to INT_MIN,
// 2147483647.9 gives INT_MAX, and 2147483648.0 is refused.
int DoubleToInt(double value) {
    // Outside (INT_MIN - 1, INT_MAX + 1) the cast is undefined; give what the hardware gives.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
    return static_cast<int>(value);
}

int FloatToInt(float value) { return DoubleToInt(static_cast<double>(value)); }

const double *DoublesToInts(const double *in, int *out) {
    for (int i = 0; i < 4; ++i) out[i] = DoubleToInt(in[i]);
    return in;
}

float SqrtFloat(float value) { return std::sqrt(value); }
float Atan2Float(float y, float x) { return std::atan2(y, x); }
float AsinFloat(float value) { return std::asin(value); }
float AcosFloat(float value) { return std::acos(value); }

// ---- formatting ---------------------------------------------------------------

int FormatStringV(char *buffer, size_t bufferSize, const char *format, va_list args) {
    if (bufferSize == 0) return 0;
    const int written = std::vsnprintf(buffer, bufferSize, format, args);
    if (written < 0) {
        buffer[0] = 0;
        return 0;
    }
    // vsnprintf returns the full length it wanted: a 12-character text in an 8-byte buffer gives
    // written = 12, seven characters stored and 7 returned.
    return static_cast<size_t>(written) < bufferSize ? written : static_cast<int>(bufferSize - 1);
}

int FormatString(char *buffer, size_t bufferSize, const char *format, ...) {
    va_list args;
    va_start(args, format);
    // The length FormatStringV reports is discarded.
    FormatStringV(buffer, bufferSize, format, args);
    va_end(args);
    return 0;
}

int TextToInt(const char *text) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p != 0 && !IsDigit(*p) && *p != '-') ++p;
    // Scans to the first digit or '-': "abc" gives -1, "x-7" gives -7, and "a-b" finds no digit
    // after '-' and gives 0.
    if (*p == 0) return -1;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    unsigned value = 0;
    // Later digits are consumed but ignored, and the unsigned value wraps modulo 2^32, so
    // "4294967297" gives 1.
    for (int digits = 0; IsDigit(*p); ++p, ++digits) {
        if (digits < kMaxIntDigits) value = value * 10u + static_cast<unsigned>(*p - '0');
    }
    // Negating unsigned makes "-2147483648" come back as INT_MIN.
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

double TextToDouble(const char *text) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    enum { kInteger, kFraction, kExponent } part = kInteger;
    int digitCount[3] = {0, 0, 0};
    double integerValue = 0.0, fractionValue = 0.0, weight = 0.1;
    long long exponent = 0;
    bool exponentNegative = false;
    bool signAllowed = false;
    for (; *p != 0; ++p) {
        const unsigned char c = *p;
        if (IsDigit(c)) {
            if (++digitCount[part] > kMaxDoubleDigits) return 0.0;
            const int d = c - '0';
            if (part == kInteger) {
                integerValue = integerValue * 10.0 + d;
            } else if (part == kFraction) {
                // Weights are powers of 0.1 built by repeated multiplication: "0.25" adds 2 × 0.1,
                // then 5 × 0.01.
                fractionValue += d * weight;
                weight *= 0.1;
            } else if (exponent < kExponentLimit) {
                exponent = exponent * 10 + d;
            }
            signAllowed = false;
        } else if (c == '.') {
            if (part != kInteger) return 0.0;
            part = kFraction;
        } else if (c == 'e' || c == 'E') {
            if (part == kExponent) return 0.0;
            part = kExponent;
            signAllowed = true;
        } else if ((c == '+' || c == '-') && signAllowed) {
            // signAllowed is set only by the 'e' and cleared by a sign or the first exponent
            // digit, so "1e+5" is accepted while "1e5+" and "+1" are rejected below.
            exponentNegative = c == '-';
            signAllowed = false;
        } else {
            // Any other byte, a space or a leading '+' among them, makes the result 0.0.
            return 0.0;
        }
    }
    // Without a digit before or after the point, as in "", "-", "." or "e5", the answer is 0.0;
    // "1e" counts as e0.
    if (digitCount[kInteger] == 0 && digitCount[kFraction] == 0) return 0.0;
    double value = integerValue + fractionValue;
    if (negative) value = -value;
    // The exponent is applied one factor of 10 per power, so "2.5e3" gives 2.5 × 10 × 10 × 10 =
    // 2500; the clamp turns 9999 from "1e99999" into 1000 steps.
    if (exponent > kExponentLimit) exponent = kExponentLimit;
    for (long long i = 0; i < exponent; ++i) value = exponentNegative ? value / 10.0 : value * 10.0;
    return value;
}

char *IntToText(int value, char *buffer, int radix) {
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return nullptr;
    }
    char digits[INTTOTEXT_BUFFER_SIZE];
    int count = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        const unsigned d = magnitude % static_cast<unsigned>(radix);
        // Digits come out least significant first and are written reversed below: 255 in radix 16
        // gives "ff", and -10 in radix 2 gives "-1010".
        digits[count++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    char *out = buffer;
    if (value < 0) *out++ = '-';
    while (count > 0) *out++ = digits[--count];
    *out = 0;
    return buffer;
}

// ---- 128-bit arithmetic -------------------------------------------------------

void MulU64To128(ULONGLONG a, ULONGLONG b, UINT128 *out) {
    // Splitting each factor into 32-bit halves lets every partial product fit in 64 bits.
    const ULONGLONG aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const ULONGLONG bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const ULONGLONG ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    // middle sums three values under 2^32, so it cannot overflow; its bits above 31 carry into
    // high.
    const ULONGLONG middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    out->low = (middle << 32) | (ll & 0xFFFFFFFFu);
    // For a = b = 2^32 only hh is 1, so high is 1 and low 0, which is 2^64.
    out->high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
}

int DivU128By64(const UINT128 *dividend, ULONGLONG divisor, ULONGLONG *quotient) {
    if (divisor == 0) return -1;
    if (dividend->high == 0) {
        *quotient = dividend->low / divisor;
        return 0;
    }
    ULONGLONG remainder = 0, q = 0;
    for (int bit = 127; bit >= 0; --bit) {
        // carry is the bit about to leave remainder; when set, the true remainder is at least
        // 2^64, above any divisor, and the wrapped 64-bit subtraction still leaves the right
        // value.
        const ULONGLONG carry = remainder >> 63;
        const ULONGLONG next = bit >= 64 ? (dividend->high >> (bit - 64)) & 1u : (dividend->low >> bit) & 1u;
        remainder = (remainder << 1) | next;
        if (carry != 0 || remainder >= divisor) {
            remainder -= divisor;
            // Quotient bits 64 and up are dropped, so q is the quotient modulo 2^64.
            if (bit < 64) q |= 1ull << bit;
        }
    }
    *quotient = q;
    return 0;
}
