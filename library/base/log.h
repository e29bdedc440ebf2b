// The library's log: "Log.txt" in the start directory (Shift-JIS text, CR LF line ends, a
// millisecond stamp and tab indentation at each line start), copied to the debugger output.
// The file is opened and closed for every write, so it is complete after a crash.
#pragma once

#include <kelmor/kelmor.h>

// Deletes and re-creates "Log.txt" empty in the current directory and restarts the stamps.
// Called once by start-up, while the current directory is the start directory. Returns 1.
int StartLogFile();
// Start-up's instead, when another copy of the program is running: that copy's "Log.txt" is left
// as it is, and the lines go to the debugger output alone. Returns 1.
int StartLogBesideRunningCopy();

// The start directory (Windows-shaped path) the log file lives in; start-up stores it here and
// reads it back. Null or "" clears it, which stops the log.
void SetLogStartDirectory(const char *directory);
// "" while not set.
const char *GetLogStartDirectory();
