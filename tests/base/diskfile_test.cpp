// Disk files in plain and thread mode: element reads, seeks past the end, asynchronous reads,
// the read-ahead cache, and a missing file that must leave no thread behind.
#include "library/base/diskfile.h"

#include "library/base/log.h"
#include "platform/testing.h"

#include "file_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace filetest;

class DiskFile : public FileTest {};

struct Mode {
    int useCache, async;
};
const Mode kModes[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// Looks at the idle check, giving the worker the processor between looks, a bounded number of
// times: a worker that never finishes fails the test instead of hanging it.
constexpr int kIdleLooks = 20000;
bool WaitIdle(DISKFILE *f) {
    for (int i = 0; i < kIdleLooks; i++) {
        if (DiskFileIsIdle(f) == 1) return true;
        Sleep(i < 1000 ? 0 : 1);
    }
    return false;
}

// Reads and, for an asynchronous file, waits until the data is in (-2 when it never is).
int ReadAndWait(void *buffer, size_t elemSize, size_t count, DISKFILE *f) {
    int n = DiskFileRead(buffer, elemSize, count, f);
    return WaitIdle(f) ? n : -2;
}

TEST_F(DiskFile, ElementReadsAgreeInEveryMode) {
    Bytes content = RandomBytes(1000, 5);
    WriteHostFile(host / "e.bin", content);
    struct Case {
        int start;
        size_t elemSize, count;
        int result, endFlag, position;
    } cases[] = {
        {991, 4, 10, 2, 0, 999},     // 9 bytes left: two elements, one byte short of the end
        {997, 8, 1, 0, -1, 997},     // 3 bytes left: nothing, the end flag
        {1000, 1, 1, 0, -1, 1000},   // at the end
        {0, 0, 1, 0, 0, 0},          // element size 0
        {5000, 1, 10, 0, -1, 5000},  // a seek past the end reads as the end, never a huge count
        {0, 250, 4, 4, 0, 1000},     // exactly to the end
    };
    for (const Mode &m : kModes) {
        for (const Case &c : cases) {
            DISKFILE *f = DiskFileOpen("e.bin", m.useCache, 0, m.async);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->threadMode, m.useCache || m.async);
            EXPECT_EQ(DiskFileSeek(f, c.start, 0), 0);
            uint8_t buf[1200];
            memset(buf, 0xEE, sizeof buf);
            EXPECT_EQ(ReadAndWait(buf, c.elemSize, c.count, f), c.result)
                << c.start << " mode " << m.useCache << m.async;
            EXPECT_EQ(DiskFileEof(f), c.endFlag);
            EXPECT_EQ(DiskFileTell(f), c.position);
            size_t got = (size_t)(c.position - c.start);
            if (got > 0) { EXPECT_EQ(memcmp(buf, content.data() + c.start, got), 0); }
            EXPECT_EQ(buf[got], 0xEE);
            EXPECT_EQ(DiskFileClose(f), 0);
        }
    }
}

TEST_F(DiskFile, SeeksAndSequentialReadsMatchTheFile) {
    Bytes content = StructuredBytes(300000, 6);
    WriteHostFile(host / "big.bin", content);
    for (const Mode &m : kModes) {
        DISKFILE *f = DiskFileOpen("big.bin", m.useCache, 0, m.async);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->size, 300000);
        Bytes got(content.size());
        size_t done = 0;
        while (done < got.size()) {
            int n = ReadAndWait(got.data() + done, 1, 4099, f);
            ASSERT_GT(n, 0);
            done += (size_t)n;
        }
        EXPECT_EQ(got, content);
        EXPECT_EQ(ReadAndWait(got.data(), 1, 1, f), 0);
        EXPECT_EQ(DiskFileEof(f), -1);
        EXPECT_EQ(DiskFileSeek(f, -100, 2), 0);
        EXPECT_EQ(DiskFileEof(f), 0);
        EXPECT_EQ(ReadAndWait(got.data(), 1, 1000, f), 100);
        EXPECT_EQ(memcmp(got.data(), content.data() + 299900, 100), 0);
        EXPECT_EQ(DiskFileSeek(f, -10, 1), 0);
        EXPECT_EQ(DiskFileTell(f), 299990);
        EXPECT_EQ(DiskFileSeek(f, -1, 0), -1) << "a negative position is refused";
        EXPECT_EQ(DiskFileSeek(f, -300001, 2), -1);
        EXPECT_EQ(DiskFileTell(f), 299990);
        EXPECT_EQ(DiskFileSeek(f, 10, 0), 0);
        EXPECT_EQ(ReadAndWait(got.data(), 4, 2, f), 2);
        EXPECT_EQ(memcmp(got.data(), content.data() + 10, 8), 0);
        EXPECT_EQ(DiskFileClose(f), 0);
    }
}

