// Every file the game opens itself (key bindings, map grids, the save) goes through here, so
// its Windows-shaped names ("DataForWork\\doust.bin") reach the host through the library's
// own path mapping.
#pragma once

#include <cstdio>

// fopen over the path mapping; null when the file does not open or the path does not map.
FILE *OpenGameFile(const char *path, const char *mode);

// What a replace left at the path.
enum ReplaceResult {
    REPLACE_NOT_DONE = -1, // the old file as it was (or none)
    REPLACE_DONE = 0,      // the new bytes, their name on the disk
    REPLACE_UNFLUSHED = 1, // the new bytes, but their folder's flush failed: a power cut now may
                           // yet bring the old file back
};
// Writes the whole of `bytes` to `path` through a sibling file that then replaces it, each step
// on the disk before the next, so a failed or short write or a power cut leaves the old file as
// it was. The sibling ("PATH.new") is a new file of its own: whatever an earlier end left at its
// name, a link included, is removed first, never followed.
ReplaceResult ReplaceGameFile(const char *path, const void *bytes, size_t size);
// One log and screen-log line on what a failed replace left on the disk ("FILE: ... in WHO"), short
// enough for one row of the screen log; nothing for REPLACE_DONE. `keptWhat` names the old file's
// content for the player.
void ReportReplace(ReplaceResult result, const char *path, const char *keptWhat, const char *who);
// One line "PATH: WHAT in WHO" in the log and on the screen log: a file the game sets aside or
// could not write, told to the player as well as to the log.
void ReportGameFile(const char *path, const char *what, const char *who);
// True when something stands at the path, whether or not it opens.
bool GameFileExists(const char *path);
