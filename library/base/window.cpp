// Creation and destruction of the main window, window mode and full screen, the getters.
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/screen.h"

#include "library/base/clock_state.h"
#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/pump.h"
#include "library/base/strings.h"
#include "library/base/system_info.h"
#include "library/base/timer.h"
#include "library/graphics/graphics_state.h"
#include "platform/gdi32/gdi32.h"
#include "platform/imm32/imm32.h"
#include "platform/kernel32/kernel32.h"

#include <cstdio>
#include <cstring>

// The defaults here outlive CreateMainWindow, which clears the rest of g_window but copies
// settings back. A scale of 1.0 matches what GetWindowScale would substitute for a zero scale
// anyway.
WINDOWSTATE g_window = [] {
    WINDOWSTATE w{};
    w.settings.windowScale = 1.0;
    w.settings.backgroundColour = 0x000000;  // black
    return w;
}();

namespace {

const DWORD kWindowModeStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // 0x80CA0000
const DWORD kWindowModeExStyle = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;                // 0x300
const DWORD kFullScreenStyle = WS_POPUP;
const DWORD kFullScreenExStyle = WS_EX_TOPMOST;
const char kDefaultClassName[] = "K731054M";
const DWORD kDisplayChangeWaitMs = 1000;
// Messages left in the queue when the window is gone: bounded, for the host may keep sending.
const int kLeftMessagesMax = 10000;

// WS_VISIBLE joins the style only once styleApplied is set, which ChangeWindowMode and
// FitWindowToScreen do. Before that, the window-mode window is created hidden and is shown by
// ShowWindow instead.
DWORD WindowModeStyle() { return kWindowModeStyle | (g_window.settings.styleApplied ? WS_VISIBLE : 0); }

void ClientSize(int *width, int *height) {
    int w, h;
    GetWindowScreenSize(&w, &h);
    double scale = GetWindowScale();
    *width = static_cast<int>(w * scale);
    *height = static_cast<int>(h * scale);
}

// The outer rectangle for a client area of the screen size, centred on the desktop.
RECT CentredWindowRect(DWORD style, DWORD exStyle) {
    // For example, a desktop of 1920 x 1080 and an outer size of 966 x 749 give x = 477 and y =
    // 165. An outer rectangle wider or taller than the desktop gives a negative origin, which
    // ApplyWindowStyle later pushes back.
    int cw, ch;
    ClientSize(&cw, &ch);
    RECT r{0, 0, cw, ch};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (g_window.desktopWidth - w) / 2, y = (g_window.desktopHeight - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// GetClientRect always reports an origin of 0,0, so right and bottom are the client width and
// height. Adding them to the client origin converted to screen coordinates gives the screen
// rectangle.
void ReadClientScreenRect(RECT *out) {
    RECT c;
    GetClientRect(g_window.window, &c);
    POINT p{0, 0};
    ClientToScreen(g_window.window, &p);
    *out = RECT{p.x, p.y, p.x + c.right, p.y + c.bottom};
}

void StoreWindowModeFlag(int flag) {
    g_window.settings.windowMode = flag;
    WriteLog(flag ? "ウインドウモードフラグが立てられました\n" : "ウインドウモードフラグが倒されました\n");
}

// Colour depth is planes times bits per pixel.
int DesktopDepth() {
    HDC dc = GetDC(nullptr);
    int depth = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return depth;
}

// Pumps for ms milliseconds of the 31-bit millisecond timer, waiting between pumps until a
// message comes or the time is up. What a pump leaves queued (in full screen it posts the
// cursor's WM_SETCURSOR itself) is looked at first, so that only a message that comes after it
// ends the wait.
void PumpFor(DWORD ms) {
    // The loop ends only on time. Each pass pumps, then sleeps until new input or until the
    // remaining ms - spent runs out.
    int start = GetMillisecondCount();
    for (DWORD spent; (spent = ElapsedMs(start, GetMillisecondCount())) < ms;) {
        PumpWindowMessages();
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
    }
}

// Which clock keeps the library's time: the one that changes more often wins.
void TestTimers() {
    // Counts how often each clock changes value. Sampling stops when either clock reaches 60
    // changes, when the pump reports non-zero, or after 1000 ms of timeGetTime.
    WriteLog("タイマーの精度を検査します\n");
    int mmChanges = 0, pcChanges = 0;
    DWORD start = timeGetTime(), lastMm = start;
    LARGE_INTEGER lastPc;
    QueryPerformanceCounter(&lastPc);
    while (mmChanges < 60 && pcChanges < 60) {
        if (PumpWindowMessages() != 0) break;
        DWORD mm = timeGetTime();
        LARGE_INTEGER pc;
        QueryPerformanceCounter(&pc);
        if (mm != lastMm) ++mmChanges, lastMm = mm;
        if (pc.QuadPart != lastPc.QuadPart) ++pcChanges, lastPc = pc;
        if (mm - start >= 1000) break;
    }
    WriteLogFmt("精度結果 更新回数 マルチメディアタイマー：%d  パフォーマンスカウンター：%d", mmChanges, pcChanges);
    // A tie keeps the performance counter. Only a strictly larger multimedia count switches the
    // source, by passing 0 as the first argument, just as CreateMainWindow does when the counter
    // frequency is 0.
    if (mmChanges > pcChanges) {
        TIMECAPS caps;
        timeGetDevCaps(&caps, sizeof caps);
        WriteLogFmt("マルチメディアタイマーを使用します タイマー分解能 : %d.00 ms ", static_cast<int>(caps.wPeriodMin));
        SetPerformanceCounterSource(0, GetClockState()->performanceFrequency);
    } else {
        WriteLogFmt("パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz ",
                    static_cast<double>(GetClockState()->performanceFrequency) / 1000.0);
    }
}

}  // namespace

// Each axis falls back on its own. A width of 800 with a height of 0 gives 800 x 480.
void GetWindowScreenSize(int *width, int *height) {
    *width = g_graphics.screenSetup.width > 0 ? g_graphics.screenSetup.width : 640;
    *height = g_graphics.screenSetup.height > 0 ? g_graphics.screenSetup.height : 480;
}

namespace {
// The title, else "K731054M", fixed at the first use.
const char *FixClassName() {
    // Once fixed, the class name no longer follows the title. SetMainWindowTitle and the default
    // title set in CreateMainWindow leave it unchanged. The fixed flag survives CreateMainWindow's
    // clearing because it lives in settings.
    WINDOWSETTINGS &s = g_window.settings;
    if (!s.classNameFixed) {
        std::snprintf(s.className, sizeof s.className, "%s", s.title[0] ? s.title : kDefaultClassName);
        s.classNameFixed = 1;
    }
    return s.className;
}
}  // namespace

// Returns 1 only when a window of that class exists and belongs to another process. The process's
// own window gives 0.
int IsMainWindowClassTakenElsewhere() {
    HWND found = FindWindowA(FixClassName(), nullptr);
    DWORD process = 0;
    if (found) GetWindowThreadProcessId(found, &process);
    return found && process != GetCurrentProcessId();
}

int CreateMainWindow() {
    // Everything in g_window except settings is zeroed here: the window handle, the time period,
    // the cursor and ending flags. Later steps rely on cursorShown starting at 0.
    WINDOWSETTINGS settings = g_window.settings;
    std::memset(&g_window, 0, sizeof g_window);
    g_window.settings = settings;
    WINDOWSETTINGS &s = g_window.settings;
    // Must run before the duplicate check at 243, which reads s.className directly.
    FixClassName();

    g_window.instance = GetModuleHandleA(nullptr);
    g_window.mainThreadId = GetCurrentThreadId();

    MEMORYSTATUS memory;
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    double totalMb = static_cast<double>(memory.dwTotalPhys) / 1048576.0;
    double freeMb = static_cast<double>(memory.dwAvailPhys) / 1048576.0;
    WriteLogFmt("メモリ総量:%.2fMB  空きメモリ領域:%.2fMB ", totalMb, freeMb);
    char line[64];
    std::snprintf(line, sizeof line, "%.2fMB\n", freeMb);
    OutputDebugStringA(line);

    g_window.desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    g_window.desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    g_window.desktopDepth = DesktopDepth();

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // The counter is enabled only when QueryPerformanceFrequency reports a non-zero frequency.
    SetPerformanceCounterSource(frequency.QuadPart != 0, static_cast<ULONGLONG>(frequency.QuadPart));
    TIMECAPS caps;
    // timePeriod is stored only when both calls succeed. EndTimePeriod therefore ends exactly the
    // period that was begun, and does nothing otherwise.
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR && timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR)
        g_window.timePeriod = static_cast<int>(caps.wPeriodMin);

    if (GetClockState()->performanceCounterPresent) TestTimers();

    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, SPIF_SENDWININICHANGE);

