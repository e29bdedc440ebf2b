// The message pump and the window procedure's reactions, on a started library.
#include "library/base/ime.h"
#include "library/base/library.h"
#include "library/base/pump.h"
#include "library/base/window.h"
#include "library/graphics/screen.h"
#include "library_fixture.h"

#include <atomic>
#include <thread>

namespace {

// Before each test the fixture starts the library windowed, drains startup messages and records
// the main window and this thread's id, so tests can count queued messages from zero. TearDown
// ends the library.
class Pump : public LibraryRun {
protected:
    void SetUp() override {
        LibraryRun::SetUp();
        ChangeWindowMode(1);
        ASSERT_EQ(InitLibrary(), 0);
        // The back screen as the game sets it: the front screen's timer would queue its own messages.
        ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
        // This one pass empties the queue, which the assertion below requires.
        ProcessWindowMessages();
        hwnd_ = GetMainWindow();
        me_ = GetCurrentThreadId();
        ASSERT_EQ(PlatformTestQueuedMessageCount(me_), 0);
    }
    void TearDown() override {
        EndLibrary();
        LibraryRun::TearDown();
    }
    HWND hwnd_ = nullptr;
    DWORD me_ = 0;
};

// Each call dispatches five at most: 12 posted leave 7, then 2, then 0. A call on an empty queue
// still returns 0.
TEST_F(Pump, AtMostFiveQueuedMessagesPerCall) {
    for (int i = 0; i < 12; ++i) PostMessageA(hwnd_, WM_USER + i, 0, 0);
    EXPECT_EQ(ProcessWindowMessages(), 0);
    EXPECT_EQ(PlatformTestQueuedMessageCount(me_), 7);
    EXPECT_EQ(ProcessWindowMessages(), 0);
    EXPECT_EQ(PlatformTestQueuedMessageCount(me_), 2);
    EXPECT_EQ(ProcessWindowMessages(), 0);
    EXPECT_EQ(PlatformTestQueuedMessageCount(me_), 0);
    EXPECT_EQ(ProcessWindowMessages(), 0);
}

// The injected close sets the quit flag, sets endState to 4 and writes both log lines. Once the
// window is destroyed, both pump entry points return -1.
TEST_F(Pump, MinusOneOnceTheQuitWasSeenAndNothingMoreIsDispatched) {
    PlatformTestInjectClose(hwnd_);
    EXPECT_EQ(ProcessWindowMessages(), -1);
    EXPECT_TRUE(GetQuitFlag());
    EXPECT_EQ(g_window.endState, 4);
    EXPECT_TRUE(LogHas("ウインドウを閉じようとしています\r\n"));
    EXPECT_TRUE(LogHas("ソフトを終了する準備が整いました\r\n"));
    // The window is gone: every later call is -1.
    EXPECT_EQ(ProcessWindowMessages(), -1);
    EXPECT_EQ(PumpWindowMessages(), -1);
}

// With quit already set, the pump returns -1 at once: the posted WM_CLOSE stays queued and the
// window lives. The flag is cleared again at the end.
TEST_F(Pump, QuitFlagStopsDispatchWhileTheWindowLives) {
    g_window.quit = 1;
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    EXPECT_EQ(ProcessWindowMessages(), -1);
    // Nothing is dispatched once the flag is set.
    EXPECT_TRUE(IsWindow(hwnd_));
    EXPECT_EQ(PlatformTestQueuedMessageCount(me_), 1);
    g_window.quit = 0;
}

// On the main thread, ProcessWindowMessages does not return while the window is inactive. The
// helper yields up to 20000 times or until active, then injects activation, which lets the call
// return 0.
TEST_F(Pump, AnInactiveWindowHoldsThePumpUntilItIsActivated) {
    PlatformTestInjectActivation(hwnd_, false);
    EXPECT_FALSE(IsWindowActive());
    std::atomic<bool> activated{false};
    std::thread helper([&] {
        // The fake clock does not move by itself; give the pump some real passes first.
        for (int i = 0; i < 20000 && g_window.active == 0; ++i) std::this_thread::yield();
        activated = true;
        PlatformTestInjectActivation(hwnd_, true);
    });
    EXPECT_EQ(ProcessWindowMessages(), 0);
    helper.join();
    EXPECT_TRUE(activated);
    EXPECT_TRUE(IsWindowActive());
}

// From another thread, PumpWindowMessages makes one pass and returns 0 even though the window is
// inactive. Activation then lets the main-thread pump return 0.
TEST_F(Pump, AnotherThreadMakesASinglePass) {
    PlatformTestInjectActivation(hwnd_, false);
    int result = 1;
    std::thread other([&] { result = PumpWindowMessages(); });
    other.join();  // returns although the window stays inactive
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindowActive());
    PlatformTestInjectActivation(hwnd_, true);
    EXPECT_EQ(ProcessWindowMessages(), 0);
    EXPECT_TRUE(IsWindowActive());
}

