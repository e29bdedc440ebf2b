// Window classes and the window records: creation, destruction, visibility, placement,
// styles, text and activation.
#include "platform/kernel32/kernel32.h"
#include "platform/host/host.h"
#include "platform/user32/class_locks.h"
#include "platform/out_of_memory.h"
#include "platform/user32/internal.h"

#include <cstdio>
#include <strings.h>

namespace wm {

// A function-local static pointer creates the state on the first call; because it is
// heap-allocated and never deleted here, it is not destroyed at program exit.
State &S() {
    static State *state = new State();
    return *state;
}

// Callers must hold S().mu. The returned pointer aims into S().windows, so it is usable only under
// that lock and only until the entry is erased.
Window *Find(HWND hwnd) {
    auto it = S().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == S().windows.end() ? nullptr : &it->second;
}

// RegisterClassExA, CreateWindowExA and others call this while already holding S().mu, so this
// relies on Lock letting the owning thread enter again.
void Record(const std::string &call) {
    Lock lock(S().mu);
    S().calls.push_back(call);
}

// The frame takes the first match of thick frame 4, dialog frame 3 or border 1. A client edge adds
// 2 on every side, and a caption adds 19 on top. Example: WS_CAPTION | WS_THICKFRAME with
// WS_EX_CLIENTEDGE gives 6 on the left, right and bottom and 25 on top.
RECT Border(DWORD style, DWORD exStyle) {
    int frame = 0;
    if (style & WS_THICKFRAME) frame = 4;
    else if (style & WS_DLGFRAME) frame = 3;
    else if (style & WS_BORDER) frame = 1;
    int edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
    // The caption counts only when every bit of WS_CAPTION is set, so WS_BORDER alone, one of its
    // bits, draws no caption.
    int caption = ((style & WS_CAPTION) == WS_CAPTION) ? 19 : 0;
    RECT r;
    r.left = r.right = r.bottom = frame + edge;
    r.top = frame + edge + caption;
    return r;
}

// Shrinks the outer rectangle by Border. When the window is smaller than its border, the client
// area collapses to zero size at its corner instead of going negative. Example: outer {0,0,6,10}
// with borders 4 and 23 on top gives {4,23,4,23}.
RECT ClientOf(const Window &w) {
    RECT b = Border(w.style, w.exStyle);
    RECT c{w.rect.left + b.left, w.rect.top + b.top, w.rect.right - b.right, w.rect.bottom - b.bottom};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// Copies what the host needs under S().mu, then calls the host with the lock released. The host
// gets the client area, not the outer rectangle, and the title passed through Utf8FromSjis. An
// unknown handle sends nothing.
void SyncHost(HWND hwnd) {
    host::WindowView view{};
    // Declared outside the locked block so the pointer stored in view.title stays valid through
    // the host call.
    std::string title;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        if (!w) return;
        RECT c = ClientOf(*w);
        title = Utf8FromSjis(w->title.c_str());
        view.id = reinterpret_cast<uintptr_t>(hwnd);
        view.x = c.left;
        view.y = c.top;
        view.width = c.right - c.left;
        view.height = c.bottom - c.top;
        view.visible = (w->style & WS_VISIBLE) != 0;
        view.minimized = (w->style & WS_MINIMIZE) != 0;
        view.decorated = (w->style & WS_CAPTION) == WS_CAPTION;
    }
    view.title = title.c_str();
    host::Current().ShowWindowView(view);
}

// The procedure is copied under the lock and called after release, so it may call these functions
// again or destroy its own window. Unknown windows and windows with no procedure get 0, which
// CreateWindowExA treats as a failed WM_NCCREATE.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        if (!w || !w->proc) return 0;
        proc = w->proc;
    }
    return proc(hwnd, message, wParam, lParam);
}

static bool Minimized(HWND hwnd) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

