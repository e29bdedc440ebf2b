// The thread message queues: posting, peeking, waiting for input, dispatching, the default
// window procedure, timers, and the host's events turned into messages.
#include "platform/kernel32/clock.h"
#include "platform/kernel32/kernel32.h"
#include "platform/host/host.h"
#include "platform/out_of_memory.h"
#include "platform/user32/internal.h"

namespace wm {

// Stamps the message with the current time and the stored cursor position, then wakes every thread
// blocked in MsgWaitForMultipleObjects. The queue is created on first use, so posting to a thread
// that has never peeked still keeps the message. Setting newInput is what ends a waiter's wait.
BOOL Post(DWORD thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Lock lock(S().mu);
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = timeGetTime();
    m.pt = S().cursorPos;
    Queue &q = S().queues[thread];
    q.posted.push_back(m);
    q.newInput = true;
    S().queueChanged.notify_all();
    return TRUE;
}

// On the owner's thread fn runs at once; from any other thread it is queued and runs at the
// owner's next RunSentMessages. The caller does not wait for it. If the window is already gone, fn
// never runs.
void OnOwnerThread(HWND hwnd, std::function<void()> fn) {
    DWORD thread;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        if (!w) return;
        thread = w->thread;
        if (thread != GetCurrentThreadId()) {
            Queue &q = S().queues[thread];
            q.sent.push_back(std::move(fn));
            q.newInput = true;
            S().queueChanged.notify_all();
            return;
        }
    }
    // Runs after the lock is released, so fn may call back into the window manager.
    fn();
}

}  // namespace wm

using namespace wm;

namespace {

// Takes one queued call at a time and runs it without the lock. A call may queue further work for
// this thread, and the loop picks that up before returning.
void RunSentMessages(DWORD me) {
    for (;;) {
        std::function<void()> fn;
        {
            Lock lock(S().mu);
            auto it = S().queues.find(me);
            if (it == S().queues.end() || it->second.sent.empty()) return;
            fn = std::move(it->second.sent.front());
            it->second.sent.pop_front();
        }
        fn();
    }
}

// Only threads that own a window read host events. The other threads never take events meant for
// someone else's windows.
bool OwnsWindows(DWORD me) {
    Lock lock(S().mu);
    for (auto &[id, w] : S().windows)
        if (w.thread == me) return true;
    return false;
}

void TakeHostEvents(DWORD me) {
    if (!OwnsWindows(me)) return;
    std::vector<host::Event> events;
    host::Current().PollEvents(events);
    for (const host::Event &e : events) {
        // Host events name windows by handle value. Events for a handle that is no longer a window
        // are dropped.
        HWND hwnd = reinterpret_cast<HWND>(e.window);
        if (!IsWindow(hwnd)) continue;
        switch (e.kind) {
        case host::EventKind::Close: PostMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case host::EventKind::Activate: Activate(hwnd); break;
        case host::EventKind::Deactivate:
            if (GetActiveWindow() == hwnd) Activate(nullptr);
            break;
        case host::EventKind::Expose: InvalidateRect(hwnd, nullptr, FALSE); break;
        case host::EventKind::Moved: {
            RECT outer, client;
            {
                Lock lock(S().mu);
                Window *w = Find(hwnd);
                outer = w->rect;
                client = ClientOf(*w);
            }
            // The host reports the new client origin, and the outer rectangle is shifted by the
            // same amount. For example, client.left 108 and e.x 200 give dx 92, so outer.left 100
            // becomes 192.
            int dx = e.x - client.left, dy = e.y - client.top;
            if (dx || dy)
                SetWindowPos(hwnd, nullptr, outer.left + dx, outer.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case host::EventKind::MouseMove:
        case host::EventKind::MouseButton: {
            POINT p{e.x, e.y};
            // The event's coordinates are client-relative. The cursor is stored in screen
            // coordinates, while lParam keeps the client coordinates.
            ClientToScreen(hwnd, &p);
            UINT message = WM_MOUSEMOVE;
            if (e.kind == host::EventKind::MouseButton) {
                static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
                // Each up message is its down message plus one. For example, a released right
                // button gives WM_RBUTTONDOWN 0x0204 + 1 = 0x0205, which is WM_RBUTTONUP.
                message = downs[e.button] + (e.down ? 0 : 1);
            }
            {
                Lock lock(S().mu);
                S().cursorPos = p;
            }
            PostMessageA(hwnd, message, 0, MAKELONG(e.x, e.y));
            break;
        }
        }
    }
}

// The timer procedure travels in lParam, where DispatchMessageA picks it up.
void QueueDueTimers(DWORD me) {
    Lock lock(S().mu);
    DWORD now = timeGetTime();
    for (auto &[id, w] : S().windows) {
        if (w.thread != me) continue;
        for (Timer &t : w.timers) {
            // The signed difference keeps the test right across the millisecond counter's wrap.
            // With due 0xFFFFFFF0 and now 0x10, now - due is 32, so the timer is due.
            if (static_cast<LONG>(now - t.due) < 0) continue;
            // The next due time counts from now, not from the old due time. A late thread
            // therefore gets one tick instead of a burst.
            t.due = now + t.elapse;
            bool queued = false;
            for (const MSG &m : S().queues[me].posted)
                if (m.message == WM_TIMER && m.hwnd == w.handle && m.wParam == t.id) queued = true;
            // At most one WM_TIMER per window and timer id waits in the queue at a time.
            if (!queued) Post(me, w.handle, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
        }
    }
}

bool Matches(const MSG &m, HWND filter, UINT lo, UINT hi) {
    // A filter of (HWND)-1 matches only thread messages, a null filter matches any window, and a
    // range of 0 to 0 matches every message.
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter) {
        return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

}  // namespace

BOOL PeekMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    DWORD me = GetCurrentThreadId();
    // Sent work runs both before and after host events are taken. Work queued while those events
    // are handled therefore also runs in this call.
    RunSentMessages(me);
    TakeHostEvents(me);
    RunSentMessages(me);
    QueueDueTimers(me);

    Lock lock(S().mu);
    S().peeks++;
    Queue &q = S().queues[me];
    // Whatever the queue holds now has been looked at (see MsgWaitForMultipleObjects).
    q.newInput = false;
    // Posted messages are returned in the order they were posted, skipping those that do not
    // match. Without PM_REMOVE the same message is returned again next time.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
        if (msg) *msg = *it;
        if (remove & PM_REMOVE) q.posted.erase(it);
        return TRUE;
    }
    bool quitWanted = (!hwnd || hwnd == reinterpret_cast<HWND>(-1)) &&
                      ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax));
    // The quit message is reported only after every matching posted message. It stays pending
    // until it is peeked with PM_REMOVE.
    if (q.quit && quitWanted) {
        if (msg) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(q.quitCode);
            msg->time = timeGetTime();
            msg->pt = S().cursorPos;
        }
        if (remove & PM_REMOVE) q.quit = false;
        return TRUE;
    }
    // A paint is due until the window procedure validates the window.
    if (hwnd != reinterpret_cast<HWND>(-1)) {
        // WM_PAINT is built on the spot and never queued. It keeps being returned until BeginPaint
        // clears needsPaint.
        for (auto &[id, w] : S().windows) {
            if (w.thread != me || !w.needsPaint || !(w.style & WS_VISIBLE)) continue;
            MSG m{};
            m.hwnd = w.handle;
            m.message = WM_PAINT;
            if (!Matches(m, hwnd, filterMin, filterMax)) continue;
            m.time = timeGetTime();
            m.pt = S().cursorPos;
            if (msg) *msg = m;
            return TRUE;
        }
    }
    return FALSE;
}

