// The window manager: sent and posted messages, placement, activation, the queue filters.
#include "platform/gdi32/gdi32.h"
#include "platform/imm32/imm32.h"
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"
#include "platform/user32/user32.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// One message as RecordingProc received it, kept with both parameters so tests can check what a
// message carried as well as the order of arrival.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Every message the test class's procedure has received, in arrival order. SetUp clears it, and
// tests clear it again just before the step they check, so the messages from creating the window
// don't count.
std::vector<Seen> g_seen;

// Records the message before handing it to the default procedure, so messages that the default
// handling sends in turn are recorded after the one that caused them. For example, WM_CLOSE is
// recorded before the WM_DESTROY its default brings.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({message, wParam, lParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The recorded message numbers alone, so a whole sequence can be compared with one vector
// equality.
std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (const Seen &s : g_seen) out.push_back(s.message);
    return out;
}

class WindowManagerTest : public ::testing::Test {
protected:
    // Resets the window manager and sets a 1024x768, 32-bit desktop so every test starts alike;
    // the display-change test relies on that 1024 width coming back. Registers "TestClass" with
    // the recording procedure for Create to use.
    void SetUp() override {
        PlatformTestResetWindowManager();
        PlatformTestSetDesktop(1024, 768, 32);
        g_seen.clear();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "TestClass";
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }

    // Makes a 400x300 window of the recording class at (100, 50). By default it is visible, with
    // caption, system menu and client edge, so creating it also activates it.
    HWND Create(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, DWORD ex = WS_EX_CLIENTEDGE) {
        HWND hwnd =
            CreateWindowExA(ex, "TestClass", "title", style, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        UpdateWindow(hwnd);  // as a program does: the first paint is done
        return hwnd;
    }

    // Dispatches everything queued for the filter and returns how many messages it dispatched. If
    // it meets WM_QUIT it stops there and returns -n-1, so a quit shows even when nothing came
    // before it: a quit first gives -1, a quit after two messages gives -3.
    int Drain(HWND filter = nullptr) {
        MSG msg;
        int n = 0;
        while (PeekMessageA(&msg, filter, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return -n - 1;
            DispatchMessageA(&msg);
            ++n;
        }
        return n;
    }
};

TEST_F(WindowManagerTest, CreationSendsItsMessagesAndTheWindowStartsActive) {
    HWND hwnd = Create();
    // The order of creation: WM_PAINT comes last because Create calls UpdateWindow after
    // CreateWindowExA returns.
    std::vector<UINT> expected = {WM_NCCREATE,   WM_CREATE,      WM_SIZE,     WM_MOVE,
                                  WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_PAINT};
    EXPECT_EQ(Messages(), expected);
    PlatformTestWindowInfo info = PlatformTestGetWindow(hwnd);
    EXPECT_TRUE(info.visible);
    EXPECT_TRUE(info.active);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    // WM_SIZE carries the client size the border leaves.
    RECT border{0, 0, 0, 0};
    // Adjusting an all-zero rectangle leaves the negated border amounts in left and top and the
    // positive ones in right and bottom, so right minus left is the total border width. With a
    // border of {5, 24, 5, 5}, the client would be 390x271.
    AdjustWindowRectEx(&border, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_CLIENTEDGE);
    int cw = 400 - (border.right - border.left), ch = 300 - (border.bottom - border.top);
    // Index 2 is WM_SIZE in the expected order above.
    EXPECT_EQ(g_seen[2].lParam, MAKELONG(cw, ch));
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, cw);
    EXPECT_EQ(client.bottom, ch);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // border.left is zero or negative, so the client origin lies the left border's width to the
    // right of the window's x of 100.
    EXPECT_EQ(origin.x, 100 - border.left);
    EXPECT_EQ(origin.y, 50 - border.top);
}

TEST_F(WindowManagerTest, AdjustWindowRectExGivesTheRecordsBorder) {
    struct Case {
        DWORD style, ex;
        RECT border;  // amounts added on each side
    } cases[] = {
        {WS_POPUP, 0, {0, 0, 0, 0}},
        {WS_POPUP, WS_EX_TOPMOST, {0, 0, 0, 0}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, {5, 24, 5, 5}},
        {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        // A 640x480 client rectangle grown by the border. A window made at the grown rectangle
        // must give back exactly 640x480 as its client size.
        RECT r{10, 20, 650, 500};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, c.ex));
        EXPECT_EQ(10 - r.left, c.border.left);
        EXPECT_EQ(20 - r.top, c.border.top);
        EXPECT_EQ(r.right - 650, c.border.right);
        EXPECT_EQ(r.bottom - 500, c.border.bottom);
        HWND hwnd = CreateWindowExA(c.ex, "TestClass", "", c.style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                    nullptr, nullptr, nullptr, nullptr);
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, 640);
        EXPECT_EQ(client.bottom, 480);
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowManagerTest, SentMessagesRunAtOncePostedOnesWaitForTheQueue) {
    HWND hwnd = Create();
    g_seen.clear();
    PostMessageA(hwnd, WM_USER, 1, 2);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    // Posting alone runs no procedure: nothing is recorded until the queue is read and dispatched.
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(PlatformTestQueuedMessageCount(GetCurrentThreadId()), 2);

    MSG msg;
    // PM_NOREMOVE shows the first message but leaves both queued, as the unchanged count of 2
    // proves.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(PlatformTestQueuedMessageCount(GetCurrentThreadId()), 2);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&msg);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER});
    EXPECT_EQ(g_seen[0].wParam, 1u);

    // WM_CLOSE's default destroys the window: its messages arrive inside that dispatch.
    g_seen.clear();
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&msg);
    std::vector<UINT> expected = {WM_CLOSE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(Messages(), expected);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
}

