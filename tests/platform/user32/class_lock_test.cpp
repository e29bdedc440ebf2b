// What one process sees of the windows the user's other processes hold: FindWindowA of a class
// finds another process's window of it, until that process lets it go or ends.
#include "fixtures/window_holder.h"
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"
#include "platform/user32/user32.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class ClassLock : public ::testing::Test {
protected:
    void SetUp() override { PlatformTestResetWindowManager(); }
    void TearDown() override { PlatformTestResetWindowManager(); }

    // Whether another process holds the class, as a start-up asks; asking without finding one
    // takes the class here, so it is let go again at once.
    static bool FoundElsewhere(const char *className) {
        HWND found = FindWindowA(className, nullptr);
        if (!found) UnregisterClassA(className, nullptr);
        return found != nullptr;
    }
};

TEST_F(ClassLock, AnotherProcessesWindowIsFoundUntilItGoesHoweverItGoes) {
    enum End { kDestroyed, kEnded, kKilled };
    for (End end : {kDestroyed, kEnded, kKilled}) {
        SCOPED_TRACE(end);
        WindowHolder holder("Brisgal");
        ASSERT_TRUE(holder.Ready());
        HWND found = FindWindowA("brisGAL", nullptr);
        ASSERT_NE(found, nullptr);
        DWORD process = 0;
        EXPECT_EQ(GetWindowThreadProcessId(found, &process), 0u);
        EXPECT_EQ(process, static_cast<DWORD>(holder.Pid()));
        EXPECT_FALSE(IsWindow(found));
        // A window of another class, or one asked for by its title, is not that window.
        EXPECT_FALSE(FoundElsewhere("Kelmor"));
        EXPECT_EQ(FindWindowA("Brisgal", ""), nullptr);

        if (end == kDestroyed) { ASSERT_TRUE(holder.DestroyWindow()); }
        if (end == kEnded) holder.End();
        if (end == kKilled) holder.Kill(SIGKILL);
        EXPECT_FALSE(FoundElsewhere("Brisgal"));
    }
}

TEST_F(ClassLock, TheClassIsHeldWhileAnyWindowOfItIsAndTakenAgainByTheNext) {
    WindowHolder holder("Brisgal");
    ASSERT_TRUE(holder.Ready());
    ASSERT_TRUE(holder.MakeWindow());
    ASSERT_TRUE(holder.DestroyWindow());
    EXPECT_TRUE(FoundElsewhere("Brisgal"));  // one window left
    ASSERT_TRUE(holder.DestroyWindow());
    EXPECT_FALSE(FoundElsewhere("Brisgal"));
    ASSERT_TRUE(holder.MakeWindow());
    EXPECT_TRUE(FoundElsewhere("Brisgal"));
}

TEST_F(ClassLock, AFindThatFoundNoneHoldsTheClassUntilUnregistered) {
    ASSERT_EQ(FindWindowA("Brisgal", nullptr), nullptr);
    EXPECT_TRUE(FoundByAnotherProcess("Brisgal"));
    EXPECT_FALSE(UnregisterClassA("Brisgal", nullptr));  // never registered here, but let go
    EXPECT_FALSE(FoundByAnotherProcess("Brisgal"));
}

TEST_F(ClassLock, ProgramsTheHolderStartsDoNotHoldItsClass) {
    WindowHolder holder("Brisgal");
    ASSERT_TRUE(holder.Ready());
    ASSERT_TRUE(holder.BecomeAnotherProgram());
    EXPECT_FALSE(FoundElsewhere("Brisgal"));
}