namespace {

// Under the lock: input that came since this thread last looked at its queue, or a paint due.
bool InputWaiting(DWORD me) {
    // Only input that arrived after the last PeekMessageA counts here. Messages already seen do
    // not end a wait.
    auto it = S().queues.find(me);
    if (it != S().queues.end() && it->second.newInput) return true;
    for (auto &[id, w] : S().windows)
        if (w.thread == me && w.needsPaint && (w.style & WS_VISIBLE)) return true;
    return false;
}

// Under the lock: milliseconds until the first timer of this thread's windows falls due.
DWORD UntilFirstTimer(DWORD me, DWORD now, DWORD most) {
    for (auto &[id, w] : S().windows) {
        if (w.thread != me) continue;
        for (const Timer &t : w.timers) {
            // Taking the signed difference makes an overdue timer count as zero. For example, due
            // 1050, now 1000 and most 100 give 50.
            const LONG left = static_cast<LONG>(t.due - now);
            most = left <= 0 ? 0 : (static_cast<DWORD>(left) < most ? static_cast<DWORD>(left) : most);
        }
    }
    return most;
}

// The host's events come only when asked for: a thread with windows looks every so often.
constexpr DWORD kHostLookMs = 10;

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *, BOOL, DWORD ms, DWORD) {
    // Only the message queue can be waited on.
    if (count != 0) return WAIT_FAILED;
    const DWORD me = GetCurrentThreadId();
    const DWORD start = timeGetTime();
    for (;;) {
        // What PeekMessageA would turn into messages first.
        TakeHostEvents(me);
        QueueDueTimers(me);
        Lock lock(S().mu);
        // count is 0 here, so this is WAIT_OBJECT_0.
        if (InputWaiting(me)) return WAIT_OBJECT_0 + count;
        const DWORD now = timeGetTime(), spent = now - start;
        if (ms != INFINITE && spent >= ms) return WAIT_TIMEOUT;
        DWORD wait = ms == INFINITE ? INFINITE : ms - spent;
        wait = UntilFirstTimer(me, now, wait);
        // A thread with windows wakes at least every kHostLookMs so that host events get read.
        if (OwnsWindows(me) && wait > kHostLookMs) wait = kHostLookMs;
        if (platform::FakeClockOn()) {
            lock.unlock();
            // On the fake clock, time moves on by the wait in nanoseconds instead of being slept.
            // An infinite wait steps by kHostLookMs. For example, 25 ms advances the clock by
            // 25,000,000.
            platform::AdvanceFakeClock(static_cast<uint64_t>(wait == INFINITE ? kHostLookMs : wait) * 1000000ull);
            platform::FakeClockNap();
            continue;
        }
        // Post and PostQuitMessage notify this condition, and the loop then checks again.
        if (wait == INFINITE) S().queueChanged.wait(lock);
        else S().queueChanged.wait_for(lock, std::chrono::milliseconds(wait));
    }
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return FailedAllocationAs<BOOL>(FALSE, [&]() -> BOOL {
        Lock lock(S().mu);
        // A null window posts a thread message to the caller's own queue.
        if (!hwnd) return Post(GetCurrentThreadId(), nullptr, message, wParam, lParam);
        Window *w = Find(hwnd);
        if (!w) return FALSE;
        return Post(w->thread, hwnd, message, wParam, lParam);
    });
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    // No check that the thread exists: the queue is created if needed.
    return Post(threadId, nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Lock lock(S().mu);
    Queue &q = S().queues[GetCurrentThreadId()];
    // Quit is a flag, not a queued message. Repeated calls leave one pending quit carrying the
    // last exit code.
    q.quit = true;
    q.quitCode = exitCode;
    q.newInput = true;
    S().queueChanged.notify_all();
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD owner;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        if (!w) return 0;
        owner = w->thread;
    }
    if (owner == GetCurrentThreadId()) return Send(hwnd, message, wParam, lParam);
    // The window may be destroyed between the lookup and this call. In that case OnOwnerThread
    // drops the message.
    OnOwnerThread(hwnd, [=] { Send(hwnd, message, wParam, lParam); });
    return 0;
}