// S().active changes before any message goes out, so procedures already see the new window through
// GetActiveWindow. A null handle deactivates, while an unknown non-null handle or the already
// active one changes nothing. The old window hears first and the new one after; the high word of
// wParam flags a minimized window.
void Activate(HWND hwnd) {
    HWND old;
    {
        Lock lock(S().mu);
        if (hwnd && !Find(hwnd)) return;
        old = S().active;
        if (old == hwnd) return;
        S().active = hwnd;
    }
    // The old window may be gone once the lock is dropped, so it is checked before anything is
    // sent to it.
    if (old && IsWindow(old)) {
        Send(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, Minimized(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
        // WM_ACTIVATEAPP goes out only when activation leaves all windows (to the old one) or
        // arrives from none (to the new one), never on a switch between two windows.
        if (!hwnd) Send(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (hwnd) {
        if (!old) Send(hwnd, WM_ACTIVATEAPP, TRUE, 0);
        Send(hwnd, WM_ACTIVATE, MAKELONG(WA_ACTIVE, Minimized(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    }
}

// Callers hold S().mu. Names match regardless of case; the pointer aims into S().classes and is
// invalidated by adding or erasing a class.
static Class *FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (Class &c : S().classes)
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

// Each value gets a leading space for the call log: Args({1, -2}) gives " 1 -2".
static std::string Args(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) out += " " + std::to_string(v);
    return out;
}

// Placement change shared by SetWindowPos and MoveWindow; sends WM_MOVE / WM_SIZE.
static void Place(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    RECT before, after;
    bool grew = false;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        if (!w) return;
        before = ClientOf(*w);
        // Only HWND_TOPMOST and HWND_NOTOPMOST have an effect, through WS_EX_TOPMOST; any other
        // insertAfter leaves the window unchanged.
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
            if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
        }
        if (!(flags & SWP_NOMOVE)) {
            // Both corners move by the same offset, so the size is kept: {10,10,110,60} moved to
            // (0,5) becomes {0,5,100,55}.
            LONG dx = x - w->rect.left, dy = y - w->rect.top;
            w->rect.left += dx, w->rect.right += dx, w->rect.top += dy, w->rect.bottom += dy;
        }
        if (!(flags & SWP_NOSIZE)) {
            LONG oldW = w->rect.right - w->rect.left, oldH = w->rect.bottom - w->rect.top;
            // Negative sizes clamp to zero. grew is set on any change of the outer size, shrinking
            // included.
            w->rect.right = w->rect.left + (width > 0 ? width : 0);
            w->rect.bottom = w->rect.top + (height > 0 ? height : 0);
            grew = w->rect.right - w->rect.left != oldW || w->rect.bottom - w->rect.top != oldH;
        }
        after = ClientOf(*w);
        // A repaint is asked for only when the size changed and SWP_NOREDRAW is absent; a pure
        // move never sets needsPaint.
        if (grew && !(flags & SWP_NOREDRAW)) w->needsPaint = true;
    }
    // Runs after the lock is released because ShowWindow takes the lock itself and sends messages.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? 8 /* show, no activation */ : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Compared on the client area. MAKELONG keeps only the low 16 bits of each coordinate, so a
    // corner at x -1 arrives as 0xFFFF.
    if (before.left != after.left || before.top != after.top) Send(hwnd, WM_MOVE, 0, MAKELONG(after.left, after.top));
    if (before.right - before.left != after.right - after.left ||
        before.bottom - before.top != after.bottom - after.top)
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(after.right - after.left, after.bottom - after.top));
    // A hidden window is never activated here, even without SWP_NOACTIVATE.
    if (!(flags & SWP_NOACTIVATE) && IsWindowVisible(hwnd)) Activate(hwnd);
    // Runs last, so the host sees the state after the procedure has handled WM_MOVE and WM_SIZE.
    SyncHost(hwnd);
}

}  // namespace wm

using namespace wm;

ATOM RegisterClassExA(const WNDCLASSEXA *wc) {
    return FailedAllocationAs<ATOM>(0, [&]() -> ATOM {
        Lock lock(S().mu);
        // Checked before Record, so calls missing the structure, name or procedure leave no log
        // entry.
        if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
        Record(std::string("RegisterClassExA ") + wc->lpszClassName);
        // failRegisterClass makes only the next registration fail, then clears itself.
        if (S().failRegisterClass) {
            S().failRegisterClass = false;
            return 0;
        }
        // A name already registered, in any case, is refused.
        if (FindClass(wc->lpszClassName)) return 0;
        Class c;
        c.name = wc->lpszClassName;
        c.wc = *wc;
        // The copy keeps no pointer to the caller's string; the name lives in c.name.
        c.wc.lpszClassName = nullptr;
        c.icon = wc->hIcon;
        S().classes.push_back(c);
        // The atom follows the class count after the push, so the first class on an empty list
        // gets 0xC001.
        return static_cast<ATOM>(0xC000 + S().classes.size());
    });
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    Lock lock(S().mu);
    Record(std::string("UnregisterClassA ") + (className ? className : ""));
    if (!className) return FALSE;
    // Windows still being destroyed remain in S().windows, so they also block unregistering.
    for (auto &[id, w] : S().windows)
        if (strcasecmp(w.className.c_str(), className) == 0) return FALSE;  // still in use
    // Taken by a FindWindowA that found none, without a window made since: the program is done with it.
    LetClassGo(className);
    Class *c = FindClass(className);
    if (!c) return FALSE;
    // Erases by index, since the pointer from FindClass points into the contiguous storage of
    // S().classes.
    S().classes.erase(S().classes.begin() + (c - S().classes.data()));
    return TRUE;
}

// The handle that stands for another process's window of the class; its process is told anew.
static HWND ForeignHandle(LPCSTR className, DWORD process) {
    // An entry of the same class, in any case, is reused and given the newest process, so one
    // class keeps one handle.
    for (auto &[id, f] : S().foreign) {
        if (strcasecmp(f.className.c_str(), className) != 0) continue;
        f.process = process;
        return reinterpret_cast<HWND>(id);
    }
    // Shares the counter and step of 2 with CreateWindowExA, so a foreign handle never equals a
    // window's handle.
    uintptr_t id = S().nextHandle;
    S().nextHandle += 2;
    S().foreign[id] = ForeignWindow{className, process};
    return reinterpret_cast<HWND>(id);
}

HWND FindWindowA(LPCSTR className, LPCSTR title) {
    Lock lock(S().mu);
    // A null className or title matches anything. The class is compared regardless of case, the
    // title exactly, and windows being destroyed are skipped.
    for (auto &[id, w] : S().windows) {
        if (w.destroying) continue;
        if (className && strcasecmp(w.className.c_str(), className) != 0) continue;
        if (title && w.title != title) continue;
        return w.handle;
    }
    // Of another process's windows only the class is known.
    DWORD holder = 0;
    // Only a search by class alone can return a foreign handle; ClassTakenElsewhere fills in the
    // holder.
    if (!className || title || !ClassTakenElsewhere(className, &holder)) return nullptr;
    return ForeignHandle(className, holder);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU, HINSTANCE, LPVOID) {
    return FailedAllocationAs<HWND>(nullptr, [&]() -> HWND {
        HWND hwnd;
        {
            Lock lock(S().mu);
            Record(std::string("CreateWindowExA ") + (className ? className : "") +
                   Args({(long long)style, (long long)exStyle, x, y, width, height}));
            // failCreateWindow fails only the next creation, then clears itself.
            if (S().failCreateWindow) {
                S().failCreateWindow = false;
                return nullptr;
            }
            Class *c = FindClass(className);
            if (!c) return nullptr;
            // CW_USEDEFAULT in x puts the window at 0,0 whatever y is; in width it sets 640 by 480
            // whatever height is.
            if (x == CW_USEDEFAULT) x = y = 0;
            if (width == CW_USEDEFAULT) width = 640, height = 480;
            Window w;
            w.handle = hwnd = reinterpret_cast<HWND>(S().nextHandle);
            S().nextHandle += 2;
            w.className = c->name;
            w.proc = c->wc.lpfnWndProc;
            w.title = title ? title : "";
            // Visibility and minimizing are stripped here so the ShowWindow calls below find a
            // change and send WM_SHOWWINDOW and WM_SIZE.
            w.style = style & ~(WS_VISIBLE | WS_MINIMIZE);
            w.exStyle = exStyle;
            w.rect = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
            // Only this thread can later destroy the window.
            w.thread = GetCurrentThreadId();
            S().windows[reinterpret_cast<uintptr_t>(hwnd)] = w;
            TakeClass(c->name);
        }
        // Sent without the lock, with the record already in place. An NCCREATE result of 0 or a
        // CREATE result of -1 destroys the window and fails the call.
        if (!Send(hwnd, WM_NCCREATE, 0, 0) || Send(hwnd, WM_CREATE, 0, 0) == -1) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        RECT c;
        {
            Lock lock(S().mu);
            c = ClientOf(*Find(hwnd));
        }
        // Sends the initial size, then the position, both of the client area, since the procedure
        // has had no WM_SIZE or WM_MOVE so far.
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
        Send(hwnd, WM_MOVE, 0, MAKELONG(c.left, c.top));
        // If both flags are set, the window is minimized first, and the SW_SHOW after it finds
        // nothing left to change.
        if (style & WS_MINIMIZE) ShowWindow(hwnd, SW_SHOWMINIMIZED);
        if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
        SyncHost(hwnd);
        return hwnd;
    });
}

BOOL DestroyWindow(HWND hwnd) {
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        Record("DestroyWindow");
        // Fails for an unknown window, for a window of another thread, and for one already being
        // destroyed, so a procedure that destroys itself again during WM_DESTROY gets FALSE.
        if (!w || w->destroying || w->thread != GetCurrentThreadId()) return FALSE;
        w->destroying = true;
        // Marked and hidden before the lock drops, so FindWindowA skips the window and
        // IsWindowVisible is false while its procedure runs.
        w->style &= ~WS_VISIBLE;
    }
    host::Current().RemoveWindowView(reinterpret_cast<uintptr_t>(hwnd));
    // Activation moves to nothing before WM_DESTROY, while the record still exists for Send.
    if (GetActiveWindow() == hwnd) Activate(nullptr);
    Send(hwnd, WM_DESTROY, 0, 0);
    // Both messages reach the procedure because the record is erased only afterwards.
    Send(hwnd, WM_NCDESTROY, 0, 0);
    // From here the lock is held until the return.
    Lock lock(S().mu);
    auto it = S().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == S().windows.end()) return TRUE;  // a reset while its procedure ran
    std::string className = it->second.className;
    S().windows.erase(it);
    S().imeEnabled.erase(reinterpret_cast<uintptr_t>(hwnd));
    // The class is released only when this was its last window.
    for (auto &[id, w] : S().windows)
        if (strcasecmp(w.className.c_str(), className.c_str()) == 0) return TRUE;
    LetClassGo(className);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    Lock lock(S().mu);
    // A window being destroyed still counts until its record is erased.
    return Find(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    return w && (w->style & WS_VISIBLE);
}

BOOL IsIconic(HWND hwnd) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
    bool wasVisible, wasMinimized, nowVisible, nowMinimized;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        Record("ShowWindow" + Args({command}));
        if (!w) return FALSE;
        wasVisible = w->style & WS_VISIBLE;
        wasMinimized = w->style & WS_MINIMIZE;
        switch (command) {
        // Hiding keeps WS_MINIMIZE, so a hidden minimized window is still minimized when shown
        // with SW_SHOW.
        case SW_HIDE: w->style &= ~WS_VISIBLE; break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED: w->style |= WS_VISIBLE | WS_MINIMIZE; break;
        case SW_SHOWNORMAL:
        case SW_RESTORE: w->style = (w->style | WS_VISIBLE) & ~WS_MINIMIZE; break;
        default: w->style |= WS_VISIBLE; break;  // SW_SHOW and the no-activation shows
        }
        nowVisible = w->style & WS_VISIBLE;
        nowMinimized = w->style & WS_MINIMIZE;
        // A window that becomes visible is marked for a paint, sent at the next UpdateWindow.
        if (nowVisible && !wasVisible) w->needsPaint = true;
    }
    if (nowVisible != wasVisible) Send(hwnd, WM_SHOWWINDOW, nowVisible, 0);
    // Minimizing reports a size of 0 by 0.
    if (nowMinimized && !wasMinimized) Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if (!nowMinimized && wasMinimized) {
        RECT c;
        // GetClientRect takes the lock itself, so it runs after release; its right and bottom are
        // the width and height.
        GetClientRect(hwnd, &c);
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right, c.bottom));
    }
    // SW_MINIMIZE deactivates but SW_SHOWMINIMIZED activates. Commands not named here, such as 8
    // from Place, leave activation unchanged.
    if (command == SW_HIDE || command == SW_MINIMIZE) {
        if (GetActiveWindow() == hwnd) Activate(nullptr);
    } else if (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE || command == SW_SHOWMINIMIZED) {
        Activate(hwnd);
    }
    SyncHost(hwnd);
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
    bool paint;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        Record("UpdateWindow");
        if (!w) return FALSE;
        // Paints only a window that is both visible and marked; TRUE is returned for any existing
        // window either way.
        paint = w->needsPaint && (w->style & WS_VISIBLE);
    }
    if (paint) Send(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

// The rectangle and erase flag are ignored, and the whole window is marked.
BOOL InvalidateRect(HWND hwnd, const RECT *, BOOL) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    return FailedAllocationAs<BOOL>(FALSE, [&]() -> BOOL {
        {
            Lock lock(S().mu);
            Window *w = Find(hwnd);
            Record(std::string("SetWindowTextA ") + (text ? text : ""));
            if (!w) return FALSE;
            // A null text gives an empty title.
            w->title = text ? text : "";
        }
        SyncHost(hwnd);
        return TRUE;
    });
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    int n = static_cast<int>(w->title.size());
    // Truncates to size - 1 bytes and always terminates: title "Hello" with size 4 copies "Hel"
    // and returns 3.
    if (n > size - 1) n = size - 1;
    w->title.copy(buffer, n);
    buffer[n] = 0;
    return n;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    LONG old;
    {
        Lock lock(S().mu);
        Window *w = Find(hwnd);
        // value is logged through DWORD so high style bits print as a positive number.
        Record("SetWindowLongA" + Args({index, (long long)(DWORD)value}));
        if (!w) return 0;
        // Only the two style indexes are stored; others return 0 without a host update. No message
        // is sent, so a WS_VISIBLE or WS_MINIMIZE change made this way reaches only the host view.
        if (index == GWL_STYLE) {
            old = static_cast<LONG>(w->style);
            w->style = static_cast<DWORD>(value);
        } else if (index == GWL_EXSTYLE) {
            old = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
        } else {
            return 0;
        }
    }
    SyncHost(hwnd);
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    if (!w) return 0;
    // 0 is returned both for a missing window and for a style of 0.
    if (index == GWL_STYLE) return static_cast<LONG>(w->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    return 0;
}

ULONG_PTR SetClassLongA(HWND hwnd, int index, LONG_PTR value) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    Record("SetClassLongA" + Args({index, (long long)value}));
    // Only the icon can be set, and it belongs to the class, so every window of that class shares
    // the change; the old icon is returned.
    if (!w || index != GCL_HICON) return 0;
    Class *c = FindClass(w->className.c_str());
    if (!c) return 0;
    ULONG_PTR old = reinterpret_cast<ULONG_PTR>(c->icon);
    c->icon = reinterpret_cast<HICON>(value);
    return old;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    // Logged before the check, so calls on unknown windows are recorded too; Place checks again
    // under the lock.
    Record("SetWindowPos" + Args({(long long)reinterpret_cast<intptr_t>(insertAfter), x, y, width, height, flags}));
    if (!IsWindow(hwnd)) return FALSE;
    Place(hwnd, insertAfter, x, y, width, height, flags);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Record("MoveWindow" + Args({x, y, width, height, repaint}));
    if (!IsWindow(hwnd)) return FALSE;
    // Never changes z-order or activation; with repaint FALSE, a resize leaves needsPaint as it
    // was.
    Place(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT *rect) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT *rect) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    if (!w || !rect) return FALSE;
    RECT c = ClientOf(*w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

namespace {

// Moves a point by the client area's screen corner: `sign` 1 to the screen, -1 back.
BOOL MoveByClientCorner(HWND hwnd, POINT *point, int sign) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    if (!w || !point) return FALSE;
    RECT c = ClientOf(*w);
    // Example: with the client corner at (14,33), point (5,5) goes to (19,38), and -1 brings it
    // back.
    point->x += sign * c.left;
    point->y += sign * c.top;
    return TRUE;
}

}  // namespace

