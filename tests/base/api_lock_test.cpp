// The API lock with real threads: recursion, and strict arrival order under contention.
#include "library/base/api_lock.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Reads the waiter count under the lock's own guard, so the value is not read mid-update.
int Waiters() {
    EnterCriticalSection(&g_apiLock.guard);
    int n = g_apiLock.waiters;
    LeaveCriticalSection(&g_apiLock.guard);
    return n;
}

// Spins until n threads are queued; without it, the next step could run before a thread had begun
// to wait.
void WaitForWaiters(int n) {
    while (Waiters() < n) std::this_thread::yield();
}

TEST(ApiLock, RecursiveForItsOwnerReleasedAtDepthZero) {
    LockLibrary();
    LockLibrary();
    EXPECT_EQ(g_apiLock.depth, 2);
    std::atomic<bool> got{false};
    std::thread other([&] {
        LockLibrary();
        got = true;
        UnlockLibrary();
    });
    // The other thread is now queued, so a release at depth 2 must not let it in.
    WaitForWaiters(1);
    UnlockLibrary();
    EXPECT_EQ(g_apiLock.depth, 1);
    EXPECT_FALSE(got);
    // Only the release that reaches depth 0 hands the lock over.
    UnlockLibrary();
    other.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(g_apiLock.depth, 0);
    EXPECT_FALSE(g_apiLock.owned);
    DeleteLibraryLock();
}

TEST(ApiLock, WaitersGetTheLockInTheirOrderOfArrival) {
    for (int round = 0; round < 5; ++round) {
        LockLibrary();
        std::mutex orderLock;
        std::vector<int> order;
        std::vector<std::thread> threads;
        const int kThreads = 6;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                LockLibrary();
                {
                    std::lock_guard<std::mutex> hold(orderLock);
                    order.push_back(i);
                }
                LockLibrary();  // recursion inside does not disturb the hand-over
                UnlockLibrary();
                UnlockLibrary();
            });
            WaitForWaiters(i + 1);  // thread i has queued before thread i + 1 starts
        }
        // Thread 0, queued first, receives the lock, and each later release passes it on in queue
        // order.
        UnlockLibrary();
        for (std::thread &t : threads) t.join();
        std::vector<int> expected;
        for (int i = 0; i < kThreads; ++i) expected.push_back(i);
        EXPECT_EQ(order, expected);
        EXPECT_EQ(Waiters(), 0);
    }
    DeleteLibraryLock();
}

// A waiter's event is made when a thread first waits in its queue entry, and kept for the next.
TEST(ApiLock, MakesAnEventOnlyForAQueueEntryAThreadWaitsIn) {
    const int before = PlatformTestOpenHandleCount();
    LockLibrary();
    // Taking an uncontended lock opens no handle.
    EXPECT_EQ(PlatformTestOpenHandleCount(), before);
    for (int round = 0; round < 2; ++round) {
        std::thread other([] {
            LockLibrary();
            UnlockLibrary();
        });
        WaitForWaiters(1);
        UnlockLibrary();
        other.join();
        // Exactly one event exists after each round, because the second round's waiter reuses the
        // first round's event.
        EXPECT_EQ(PlatformTestOpenHandleCount(), before + 1) << "round " << round;
        LockLibrary();
    }
    UnlockLibrary();
    DeleteLibraryLock();
    // After DeleteLibraryLock the event is closed again.
    EXPECT_EQ(PlatformTestOpenHandleCount(), before);
}

TEST(ApiLock, ANewcomerQueuesBehindTheWaiters) {
    LockLibrary();
    std::vector<int> order;
    std::mutex orderLock;
    std::thread first([&] {
        LockLibrary();
        std::lock_guard<std::mutex> hold(orderLock);
        order.push_back(1);
        UnlockLibrary();
    });
    // The first thread is queued before the release, so it is already waiting when the main thread
    // relocks.
    WaitForWaiters(1);
    UnlockLibrary();
    // The releasing thread comes straight back: it must not overtake the waiter.
    LockLibrary();
    {
        std::lock_guard<std::mutex> hold(orderLock);
        order.push_back(0);
    }
    UnlockLibrary();
    first.join();
    EXPECT_EQ(order, (std::vector<int>{1, 0}));
    DeleteLibraryLock();
}

}  // namespace