TEST_F(WindowManagerTest, QuitComesAfterThePostedMessagesAndOnlyToThreadFilters) {
    HWND hwnd = Create();
    // The quit is asked for before the two posts, yet the peeks below get it only after them.
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER, 0, 0);
    PostMessageA(nullptr, WM_USER + 1, 0, 0);  // a thread message

    MSG msg;
    // The window filter sees its own message only.
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    // Nothing more for the window: the thread message and the quit don't match a window filter.
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    // (HWND)-1: thread messages, then the quit.
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // The quit, once taken, leaves the queue empty.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowManagerTest, PlacementSendsMoveAndSizeOnlyWhenTheyChange) {
    HWND hwnd = Create();
    g_seen.clear();
    // The same place and size as Create gave, so nothing changes and no message is sent.
    SetWindowPos(hwnd, HWND_NOTOPMOST, 100, 50, 400, 300, SWP_NOACTIVATE);
    EXPECT_TRUE(g_seen.empty());
    MoveWindow(hwnd, 120, 50, 400, 300, TRUE);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_MOVE});
    g_seen.clear();
    MoveWindow(hwnd, 120, 50, 500, 300, TRUE);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_SIZE});
    g_seen.clear();
    // Becoming topmost without moving or resizing sends nothing, but the flag is set.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(PlatformTestGetWindow(hwnd).topmost);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 120);
    // 620 is the left edge of 120 plus the width of 500 set by the second MoveWindow.
    EXPECT_EQ(r.right, 620);
}

TEST_F(WindowManagerTest, StylesDecideVisibilityAndBorder) {
    // Without WS_VISIBLE the window starts hidden and inactive; showing it activates it.
    HWND hwnd = Create(WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(PlatformTestGetWindow(hwnd).active);
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(PlatformTestGetWindow(hwnd).active);
    // GWL_STYLE replaces the whole style, so WS_VISIBLE is dropped and the window counts as hidden
    // again.
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CAPTION));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    RECT client;
    GetClientRect(hwnd, &client);
    // A caption border takes 29 pixels of the 300-pixel height, leaving 271.
    EXPECT_EQ(client.bottom, 300 - 3 - 3 - 2 - 2 - 19);
    g_seen.clear();
    // Minimising deactivates the window and sends WM_SHOWWINDOW, then WM_SIZE with SIZE_MINIMIZED.
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_FALSE(PlatformTestGetWindow(hwnd).active);
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, WM_SHOWWINDOW);
    EXPECT_EQ(g_seen[1].message, WM_SIZE);
    EXPECT_EQ(g_seen[1].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
}

