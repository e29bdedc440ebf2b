// Folder searches: FindFirstFileA / FindNextFileA / FindClose.
// The folder is read once at FindFirstFileA; entries come "." and ".." first (no ".." at the
// root), then by name ignoring case. Names that cannot be written in Shift-JIS are left out.
#include "platform/kernel32/fileinfo.h"
#include "platform/kernel32/kernel32.h"
#include "platform/out_of_memory.h"
#include "platform/kernel32/objects.h"
#include "platform/kernel32/paths.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace platform {
namespace {

// Holds the matches read and sorted at FindFirstFileA. next is the index of the entry
// FindNextFileA hands out; it starts at 1 because entry 0 is returned at once.
struct FindObject : KernelObject {
    FindObject() : KernelObject(ObjectKind::Find) {}
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the character at s[i] (two for a Shift-JIS pair).
size_t CharLength(std::string_view s, size_t i) {
    // A lead byte in the last position counts as one byte, so stepping by this length never passes
    // the end.
    return PlatformIsShiftJisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// '*' any run of characters, '?' one character; ASCII case ignored.
bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        std::string_view rest = pattern.substr(1);
        // Tries every split at a character boundary, from the empty one up to the whole name. For
        // "*.txt" against "a.TXT", the split at 0 fails and the split at 1 matches ".TXT" ignoring
        // case.
        for (size_t i = 0;; i += CharLength(name, i)) {
            if (Matches(rest, name.substr(i))) return true;
            // Stops only after the empty remainder has been tried, so a trailing '*' also matches
            // nothing.
            if (i >= name.size()) return false;
        }
    }
    if (name.empty()) return false;
    size_t p = CharLength(pattern, 0), n = CharLength(name, 0);
    // '?' takes a whole character, which is both bytes of a Shift-JIS pair.
    if (pattern[0] == '?') return Matches(pattern.substr(1), name.substr(n));
    // A single byte never matches one half of a pair.
    if (p != n) return false;
    for (size_t i = 0; i < p; ++i)
        if (Fold(pattern[i]) != Fold(name[i])) return false;
    return Matches(pattern.substr(p), name.substr(n));
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // "*.*" is the platform's "everything", also names without a dot.
    if (pattern == "*.*") return true;
    return Matches(pattern, name);
}

// Puts "." first and ".." second, then the other names by the unsigned bytes of their ASCII-folded
// form, so Shift-JIS names (lead 0x81 and up) come after ASCII ones. Names equal ignoring case
// fall back to strcmp, which keeps the order strict: "README" comes before "readme".
bool LessIgnoringCase(const WIN32_FIND_DATAA &a, const WIN32_FIND_DATAA &b) {
    auto rank = [](const char *name) { return std::strcmp(name, ".") == 0 ? 0 : std::strcmp(name, "..") == 0 ? 1 : 2; };
    int ra = rank(a.cFileName), rb = rank(b.cFileName);
    if (ra != rb) return ra < rb;
    for (size_t i = 0;; ++i) {
        char x = Fold(a.cFileName[i]), y = Fold(b.cFileName[i]);
        if (x != y || !x)
            return x != y ? static_cast<unsigned char>(x) < static_cast<unsigned char>(y)
                          : std::strcmp(a.cFileName, b.cFileName) < 0;
    }
}

// The last component of a Windows path and where it starts.
size_t LeafStart(std::string_view path) {
    // Walks by characters, so a Shift-JIS second byte that equals '\\' is not taken for a
    // separator. "C:\\data\\*.txt" gives 8, and "C:*.dat" gives 2.
    size_t start = 0;
    for (size_t i = 0; i < path.size(); i += CharLength(path, i))
        if (path[i] == '\\' || path[i] == '/' || (i == 1 && path[i] == ':')) start = i + 1;
    return start;
}

}  // namespace
}  // namespace platform

using namespace platform;

// Maps the folder part to a host folder and reads it whole. Names that fail Shift-JIS conversion,
// reach MAX_PATH bytes, miss the pattern or fail statx are skipped. With no match left, no handle
// is made; otherwise the sorted first entry goes to *data and the search is registered.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA *data) {
    return FailedAllocationAs<HANDLE>(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        if (!pattern || !data) return INVALID_HANDLE_VALUE;
        std::string_view full(pattern);
        size_t leafStart = LeafStart(full);
        std::string_view leaf = full.substr(leafStart);
        // A pattern ending in a separator has no leaf to match, so the search fails.
        if (leaf.empty()) return INVALID_HANDLE_VALUE;
        // "x" and "C:x" search the current folder.
        bool here = leafStart == 0 || (leafStart == 2 && full[1] == ':');
        if (leafStart == 2 && full[1] == ':' && full[0] != 'C' && full[0] != 'c')
            return INVALID_HANDLE_VALUE;  // only drive C exists
        // The folder keeps its trailing separator, as in "C:\\data\\".
        std::string folder = here ? std::string(".") : std::string(full.substr(0, leafStart));
        std::string host;
        if (!PlatformMapPath(folder.c_str(), &host)) return INVALID_HANDLE_VALUE;
        DIR *dir = opendir(host.c_str());
        if (!dir) return INVALID_HANDLE_VALUE;

        auto search = std::make_shared<FindObject>();
        while (dirent *entry = readdir(dir)) {
            std::string_view hostName(entry->d_name);
            // The host root is "/", and it has no ".." entry.
            if (hostName == ".." && host == "/") continue;
            std::string name;
            if (!PlatformUtf8ToShiftJis(hostName, &name) || name.size() >= MAX_PATH || !MatchesPattern(leaf, name))
                continue;
            struct statx sx;
            if (statx(dirfd(dir), entry->d_name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
                continue;
            WIN32_FIND_DATAA found{};
            found.dwFileAttributes = FileAttributesFromMode(sx.stx_mode);
            // Directories report a size of 0.
            uint64_t size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
            found.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            found.nFileSizeLow = static_cast<DWORD>(size);
            auto toFileTime = [](const statx_timestamp &t) {
                timespec ts{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
                return FileTimeFromHost(ts);
            };
            found.ftLastWriteTime = toFileTime(sx.stx_mtime);
            found.ftLastAccessTime = toFileTime(sx.stx_atime);
            // Not every file system keeps a birth time; the last write is the nearest fact then.
            found.ftCreationTime = (sx.stx_mask & STATX_BTIME) ? toFileTime(sx.stx_btime) : found.ftLastWriteTime;
            // found starts zeroed and the name is shorter than MAX_PATH, so cFileName stays
            // terminated.
            name.copy(found.cFileName, name.size());
            search->entries.push_back(found);
        }
        closedir(dir);
        if (search->entries.empty()) return INVALID_HANDLE_VALUE;
        std::sort(search->entries.begin(), search->entries.end(), LessIgnoringCase);
        *data = search->entries[0];
        search->next = 1;
        return RegisterObject(search);
    });
}

// Hands out the stored entries in order. Past the last one it returns FALSE, and the handle stays
// open until FindClose.
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA *data) {
    auto search = LookupObjectAs<FindObject>(find, ObjectKind::Find);
    if (!search || !data || search->next >= search->entries.size()) return FALSE;
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    // Only a search handle is accepted, so a file handle given here is refused and not closed.
    if (!LookupObjectAs<FindObject>(find, ObjectKind::Find)) return FALSE;
    return CloseHandle(find);
}