    WriteLog("ソフトの二重起動検査... ");
    // Unlike IsMainWindowClassTakenElsewhere, this matches a window of any process. It runs before
    // RegisterClassExA, so a class left registered by this process is not found here.
    if (FindWindowA(s.className, nullptr)) {
        WriteLog("二重起動されています、ソフトを終了します\n");
        g_window.quit = 1;
        return -1;
    }
    WriteLog("二重起動はされていませんでした\n");

    // creating stays set until every return after this line. The early returns clear it again.
    g_window.creating = 1;
    WriteLog("ウインドウクラスを登録します... ");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = g_window.instance;
    wc.hIcon = LoadIconA(g_window.instance, MAKEINTRESOURCEA(s.iconId ? s.iconId : 32512));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = s.className;
    if (!RegisterClassExA(&wc)) {
        g_window.quit = 1;
        g_window.creating = 0;
        WriteLog("ウインドウクラスの登録に失敗しました\n");
        return -1;
    }
    WriteLog("登録に成功しました\n");

    // The title default is applied after the class name was fixed. A start-up with no title
    // therefore gets the class name kDefaultClassName but the caption "Kelmor".
    if (!s.title[0]) std::snprintf(s.title, sizeof s.title, "Kelmor");

    int cw, ch;
    ClientSize(&cw, &ch);
    DWORD style, exStyle;
    RECT r;
    // Window mode is centred with its frame added around the client size. Full screen uses
    // WS_POPUP without a caption, so the client size is the outer size at 0,0.
    if (s.windowMode) {
        WriteLog("ウインドウモード起動用のウインドウを作成します\n");
        style = WindowModeStyle();
        exStyle = kWindowModeExStyle;
        r = CentredWindowRect(style, exStyle);
        g_window.cursorWanted = 1;
    } else {
        WriteLog("フルスクリーンモード用のウインドウを作成します\n");
        style = kFullScreenStyle;
        exStyle = kFullScreenExStyle;
        r = RECT{0, 0, cw, ch};
        g_window.cursorWanted = 0;
    }
    g_window.window = CreateWindowExA(exStyle, s.className, s.title, style, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, nullptr, nullptr, g_window.instance, nullptr);
    if (!g_window.window) {
        g_window.quit = 1;
        g_window.creating = 0;
        WriteLog("ウインドウの作成に失敗しました\n");
        // The class would refuse the next start-up's registration.
        UnregisterClassA(s.className, g_window.instance);
        return -1;
    }
    WriteLog("ウインドウの作成に成功しました\n");
    ShowWindow(g_window.window, SW_SHOW);
    UpdateWindow(g_window.window);

