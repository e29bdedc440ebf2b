// The temporary folder and unique temporary file names ("<prefix><hex>.tmp").
#include "platform/kernel32/kernel32.h"
#include "platform/out_of_memory.h"
#include "platform/kernel32/paths.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Each GetTempFileNameA call that picks its own number takes the next value, so calls in one
// process start from different seeds.
std::atomic<unsigned> g_nextUnique{0};

// With no buffer or too small a size, nothing is written and the size needed, terminator included,
// is returned; otherwise the length without it. Example: 7 characters with size 7 gives 8; size 8
// copies and gives 7.
DWORD CopyOut(const std::string &text, DWORD size, LPSTR buffer) {
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    const char *dir = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute host path; otherwise /tmp.
    std::string host = dir && *dir == '/' ? dir : "/tmp";
    std::string windows;
    // Zero signals failure when the host folder has no Windows form.
    if (!PlatformHostToWindowsPath(host, &windows)) return 0;
    if (windows.back() != '\\') windows += '\\';
    return CopyOut(windows, size, buffer);
}

UINT GetTempFileNameA(LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR name) {
    return FailedAllocationAs<UINT>(0, [&]() -> UINT {
        if (!dir || !name) return 0;
        std::string base(dir);
        // An empty dir stays empty, so the name then has no folder part.
        if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
        // At most three characters of the prefix are used.
        std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
        auto nameFor = [&](unsigned number) {
            char tail[16];
            // Only the low 16 bits are written, as uppercase hex without leading zeros; e.g.
            // 0x12345 gives "2345.tmp".
            std::snprintf(tail, sizeof tail, "%X.tmp", number & 0xFFFF);
            return base + pre + tail;
        };
        if (unique != 0) {
            // A given number only forms the name; nothing is created.
            std::string full = nameFor(unique);
            if (full.size() >= MAX_PATH) return 0;
            std::strcpy(name, full.c_str());
            return unique & 0xFFFF;
        }
        // Mixes the process id with the per-call counter, both wrapping in 32 bits, so processes
        // and calls sharing a folder start at different numbers.
        unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u + g_nextUnique.fetch_add(1) * 40503u;
        // Tries each of the 65536 values at most once, from the seed upward and wrapping at
        // 0xFFFF. Number 0 is skipped because a unique of 0 means pick a number.
        for (unsigned attempt = 0; attempt < 0x10000; ++attempt) {
            unsigned number = (seed + attempt) & 0xFFFF;
            if (number == 0) continue;
            std::string full = nameFor(number);
            if (full.size() >= MAX_PATH) return 0;
            HANDLE file =
                CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                if (GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES)
                    return 0;  // not a name clash: the folder is missing or unwritable
                continue;
            }
            CloseHandle(file);
            std::strcpy(name, full.c_str());
            return number;
        }
        return 0;
    });
}
