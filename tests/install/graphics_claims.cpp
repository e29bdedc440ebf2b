// What the header and the guide say of the graphics, text and 3D calls, checked one statement at
// a time by a program built from the installed library, as a program of its own would be. Each
// phase runs in a fresh process: graphics_claims PHASE, with PHASE one of pre (before and after
// the library runs), hw (the default device), sw (the software renderer), full (full screen) and
// no3d (KELMOR_NO_3D=1). Pixels are read from the frames a key script saves ("N save" for every
// keyboard read N), so run it headless with KELMOR_KEY_SCRIPT naming such a script. Prints a
// line a statement and exits 1 when any does not hold.
#include <kelmor/kelmor.h>

#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "claims.h"

// ---- files ----
static void Files() {
    // Writes every input picture to the current folder before any phase; each Bmp24 call takes
    // colours as 0xRRGGBB from a function of (x, y) with the top row first.
    Bmp24("red.bmp", 16, 16, [](int, int) { return 0xFF0000u; });
    // left half red, right half green
    Bmp24("halves.bmp", 32, 8, [](int x, int) { return x < 16 ? 0xFF0000u : 0x00FF00u; });
    // white with a black centre (the transparent colour)
    Bmp24("keyed.bmp", 16, 16, [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0u : 0xFFFFFFu; });
    // white, and an alpha companion: left half 0, right 255
    Bmp24("comp.bmp", 16, 16, [](int, int) { return 0xFFFFFFu; });
    // comp_a.bmp sits beside comp.bmp; the companion check expects its black left 8 columns to
    // make that half of comp see-through.
    Bmp24("comp_a.bmp", 16, 16, [](int x, int) { return x < 8 ? 0u : 0xFFFFFFu; });
    // 32-bit with alpha: top half alpha 0
    {
        // A hand-built TGA header: image type 2 in the third byte, width and height 16 as
        // little-endian pairs, 32 bits per pixel and a descriptor byte; pixels follow as
        // little-endian 0xAARRGGBB, and the top 8 rows have alpha 0.
        std::string t = std::string("\0\0\2", 3) + std::string(9, '\0') + LE(16, 2) + LE(16, 2) + "\x20\x28";
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t += LE(y < 8 ? 0x00FFFFFFu : 0xFFFFFFFFu, 4);
        std::ofstream("alpha.tga", std::ios::binary) << t;
    }
    // Text that is neither picture nor movie, for the check that such a file gives -1 and is named
    // in the log.
    std::ofstream("junk.bin") << "no picture and no movie";
    // four-colour quadrants
    Bmp24("quad.bmp", 16, 16,
          [](int x, int y) { return x < 8 ? (y < 8 ? 0xFF0000u : 0x0000FFu) : (y < 8 ? 0x00FF00u : 0xFFFF00u); });
}

// ChangeWindowMode and SelectHardwareRendering are set before InitLibrary, because once running,
// SelectHardwareRendering gives -1; a failed start exits with 2, apart from the 1 for failed
// checks.
static void Start(bool software, int window = 1) {
    ChangeWindowMode(window);
    SelectHardwareRendering(software ? 0 : 1);
    if (InitLibrary() != 0) {
        std::printf("InitLibrary failed\n");
        std::exit(2);
    }
}

// ---- phases ----
static void Pre() {
    // Every call here runs before any InitLibrary in this process, so each draw, graph, font and
    // model call is expected to fail.
    Check("H-pre-clear", ClearDrawTarget() == -1, "ClearDrawTarget before InitLibrary gives -1");
    Check("H-pre-clearscreen", ClearScreen() == -1, "ClearScreen before InitLibrary gives -1");
    Check("H-pre-present", PresentBackScreen() == -1, "PresentBackScreen before InitLibrary gives -1");
    Check("H-pre-blank", CreateBlankGraph(8, 8) == -1, "no graph before InitLibrary");
    Check("H-pre-font", CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0) == -1, "no font before InitLibrary");
    Check("H-pre-text", DrawFormattedText(0, 0, 0, "x") == -1, "DrawFormattedText before InitLibrary gives -1");
    Check("H-pre-draw", DrawGraphAt(0, 0, 1, 0) == -1, "no draw before InitLibrary");
    // The call gives 0, yet the size read after Start shows 640 x 480, so a mode set before the
    // start changes nothing.
    Check("H-pre-mode", ChangeScreenMode(800, 600, 32, 0, -1) == 0, "ChangeScreenMode before InitLibrary: 0");
    Check("H-pre-model", LoadModel("x.mqo") == -1, "no model before InitLibrary");
    Check("H-pre-selected", IsHardwareRenderingSelected() == 1, "IsHardwareRenderingSelected 1 by default");
    // Set to 0 only to read it back, then to 1 before the start.
    SetVSyncWait(0);
    Check("H-vsync", GetVSyncWait() == 0, "SetVSyncWait/GetVSyncWait");
    SetVSyncWait(1);
    Start(false);
    int w, h, b;
    GetScreenSettings(&w, &h, &b);
    Check("H-pre-mode-nothing", w == 640 && h == 480, "ChangeScreenMode before InitLibrary did nothing");
    EndLibrary();
    Check("H-after-end", ClearDrawTarget() == -1 && CreateBlankGraph(4, 4) == -1,
          "after EndLibrary nothing to clear and no graph");
}

