// Path arithmetic: full, split and relative paths over Shift-JIS text, and the temporary file.
#include "library/base/path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FullCase {
    const char *path, *dir;
    bool unc;
    int result;
    const char *full;
};

// Rows to note: three ".." steps from "C:\x\y" stop at the drive root, giving "C:\a". A doubled
// separator is refused with -1. "E:a" is rooted at drive E, not joined to dir. Forward slashes
// become backslashes and a trailing separator is dropped. A UNC path is refused by BuildFullPath
// but kept by BuildFullPathUnc, where ".." removes "share".
TEST(Path, BuildFullPathCases) {
    // "\x83\x5c" is a Shift-JIS character whose second byte is the separator's byte.
    const FullCase cases[] = {
        {"..\\a", "C:\\x\\y", false, 0, "C:\\x\\a"},
        {"..\\..\\..\\a", "C:\\x\\y", false, 0, "C:\\a"},
        {"a\\\\b", "C:\\x", false, -1, ""},
        {"\\a\\b", "D:\\x\\y", false, 0, "D:\\a\\b"},
        {"E:\\a\\.\\b", "C:\\x", false, 0, "E:\\a\\b"},
        {"E:a", "C:\\x", false, 0, "E:\\a"},
        {"a/b/", "C:\\x\\", false, 0, "C:\\x\\a\\b"},
        {"", "C:\\x", false, 0, "C:\\x"},
        {"\x83\x5c\\b", "C:\\x", false, 0, "C:\\x\\\x83\x5c\\b"},
        {"..\\\x83\x5c", "C:\\\x83\x5c", false, 0, "C:\\\x83\x5c"},
        {"\\\\srv\\share\\f", "C:\\x", true, 0, "\\\\srv\\share\\f"},
        {"\\\\srv\\share\\f", "C:\\x", false, -1, ""},
        {"//srv/share/../f", "C:\\x", true, 0, "\\\\srv\\f"},
    };
    for (const FullCase &c : cases) {
        char out[PATH_BUFFER_SIZE] = {};
        int r = c.unc ? BuildFullPathUnc(c.path, out, c.dir) : BuildFullPath(c.path, out, c.dir);
        EXPECT_EQ(r, c.result) << c.path;
        // The output is compared only on success, since a failed call gives no expected text.
        if (r == 0) { EXPECT_STREQ(out, c.full) << c.path; }
    }
    char out[PATH_BUFFER_SIZE];
    // A null path yields dir as given, trailing separator included.
    EXPECT_EQ(BuildFullPath(nullptr, out, "C:\\x\\"), 0);
    EXPECT_STREQ(out, "C:\\x\\");
    std::string longPath(2000, 'a');
    // A 2000-byte path is expected to be refused with -1.
    EXPECT_EQ(BuildFullPath(longPath.c_str(), out, "C:\\x"), -1);
}

// SplitFilePath puts the part after the last real separator in name and the rest, without its
// trailing separator, in folder. With no separator, folder becomes empty. folder may be null, and
// a drive colon also splits.
TEST(Path, SplitAndTakeComponents) {
    char name[PATH_BUFFER_SIZE], folder[PATH_BUFFER_SIZE];
    SplitFilePath("C:\\g\\m\\t.png", name, folder);
    EXPECT_STREQ(name, "t.png");
    EXPECT_STREQ(folder, "C:\\g\\m");
    SplitFilePath("t.png", name, folder);
    EXPECT_STREQ(name, "t.png");
    EXPECT_STREQ(folder, "");
    SplitFilePath("a\\\x95\x5c.txt", name, folder);  // 表.txt: the trail byte is not a separator
    EXPECT_STREQ(name, "\x95\x5c.txt");
    EXPECT_STREQ(folder, "a");
    SplitFilePath("C:x", name, nullptr);
    EXPECT_STREQ(name, "x");

    char out[PATH_BUFFER_SIZE];
    // The return value is the byte count taken: 2 for "C:", 5 for the two separators plus "srv".
    EXPECT_EQ(TakeRootComponent("C:\\g", out), 2);
    EXPECT_STREQ(out, "C:");
    EXPECT_EQ(TakeRootComponent("\\\\srv\\share", out), 5);
    EXPECT_STREQ(out, "\\\\srv");
    // The two-byte character counts as one, so the component stops at the real separator after 3
    // bytes.
    EXPECT_EQ(TakePathComponent("\x83\x5cz\\y", out), 3);
    EXPECT_STREQ(out, "\x83\x5cz");
    EXPECT_EQ(TakePathComponent("", out), 0);
}

// A base on another drive returns the path unchanged. A base with a trailing separator acts like
// one without.
TEST(Path, RelativePathCases) {
    const struct {
        const char *path, *base, *relative;
    } cases[] = {
        {"C:\\g\\m\\t.png", "C:\\g\\m", "t.png"},
        {"C:\\g\\m\\t.png", "C:\\g\\n", "..\\m\\t.png"},
        {"C:\\g\\m\\t.png", "D:\\g", "C:\\g\\m\\t.png"},
        {"C:\\g\\t.png", "C:\\g\\m", "..\\t.png"},  // an empty folder rest gives no doubled separator
        {"C:\\g\\m\\x\\t.png", "C:\\g\\m\\", "x\\t.png"},
        {"C:\\t.png", "C:\\a\\b", "..\\..\\t.png"},
    };
    for (const auto &c : cases) {
        char out[PATH_BUFFER_SIZE];
        EXPECT_EQ(BuildRelativePath(c.path, c.base, out), 0) << c.path;
        EXPECT_STREQ(out, c.relative) << c.path << " against " << c.base;
        // The result leads back to the path.
        char back[PATH_BUFFER_SIZE];
        // Only relative results (second byte not ':') are resolved back against base; the
        // cross-drive row returned an absolute path.
        if (c.relative[1] != ':') {
            ASSERT_EQ(BuildFullPath(out, back, c.base), 0);
            EXPECT_STREQ(back, c.path);
        }
    }
}

// The handle is closed and the file reopened, to show the 3 written bytes reached the file; it is
// then deleted.
TEST(Path, TemporaryFileIsEmptyWritableAndFull) {
    char path[MAX_PATH] = {};
    HANDLE file = OpenNewTempFile(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(path[1], ':');
    EXPECT_EQ(path[2], '\\');
    EXPECT_NE(std::string(path).find("tmp"), std::string::npos);
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    CloseHandle(file);
    HANDLE again =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(again, nullptr), 3u);
    CloseHandle(again);
    EXPECT_TRUE(DeleteFileA(path));
}

}  // namespace