TEST_F(WindowManagerTest, FindWindowSeesThisProcessesWindowsByClass) {
    EXPECT_EQ(FindWindowA("TestClass", nullptr), nullptr);
    HWND hwnd = Create();
    // Class names match whatever their case, and a window can also be found by its title.
    EXPECT_EQ(FindWindowA("testclass", nullptr), hwnd);
    EXPECT_EQ(FindWindowA(nullptr, "title"), hwnd);
    EXPECT_EQ(FindWindowA("Other", nullptr), nullptr);
    // A class can't be unregistered while a window of it exists. Once it is unregistered, windows
    // of it can't be made.
    EXPECT_FALSE(UnregisterClassA("TestClass", nullptr));  // still in use
    DestroyWindow(hwnd);
    EXPECT_EQ(FindWindowA("TestClass", nullptr), nullptr);
    EXPECT_TRUE(UnregisterClassA("TestClass", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "TestClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowManagerTest, ActivationFromAnotherThreadArrivesAtTheNextPeek) {
    HWND hwnd = Create();
    PlatformTestInjectActivation(hwnd, false);
    EXPECT_FALSE(PlatformTestGetWindow(hwnd).active);
    g_seen.clear();
    // Joined before checking, so the injection has finished. The empty record shows nothing was
    // delivered on the other thread.
    std::thread other([hwnd] { PlatformTestInjectActivation(hwnd, true); });
    other.join();
    EXPECT_TRUE(g_seen.empty());
    MSG msg;
    // The activation messages come as sent messages during the peek, so the procedure runs
    // although the peek returns no message.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // sent, not queued
    std::vector<UINT> expected = {WM_ACTIVATEAPP, WM_ACTIVATE};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(LOWORD(g_seen[1].wParam), WA_ACTIVE);
    EXPECT_TRUE(PlatformTestGetWindow(hwnd).active);
}

TEST_F(WindowManagerTest, PaintIsDueUntilValidatedAndUpdateWindowSendsIt) {
    HWND hwnd = Create();
    g_seen.clear();
    UpdateWindow(hwnd);
    // Create's UpdateWindow already painted, so nothing is due.
    EXPECT_TRUE(g_seen.empty());
    InvalidateRect(hwnd, nullptr, FALSE);
    // Invalidating makes a paint due; UpdateWindow sends it at once rather than queueing it.
    UpdateWindow(hwnd);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_PAINT});
    g_seen.clear();
    UpdateWindow(hwnd);  // validated by the default handling
    EXPECT_TRUE(g_seen.empty());
    InvalidateRect(hwnd, nullptr, FALSE);
    // Without UpdateWindow, a due paint comes out of the queue as one message.
    EXPECT_EQ(Drain(), 1);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_PAINT});
}

TEST_F(WindowManagerTest, InjectedMouseAndDisplayMessages) {
    HWND hwnd = Create();
    g_seen.clear();
    PlatformTestInjectMouse(hwnd, WM_LBUTTONDOWN, 10, 20, MK_LBUTTON);
    EXPECT_EQ(Drain(), 1);
    ASSERT_EQ(Messages(), std::vector<UINT>{WM_LBUTTONDOWN});
    // The injected point is in client coordinates, and the cursor moves to the matching screen
    // point.
    EXPECT_EQ(g_seen[0].lParam, MAKELONG(10, 20));
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    g_seen.clear();
    // A display change reaches the procedure at once, without draining the queue, and the screen
    // metrics follow it.
    PlatformTestInjectDisplayChange(16, 800, 600);
    ASSERT_EQ(Messages(), std::vector<UINT>{WM_DISPLAYCHANGE});
    EXPECT_EQ(g_seen[0].wParam, 16u);
    EXPECT_EQ(g_seen[0].lParam, MAKELONG(800, 600));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), 16);
    ReleaseDC(nullptr, dc);
    // Back to the desktop's mode.
    g_seen.clear();
    // A null mode goes back to the desktop SetUp set, sending WM_DISPLAYCHANGE again.
    ChangeDisplaySettingsA(nullptr, 0);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_DISPLAYCHANGE});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

TEST_F(WindowManagerTest, CursorCounterAndMessageBoxes) {
    // The counter starts at 0, and each call returns its new value.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(PlatformTestCursorCount(), -1);

    // The set answer holds for the next box only; later boxes get their first button.
    PlatformTestAnswerNextMessageBox(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "質問", "題", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The headless host takes the first button.
    EXPECT_EQ(MessageBoxW(nullptr, L"フルスクリーン", L"設定", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK), IDOK);
    std::vector<PlatformTestMessageBox> boxes = PlatformTestMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "質問");
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[1].text, "\xE3\x83\x95\xE3\x83\xAB\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\xB3");
}

TEST_F(WindowManagerTest, NoInputMethodUnlessOneIsInstalled) {
    HWND hwnd = Create();
    EXPECT_EQ(ImmGetContext(hwnd), nullptr);
    // With no input method installed, there is no context and the candidate list needs no bytes.
    EXPECT_EQ(ImmGetCandidateListA(nullptr, 0, nullptr, 0), 0u);
    PlatformTestInstallIme({"かな", "漢字", 2, {0, 4}, {"一", "二"}, TRUE});
    HIMC imc = ImmGetContext(hwnd);
    ASSERT_NE(imc, nullptr);
    char buf[16] = {};
    EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_RESULTSTR, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "漢字");
    EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_CURSORPOS, nullptr, 0), 2);
    // Asked with no buffer, it returns the size the list needs; the second call fills a block of
    // that size.
    DWORD size = ImmGetCandidateListA(imc, 0, nullptr, 0);
    std::vector<char> block(size);
    auto *list = reinterpret_cast<CANDIDATELIST *>(block.data());
    ASSERT_EQ(ImmGetCandidateListA(imc, 0, list, size), size);
    EXPECT_EQ(list->dwCount, 2u);
    // dwOffset is an array of byte offsets from the start of the block to each candidate string.
    const DWORD *offsets = reinterpret_cast<const DWORD *>(block.data() + offsetof(CANDIDATELIST, dwOffset));
    EXPECT_STREQ(block.data() + offsets[1], "二");
    EXPECT_TRUE(ImmGetOpenStatus(imc));
    ImmReleaseContext(hwnd, imc);
}

}  // namespace