// Runs the checks shared by the device and software phases on a running library; software picks
// the expectations that differ. Graphs, fonts and settings made early are used later, until the
// screen-mode change at the end releases them.
static void Common(bool software) {
    const bool hw = !software;
    Check("H-front-target", GetDrawTarget() == FRONT_PAGE, "the front screen is the target after InitLibrary");
    Check("H-select-after", SelectHardwareRendering(1) == -1, "SelectHardwareRendering after InitLibrary gives -1");
    Check("H-selected", IsHardwareRenderingSelected() == (software ? 0 : 1), "IsHardwareRenderingSelected");
    SetDrawTarget(BACK_PAGE);
    Check("H-back-target", GetDrawTarget() == BACK_PAGE, "SetDrawTarget(BACK_PAGE)");
    int w = 0, h = 0, b = 0;
    GetScreenSettings(&w, &h, &b);
    int dw, dh, db;
    GetDesktopSize(&dw, &dh, &db);
    // Bits are expected to be 16 on the software renderer and the desktop's depth on the device.
    Check("H-start-size", w == 640 && h == 480 && b == (software ? 16 : db),
          "a window starts 640 x 480 with the desktop's bits (16 on the software renderer)");
    Check("H-settings-null", GetScreenSettings(nullptr, nullptr, nullptr) == 0, "GetScreenSettings nulls");
    int ew, eh;
    Check("H-extent-screen", GetGraphExtent(BACK_PAGE, &ew, &eh) == 0 && ew == 640 && eh == 480,
          "GetGraphExtent gives the screen's size for BACK_PAGE");
    Check("H-extent-front", GetGraphExtent(FRONT_PAGE, &ew, &eh) == 0 && ew == 640, "and for FRONT_PAGE");

    uint32_t c = MakeScreenColour(255, 0, 0);
    int r, g, bb;
    SplitScreenColour(c, &r, &g, &bb);
    Check("H-colour-split", r == 255 && g == 0 && bb == 0, "SplitScreenColour undoes MakeScreenColour");
    Check("H-colour-null", SplitScreenColour(c, nullptr, nullptr, nullptr) == 0, "SplitScreenColour nulls");

    // bad handles
    const std::string before = Log();
    // The log is captured first and compared whole afterwards, so none of these four failures may
    // write to it; the bad font given to DrawTextWithFont, by contrast, must log.
    Check("H-bad-handle",
          DrawGraphAt(0, 0, 0x7654321, 0) == -1 && GetGraphSize(0x7654321, nullptr, nullptr) == -1 &&
              DestroyGraph(0x7654321) == -1 && FreeFontHandle(0x7654321) == -1,
          "a bad handle gives -1");
    Check("H-bad-handle-nolog", Log() == before, "... without a log line");
    Check("H-bad-font-log",
          DrawTextWithFont(0, 0, "a", c, 0x7654321, 0, 0) == -1 && LogHas("フォントハンドル値が異常です"),
          "DrawTextWithFont logs a bad font");
    // A graph made and destroyed at once: its handle must then fail to draw and read as invalid.
    int gone = CreateBlankGraph(4, 4);
    DestroyGraph(gone);
    Check("H-stale", DrawGraphAt(0, 0, gone, 0) == -1 && IsGraphHandleValid(gone) == 0, "a stale graph handle: -1");
    // null pointers
    Check("H-null-light", CreateDirectionalLight(nullptr) == -1, "CreateDirectionalLight(null) -1");
    Check("H-null-matrix",
          SetWorldMatrix(nullptr) == -1 && SetViewMatrix(nullptr) == -1 && SetProjectionMatrix(nullptr) == -1,
          "matrix setters refuse null");
    Check("H-null-div", OpenImageAsDivGraphs("red.bmp", 1, 1, 1, 8, 8, nullptr, 1) == -1, "div handles null -1");
    Check("H-null-open", OpenImageAsGraph(nullptr, 1) == -1, "OpenImageAsGraph(null) -1");
    // The default font (-1 for every setting), used by the null-text, measure and query checks
    // below.
    int font = CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0);
    Check("H-null-text",
          DrawTextWithFont(0, 0, nullptr, c, font, 0, 0) == 0 && DrawTextWithFont(0, 0, "", c, font, 0, 0) == 0,
          "a null or empty text draws nothing (0)");
    Check("H-null-measure", MeasureTextWithFont(nullptr, -1, font, 0) == -1, "MeasureTextWithFont(null) -1");
    Check("H-null-font-query", QueryFontHandle(nullptr, nullptr, nullptr, font) == 0, "QueryFontHandle nulls");
    Check("H-null-graph-size", GetGraphSize(CreateBlankGraph(3, 3), nullptr, nullptr) == 0, "GetGraphSize nulls");

    // fonts
    char face[256] = "";
    int size = 0, thick = 0;
    // Reads the default font's size and thickness back into size and thick; 16 and 6 are expected.
    QueryFontHandle(face, &size, &thick, font);
    Check("H-font-defaults", size == 16 && thick == 6, "font defaults size 16, thickness 6");
    int f2 = CreateFontToHandle("", 20, -1, -1, -1, -1, 0);
    Check("H-font-empty-face", f2 != -1, "face \"\" takes the default face");
    FreeFontHandle(f2);
    FreeFontHandle(font);
    std::vector<int> fonts;
    // Makes fonts of size 12 until one fails, stopping at 60, and expects exactly 38; all are
    // freed afterwards.
    for (int i = 0; i < 60; ++i) {
        int f = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0);
        if (f == -1) break;
        fonts.push_back(f);
    }
    Check("H-font-38", fonts.size() == 38, "a program can make 38 fonts");
    for (int f : fonts) FreeFontHandle(f);
    // With FONTTYPE_EDGE and an edge of 1, the limit falls between size 1022, which is made, and
    // 1023, which is refused.
    Check("H-font-1024",
          CreateFontToHandle(nullptr, 1023, -1, FONTTYPE_EDGE, -1, 1, 0) == -1 &&
              CreateFontToHandle(nullptr, 1022, -1, FONTTYPE_EDGE, -1, 1, 0) != -1,
          "a font taller than 1,024 px with its edges gives -1");
    // A 20-pixel font; wab, the width of "ab", is the reference for the measures that follow.
    font = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0);
    const int wab = MeasureTextWithFont("ab", -1, font, 0);
    Check("H-lf-room",
          MeasureTextWithFont("a\nb", -1, font, 0) == wab && MeasureTextWithFont("a\tb", -1, font, 0) == wab,
          "a line feed or tab takes no room");
    // A byteCount of 2 measures only the "ab" of "abcd".
    Check("H-measure-bytes", MeasureTextWithFont("abcd", 2, font, 0) == wab, "byteCount counts bytes");
    SetFontCharGap(5, font);
    // A gap of 5 must widen "ab" by at least 5 pixels; it is set back to 0 so later measures and
    // draws use no gap.
    Check("H-chargap", MeasureTextWithFont("ab", -1, font, 0) >= wab + 5, "SetFontCharGap adds pixels");
    SetFontCharGap(0, font);
    std::string longText(5000, 'x');
    Check("H-formatted-long", DrawFormattedText(0, 0, c, "%s", longText.c_str()) == 0, "long formatted text is cut");
    Check("H-screenlog", PrintScreenLog("hello %d", 1) == 0, "PrintScreenLog");

    // settings
    Check("H-blend-refuse", SetBlendMode(12, 0) == -1 && SetBlendMode(-1, 0) == -1, "SetBlendMode refuses 12 and -1");
    Check("H-blend-take", SetBlendMode(5, 0) == 0 && SetBlendMode(11, 0) == 0 && SetBlendMode(0, 0) == 0,
          "SetBlendMode takes 5 and 11");
    Check("H-filter", SetTextureFilterMode(3) == -1 && SetTextureFilterMode(2) == 0 && GetTextureFilterMode() == 2,
          "filter 0..2");
    SetTextureFilterMode(0);
    // 24 is refused and 16 is read back; 0 is restored afterwards.
    Check("H-colourbits", SetGraphColourBits(24) == -1 && SetGraphColourBits(16) == 0 && GetGraphColourBits() == 16,
          "graph colour bits 16/32/0");
    SetGraphColourBits(0);
    // Sizes must lie in 1..65536: a side of 0 or 65537 fails and logs, and 65536 by 1 is made and
    // then destroyed.
    Check("H-blank-range",
          CreateBlankGraph(0, 5) == -1 && CreateBlankGraph(65537, 1) == -1 && LogHas("in CreateBlankGraph"),
          "CreateBlankGraph refuses sizes outside 1..65536 with a log line");
    {
        int big = CreateBlankGraph(65536, 1);
        Check("H-blank-65536", big != -1, "CreateBlankGraph(65536, 1) is made");
        DestroyGraph(big);
    }
    // 0 and NaN are refused; the 1.0 that is taken stays set for the rest of the phase.
    Check("H-fov", SetPerspectiveFov(0.0f) == -1 && SetPerspectiveFov(NAN) == -1 && SetPerspectiveFov(1.0f) == 0,
          "SetPerspectiveFov 0 and NaN fail");
    Check("H-restore-null", SetRestoreCallback(nullptr) == 0, "SetRestoreCallback(null)");

    // loading
    Check("H-missing-file", OpenImageAsGraph("nothere.png", 1) == -1 && LogHas("nothere.png"),
          "a missing image: -1, the log names it");
    Check("H-junk-file", OpenImageAsGraph("junk.bin", 1) == -1 && LogHas("junk.bin"),
          "a file neither image nor movie: -1, the log names it");
    // red.bmp is read into memory and passed to MakeGraphFromMemory with a null alpha image.
    int mem = -1;
    {
        std::ifstream in("red.bmp", std::ios::binary);
        std::string img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        mem = MakeGraphFromMemory(img.data(), (int)img.size(), nullptr, 0, 0, 0);
    }
    Check("H-memory", mem != -1, "MakeGraphFromMemory with a null alpha");

    // ---- pixels ----
    ClearDrawTarget();
    // Each Shot reads the keyboard, presents the back screen and loads the frame the key script
    // saved for that read, so the pixel checks after it see what was drawn.
    Shot();
    Check("H-clear-black", Px(320, 240) == 0, "ClearDrawTarget fills black");
    // red.bmp is 16 by 16, so drawn at (100, 50) it covers x 100..115 and y 50..65; x 116 and x 99
    // lie just outside it.
    const int red = OpenImageAsGraph("red.bmp", 1);
    ClearDrawTarget();
    DrawGraphAt(100, 50, red, 0);
    Shot();
    Check("H-drawat", Px(100, 50) == 0xFF0000 && Px(115, 65) == 0xFF0000 && Px(116, 50) == 0 && Px(99, 50) == 0,
          "DrawGraphAt puts the top-left at (x, y)");
    ClearDrawTarget();
    // The clip's right edge of 108 is exclusive: column 107 is drawn and 108 is not; the clip goes
    // back to the full screen before the shot.
    SetDrawClipRect(0, 0, 108, 480);
    DrawGraphAt(100, 50, red, 0);
    SetDrawClipRect(0, 0, 640, 480);
    Shot();
    Check("H-clip", Px(107, 55) == 0xFF0000 && Px(108, 55) == 0, "SetDrawClipRect limits drawing");
    Check("H-invisible-draw", DrawGraphAt(-100, -100, red, 0) == 0, "a draw out of sight gives 0");

    // transparent key default black
    const int keyed = OpenImageAsGraph("keyed.bmp", 1);
    ClearDrawTarget();
    SetBlendMode(BLENDMODE_NONE, 0);
    DrawGraphAt(200, 200, red, 0);
    DrawGraphAt(200, 200, keyed, 1);
    Shot();
    Check("H-key-black", Px(208, 208) == 0xFF0000 && Px(201, 201) == 0xFFFFFF,
          "black is see-through by default with transparent 1");
    // see-through stays out in every mode
    bool allModes = true;
    // Modes 0 to 4 and 9 each draw keyed over red at parameter 255; for any mode whose black
    // centre covers the red, the pixel is printed.
    for (int mode : {0, 1, 2, 3, 4, 9}) {
        ClearDrawTarget();
        SetBlendMode(BLENDMODE_NONE, 0);
        DrawGraphAt(200, 200, red, 0);
        SetBlendMode(mode, 255);
        DrawGraphAt(200, 200, keyed, 1);
        SetBlendMode(BLENDMODE_NONE, 0);
        Shot();
        if (Px(208, 208) != 0xFF0000) {
            allModes = false;
            std::printf("   mode %d: %06x\n", mode, Px(208, 208));
        }
    }
    Check("H-seethrough-modes", allModes, "see-through pixels stay out in every mode");

    // alpha companion
    const int comp = OpenImageAsGraph("comp.bmp", 1);
    ClearDrawTarget();
    DrawGraphAt(300, 100, comp, 1);
    Shot();
    Check("H-companion", Px(302, 105) == 0 && Px(312, 105) == 0xFFFFFF, "name_a is taken as alpha");
    // alpha.tga's top 8 rows have alpha 0: at (305, 102) the black background shows, and at (305,
    // 112) white.
    const int alpha = OpenImageAsGraph("alpha.tga", 1);
    ClearDrawTarget();
    DrawGraphAt(300, 100, alpha, 1);
    Shot();
    Check("H-alpha", Px(305, 102) == 0 && Px(305, 112) == 0xFFFFFF,
          "an image's alpha is see-through with transparent 1");

    // turn and mirror
    const int halves = OpenImageAsGraph("halves.bmp", 1);
    // LoadGraphFile's third argument, 1, is the turn flag; halves is red on its left 16 columns
    // and green on its right, so a mirrored copy at x 10 shows green at x 12 and red at x 40.
    const int turned = LoadGraphFile("halves.bmp", 0, 1, 0);
    ClearDrawTarget();
    DrawGraphAt(10, 300, turned, 0);
    DrawGraphMirrored(10, 320, halves, 0);
    Shot();
    Check("H-turn", Px(12, 302) == 0x00FF00 && Px(40, 302) == 0xFF0000, "LoadGraphFile turn 1 mirrors");
    Check("H-mirrored", Px(12, 322) == 0x00FF00 && Px(40, 322) == 0xFF0000, "DrawGraphMirrored mirrors");
    ClearDrawTarget();
    // Takes the 8 by 8 rectangle at (16, 0) of halves, all green, to x 10..17 and y 300..307, so x
    // 18 and y 308 stay black.
    DrawGraphPart(10, 300, 16, 0, 8, 8, halves, 0, 0);
    // Stretches the 32-pixel-wide halves across x 100..164, twice its width, so red ends near x
    // 132: 130 is red, 134 green, and 164 itself is not drawn.
    DrawGraphStretched(100, 300, 164, 316, halves, 0);
    Shot();
    Check("H-part", Px(12, 302) == 0x00FF00 && Px(17, 302) == 0x00FF00 && Px(18, 302) == 0 && Px(12, 308) == 0,
          "DrawGraphPart draws the rectangle (sx, sy, w, h)");
    Check("H-stretched", Px(130, 310) == 0xFF0000 && Px(134, 310) == 0x00FF00 && Px(164, 310) == 0,
          "DrawGraphStretched fills (x1, y1)-(x2, y2)");
    // rotation: clockwise for a positive angle
    ClearDrawTarget();
    // A quarter turn clockwise about (400, 300) at scale 1 moves the red left half above the point
    // and the green right half below it.
    DrawGraphRotated(400, 300, 1.0, M_PI / 2, halves, 0, 0);
    Shot();
    Check("H-rotated-clockwise", Px(400, 310) == 0x00FF00 && Px(400, 290) == 0xFF0000,
          "DrawGraphRotated turns clockwise, centred on the point");
    // corners: TL, TR, BR, BL
    const int quad = OpenImageAsGraph("quad.bmp", 1);
    ClearDrawTarget();
    // Corners run top-left, top-right, bottom-right, bottom-left round a 32-pixel square, so
    // quad's red, green, yellow and blue quadrants land at the matching corners.
    DrawGraphCorners(500, 100, 532, 100, 532, 132, 500, 132, quad, 0);
    Shot();
    Check("H-corners",
          Px(505, 105) == 0xFF0000 && Px(527, 105) == 0x00FF00 && Px(527, 127) == 0xFFFF00 && Px(505, 127) == 0x0000FF,
          "DrawGraphCorners: top-left, top-right, bottom-right, bottom-left");

    // blend modes
    struct {
        int mode, param;
        uint32_t expect;
        const char *what;
    } blends[] = {
        {BLENDMODE_NONE, 0, 0x404040, "NONE copies"},
        {BLENDMODE_ALPHA, 128, 0x608060, "ALPHA mixes by the parameter"},
        {BLENDMODE_ADD, 255, 0x40C040, "ADD adds"},
        {BLENDMODE_SUB, 255, 0x004000, "SUB subtracts"},
        {BLENDMODE_MUL, 255, 0x204020, "MUL multiplies"},
        {5, 255, 0x40C040, "5 adds as ADD (nothing on the software renderer)"},
        {6, 0, 0x404040, "6 copies as NONE (nothing on the software renderer)"},
        {8, 255, 0x808080, "8 keeps the target"},
        {10, 128, 0x608060, "10 mixes the graph's inverted colour by the parameter"},
        {11, 255, 0x204020, "11 multiplies as MUL"},
        {BLENDMODE_ALPHA, 300, 0x404040, "a parameter above 255 is clamped"},
    };
    // Both 16 by 16 graphs are made drawable so FillGraphColour can fill them; drawable mode is
    // turned off right after.
    SetDrawableGraphMode(1);
    const int grey = CreateBlankGraph(16, 16);
    const int light = CreateBlankGraph(16, 16);
    SetDrawableGraphMode(0);
    FillGraphColour(grey, 0x40, 0x40, 0x40, 255);
    FillGraphColour(light, 0x80, 0x80, 0x80, 255);
    uint32_t target = 0;
    {
        // Builds the target pixel once just to measure it: light, then light added again with
        // brightness on green only; then grey is drawn alone so its drawn value can be measured.
        ClearDrawTarget();
        DrawGraphAt(50, 400, light, 0);
        SetBlendMode(BLENDMODE_ADD, 255);
        SetBrightnessRGB(0, 0x7F, 0);
        DrawGraphAt(50, 400, light, 0);
        SetBrightnessRGB(255, 255, 255);
        SetBlendMode(BLENDMODE_NONE, 0);
        Shot();
        target = Px(55, 405);
        ClearDrawTarget();
        DrawGraphAt(50, 400, grey, 0);
        Shot();
    }
    // The blue channel of the drawn grey serves as src for all three channels, since the grey is
    // filled with 0x40 in each channel.
    const int src = (int)(Px(55, 405) & 255);
    // Applies f to each 8-bit channel of target and clamps the result to 0..255; for a subtraction
    // with src 0x40 and p 255, a channel of 0x80 gives 0x80 - 0x40 = 0x40.
    auto per = [&](auto f) {
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8) {
            int v = f((int)((target >> sh) & 255));
            out |= (uint32_t)std::max(0, std::min(255, v)) << sh;
        }
        return out;
    };
    // Each row redraws the same target, draws grey over it with that row's mode and parameter, and
    // compares the shot with an expectation built from the measured target and src.
    for (auto &bl : blends) {
        ClearDrawTarget();
        SetBlendMode(BLENDMODE_NONE, 0);
        DrawGraphAt(50, 400, light, 0);
        // The target: 0x80 grey with more green.
        SetBlendMode(BLENDMODE_ADD, 255);
        SetBrightnessRGB(0, 0x7F, 0);
        DrawGraphAt(50, 400, light, 0);
        SetBrightnessRGB(255, 255, 255);
        SetBlendMode(bl.mode, bl.param);
        DrawGraphAt(50, 400, grey, 0);
        SetBlendMode(BLENDMODE_NONE, 0);
        Shot();
        // expectations computed from target (0x80, 0xFF, 0x80) and source 0x40
        uint32_t t = Px(55, 405);
        // The parameter is clamped to 255, so with 300 the alpha mix gives d*0 + src*255/255 =
        // src, or 0x404040.
        const int p = std::min(255, bl.param);
        uint32_t e = bl.expect;
        switch (bl.mode) {
        case 0: e = per([&](int) { return src; }); break;
        case 6: e = software ? target : per([&](int) { return src; }); break;
        // Mixes the target with the inverted source, 255 - src, by p; with p 128 and src 0x40, a
        // target channel of 0x80 gives (128*127 + 191*128)/255 = 159.
        case 10: e = per([&](int d) { return (d * (255 - p) + (255 - src) * p) / 255; }); break;
        case 1: e = per([&](int d) { return (d * (255 - p) + src * p) / 255; }); break;
        // clang-format off
        case 5: if (software) { e = target; break; } [[fallthrough]];
        case 2: e = per([&](int d) { return d + src * p / 255; }); break;
        case 3: e = per([&](int d) { return d - src * p / 255; }); break;
        case 4: case 11: e = per([&](int d) { return d * src / 255; }); break;
        // clang-format on
        case 8: e = target; break;
        }
        // Each channel may differ by 10 on the software renderer and 6 on the device; the pair is
        // printed only when the check fails.
        Check("H-blend", Near(t, e, software ? 10 : 6), bl.what);
        if (!Near(t, e, software ? 10 : 6)) std::printf("   got %06x want %06x\n", t, e);
    }
    // INVERT: multiplied with the target's inverted colour; the software renderer draws nothing
    ClearDrawTarget();
    // Light is drawn over light with INVERT: near 0x404040 on the device, and the untouched
    // 0x808080 on the software renderer.
    DrawGraphAt(50, 400, light, 0);
    SetBlendMode(BLENDMODE_INVERT, 255);
    DrawGraphAt(50, 400, light, 0);
    SetBlendMode(BLENDMODE_NONE, 0);
    Shot();
    Check("H-invert", software ? Near(Px(55, 405), 0x808080, 6) : Near(Px(55, 405), 0x404040, 3),
          "INVERT (nothing on the software renderer)");
    // brightness
    ClearDrawTarget();
    // Brightness (255, 128, 0) on the 0x80 light is expected near (0x80, 0x40, 0x00).
    SetBrightnessRGB(255, 128, 0);
    DrawGraphAt(50, 400, light, 0);
    SetBrightnessRGB(255, 255, 255);
    Shot();
    Check("H-bright", Near(Px(55, 405), 0x804000, 6), "SetBrightnessRGB multiplies");
    // reset
    SetBlendMode(BLENDMODE_ADD, 100);
    SetBrightnessRGB(10, 10, 10);
    ResetDrawSettings();
    ClearDrawTarget();
    DrawGraphAt(50, 400, light, 0);
    Shot();
    Check("H-reset", Near(Px(55, 405), 0x808080, 6), "ResetDrawSettings resets blend and brightness");

    // drawable graph as a target, fill, sub graph, screen copy
    SetDrawableGraphMode(1);
    // canvas is 32 by 32 and drawable; it is filled blue and gets red in its top-left 16 by 16
    // before the sub graph is taken.
    const int canvas = CreateBlankGraph(32, 32);
    SetDrawableGraphMode(0);
    Check("H-fill", FillGraphColour(canvas, 0, 0, 255, 255) == 0, "FillGraphColour fills a drawable graph");
    Check("H-target-graph", SetDrawTarget(canvas) == 0, "a drawable graph is a draw target");
    DrawGraphAt(0, 0, red, 0);
    SetDrawTarget(BACK_PAGE);
    // sub is the 16 by 16 rectangle at (16, 16) of canvas, the blue part the red graph did not
    // cover.
    const int sub = CreateSubGraph(16, 16, 16, 16, canvas);
    ClearDrawTarget();
    DrawGraphAt(0, 100, canvas, 0);
    DrawGraphAt(100, 0, sub, 0);
    Shot();
    Check("H-draw-into", Px(5, 105) == 0xFF0000 && Px(20, 120) == 0x0000FF, "draws into a drawable graph");
    Check("H-sub", Px(105, 5) == 0x0000FF, "a sub graph shows its parent's rectangle");
    // Refilling the parent green shows through sub without sub being made again.
    FillGraphColour(canvas, 0, 255, 0, 255);
    ClearDrawTarget();
    DrawGraphAt(100, 0, sub, 0);
    Shot();
    Check("H-sub-shares", Px(105, 5) == 0x00FF00, "a sub graph shares its parent's pixels");
    const int plain = CreateBlankGraph(8, 8);
    // plain is not drawable: the fill is expected to fail on the device and to succeed on the
    // software renderer.
    Check("H-fill-plain", FillGraphColour(plain, 1, 2, 3, 255) == (hw ? -1 : 0),
          "FillGraphColour on another graph: -1 on the 3D device, filled on the software renderer");
    ClearDrawTarget();
    DrawGraphAt(0, 0, red, 0);
    // Copies the screen's (0, 0)-(32, 32) into the 32 by 32 canvas: red in its top-left 16 by 16
    // and black elsewhere, hence red at (205, 5) and black at (220, 20).
    GetDrawScreenGraph(0, 0, 32, 32, canvas);
    ClearDrawTarget();
    DrawGraphAt(200, 0, canvas, 0);
    Shot();
    Check("H-screen-graph", Px(205, 5) == 0xFF0000 && Px(220, 20) == 0, "GetDrawScreenGraph copies the rectangle");
    // (32, 0)-(0, 32) runs right to left, (0, 0)-(16, 16) is smaller than canvas, and (620,
    // 0)-(652, 32) runs past the 640-pixel width.
    Check("H-screen-graph-limits",
          GetDrawScreenGraph(32, 0, 0, 32, canvas) == -1 && GetDrawScreenGraph(0, 0, 16, 16, canvas) == -1 &&
              GetDrawScreenGraph(620, 0, 652, 32, canvas) == -1,
          "GetDrawScreenGraph: a rectangle right to left, of another size than the graph, or past the target gives -1");
    // blank graph alpha
    SetBlankGraphAlpha(1);
    Check("H-blank-alpha-get", GetBlankGraphAlpha() == 1, "SetBlankGraphAlpha/Get");
    SetBlankGraphAlpha(0);
    // drawable mode loses alpha, companion, and on the 3D device the transparent colour
    SetDrawableGraphMode(1);
    // Images loaded in drawable mode: expected to lose the TGA's alpha and the _a companion, and
    // on the device the black transparent colour as well.
    const int dAlpha = OpenImageAsGraph("alpha.tga", 1);
    const int dComp = OpenImageAsGraph("comp.bmp", 1);
    const int dKeyed = OpenImageAsGraph("keyed.bmp", 1);
    SetDrawableGraphMode(0);
    ClearDrawTarget();
    DrawGraphAt(300, 100, dAlpha, 1);
    DrawGraphAt(300, 200, dComp, 1);
    DrawGraphAt(400, 200, red, 0);
    DrawGraphAt(400, 200, dKeyed, 1);
    Shot();
    Check("H-drawable-alpha", Px(305, 102) == 0xFFFFFF, "a drawable graph draws without its alpha channel");
    Check("H-drawable-comp", Px(302, 205) == 0xFFFFFF, "... and without its _a companion");
    Check("H-drawable-key", hw ? Px(408, 208) == 0 : Px(408, 208) == 0xFF0000,
          "... on the 3D device without its transparent colour (the software renderer keeps it)");
    // blend graph none
    Check("H-blendgraph-none", SetBlendGraph(-1, 0, 0) == 0, "SetBlendGraph(-1) none");

    // text draws; a line feed draws nothing
    ClearDrawTarget();
    const uint32_t white = MakeScreenColour(255, 255, 255);
    // A text of only line feeds and a tab; the 60 by 30 box from its top-left must stay black.
    DrawTextWithFont(0, 200, "\n\t\n", white, font, 0, 0);
    Shot();
    bool none = true;
    for (int y = 200; y < 230; ++y)
        for (int x = 0; x < 60; ++x)
            if (Px(x, y)) none = false;
    Check("H-lf-draws-nothing", none, "a line feed or tab draws nothing");
    ClearDrawTarget();
    DrawTextWithFont(0, 200, "A", white, font, 0, 0);
    Shot();
    bool some = false;
    for (int y = 200; y < 230; ++y)
        for (int x = 0; x < 30; ++x)
            if (Px(x, y)) some = true;
    Check("H-text-draws", some, "DrawTextWithFont draws at its top-left");

    // lights
    const VEC3 down{0, -1, 0};
    int made = 0;
    // The first light is counted, then lights are made until one fails, stopping at 10000; 4095
    // are expected, and the failure must log CreateLight.
    int firstLight = CreateDirectionalLight(&down);
    if (firstLight != -1) ++made;
    while (made < 10000 && CreateDirectionalLight(&down) != -1) ++made;
    Check("H-lights", made == 4095 && LogHas("CreateLight"), "a program can make 4,095 lights; the next logs");
    // Deleting one light frees room for exactly one more; DeleteAllLights then clears the rest.
    Check("H-delete-light", DeleteLight(firstLight) == 0 && CreateDirectionalLight(&down) != -1,
          "DeleteLight frees one");
    DeleteAllLights();
    Check("H-lighting", EnableLighting(1) == 0 && EnableLighting(0) == 0, "EnableLighting");
    Check("H-viewport", SetDrawAreaViewport(0, 0, 320, 240) == 0, "SetDrawAreaViewport");
    Check("H-camera", ResetTargetCamera(640, 480) == 0, "ResetTargetCamera");

    // screen modes
    Check("H-mode-keep", ChangeScreenMode(800, -1, -1, 0, -1) == 0, "-1 keeps a value");
    // After width 800 with -1 for the height, the size must read 800 by 480.
    GetScreenSettings(&w, &h, &b);
    Check("H-mode-keep2", w == 800 && h == 480, "... the height stayed");
    // force 1 rebuilds with every value kept, which releases red and font and makes FRONT_PAGE the
    // target, as the next check shows.
    Check("H-mode-force", ChangeScreenMode(-1, -1, -1, 1, -1) == 0, "force rebuilds");
    Check("H-mode-releases",
          IsGraphHandleValid(red) == 0 && IsValidFontHandle(font) == 0 && GetDrawTarget() == FRONT_PAGE,
          "a mode change releases the graphs and fonts and makes FRONT_PAGE the target");
    // Back to 640 by 480 before checking that 24 bits are refused.
    ChangeScreenMode(640, 480, -1, 0, -1);
    Check("H-mode-refuse", ChangeScreenMode(640, 480, 24, 0, -1) == -1, "24 bits refused");
}

