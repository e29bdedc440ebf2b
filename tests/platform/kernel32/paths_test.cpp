// The path mapping: drive, separators, case-insensitive components, Shift-JIS names.
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/paths.h"
#include "scratch.h"

namespace {

// Every test gets a fresh, current scratch folder, so relative Windows paths resolve inside it.
class PathMapping : public ScratchFolder {};

TEST_F(PathMapping, TableOfWindowsPaths) {
    MakeFile("Data/Sub/File.TXT", "x");
    MakeFile(Utf8(u8"ソフト/名前.txt"), "y");
    // "dup" and "DUP" both exist. "twins\\Dup" matches neither exactly and resolves to "DUP"
    // because 'D' (0x44) sorts before 'd' (0x64).
    MakeFile("twins/dup");
    MakeFile("twins/DUP");
    const std::string host = root_.string();
    const std::string win = WindowsRoot();
    const std::string noDrive = win.substr(2);
    // The table covers several path forms. Doubled separators collapse, and "." and ".." resolve.
    // A lower-case or missing drive still maps. "C:data" is taken against the current folder. ".."
    // cannot climb above "C:\" and stops at "/". Missing components keep their spelling.
    struct Case {
        std::string windows;
        std::string expected;  // host path, UTF-8
    } cases[] = {
        {"Data\\Sub\\File.TXT", host + "/Data/Sub/File.TXT"},
        {"data\\sub\\file.txt", host + "/Data/Sub/File.TXT"},
        {"DATA/SUB/FILE.TXT", host + "/Data/Sub/File.TXT"},
        {"data/Sub\\\\file.txt", host + "/Data/Sub/File.TXT"},
        {".\\data\\..\\DATA\\.\\sub\\file.txt", host + "/Data/Sub/File.TXT"},
        {win + "\\DATA\\SUB\\FILE.TXT", host + "/Data/Sub/File.TXT"},
        {"c:" + noDrive + "/data/sub/file.txt", host + "/Data/Sub/File.TXT"},
        {noDrive + "\\Data\\Sub\\File.TXT", host + "/Data/Sub/File.TXT"},
        {"C:data\\sub", host + "/Data/Sub"},
        // "ソ" carries 0x5C as its trail byte: not a separator.
        {"ソフト\\名前.TXT", host + Utf8(u8"/ソフト/名前.txt")},
        // A new leaf keeps its spelling; existing folders are resolved.
        // Several spellings and none exact: the first in byte order, every time.
        {"twins\\Dup", host + "/twins/DUP"},
        {"twins\\dup", host + "/twins/dup"},
        {"DATA\\New.Txt", host + "/Data/New.Txt"},
        {"missing\\DATA\\x", host + "/missing/DATA/x"},
        {"C:\\", "/"},
        {"C:\\..\\..", "/"},
    };
    for (const Case &c : cases) {
        std::string mapped;
        // ASSERT stops the loop at the first path that is refused.
        ASSERT_TRUE(PlatformMapPath(c.windows.c_str(), &mapped)) << c.windows;
        EXPECT_EQ(mapped, c.expected) << c.windows;
    }
    // Refused paths: an empty path, another drive letter and network shares in either separator
    // style.
    for (const char *refused : {"", "D:\\data", "\\\\server\\share\\x", "//server/share"}) {
        std::string mapped;
        EXPECT_FALSE(PlatformMapPath(refused, &mapped)) << refused;
    }
}

TEST_F(PathMapping, CurrentDirectoryIsDriveCWithBackslashes) {
    MakeFile(Utf8(u8"ソフト/a.txt"));
    char buffer[MAX_PATH];
    const std::string win = WindowsRoot();
    // When the path fits, the length without the terminator comes back.
    ASSERT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), win.size());
    EXPECT_EQ(std::string(buffer), win);
    // A buffer of exactly win.size() has no room for the terminator, so the call returns the size
    // needed including it: win.size() + 1.
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(win.size()), buffer), win.size() + 1);

    ASSERT_TRUE(SetCurrentDirectoryA("ソフト"));
    ASSERT_NE(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(std::string(buffer), win + "\\ソフト");  // Shift-JIS again on the way back
    // The relative "A.TXT" now resolves inside the new current folder, case-insensitively.
    EXPECT_NE(GetFileAttributesA("A.TXT"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    // A change made past the platform's calls is seen at the next ask, both ways.
    std::filesystem::current_path(root_ / Utf8(u8"ソフト"));
    ASSERT_NE(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(std::string(buffer), win + "\\ソフト");
    std::filesystem::current_path(root_);
    ASSERT_NE(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(std::string(buffer), win);
    // The failed change leaves the root current, which the next line relies on to find "ソフト".
    EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
    EXPECT_EQ(GetFileAttributesA("ソフト") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

// PlatformOpenFile maps the name like CreateFileA and opens it through stdio. A refused path
// yields nullptr.
TEST_F(PathMapping, StdioWrapperUsesTheSameMapping) {
    MakeFile("DataForWork/doust.bin", "abc");
    FILE *file = PlatformOpenFile("dataforwork\\DOUST.BIN", "rb");
    ASSERT_NE(file, nullptr);
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, 3, file), 3u);
    EXPECT_STREQ(bytes, "abc");
    std::fclose(file);
    EXPECT_EQ(PlatformOpenFile("D:\\x", "rb"), nullptr);
}

TEST(ShiftJis, NamesRoundTrip) {
    // The plain literal must hold Shift-JIS bytes, since converting it must give the UTF-8
    // spelling and converting back must give the same bytes.
    const std::string sjis = "表示ソフト.png";
    std::string utf8, back;
    ASSERT_TRUE(PlatformShiftJisToUtf8(sjis, &utf8));
    EXPECT_EQ(utf8, Utf8(u8"表示ソフト.png"));
    ASSERT_TRUE(PlatformUtf8ToShiftJis(utf8, &back));
    EXPECT_EQ(back, sjis);
    EXPECT_FALSE(PlatformShiftJisToUtf8("\x81", &utf8));  // a lone lead byte
}

}  // namespace
