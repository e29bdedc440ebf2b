// The fake clock with Sleep and timed waits, counters, local time and FILETIME.
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

namespace {

// Every test in this fixture starts on the fake clock at 5000 ms, so reads give exact numbers.
class FakeClock : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformTestUseFakeClock(true);
        PlatformTestSetFakeClockMs(5000);
    }
    // Resetting time here keeps the fake clock out of the real-clock tests that follow.
    void TearDown() override { PlatformTestResetTime(); }
};

TEST_F(FakeClock, SleepAdvancesTimeGetTimeAndTheCounterTogether) {
    LARGE_INTEGER before, after, frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // A frequency of 1e9 makes counter ticks nanoseconds, so the 250 ms sleep below must add
    // exactly 250,000,000 ticks.
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    QueryPerformanceCounter(&before);
    EXPECT_EQ(timeGetTime(), 5000u);
    Sleep(250);
    EXPECT_EQ(timeGetTime(), 5250u);
    QueryPerformanceCounter(&after);
    EXPECT_EQ(after.QuadPart - before.QuadPart, 250000000LL);
    EXPECT_EQ(timeGetTime(), 5250u);  // reading does not move it
}

TEST_F(FakeClock, TimedWaitTimesOutAtOnceAndAdvancesByItsTimeOut) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // An unsignalled event does not block: the wait returns at once and moves the fake clock by
    // its timeout, 5000 to 5100.
    EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
    EXPECT_EQ(timeGetTime(), 5100u);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(timeGetTime(), 5100u);
    SetEvent(event);
    // A signalled event returns without moving the clock, which stays at 5100.
    EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_OBJECT_0);
    EXPECT_EQ(timeGetTime(), 5100u);
    CloseHandle(event);
}

TEST_F(FakeClock, TopBitAndAutoStep) {
    // A value above 2^31 checks that timeGetTime keeps the top bit of its 32-bit result.
    PlatformTestSetFakeClockMs(0x80000005ull);
    EXPECT_EQ(timeGetTime(), 0x80000005u);
    // A busy-wait on the millisecond timer ends with the auto-step.
    PlatformTestSetFakeClockAutoStepMs(1);
    DWORD start = timeGetTime();
    int reads = 0;
    while (timeGetTime() - start < 100) ++reads;
    // With a 1 ms auto-step each read advances the clock, so the loop's reads return start+1
    // through start+100; it counts the 99 reads that fall short of 100 and stops on the hundredth.
    EXPECT_EQ(reads, 99);
}

TEST(RealClock, TimedWaitReallyTimesOut) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD start = timeGetTime();
    EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
    // A 20 ms timeout is checked against 19, which leaves room for millisecond truncation at both
    // reads.
    EXPECT_GE(timeGetTime() - start, 19u);
    CloseHandle(event);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    EXPECT_GE(b.QuadPart, a.QuadPart);
}

TEST(TimerPeriods, CapsAndBalance) {
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    int base = PlatformTestTimePeriodBalance();
    timeBeginPeriod(caps.wPeriodMin);
    timeBeginPeriod(caps.wPeriodMin);
    timeEndPeriod(caps.wPeriodMin);
    // Two begins and one end must leave the balance one above where it started; the last end
    // restores it.
    EXPECT_EQ(PlatformTestTimePeriodBalance(), base + 1);
    timeEndPeriod(caps.wPeriodMin);
}

TEST(FileTimes, KnownDatesBothWays) {
    struct Case {
        ULONGLONG ticks;
        SYSTEMTIME time;  // year, month, weekday, day, hour, minute, second, ms
    } cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},
        // 2000-02-29 12:34:56.789, a Tuesday
        {125963012967890000ull, {2000, 2, 2, 29, 12, 34, 56, 789}},
    };
    for (const Case &c : cases) {
        // The 64-bit count is split into its low and high 32-bit halves.
        FILETIME ft{static_cast<DWORD>(c.ticks), static_cast<DWORD>(c.ticks >> 32)};
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(st.wYear, c.time.wYear);
        EXPECT_EQ(st.wMonth, c.time.wMonth);
        EXPECT_EQ(st.wDayOfWeek, c.time.wDayOfWeek);
        EXPECT_EQ(st.wDay, c.time.wDay);
        EXPECT_EQ(st.wHour, c.time.wHour);
        EXPECT_EQ(st.wMinute, c.time.wMinute);
        EXPECT_EQ(st.wSecond, c.time.wSecond);
        EXPECT_EQ(st.wMilliseconds, c.time.wMilliseconds);
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &back));
        EXPECT_EQ(back.dwLowDateTime, ft.dwLowDateTime);
        EXPECT_EQ(back.dwHighDateTime, ft.dwHighDateTime);
    }
    // February 29 in a non-leap year must be rejected.
    SYSTEMTIME bad{2001, 2, 0, 29, 0, 0, 0, 0};
    FILETIME out;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &out));
}

TEST(FileTimes, LocalOffsetAndFixedLocalTime) {
    // A +9 hour offset (540 minutes) turns the zero UTC time into 09:00 local.
    PlatformTestSetUtcOffset(true, 9 * 60);
    FILETIME utc{0, 0}, local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    SYSTEMTIME st{};
    FileTimeToSystemTime(&local, &st);
    EXPECT_EQ(st.wHour, 9);
    SYSTEMTIME fixed{2026, 12, 4, 10, 1, 2, 3, 4};
    // A fixed local time overrides GetLocalTime until PlatformTestResetTime brings back the real
    // clock.
    PlatformTestSetLocalTime(&fixed);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2026);
    EXPECT_EQ(now.wSecond, 3);
    PlatformTestResetTime();
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2020);
}

}  // namespace