namespace {

// Counts calls to CountingTimerProc, so a test can tell a timer's procedure from the window's own
// WM_TIMER.
int g_timerCalls = 0;
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_timerCalls; }

TEST_F(WindowManagerTest, TimersComeThroughTheQueueWhenDue) {
    // The fake clock lets a test decide exactly when timers fall due.
    PlatformTestUseFakeClock(true);
    HWND hwnd = Create();
    g_seen.clear();
    g_timerCalls = 0;
    ASSERT_EQ(SetTimer(hwnd, 7, 100, nullptr), 7u);
    ASSERT_EQ(SetTimer(hwnd, 8, 100, CountingTimerProc), 8u);
    EXPECT_EQ(Drain(), 0);
    PlatformTestAdvanceFakeClockMs(100);
    // Both timers fall due and Drain dispatches two messages. Timer 8's message goes to its
    // procedure, not to the window's.
    EXPECT_EQ(Drain(), 2);
    ASSERT_EQ(Messages(), std::vector<UINT>{WM_TIMER});  // the other went to its procedure
    EXPECT_EQ(g_seen[0].wParam, 7u);
    EXPECT_EQ(g_timerCalls, 1);
    // Due many times over: still one message per timer in the queue.
    PlatformTestAdvanceFakeClockMs(1000);
    MSG msg;
    // The peek removes nothing. After ten periods there are still only two timer messages, one per
    // timer.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(PlatformTestQueuedMessageCount(GetCurrentThreadId()), 2);
    // Killing a timer also takes its waiting message out of the queue; killing it a second time
    // fails.
    EXPECT_TRUE(KillTimer(hwnd, 7));
    EXPECT_TRUE(KillTimer(hwnd, 8));
    EXPECT_EQ(PlatformTestQueuedMessageCount(GetCurrentThreadId()), 0);
    EXPECT_FALSE(KillTimer(hwnd, 7));
    // Puts time back so later tests run on the real clock.
    PlatformTestResetTime();
}

// The wait for input returns at once for what is queued, sleeps through its time-out on the fake
// clock (a few looks at the host's events, no spinning), ends as a timer falls due, and wakes
// when another thread posts.
TEST_F(WindowManagerTest, WaitingForInputEndsWithAMessageATimerOrItsTime) {
    PlatformTestUseFakeClock(true);
    HWND hwnd = Create();
    EXPECT_EQ(Drain(), 0);
    // One handle with a null array fails instead of waiting.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    PostMessageA(hwnd, WM_USER, 0, 0);
    // A message already queued ends the wait at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(Drain(), 1);

    ULONGLONG before = PlatformTestFakeClockMs();
    long peeks = PlatformTestPeekMessageCount();
    // With nothing queued, the wait uses its whole 200 ms on the fake clock and takes nothing out
    // of the queue.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
    EXPECT_EQ(PlatformTestFakeClockMs() - before, 200u);
    EXPECT_EQ(PlatformTestPeekMessageCount(), peeks) << "nothing is taken from the queue";

    ASSERT_EQ(SetTimer(hwnd, 3, 30, nullptr), 3u);
    before = PlatformTestFakeClockMs();
    // The 30 ms timer ends the 500 ms wait after 30 ms of fake time.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(PlatformTestFakeClockMs() - before, 30u);
    EXPECT_TRUE(KillTimer(hwnd, 3));
    // Killing the timer removed the message that ended the wait, so nothing is left to drain.
    EXPECT_EQ(Drain(), 0);
    PlatformTestResetTime();

    // On the real clock, a post from another thread wakes a wait that has no end.
    const DWORD me = GetCurrentThreadId();
    // Posts to this thread after 20 ms. The wait below has no time-out, so only the post can end
    // it.
    std::thread poster([me] {
        Sleep(20);
        PostThreadMessageA(me, WM_USER, 0, 0);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    poster.join();
    // The wait leaves the posted message queued for Drain to take.
    EXPECT_EQ(Drain(), 1);
    DestroyWindow(hwnd);
}

}  // namespace