TEST_F(Pump, DisplayChanges) {
    // Same size and depth as the screen: only the flag.
    g_window.displayChanged = 0;
    PlatformTestInjectDisplayChange(16, 640, 480);
    EXPECT_TRUE(g_window.displayChanged);
    EXPECT_FALSE(IsCloseRequested());
    // A larger desktop at another depth: followed.
    g_window.displayChanged = 0;
    PlatformTestInjectDisplayChange(32, 1024, 768);
    EXPECT_TRUE(g_window.displayChanged);
    EXPECT_FALSE(IsCloseRequested());
    // 24-bit, then a smaller screen: the two lines each time, WM_CLOSE posted once.
    PlatformTestInjectDisplayChange(24, 1024, 768);
    PlatformTestInjectDisplayChange(32, 320, 240);
    EXPECT_TRUE(IsCloseRequested());
    // One queued message shows the second small-screen change did not post a second WM_CLOSE.
    EXPECT_EQ(PlatformTestQueuedMessageCount(me_), 1);
    std::string log = LogBytes();
    const std::string line = "またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\r\n";
    size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    // Searching again after the first hit finds the line's second copy, one per change.
    EXPECT_NE(log.find(line, first + 1), std::string::npos);
    // The pending WM_CLOSE is dispatched here, so the pump returns -1 and the window is destroyed.
    EXPECT_EQ(ProcessWindowMessages(), -1);
    EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(Pump, WindowProcedureAnswers) {
    // Screensaver and monitor-power requests are answered with 1. Minimize returns 0, leaves the
    // window iconic and inactive, and restoring reactivates it.
    EXPECT_EQ(SendMessageA(hwnd_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
    EXPECT_EQ(SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MONITORPOWER | 2, 0), 1);
    EXPECT_EQ(SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    EXPECT_TRUE(IsIconic(hwnd_));
    EXPECT_FALSE(IsWindowActive());
    ShowWindow(hwnd_, SW_RESTORE);
    EXPECT_TRUE(IsWindowActive());

    // wParam 1 to 0x046F then 0x0470 leaves hookFlags[0] at 1. wParam 2 to 0x046F clears
    // hookFlags[0] and sets hookFlags[1].
    SendMessageA(hwnd_, 0x046F, 1, 0);
    SendMessageA(hwnd_, 0x0470, 1, 0);
    EXPECT_EQ(g_window.hookFlags[0], 1);
    SendMessageA(hwnd_, 0x046F, 2, 0);
    EXPECT_EQ(g_window.hookFlags[0], 0);
    EXPECT_EQ(g_window.hookFlags[1], 1);

    // A move of the window is tracked in the client rectangle.
    RECT outer;
    GetWindowRect(hwnd_, &outer);
    MoveWindow(hwnd_, outer.left + 10, outer.top + 20, outer.right - outer.left, outer.bottom - outer.top, TRUE);
    PlatformTestWindowInfo info = PlatformTestGetWindow(hwnd_);
    RECT client;
    GetClientScreenRect(&client);
    EXPECT_EQ(client.left, info.client.left);
    EXPECT_EQ(client.top, info.client.top);
    int x, y;
    // Coordinates given at client position 33,44 read back unchanged after the move.
    PlatformTestInjectMouse(hwnd_, WM_MOUSEMOVE, 33, 44);
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
}

TEST_F(Pump, InputMethodMessages) {
    // Installs an input method reporting a composition, a result, cursor byte 4, a clause list and
    // two candidates, used by the messages below.
    PlatformTestInstallIme({"かんじ", "漢字", 4, {0, 6}, {"漢字", "感じ"}, TRUE});
    EXPECT_EQ(SendMessageA(hwnd_, WM_IME_STARTCOMPOSITION, 0, 0), 0);
    EXPECT_TRUE(g_ime.composing);
    SendMessageA(hwnd_, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_RESULTSTR | GCS_CURSORPOS | GCS_COMPCLAUSE);
    EXPECT_STREQ(g_ime.composition, "かんじ");
    EXPECT_STREQ(g_ime.result, "漢字");
    EXPECT_EQ(g_ime.cursorChar, 2);  // byte 4 is the third character
    EXPECT_EQ(g_ime.clauseBytes, 8);
    SendMessageA(hwnd_, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0);
    ASSERT_NE(g_ime.candidates, nullptr);
    EXPECT_EQ(g_ime.candidates->dwCount, 2u);
    SendMessageA(hwnd_, WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 0);
    EXPECT_EQ(g_ime.candidates, nullptr);
    // The window procedure records the input method's open state, 1 here.
    SendMessageA(hwnd_, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
    EXPECT_EQ(g_ime.openStatus, 1);
    // Ending composition clears both the composing flag and the composition text.
    SendMessageA(hwnd_, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_FALSE(g_ime.composing);
    EXPECT_STREQ(g_ime.composition, "");
}

}  // namespace