    g_window.closePosted = 0;
    g_window.destroyed = 0;
    g_window.active = 1;

    if (!s.windowMode) {
        WriteLog("カーソルを不可視にしました\n");
        // Hides the cursor at once. SetMouseDisplay below finds cursorWanted 0 equal to the
        // cleared cursorShown and returns early without touching the ShowCursor count.
        SetCursor(nullptr);
    }
    WriteLog("ＩＭＥを無効にしました\n");
    WINNLSEnableIME(g_window.window, FALSE);
    if (s.windowMode) ReadClientScreenRect(&g_window.clientScreenRect);
    // OEM code page 949 gives kind 2; every other code page gives 1.
    g_window.doubleByteKind = GetOEMCP() == 949 ? 2 : 1;
    SetMouseDisplay(g_window.cursorWanted);
    g_window.endState = 0;

    BringWindowToTop(g_window.window);
    // Lets the window settle through 200 ms of messages before FitWindowToScreen sizes it. In
    // window mode that first fit also applies the window style.
    PumpFor(200);
    FitWindowToScreen();
    g_window.creating = 0;
    return 0;
}

namespace {
void EndTimePeriod() {
    if (!g_window.timePeriod) return;
    timeEndPeriod(static_cast<UINT>(g_window.timePeriod));
    g_window.timePeriod = 0;
}
}  // namespace