// Starts made at the same moment: each looks for the class and, finding none, makes its window.
TEST_F(ClassLock, OfStartsAtTheSameMomentExactlyOneFindsNoneAndRuns) {
    const int kStarts = 4, kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        int go[2], told[2], end[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(told), 0);
        ASSERT_EQ(pipe(end), 0);
        std::vector<pid_t> starts;
        for (int i = 0; i < kStarts; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                close(end[1]);
                char c;
                ssize_t n = read(go[0], &c, 1);  // returns when the test closes its end: all at once
                (void)n;
                HWND other = FindWindowA("Brisgal", nullptr);
                WNDCLASSEXA wc{};
                wc.cbSize = sizeof wc;
                wc.lpfnWndProc = DefWindowProcA;
                wc.lpszClassName = "Brisgal";
                char runs = !other && RegisterClassExA(&wc) &&
                            CreateWindowExA(0, "Brisgal", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
                n = write(told[1], &runs, 1);
                n = read(end[0], &c, 1);  // holds its window until the round is counted
                _exit(0);
            }
            starts.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        close(told[1]);
        int running = 0, answers = 0;
        for (char runs; answers < kStarts && read(told[0], &runs, 1) == 1; ++answers) running += runs;
        close(end[1]);
        for (pid_t pid : starts) waitpid(pid, nullptr, 0);
        close(told[0]);
        close(end[0]);
        EXPECT_EQ(answers, kStarts);
        EXPECT_EQ(running, 1) << "round " << round;
    }
}

// Where the class files are made: the user's runtime folder, or one of the user's own in the
// temporary folder; never a folder another user could have put there or could write in.
TEST_F(ClassLock, TheFolderIsTheUsersOwnOrNone) {
    const std::string own = "kelmor-" + std::to_string(geteuid());
    struct Case {
        const char *name;
        // clang-format off
        const char *runtime;   // XDG_RUNTIME_DIR under the scratch folder; null: unset
        void (*prepare)(const fs::path &scratch, const std::string &own);
        const char *lockFolder;   // where the file is made; null: nowhere (only this process's windows)
    } cases[] = {
        {"runtime folder", "run", [](const fs::path &s, const std::string &) { fs::create_directory(s / "run"); chmod((s / "run").c_str(), 0700); }, "run"},
        {"unset", nullptr, [](const fs::path &, const std::string &) {}, "OWN"},
        {"missing", "none", [](const fs::path &, const std::string &) {}, "OWN"},
        {"others may write in it", "open", [](const fs::path &s, const std::string &) { fs::create_directory(s / "open"); chmod((s / "open").c_str(), 0777); }, "OWN"},
        {"the fallback a link", nullptr, [](const fs::path &s, const std::string &o) {
             fs::create_directory(s / "target");
             chmod((s / "target").c_str(), 0700);
             fs::create_directory_symlink(s / "target", s / o);
         }, nullptr},
        {"others may write in the fallback", nullptr, [](const fs::path &s, const std::string &o) {
             fs::create_directory(s / o);
             chmod((s / o).c_str(), 0777);
         }, nullptr},
        // clang-format on
    };
    const char *savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = savedRuntime ? savedRuntime : "";
    const char *savedTmp = std::getenv("TMPDIR");
    const std::string tmp = savedTmp ? savedTmp : "";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/kelmor-class-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path scratch = pattern;
        c.prepare(scratch, own);
        setenv("TMPDIR", scratch.c_str(), 1);
        if (c.runtime)
            setenv("XDG_RUNTIME_DIR", (c.runtime[0] == '/' ? fs::path(c.runtime) : scratch / c.runtime).c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        {
            WindowHolder holder("Brisgal");
            ASSERT_TRUE(holder.Ready());
            EXPECT_EQ(FoundElsewhere("Brisgal"), c.lockFolder != nullptr);
        }
        std::vector<std::string> made;
        for (const auto &entry : fs::recursive_directory_iterator(scratch))
            if (entry.is_regular_file()) made.push_back(fs::relative(entry.path(), scratch).string());
        if (c.lockFolder) {
            const std::string folder = std::string(c.lockFolder) == "OWN" ? own : c.lockFolder;
            EXPECT_EQ(made, std::vector<std::string>{folder + "/kelmor-window-brisgal.lock"});
            struct stat st;
            ASSERT_EQ(stat((scratch / folder).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 077, 0u);
        } else {
            EXPECT_TRUE(made.empty());
        }
        fs::remove_all(scratch);
    }
    if (savedRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    if (savedTmp) setenv("TMPDIR", tmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