// Character messages come with the input stand-in; no key message exists yet.
BOOL TranslateMessage(const MSG *) { return FALSE; }

int TranslateAcceleratorA(HWND, HACCEL, MSG *) { return 0; }

LRESULT DispatchMessageA(const MSG *msg) {
    if (!msg) return 0;
    // A timer with a procedure goes to that procedure, with the message time as its last argument,
    // not to the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    // Thread messages have no window procedure to reach.
    if (!msg->hwnd) return 0;
    return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint clears needsPaint. Without this pair, PeekMessageA would keep returning
        // WM_PAINT.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 0;  // the class brush is the null brush
    case WM_NCHITTEST: return HTCLIENT;
    case WM_SETCURSOR: {
        HCURSOR cursor = nullptr;
        {
            Lock lock(S().mu);
            Window *w = Find(hwnd);
            if (w)
                for (const Class &c : S().classes)
                    if (c.name == w->className) cursor = c.wc.hCursor;
        }
        SetCursor(cursor);
        return FALSE;
    }
    case WM_SYSCOMMAND:
        // The low four bits of the command are ignored when matching.
        switch (wParam & 0xFFF0u) {
        case SC_CLOSE: PostMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        default: return 0;
        }
    default: return 0;
    }
    (void)lParam;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    return FailedAllocationAs<UINT_PTR>(0, [&]() -> UINT_PTR {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        if (!w) return 0;
        // Intervals below 10 ms are raised to 10.
        if (elapseMs < 10) elapseMs = 10;
        for (Timer &t : w->timers)
            if (t.id == id) {
                // Reusing an id restarts that timer with the new interval and procedure.
                t = Timer{id, elapseMs, proc, timeGetTime() + elapseMs};
                return id;
            }
        w->timers.push_back(Timer{id, elapseMs, proc, timeGetTime() + elapseMs});
        return id;
    });
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    if (!w) return FALSE;
    for (size_t i = 0; i < w->timers.size(); ++i)
        if (w->timers[i].id == id) {
            // WM_TIMER messages already waiting for this timer are removed as well, so none arrive
            // after the kill.
            w->timers.erase(w->timers.begin() + i);
            auto &posted = S().queues[w->thread].posted;
            for (auto it = posted.begin(); it != posted.end();)
                it = (it->message == WM_TIMER && it->hwnd == hwnd && it->wParam == id) ? posted.erase(it) : it + 1;
            return TRUE;
        }
    return FALSE;
}