BOOL ClientToScreen(HWND hwnd, POINT *point) { return MoveByClientCorner(hwnd, point, 1); }

BOOL ScreenToClient(HWND hwnd, POINT *point) { return MoveByClientCorner(hwnd, point, -1); }

BOOL AdjustWindowRectEx(RECT *rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect) return FALSE;
    // The inverse of ClientOf: grows a client rectangle by the border. Example: {0,0,640,480} with
    // WS_CAPTION | WS_THICKFRAME becomes {-4,-23,644,484}. The menu flag is ignored.
    RECT b = Border(style, exStyle);
    rect->left -= b.left;
    rect->top -= b.top;
    rect->right += b.right;
    rect->bottom += b.bottom;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD *processId) {
    Lock lock(S().mu);
    Window *w = Find(hwnd);
    auto foreign = S().foreign.find(reinterpret_cast<uintptr_t>(hwnd));
    // A local window reports this process and its owning thread. A foreign handle reports its
    // recorded process and thread 0, and anything else reports 0 for both.
    DWORD process = w ? GetCurrentProcessId() : foreign != S().foreign.end() ? foreign->second.process : 0;
    if (processId) *processId = process;
    return w ? w->thread : 0;
}

BOOL BringWindowToTop(HWND hwnd) {
    Record("BringWindowToTop");
    if (!IsWindow(hwnd)) return FALSE;
    // Activation only; no z-order is kept beyond WS_EX_TOPMOST.
    Activate(hwnd);
    return TRUE;
}

