// Path mapping and name conversion (see paths.h).
#include "platform/kernel32/paths.h"
#include "platform/kernel32/codepage.h"
#include "platform/kernel32/standard_descriptors.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Both separators are accepted, so "a/b" and "a\b" split the same way.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits at "\" and "/", stepping over two-byte characters (whose trail byte may be 0x5C).
std::vector<std::string> SplitShiftJis(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // A lead byte takes the next byte with it, so a trail byte of 0x5C stays inside the name.
        // A lead byte that ends the path is kept alone.
        if (PlatformIsShiftJisLead(c) && i + 1 < path.size()) {
            current += path[i];
            current += path[++i];
        } else if (IsSeparator(path[i])) {
            // Doubled or trailing separators add no empty component: "a\\b\" gives {"a","b"}.
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current += path[i];
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

std::vector<std::string> SplitHost(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Empty pieces are skipped, so "/home/a/" gives {"home","a"}.
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool CurrentHostDirectory(std::string *out) {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE while the buffer is too small. The buffer doubles until the path
    // fits, and any other error gives up.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
    *out = buffer.data();
    return true;
}

// Avoids "//" at the root: Join("/", "x") is "/x".
std::string Join(const std::string &dir, const std::string &name) { return dir == "/" ? "/" + name : dir + "/" + name; }

// The entry of `dir` named `name`: exactly when present, else the first (in byte order)
// equal ignoring case; empty when none.
std::string ResolveEntry(const std::string &dir, const std::string &name) {
    struct stat st;
    // lstat counts a dangling link as present, so a name that exists exactly is never replaced by
    // another entry.
    if (lstat(Join(dir, name).c_str(), &st) == 0) return name;
    DIR *d = opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent *entry = readdir(d)) {
        std::string_view candidate(entry->d_name);
        // Among several case-insensitive matches the byte-wise smallest wins, so the choice does
        // not depend on readdir order.
        if (PlatformSameNameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    closedir(d);
    return best;
}

// ASCII is the same bytes in Shift-JIS and UTF-8: most names are, and need no converter.
bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

bool PlatformShiftJisToUtf8(std::string_view sjis, std::string *utf8) {
    // Skips the converter for names that are pure ASCII.
    if (IsAscii(sjis)) {
        utf8->assign(sjis);
        return true;
    }
    return PlatformConvertText("UTF-8", "CP932", sjis, utf8);
}

bool PlatformUtf8ToShiftJis(std::string_view utf8, std::string *sjis) {
    if (IsAscii(utf8)) {
        sjis->assign(utf8);
        return true;
    }
    return PlatformConvertText("CP932", "UTF-8", utf8, sjis);
}

bool PlatformSameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A–Z are folded. Bytes of 0x80 and above must match exactly, so multibyte characters
        // are never altered.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

namespace {

// The folded host components of a Windows path (UTF-8), and that path as written; false when it
// has no host counterpart.
bool MapAsWritten(const char *windowsPath, std::vector<std::string> *parts, std::string *written) {
    // Done at the start already; named here so that every program that opens a file links it.
    PlatformOpenClosedStandardDescriptors();
    if (!windowsPath || !*windowsPath) return false;
    std::string_view path(windowsPath);
    // A path starting "\\" or "//" is a UNC name and does not map.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return false;  // UNC name
    bool absolute = false;
    if (path.size() >= 2 && path[1] == ':') {
        // A drive letter is accepted only when it is C or c.
        if (path[0] != 'C' && path[0] != 'c') return false;
        path.remove_prefix(2);
    }
    // "C:foo" stays relative and "C:\foo" is absolute.
    if (!path.empty() && IsSeparator(path[0])) absolute = true;

    parts->clear();
    if (!absolute) {
        std::string cwd;
        // A relative path starts from the current directory's components.
        if (!CurrentHostDirectory(&cwd)) return false;
        *parts = SplitHost(cwd);
    }
    for (const std::string &part : SplitShiftJis(path)) {
        if (part == ".") continue;
        if (part == "..") {
            // ".." at the root stays there: "\..\a" gives "/a".
            if (!parts->empty()) parts->pop_back();
            continue;
        }
        std::string converted;
        // Conversion happens after the split, so the split still sees the raw Shift-JIS bytes.
        if (!PlatformShiftJisToUtf8(part, &converted)) return false;
        parts->push_back(std::move(converted));
    }
    *written = "/";
    // Components {"home","a"} give "/home/a". No components gives "/".
    for (const std::string &part : *parts) *written = Join(*written, part);
    return true;
}

}  // namespace

bool PlatformMapPathAsWritten(const char *windowsPath, std::string *hostPath) {
    std::vector<std::string> parts;
    return MapAsWritten(windowsPath, &parts, hostPath);
}

bool PlatformMapPath(const char *windowsPath, std::string *hostPath) {
    std::vector<std::string> parts;
    std::string resolved;
    if (!MapAsWritten(windowsPath, &parts, &resolved)) return false;
    struct stat st;
    if (lstat(resolved.c_str(), &st) == 0) {
        // Spelled as on disk: the usual case, one look-up.
        *hostPath = std::move(resolved);
        return true;
    }
    resolved = "/";
    bool parentExists = true;
    // Each component is resolved against the folder built so far.
    for (const std::string &part : parts) {
        std::string name = parentExists ? ResolveEntry(resolved, part) : std::string();
        if (name.empty()) {
            // Once a folder is missing, later components are not looked up and keep their written
            // spelling.
            parentExists = false;
            name = part;
        }
        resolved = Join(resolved, name);
    }
    *hostPath = std::move(resolved);
    return true;
}

bool PlatformHostToWindowsPath(std::string_view hostPath, std::string *windowsPath) {
    std::string out = "C:";
    std::vector<std::string> parts = SplitHost(hostPath);
    // An empty host path maps to "C:\". "/home/a" maps to "C:\home\a".
    if (parts.empty()) out += '\\';
    for (const std::string &part : parts) {
        std::string converted;
        if (!PlatformUtf8ToShiftJis(part, &converted)) return false;
        out += '\\';
        out += converted;
    }
    *windowsPath = std::move(out);
    return true;
}

FILE *PlatformOpenFile(const char *windowsPath, const char *mode) {
    std::string host;
    // A null mode or a path with no host counterpart returns null before fopen is called.
    if (!mode || !PlatformMapPath(windowsPath, &host)) return nullptr;
    return std::fopen(host.c_str(), mode);
}
