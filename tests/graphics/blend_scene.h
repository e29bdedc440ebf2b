// The blend-mode scene shared by the blend-table test and the blend benchmarks: graphics started
// on the Direct3D stand-in (the default device) or on the software renderer, three 32 x 32
// sprites (an alpha graph with see-through, translucent and opaque pixels, a key-colour graph and
// an opaque one) made from image files in memory, and sprites drawn in one blend mode.
#pragma once

#include "library/base/library.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/memimg.h"
#include "library/graphics/render_state.h"
#include "library/graphics/screen.h"
#include "library/graphics/vertex_batch.h"
#include "platform/testing.h"
#include "platform/testing/d3d9.h"
#include "platform/user32/user32.h"
#include "tools/imagewrite/image_write.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace blend_scene {

constexpr int kSize = 32;
// Every public blend mode.
constexpr int kModes[] = {BLENDMODE_NONE, BLENDMODE_ALPHA, BLENDMODE_ADD,
                          BLENDMODE_SUB,  BLENDMODE_MUL,   BLENDMODE_INVERT};

// The alpha sprite: a disc (alpha 255) in a translucent ring (alpha 128) in see-through corners
// (alpha 0) whose colour is not black, so a see-through pixel drawn shows.
inline uint32_t AlphaTexel(int x, int y) {
    const int dx = x - 16, dy = y - 16, d = dx * dx + dy * dy;
    const uint32_t alpha = d < 100 ? 255u : d < 196 ? 128u : 0u;
    return alpha << 24 | (uint32_t)(x * 8) << 16 | (uint32_t)(y * 8) << 8 | (uint32_t)(0x40 + x + y);
}
inline bool SeeThrough(int x, int y) { return AlphaTexel(x, y) >> 24 == 0; }

constexpr uint32_t kKey = 0x7BFA03;  // (123, 250, 3)
inline uint32_t KeyedTexel(int x, int y) {
    const int dx = x - 16, dy = y - 16;
    return dx * dx + dy * dy < 196 ? (uint32_t)(0xC0 - y * 4) << 16 | (uint32_t)(x * 7) << 8 | 0x90 : kKey;
}
inline uint32_t OpaqueTexel(int x, int y) {
    return (uint32_t)(x * 5 + 60) << 16 | (uint32_t)(0xE0 - y * 3) << 8 | (uint32_t)(x * y);
}

// An RGB PNG file whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
template <class F> std::vector<uint8_t> RgbPng(int w, int h, F colour) {
    PngSpec s;
    s.width = w;
    s.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            s.pixels.insert(s.pixels.end(), {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c});
        }
    return EncodePng(s);
}

inline std::vector<uint8_t> AlphaPng() {
    PngSpec s;
    s.width = s.height = kSize;
    s.colourType = 6;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t c = AlphaTexel(x, y);
            s.pixels.insert(s.pixels.end(), {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 24)});
        }
    return EncodePng(s);
}

struct Graphs {
    int alpha = -1, keyed = -1, opaque = -1;
    bool Made() const { return alpha != -1 && keyed != -1 && opaque != -1; }
};

inline int GraphOf(const std::vector<uint8_t> &file) {
    return MakeGraphFromMemory(file.data(), (int)file.size(), nullptr, 0, 0, 0);
}

inline Graphs MakeGraphs() {
    SetTransparentKey(123, 250, 3);
    Graphs g;
    g.alpha = GraphOf(AlphaPng());
    g.keyed = GraphOf(RgbPng(kSize, kSize, KeyedTexel));
    g.opaque = GraphOf(RgbPng(kSize, kSize, OpaqueTexel));
    return g;
}

inline int ScreenBits() {
    int bits = 0;
    GetScreenSettings(nullptr, nullptr, &bits);
    return bits;
}

