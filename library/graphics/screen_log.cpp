// The on-screen log's lines, their layout and scrolling, and their drawing.
#include "library/graphics/screen_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/base/sjis.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/text_draw.h"
#include "library/graphics/text_link.h"

namespace {

// Formatted text longer than 1023 bytes is cut short by vsnprintf, which still ends it with a zero
// inside the buffer.
constexpr int kFormatBufferBytes = 1024;

// Before the display is set up the log lays out for the default 640 x 480 screen.
void ScreenSize(int *w, int *h) {
    // The real size counts only when both sides are above zero; otherwise both fall back to the
    // default together.
    bool known = g_graphics.screenSetup.width > 0 && g_graphics.screenSetup.height > 0;
    *w = known ? g_graphics.screenSetup.width : 640;
    *h = known ? g_graphics.screenSetup.height : 480;
}

int VisibleLines() {
    int w, h;
    ScreenSize(&w, &h);
    // The lines that fit top to bottom at the font size, capped at kScreenLogLines: 480 / 16 gives
    // 30. A font size of 0 gives 0 lines, so nothing is drawn.
    int n = g_graphics.screenLog.fontSize > 0 ? h / g_graphics.screenLog.fontSize : 0;
    return n < kScreenLogLines ? n : kScreenLogLines;
}

void EnsureScreenLogFont() {
    SCREENLOG &s = g_graphics.screenLog;
    // Runs only while fontMissing is set, which happens at setup or when the font system deletes
    // the font, so a deleted font is made again on its next use.
    if (!s.fontMissing || g_textLink.createFont == nullptr) return;
    s.font = g_textLink.createFont(nullptr, s.fontSize, 4, 1, -1, -1, 0);
    s.fontMissing = 0;
    // The font system gets the address of fontMissing so that deleting the font sets the flag and
    // the next use here makes a new one.
    if (g_textLink.attachDeleteFlag) g_textLink.attachDeleteFlag(s.font, &s.fontMissing);
}

void NewScreenLogLine() {
    SCREENLOG &s = g_graphics.screenLog;
    // While a visible line is free below, the cursor moves down. Otherwise every line moves up
    // one, the oldest is dropped, and the bottom line is reused.
    if (s.currentLine + 1 < VisibleLines()) {
        ++s.currentLine;
    } else {
        for (int i = 1; i <= s.currentLine; ++i) std::memcpy(s.lines[i - 1], s.lines[i], kScreenLogLineBytes);
    }
    std::memset(s.lines[s.currentLine], 0, kScreenLogLineBytes);
    s.column = 0;
    s.pixelWidth = 0;
}

int AddScreenLogChar(const unsigned char *p) {
    SCREENLOG &s = g_graphics.screenLog;
    // A lead byte followed by a nonzero byte makes one two-byte character. A lead byte at the end
    // of the string is taken alone, so the copy below never reads past the terminator.
    bool lead = g_textLink.isLeadByte ? g_textLink.isLeadByte(p, 1) != 0 : IsShiftJisLeadByte(p[0]);
    int length = lead && p[1] != 0 ? 2 : 1;
    // A line holds at most 254 bytes plus its terminator. Column 253 with a two-byte character
    // reaches 255, so a new line starts without measuring.
    if (s.column + length >= kScreenLogLineBytes) {
        NewScreenLogLine();
    } else {
        int w, h;
        ScreenSize(&w, &h);
        char one[3] = {(char)p[0], length == 2 ? (char)p[1] : (char)0, 0};
        int width = MeasureTextWithFont(one, length, s.font, 0);
        if (width < 0) width = 0;
        // Wraps when the character would reach the screen's width. At 630 pixels used, a 12-pixel
        // character gives 642 ≥ 640, so it goes on the next line.
        if (s.pixelWidth + width >= w) NewScreenLogLine();
        s.pixelWidth += width;
    }
    std::memcpy(s.lines[s.currentLine] + s.column, p, (size_t)length);
    s.column += length;
    // The terminator written after each character keeps the line a C string, so it can be drawn at
    // any time.
    s.lines[s.currentLine][s.column] = 0;
    return length;
}

}  // namespace

int SetupScreenLog() {
    if (g_graphics.deviceState.directDraw == nullptr || GetMainWindow() == nullptr) return -1;
    SCREENLOG &s = g_graphics.screenLog;
    // A second call changes nothing, so lines that are already written stay.
    if (s.setUp) return 0;
    s.setUp = 1;
    s.fontSize = 16;
    s.font = -1;
    s.fontMissing = 1;
    EnsureScreenLogFont();
    s.used = 0;
    s.tabWidth = 4;
    s.currentLine = 0;
    s.column = 0;
    s.pixelWidth = 0;
    std::memset(s.lines, 0, sizeof s.lines);
    return 0;
}

int AddScreenLogText(const char *text) {
    if (text == nullptr) return 0;
    // Text that arrives before setup starts the setup. If the setup fails, the text is dropped and
    // 0 is still returned.
    if (!g_graphics.screenLog.setUp && SetupScreenLog() != 0) return 0;
    EnsureScreenLogFont();
    const auto *p = (const unsigned char *)text;
    while (*p != 0) {
        // clang-format off
        switch (*p) {
        // A tab becomes tabWidth spaces. The listed control codes and '?' are skipped. Anything
        // else, two-byte characters included, advances by the byte count AddScreenLogChar returns.
        case 9:
            for (int i = 0; i < g_graphics.screenLog.tabWidth; ++i) AddScreenLogChar((const unsigned char *)" ");
            ++p;
            break;
        case 10:
            NewScreenLogLine();
            ++p;
            break;
        case 7: case 8: case 11: case 12: case 13: case '?':
            ++p;
            break;
        default:
            p += AddScreenLogChar(p);
            break;
        }
        // clang-format on
    }
    return 0;
}

int ClearScreenLog() {
    SCREENLOG &s = g_graphics.screenLog;
    std::memset(s.lines, 0, sizeof s.lines);
    s.currentLine = 0;
    s.column = 0;
    s.pixelWidth = 0;
    return 0;
}

int PrintScreenLog(const char *format, ...) {
    if (!format) return -1;
    char text[kFormatBufferBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Only formatted printing sets used, and the frame show draws the log over the screen only
    // after that.
    g_graphics.screenLog.used = 1;
    AddScreenLogText(text);
    return 0;
}

int DrawScreenLog() {
    if (!g_graphics.screenLog.setUp && SetupScreenLog() != 0) return 0;
    EnsureScreenLogFont();
    int n = VisibleLines();
    for (int i = 0; i < n; ++i)
        DrawTextWithFont(0, i * g_graphics.screenLog.fontSize, g_graphics.screenLog.lines[i],
                         MakeScreenColour(255, 255, 255), g_graphics.screenLog.font, MakeScreenColour(0, 0, 0), 0);
    return 0;
}

int GetScreenLogUsed() { return g_graphics.screenLog.used; }

int EndScreenLog() {
    SCREENLOG &s = g_graphics.screenLog;
    // A font is freed only while it still exists. When fontMissing is set, the font system has
    // already deleted it.
    if (s.font != -1 && !s.fontMissing && g_textLink.freeFont) g_textLink.freeFont(s.font);
    s.font = -1;
    s.fontMissing = 1;
    return 0;
}
