// The main window's procedure: messages become library state.
#include "library/base/component_links.h"
#include "library/base/ime.h"
#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/mask.h"
#include "library/graphics/screen.h"
#include "library/base/input.h"
#include "platform/gdi32/gdi32.h"

namespace {

// When no pause function is linked the call does nothing; ResumeMovies below follows the same
// rule.
void PauseMovies() {
    if (g_movieLink.pauseAll) g_movieLink.pauseAll();
}

void ResumeMovies() {
    if (g_movieLink.resumeAll) g_movieLink.resumeAll();
}

const UINT kHookMessageA = 0x046F;
const UINT kHookMessageB = 0x0470;

// Called only in window mode. lParam holds the client area's new top-left in screen coordinates,
// and casting each half to SHORT keeps negative positions on monitors left of or above the primary
// one. GetClientRect's left and top are 0, so right and bottom are the width and height: a 640 x
// 480 client moved to (-100, 50) gives {-100, 50, 540, 530}.
void TrackWindowMove(LPARAM lParam) {
    RECT c;
    GetClientRect(g_window.window, &c);
    int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
    g_window.clientScreenRect = RECT{x, y, x + c.right, y + c.bottom};
    // While drawing straight to the front page, mask drawing is switched off and on again if it
    // was on, and the clip rect is set again from the requested screen rect.
    if (g_library.initialised && GetDrawTarget() == FRONT_PAGE) {
        const int mask = IsMaskDrawOn();
        if (mask) SetMaskDraw(0);
        if (mask) SetMaskDraw(1);
        const int32_t *r = g_graphics.screenState.requested;
        SetDrawClipRect(r[0], r[1], r[2], r[3]);
    }
}

// BeginPaint and EndPaint run in every mode, so the update region is always validated, but only
// window mode draws. After initialisation the back page is presented again with the vsync wait off
// for that one present, then restored. Before initialisation the damaged area is filled black.
void OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (g_window.settings.windowMode) {
        g_window.painting = 1;
        if (g_library.initialised) {
            if (GetDrawTarget() == BACK_PAGE) {
                const int32_t waitOff = g_graphics.drawState.vsyncWaitOff;
                g_graphics.drawState.vsyncWaitOff = 1;
                PresentBackScreen();
                g_graphics.drawState.vsyncWaitOff = waitOff;
            }
        } else {
            FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        g_window.painting = 0;
    }
    EndPaint(hwnd, &ps);
}

// active is stored even during creation, but nothing else happens until creation ends. On
// activation, window mode presents at once and recovers the device when the present returns -1;
// full screen recovers the device unless the window is minimised. Movies, input acquisition and
// effect playing follow the new state both ways.
void OnActivation(int active, int minimised) {
    g_window.active = active;
    if (g_window.creating) return;
    if (active) {
        if (g_library.initialised && g_graphics.screenSetup.initialised) {
            if (g_window.settings.windowMode) {
                if (PresentBackScreen() == -1) RecoverLostDevice();
            } else if (!minimised) {
                RecoverLostDevice();
            }
        }
        ResumeMovies();
        RefreshInputDeviceAcquireState();
    } else {
        // Full screen without Direct3D changed the display itself: give the desktop back.
        if (!g_window.settings.windowMode && g_graphics.screenSetup.initialised && !g_graphics.screenSetup.direct3D) {
            ChangeDisplaySettingsA(nullptr, 0);
            ShowWindow(g_window.window, SW_MINIMIZE);
        }
        PauseMovies();
        RefreshInputDeviceAcquireState();
    }
    RefreshEffectPlayState();
}

// Full screen, or a mode change in progress, only marks the change. With a 640 x 480 screen at 16
// bits, a desktop turning 800 x 600 at 32 bits resumes movies, while 24 bits, 8 bits or 600 x 400
// closes the window.
void OnDisplayChange(WPARAM wParam, LPARAM lParam) {
    if (!g_window.settings.windowMode || g_window.modeChanging) {
        g_window.displayChanged = 1;
        return;
    }
    int depth = static_cast<int>(wParam), width = LOWORD(lParam), height = HIWORD(lParam);
    int screenWidth, screenHeight;
    GetWindowScreenSize(&screenWidth, &screenHeight);
    // A screen depth not yet set counts as 16 bits.
    const int screenDepth = g_graphics.screenSetup.bits > 0 ? g_graphics.screenSetup.bits : 16;
    if (depth == screenDepth && width == screenWidth && height == screenHeight) {
        g_window.displayChanged = 1;
        return;
    }
    if (depth == 24 || (depth == 8 && screenDepth != 8) || width < screenWidth || height < screenHeight) {
        WriteLog("復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\n");
        WriteLog("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n");
        // closePosted keeps repeated display changes from posting more than one WM_CLOSE.
        if (!g_window.closePosted) {
            g_window.closePosted = 1;
            PostMessageA(g_window.window, WM_CLOSE, 0, 0);
        }
        return;
    }
    ResumeMovies();
    g_window.displayChanged = 1;
}

// ShowCursor's display counter is lowered until it drops below zero, however often it was raised,
// so the cursor stays hidden.
void HideCursorWhileUnwanted() {
    if (g_window.cursorShown) return;
    SetCursor(nullptr);
    while (ShowCursor(FALSE) >= 0) {}
}

}  // namespace

