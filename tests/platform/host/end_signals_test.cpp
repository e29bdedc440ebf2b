// SIGINT, SIGTERM and SIGHUP reach a program with a window as its close: the next look at the
// queue finds WM_CLOSE, which the default procedure answers by destroying the window and
// quitting; a second signal the program has not looked for ends it as the signal would.
#include "platform/testing.h"
#include "platform/user32/user32.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <vector>

namespace {

std::vector<UINT> g_seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(message);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class EndSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformTestResetWindowManager();
        g_seen.clear();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "SignalTest";
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }
    static HWND Create() {
        return CreateWindowExA(0, "SignalTest", "t", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                               nullptr);
    }
    // Dispatches what the queue holds; true once the quit message came.
    static bool Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return true;
            DispatchMessageA(&msg);
        }
        return false;
    }
    static bool Seen(UINT message) {
        for (UINT m : g_seen)
            if (m == message) return true;
        return false;
    }
};

TEST_F(EndSignalTest, EachEndSignalClosesTheWindowAsItsButtonWould) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        HWND hwnd = Create();
        ASSERT_NE(hwnd, nullptr);
        EXPECT_FALSE(Pump());
        g_seen.clear();
        raise(sig);
        // Nothing happens in the handler itself: the close waits for the queue.
        EXPECT_TRUE(g_seen.empty());
        EXPECT_TRUE(IsWindow(hwnd));
        EXPECT_TRUE(Pump());
        EXPECT_TRUE(Seen(WM_CLOSE));
        EXPECT_TRUE(Seen(WM_DESTROY));
        EXPECT_FALSE(IsWindow(hwnd));
        // One signal, one close.
        g_seen.clear();
        HWND next = Create();
        EXPECT_FALSE(Pump());
        EXPECT_FALSE(Seen(WM_CLOSE));
        DestroyWindow(next);
        Pump();
    }
}

TEST_F(EndSignalTest, ASecondSignalBeforeTheQueueIsReadEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Create();
            raise(SIGINT);
            raise(SIGINT);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
