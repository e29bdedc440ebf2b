// The display device's start and end on the Direct3D stand-in: the format report, the format
// tables under scripted answers, device creation and its retry, the software fall-back with the
// display-mode change, the mode list and the model vertex declarations.
#include "device_fixture.h"
#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graph_bridge.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/memimg.h"
#include "library/graphics/render_device.h"
#include "library/graphics/render_state.h"
#include "library/graphics/screen.h"
#include "library/graphics/shader_pack.h"
#include "platform/testing/d3d9.h"
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"
#include "tools/shaderpack/shader_pack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Adds log-reading and call-filtering helpers to the device fixture and zeroes the vsync flag.
// Tests that run several cases call TearDown and SetUp themselves between cases, because the
// fixture wraps the whole test only once.
class DeviceSetup : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The base fixture leaves this field alone, so it is zeroed here. The present-settings
        // test sets it to 1 and then expects an immediate presentation interval.
        g_graphics.drawState.vsyncWaitOff = 0;
    }

    // The log's lines without their stamps and indentation.
    std::vector<std::string> LogLines() const {
        // Splits the whole log at CRLF, then drops everything up to and including the first colon
        // of each line, then the leading tabs. A line whose text has its own colons, such as the
        // driver line, survives only because the stamp's colon comes first. A line with no colon
        // at all is kept whole.
        const std::string all = LogBytes();
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < all.size()) {
            // If the final line has no CRLF, end becomes the log size and at jumps past it, which
            // ends the loop. If the log ends in CRLF, at equals the size and no empty last line is
            // added.
            size_t end = all.find("\r\n", at);
            if (end == std::string::npos) end = all.size();
            std::string line = all.substr(at, end - at);
            size_t colon = line.find(':');
            if (colon != std::string::npos) line = line.substr(colon + 1);
            line.erase(0, line.find_first_not_of('\t'));
            lines.push_back(line);
            at = end + 2;
        }
        return lines;
    }
    // Compares whole lines after the stamps are removed. Spaces, prefixes and format names in the
    // expected text must therefore match exactly.
    bool LogHasLine(const std::string &line) const {
        for (const std::string &l : LogLines())
            if (l == line) return true;
        return false;
    }
    // Searches for a substring. It is used where only part of a line is known, or where some text
    // must not appear in any line.
    bool LogHas(const std::string &text) const {
        for (const std::string &l : LogLines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    // rfind with position 0 checks for a match only at the start. So this keeps the calls whose
    // text begins with the prefix, in the order they were recorded.
    static std::vector<std::string> CallsStarting(const std::vector<std::string> &calls, const std::string &prefix) {
        std::vector<std::string> out;
        for (const std::string &c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    // Raises the reported capabilities to shader model 2.0. The high word, 0xFFFE or 0xFFFF, marks
    // a vertex or pixel shader version, and the low word 0x0200 is version 2.0. Without this the
    // capabilities stay shader-less and the programmable path is never tried.
    static void UseShaderModel2() {
        D3D9TestCaps().VertexShaderVersion = 0xFFFE0200u;
        D3D9TestCaps().PixelShaderVersion = 0xFFFF0200u;
    }
};

// Runs a full start on a 1280 x 1024 32-bit desktop in window mode. It checks the opening log
// lines in order, the chosen formats and the values other modules read, then a second start and
// the end.
TEST_F(DeviceSetup, WindowModeLogsTheFullFormatReportAndPublishesTheDisplay) {
    D3D9TestSetDesktop(1280, 1024, D3DFMT_X8R8G8B8, 60);
    ASSERT_EQ(StartGraphics(), 0);

    // A 16-bit request on a 32-bit desktop becomes 32 bits.
    EXPECT_EQ(g_graphics.screenSetup.initialised, 1);
    // A value of 1 means the device path was taken, not the software screen.
    EXPECT_EQ(g_graphics.screenSetup.direct3D, 1);
    // No size was set before the start, so these are the sizes the start chooses on its own.
    EXPECT_EQ(g_graphics.screenSetup.width, 640);
    EXPECT_EQ(g_graphics.screenSetup.height, 480);
    EXPECT_EQ(g_graphics.screenSetup.bits, 32);
    const std::vector<std::string> expected = {
        "DirectDraw オブジェクトの取得を行います....  成功",
        "引き続き初期化処理... 初期化に成功しました",
        "IDirect3D9 オブジェクトを取得します.... 成功",
        "IDirect3DDevice9 オブジェクトを取得します.... ハードウエア頂点演算を使用します",
        "成功",
        "Driver:kelmor_d3d9.dll  Description:Kelmor software device",
        "画面のフォーマットは D3DFMT_X8R8G8B8 です",
        "Ｚバッファのフォーマットは D3DFMT_D16 です",
        "16bit カラーフォーマットは D_D3DFMT_R5G6B5 です",
        "32bit カラーフォーマットは D_D3DFMT_X8R8G8B8 です",
        "アルファ付き 16bit カラーフォーマットは D_D3DFMT_A4R4G4B4 です",
        "アルファ付き 32bit カラーフォーマットは D_D3DFMT_A8R8G8B8 です",
        "アルファテスト用 16bit カラーフォーマットは D_D3DFMT_A1R5G5B5 です",
        "アルファテスト用 32bit カラーフォーマットは D_D3DFMT_A8R8G8B8 です",
        "ＤＸＴ１テクスチャフォーマットは D_D3DFMT_DXT1 です",
        "ＤＸＴ２テクスチャフォーマットは D_D3DFMT_DXT2 です",
        "ＤＸＴ３テクスチャフォーマットは D_D3DFMT_DXT3 です",
        "ＤＸＴ４テクスチャフォーマットは D_D3DFMT_DXT4 です",
        "ＤＸＴ５テクスチャフォーマットは D_D3DFMT_DXT5 です",
        "描画用 16bit カラーフォーマットは D_D3DFMT_R5G5B5 です",
        "描画用 32bit カラーフォーマットは D_D3DFMT_X8R8G8B8 です",
        "描画用アルファ付き 32bit カラーフォーマットは D_D3DFMT_A8R8G8B8 です",
        "Ｚバッファを作成します.... 成功",
        "プログラマブルシェーダーを使用しません",
    };
    // Only the leading lines are compared; anything the start logs after them is not checked here.
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), expected.size());
    // Comparing whole vectors reports every differing line at once, which shows a moved line as
    // well as a changed one.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);

    const DEVICEFORMATS &f = g_graphics.deviceFormats;
    EXPECT_EQ(f.screen, D3DFMT_X8R8G8B8);
    // On a 32-bit screen, the draw-target and alpha-test formats in use are the 32-bit entries.
    // The "in use on 16 bits" case below checks the 16-bit side.
    EXPECT_EQ(f.drawTarget, f.drawTarget32);
    EXPECT_EQ(f.alphaTest, f.alphaTest32);
    // The expected sizes are the first powers of two that cover the 640 x 480 screen: 640 gives
    // 1024 and 480 gives 512.
    EXPECT_EQ(g_graphics.deviceState.depthWidth, 1024);
    EXPECT_EQ(g_graphics.deviceState.depthHeight, 512);
    // The texture limit is the smaller of the two capability limits. For example, a device
    // reporting 4096 wide and 2048 high would give 2048.
    EXPECT_EQ(g_graphics.deviceState.maxTextureSize,
              static_cast<int>(std::min(D3D9TestCaps().MaxTextureWidth, D3D9TestCaps().MaxTextureHeight)));

    // What the other graphics modules read.
    EXPECT_EQ(GetRenderDevice(), g_graphics.deviceState.device);
    // The render-device accessors must return the same device and back buffer that the device
    // state holds.
    EXPECT_EQ(RenderDeviceBackBuffer(), g_graphics.deviceState.backBuffer);
    EXPECT_EQ(RenderScreenBits(), 32);
    EXPECT_EQ(RenderDeviceUsesShaders(), 0);
    // The graph bridge carries the device facts that other modules use, so it must name the same
    // device and bit depth as the device state.
    EXPECT_EQ(g_graphics.graphBridge.started, 1);
    EXPECT_EQ(g_graphics.graphBridge.device, g_graphics.deviceState.device);
    EXPECT_EQ(g_graphics.graphBridge.screenBits, 32);
    EXPECT_EQ(g_graphics.graphBridge.textureFormats[GRAPHFMT_ALPHATEST16], D3DFMT_A1R5G5B5);
    // GRAPHFMT_DXT1 + 4 is the fifth compressed-format slot. With native support it holds DXT5
    // itself.
    EXPECT_EQ(g_graphics.graphBridge.textureFormats[GRAPHFMT_DXT1 + 4], D3DFMT_DXT5);
    // The 16-bit drawable slot holds the X1R5G5B5 enum.
    EXPECT_EQ(g_graphics.graphBridge.textureFormats[GRAPHFMT_DRAWABLE16], D3DFMT_X1R5G5B5);
    EXPECT_EQ(g_graphics.memImgState.screenColourBits, 32);

    // A second start does nothing; the end takes everything down.
    EXPECT_EQ(StartGraphics(), 0);
    // After the end, the started flags are clear and no test-layer object is alive, so the next
    // case can start from nothing.
    EXPECT_EQ(ShutdownGraphics(), 0);
    EXPECT_EQ(g_graphics.screenSetup.initialised, 0);
    EXPECT_EQ(g_graphics.graphBridge.started, 0);
    EXPECT_EQ(GetRenderDevice(), nullptr);
    EXPECT_EQ(D3D9TestLiveObjects(), 0);
}

// The software kernels' megabyte of tables is left for their first draw, on the device and on
// the software screen alike.
TEST_F(DeviceSetup, TheStartLeavesTheSoftwareTablesUnbuilt) {
    // Each pass rebuilds the fixture, so the previous pass's start and hardware choice do not
    // carry over. A value of 1 takes the device path and 0 the software screen.
    for (int hardware : {1, 0}) {
        SCOPED_TRACE(hardware ? "device" : "software");
        TearDown();
        SetUp();
        // Cleared before the start, so a nonzero value afterwards could only come from the start
        // itself.
        g_graphics.memImgState.built = 0;
        SelectHardwareRendering(hardware);
        ASSERT_EQ(StartGraphics(), 0);
        EXPECT_EQ(g_graphics.screenSetup.direct3D, hardware);
        EXPECT_EQ(g_graphics.memImgState.built, 0);
    }
}

// Runs a start on a 16-bit desktop with vsync waiting off, recording every call to the test layer.
TEST_F(DeviceSetup, DeviceCreationCallsFollowThePresentSettings) {
    D3D9TestSetDesktop(1280, 1024, D3DFMT_R5G6B5, 60);
    g_graphics.drawState.vsyncWaitOff = 1;
    D3D9TestRecordCalls(true);
    ASSERT_EQ(StartGraphics(), 0);
    std::vector<std::string> calls = D3D9TestTakeCalls();
    // Exactly one CreateDevice call is expected: a shader-less device that succeeds is not
    // retried.
    std::vector<std::string> create = CallsStarting(calls, "CreateDevice(");
    ASSERT_EQ(create.size(), 1u);
    // The last CreateDevice argument is the behaviour flags. 32 is
    // D3DCREATE_SOFTWARE_VERTEXPROCESSING (0x20), the choice for a device without shader model 2.
    EXPECT_NE(create[0].find(", 32)"), std::string::npos) << create[0];  // software vertex processing
    // The 16-bit desktop makes the screen 16 bits, so the 16-bit draw target becomes the one in
    // use.
    EXPECT_EQ(g_graphics.screenSetup.bits, 16);
    EXPECT_EQ(g_graphics.deviceFormats.screen, D3DFMT_R5G6B5);
    EXPECT_EQ(g_graphics.deviceFormats.drawTarget, g_graphics.deviceFormats.drawTarget16);
    EXPECT_EQ(g_graphics.deviceFormats.drawTarget16, D3DFMT_R5G6B5);
    // The expected text is compared as a whole line, including the exact spelling of the format
    // name.
    EXPECT_TRUE(LogHasLine("描画用 16bit カラーフォーマットは D3DFMT_R5G6B5 です"));

    // Four clears of the target, a present after each of the first three.
    int clears = 0, presents = 0, presentsBeforeLastClear = 0;
    for (const std::string &c : calls) {
        // Counts only clears with a zero rectangle count, no rectangle list and flag 1
        // (D3DCLEAR_TARGET). Clears with other arguments are not counted.
        if (c.rfind("Clear(", 0) == 0 && c.find("Clear(0, null, 1,") == 0) {
            ++clears;
            // Holds the number of presents seen when the latest matching clear came. After the
            // loop, this is the number before the fourth clear.
            presentsBeforeLastClear = presents;
        }
        if (c.rfind("Present(", 0) == 0) ++presents;
    }
    EXPECT_EQ(clears, 4);
    EXPECT_EQ(presentsBeforeLastClear, 3);
    // A shader-less device creates no vertex declarations during the start.
    EXPECT_EQ(CallsStarting(calls, "CreateVertexDeclaration").size(), 0u);
    D3DPRESENT_PARAMETERS pp{};
    // The present parameters are read back from the device's swap chain rather than taken from the
    // start's own records.
    IDirect3DSwapChain9 *chain = g_graphics.deviceState.swapChain;
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->GetPresentParameters(&pp), D3D_OK);
    EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(pp.Windowed, TRUE);
    EXPECT_EQ(pp.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    // The back buffer takes the desktop's R5G6B5 format rather than a 32-bit one.
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_R5G6B5);
}

