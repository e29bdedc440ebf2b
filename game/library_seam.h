// The game's one way past Kelmor's public header. The game calls the library through
// kelmor/kelmor.h; the few names below are not in it, and this is the one game file that
// includes their headers (tests/layering.sh fails a build where another does). Each name, where
// the game uses it and why it is not a public call:
#pragma once

#include "kelmor/kelmor.h"

// ElapsedMs (library/base/timer.h), in MeasureRefreshRateWith: milliseconds between two
// GetMillisecondCount reads across the 31-bit wrap, the library's own rule for its clock.
#include "library/base/timer.h"

// PathCharLength (library/base/pathchar.h), in sjis_text.h, hud.cpp and enemy_programs_run.cpp:
// the length of one Shift-JIS character, so that a cut text never splits a two-byte one. The
// library steps its paths with it; the game's texts step the same way.
#include "library/base/pathchar.h"

// ClearScreenLog (library/graphics/screen_log.h), in game_input.cpp: the game's screen-log line
// takes the place of the one before; the public header only adds lines (PrintScreenLog).
#include "library/graphics/screen_log.h"

// The platform's own calls, as a Windows build takes them from its system headers: the
// full-screen question before start-up (MessageBoxW, game_entry.cpp) and the save's replace
// (CreateFileA, WriteFile, FlushFileBuffers, MoveFileExA, DeleteFileA, GetFileAttributesA,
// game_file.cpp). PlatformOpenFile (platform/kernel32/paths.h) is fopen over the stand-in's
// Windows path mapping, which the game's own files take as the library's do.
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/paths.h"
#include "platform/user32/user32.h"