TEST_F(DiskFile, AsynchronousReadCompletesWhenIdle) {
    Bytes content = RandomBytes(2 << 20, 7);
    WriteHostFile(host / "a.bin", content);
    DISKFILE *f = DiskFileOpen("a.bin", 0, 0, 1);
    ASSERT_NE(f, nullptr);
    Bytes got(content.size());
    EXPECT_EQ(DiskFileRead(got.data(), 1024, 2048, f), 2048) << "the request count comes back at once";
    EXPECT_EQ(DiskFileTell(f), 2 << 20);
    ASSERT_TRUE(WaitIdle(f));
    EXPECT_EQ(got, content);
    EXPECT_EQ(DiskFileClose(f), 0);
}

// An asynchronous read has told its caller the whole count before the worker reads: bytes the
// file no longer has (it was cut after it opened) read as zeros, never as what the buffer held.
TEST_F(DiskFile, AsynchronousReadOfAFileCutAfterOpeningGivesZerosForTheMissingBytes) {
    Bytes content = RandomBytes(1000, 9);
    WriteHostFile(host / "cut.bin", content);
    DISKFILE *f = DiskFileOpen("cut.bin", 0, 0, 1);
    ASSERT_NE(f, nullptr);
    std::filesystem::resize_file(host / "cut.bin", 400);
    Bytes got(1000, 0xEE);
    EXPECT_EQ(DiskFileRead(got.data(), 1, 1000, f), 1000);
    ASSERT_TRUE(WaitIdle(f));
    Bytes expected(content.begin(), content.begin() + 400);
    expected.resize(1000, 0);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(DiskFileClose(f), 0);
}

// The shared workers sleep on their events between requests: requests too large to be left for
// the caller, coming at once (while the worker may still be serving), after a pause, and from two
// files at a time, all complete with the right bytes; so does a small one sent right after, which
// the worker, still awake, and the caller may both reach for.
TEST_F(DiskFile, AsynchronousRequestsReachServingAndSleepingWorkers) {
    const size_t chunkA = DISKFILE_LEFT_BYTES + 4096, chunkB = DISKFILE_LEFT_BYTES + 1000;
    Bytes one = RandomBytes(3 * chunkA, 11), two = RandomBytes(3 * chunkB - 1, 12);
    WriteHostFile(host / "one.bin", one);
    WriteHostFile(host / "two.bin", two);
    for (int pauseMs : {0, 2}) {
        for (int round = 0; round < 20; round++) {
            DISKFILE *a = DiskFileOpen("one.bin", 0, 0, 1);
            DISKFILE *b = DiskFileOpen("two.bin", 0, 0, 1);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            Bytes gotA(one.size()), gotB(two.size()), small(500);
            for (size_t k = 0; k < 3; k++) {
                ASSERT_EQ(DiskFileRead(gotA.data() + k * chunkA, 1, chunkA, a), (int)chunkA);
                ASSERT_EQ(DiskFileRead(gotB.data() + k * chunkB, 1, chunkB, b), (int)(k == 2 ? chunkB - 1 : chunkB));
                ASSERT_TRUE(WaitIdle(a));
                ASSERT_TRUE(WaitIdle(b));
                if (pauseMs > 0) Sleep((DWORD)pauseMs);
            }
            ASSERT_EQ(DiskFileSeek(a, 1000, 0), 0);
            ASSERT_EQ(DiskFileRead(small.data(), 1, small.size(), a), (int)small.size());
            ASSERT_TRUE(WaitIdle(a));
            EXPECT_EQ(gotA, one) << pauseMs << " ms, round " << round;
            EXPECT_EQ(gotB, two) << pauseMs << " ms, round " << round;
            EXPECT_TRUE(std::equal(small.begin(), small.end(), one.begin() + 1000)) << round;
            EXPECT_EQ(DiskFileClose(a), 0);
            EXPECT_EQ(DiskFileClose(b), 0);
        }
    }
}

