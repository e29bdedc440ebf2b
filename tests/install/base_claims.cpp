// What kelmor.h and the guide say of the start and end, the window calls, files and archives,
// the log and time, checked one statement at a time by a program built from the installed
// library, as a user of it would build one. Run headless in an empty folder:
//   base_claims KLA_PACK
// Prints a line a statement and ends with 0 when every one holds.
#include <kelmor/kelmor.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Counters shared by every CLAIM; main's exit status comes from g_failed once the last claim has
// run.
static int g_checked = 0, g_failed = 0;
// Evaluates cond exactly once into ok_, counts it, and prints "ok" or "FAIL" padded to four
// columns before the statement; the do-while(0) lets a CLAIM stand as one statement, even after an
// if.
#define CLAIM(what, cond)                                                                                              \
    do {                                                                                                               \
        ++g_checked;                                                                                                   \
        const bool ok_ = (cond);                                                                                       \
        if (!ok_) ++g_failed;                                                                                          \
        std::printf("%-4s %s\n", ok_ ? "ok" : "FAIL", what);                                                           \
    } while (0)

// Reads the file whole in binary, so the log's CR LF pairs reach the checks as written; a file
// that cannot be opened gives an empty string.
static std::string Slurp(const char *name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Creates any parent folders first, because the ofstream alone would fail in a folder that does
// not exist, then replaces the file with text in binary.
static void Put(const std::string &name, const std::string &text) {
    std::filesystem::path p(name);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(name, std::ios::binary) << text;
}
static std::string ReadAll(const char *path) {
    uintptr_t f = OpenDataFile(path, 0, 0, 0);
    if (f == 0) return "<none>";
    char buf[256] = {};
    // A negative count is turned into an empty string below, so it never reaches the string
    // constructor as a length.
    int n = ReadDataFile(buf, 1, sizeof buf - 1, f);
    CloseDataFile(f);
    return std::string(buf, n > 0 ? n : 0);
}

// Builds the archives and plain files, then checks claims in order: before the start, while
// running, after the end, and in a second start; later checks rely on state left by earlier ones,
// such as files[0] being left open.
int main(int argc, char **argv) {
    // The packing tool's command comes from the first argument; each use below runs it through the
    // shell with a source folder and an output archive, its output discarded.
    const std::string kla = argc > 1 ? argv[1] : "kla-pack";
    // Archives by the installed kla-pack.
    Put("in/ARC/both.txt", "archived");
    Put("in/ARC/Sub/deep.txt", "deep");
    // A.kla will hold B/x.txt and A/B.kla will hold x.txt, both reachable as A\B\x.txt, so a later
    // claim can see which of the two archives is tried first.
    Put("in/A/B/x.txt", "from A.kla");
    Put("in2/B/x.txt", "from B.kla");
    // If either of these packs fails, main returns 2, apart from 1 for failed claims, because
    // every archive claim would then fail for that reason alone.
    if (std::system((kla + " in/ARC ARC.kla > /dev/null").c_str()) != 0 ||
        std::system((kla + " in/A A.kla > /dev/null").c_str()) != 0) {
        std::printf("kla-pack failed\n");
        return 2;
    }
    // The tool writes A/B.kla into this folder, which has to exist first; this pack's result is
    // not checked.
    std::filesystem::create_directories("A");
    std::system((kla + " in2/B A/B.kla > /dev/null").c_str());
    // These plain files stand beside the archives; SetUsePlainFiles(1) at the end reads them in
    // place of ARC.kla.
    Put("ARC/both.txt", "plain");
    Put("ARC/plainonly.txt", "plain only");
    Put("plain/ten.bin", "0123456789");
    Put("plain/nine.bin", "123456789");
    // A stale Log.txt lets the start claim show that InitLibrary replaces the log rather than
    // adding to it.
    Put("Log.txt", "old log");

    // ---- before InitLibrary
    CLAIM("WriteLog before InitLibrary gives -1", WriteLog("before\n") == -1);
    CLAIM("ProcessWindowMessages before InitLibrary gives -1", ProcessWindowMessages() == -1);
    CLAIM("ClearDrawTarget before InitLibrary gives -1", ClearDrawTarget() == -1);
    CLAIM("SetMainWindowTitle(null) gives -1", SetMainWindowTitle(nullptr) == -1);
    // Window settings made before InitLibrary give 0 and take effect at the start; IsWindowMode
    // after the start checks the first one.
    CLAIM("ChangeWindowMode(1) before InitLibrary: 0", ChangeWindowMode(1) == 0);
    CLAIM("SetMainWindowTitle before InitLibrary: 0", SetMainWindowTitle("Claims") == 0);
    // Data files can be read before InitLibrary; this path has no archive among its folders, so it
    // is read from disk.
    CLAIM("a data file reads before InitLibrary too", ReadAll("plain/ten.bin") == "0123456789");

    // ---- start
    CLAIM("InitLibrary gives 0", InitLibrary() == 0);
    // A second InitLibrary while running gives 0 as well.
    CLAIM("InitLibrary gives 0 when already started", InitLibrary() == 0);
    // Read once after the start: the old text must be gone, and the "before" line written while
    // the library was not running must be absent.
    std::string log = Slurp("Log.txt");
    CLAIM("Log.txt is written into the folder current at InitLibrary, the old one deleted",
          !log.empty() && log.find("old log") == std::string::npos);
    CLAIM("nothing written before InitLibrary reaches the log", log.find("before") == std::string::npos);
    CLAIM("IsWindowMode gives 1 after ChangeWindowMode(1)", IsWindowMode() == 1);
    CLAIM("ProcessWindowMessages gives 0 while running", ProcessWindowMessages() == 0);
    int w = -1, h = -1, bits = -1;
    CLAIM("GetDesktopSize fills and gives 0", GetDesktopSize(&w, &h, &bits) == 0 && w > 0 && h > 0 && bits > 0);
    CLAIM("GetDesktopSize takes null pointers", GetDesktopSize(nullptr, nullptr, nullptr) == 0);
    CLAIM("GetMousePosition takes null pointers", GetMousePosition(nullptr, nullptr) == 0);

    // ---- files and archives
    CLAIM("a file is read from the archive named after its leading folder", ReadAll("ARC\\both.txt") == "archived");
    // With ARC.kla present, the archive stands for the whole ARC folder: plainonly.txt, which
    // exists only on disk, must read as missing.
    CLAIM("a file missing from its folder's archive is not found though the plain folder holds it",
          ReadAll("ARC\\plainonly.txt") == "<none>");
    CLAIM("paths take \"/\"", ReadAll("ARC/both.txt") == "archived");
    CLAIM("archive names match case-insensitively", ReadAll("arc\\BOTH.TXT") == "archived");
    CLAIM("folders inside an archive are reached", ReadAll("ARC\\sub\\DEEP.TXT") == "deep");
    // Both A.kla (holding B/x.txt) and A/B.kla (holding x.txt) could serve this path; the expected
    // text shows that the archive of the shorter leading folder, A, wins.
    CLAIM("the shortest folder's archive is tried first", ReadAll("A\\B\\x.txt") == "from A.kla");
    CLAIM("a path with no archive among its folders is a plain file", ReadAll("plain/ten.bin") == "0123456789");
    CLAIM("plain names match case-insensitively", ReadAll("PLAIN\\TEN.BIN") == "0123456789");
    {
        // Log size taken before the failed open; an unchanged size afterwards shows the miss wrote
        // no log line.
        const size_t logged = Slurp("Log.txt").size();
        CLAIM("OpenDataFile of a missing file gives 0, without a log line",
              OpenDataFile("plain/none.bin", 0, 0, 0) == 0 && Slurp("Log.txt").size() == logged);
    }
    CLAIM("OpenDataFile(null) gives 0", OpenDataFile(nullptr, 0, 0, 0) == 0);
    {
        // nine.bin has 9 bytes, so reading 10 elements of 4 bytes gives 2 whole elements (8 bytes)
        // and leaves the position at 8, as the next claim checks.
        uintptr_t f = OpenDataFile("plain/nine.bin", 0, 0, 0);
        int v[10];
        CLAIM("ReadDataFile gives whole elements (10 of 4 bytes from 9 bytes: 2)", ReadDataFile(v, 4, 10, f) == 2);
        CLAIM("TellDataFile gives the position in bytes", TellDataFile(f) == 8);
        CLAIM("ReadDataFile(null buffer) gives -1", ReadDataFile(nullptr, 1, 1, f) == -1);
        // The origin codes are 0 for the start, 1 for the current position and 2 for the end: 3,
        // then 3 + 2 = 5, then 9 - 1 = 8.
        CLAIM("SeekDataFile from the start, 0", SeekDataFile(f, 3, 0) == 0 && TellDataFile(f) == 3);
        CLAIM("SeekDataFile from the current position", SeekDataFile(f, 2, 1) == 0 && TellDataFile(f) == 5);
        CLAIM("SeekDataFile from the end", SeekDataFile(f, -1, 2) == 0 && TellDataFile(f) == 8);
        // The seek to -20 fails and the position stays at the 8 left by the seek from the end.
        CLAIM("a plain file refuses a position before its start, the position stays",
              SeekDataFile(f, -20, 0) == -1 && TellDataFile(f) == 8);
        char c[4];
        // A seek to 20, past the 9-byte end, succeeds, and a one-byte read there returns 0
        // elements.
        CLAIM("a plain file takes a position past its end, reads there give 0",
              SeekDataFile(f, 20, 0) == 0 && TellDataFile(f) == 20 && ReadDataFile(c, 1, 1, f) == 0);
        CLAIM("IsDataFileIdle gives 1 for a file opened with async 0", IsDataFileIdle(f) == 1);
        CLAIM("CloseDataFile gives 0", CloseDataFile(f) == 0);
        CLAIM("a closed handle: CloseDataFile -1", CloseDataFile(f) == -1);
        CLAIM("a closed handle: TellDataFile -1", TellDataFile(f) == -1);
        CLAIM("a closed handle: IsDataFileIdle -1", IsDataFileIdle(f) == -1);
        // Handles are reused: the next open after closing f is expected to return the same value,
        // so a stale handle kept by mistake would read the new file.
        uintptr_t next = OpenDataFile("plain/ten.bin", 0, 0, 0);
        char first = 0;
        CLAIM("a closed file's handle names the next file opened, and reads it",
              next == f && ReadDataFile(&first, 1, 1, f) == 1 && first == '0');
        CloseDataFile(next);
    }
    // Each file is read to exactly its size (10 bytes for ten.bin, 8 for both.txt): EofDataFile
    // gives 0 there, turns -1 only after one more read, and a seek to 0 clears it.
    for (const char *path : {"plain/ten.bin", "ARC\\both.txt"}) {
        uintptr_t f = OpenDataFile(path, 0, 0, 0);
        char buf[32];
        const int size = (int)std::strlen(path[0] == 'p' ? "0123456789" : "archived");
        ReadDataFile(buf, 1, (size_t)size, f);
        const bool atEnd = EofDataFile(f) == 0;
        ReadDataFile(buf, 1, 1, f);
        const bool after = EofDataFile(f) == -1;
        SeekDataFile(f, 0, 0);
        const bool cleared = EofDataFile(f) == 0;
        CLAIM(path[0] == 'p' ? "EofDataFile (plain): 0 at the end, -1 after a read made there, a seek clears it"
                             : "EofDataFile (archive): 0 at the end, -1 after a read made there, a seek clears it",
              atEnd && after && cleared);
        // Only for the archive member: seeks to 100 and to -100 both give 0 and are held to 8 and
        // 0, where the plain file refused the negative seek and allowed the one past its end.
        if (path[0] == 'A') {
            CLAIM("an archive's file holds the position within its size (0)",
                  SeekDataFile(f, 100, 0) == 0 && TellDataFile(f) == size && SeekDataFile(f, -100, 0) == 0 &&
                      TellDataFile(f) == 0);
        }
        CloseDataFile(f);
    }
    {
        // The second argument, 1, is useCache; the file must still read in full through that path.
        uintptr_t f = OpenDataFile("plain/ten.bin", 1, 0, 0);
        char buf[16] = {};
        CLAIM("useCache 1 reads the file",
              f != 0 && ReadDataFile(buf, 1, 10, f) == 10 && std::string(buf) == "0123456789");
        CloseDataFile(f);
    }
    {
        // 4 MiB of 'x' with a letter at every 4096-byte boundary, cycling a..z, so a block read to
        // the wrong place would differ from big; offset 8192, for example, holds 'c'.
        std::string big(4 << 20, 'x');
        for (size_t i = 0; i < big.size(); i += 4096) big[i] = (char)('a' + i / 4096 % 26);
        Put("plain/big.bin", big);
        for (const char *path : {"plain/big.bin", "ARC\\both.txt"}) {
            // The fourth argument, 1, makes reads async: ReadDataFile must give the full count at
            // once, and the bytes are compared only after IsDataFileIdle stops giving 0.
            uintptr_t f = OpenDataFile(path, 0, 0, 1);
            const size_t size = path[0] == 'p' ? big.size() : 8;
            std::vector<char> buf(size);
            const int n = ReadDataFile(buf.data(), 1, size, f);
            long looks = 0;
            while (IsDataFileIdle(f) == 0 && looks < 1000000000L) looks++;
            CLAIM(path[0] == 'p' ? "async 1 (plain): the count at once, the bytes in once IsDataFileIdle gives 1"
                                 : "async 1 (archive): the count at once, the bytes in once IsDataFileIdle gives 1",
                  n == (int)size && IsDataFileIdle(f) == 1 &&
                      std::string(buf.begin(), buf.end()) == (path[0] == 'p' ? big : std::string("archived")));
            // Closed at once after a read: the close waits.
            std::vector<char> again(size);
            // A second read is started and the file closed at once; again equal to buf shows
            // CloseDataFile waited for that read to finish.
            SeekDataFile(f, 0, 0);
            ReadDataFile(again.data(), 1, size, f);
            CLAIM(path[0] == 'p' ? "async (plain): CloseDataFile waits for the read still running"
                                 : "async (archive): CloseDataFile waits for the read still running",
                  CloseDataFile(f) == 0 && again == buf);
        }
    }
    {
        std::vector<uintptr_t> files;
        // Opens ten.bin until an open fails, stopping at 600 so the loop ends even with no limit;
        // exactly 512 are expected.
        for (uintptr_t f; files.size() < 600 && (f = OpenDataFile("plain/ten.bin", 0, 0, 0)) != 0;) files.push_back(f);
        CLAIM("at most 512 files open at once", files.size() == 512);
        log = Slurp("Log.txt");
        CLAIM("the 513th open is logged", log.find("同時に開けるファイルの数が限界を超えました") != std::string::npos);
        // Every handle but the first is closed; files[0] stays open until after EndLibrary.
        for (size_t i = 1; i < files.size(); i++) CloseDataFile(files[i]);
        {
            // A stream sound keeps its file open: one fewer for the program.
            std::string pcm(8000, '\0');
            // Gives the low n bytes of v, lowest first; le(16000, 4), for example, is 0x80 0x3E
            // 0x00 0x00.
            auto le = [](uint32_t v, int n) {
                std::string b;
                for (int i = 0; i < n; i++) b += (char)(v >> (8 * i));
                return b;
            };
            // A PCM WAV file: mono, 16-bit, 8000 Hz, byte rate 16000 and block size 2, with 8000
            // zero bytes of data (half a second); the RIFF size is 36 plus the data size.
            Put("tone.wav", "RIFF" + le(36 + (uint32_t)pcm.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                                le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" +
                                le((uint32_t)pcm.size(), 4) + pcm);
            // The stream type applies only to this load and is set back to plain right after it.
            SetSoundCreateType(SOUND_CREATE_STREAM);
            const int sound = LoadSound("tone.wav", 1, -1);
            SetSoundCreateType(SOUND_CREATE_PLAIN);
            std::vector<uintptr_t> more;
            for (uintptr_t f; more.size() < 600 && (f = OpenDataFile("plain/ten.bin", 0, 0, 0)) != 0;)
                more.push_back(f);
            // files[0] and the stream sound's file are already open, so only 510 more opens fit
            // under the 512.
            CLAIM("the 512 count the files the library keeps open (a stream sound's)",
                  sound != -1 && more.size() == 510);
            for (uintptr_t f : more) CloseDataFile(f);
            DeleteSoundHandle(sound);
        }
        // Drops the handles already closed; files[0] stays, still open.
        files.resize(1);
        // The first stays open for the end.
        // ---- log
        CLAIM("WriteLog gives -1", WriteLog("program line\n") == -1);
        CLAIM("WriteLogFmt gives -1", WriteLogFmt("formatted %d", 42) == -1);
        // 3000 bytes of 'y' go through WriteLogFmt; the check below finds that run in the log and
        // measures it up to its line end.
        std::string longText(3000, 'y');
        WriteLogFmt("%s", longText.c_str());
        CLAIM("RaiseLogIndent gives 0", RaiseLogIndent() == 0);
        WriteLog("indented\n");
        CLAIM("LowerLogIndent gives 0", LowerLogIndent() == 0);
        WriteLog("not indented\n");
        log = Slurp("Log.txt");
        CLAIM("WriteLog's text is in the log", log.find("program line\r\n") != std::string::npos);
        CLAIM("WriteLogFmt adds the line end", log.find("formatted 42\r\n") != std::string::npos);
        {
            // The span from the first "yyyy" through its LF must be at most 1024 and more than 900
            // bytes: cut, but holding most of the limit.
            size_t at = log.find("yyyy");
            size_t end = log.find("\r\n", at);
            CLAIM("WriteLogFmt cuts to 1,024 bytes with its line end",
                  at != std::string::npos && end != std::string::npos && end + 1 - at <= 1024 && end - at > 900);
        }
        CLAIM("RaiseLogIndent indents the lines after it one tab more",
              log.find("\tindented\r\n") != std::string::npos);
        {
            size_t at = log.find("not indented");
            CLAIM("LowerLogIndent takes the tab back", at != std::string::npos && log[at - 1] != '\t');
        }
        // Any LF without a CR before it, including an LF at offset 0, fails the line-end claim.
        bool crlf = true;
        for (size_t i = 0; i < log.size(); i++)
            if (log[i] == '\n' && (i == 0 || log[i - 1] != '\r')) crlf = false;
        CLAIM("every line of the log ends in CR LF", crlf);
        // ---- time
        const int ms0 = GetMillisecondCount();
        // Argument 0 and argument 1 are each read before and after the same 50 ms sleep, as is the
        // millisecond count.
        const uint64_t us0 = GetMicrosecondCount(0), ts0 = GetMicrosecondCount(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int ms1 = GetMillisecondCount();
        const uint64_t us1 = GetMicrosecondCount(0), ts1 = GetMicrosecondCount(1);
        // The lower bound of 45 ms leaves room for a coarse clock; the upper bound of 1000 ms
        // catches a count in the wrong unit.
        CLAIM("GetMillisecondCount is not negative and counts milliseconds",
              ms0 >= 0 && ms1 - ms0 >= 45 && ms1 - ms0 < 1000);
        CLAIM("GetMicrosecondCount(0) counts microseconds", us1 - us0 >= 45000 && us1 - us0 < 1000000);
        CLAIM("GetMicrosecondCount(1) counts microseconds", ts1 - ts0 >= 45000 && ts1 - ts0 < 1000000);
        // Zeroed, so a field left unfilled fails its range check.
        DATEREC d{};
        CLAIM("GetLocalDateTime fills a date and gives 0",
              GetLocalDateTime(&d) == 0 && d.year >= 2020 && d.month >= 1 && d.month <= 12 && d.day >= 1);
        CLAIM("GetLocalDateTime(null) gives -1", GetLocalDateTime(nullptr) == -1);

        // ---- end
        CLAIM("EndLibrary gives 0", EndLibrary() == 0);
        // After EndLibrary, the handle left open must be dead: both TellDataFile and CloseDataFile
        // give -1.
        CLAIM("EndLibrary closed the data file left open (its handle gives -1)",
              TellDataFile(files[0]) == -1 && CloseDataFile(files[0]) == -1);
    }
    // The log as EndLibrary left it; a line written after the end must follow this text, which
    // stays unchanged.
    log = Slurp("Log.txt");
    CLAIM("ProcessWindowMessages after EndLibrary gives -1", ProcessWindowMessages() == -1);
    CLAIM("no graph can be made after EndLibrary", CreateBlankGraph(8, 8) == -1);
    WriteLog("after the end\n");
    CLAIM("a line written after EndLibrary follows the end's lines in the log",
          Slurp("Log.txt").compare(0, log.size(), log) == 0 &&
              Slurp("Log.txt").substr(log.size()).find("after the end\r\n") != std::string::npos);
    CLAIM("the log lists no block of the data file left open", log.find("diskfile") == std::string::npos);
    // ---- a start after the end; plain files only
    SetUsePlainFiles(1);
    CLAIM("the next InitLibrary starts again", InitLibrary() == 0);
    // The second start rewrites Log.txt, so "program line" from the first run must be gone.
    CLAIM("the log is recreated by the next start", Slurp("Log.txt").find("program line") == std::string::npos);
    // With archives ignored, ARC\both.txt reads the plain folder's "plain", and plainonly.txt is
    // found.
    CLAIM("SetUsePlainFiles(1): archives are not looked for",
          ReadAll("ARC\\both.txt") == "plain" && ReadAll("ARC\\plainonly.txt") == "plain only");
    EndLibrary();
    SetUsePlainFiles(0);
    std::printf("%d claims checked, %d failed\n", g_checked, g_failed);
    // 0 when every claim held and 1 otherwise; 2 is used only when packing fails.
    return g_failed == 0 ? 0 : 1;
}
