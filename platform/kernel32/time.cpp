// Millisecond timer, performance counter, local time and FILETIME conversions.
#include "platform/kernel32/clock.h"
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

struct TimeState {
    // When set, ClockNanoseconds, timeGetTime and QueryPerformanceCounter read fakeNs instead of
    // the host monotonic clock.
    std::atomic<bool> fakeOn{false};
    std::atomic<uint64_t> fakeNs{0};
    // While nonzero, it is added to fakeNs after each timeGetTime read; PlatformTestUseFakeClock
    // resets it.
    std::atomic<uint64_t> autoStepNs{0};
    // timeBeginPeriod calls minus timeEndPeriod calls, so tests can check that they balance.
    std::atomic<int> periodBalance{0};
    // Guards the four fields below; the atomics above need no lock.
    std::mutex localLock;
    bool fixedLocalTime = false;
    SYSTEMTIME localTime{};
    bool fixedUtcOffset = false;
    LONG utcOffsetMinutes = 0;
};

TimeState g_time;

constexpr uint64_t kNsPerMs = 1000000;
constexpr int64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 11644473600LL;

uint64_t HostMonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic, so it never steps back when the wall clock changes; the count runs from an
    // unspecified start.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so February and its leap day end the year; January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year. For 1970-01-01, y is 1969 and m is 1, giving (153*10+2)/5 =
    // 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Offsets so that 1970-01-01 maps to 0: era 4 gives 584388, plus doe 135080, minus 719468.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: day 0 gives 1970-01-01.
void CivilFromDays(int64_t z, int64_t *y, unsigned *m, unsigned *d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Corrects for leap days, so that day 1460 of an era, the last day of the 366-day year 3,
    // still gives yoe 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; SystemTimeToFileTime checks it before calling.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

LONG HostUtcOffsetMinutes() {
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, so 32400 gives 540 minutes. The offset in force now is
    // used for any time converted.
    return static_cast<LONG>(local.tm_gmtoff / 60);
}

}  // namespace

uint64_t ClockNanoseconds() {
    // fakeNs is read as is; only timeGetTime applies the auto step.
    if (g_time.fakeOn.load()) return g_time.fakeNs.load();
    return HostMonotonicNs();
}

bool FakeClockOn() { return g_time.fakeOn.load(); }

void AdvanceFakeClock(uint64_t ns) { g_time.fakeNs.fetch_add(ns); }

void FakeClockNap() {
    // 0.1 ms: polling loops stay fast, yet a worker they wait for gets the processor
    // even on a loaded machine, where a bare yield may return at once.
    timespec nap{0, 100000};
    nanosleep(&nap, nullptr);
}

}  // namespace platform

using namespace platform;

DWORD timeGetTime() {
    if (g_time.fakeOn.load()) {
        uint64_t step = g_time.autoStepNs.load();
        // fetch_add returns the value before the step. With a 10 ms step and fakeNs at 0, the call
        // returns 0 and leaves the clock at 10 ms.
        uint64_t now = step ? g_time.fakeNs.fetch_add(step) : g_time.fakeNs.load();
        return static_cast<DWORD>(now / kNsPerMs);
    }
    // Milliseconds cut to 32 bits wrap after about 49.7 days.
    return static_cast<DWORD>(HostMonotonicNs() / kNsPerMs);
}

