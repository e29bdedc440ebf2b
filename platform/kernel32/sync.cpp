// Events, waits, recursive critical sections and CloseHandle.
#include "platform/kernel32/clock.h"
#include "platform/kernel32/kernel32.h"
#include "platform/out_of_memory.h"
#include "platform/kernel32/objects.h"

#include <atomic>
#include <mutex>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
// <chrono> itself does not build with a CP932 execution set (its µs suffix); the
// durations come with <condition_variable> (objects.h).

namespace platform {
namespace {

// An event is one word that its waiters sleep on in the kernel. Setting, clearing and a wait
// that finds it set touch only that word: file workers and their callers hand over through
// events many thousand times a second, where a lock and a condition variable cost a wake-up
// call more per hand-over.
struct EventObject : KernelObject {
    EventObject(bool manual, bool initial) : KernelObject(ObjectKind::Event), manualReset(manual), state(initial) {}
    const bool manualReset;
    std::atomic<uint32_t> state;  // 1 set
    // Threads between deciding to sleep and waking: a set that finds none calls no kernel.
    // Waiters count themselves in before they look at the state, a setter looks here after
    // changing it (both sequentially consistent), so one of the two always sees the other.
    std::atomic<uint32_t> sleepers{0};
};

// The events a thread used last, so that its next set, reset or wait on one of them skips the
// registry's lock and table: a file worker and its caller touch the same few events for every
// request. An entry keeps its event alive until another takes its place; an event whose handle
// was closed is told by its flag and looked for in the registry again, which refuses it.
struct CachedEvent {
    HANDLE handle = nullptr;
    std::shared_ptr<EventObject> event;
};
constexpr uintptr_t kCachedEvents = 8;
thread_local CachedEvent t_events[kCachedEvents];

// The event behind a handle, or null; valid until the thread looks up another one.
EventObject *FindEvent(HANDLE handle, std::shared_ptr<KernelObject> object = nullptr) {
    CachedEvent &entry = t_events[(reinterpret_cast<uintptr_t>(handle) >> 2) % kCachedEvents];
    if (entry.handle == handle && entry.event && !entry.event->closed.load(std::memory_order_acquire))
        return entry.event.get();
    if (!object) object = LookupObject(handle);
    if (!object || object->kind != ObjectKind::Event) {
        if (entry.handle == handle) entry = CachedEvent{};
        return nullptr;
    }
    entry.handle = handle;
    entry.event = std::static_pointer_cast<EventObject>(std::move(object));
    return entry.event.get();
}

uint32_t *FutexWord(std::atomic<uint32_t> &word) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is one plain word");
    return reinterpret_cast<uint32_t *>(&word);
}

// An auto-reset event is taken by the one waiter that clears it.
bool TakeEvent(EventObject &event) {
    if (event.manualReset) return event.state.load(std::memory_order_seq_cst) != 0;
    uint32_t set = 1;
    return event.state.compare_exchange_strong(set, 0, std::memory_order_seq_cst);
}

// Sleeps until the word may have changed from 0, or the monotonic deadline (null: none) passes.
void SleepOnEvent(EventObject &event, const timespec *deadline) {
    syscall(SYS_futex, FutexWord(event.state), FUTEX_WAIT_BITSET_PRIVATE, 0u, deadline, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

bool DeadlinePassed(const timespec &deadline) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

DWORD WaitEvent(EventObject &event, DWORD ms) {
    if (TakeEvent(event)) return WAIT_OBJECT_0;
    if (ms == 0) return WAIT_TIMEOUT;
    if (ms != INFINITE && FakeClockOn()) {
        // On the fake clock a wait that would time out does so at once, moving the clock on.
        FakeClockNap();
        if (TakeEvent(event)) return WAIT_OBJECT_0;
        AdvanceFakeClock(static_cast<uint64_t>(ms) * 1000000ull);
        return WAIT_TIMEOUT;
    }
    timespec deadline{};
    if (ms != INFINITE) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += static_cast<time_t>(ms / 1000);
        deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec++;
            deadline.tv_nsec -= 1000000000L;
        }
    }
    event.sleepers.fetch_add(1, std::memory_order_seq_cst);
    DWORD result = WAIT_OBJECT_0;
    while (!TakeEvent(event)) {
        if (ms != INFINITE && DeadlinePassed(deadline)) {
            result = WAIT_TIMEOUT;
            break;
        }
        SleepOnEvent(event, ms == INFINITE ? nullptr : &deadline);
    }
    event.sleepers.fetch_sub(1, std::memory_order_seq_cst);
    return result;
}

BOOL ChangeEvent(HANDLE handle, bool state) {
    EventObject *event = FindEvent(handle);
    if (!event) return FALSE;
    if (!state) {
        event->state.store(0, std::memory_order_seq_cst);
        return TRUE;
    }
    // An auto-reset event lets one waiter through; the others go back to waiting.
    if (event->state.exchange(1, std::memory_order_seq_cst) == 0 &&
        event->sleepers.load(std::memory_order_seq_cst) != 0)
        syscall(SYS_futex, FutexWord(event->state), FUTEX_WAKE_PRIVATE, event->manualReset ? INT_MAX : 1, nullptr,
                nullptr, 0);
    return TRUE;
}

// Threads: the handle turns signalled when the thread has ended.
DWORD WaitThread(WaitableObject &object, DWORD ms) {
    std::unique_lock<std::mutex> guard(object.lock);
    auto ready = [&] { return object.IsSignalled(); };
    bool signalled;
    if (ready()) {
        signalled = true;
    } else if (ms == 0) {
        signalled = false;
    } else if (ms == INFINITE) {
        object.changed.wait(guard, ready);
        signalled = true;
    } else if (FakeClockOn()) {
        guard.unlock();
        FakeClockNap();
        guard.lock();
        signalled = ready();
        if (!signalled) AdvanceFakeClock(static_cast<uint64_t>(ms) * 1000000ull);
    } else {
        signalled = object.changed.wait_for(guard, std::chrono::milliseconds(ms), ready);
    }
    return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateEventA(void *, BOOL manualReset, BOOL initialState, LPCSTR) {
    return FailedAllocationAs<HANDLE>(nullptr, [&]() -> HANDLE {
        auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
        HANDLE handle = RegisterObject(event);
        // Its creator is the likeliest next user.
        FindEvent(handle, std::move(event));
        return handle;
    });
}

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, true); }

BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    std::shared_ptr<KernelObject> object;
    CachedEvent &entry = t_events[(reinterpret_cast<uintptr_t>(handle) >> 2) % kCachedEvents];
    if (entry.handle != handle) {
        object = LookupObject(handle);
        if (!object) return WAIT_FAILED;
        if (object->kind == ObjectKind::Thread) return WaitThread(static_cast<WaitableObject &>(*object), ms);
    }
    EventObject *event = FindEvent(handle, std::move(object));
    return event ? WaitEvent(*event, ms) : WAIT_FAILED;
}

BOOL CloseHandle(HANDLE handle) {
    // The object itself goes when its last user lets go of it.
    return UnregisterObject(handle) ? TRUE : FALSE;
}

void InitializeCriticalSection(CRITICAL_SECTION *cs) {
    if (cs) cs->impl = new std::recursive_mutex;
}

void EnterCriticalSection(CRITICAL_SECTION *cs) { static_cast<std::recursive_mutex *>(cs->impl)->lock(); }

void LeaveCriticalSection(CRITICAL_SECTION *cs) { static_cast<std::recursive_mutex *>(cs->impl)->unlock(); }

void DeleteCriticalSection(CRITICAL_SECTION *cs) {
    if (!cs) return;
    delete static_cast<std::recursive_mutex *>(cs->impl);
    cs->impl = nullptr;
}
