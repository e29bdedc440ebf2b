// Threads, thread and process ids, Sleep and ExitProcess over pthreads.
#include "platform/kernel32/clock.h"
#include "platform/kernel32/kernel32.h"
#include "platform/out_of_memory.h"
#include "platform/kernel32/objects.h"
#include "platform/testing.h"

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Ids start at 1 and keep counting up, wrapping past 0xFFFFFFFF.
std::atomic<DWORD> g_nextThreadId{1};
// Threads made by CreateThread that have not yet returned from their start routine;
// PlatformTestLiveThreadCount reads it.
std::atomic<int> g_liveThreads{0};
// 0 means not yet assigned; GetCurrentThreadId fills it for threads not made by CreateThread.
thread_local DWORD t_threadId = 0;
// Each thread has its own last-error value.
thread_local DWORD t_lastError = 0;

DWORD NewThreadId() {
    DWORD id = g_nextThreadId.fetch_add(1);
    // 0 and 0xFFFFFFFF mean "no thread" to callers; skip them after a wrap.
    while (id == 0 || id == 0xFFFFFFFFu) id = g_nextThreadId.fetch_add(1);
    return id;
}

struct ThreadObject : WaitableObject {
    ThreadObject() : WaitableObject(ObjectKind::Thread) {}
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID param = nullptr;
    DWORD id = 0;
    // Guarded by the object's lock together with exitCode; finished turning true is what signals
    // waiters.
    bool finished = false;
    // Stays STILL_ACTIVE until the start routine returns, so GetExitCodeThread reports a running
    // thread that way.
    DWORD exitCode = STILL_ACTIVE;
    bool IsSignalled() const override { return finished; }
};

// The thread's own reference keeps the object alive after its handle is closed.
struct StartBlock {
    std::shared_ptr<ThreadObject> thread;
};

void *ThreadMain(void *arg) {
    // Takes the reference out before freeing the block, so the object outlives the block.
    std::shared_ptr<ThreadObject> thread = std::move(static_cast<StartBlock *>(arg)->thread);
    delete static_cast<StartBlock *>(arg);
    // Lets GetCurrentThreadId inside the thread return the id CreateThread handed out.
    t_threadId = thread->id;
    DWORD code = thread->start(thread->param);
    // Counted out before the handle turns signalled, so a waiter sees the count already down.
    g_liveThreads.fetch_sub(1);
    {
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->exitCode = code;
        thread->finished = true;
    }
    // Wakes waiters after the lock is dropped; they recheck finished under the lock.
    thread->changed.notify_all();
    return nullptr;
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateThread(void *, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, DWORD *threadId) {
    return FailedAllocationAs<HANDLE>(nullptr, [&]() -> HANDLE {
        if (!start) return nullptr;
        auto thread = std::make_shared<ThreadObject>();
        thread->start = start;
        thread->param = param;
        thread->id = NewThreadId();

        pthread_attr_t attr;
        pthread_attr_init(&attr);
        // Detached: the thread is never joined, and its end is seen only through the object.
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        // Smaller sizes, 0 included, keep the default stack.
        if (stackSize >= static_cast<size_t>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attr, stackSize);
        auto *block = new StartBlock{thread};
        // Counted before pthread_create, since the new thread may finish and count itself out
        // before this call returns. On failure, the count and the block are undone.
        g_liveThreads.fetch_add(1);
        pthread_t tid;
        int rc = pthread_create(&tid, &attr, ThreadMain, block);
        pthread_attr_destroy(&attr);
        if (rc != 0) {
            g_liveThreads.fetch_sub(1);
            delete block;
            return nullptr;
        }
        // The id is reported only once the thread exists.
        if (threadId) *threadId = thread->id;
        return RegisterObject(thread);
    });
}

BOOL GetExitCodeThread(HANDLE handle, DWORD *exitCode) {
    auto thread = LookupObjectAs<ThreadObject>(handle, ObjectKind::Thread);
    if (!thread || !exitCode) return FALSE;
    std::lock_guard<std::mutex> guard(thread->lock);
    *exitCode = thread->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    // Threads not made by CreateThread, such as the main thread, get an id on their first call,
    // from the same counter.
    if (t_threadId == 0) t_threadId = NewThreadId();
    return t_threadId;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

void Sleep(DWORD ms) {
    if (FakeClockOn()) {
        // Time passes at once; other threads still get the processor (see FakeClockNap).
        if (ms == 0) {
            sched_yield();
            return;
        }
        // Example: 250 ms moves the fake clock by 250,000,000 ns before the nap.
        if (ms != INFINITE) AdvanceFakeClock(static_cast<uint64_t>(ms) * 1000000ull);
        FakeClockNap();
        return;
    }
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // When interrupted, nanosleep writes the time left into ts, so the loop sleeps only the
    // remainder. For example, 1500 ms starts as 1 s and 500,000,000 ns.
    while (nanosleep(&ts, &ts) != 0) {}
}

void ExitProcess(UINT exitCode) {
    // Nothing is flushed or destroyed, as on the platform.
    _exit(static_cast<int>(exitCode & 0xFF));
}

int PlatformTestLiveThreadCount() { return g_liveThreads.load(); }
