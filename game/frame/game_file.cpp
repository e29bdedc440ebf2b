#include "game/frame/game_file.h"

#include <cstdio>
#include <string>

#include "game/frame/game_input.h"
#include "game/library_seam.h"

FILE *OpenGameFile(const char *path, const char *mode)
{
    if (path == nullptr || mode == nullptr) return nullptr;
    return PlatformOpenFile(path, mode);
}

ReplaceResult ReplaceGameFile(const char *path, const void *bytes, size_t size)
{
    if (path == nullptr || (bytes == nullptr && size != 0) || size > 0xFFFFFFFFu) return REPLACE_NOT_DONE;
    const std::string temp = std::string(path) + ".new";
    // A sibling an earlier end left behind is taken away, never written through: were it a link
    // (to the file itself, or to any other), the bytes would land where it points. The new file
    // is made here, and refused if anything stands at its name again.
    DeleteFileA(temp.c_str());
    HANDLE f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return REPLACE_NOT_DONE;
    // The new bytes reach the disk before the name points at them, and the name before the call
    // returns, so a power cut leaves the old file or the new one, never an empty one.
    DWORD written = 0;
    bool stored = WriteFile(f, bytes, (DWORD)size, &written, nullptr) && written == size && FlushFileBuffers(f);
    stored = CloseHandle(f) && stored;
    if (stored && MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return REPLACE_DONE;
    // A move that failed after the rename (the folder's flush) leaves no sibling: the new file is
    // the one at the path.
    if (stored && GetFileAttributesA(temp.c_str()) == INVALID_FILE_ATTRIBUTES) return REPLACE_UNFLUSHED;
    DeleteFileA(temp.c_str());
    return REPLACE_NOT_DONE;
}

bool GameFileExists(const char *path) { return path != nullptr && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void ReportGameFile(const char *path, const char *what, const char *who)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s in %s", path, what, who);
    WriteLogFmt("%s", line);
    GamePrintScreenLog(line);
}

void ReportReplace(ReplaceResult result, const char *path, const char *keptWhat, const char *who)
{
    // Short enough for one row of the screen log over the 640-pixel screen: a second row would
    // fall over the HUD in the screen's top-left corner.
    char what[192];
    if (result == REPLACE_NOT_DONE) std::snprintf(what, sizeof what, "書き込めず、%sのまま", keptWhat);
    else if (result == REPLACE_UNFLUSHED) std::snprintf(what, sizeof what, "置き換えたがフォルダー未保存");
    else return;
    ReportGameFile(path, what, who);
}