int DestroyMainWindow() {
    // With no window, only the timer period is ended. A second call is harmless because the end of
    // a successful call clears g_window.window.
    if (!g_window.window) {
        // A failed creation may have begun the timer period.
        EndTimePeriod();
        return 0;
    }
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_SENDWININICHANGE);
    WINNLSEnableIME(g_window.window, TRUE);

    g_window.cursorWanted = 1;
    if (!g_window.cursorShown) {
        // ShowCursor keeps a display count. Repeating it until the count is non-negative shows the
        // cursor however often it was hidden.
        while (ShowCursor(TRUE) < 0) {}
        PostMessageA(g_window.window, WM_SETCURSOR, 0, 0);
        g_window.cursorShown = 1;
    }

    // The close is posted once. closePosted also tells IsCloseRequested callers that the end has
    // begun.
    if (!g_window.closePosted) {
        g_window.closePosted = 1;
        PostMessageA(g_window.window, WM_CLOSE, 0, 0);
    }
    // Stops when the pump reports non-zero, for example after the quit message, or when the window
    // procedure marks the window destroyed.
    while (PumpWindowMessages() == 0 && !g_window.destroyed) {}
    // A pump that has seen the quit message dispatches nothing more: the window goes all the
    // same, or the next start-up would find it and refuse to start twice.
    if (!g_window.destroyed) DestroyWindow(g_window.window);
    // What is still queued (a timer that fell due behind the close) and the quit message the
    // window's end posted would reach the next start-up's window and end it at once.
    MSG msg;
    // The drain is bounded by kLeftMessagesMax, so a host that keeps posting cannot hold the
    // shutdown here.
    for (int i = 0; i < kLeftMessagesMax && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {}
    UnregisterClassA(g_window.settings.className, g_window.instance);

    EndTimePeriod();
    g_window.window = nullptr;
    return 0;
}

int ChangeWindowMode(int windowMode) {
    WriteLog("ChangeWindowMode実行 \n");
    // Any flag but 0 is window mode: a 2 in a window must not rebuild the display (and release
    // every graph) for a change that changes nothing.
    windowMode = windowMode != 0 ? 1 : 0;
    // An unchanged mode returns before any flag changes. The display is then neither rebuilt nor
    // waited on.
    if (windowMode == g_window.settings.windowMode) return 0;
    g_window.settings.styleApplied = 1;
    // Cleared before the change, so only a report that follows it ends the wait below.
    g_window.displayChanged = 0;
    StoreWindowModeFlag(windowMode);
    // With no window yet, only the flag is stored. CreateMainWindow reads it when it builds the
    // window.
    if (!g_window.window) return 0;

    g_window.modeChanging = 1;
    ApplyWindowStyle();
    const int result = ChangeScreenMode(-1, -1, -1, 1, -1);
    // The pump runs until the display reports the new mode. A change that leaves the display
    // as it was reports nothing, so the wait ends after a second in any case.
    const DWORD start = timeGetTime();
    while (PumpWindowMessages() == 0 && !g_window.displayChanged && timeGetTime() - start < kDisplayChangeWaitMs)
        Sleep(1);
    // The result returned is that of ChangeScreenMode. An end of the wait by timeout or by the
    // pump does not change it.
    g_window.modeChanging = 0;
    return result;
}

