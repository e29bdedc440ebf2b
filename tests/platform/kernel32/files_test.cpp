// File handles, searches with wildcards, temporary files.
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"
#include "scratch.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Each test runs in a fresh scratch folder that ScratchFolder makes current, so relative names
// such as "Log.txt" land there and vanish afterwards.
class Files : public ScratchFolder {};

std::string ReadAll(const char *path) {
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<none>";
    char buffer[256];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

// Write-only with share mode 0. The disposition is left to the caller because the tests below
// compare CREATE_NEW, OPEN_ALWAYS, CREATE_ALWAYS and OPEN_EXISTING.
HANDLE OpenForWrite(const char *path, DWORD disposition) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Asserts that every byte of the NUL-terminated text was written. Being a void helper, a failing
// ASSERT returns from this helper only, and the calling test carries on.
void Write(HANDLE file, const char *text) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr));
    ASSERT_EQ(written, std::strlen(text));
}

TEST_F(Files, DispositionsAsTheLogUsesThem) {
    // Snapshot of the platform's open-handle count. The check at the end means every handle opened
    // here, including those inside ReadAll, must have been closed.
    int handles = PlatformTestOpenHandleCount();
    HANDLE file = OpenForWrite("Log.txt", CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(OpenForWrite("LOG.TXT", CREATE_NEW), INVALID_HANDLE_VALUE);  // exists, whatever the case

    // Each pass reopens with OPEN_ALWAYS, which keeps the contents. The FILE_END seek is what
    // makes the write an append; without it "two" would overwrite "one".
    for (const char *line : {"one\r\n", "two\r\n"}) {
        file = OpenForWrite("log.txt", OPEN_ALWAYS);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // The ternary tells the two passes apart: in "one\r\n" line[1] is 'n', so the file is
        // still empty and the end is 0. In "two\r\n" line[1] is 'w', so the end is 5, the length
        // of the first line.
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), line[1] == 'n' ? 0u : 5u);
        Write(file, line);
        CloseHandle(file);
    }
    EXPECT_EQ(ReadAll("Log.txt"), "one\r\ntwo\r\n");

    // CREATE_ALWAYS on the existing file, named in another case, truncates it, so only "new"
    // remains of the two appended lines.
    file = OpenForWrite("log.TXT", CREATE_ALWAYS);
    Write(file, "new");
    CloseHandle(file);
    EXPECT_EQ(ReadAll("Log.txt"), "new");
    EXPECT_EQ(ReadAll("absent.txt"), "<none>");
    // Deleting by a different case succeeds. The second delete fails only because the file is
    // already gone.
    EXPECT_TRUE(DeleteFileA("LOG.txt"));
    EXPECT_FALSE(DeleteFileA("Log.txt"));
    EXPECT_EQ(PlatformTestOpenHandleCount(), handles);
}