// A small asynchronous read is left for the caller: nothing reads it until the caller looks at
// the file again, by its idle check, its next read or its close, each of which completes it. A
// larger one goes to a worker, which reads it with no look from the caller.
TEST_F(DiskFile, SmallAsynchronousReadsAreReadAtTheCallersNextLookLargeOnesByAWorker) {
    Bytes content = RandomBytes(DISKFILE_LEFT_BYTES + 2000, 13);
    WriteHostFile(host / "l.bin", content);
    enum Look { IdleCheck, NextRead, Close };
    for (Look look : {IdleCheck, NextRead, Close}) {
        DISKFILE *f = DiskFileOpen("l.bin", 0, 0, 1);
        ASSERT_NE(f, nullptr);
        Bytes got(2000, 0xEE);
        PlatformTestResetReadFileCount();
        ASSERT_EQ(DiskFileRead(got.data(), 1, 1000, f), 1000);
        Sleep(5);
        EXPECT_EQ(PlatformTestReadFileCount(), 0) << look;
        EXPECT_EQ(got[0], 0xEE) << look;
        if (look == IdleCheck) { EXPECT_EQ(DiskFileIsIdle(f), 1); }
        if (look == NextRead) {
            ASSERT_EQ(DiskFileRead(got.data() + 1000, 1, 1000, f), 1000);
            ASSERT_TRUE(WaitIdle(f));
        }
        EXPECT_EQ(DiskFileClose(f), 0);
        const size_t read = look == NextRead ? 2000 : 1000;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + (long)read, content.begin())) << look;
        EXPECT_EQ(PlatformTestReadFileCount(), look == NextRead ? 2 : 1) << look;
    }

    DISKFILE *f = DiskFileOpen("l.bin", 0, 0, 1);
    ASSERT_NE(f, nullptr);
    Bytes got(content.size());
    PlatformTestResetReadFileCount();
    ASSERT_EQ(DiskFileRead(got.data(), 1, DISKFILE_LEFT_BYTES + 1, f), DISKFILE_LEFT_BYTES + 1);
    for (int i = 0; i < kIdleLooks && PlatformTestReadFileCount() == 0; i++) Sleep(1);
    EXPECT_EQ(PlatformTestReadFileCount(), 1) << "read with no look from the caller";
    ASSERT_TRUE(WaitIdle(f));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + DISKFILE_LEFT_BYTES + 1, content.begin()));
    EXPECT_EQ(DiskFileClose(f), 0);
}

TEST_F(DiskFile, ReadAheadCacheServesSequentialReads) {
    Bytes content = StructuredBytes(100000, 8);
    WriteHostFile(host / "c.bin", content);
    PlatformTestUseFakeClock(true);
    PlatformTestResetReadFileCount();
    const ULONGLONG opened = PlatformTestFakeClockMs();
    DISKFILE *f = DiskFileOpen("c.bin", 1, 0, 0);
    ASSERT_NE(f, nullptr);
    // The worker reads ahead on its 100 ms time-outs, which the fake clock ends at once, moving
    // it on by 100 ms: only the worker moves it here. Two time-outs have passed once it is 200 ms
    // on, and the first one's read-ahead is done by then, however slowly a loaded machine runs the
    // worker. One read took the whole file; the cache itself is the worker's until a request
    // hands it over.
    for (long looks = 0; looks < 10000000 && PlatformTestFakeClockMs() - opened < 200; looks++) Sleep(0);
    ASSERT_GE(PlatformTestFakeClockMs() - opened, 200u) << "the worker's time-outs never came";
    EXPECT_EQ(PlatformTestReadFileCount(), 1);
    PlatformTestResetReadFileCount();
    Bytes got(content.size());
    for (size_t done = 0; done < got.size(); done += 1000) ASSERT_EQ(DiskFileRead(got.data() + done, 1, 1000, f), 1000);
    EXPECT_EQ(PlatformTestReadFileCount(), 0) << "every read came from the cache";
    EXPECT_EQ(f->cachePosition, 100000);
    EXPECT_EQ(got, content);
    EXPECT_EQ(DiskFileClose(f), 0);
    PlatformTestResetTime();
}