// Describes one format-table case. It holds the candidates to refuse (by usage and format), the
// depth formats to refuse, a reader for the resulting field, the value expected there, a log line
// to find, and whether the device must survive.
struct FormatCase {
    const char *name;
    D3DFORMAT desktop;
    std::vector<std::pair<DWORD, D3DFORMAT>> refused;  // usage, format
    std::vector<D3DFORMAT> depthRefused;
    // Called only after StartGraphics, so it sees the current case's result. The lambdas capture
    // the format record by reference.
    std::function<D3DFORMAT()> field;
    D3DFORMAT expected;
    // nullptr skips the log check.
    const char *line;  // a line the log must hold
    // false means the miss costs the device, and the software screen must take over.
    bool deviceUp;
};

// Render-target usage, for refusals aimed at draw-target candidates. Pairs with usage 0 refuse the
// format for the check made without render-target usage.
constexpr DWORD RT = D3DUSAGE_RENDERTARGET;

// Walks every candidate list by refusing the earlier candidates. For example, refusing D16 makes
// the depth table pick D24X8, and refusing D16 and D24X8 gives D32. Refusing all three leaves
// depth at 0 and drops the device.
TEST_F(DeviceSetup, FormatTablesTakeEveryBranch) {
    const DEVICEFORMATS &f = g_graphics.deviceFormats;
    // Short names keep the case table readable; each stands for the D3DFMT value of the same name.
    const D3DFORMAT X8 = D3DFMT_X8R8G8B8, R565 = D3DFMT_R5G6B5, X555 = D3DFMT_X1R5G5B5, A8 = D3DFMT_A8R8G8B8,
                    A4 = D3DFMT_A4R4G4B4, A1 = D3DFMT_A1R5G5B5;
    // When a draw-target table finds nothing, the device stays up. A miss in depth, 16-bit colour
    // or alpha 16 loses it. A DXT format without support expects a plain format in its slot
    // instead: A1R5G5B5 for DXT1 and A8R8G8B8 for DXT3.
    const std::vector<FormatCase> cases = {
        // clang-format off
        {"depth second", X8, {}, {D3DFMT_D16}, [&] { return f.depth; }, D3DFMT_D24X8,
         "Ｚバッファのフォーマットは D3DFMT_D24X8 です", true},
        {"depth third", X8, {}, {D3DFMT_D16, D3DFMT_D24X8}, [&] { return f.depth; }, D3DFMT_D32,
         "Ｚバッファのフォーマットは D3DFMT_D32 です", true},
        {"no depth", X8, {}, {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}, [&] { return f.depth; }, 0,
         "使用できる Zバッファフォーマットが見つかりませんでした", false},
        {"16 second", X8, {{0, R565}}, {}, [&] { return f.colour16; }, X555,
         "16bit カラーフォーマットは D_D3DFMT_X1R5G5B5 です", true},
        {"no 16", X8, {{0, R565}, {0, X555}}, {}, [&] { return f.colour16; }, 0,
         "使用できる 16bit カラーフォーマットが見つかりませんでした", false},
        {"32 falls back to 16", X8, {{0, X8}}, {}, [&] { return f.colour32; }, R565,
         "32bit カラーフォーマットは D_D3DFMT_R5G6B5 です", true},
        {"alpha 16 second", X8, {{0, A4}}, {}, [&] { return f.alpha16; }, A8,
         "アルファ付き 16bit カラーフォーマットは D_D3DFMT_A8R8G8B8 です", true},
        {"no alpha 16", X8, {{0, A4}, {0, A8}}, {}, [&] { return f.alpha16; }, 0,
         "使用できるアルファ付き 16bit カラーフォーマットが見つかりませんでした", false},
        {"alpha 32 second", X8, {{0, A8}}, {}, [&] { return f.alpha32; }, A4,
         "アルファ付き 32bit カラーフォーマットは D_D3DFMT_A4R4G4B4 です", true},
        {"alpha test 16 second", X8, {{0, A1}}, {}, [&] { return f.alphaTest16; }, A8,
         "アルファテスト用 16bit カラーフォーマットは D_D3DFMT_A8R8G8B8 です", true},
        {"alpha test 16 third", X8, {{0, A1}, {0, A8}}, {}, [&] { return f.alphaTest16; }, A4,
         "アルファテスト用 16bit カラーフォーマットは D_D3DFMT_A4R4G4B4 です", true},
        {"alpha test 32 second", X8, {{0, A8}}, {}, [&] { return f.alphaTest32; }, A1,
         "アルファテスト用 32bit カラーフォーマットは D_D3DFMT_A1R5G5B5 です", true},
        {"alpha test 32 third", X8, {{0, A8}, {0, A1}}, {}, [&] { return f.alphaTest32; }, A4,
         "アルファテスト用 32bit カラーフォーマットは D_D3DFMT_A4R4G4B4 です", true},
        {"DXT1 plain", X8, {{0, D3DFMT_DXT1}}, {}, [&] { return f.dxt[0]; }, A1,
         "ＤＸＴ１テクスチャフォーマットは使えません", true},
        {"DXT3 plain", X8, {{0, D3DFMT_DXT3}}, {}, [&] { return f.dxt[2]; }, A8,
         "ＤＸＴ３テクスチャフォーマットは使えません", true},
        {"DXT5 native", X8, {}, {}, [&] { return f.dxt[4]; }, D3DFMT_DXT5,
         "ＤＸＴ５テクスチャフォーマットは D_D3DFMT_DXT5 です", true},
        {"target 16 on 565 first", R565, {}, {}, [&] { return f.drawTarget16; }, R565,
         "描画用 16bit カラーフォーマットは D3DFMT_R5G6B5 です", true},
        {"target 16 on 565 second", R565, {{RT, R565}}, {}, [&] { return f.drawTarget16; }, X555,
         "描画用 16bit カラーフォーマットは D3DFMT_R5G5B5 です", true},
        {"target 16 on 888 second", X8, {{RT, X555}}, {}, [&] { return f.drawTarget16; }, R565,
         "描画用 16bit カラーフォーマットは D_D3DFMT_R5G6B5 です", true},
        {"target 16 third", X8, {{RT, X555}, {RT, R565}}, {}, [&] { return f.drawTarget16; }, X8,
         "描画用 16bit カラーフォーマットは D_D3DFMT_X8R8G8B8 です", true},
        {"no target 16", X8, {{RT, X555}, {RT, R565}, {RT, X8}}, {}, [&] { return f.drawTarget16; }, 0,
         "使用できる描画用 16bit カラーフォーマットがありませんでした", true},
        {"target 32 second", X8, {{RT, X8}}, {}, [&] { return f.drawTarget32; }, R565,
         "描画用 32bit カラーフォーマットは D3DFMT_R5G6B5 です", true},
        {"target 32 third", X8, {{RT, X8}, {RT, R565}}, {}, [&] { return f.drawTarget32; }, X555,
         "描画用 32bit カラーフォーマットは D3DFMT_R5G5B5 です", true},
        {"no target 32", X8, {{RT, X8}, {RT, R565}, {RT, X555}}, {}, [&] { return f.drawTarget32; }, 0,
         "使用できる描画用 32bit カラーフォーマットがありませんでした", true},
        {"alpha target second", X8, {{RT, A8}}, {}, [&] { return f.alphaDrawTarget32; }, A4,
         "描画用アルファ付き 32bit カラーフォーマットは D3DFMT_A4R4G4B4 です", true},
        {"no alpha target", X8, {{RT, A8}, {RT, A4}}, {}, [&] { return f.alphaDrawTarget32; }, 0,
         "使用できる描画用アルファ付き 32bit カラーフォーマットがありませんでした", true},
        // clang-format on
        {"in use on 16 bits", X555, {}, {}, [&] { return f.alphaTest; }, A1, nullptr, true},
    };
    // Each case starts from a freshly set-up fixture, so the previous case's device, scripted
    // refusals and log are gone.
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Only the desktop format changes between cases; size and refresh stay the same.
        D3D9TestSetDesktop(1280, 1024, c.desktop, 60);
        for (auto [usage, format] : c.refused) D3D9TestSetFormatSupport(usage, format, false);
        for (D3DFORMAT depth : c.depthRefused) D3D9TestSetDepthMatch(depth, false);
        ASSERT_EQ(StartGraphics(), 0);
        EXPECT_EQ(g_graphics.screenSetup.direct3D, c.deviceUp ? 1 : 0);
        // The field is checked only while the device is up; after a fall-back it is not read.
        if (c.deviceUp) { EXPECT_EQ(c.field(), c.expected); }
        if (c.line) { EXPECT_TRUE(LogHasLine(c.line)) << c.line; }
        if (!c.deviceUp) {
            // The software renderer took over: no Direct3D object is left but DirectDraw's.
            EXPECT_EQ(D3D9TestLiveObjects(), 1);
            EXPECT_EQ(GetRenderDevice(), nullptr);
            // The software screen must be a valid image and must be the current draw target.
            EXPECT_TRUE(IsMemImgValid(&g_graphics.softScreen.screen));
            EXPECT_EQ(g_graphics.softScreen.drawTarget, &g_graphics.softScreen.screen);
        }
    }
}

