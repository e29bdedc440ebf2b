// The on-screen log: a small scrolling text console drawn over the frame.
#pragma once

#include <kelmor/kelmor.h>

#include <cstdint>

constexpr int kScreenLogLines = 80;
constexpr int kScreenLogLineBytes = 255;

struct SCREENLOG {
    int32_t setUp;
    int32_t font;         // -1 when none
    int32_t fontMissing;  // set to 1 by the font system when it deletes the font
    int32_t fontSize;
    int32_t tabWidth;
    char lines[kScreenLogLines][kScreenLogLineBytes];
    int32_t currentLine, column, pixelWidth;
    int32_t used;
};

// 0; -1 without the graphics system's DirectDraw object or the main window.
int SetupScreenLog();
int AddScreenLogText(const char *text);
// Empties every line; the next text starts at the top-left again.
int ClearScreenLog();
int DrawScreenLog();
int GetScreenLogUsed();
// Shut-down: the log's font goes, the lines stay.
int EndScreenLog();
