// Events, waits, threads and recursive critical sections.
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A zero timeout polls. Once set, even an INFINITE wait returns at once, and the event stays set
// until ResetEvent.
TEST(Events, ManualResetStaysSetForEveryWaiterUntilReset) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

// The event starts signalled, so the first wait consumes it and the second times out.
TEST(Events, AutoResetLetsOneWaitThrough) {
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    SetEvent(event);  // not counted: still one pass
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

// A closed handle is refused by every call. A pointer to a plain int, and INVALID_HANDLE_VALUE,
// are refused too.
TEST(Events, StaleAndForeignHandlesAreRefused) {
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    int notAHandle = 0;
    EXPECT_EQ(WaitForSingleObject(&notAHandle, INFINITE), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

// Parameters for one waiting thread: which event to wait on, for how long, and the counter shared
// by all waiters.
struct Sleeper {
    HANDLE event;
    DWORD ms;
    std::atomic<int> *passed;
};

// Returns the wait result as the thread's exit code, and counts the waits that ended because the
// event was set.
DWORD WaitAndCount(LPVOID param) {
    auto *sleeper = static_cast<Sleeper *>(param);
    DWORD result = WaitForSingleObject(sleeper->event, sleeper->ms);
    if (result == WAIT_OBJECT_0) sleeper->passed->fetch_add(1);
    return result;
}

// Waiters already asleep when the event is set: a manual event wakes all of them with one set,
// a timed wait ends with the set rather than its time, and an auto-reset event lets one through
// for each set.
TEST(Events, OneSetWakesTheSleepersItShould) {
    for (BOOL manual : {TRUE, FALSE}) {
        HANDLE event = CreateEventA(nullptr, manual, FALSE, nullptr);
        std::atomic<int> passed{0};
        // The middle waiter uses a 60000 ms timeout, so it proves a timed wait ends at the set
        // long before its time runs out.
        Sleeper sleepers[3] = {{event, INFINITE, &passed}, {event, 60000, &passed}, {event, INFINITE, &passed}};
        std::vector<HANDLE> threads;
        for (Sleeper &sleeper : sleepers)
            threads.push_back(CreateThread(nullptr, 0, WaitAndCount, &sleeper, 0, nullptr));
        Sleep(20);  // most likely asleep by now; a waiter still on its way finds the event set
        // A manual event gets one set and must release all 3 waiters. An auto-reset event gets 3
        // sets, and `passed` must read 1, 2 and then 3.
        for (int sets = 1; sets <= (manual ? 1 : 3); sets++) {
            SetEvent(event);
            const int expected = manual ? 3 : sets;
            // Polls up to 5000 times at 1 ms each for the waiters to report.
            for (int looks = 0; looks < 5000 && passed.load() < expected; looks++) Sleep(1);
            EXPECT_EQ(passed.load(), expected) << (manual ? "manual" : "auto-reset");
        }
        for (HANDLE thread : threads) {
            // Bounded: a waiter that was never woken fails the test instead of hanging it.
            EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
            DWORD code = 1;
            GetExitCodeThread(thread, &code);
            // An exit code of WAIT_OBJECT_0 shows each thread woke from the set, not from a
            // timeout.
            EXPECT_EQ(code, WAIT_OBJECT_0);
            CloseHandle(thread);
        }
        // Afterwards a manual event is still set, while the auto-reset event was consumed by its
        // last waiter.
        EXPECT_EQ(WaitForSingleObject(event, 0), manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

// Two auto-reset events that pass control back and forth, with `seen` counting the turns the
// thread took.
struct Relay {
    HANDLE request;
    HANDLE reply;
    std::atomic<int> seen{0};
};

// Serves 100 requests, answering each one, then exits with 7.
DWORD RelayThread(LPVOID param) {
    auto *relay = static_cast<Relay *>(param);
    for (int i = 0; i < 100; ++i) {
        WaitForSingleObject(relay->request, INFINITE);
        relay->seen.fetch_add(1);
        SetEvent(relay->reply);
    }
    return 7;
}

TEST(Threads, EventHandOverAndExitCode) {
    Relay relay;
    relay.request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    relay.reply = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RelayThread, &relay, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // The test waits for each reply before the next request, so every set finds the event clear
    // and none is lost. `seen` must therefore equal i + 1 each round.
    for (int i = 0; i < 100; ++i) {
        SetEvent(relay.request);
        ASSERT_EQ(WaitForSingleObject(relay.reply, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(relay.seen.load(), i + 1);
    }
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    // A finished thread's handle stays signalled, so repeated waits return at once.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(CloseHandle(thread));
    CloseHandle(relay.request);
    CloseHandle(relay.reply);
    // The thread has exited and its handle is closed, so no live threads remain.
    EXPECT_EQ(PlatformTestLiveThreadCount(), 0);
}

// Stores the thread's id for the creator to compare, and returns 0 if a second call gives the same
// id.
DWORD ReportId(LPVOID param) {
    *static_cast<DWORD *>(param) = GetCurrentThreadId();
    return GetCurrentThreadId() == *static_cast<DWORD *>(param) ? 0 : 1;
}

TEST(Threads, IdsAreStableDistinctAndMatchCreateThread) {
    DWORD main = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), main);
    EXPECT_NE(main, 0xFFFFFFFFu);
    DWORD given = 0, seen = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReportId, &seen, 0, &given);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(seen, given);
    EXPECT_NE(seen, main);
    CloseHandle(thread);
}

DWORD WaitThenReturn(LPVOID param) {
    WaitForSingleObject(static_cast<HANDLE>(param), INFINITE);
    return 3;
}

TEST(Threads, ClosingTheHandleOfARunningThreadIsSafe) {
    // CloseHandle on a thread still blocked in its wait returns TRUE. The loop then waits for the
    // thread to finish, so `go` is closed only after the thread no longer waits on it.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn, go, 0, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(go);
    while (PlatformTestLiveThreadCount() != 0) Sleep(0);
    CloseHandle(go);
}

// `depthErrors` counts the times the counter moved while this thread still held the section.
struct Shared {
    CRITICAL_SECTION cs;
    long counter = 0;
    int depthErrors = 0;
};

// 4 threads of 2000 increments each must give 8000 if the section excludes the other threads while
// held.
DWORD NestedIncrements(LPVOID param) {
    auto *shared = static_cast<Shared *>(param);
    for (int i = 0; i < 2000; ++i) {
        EnterCriticalSection(&shared->cs);
        EnterCriticalSection(&shared->cs);  // recursion, as the allocator logging inside its lock does
        long before = shared->counter;
        shared->counter = before + 1;
        LeaveCriticalSection(&shared->cs);
        // Still held after the inner leave: nobody else may have moved the counter.
        if (shared->counter != before + 1) ++shared->depthErrors;
        LeaveCriticalSection(&shared->cs);
    }
    return 0;
}

TEST(CriticalSections, RecursiveAndExclusiveAcrossThreads) {
    Shared shared;
    InitializeCriticalSection(&shared.cs);
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) threads.push_back(CreateThread(nullptr, 0, NestedIncrements, &shared, 0, nullptr));
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    EXPECT_EQ(shared.counter, 8000);
    EXPECT_EQ(shared.depthErrors, 0);
    DeleteCriticalSection(&shared.cs);
}

// Only the low byte of the code survives: 0xFFFFFFFF gives 255 and 0x102 gives 2. The empty regex
// accepts any output.
TEST(ExitProcessDeathTest, ExitsWithTheLowByteAtOnce) {
    EXPECT_EXIT(ExitProcess(0xFFFFFFFFu), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(ExitProcess(0x102u), ::testing::ExitedWithCode(2), "");
}

}  // namespace

namespace {

// A new event gets a different handle value, and the closed one must neither succeed nor set the
// newer event.
TEST(Handles, AStaleHandleNeverReachesANewerObject) {
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(first);
    HANDLE second = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(SetEvent(first));
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    CloseHandle(second);
}

}  // namespace