UINT timeGetDevCaps(TIMECAPS *caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    // These limits are only reported; timeBeginPeriod accepts any nonzero period.
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

// The host timer is already fine-grained: the periods are only counted.
UINT timeBeginPeriod(UINT period) {
    // Zero is refused and not counted, so it does not disturb the balance.
    if (period == 0) return TIMERR_NOCANDO;
    g_time.periodBalance.fetch_add(1);
    return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT period) {
    if (period == 0) return TIMERR_NOCANDO;
    g_time.periodBalance.fetch_sub(1);
    return TIMERR_NOERROR;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
    if (!frequency) return FALSE;
    // Matches QueryPerformanceCounter, which counts nanoseconds.
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER *count) {
    if (!count) return FALSE;
    count->QuadPart = static_cast<LONGLONG>(ClockNanoseconds());
    return TRUE;
}

void GetLocalTime(SYSTEMTIME *out) {
    if (!out) return;
    {
        std::lock_guard<std::mutex> guard(g_time.localLock);
        // A fixed time is returned exactly as stored, its day of week included, and it does not
        // advance.
        if (g_time.fixedLocalTime) {
            *out = g_time.localTime;
            return;
        }
    }
    // The lock is already released before the host clock is read.
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    out->wYear = static_cast<WORD>(local.tm_year + 1900);
    out->wMonth = static_cast<WORD>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out->wDay = static_cast<WORD>(local.tm_mday);
    out->wHour = static_cast<WORD>(local.tm_hour);
    out->wMinute = static_cast<WORD>(local.tm_min);
    out->wSecond = static_cast<WORD>(local.tm_sec);
    // Milliseconds come from the same reading as the seconds, so they cannot belong to another
    // second.
    out->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

BOOL FileTimeToLocalFileTime(const FILETIME *fileTime, FILETIME *localTime) {
    if (!fileTime || !localTime) return FALSE;
    LONG offset;
    {
        std::lock_guard<std::mutex> guard(g_time.localLock);
        // The host offset is taken at the time of the call, not for the date being converted.
        offset = g_time.fixedUtcOffset ? g_time.utcOffsetMinutes : HostUtcOffsetMinutes();
    }
    uint64_t ticks = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    // Example: +540 minutes is 324,000,000,000 ticks of 100 ns.
    int64_t shift = static_cast<int64_t>(offset) * 60 * kTicksPerSecond;
    // A negative shift larger than the time itself would wrap below zero, so the call fails
    // instead.
    if (shift < 0 && ticks < static_cast<uint64_t>(-shift)) return FALSE;
    ticks += static_cast<uint64_t>(shift);
    localTime->dwLowDateTime = static_cast<DWORD>(ticks);
    localTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME *fileTime, SYSTEMTIME *systemTime) {
    if (!fileTime || !systemTime) return FALSE;
    uint64_t ticks = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    // Values above the signed 64-bit maximum are refused.
    if (ticks > 0x7FFFFFFFFFFFFFFFull) return FALSE;
    int64_t seconds = static_cast<int64_t>(ticks / kTicksPerSecond);
    // Day 0 here is 1970-01-01; ticks 0 gives -134774, which CivilFromDays turns into 1601-01-01.
    int64_t days = seconds / 86400 - kEpochDifference / 86400;
    int64_t rest = seconds % 86400;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, &year, &month, &day);
    systemTime->wYear = static_cast<WORD>(year);
    systemTime->wMonth = static_cast<WORD>(month);
    systemTime->wDay = static_cast<WORD>(day);
    // 1970-01-01 was a Thursday.
    systemTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
    systemTime->wHour = static_cast<WORD>(rest / 3600);
    systemTime->wMinute = static_cast<WORD>(rest / 60 % 60);
    systemTime->wSecond = static_cast<WORD>(rest % 60);
    systemTime->wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME *st, FILETIME *fileTime) {
    if (!st || !fileTime) return FALSE;
    // wDayOfWeek is neither checked nor used.
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
        st->wMilliseconds > 999)
        return FALSE;
    // Example: 1601-01-01 gives -134774 + 134774 = 0 days, and so ticks 0.
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kEpochDifference / 86400;
    int64_t seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    uint64_t ticks = static_cast<uint64_t>(seconds) * kTicksPerSecond + st->wMilliseconds * 10000ull;
    fileTime->dwLowDateTime = static_cast<DWORD>(ticks);
    fileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

// ---- test controls ----

void PlatformTestUseFakeClock(bool on) {
    // Turning on from off starts the fake clock at the host's current monotonic time, so readings
    // do not jump back; turning it on again keeps its value.
    if (on && !g_time.fakeOn.load()) g_time.fakeNs.store(HostMonotonicNs());
    // Any call clears the auto step.
    g_time.autoStepNs.store(0);
    g_time.fakeOn.store(on);
}

void PlatformTestSetFakeClockMs(ULONGLONG ms) { g_time.fakeNs.store(ms * kNsPerMs); }

void PlatformTestAdvanceFakeClockMs(ULONGLONG ms) { g_time.fakeNs.fetch_add(ms * kNsPerMs); }

ULONGLONG PlatformTestFakeClockMs() { return g_time.fakeNs.load() / kNsPerMs; }

// Each timeGetTime read then moves the fake clock by this many ms.
void PlatformTestSetFakeClockAutoStepMs(DWORD ms) { g_time.autoStepNs.store(ms * kNsPerMs); }

void PlatformTestSetLocalTime(const SYSTEMTIME *time) {
    std::lock_guard<std::mutex> guard(g_time.localLock);
    // Null goes back to the host clock.
    g_time.fixedLocalTime = time != nullptr;
    if (time) g_time.localTime = *time;
}

void PlatformTestSetUtcOffset(bool fixed, LONG minutes) {
    std::lock_guard<std::mutex> guard(g_time.localLock);
    // With fixed false, the stored minutes are ignored.
    g_time.fixedUtcOffset = fixed;
    g_time.utcOffsetMinutes = minutes;
}

int PlatformTestTimePeriodBalance() { return g_time.periodBalance.load(); }

void PlatformTestResetTime() {
    // Restores the host clock, local time and offset, then zeroes the period count.
    PlatformTestUseFakeClock(false);
    PlatformTestSetLocalTime(nullptr);
    PlatformTestSetUtcOffset(false, 0);
    g_time.periodBalance.store(0);
}