// The alpha-test candidates include both alpha ones, so the alpha field is the one that misses.
TEST_F(DeviceSetup, WithoutAlphaFormatsTheDeviceFailsAtTheFirstAlphaField) {
    // All three alpha formats are refused for usage 0, which empties every alpha and alpha-test
    // candidate list.
    D3D9TestSetFormatSupport(0, D3DFMT_A8R8G8B8, false);
    D3D9TestSetFormatSupport(0, D3DFMT_A1R5G5B5, false);
    D3D9TestSetFormatSupport(0, D3DFMT_A4R4G4B4, false);
    // The start still returns 0, through the software fall-back.
    ASSERT_EQ(StartGraphics(), 0);
    EXPECT_EQ(g_graphics.screenSetup.direct3D, 0);
    // The first field that misses reports it; set-up stops there.
    EXPECT_TRUE(LogHasLine("使用できるアルファ付き 16bit カラーフォーマットが見つかりませんでした"));
    // No alpha-test line appears at all, found or missing, which shows set-up stopped at the alpha
    // 16 field.
    EXPECT_FALSE(LogHas("アルファテスト用"));
}

// Each case scripts how many CreateDevice calls fail and checks the behaviour flag of each try.
// 128 is D3DCREATE_MIXED_VERTEXPROCESSING (0x80), tried first on a shader model 2 device. 32 is
// software vertex processing: the first try without shaders, and the retry in both cases.
TEST_F(DeviceSetup, CreateDeviceIsRetriedWithSoftwareVertexProcessing) {
    struct Case {
        const char *name;
        bool shaderModel2;
        int failures;
        std::vector<std::string> behaviours;  // the last argument of each CreateDevice
        const char *line;
        bool deviceUp;
    };
    // A failed software try is retried once with the same flag. Two failures end with no device
    // and the software screen.
    const std::vector<Case> cases = {
        {"shader-less first try", false, 0, {"32"}, "ハードウエア頂点演算を使用します", true},
        {"shader model 2 first try", true, 0, {"128"}, "ハードウエア頂点演算を使用します", true},
        {"retry after mixed", true, 1, {"128", "32"}, "ソフトウエア頂点演算を使用します", true},
        {"retry after software", false, 1, {"32", "32"}, "ソフトウエア頂点演算を使用します", true},
        {"both fail", true, 2, {"128", "32"}, "Direct3DDevice9 の作成に失敗しました", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.shaderModel2) UseShaderModel2();
        // Makes the first c.failures calls to CreateDevice fail.
        if (c.failures) D3D9TestFailCall("CreateDevice", c.failures);
        D3D9TestRecordCalls(true);
        ASSERT_EQ(StartGraphics(), 0);
        std::vector<std::string> creates = CallsStarting(D3D9TestTakeCalls(), "CreateDevice(");
        // The number of calls must equal the case's list, so a missing or extra retry fails here.
        ASSERT_EQ(creates.size(), c.behaviours.size());
        for (size_t i = 0; i < creates.size(); ++i)
            EXPECT_NE(creates[i].find(", " + c.behaviours[i] + ")"), std::string::npos) << creates[i];
        EXPECT_TRUE(LogHas(c.line));
        EXPECT_EQ(g_graphics.screenSetup.direct3D, c.deviceUp ? 1 : 0);
        if (c.deviceUp) {
            // Shaders need both the capability and the first try to have worked.
            int usable = c.shaderModel2 && c.failures == 0;
            EXPECT_EQ(g_graphics.deviceState.shaderCapable, usable);
            EXPECT_EQ(g_graphics.deviceState.vertexShaderUsable, usable);
            EXPECT_EQ(g_graphics.deviceState.pixelShaderUsable, usable);
        }
    }
}