int SetMainWindowTitle(const char *title) {
    // A null title leaves the stored title as it was and returns -1.
    if (!title) return -1;
    CopyStringWhole(g_window.settings.title, title, sizeof g_window.settings.title - 1);
    if (g_window.window) SetWindowTextA(g_window.window, g_window.settings.title);
    return 0;
}

// The id is stored even with no window, and CreateMainWindow uses it for the class icon. Id 0
// falls back to the same resource number as at creation.
int ChangeWindowIcon(int id) {
    g_window.settings.iconId = id;
    if (g_window.window) {
        HICON icon = LoadIconA(g_window.instance, MAKEINTRESOURCEA(id ? id : 32512));
        SetClassLongA(g_window.window, GCL_HICON, reinterpret_cast<LONG_PTR>(icon));
    }
    return 0;
}

HWND GetMainWindow() { return g_window.window; }
int IsWindowMode() { return g_window.settings.windowMode ? 1 : 0; }
int IsWindowActive() { return g_window.active; }
int GetQuitFlag() { return g_window.quit; }
int IsCloseRequested() { return g_window.closePosted; }
int GetWindowBackgroundColour() { return g_window.settings.backgroundColour; }
int IsWindowBottomAligned() { return g_window.settings.bottomAligned; }
void MarkWindowEnding() { g_window.endState = 1; }

// Once the library is initialised, the values come from those cached by CreateMainWindow. Before
// that, they are read from the system on each call. Null outputs are skipped.
int GetDesktopSize(int *width, int *height, int *colourBits) {
    if (g_library.initialised) {
        if (width) *width = g_window.desktopWidth;
        if (height) *height = g_window.desktopHeight;
        if (colourBits) *colourBits = g_window.desktopDepth;
        return 0;
    }
    if (width) *width = GetSystemMetrics(SM_CXSCREEN);
    if (height) *height = GetSystemMetrics(SM_CYSCREEN);
    if (colourBits) *colourBits = DesktopDepth();
    return 0;
}

// Full screen always gives 1.0. A stored scale of zero or below is replaced by 1.0 in settings, so
// later reads also see 1.0.
double GetWindowScale() {
    if (!g_window.settings.windowMode) return 1.0;
    if (g_window.settings.windowScale <= 0.0) g_window.settings.windowScale = 1.0;
    return g_window.settings.windowScale;
}

int GetClientScreenRect(RECT *rect) {
    if (rect) *rect = g_window.clientScreenRect;
    return 0;
}

// In window mode the result is in screen-size units. For example, client left 100, cursor x 400
// and scale 1.5 give (400 - 100) / 1.5 = 200. In full screen the raw screen position is returned.
int GetMousePosition(int *x, int *y) {
    POINT p{0, 0};
    GetCursorPos(&p);
    if (g_window.settings.windowMode) {
        double scale = GetWindowScale();
        p.x = static_cast<LONG>((p.x - g_window.clientScreenRect.left) / scale);
        p.y = static_cast<LONG>((p.y - g_window.clientScreenRect.top) / scale);
    }
    if (x) *x = p.x;
    if (y) *y = p.y;
    return 0;
}

int SetMouseDisplay(int flag) {
    // -1 skips the early return and reapplies the current wish even when cursorShown already
    // matches. This brings the ShowCursor count back to the right side of zero.
    if (flag != -1) {
        g_window.cursorWanted = flag ? 1 : 0;
        if (g_window.cursorWanted == g_window.cursorShown) return 0;
    }
    if (g_window.cursorWanted) {
        while (ShowCursor(TRUE) < 0) {}
    } else {
        while (ShowCursor(FALSE) >= 0) {}
    }
    // Posting WM_SETCURSOR lets the window procedure refresh the cursor shape without waiting for
    // the mouse to move.
    if (g_window.window) PostMessageA(g_window.window, WM_SETCURSOR, 0, 0);
    g_window.cursorShown = g_window.cursorWanted;
    return 0;
}

