#include "game/frame/game_file.h"

#include <string>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/paths.h"

FILE *OpenGameFile(const char *path, const char *mode)
{
    if (path == nullptr || mode == nullptr) return nullptr;
    return PlatformOpenFile(path, mode);
}

bool ReplaceGameFile(const char *path, const void *bytes, size_t size)
{
    if (path == nullptr || (bytes == nullptr && size != 0) || size > 0xFFFFFFFFu) return false;
    const std::string temp = std::string(path) + ".new";
    HANDLE f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    // The new bytes reach the disk before the name points at them, and the name before the call
    // returns, so a power cut leaves the old file or the new one, never an empty one.
    DWORD written = 0;
    bool stored = WriteFile(f, bytes, (DWORD)size, &written, nullptr) && written == size && FlushFileBuffers(f);
    stored = CloseHandle(f) && stored;
    if (!stored || !MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}
