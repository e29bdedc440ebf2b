// Descriptors 0, 1 and 2 closed when a program starts are open on /dev/null before any of its
// static initialisers runs, so that no file it opens becomes its standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

const char kChild[] = "KELMOR_TEST_CLOSED_STANDARD_DESCRIPTORS";

// In the test program started again with the three closed: a static initialiser opens a file,
// as a program's own may, and the process ends there with 0 when that file took none of the
// three and each of them leads to /dev/null.
int RunAsChild() {
    if (!std::getenv(kChild)) return 0;
    int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    bool ok = file > 2;
    for (int fd = 0; fd <= 2; ++fd) {
        char target[64] = {};
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        ok = ok && readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strcmp(target, "/dev/null") == 0;
    }
    _exit(ok ? 0 : 10 + file);
}
[[maybe_unused]] const int g_child = RunAsChild();

TEST(StandardDescriptors, ClosedAtTheStartTheyAreOpenBeforeAnyStaticInitialiser) {
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    for (int fd = 0; fd <= 2; ++fd) ASSERT_EQ(posix_spawn_file_actions_addclose(&actions, fd), 0);
    std::vector<std::string> env{std::string(kChild) + "=1"};
    for (char **e = environ; *e; ++e) env.push_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char *argv[] = {self, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + the descriptor the static initialiser's file took";
}

}  // namespace
