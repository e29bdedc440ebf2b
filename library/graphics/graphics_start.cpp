// The graphics system's start and end: the display device or the software screen, then the
// draw settings, the software tables and the fonts; and what the other graphics modules read
// of the display once it is up.
#include "library/base/library.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graph_bridge.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/mask.h"
#include "library/graphics/memimg.h"
#include "library/graphics/render_state.h"
#include "library/graphics/shader_pack.h"
#include "library/graphics/state3d.h"

// Constant-initialised: nothing run before main can see the draw settings still unset.
constinit GRAPHICSSYSTEM g_graphics = [] {
    GRAPHICSSYSTEM g{};
    g.drawState = InitialDrawState();
    return g;
}();

namespace {

void PublishDisplay() {
    const SCREENSETUP &s = g_graphics.screenSetup;
    const DEVICESTATE &d = g_graphics.deviceState;
    const DEVICEFORMATS &f = g_graphics.deviceFormats;
    GRAPHBRIDGE &b = g_graphics.graphBridge;
    b.started = 1;
    b.direct3D = s.direct3D;
    b.device = s.direct3D ? d.device : nullptr;
    b.screenWidth = s.width;
    b.screenHeight = s.height;
    b.screenBits = s.bits;
    b.maxTextureSize = d.maxTextureSize;
    b.squareOnly = (d.caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
    // clang-format off
    const D3DFORMAT formats[GRAPHFMT_COUNT] = {
        f.colour16, f.colour32, f.alpha16, f.alpha32, f.alphaTest16, f.alphaTest32, f.dxt[0],
        f.dxt[1],   f.dxt[2],   f.dxt[3],  f.dxt[4],  f.drawTarget16, f.drawTarget32, f.alphaDrawTarget32};
    for (int i = 0; i < GRAPHFMT_COUNT; ++i) b.textureFormats[i] = s.direct3D ? formats[i] : D3DFMT_UNKNOWN;
    g_graphics.memImgState.screenColourBits = s.bits;
}

void WithdrawDisplay() {
    GRAPHBRIDGE &b = g_graphics.graphBridge;
    b.started = 0;
    b.direct3D = 0;
    b.device = nullptr;
    b.screenWidth = b.screenHeight = b.screenBits = 0;
    b.maxTextureSize = 0;
    b.squareOnly = 0;
    for (D3DFORMAT &format : b.textureFormats) format = D3DFMT_UNKNOWN;
}

void DropMemImg(MEMIMG *image) {
    if (IsMemImgValid(image)) ReleaseMemImg(image);
}

}  // namespace

int StartGraphics() {
    SCREENSETUP &s = g_graphics.screenSetup;
    if (s.initialised) return 0;
    g_graphics.graphs.count = 0;
    g_graphics.graphs.usedEnd = 0;
    if (s.width == 0) s.width = 640;
    if (s.height == 0) s.height = 480;
    if (s.bits == 0) s.bits = 16;

    if (SetupDisplayDevice() == -1) {
        // What the set-up got before failing (the DirectDraw object, the module, a changed
        // mode) goes with it.
        ReleaseDisplayDevice();
        ShutdownGraphics();
        return -1;
    }
    // clang-format on
    s.initialised = 1;
    PublishDisplay();
    // Draw-state blocks that name graph handles take the graph's first texture.
    g_graphics.renderState.graphTexture = GraphFirstTexture;
    if (s.direct3D) {
        RestoreDeviceStates();
    } else if (CreateSoftwareScreen() == -1) {
        // A screen too large for the memory left fails the start as a device that cannot be made
        // does: the mode change falls back to the mode before.
        ShutdownGraphics();
        return -1;
    }
    ResetDrawSettings();
    // The software kernels' tables (a megabyte) are built at the first software draw that reads
    // them: a program on the device never pages them in.
    StartFontSystem();
    return 0;
}

int ShutdownGraphics() {
    SCREENSETUP &s = g_graphics.screenSetup;
    StopFontSystem();
    if (!s.initialised) return 0;
    DeleteAllGraphs();
    EndMaskScreen();
    FreeAllMaskHandles();
    DeleteAllLights();
    DeleteDefaultLight();
    ReleaseDisplayDevice();
    DropMemImg(&g_graphics.softScreen.screen);
    DropMemImg(&g_graphics.softScreen.work);
    DropMemImg(&g_graphics.softScreen.workAlpha);
    g_graphics.softScreen.drawTarget = nullptr;
    FreeShaderPack();
    WithdrawDisplay();
    s.initialised = 0;
    return 0;
}

int CreateSoftwareScreen() {
    const SCREENSETUP &s = g_graphics.screenSetup;
    SOFTSCREEN &soft = g_graphics.softScreen;
    int type = s.bits == 16 ? MEMIMG_TYPE_RGB16 : MEMIMG_TYPE_RGB32;
    DropMemImg(&soft.screen);
    DropMemImg(&soft.work);
    DropMemImg(&soft.workAlpha);
    if (MakeScreenMemImg(&soft.screen, s.width, s.height, type) != 0) {
        WriteLog("プライマリサーフェス用の MEMIMG の作成に失敗しました\n");
        return -1;
    }
    SetupMemImg(&soft.work, s.width, s.height, -1, 0, type, 0, 0, 0, nullptr);
    SetupMemImg(&soft.workAlpha, s.width, s.height, -1, 0, type, 0, 1, 0, nullptr);
    int rgb = GetWindowBackgroundColour();
    uint32_t code =
        MakeColourCode(soft.screen.base->colourFormat, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    FillMemImg(&soft.screen, nullptr, code);
    soft.drawTarget = &soft.screen;
    return 0;
}