// Without MOVEFILE_REPLACE_EXISTING an existing target is refused and keeps its bytes. With the
// flag, the source (matched here as "A.DAT") replaces it and no longer exists.
TEST_F(Files, MoveReplacesOnlyWhenAsked) {
    // CREATE_ALWAYS lets the helper make or overwrite a file alike.
    auto make = [&](const char *name, const char *text) {
        HANDLE f = OpenForWrite(name, CREATE_ALWAYS);
        Write(f, text);
        CloseHandle(f);
    };
    make("a.dat", "new");
    make("b.dat", "old");
    EXPECT_FALSE(MoveFileExA("a.dat", "b.dat", 0));
    EXPECT_EQ(ReadAll("b.dat"), "old");
    EXPECT_TRUE(MoveFileExA("A.DAT", "b.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadAll("b.dat"), "new");
    EXPECT_EQ(ReadAll("a.dat"), "<none>");
    // "a.dat" was moved away just before, so the replace flag cannot help: a missing source still
    // fails.
    EXPECT_FALSE(MoveFileExA("a.dat", "c.dat", MOVEFILE_REPLACE_EXISTING));
}

TEST_F(Files, AttributesOfWhatStandsAtAName) {
    // Stands up a regular file, a folder, a link to the file, a link to itself and a link to a
    // missing path. The table then checks the attributes each name reports, the folder by a
    // differently cased name.
    MakeFile("plain.dat", "x");
    std::filesystem::create_directory(root_ / "folder");
    std::filesystem::create_symlink("plain.dat", root_ / "to-plain");
    std::filesystem::create_symlink("loop", root_ / "loop");
    std::filesystem::create_symlink("nowhere/at/all", root_ / "dangling");
    const struct {
        const char *name;
        DWORD attributes;
    } cases[] = {
        {"plain.dat", FILE_ATTRIBUTE_NORMAL},    {"FOLDER", FILE_ATTRIBUTE_DIRECTORY},
        {"to-plain", FILE_ATTRIBUTE_NORMAL},  // a link that leads somewhere reads as its target
        {"loop", FILE_ATTRIBUTE_REPARSE_POINT},  {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
        {"absent.dat", INVALID_FILE_ATTRIBUTES}, {"absent/plain.dat", INVALID_FILE_ATTRIBUTES},
    };
    // The attributes are compared exactly, so FILE_ATTRIBUTE_NORMAL means no other bit may be set.
    // Streaming c.name labels whichever case fails.
    for (const auto &c : cases) EXPECT_EQ(GetFileAttributesA(c.name), c.attributes) << c.name;
}

TEST_F(Files, FlushesReachTheDiskInOrder) {
    // From here on, flushes, moves and folder syncs are recorded with host paths, so their order
    // can be checked below.
    PlatformTestRecordDiskSteps(true);
    HANDLE file = OpenForWrite("a.dat", CREATE_ALWAYS);
    Write(file, "new");
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    // The handle is closed, so the flush is refused.
    EXPECT_FALSE(FlushFileBuffers(file));  // stale
    HANDLE reading = CreateFileA("a.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(FlushFileBuffers(reading));  // nothing written through it
    CloseHandle(reading);
    EXPECT_TRUE(MoveFileExA("a.dat", "b.dat", MOVEFILE_WRITE_THROUGH));
    EXPECT_TRUE(MoveFileExA("b.dat", "c.dat", 0));
    std::vector<std::string> steps;
    // The expected list shows four things. The flush of a.dat is recorded. A refused flush records
    // nothing. A write-through move records its target and then the containing folder. A plain
    // move records only the move.
    for (const PlatformTestDiskStep &s : PlatformTestTakeDiskSteps()) steps.push_back(s.what + " " + s.path);
    const std::string here = root_.string();
    EXPECT_EQ(steps, (std::vector<std::string>{"flush " + here + "/a.dat", "move " + here + "/b.dat", "folder " + here,
                                               "move " + here + "/c.dat"}));
    // A disk error: the flush fails; on a write-through move the name has changed all the same.
    file = OpenForWrite("c.dat", OPEN_EXISTING);
    // Scripted so that the next flush fails and the one after succeeds, as the following pair of
    // calls expects.
    PlatformTestFailFlushes(0, 1);
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    PlatformTestFailFlushes(0, 1);
    // The scripted failure hits the write-through move's flush, so the call reports failure.
    EXPECT_FALSE(MoveFileExA("c.dat", "d.dat", MOVEFILE_WRITE_THROUGH));
    // Reading "new" at d.dat shows the rename still happened, and the bytes written before a.dat's
    // flush followed the file through a, b, c and d.
    EXPECT_EQ(ReadAll("d.dat"), "new");
    PlatformTestRecordDiskSteps(false);
}

TEST_F(Files, ReadSeekSizeAndTheReadCounter) {
    MakeFile("Data/nine.bin", "012345678");
    // The host file is "Data/nine.bin". Opening it with backslashes and upper case proves both
    // mappings.
    HANDLE file = CreateFileA("DATA\\NINE.BIN", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // `high` is preset to 99, so reading 0 afterwards proves GetFileSize wrote the high half.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 9u);
    EXPECT_EQ(high, 0u);
    // The counter is reset so the two ReadFile calls below are the only ones counted, including
    // the one that returns no bytes.
    PlatformTestResetReadFileCount();
    char buffer[8];
    DWORD got = 0;
    EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    // The pointer is at 6 and 8 bytes are asked of a 9-byte file, so only bytes 6 to 8 come back.
    ASSERT_TRUE(ReadFile(file, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 3u);  // a short read at the end is no failure
    EXPECT_EQ(std::string(buffer, got), "678");
    ASSERT_TRUE(ReadFile(file, buffer, 8, &got, nullptr));
    // At the end of the file a read still succeeds, with 0 bytes.
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(PlatformTestReadFileCount(), 2);
    // FILE_END with -2 on 9 bytes gives 7.
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 7u);
    // 7 - 20 would be negative, so the move is refused.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));  // opened for reading only
    CloseHandle(file);
    EXPECT_FALSE(ReadFile(file, buffer, 8, &got, nullptr));  // stale handle
    // A folder cannot be opened through CreateFileA here.
    EXPECT_EQ(CreateFileA("Data", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

// Each handle has a pointer of its own, moved by its reads and writes and by nothing else; a read
// at an offset moves it too.
TEST_F(Files, EachHandleKeepsItsOwnPointer) {
    MakeFile("ptr.bin", "0123456789");
    HANDLE reader = CreateFileA("ptr.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE writer =
        CreateFileA("ptr.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // The buffer holds 16 bytes, so a request must stay at or below that; every call here asks for
    // 8 or fewer.
    auto read = [](HANDLE file, DWORD bytes) {
        char buffer[16];
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(file, buffer, bytes, &got, nullptr));
        return std::string(buffer, got);
    };
    // A zero move from FILE_CURRENT reports the position without changing it.
    auto pointer = [](HANDLE file) { return SetFilePointer(file, 0, nullptr, FILE_CURRENT); };
    EXPECT_EQ(SetFilePointer(reader, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_EQ(read(writer, 3), "012");
    EXPECT_EQ(read(reader, 2), "45");
    // The writer is at 3 after reading "012", so "xy" overwrites bytes 3 and 4 and the file
    // becomes "012xy56789".
    Write(writer, "xy");
    EXPECT_EQ(pointer(writer), 5u);
    EXPECT_EQ(read(reader, 2), "67");
    EXPECT_EQ(SetFilePointer(reader, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(pointer(reader), 8u);  // a refused move leaves it
    // Past the end: a write there fills the gap with zeros; a read there gets nothing.
    EXPECT_EQ(SetFilePointer(writer, 2, nullptr, FILE_END), 12u);
    Write(writer, "Z");
    EXPECT_EQ(GetFileSize(writer, nullptr), 13u);
    EXPECT_EQ(read(writer, 4), "");
    // The reader is still at 8: it reads "89", the two zero-filled bytes and "Z", 5 bytes in all.
    EXPECT_EQ(read(reader, 8), std::string("89\0\0Z", 5));
    EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_BEGIN), 0u);
    // The reader sees "xy" at 3 and 4, so the writer's bytes are visible through another handle on
    // the same file.
    EXPECT_EQ(read(reader, 6), "012xy5");
    // A read at an offset starts there and leaves the pointer after what it read.
    OVERLAPPED at = {};
    // Offset 2 with 4 bytes gives "2xy5" and leaves the pointer at 2 + 4 = 6. The pointer it had
    // before the read plays no part.
    at.Offset = 2;
    char buffer[4];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(reader, buffer, 4, &got, &at));
    EXPECT_EQ(std::string(buffer, got), "2xy5");
    // InternalHigh receives the number of bytes transferred, the same as `got`.
    EXPECT_EQ(at.InternalHigh, 4u);
    EXPECT_EQ(pointer(reader), 6u);
    // From offset 11 only bytes 11 and 12 exist, so 2 of the 4 requested come back and the pointer
    // ends at 13.
    at.Offset = 11;
    ASSERT_TRUE(ReadFile(reader, buffer, 4, &got, &at));
    EXPECT_EQ(std::string(buffer, got), std::string("\0Z", 2));
    EXPECT_EQ(pointer(reader), 13u);
    CloseHandle(reader);
    CloseHandle(writer);
}

// Collects every name FindFirstFileA and FindNextFileA return, in the order they return them. When
// nothing matches there is no search handle, so FindClose is not called and the vector stays
// empty.
std::vector<std::string> Find(const std::string &pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST_F(Files, FindWithWildcardsIgnoringCase) {
    MakeFile("Set/a.txt", "1");
    MakeFile("Set/B.TXT", "22");
    MakeFile("Set/abc");
    MakeFile("Set/abd.bin");
    MakeFile("Set/x.y.txt");
    // The host name is made from the UTF-8 spelling. The plain literals in the patterns are the
    // execution set's bytes, which the ShiftJis test below expects to be Shift-JIS, so matching
    // crosses the conversion.
    MakeFile(Utf8(u8"Set/ソ.txt"), "sjis");
    std::filesystem::create_directory(root_ / "Set/Folder");
    using V = std::vector<std::string>;
    // The expected vectors are in case-insensitive byte order, so the platform must return names
    // in that order. "*.TXT" matches ".txt" and "x.y.txt", but not "abc", "abd.bin" or the folder.
    EXPECT_EQ(Find("set\\*.TXT"), (V{"a.txt", "B.TXT", "x.y.txt", "ソ.txt"}));
    // "?" matches exactly one character, so "abc" matches and "abd.bin" does not.
    EXPECT_EQ(Find("SET/ab?"), (V{"abc"}));
    EXPECT_EQ(Find("Set\\AB*"), (V{"abc", "abd.bin"}));
    EXPECT_EQ(Find("Set\\?.txt"), (V{"a.txt", "B.TXT", "ソ.txt"}));  // one character, one or two bytes
    // A bare "*" lists everything, including "." and "..", the subfolder and names without a dot.
    EXPECT_EQ(Find("Set\\*"), (V{".", "..", "a.txt", "abc", "abd.bin", "B.TXT", "Folder", "x.y.txt", "ソ.txt"}));
    // "*.*" also matches names without a dot, such as "abc" and "Folder", so its list equals that
    // of "*".
    EXPECT_EQ(Find("Set\\*.*"), Find("Set\\*"));
    EXPECT_EQ(Find("Set\\ソ*"), (V{"ソ.txt"}));
    EXPECT_EQ(Find("Set\\none*"), V{});
    // A missing folder yields no names rather than an error the helper would notice.
    EXPECT_EQ(Find("Missing\\*"), V{});

    WIN32_FIND_DATAA data;
    // An absolute path with a drive and a lower-case name reports the on-disk spelling "B.TXT". It
    // also reports the size 2 from "22" and a converted, nonzero write time.
    HANDLE find = FindFirstFileA((WindowsRoot() + "\\set\\b.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "B.TXT");
    EXPECT_EQ(data.nFileSizeLow, 2u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    // A pattern without wildcards matches one name only.
    EXPECT_FALSE(FindNextFileA(find, &data));
    FindClose(find);
    // A folder named without wildcards is found as itself, with the directory bit set.
    find = FindFirstFileA("Set\\folder", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
}

TEST_F(Files, TempFileIsCreatedEmptyInTheTempFolder) {
    // TMPDIR is saved before being pointed at the scratch root and restored at the end, or unset
    // if it was absent.
    const char *saved = std::getenv("TMPDIR");
    std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", root_.c_str(), 1);
    char dir[256];
    DWORD length = GetTempPathA(sizeof dir, dir);
    ASSERT_GT(length, 0u);
    // The temp path comes back as the Windows form of the scratch root with a trailing backslash.
    EXPECT_EQ(std::string(dir), WindowsRoot() + "\\");
    char name[MAX_PATH];
    UINT unique = GetTempFileNameA(dir, "tmp", 0, name);
    ASSERT_NE(unique, 0u);
    std::string n(name);
    // rfind at position 0 is a prefix test: the name must start with the folder followed by the
    // "tmp" prefix.
    EXPECT_EQ(n.rfind(WindowsRoot() + "\\tmp", 0), 0u) << n;
    EXPECT_EQ(n.substr(n.size() - 4), ".tmp");
    char second[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(dir, "tmp", 0, second), 0u);
    // The first file already exists, so the second call must choose another name.
    EXPECT_STRNE(name, second);
    EXPECT_EQ(ReadAll(name), "");
    EXPECT_TRUE(DeleteFileA(name));
    // Once deleted, the name is free again, and CREATE_NEW succeeds on it.
    HANDLE file = OpenForWrite(name, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // A folder that does not exist yields 0.
    EXPECT_EQ(GetTempFileNameA("C:\\no\\such\\folder", "tmp", 0, name), 0u);
    if (saved) setenv("TMPDIR", savedValue.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