int BringWindowToFront(HWND window, int topmost) {
    DWORD me = GetCurrentThreadId();
    DWORD front = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    // Joining the foreground thread's input and zeroing the foreground lock timeout for the call
    // lets SetForegroundWindow take effect. The saved timeout and the detachment are restored
    // afterwards.
    AttachThreadInput(me, front, TRUE);
    DWORD timeout = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
    SetForegroundWindow(window);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(timeout)),
                          0);
    AttachThreadInput(me, front, FALSE);
    // topmost acts on g_window.window, whatever window was brought forward.
    if (topmost) SetWindowPos(g_window.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
    return 0;
}

// Keeps the outer top-left corner and resizes the outer rectangle so that, under the window's
// current styles, the client area matches ClientSize.
int FitWindowToScreen() {
    if (!g_window.window) return 0;
    RECT outer;
    GetWindowRect(g_window.window, &outer);
    int cw, ch;
    ClientSize(&cw, &ch);
    RECT r{0, 0, cw, ch};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(g_window.window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(g_window.window, GWL_EXSTYLE)));
    MoveWindow(g_window.window, outer.left, outer.top, r.right - r.left, r.bottom - r.top, TRUE);
    // The style is applied only on the first fit in window mode. styleApplied then stays set, and
    // ChangeWindowMode sets it as well.
    if (g_window.settings.windowMode && !g_window.settings.styleApplied) {
        g_window.settings.styleApplied = 1;
        ApplyWindowStyle();
    }
    return 0;
}

// Switches the live window between the two style sets. It does not change the window-mode flag, so
// callers set that first, as ChangeWindowMode does through StoreWindowModeFlag.
int ApplyWindowStyle() {
    if (!g_window.window) return 0;
    HWND hwnd = g_window.window;
    if (g_window.settings.windowMode) {
        WriteLog("ウインドウスタイルをウインドウモード用に変更します... ");
        SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(kWindowModeExStyle));
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WindowModeStyle()));
        RECT r = CentredWindowRect(WindowModeStyle(), kWindowModeExStyle);
        SetWindowPos(hwnd, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
        SetWindowPos(hwnd, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
        RECT client;
        ReadClientScreenRect(&client);
        // A frame larger than the desktop pushes the client origin off screen. Moving by the
        // negated amount brings it back: for example, client left -8 gives dx = 8. The client
        // rectangle is then read again.
        if (client.left < 0 || client.top < 0) {
            int dx = client.left < 0 ? -client.left : 0, dy = client.top < 0 ? -client.top : 0;
            RECT outer;
            GetWindowRect(hwnd, &outer);
            MoveWindow(hwnd, outer.left + dx, outer.top + dy, outer.right - outer.left, outer.bottom - outer.top, TRUE);
            ReadClientScreenRect(&client);
        }
        g_window.clientScreenRect = client;
        SetMouseDisplay(1);
    } else {
        WriteLog("ウインドウスタイルをフルスクリーンモード用に変更します... ");
        int w, h;
        GetWindowScreenSize(&w, &h);
        SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(kFullScreenExStyle));
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(kFullScreenStyle));
        // In full screen the client rectangle is the unscaled screen size at the origin, matching
        // the topmost window placed at 0,0 below.
        g_window.clientScreenRect = RECT{0, 0, w, h};
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, w, h, SWP_NOREDRAW);
        SetMouseDisplay(0);
    }
    WriteLog("完了\n");
    // Both modes end by activating the window and posting WM_SETCURSOR, so the cursor shown or
    // hidden above takes effect under the new style.
    SetActiveWindow(hwnd);
    PostMessageA(hwnd, WM_SETCURSOR, 0, 0);
    return 0;
}
