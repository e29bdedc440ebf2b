// The kla-pack tool run as a user runs it, over sparse files of gigabytes that take no disk: what
// an archive cannot hold is refused with the reason, memory stays small whatever the input (the
// kernel's account of the tool's resident peak), and a failed or interrupted pack leaves nothing
// beside the archive and the archive as it was.
#include "library/base/archive.h"

#include "file_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace {

using namespace filetest;

// Well above what the tool holds (its read pieces and the encoder's window, about 40 MB, more
// under the sanitizers), well below the input.
constexpr long kResidentLimitKb = 256 * 1024;

struct PackRun {
    int status = -1;    // exit status, or 128 + the signal that ended it
    std::string error;  // standard error
    long peakKb = -1;   // resident peak, when measured
};

class KlaPackTool : public FileTest {
protected:
    // Starts kla-pack with standard error to a file; its process id. Measured, it runs under
    // resident-peak, which writes its peak to a file: the peak the kernel reports for a child of
    // this test process would count the test process's own memory as well.
    pid_t Start(const std::vector<std::string> &args, bool measured = false) {
        std::vector<std::string> all;
        if (measured) all = {KELMOR_RESIDENT_PEAK, (host / "peak.txt").string()};
        all.push_back(KELMOR_KLA_PACK);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (host / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    PackRun Wait(pid_t pid) {
        PackRun run;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        Bytes error = ReadHostFile(host / "stderr.txt");
        run.error.assign(error.begin(), error.end());
        std::filesystem::remove(host / "stderr.txt");
        if (std::filesystem::exists(host / "peak.txt")) {
            Bytes peak = ReadHostFile(host / "peak.txt");
            run.peakKb = std::atol(std::string(peak.begin(), peak.end()).c_str());
            std::filesystem::remove(host / "peak.txt");
        }
        return run;
    }

    // A run of the tool with its resident peak.
    PackRun Pack(const std::vector<std::string> &args) {
        PackRun run = Wait(Start(args, true));
        EXPECT_GT(run.peakKb, 0) << "no peak measured";
        return run;
    }

    // A file of `size` bytes that takes no disk (all zeros).
    void Sparse(const std::filesystem::path &p, uint64_t size) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).close();
        std::filesystem::resize_file(p, size);
    }

    // The names in the host folder other than the input and the tool's standard error: a failed
    // pack leaves none.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(host)) {
            std::string name = e.path().filename().string();
            if (name != "in" && name != "stderr.txt" && name != "peak.txt") names.push_back(name);
        }
        return names;
    }
};

TEST_F(KlaPackTool, RefusesWhatAnArchiveCannotHoldInLittleMemoryLeavingNothing) {
    const struct {
        const char *what;
        std::vector<uint64_t> sizes;
        const char *option;
        const char *message;
    } cases[] = {
        {"one file of 2 GiB",
         {2147483648ull},
         "--pack",
         "is 2,147,483,648 bytes; an archive entry holds at most 2,147,483,647"},
        {"one file of 5 GB",
         {5000000000ull},
         "--version",
         "is 5,000,000,000 bytes; an archive entry holds at most 2,147,483,647"},
        {"two files of 1.2 GB",
         {1200000000ull, 1200000000ull},
         "--version",
         "the files come to 2,400,000,024 bytes; an archive holds at most 2,147,483,647"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(host / "in");
        for (size_t i = 0; i < c.sizes.size(); i++)
            Sparse(host / "in" / ("f" + std::to_string(i) + ".bin"), c.sizes[i]);
        std::vector<std::string> args;
        if (std::string(c.option) == "--version") args = {"--version", "2"};
        else args = {c.option};
        args.push_back((host / "in").string());
        args.push_back((host / "out.kla").string());
        PackRun run = Pack(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
        EXPECT_LT(run.peakKb, kResidentLimitKb);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no archive and no temporary";
    }
    // An archive already there is left as it was.
    Bytes before = StructuredBytes(1000, 5);
    WriteHostFile(host / "out.kla", before);
    PackRun run = Pack({(host / "in").string(), (host / "out.kla").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadHostFile(host / "out.kla"), before);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"out.kla"});
}

// 400 MB packed into a small archive: the tool reads it all yet holds only its pieces.
TEST_F(KlaPackTool, PacksAHugeFileInLittleMemory) {
    const uint64_t size = 400000000;
    Sparse(host / "in" / "huge.bin", size);
    WriteHostFile(host / "in" / "small.txt", Bytes{'o', 'k'});
    PackRun run = Pack({"--pack", (host / "in").string(), (host / "out.kla").string()});
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_LT(run.peakKb, kResidentLimitKb);
    EXPECT_LT(std::filesystem::file_size(host / "out.kla"), size / 1000);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"out.kla"});

    ARCHIVEREC rec;
    ClearArchive(&rec);
    ASSERT_EQ(OpenArchiveFile(&rec, "out.kla", nullptr), 0);
    ARCHIVEENTRY entry;
    ASSERT_EQ(FindArchiveEntry(&rec, "HUGE.BIN", &entry), 0);
    EXPECT_EQ(entry.size, size);
    EXPECT_NE(entry.packedSize, ARCHIVE_STORED);
    ENTRYSTREAM s;
    ASSERT_EQ(OpenArchiveStream(&s, &rec, "small.txt", 0), 0);
    char text[4] = {};
    EXPECT_EQ(ReadArchiveStream(&s, text, sizeof text), 2u);
    EXPECT_STREQ(text, "ok");
    CloseArchiveStream(&s);
    CloseArchiveRecord(&rec);
}

TEST_F(KlaPackTool, AFailedOrInterruptedPackLeavesNoTemporary) {
    Sparse(host / "in" / "huge.bin", 400000000);
    // The archive's name is a folder: everything is written, then the rename fails.
    std::filesystem::create_directory(host / "out.kla");
    PackRun run = Pack({"--pack", (host / "in").string(), (host / "out.kla").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find("cannot write"), std::string::npos) << run.error;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"out.kla"});
    EXPECT_TRUE(std::filesystem::is_empty(host / "out.kla"));
    std::filesystem::remove(host / "out.kla");

    // Interrupted as soon as its temporary shows, as a user's Ctrl+C or a shut-down would.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        pid_t pid = Start({"--pack", (host / "in").string(), (host / "out.kla").string()});
        bool seen = false;
        for (int i = 0; i < 20000 && !seen; i++) {
            seen = !Leftovers().empty();
            if (!seen) usleep(500);
        }
        ASSERT_TRUE(seen);
        kill(pid, signalNumber);
        run = Wait(pid);
        // The pack may have ended on its own before the signal came: then the archive is whole.
        if (run.status == 0) {
            EXPECT_EQ(Leftovers(), std::vector<std::string>{"out.kla"});
            std::filesystem::remove(host / "out.kla");
        } else {
            EXPECT_EQ(run.status, 128 + signalNumber);
            EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        }
    }
}

}  // namespace