// On the default capabilities, the start creates no shaders or declarations and logs only the
// not-using line.
TEST_F(DeviceSetup, ShaderLessDeviceRunsFixedFunction) {
    D3D9TestRecordCalls(true);
    ASSERT_EQ(StartGraphics(), 0);
    std::vector<std::string> calls = D3D9TestTakeCalls();
    EXPECT_EQ(g_graphics.deviceState.programmableShaders, 0);
    EXPECT_EQ(RenderDeviceUsesShaders(), 0);
    EXPECT_TRUE(LogHasLine("プログラマブルシェーダーを使用しません"));
    EXPECT_FALSE(LogHas("プログラマブルシェーダーを使用します"));
    EXPECT_EQ(CallsStarting(calls, "CreateVertexShader").size(), 0u);
    EXPECT_EQ(CallsStarting(calls, "CreateVertexDeclaration").size(), 0u);
    // Every slot of the declaration array stays null.
    for (IDirect3DVertexDeclaration9 *decl : g_graphics.deviceState.vertexDecls) EXPECT_EQ(decl, nullptr);
}

// A pack holding the two trial shaders (or not), on a shader model 2 device.
TEST_F(DeviceSetup, ShaderTrialDecidesTheProgrammablePath) {
    // Each case sets whether a pack exists and whether it holds the vertex and pixel trial
    // entries. It gives whether the programmable path must end up on, the lines that must appear
    // in order, and the lines that must not appear.
    struct Case {
        const char *name;
        bool pack, vertexTrial, pixelTrial;
        bool on;
        std::vector<std::string> lines;  // in this order
        std::vector<std::string> absent;
    };
    const std::string use = "プログラマブルシェーダーを使用します", noUse = "プログラマブルシェーダーを使用しません",
                      noMemory = "シェーダーコードを展開するメモリ領域の確保に失敗しました";
    // Without the vertex trial the path is off and neither line appears. Without the pixel trial
    // only the not-using line appears. Without a pack the noMemory line comes first, then the
    // not-using line.
    const std::vector<Case> cases = {
        {"both trials", true, true, true, true, {use}, {noUse}},
        {"no vertex trial: off without a line", true, false, true, false, {}, {use, noUse}},
        {"no pixel trial", true, true, false, false, {noUse}, {use}},
        {"no pack", false, true, true, false, {noMemory, noUse}, {use}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        UseShaderModel2();
        std::vector<PackShader> vertex, pixel;
        // The checks below look up these entry ids; each case decides whether each trial entry is
        // present.
        if (c.vertexTrial) vertex.push_back({32774, SyntheticShaderCode(false, 32774)});
        if (c.pixelTrial) pixel.push_back({2454, SyntheticShaderCode(true, 2454)});
        // Entry 7 is always present, so the pack is never empty and SelectVertexShader(7) can be
        // checked when the path is on.
        vertex.push_back({7, SyntheticShaderCode(false, 7)});
        const std::vector<uint8_t> block = BuildEmbeddedShaderPack(BuildShaderPackEntry(vertex, pixel));
        // Passing nullptr and 0 leaves the start with no embedded pack.
        SetEmbeddedShaderPack(c.pack ? block.data() : nullptr, c.pack ? block.size() : 0);
        D3D9TestRecordCalls(true);
        ASSERT_EQ(StartGraphics(), 0);
        std::vector<std::string> calls = D3D9TestTakeCalls();
        EXPECT_EQ(g_graphics.deviceState.programmableShaders, c.on ? 1 : 0);
        // The loaded pack stays when a trial fails; it is absent only when nothing was embedded.
        EXPECT_EQ(g_graphics.shaderPack.pack != nullptr, c.pack);  // kept even when the trial fails
        std::vector<std::string> lines = LogLines();
        auto at = lines.begin();
        // Each search starts where the previous line was found, so the lines must appear in the
        // given order. Once one is missing, every later one fails too.
        for (const std::string &l : c.lines) {
            at = std::find(at, lines.end(), l);
            EXPECT_NE(at, lines.end()) << l;
        }
        for (const std::string &l : c.absent) EXPECT_FALSE(LogHasLine(l)) << l;
        // The 57 declarations are made only on the programmable path.
        EXPECT_EQ(CallsStarting(calls, "CreateVertexDeclaration").size(), c.on ? 57u : 0u);
        if (c.on) {
            // The trial comes before the declarations; the declarations leave no shader set.
            auto firstOf = [&](const std::string &prefix) {
                for (size_t i = 0; i < calls.size(); ++i)
                    if (calls[i].rfind(prefix, 0) == 0) return (int)i;
                return -1;
            };
            EXPECT_LT(firstOf("CreateVertexShader"), firstOf("CreatePixelShader"));
            EXPECT_LT(firstOf("CreatePixelShader"), firstOf("CreateVertexDeclaration"));
            IDirect3DDevice9 *dev = g_graphics.deviceState.device;
            // The start leaves these values in constant register 0 of the vertex and pixel stages.
            EXPECT_EQ(D3D9TestShaderConstantsF(dev, false, 0, 1), (std::vector<float>{0, 1, 0, 0}));
            EXPECT_EQ(D3D9TestShaderConstantsF(dev, true, 0, 1), (std::vector<float>{0, 0.5f, 1, 2}));
            EXPECT_NE(g_graphics.shaderPack.vertexShaders[32774], nullptr);
            // The trial shaders are not left bound: the current vertex shader is null after the
            // start.
            EXPECT_EQ(g_graphics.renderState.vertexShader, nullptr);
            EXPECT_EQ(SelectVertexShader(7), 1);
        }
        // The end releases the shaders before the device and frees the pack.
        ShutdownGraphics();
        // The end frees the pack and its archive image, and clears both shader slots whether or
        // not they were filled.
        EXPECT_EQ(g_graphics.shaderPack.pack, nullptr);
        EXPECT_EQ(g_graphics.shaderPack.archiveImage, nullptr);
        EXPECT_EQ(g_graphics.shaderPack.vertexShaders[32774], nullptr);
        EXPECT_EQ(g_graphics.shaderPack.vertexShaders[7], nullptr);
        // Nothing made during the case may remain alive.
        EXPECT_EQ(D3D9TestLiveObjects(), 0);
        // Clears the pointer to block, which is destroyed at the end of this iteration, so later
        // cases and tests never see it.
        SetEmbeddedShaderPack(nullptr, 0);
    }
}

// A device rebuilt with the pack loaded: the pack is kept, the trial objects are made anew on
// the new device, and the release order is models, declarations, shaders, then the device.
TEST_F(DeviceSetup, RebuildKeepsThePackAndMakesTheShadersAgain) {
    // Shader model 2 together with a pack holding the two trial entries turns the programmable
    // path on.
    UseShaderModel2();
    const std::vector<uint8_t> block = BuildEmbeddedShaderPack(
        BuildShaderPackEntry({{32774, SyntheticShaderCode(false, 32774)}}, {{2454, SyntheticShaderCode(true, 2454)}}));
    SetEmbeddedShaderPack(block.data(), block.size());
    ASSERT_EQ(StartGraphics(), 0);
    ASSERT_EQ(g_graphics.deviceState.programmableShaders, 1);
    // Kept to prove that the rebuild reuses the same unpacked pack.
    const uint8_t *pack = g_graphics.shaderPack.pack;

    D3D9TestRecordCalls(true);
    // Releases the device-side objects; the pack pointer is checked afterwards to have survived.
    ASSERT_EQ(ReleaseDisplayDevice(), 0);
    std::vector<std::string> released = D3D9TestTakeCalls();
    EXPECT_EQ(g_graphics.shaderPack.vertexShaders[32774], nullptr);
    EXPECT_EQ(g_graphics.shaderPack.pixelShaders[2454], nullptr);
    for (IDirect3DVertexDeclaration9 *decl : g_graphics.deviceState.vertexDecls) EXPECT_EQ(decl, nullptr);
    EXPECT_EQ(g_graphics.deviceState.device, nullptr);
    ASSERT_FALSE(released.empty());
    // The first call of the release is SetVertexShader, which comes before any shader, declaration
    // or device is released.
    EXPECT_EQ(released.front().rfind("SetVertexShader(", 0), 0u) << released.front();

    // Builds a new device on the same capabilities with the same pack still loaded.
    ASSERT_EQ(SetupDisplayDevice(), 0);
    g_graphics.graphBridge.device = g_graphics.deviceState.device;  // as the lost-device rebuild hands it on
    std::vector<std::string> made = D3D9TestTakeCalls();
    EXPECT_EQ(g_graphics.shaderPack.pack, pack);  // not unpacked again
    EXPECT_EQ(g_graphics.deviceState.programmableShaders, 1);
    // One of each trial shader and all 57 declarations are made again on the new device.
    EXPECT_EQ(CallsStarting(made, "CreateVertexShader").size(), 1u);
    EXPECT_EQ(CallsStarting(made, "CreatePixelShader").size(), 1u);
    EXPECT_EQ(CallsStarting(made, "CreateVertexDeclaration").size(), 57u);
    EXPECT_NE(g_graphics.shaderPack.vertexShaders[32774], nullptr);
    // Clears the embedded pointer before block goes out of scope.
    SetEmbeddedShaderPack(nullptr, 0);
}

// Each case forces the software screen in window mode a different way and checks the same result.
// There is no device, DirectDraw stays alive and the bridge is started without Direct3D. The
// screen is a 640 x 480 16-bit image cleared to the window background.
TEST_F(DeviceSetup, SoftwareFallBackInWindowMode) {
    struct Case {
        const char *name;
        std::function<void()> script;
        const char *line;
    };
    // nullptr in "software only" skips the log check for that case.
    const std::vector<Case> cases = {
        {"no Direct3DCreate9", [] { D3D9TestHideEntryPoint(true); }, "Direct3DCreate9 APIのアドレス取得に失敗しました"},
        {"no Direct3D object", [] { D3D9TestFailCall("Direct3DCreate9", 1); },
         "IDirect3D9 オブジェクトの取得に失敗しました"},
        {"no depth surface", [] { D3D9TestFailCall("CreateDepthStencilSurface", 1); },
         "Ｚバッファを作成します.... Ｚバッファの作成に失敗しました"},
        {"software only", [] { SelectHardwareRendering(0); }, nullptr},
        {"no 3D hardware (KELMOR_NO_3D)", [] { setenv("KELMOR_NO_3D", "1", 1); },
         "Direct3DDevice9 の作成に失敗しました"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // 0x102030 is the colour the bottom-right pixel is checked against below.
        g_window.settings.backgroundColour = 0x102030;
        // The 16-bit desktop makes the software screen an RGB16 image.
        D3D9TestSetDesktop(1280, 1024, D3DFMT_R5G6B5, 60);
        c.script();
        ASSERT_EQ(StartGraphics(), 0);
        EXPECT_EQ(g_graphics.screenSetup.direct3D, 0);
        EXPECT_EQ(g_graphics.screenSetup.initialised, 1);
        if (c.line) { EXPECT_TRUE(LogHas(c.line)) << c.line; }
        EXPECT_EQ(D3D9TestLiveObjects(), 1);  // DirectDraw only
        EXPECT_EQ(g_graphics.deviceState.device, nullptr);
        EXPECT_EQ(g_graphics.deviceState.backBuffer, nullptr);
        EXPECT_EQ(g_graphics.graphBridge.started, 1);
        EXPECT_EQ(g_graphics.graphBridge.direct3D, 0);
        // With no device there are no texture formats, so the plain 16-bit slot is 0.
        EXPECT_EQ(g_graphics.graphBridge.textureFormats[GRAPHFMT_PLAIN16], 0u);
        // The screen image of screen size, cleared to the window background.
        const MEMIMG &screen = g_graphics.softScreen.screen;
        ASSERT_TRUE(IsMemImgValid(&screen));
        EXPECT_EQ(screen.width, 640);
        EXPECT_EQ(screen.height, 480);
        EXPECT_EQ(screen.base->pixelType, MEMIMG_TYPE_RGB16);
        uint16_t pixel;
        // Reads the bottom-right pixel: row 479 at the image pitch, column 639 at two bytes a
        // pixel. memcpy avoids an unaligned 16-bit read.
        std::memcpy(&pixel, screen.pixels + 479 * screen.base->pitch + 639 * 2, 2);
        // Packs 0x102030 as 5-6-5. Red 0x10 >> 3 = 2 goes at bit 11, green 0x20 >> 2 = 8 at bit 5
        // and blue 0x30 >> 3 = 6 at bit 0, giving 0x1106.
        EXPECT_EQ(pixel, (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3));
        EXPECT_TRUE(IsMemImgValid(&g_graphics.softScreen.work));
        // The work images exist alongside the screen, and the alpha work image must carry its
        // alpha flag.
        ASSERT_TRUE(IsMemImgValid(&g_graphics.softScreen.workAlpha));
        EXPECT_EQ(g_graphics.softScreen.workAlpha.base->alphaFlag, 1);
        EXPECT_EQ(g_graphics.memImgState.screenColourBits, 16);
        // Undoes the hidden entry point and the environment variable before the next case.
        D3D9TestHideEntryPoint(false);
        unsetenv("KELMOR_NO_3D");
    }
}

// These failures come before any fall-back is possible. The start returns -1, logs the case's
// line, leaves nothing alive and leaves the module handle null.
TEST_F(DeviceSetup, FailuresBeforeTheFallBackEndTheStart) {
    struct Case {
        const char *name;
        const char *call;
        const char *line;
    };
    const std::vector<Case> cases = {
        {"no d3d9.dll", "LoadLibraryA:d3d9.dll", "d3d9.dll の読み込みに失敗しました"},
        {"no DirectDraw", "CoCreateInstance:DirectDraw7",
         "DirectDraw オブジェクトの取得を行います....  オブジェクトの取得に失敗しました"},
        {"DirectDraw not initialised", "DirectDraw::Initialize",
         "引き続き初期化処理... DirectDrawオブジェクトの初期化に失敗しました"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The call name chooses which scripted step fails, once.
        D3D9TestFailCall(c.call, 1);
        EXPECT_EQ(StartGraphics(), -1);
        EXPECT_TRUE(LogHasLine(c.line)) << c.line;
        EXPECT_EQ(g_graphics.screenSetup.initialised, 0);
        EXPECT_EQ(D3D9TestLiveObjects(), 0);
        EXPECT_EQ(g_graphics.deviceState.d3d9Module, nullptr);
    }
}

// Runs full-screen software starts with a requested mode and a number of refusals. It checks each
// display-mode request in order, the log, and the mode that results.
TEST_F(DeviceSetup, SoftwareFullScreenChangesTheDisplayMode) {
    struct Case {
        const char *name;
        int width, height, bits, refresh;
        int refusals;  // scripted refusals of the display
        int result;
        std::vector<std::string> changes;  // the display calls in order
        int endWidth, endHeight, endRefresh, emulation;
    };
    // The trailing number of each call is its flags: 4 is CDS_FULLSCREEN and the later tries pass
    // 0. At 75 Hz the first try is followed by a 0 Hz try and the refresh ends at 0. A listed 60
    // Hz is kept after one call. When 320 x 240 is refused twice, a 640 x 480 try follows with
    // emulation 1; when refused three times, the start fails but still records 640 x 480 and
    // emulation 1.
    const std::vector<Case> cases = {
        {"accepted", 640, 480, 16, 0, 0, 0, {"ChangeDisplaySettingsA 640x480x16 0Hz 4"}, 640, 480, 0, 0},
        // clang-format off
        {"refresh dropped", 800, 600, 32, 75, 0, 0,
         {"ChangeDisplaySettingsA 800x600x32 75Hz 4", "ChangeDisplaySettingsA 800x600x32 0Hz 0"}, 800, 600, 0, 0},
        {"listed refresh kept", 800, 600, 32, 60, 0, 0, {"ChangeDisplaySettingsA 800x600x32 60Hz 4"}, 800, 600, 60, 0},
        {"320 x 240 doubled", 320, 240, 16, 0, 2, 0,
         {"ChangeDisplaySettingsA 320x240x16 0Hz 4", "ChangeDisplaySettingsA 320x240x16 0Hz 0",
          "ChangeDisplaySettingsA 640x480x16 0Hz 0"},
         640, 480, 0, 1},
        {"320 x 240 refused outright", 320, 240, 16, 0, 3, -1,
         {"ChangeDisplaySettingsA 320x240x16 0Hz 4", "ChangeDisplaySettingsA 320x240x16 0Hz 0",
          "ChangeDisplaySettingsA 640x480x16 0Hz 0"},
         640, 480, 0, 1},
        {"other size refused", 1024, 768, 16, 0, 2, -1,
         {"ChangeDisplaySettingsA 1024x768x16 0Hz 4", "ChangeDisplaySettingsA 1024x768x16 0Hz 0"}, 1024, 768, 0,
         // clang-format on
         0},
        {"24 bits", 640, 480, 24, 0, 0, -1, {}, 640, 480, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Full screen, so the start must change the display mode.
        g_window.settings.windowMode = 0;
        // Written straight into the screen setup, where the start takes its requested mode.
        g_graphics.screenSetup.width = c.width;
        g_graphics.screenSetup.height = c.height;
        g_graphics.screenSetup.bits = c.bits;
        g_graphics.screenSetup.refresh = c.refresh;
        // The 24-bit case fails in the device itself; the others never get a device.
        if (c.bits != 24) SelectHardwareRendering(0);
        // The display refuses the next c.refusals changes and accepts the ones after.
        PlatformTestRefuseDisplayChanges(c.refusals);
        // Dropping earlier window calls leaves only this start's calls.
        PlatformTestClearWindowCalls();
        EXPECT_EQ(StartGraphics(), c.result);
        std::vector<std::string> changes;
        for (const std::string &call : PlatformTestWindowCalls())
            if (call.rfind("ChangeDisplaySettingsA ", 0) == 0 && call != "ChangeDisplaySettingsA null")
                changes.push_back(call);
        EXPECT_EQ(changes, c.changes);
        char head[128];
        // Builds the exact heading line, with two spaces before the bit depth and a trailing
        // space, because LogHasLine compares whole lines.
        std::snprintf(head, sizeof head, "画面モードの変更処理を開始します %d x %d  %d bit ", c.width, c.height,
                      c.bits);
        EXPECT_TRUE(LogHasLine(head)) << head;
        if (c.result == 0) {
            EXPECT_TRUE(LogHasLine("画面解像度を変更します... 成功しました"));
            // On success the software screen has the final width, which is 640 in the doubled 320
            // x 240 case.
            EXPECT_EQ(g_graphics.softScreen.screen.width, c.endWidth);
        } else if (c.bits != 24) {
            EXPECT_TRUE(LogHasLine("画面解像度を変更します... 画面モードの変更に失敗しました"));
        } else {
            EXPECT_TRUE(LogHasLine("IDirect3DDevice9 オブジェクトを取得します.... "
                                   "非対応のバックバッファービット深度が指定されました"));
        }
        EXPECT_EQ(g_graphics.screenSetup.width, c.endWidth);
        EXPECT_EQ(g_graphics.screenSetup.height, c.endHeight);
        EXPECT_EQ(g_graphics.screenSetup.refresh, c.endRefresh);
        EXPECT_EQ(g_graphics.drawState.emulation320, c.emulation);
        // After success DirectDraw remains; after failure nothing does.
        EXPECT_EQ(D3D9TestLiveObjects(), c.result == 0 ? 1 : 0);
    }
}

// Any nonzero flag selects hardware. Once the library is initialised, the call returns -1 and
// leaves the choice unchanged.
TEST_F(DeviceSetup, HardwareOrSoftwareIsSelectedOnlyBeforeStartUp) {
    EXPECT_EQ(SelectHardwareRendering(0), 0);
    EXPECT_EQ(IsHardwareRenderingSelected(), 0);
    EXPECT_EQ(SelectHardwareRendering(2), 0);  // any flag but 0 is the hardware path
    EXPECT_EQ(IsHardwareRenderingSelected(), 1);
    // Set by hand to act as an initialised library without a full start.
    g_library.initialised = 1;
    EXPECT_EQ(SelectHardwareRendering(0), -1);
    EXPECT_EQ(IsHardwareRenderingSelected(), 1);
    // Restored so that teardown and later tests see an uninitialised library.
    g_library.initialised = 0;
}

// Ending a full-screen software start must restore the desktop with a null ChangeDisplaySettingsA
// call and free the screen image.
TEST_F(DeviceSetup, TheEndOfTheSoftwarePathRestoresTheDesktopMode) {
    g_window.settings.windowMode = 0;
    SelectHardwareRendering(0);
    ASSERT_EQ(StartGraphics(), 0);
    // Clears the start's own calls, so only the end's calls are searched.
    PlatformTestClearWindowCalls();
    ShutdownGraphics();
    std::vector<std::string> calls = PlatformTestWindowCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ChangeDisplaySettingsA null"), calls.end());
    EXPECT_FALSE(IsMemImgValid(&g_graphics.softScreen.screen));
    EXPECT_EQ(g_graphics.softScreen.drawTarget, nullptr);
}

// Reads the display's modes without a start. Every listed mode has at least 16 bits, and the list
// includes 320 x 240 x 16 and 640 x 480 x 32.
TEST_F(DeviceSetup, DisplayModeListHoldsModesOfSixteenBitsAndMore) {
    // 640 x 480 at 8 bits is listed by the display but left out.
    int count = CountDisplayModes();
    ASSERT_GE(count, 4);
    bool seen320x16 = false, seen640x32 = false;
    for (int i = 0; i < count; ++i) {
        DISPLAYMODE m;
        QueryDisplayMode(&m, i);
        EXPECT_GE(m.bits, 16);
        seen320x16 |= m.width == 320 && m.height == 240 && m.bits == 16;
        seen640x32 |= m.width == 640 && m.height == 480 && m.bits == 32;
    }
    EXPECT_TRUE(seen320x16);
    EXPECT_TRUE(seen640x32);
    // Indices below zero or past the end must fill every field with -1 and return the pointer that
    // was passed in.
    for (int index : {-1, count, count + 5}) {
        // Pre-filled with other values, so each -1 is proven to have been written.
        DISPLAYMODE m{1, 2, 3, 4};
        EXPECT_EQ(QueryDisplayMode(&m, index), &m);
        EXPECT_EQ(m.width, -1);
        EXPECT_EQ(m.height, -1);
        EXPECT_EQ(m.bits, -1);
        EXPECT_EQ(m.refresh, -1);
    }
    // Freed here because the fixture's TearDown expects the list pointer to be null.
    FreeDisplayModeList();
}

TEST_F(DeviceSetup, TheListIsFreedWithTheDevice) {
    // After a start, counting the modes leaves a list in place, and the end must free it.
    ASSERT_EQ(StartGraphics(), 0);
    EXPECT_GT(CountDisplayModes(), 0);
    EXPECT_NE(g_graphics.deviceState.displayModes, nullptr);
    ShutdownGraphics();
    EXPECT_EQ(g_graphics.deviceState.displayModes, nullptr);
}

// The model vertex declarations, against the layouts written out element by element.
TEST_F(DeviceSetup, VertexDeclarationsFollowTheLayoutTable) {
    ASSERT_EQ(StartGraphics(), 0);
    // Created explicitly, because the default shader-less start makes no declarations.
    ASSERT_EQ(CreateVertexDeclarations(), 0);
    // Each element is offset, type, usage and usage index; the stream is checked separately to be
    // 0.
    typedef std::vector<std::array<int, 4>> Elements;  // offset, type, usage, index
    // These sizes give the offsets: FLOAT3 is 12 bytes, FLOAT4 is 16, and UBYTE4 and D3DCOLOR are
    // 4 each. Index 0, for example, has position at 0, normal at 12 and two colours at 24 and 28.
    const int F3 = D3DDECLTYPE_FLOAT3, F4 = D3DDECLTYPE_FLOAT4, U4 = D3DDECLTYPE_UBYTE4, COL = D3DDECLTYPE_D3DCOLOR;
    const int POS = D3DDECLUSAGE_POSITION, NRM = D3DDECLUSAGE_NORMAL, CLR = D3DDECLUSAGE_COLOR,
              BI = D3DDECLUSAGE_BLENDINDICES, BW = D3DDECLUSAGE_BLENDWEIGHT, TC = D3DDECLUSAGE_TEXCOORD;
    struct Expect {
        int index;
        Elements elements;
    };
    // Indices are written as group times nine plus a slot; 5 * 9 + 8 = 53, for instance, carries
    // eight texture coordinates. Indices 54 to 56 follow the grouped entries. Only this sample is
    // compared element by element; the other entries are only required to exist.
    const std::vector<Expect> expects = {
        {0, {{0, F3, POS, 0}, {12, F3, NRM, 0}, {24, COL, CLR, 0}, {28, COL, CLR, 1}}},
        {2,
         // clang-format off
         {{0, F3, POS, 0}, {12, F3, NRM, 0}, {24, COL, CLR, 0}, {28, COL, CLR, 1}, {32, F4, TC, 0},
          {48, F4, TC, 1}}},
        {1 * 9 + 1,
         {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, F4, BW, 0}, {32, F3, NRM, 0}, {44, COL, CLR, 0}, {48, COL, CLR, 1},
          {52, F4, TC, 0}}},
        {2 * 9,
         {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, U4, BI, 1}, {20, F4, BW, 0}, {36, F4, BW, 1}, {52, F3, NRM, 0},
          {64, COL, CLR, 0}, {68, COL, CLR, 1}}},
        {3 * 9 + 1,
         {{0, F3, POS, 0}, {12, F3, NRM, 0}, {24, F3, NRM, 1}, {36, F3, NRM, 2}, {48, COL, CLR, 0}, {52, COL, CLR, 1},
          {56, F4, TC, 0}}},
        {4 * 9,
         {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, F4, BW, 0}, {32, F3, NRM, 0}, {44, F3, NRM, 1}, {56, F3, NRM, 2},
          {68, COL, CLR, 0}, {72, COL, CLR, 1}}},
        {5 * 9 + 8,
         {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, U4, BI, 1}, {20, F4, BW, 0}, {36, F4, BW, 1}, {52, F3, NRM, 0},
          {64, F3, NRM, 1}, {76, F3, NRM, 2}, {88, COL, CLR, 0}, {92, COL, CLR, 1}, {96, F4, TC, 0},
          {112, F4, TC, 1}, {128, F4, TC, 2}, {144, F4, TC, 3}, {160, F4, TC, 4}, {176, F4, TC, 5},
          {192, F4, TC, 6}, {208, F4, TC, 7}}},
        // clang-format on
        {54, {{0, F3, POS, 0}}},
        {55, {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, F4, BW, 0}}},
        {56, {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, U4, BI, 1}, {20, F4, BW, 0}, {36, F4, BW, 1}}},
    };
    // Every slot below VERTEX_DECL_COUNT must hold a declaration, not only the sampled ones.
    for (int i = 0; i < VERTEX_DECL_COUNT; ++i) ASSERT_NE(g_graphics.deviceState.vertexDecls[i], nullptr) << i;
    for (const Expect &e : expects) {
        SCOPED_TRACE(e.index);
        D3DVERTEXELEMENT9 got[32];
        UINT count = 32;
        ASSERT_EQ(g_graphics.deviceState.vertexDecls[e.index]->GetDeclaration(got, &count), D3D_OK);
        ASSERT_EQ(count, e.elements.size() + 1);  // with the end mark
        for (size_t k = 0; k < e.elements.size(); ++k) {
            EXPECT_EQ(got[k].Stream, 0);
            EXPECT_EQ(got[k].Offset, e.elements[k][0]) << k;
            EXPECT_EQ(got[k].Type, e.elements[k][1]) << k;
            EXPECT_EQ(got[k].Usage, e.elements[k][2]) << k;
            EXPECT_EQ(got[k].UsageIndex, e.elements[k][3]) << k;
        }
        // The final element is D3DDECL_END, whose stream is 0xFF.
        EXPECT_EQ(got[count - 1].Stream, 0xFF);
    }
}