static void Full() {
    // Window mode 0 is full screen: it must start at 640 x 480 in 16 bits; then, after
    // SetEmulation320(1) and a new start, 320 x 240 must be accepted.
    Start(false, 0);
    int w, h, b;
    GetScreenSettings(&w, &h, &b);
    Check("H-full-16", w == 640 && h == 480 && b == 16 && IsFullScreen() == 1, "full screen starts 640 x 480 16-bit");
    EndLibrary();
    SetEmulation320(1);
    Start(false, 0);
    Check("H-320", ChangeScreenMode(320, 240, -1, 0, -1) == 0, "320 x 240");
    EndLibrary();
}

static void Software() {
    Start(true);
    Common(true);
    // LoadModel must fail on the software renderer, and the log must name the model's file.
    Check("H-model-sw", LoadModel("any.mqo") == -1, "LoadModel on the software renderer: -1");
    Check("H-model-sw-log", LogHas("any.mqo"), "... and the log names the model");
    EndLibrary();
}

static void No3D() {
    // Set in this process before InitLibrary: the selection still reads 1, yet a plain graph fills
    // as on the software renderer, and the window takes the desktop's bits.
    setenv("KELMOR_NO_3D", "1", 1);
    Start(false);
    Check("H-no3d-selected", IsHardwareRenderingSelected() == 1, "KELMOR_NO_3D=1: IsHardwareRenderingSelected stays 1");
    SetDrawTarget(BACK_PAGE);
    const int plain = CreateBlankGraph(8, 8);
    Check("H-no3d-software", FillGraphColour(plain, 1, 2, 3, 255) == 0, "... and the software renderer draws");
    int w = 0, h = 0, b = 0, dw = 0, dh = 0, db = 0;
    GetScreenSettings(&w, &h, &b);
    GetDesktopSize(&dw, &dh, &db);
    Check("H-no3d-bits", b == db, "KELMOR_NO_3D=1: a window has the desktop's colour bits");
    EndLibrary();
}

int main(int argc, char **argv) {
    // The phase comes from the first argument, hw when there is none; Files always runs first, and
    // an unknown phase checks nothing, printing 0 checked and exiting 0.
    g_phase = argc > 1 ? argv[1] : "hw";
    Files();
    if (g_phase == "pre") Pre();
    else if (g_phase == "hw") {
        Start(false);
        Common(false);
        EndLibrary();
    } else if (g_phase == "sw") Software();
    else if (g_phase == "full") Full();
    else if (g_phase == "no3d") No3D();
    std::printf("%s: %d checked, %d failed\n", g_phase.c_str(), g_checked, g_failed);
    return g_failed ? 1 : 0;
}