TEST_F(DiskFile, MissingFileLeavesNoThreadAndLogs) {
    SetLogStartDirectory(win.c_str());
    PlatformTestCaptureDebugOutput(true);
    int threads = PlatformTestLiveThreadCount();
    int handles = PlatformTestOpenHandleCount();
    EXPECT_EQ(DiskFileOpen("missing.bin", 0, 0, 0), nullptr);
    EXPECT_EQ(DiskFileOpen("missing.bin", 1, 0, 1), nullptr);
    // A threaded file that opens and closes leaves nothing behind either.
    WriteHostFile(host / "gone.bin", Bytes(10));
    DISKFILE *f = DiskFileOpen("gone.bin", 0, 0, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(DiskFileClose(f), 0);
    EXPECT_EQ(PlatformTestLiveThreadCount(), threads);
    EXPECT_EQ(PlatformTestOpenHandleCount(), handles);
    std::string log = PlatformTestTakeDebugOutput();
    PlatformTestCaptureDebugOutput(false);
    SetLogStartDirectory(nullptr);
    // The size probe fails before any thread exists, silently: the archive layer probes many
    // such names for every plain file.
    EXPECT_EQ(log, "");
}

TEST_F(DiskFile, FunctionSetsAndDirectories) {
    WriteHostFile(host / "Sub" / "f.txt", Bytes{'x', 'y'});
    EXPECT_EQ(GetFileFunctions()->Open, GetArchiveFileFuncs()->Open);
    SelectFileFunctions(GetDiskFileFuncs());
    EXPECT_EQ(GetFileFunctions()->Open, GetDiskFileFuncs()->Open);
    SelectFileFunctions(nullptr);
    EXPECT_EQ(GetFileFunctions()->Open, GetArchiveFileFuncs()->Open);
    SetUsePlainFiles(1);
    SelectFileFunctions(nullptr);
    EXPECT_EQ(GetFileFunctions()->Open, GetDiskFileFuncs()->Open);
    uintptr_t h = OpenDataFile("sub\\F.TXT", 0, 0, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(SeekDataFile(h, 0, 2), 0);
    EXPECT_EQ(TellDataFile(h), 2);
    EXPECT_EQ(CloseDataFile(h), 0);
    EXPECT_EQ(CloseDataFile(h), -1) << "a closed file's handle is refused";
    EXPECT_EQ(TellDataFile(h), -1);

    for (const FILEFUNCS *set : {GetDiskFileFuncs(), GetArchiveFileFuncs()}) {
        char dir[FILE_DIR_BUFFER];
        EXPECT_EQ(set->GetDir(dir), 0);
        EXPECT_STREQ(dir, win.c_str());
        EXPECT_EQ(set->ChangeDir("Sub"), 0);
        EXPECT_EQ(set->GetDir(dir), 0);
        EXPECT_EQ(std::string(dir), win + "\\Sub");
        EXPECT_EQ(set->ChangeDir(".."), 0);
        EXPECT_EQ(set->ChangeDir("nowhere"), -1);

        FILEFINDINFO info;
        uintptr_t s = set->FindFirst("sub\\*.txt", &info);
        ASSERT_NE(s, FILE_SEARCH_NONE);
        EXPECT_STREQ(info.name, "f.txt");
        EXPECT_EQ(info.directory, 0);
        EXPECT_EQ(info.sizeLow, 2u);
        EXPECT_GE(info.writeTime.year, 2020);
        EXPECT_EQ(set->FindNext(s, &info), -1);
        EXPECT_EQ(set->FindClose(s), 0);
        EXPECT_EQ(set->FindFirst("sub\\*.none", &info), FILE_SEARCH_NONE);
    }
    SetUsePlainFiles(0);
}

}  // namespace