// The sub back buffer must be a 640 x 480 render target in the screen format. A second creation
// replaces the first, and a failed creation leaves a null pointer and a log line. Setting
// dialog-box mode must first close an open scene.
TEST_F(DeviceSetup, SubBackBufferAndDialogBoxMode) {
    ASSERT_EQ(StartGraphics(), 0);
    ASSERT_EQ(CreateSubBackBuffer(), 0);
    ASSERT_NE(g_graphics.deviceState.subBackBuffer, nullptr);
    D3DSURFACE_DESC desc{};
    g_graphics.deviceState.subBackBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 640u);
    EXPECT_EQ(desc.Height, 480u);
    EXPECT_EQ(desc.Format, g_graphics.deviceFormats.screen);
    EXPECT_EQ(desc.Usage & D3DUSAGE_RENDERTARGET, D3DUSAGE_RENDERTARGET);
    // A second one replaces the first.
    int live = D3D9TestLiveObjects();
    ASSERT_EQ(CreateSubBackBuffer(), 0);
    // An unchanged live count shows that the first buffer was released when the second was made.
    EXPECT_EQ(D3D9TestLiveObjects(), live);
    D3D9TestFailCall("CreateRenderTarget", 1);
    // The scripted failure of CreateRenderTarget makes this call return -1.
    EXPECT_EQ(CreateSubBackBuffer(), -1);
    EXPECT_EQ(g_graphics.deviceState.subBackBuffer, nullptr);
    EXPECT_TRUE(LogHasLine("サブバックバッファの作成に失敗しました"));

    // An open scene is closed before the dialog-box mode changes.
    EnterDeviceScene();
    ASSERT_EQ(g_graphics.renderState.inScene, 1);
    D3D9TestRecordCalls(true);
    EXPECT_EQ(SetDeviceDialogBoxMode(1), 0);
    // ResetDialogBoxMode(1) switches the mode to 0 and back to 1, as the wanted calls show.
    EXPECT_EQ(ResetDialogBoxMode(1), 0);
    std::vector<std::string> calls = D3D9TestTakeCalls();
    EXPECT_EQ(g_graphics.renderState.inScene, 0);
    std::vector<std::string> wanted = {"EndScene()", "SetDialogBoxMode(1)", "SetDialogBoxMode(0)",
                                       "SetDialogBoxMode(1)"};
    // EndScene comes first and only once, and no BeginScene follows, so the scene stays closed.
    EXPECT_EQ(calls, wanted);
}

}  // namespace