// The IME handler sees each message first; a message it handles returns its result without
// reaching the switch or DefWindowProcA.
LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT imeResult;
    if (HandleImeMessage(hwnd, message, wParam, lParam, &imeResult)) return imeResult;

    switch (message) {
    case WM_MOVE:
        // Messages for other windows, and moves made while the mode is changing, are not tracked.
        if (g_window.settings.windowMode && !g_window.modeChanging && hwnd == g_window.window) TrackWindowMove(lParam);
        break;
    case WM_SIZE:
        if (wParam != SIZE_MAXIMIZED) FitWindowToScreen();
        break;
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_CLOSE:
        WriteLog("ウインドウを閉じようとしています\n");
        DestroyWindow(hwnd);
        // A shut-down the library already started (end state 1) keeps its state; only a running
        // program records that the user closed the window.
        if (g_window.endState == 0) g_window.endState = 4;
        return 0;
    case WM_DESTROY:
        WriteLog("ウインドウが破棄されようとしています\n");
        g_window.destroyed = 1;
        PostQuitMessage(0);
        g_window.quit = 1;
        WriteLog("ソフトを終了する準備が整いました\n");
        break;
    case WM_ACTIVATEAPP:
        // Only deactivation is taken from WM_ACTIVATEAPP; activation comes through WM_ACTIVATE,
        // whose high word says whether the window is minimised.
        if (wParam == 0) OnActivation(0, 0);
        break;
    case WM_ACTIVATE: OnActivation(LOWORD(wParam) != WA_INACTIVE, HIWORD(wParam) != 0); break;
    case WM_DISPLAYCHANGE: OnDisplayChange(wParam, lParam); break;
    case WM_NCHITTEST:
        // In full screen with Direct3D the top eight rows, y 0 to 7 in screen coordinates, report
        // the menu area; elsewhere the default hit test applies.
        if (!g_window.settings.windowMode && g_graphics.screenSetup.direct3D) {
            int y = static_cast<SHORT>(HIWORD(lParam));
            if (y >= 0 && y <= 7) return HTMENU;
        }
        break;
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: HideCursorWhileUnwanted(); break;
    case WM_SYSCOMMAND:
        // Returning 1 without DefWindowProcA keeps the monitor from powering down and the screen
        // saver from starting; the low four bits of wParam are masked off before comparing.
        if ((wParam & 0xFFF0u) == SC_MONITORPOWER || (wParam & 0xFFF0u) == SC_SCREENSAVE) return 1;
        break;
    case WM_MOVING:
        // In full screen the proposed rect is overwritten with the current one, so dragging does
        // not move the window.
        if (!g_window.settings.windowMode && lParam) GetWindowRect(hwnd, reinterpret_cast<RECT *>(lParam));
        break;
    case kHookMessageA:
    // The message number minus kHookMessageA gives index 0 or 1; a wParam of 1 sets the flag and
    // any other value clears it.
    case kHookMessageB: g_window.hookFlags[message - kHookMessageA] = wParam == 1 ? 1 : 0; break;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