HWND SetActiveWindow(HWND hwnd) {
    Record("SetActiveWindow");
    // The previous window is read before hwnd is checked; an invalid hwnd returns null and
    // activates nothing.
    HWND old = GetActiveWindow();
    if (!IsWindow(hwnd)) return nullptr;
    Activate(hwnd);
    return old;
}

HWND GetActiveWindow() {
    Lock lock(S().mu);
    return S().active;
}

BOOL SetForegroundWindow(HWND hwnd) {
    Record("SetForegroundWindow");
    if (!IsWindow(hwnd)) return FALSE;
    Activate(hwnd);
    return TRUE;
}

// There is one activation state, so the foreground window and the active window are the same.
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL AttachThreadInput(DWORD, DWORD, BOOL doAttach) {
    Record("AttachThreadInput" + Args({doAttach}));
    // Only logs the call and always returns TRUE.
    return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    // Resource ids become small handle values; named icons share one.
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Example: id 101 gives 0x20065, and any pointer at or above 0x10000 gives 0x2FFFF, which is
    // below the cursor range starting at 0x30000.
    return reinterpret_cast<HICON>(0x20000 + (id < 0x10000 ? id : 0xFFFF));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Uses the same scheme from 0x30000, so cursors never share a value with icons.
    return reinterpret_cast<HCURSOR>(0x30000 + (id < 0x10000 ? id : 0xFFFF));
}