// A 640 x 480 window-mode screen of `bits` on a 1280 x 1024 stand-in desktop of as many bits, drawn by
// the Direct3D stand-in (software false) or by the software renderer, pacing off, the back
// screen as draw target. A window is made for the software renderer's frames.
inline bool Start(bool software, int bits) {
    PlatformTestResetWindowManager();
    PlatformTestSetDesktop(1280, 1024, bits);
    D3D9TestReset();
    D3D9TestSetPacing(false);
    D3D9TestSetDesktop(1280, 1024, bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8, 60);
    std::memset(&g_graphics.deviceState, 0, sizeof g_graphics.deviceState);
    g_graphics.deviceFormats = DEVICEFORMATS{};
    std::memset(&g_graphics.renderState, 0, sizeof g_graphics.renderState);
    g_window = WINDOWSTATE{};
    g_window.settings.windowMode = 1;
    g_window.active = 1;
    g_library.initialised = 0;
    g_graphics.screenSetup = SCREENSETUP{};
    g_graphics.screenSetup.bits = bits;
    SelectHardwareRendering(software ? 0 : 1);
    g_library.initialised = 1;
    g_graphics.drawState.vsyncWaitOff = 1;
    g_graphics.drawState.emulation320 = 0;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BlendScene";
    RegisterClassExA(&wc);
    g_window.window =
        CreateWindowExA(0, "BlendScene", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    if (StartGraphics() != 0 || SetDrawTarget(BACK_PAGE) != 0) return false;
    return (g_graphics.screenSetup.direct3D != 0) == !software && ScreenBits() == bits;
}

inline void End() {
    ShutdownGraphics();
    g_library.initialised = 0;
    SelectHardwareRendering(1);
    g_window = WINDOWSTATE{};
    PlatformTestResetWindowManager();
}

// The back screen's stored pixels, row by row (16-bit pixels widened to words).
inline std::vector<uint32_t> ScreenPixels() {
    FlushVertexBatch();
    if (g_graphics.screenSetup.direct3D) {
        IDirect3DSurface9 *s = g_graphics.deviceState.subBackBuffer ? g_graphics.deviceState.subBackBuffer
                                                                    : g_graphics.deviceState.backBuffer;
        return D3D9TestReadSurface(s);
    }
    const MEMIMG &m = g_graphics.softScreen.screen;
    const int bytes = MemImgBytesPerPixel(m.base);
    std::vector<uint32_t> out;
    out.reserve((size_t)m.width * m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, m.pixels + (size_t)y * m.base->pitch + (size_t)x * bytes, (size_t)bytes);
            out.push_back(v);
        }
    return out;
}

// A checksum of a screen's pixels (FNV-1a over their bytes).
inline uint64_t Checksum(const std::vector<uint32_t> &pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : pixels)
        for (int k = 0; k < 32; k += 8) h = (h ^ (v >> k & 0xFF)) * 1099511628211ull;
    return h;
}

// The screens of the checksum tables, in their rows' order: the default device at 16 and 32 bits,
// then the software renderer at 16 and 32 bits.
struct TableScreen {
    bool software;
    int bits;
};
constexpr TableScreen kTableScreens[4] = {{false, 16}, {false, 32}, {true, 16}, {true, 32}};

// Checksums against their golden values, kept as C++ text in the golden table's layout, to paste
// in where pictures change on purpose.
struct ChecksumTable {
    std::string text;
    bool same = true;
    void Check(uint64_t sum, uint64_t golden, bool lastInRow) {
        same = same && sum == golden;
        char cell[40];
        std::snprintf(cell, sizeof cell, "0x%016llxull%s", (unsigned long long)sum, lastInRow ? "" : ", ");
        text += cell;
    }
};

// Where the n-th sprite of a scene lands: spread over the screen and past its edges.
inline void Place(int n, int &x, int &y) {
    unsigned seed = 12345u + 7919u * (unsigned)n;
    seed = seed * 1103515245u + 12345u;
    x = (int)((seed >> 8) % (640 + kSize)) - kSize / 2;
    seed = seed * 1103515245u + 12345u;
    y = (int)((seed >> 8) % (480 + kSize)) - kSize / 2;
}

// A frame's sprites: where each lands (partly past the edges) and how each turned one turns;
// `salt` gives another frame's.
struct Placed {
    int x, y;
    double angle, scale;
};
inline std::vector<Placed> FrameSprites(int count, int salt) {
    std::vector<Placed> out;
    for (int n = 0; n < count; ++n) {
        Placed p{};
        Place(n * 3 + salt, p.x, p.y);
        p.angle = 0.37 * n;
        p.scale = 0.75 + 0.125 * (n % 5);
        out.push_back(p);
    }
    return out;
}

// `count` sprites in `mode` with `param`: the three graphs in turn, every fourth turned and
// scaled about its centre.
inline void DrawSprites(const Graphs &g, int mode, int param, int count) {
    SetBlendMode(mode, param);
    const int graphs[3] = {g.alpha, g.keyed, g.opaque};
    for (int n = 0; n < count; ++n) {
        int x, y;
        Place(n, x, y);
        const int graph = graphs[n % 3];
        if (n % 4 == 3)
            DrawGraphRotatedAt(x + kSize / 2, y + kSize / 2, 0.75 + 0.125 * (n % 5), 0.3 * n, graph, 1, n % 2);
        else DrawGraphAt(x, y, graph, 1);
    }
    SetBlendMode(BLENDMODE_NONE, 255);
}

}  // namespace blend_scene
