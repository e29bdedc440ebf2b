// The display and the graphs as a program meets them through the header alone: screen modes it
// asks for, draws at the ends of the int range, values the graph calls refuse, and the log line
// each refusal leaves. Each test runs the library headless in a folder of its own.
#include "public_fixture.h"

#include <climits>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

namespace {

class PublicGraphics : public PublicRun {
protected:
    void TearDown() override {
        PublicRun::TearDown();
        SelectHardwareRendering(1);
    }

    // In a window or full screen, on the default device or on the software renderer.
    static void Start(bool software, int windowMode = 1) {
        ChangeWindowMode(windowMode);
        ASSERT_EQ(SelectHardwareRendering(software ? 0 : 1), 0);
        ASSERT_EQ(InitLibrary(), 0);
        SetDrawTarget(BACK_PAGE);
    }

    // A 32-bit BMP of w x h pixels, all of one colour.
    static void WriteBmp(const std::string &name, int w, int h, uint32_t argb) {
        const auto le = LittleEndian;
        std::string pixels;
        for (int i = 0; i < w * h; ++i) pixels += le(argb, 4);
        const std::string header = "BM" + le(54 + (uint32_t)pixels.size(), 4) + le(0, 4) + le(54, 4) + le(40, 4) +
                                   le((uint32_t)w, 4) + le((uint32_t)h, 4) + le(1, 2) + le(32, 2) + le(0, 4) +
                                   le((uint32_t)pixels.size(), 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
        std::ofstream(name, std::ios::binary) << header << pixels;
    }
};

// The same on the default device and on the software renderer.
class PublicGraphicsOnBoth : public PublicGraphics, public ::testing::WithParamInterface<bool> {
protected:
    void Start() { PublicGraphics::Start(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Renderers, PublicGraphicsOnBoth, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SoftwareRenderer" : "DefaultDevice";
                         });

// ---- screen modes ----------------------------------------------------------------------------

TEST_P(PublicGraphicsOnBoth, AScreenModeNoScreenCanHaveIsRefusedAndTheScreenStays) {
    ASSERT_NO_FATAL_FAILURE(Start());
    int width = 0, height = 0, bits = 0;
    GetScreenSettings(&width, &height, &bits);
    const int font = CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0);
    ASSERT_NE(font, -1);
    const struct {
        int width, height, bits, refresh;
        const char *line;
    } refused[] = {
        {-5, -5, 8, -1, "画面サイズ -5 x -5 は使えません ( 1 から 16384 まで ) in ChangeScreenMode\r\n"},
        {100000, 100000, 32, -1,
         "画面サイズ 100000 x 100000 は使えません ( 1 から 16384 まで ) in ChangeScreenMode\r\n"},
        {800, 0, -1, -1, "画面サイズ 800 x 0 は使えません ( 1 から 16384 まで ) in ChangeScreenMode\r\n"},
        {-1, -1, 24, -1, "カラービット数 24 は使えません ( 16 か 32 ) in ChangeScreenMode\r\n"},
        {640, 480, 8, -1, "カラービット数 8 は使えません ( 16 か 32 ) in ChangeScreenMode\r\n"},
        {-1, -1, -1, -60, "リフレッシュレート -60 は使えません in ChangeScreenMode\r\n"},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(ChangeScreenMode(r.width, r.height, r.bits, 0, r.refresh), -1) << r.line;
        EXPECT_TRUE(LogHas(r.line)) << r.line;
        int w = 0, h = 0, b = 0;
        GetScreenSettings(&w, &h, &b);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(b, bits);
    }
    // Nothing was taken down: the font made before still draws, and a mode that fits is taken.
    EXPECT_EQ(DrawTextWithFont(0, 0, "ok", MakeScreenColour(255, 255, 255), font, 0, 0), 0);
    EXPECT_EQ(ChangeScreenMode(800, 600, -1, 0, -1), 0);
    GetScreenSettings(&width, &height, nullptr);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(ClearDrawTarget(), 0);
    EXPECT_EQ(PresentBackScreen(), 0);
}

// A mode change takes the display down and up: what the program made is released and the front
// screen is the target again.
TEST_P(PublicGraphicsOnBoth, AModeChangeReleasesWhatTheProgramMade) {
    ASSERT_NO_FATAL_FAILURE(Start());
    int width = 0;
    GetScreenSettings(&width, nullptr, nullptr);
    const int graph = CreateBlankGraph(8, 8);
    const int font = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0);
    const VEC3 down{0, -1, 0};
    const int light = CreateDirectionalLight(&down);
    ASSERT_NE(graph, -1);
    ASSERT_NE(font, -1);
    ASSERT_NE(light, -1);
    ASSERT_EQ(GetDrawTarget(), BACK_PAGE);
    for (const bool byWindowMode : {false, true}) {
        if (byWindowMode) ASSERT_EQ(ChangeWindowMode(0), 0);
        else ASSERT_EQ(ChangeScreenMode(width == 800 ? 640 : 800, width == 800 ? 480 : 600, -1, 0, -1), 0);
        EXPECT_EQ(IsGraphHandleValid(graph), 0);
        EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), -1);
        EXPECT_EQ(IsValidFontHandle(font), 0);
        EXPECT_EQ(DeleteLight(light), -1);
        EXPECT_EQ(GetDrawTarget(), FRONT_PAGE);
        // The default font is there again.
        EXPECT_EQ(DrawFormattedText(0, 0, MakeScreenColour(255, 255, 255), "%s", "ok"), 0);
        EXPECT_EQ(SetDrawTarget(BACK_PAGE), 0);
    }
}

// The software renderer changes the display's mode itself, to the modes the display lists.
TEST_F(PublicGraphics, AFullScreenModeTheDisplayDoesNotListLeavesTheModeBefore) {
    ASSERT_NO_FATAL_FAILURE(Start(true, 0));
    int width = 0, height = 0, bits = 0;
    GetScreenSettings(&width, &height, &bits);
    EXPECT_EQ(ChangeScreenMode(1234, 567, 16, 0, -1), -1);
    EXPECT_TRUE(LogHas("画面モード 1234 x 567 16 bit に変更できませんでした in ChangeScreenMode\r\n"));
    int w = 0, h = 0, b = 0;
    GetScreenSettings(&w, &h, &b);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(b, bits);
    EXPECT_EQ(IsFullScreen(), 1);
    // 320 x 240, which the display does not list either, is shown doubled on 640 x 480: taken.
    EXPECT_EQ(ChangeScreenMode(320, 240, -1, 0, -1), 0);
    EXPECT_EQ(ClearDrawTarget(), 0);
    EXPECT_EQ(PresentBackScreen(), 0);
}

// KELMOR_NO_3D=1 stands for a machine without a 3D device: the software renderer draws (it fills
// any graph) and the setting IsHardwareRenderingSelected tells stays 1.
TEST_F(PublicGraphics, WithoutA3DDeviceTheSoftwareRendererDrawsAndTheSettingStays) {
    setenv("KELMOR_NO_3D", "1", 1);
    ASSERT_NO_FATAL_FAILURE(Start(false));
    EXPECT_EQ(IsHardwareRenderingSelected(), 1);
    const int plain = CreateBlankGraph(8, 8);
    EXPECT_EQ(FillGraphColour(plain, 1, 2, 3, 255), 0);
}

// ---- draws at the ends of the int range -------------------------------------------------------

TEST_P(PublicGraphicsOnBoth, DrawsAtTheEndsOfTheIntRangeAreTakenWithoutOverflow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const int graph = CreateBlankGraph(16, 16);
    const int font = CreateFontToHandle(nullptr, -1, -1, FONTTYPE_EDGE, -1, -1, 0);
    ASSERT_NE(graph, -1);
    ASSERT_NE(font, -1);
    const int far = INT_MAX - 5, low = INT_MIN + 5;
    const float huge = std::numeric_limits<float>::max(), none = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *what;
        std::function<int()> draw;
    } draws[] = {
        {"DrawGraphAt far", [&] { return DrawGraphAt(far, far, graph, 1); }},
        {"DrawGraphAt low", [&] { return DrawGraphAt(low, low, graph, 1); }},
        {"DrawGraphAt INT_MIN", [&] { return DrawGraphAt(INT_MIN, INT_MIN, graph, 0); }},
        {"DrawGraphMirrored far", [&] { return DrawGraphMirrored(far, far, graph, 1); }},
        {"DrawGraphMirrored low", [&] { return DrawGraphMirrored(low, low, graph, 1); }},
        {"DrawGraphStretched whole range",
         [&] { return DrawGraphStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, graph, 1); }},
        {"DrawGraphStretched turned", [&] { return DrawGraphStretched(INT_MAX, INT_MAX, INT_MIN, INT_MIN, graph, 1); }},
        {"DrawGraphStretched far", [&] { return DrawGraphStretched(far, far, INT_MAX, INT_MAX, graph, 1); }},
        {"DrawGraphPart far", [&] { return DrawGraphPart(far, far, 0, 0, 16, 16, graph, 1, 0); }},
        {"DrawGraphPart far turned", [&] { return DrawGraphPart(far, far, 0, 0, 16, 16, graph, 1, 1); }},
        {"DrawGraphPart far source", [&] { return DrawGraphPart(0, 0, far, far, 16, 16, graph, 1, 1); }},
        {"DrawGraphPart low source", [&] { return DrawGraphPart(10, 10, low, low, INT_MAX, INT_MAX, graph, 1, 0); }},
        {"DrawGraphPartStretched whole range",
         [&] { return DrawGraphPartStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 1, 1, graph, 1); }},
        {"DrawGraphPartStretched far source",
         [&] { return DrawGraphPartStretched(0, 0, 100, 100, far, low, 1, 1, graph, 1); }},
        {"DrawGraphRotatedAt far", [&] { return DrawGraphRotatedAt(far, low, 1.0, 0.5, graph, 1, 0); }},
        {"DrawGraphRotated huge scale", [&] { return DrawGraphRotated(100, 100, 1e300, 0.5, graph, 1, 1); }},
        {"DrawGraphRotated huge place", [&] { return DrawGraphRotated(huge, -huge, 2.0, 0.0, graph, 1, 0); }},
        {"DrawGraphRotated no number", [&] { return DrawGraphRotated(none, none, 1.0, 0.0, graph, 1, 0); }},
        {"DrawGraphCorners huge",
         [&] { return DrawGraphCorners(-huge, -huge, huge, -huge, huge, huge, -huge, huge, graph, 1); }},
        {"DrawGraphCorners no number", [&] { return DrawGraphCorners(none, 0, 10, 0, 10, 10, 0, none, graph, 1); }},
        {"DrawFormattedText far", [&] { return DrawFormattedText(far, far, 0xFFFFFF, "%s", "text"); }},
        {"DrawFormattedText INT_MIN", [&] { return DrawFormattedText(INT_MIN, INT_MIN, 0xFFFFFF, "%s", "text"); }},
        {"DrawTextWithFont vertical", [&] { return DrawTextWithFont(far, low, "text", 0xFFFFFF, font, 0, 1); }},
    };
    for (const int mode : {BLENDMODE_NONE, BLENDMODE_SUB}) {
        SetBlendMode(mode, 255);
        for (const auto &d : draws) EXPECT_EQ(d.draw(), 0) << d.what << ", blend mode " << mode;
    }
    // With a blend graph the draws take its coordinates as well.
    const int blend = CreateBlankGraph(16, 16);
    ASSERT_EQ(SetBlendGraph(blend, 128, 64), 0);
    for (const auto &d : draws) EXPECT_EQ(d.draw(), 0) << d.what << ", with a blend graph";
    SetBlendGraph(-1, 0, 0);
    EXPECT_EQ(PresentBackScreen(), 0);
}

// ---- values the graph calls refuse -------------------------------------------------------------

TEST_P(PublicGraphicsOnBoth, WhatTheGraphCallsRefuseLeavesNoHandleAndNamesTheReason) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const int parent = CreateBlankGraph(32, 32);
    ASSERT_NE(parent, -1);
    const struct {
        const char *what;
        std::function<int()> call;
        const char *line;
    } refused[] = {
        {"CreateSubGraph outside", [&] { return CreateSubGraph(40, 8, 8, 8, parent); },
         "サブグラフィックの位置 ( 40, 8 ) は元のグラフィック ( 32 x 32 ) の外です in CreateSubGraph\r\n"},
        {"CreateSubGraph before", [&] { return CreateSubGraph(-8, 0, 8, 8, parent); },
         "サブグラフィックの位置 ( -8, 0 ) は元のグラフィック ( 32 x 32 ) の外です in CreateSubGraph\r\n"},
        {"CreateSubGraph empty", [&] { return CreateSubGraph(0, 0, 0, 8, parent); },
         "サブグラフィックのサイズ 0 x 8 は使えません in CreateSubGraph\r\n"},
        {"CreateBlankGraph", [] { return CreateBlankGraph(-5, 10); },
         "グラフィックのサイズ -5 x 10 は使えません ( 1 から 65536 まで ) in CreateBlankGraph\r\n"},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(r.call(), -1) << r.what;
        EXPECT_TRUE(LogHas(r.line)) << r.what;
    }
    // A rectangle reaching past the parent's edges is cut there, however far it reaches.
    const int cut = CreateSubGraph(5, 6, INT_MAX, INT_MAX, parent);
    int width = 0, height = 0;
    EXPECT_EQ(GetGraphSize(cut, &width, &height), 0);
    EXPECT_EQ(width, 27);
    EXPECT_EQ(height, 26);

    // A 64 x 64 picture cut into cells: six are more than 2 columns and 2 rows hold, and the third
    // of a row of cells 40 pixels wide starts past the picture. Neither leaves a handle.
    WriteBmp("sheet.bmp", 64, 64, 0xFF808080);
    int cells[6] = {-7, -7, -7, -7, -7, -7};
    EXPECT_EQ(OpenImageAsDivGraphs("sheet.bmp", 6, 2, 2, 16, 16, cells, 1), -1);
    EXPECT_TRUE(
        LogHas("分割の指定 ( 総数 6 横 2 縦 2 大きさ 16 x 16 ) は使えません in CreateDivGraphFromGraphImage\r\n"));
    for (int c : cells) EXPECT_EQ(c, -7) << "the array is not written";
    EXPECT_EQ(OpenImageAsDivGraphs("sheet.bmp", 4, 3, 2, 40, 40, cells, 1), -1);
    EXPECT_TRUE(LogHas("グラフィックの分割に失敗しました in CreateDivGraphFromGraphImage\r\n"));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cells[i], -1) << "the cells made before the failure are handed back as none";
    EXPECT_EQ(OpenImageAsDivGraphs("sheet.bmp", 3, 2, 2, 16, 16, cells, 1), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsGraphHandleValid(cells[i])) << "cell " << i;

    // Settings that name no filter, no graph depth or no angle keep what they had.
    ASSERT_EQ(SetTextureFilterMode(1), 0);
    EXPECT_EQ(SetTextureFilterMode(-1), -1);
    EXPECT_EQ(SetTextureFilterMode(7), -1);
    EXPECT_EQ(GetTextureFilterMode(), 1);
    ASSERT_EQ(SetGraphColourBits(32), 0);
    EXPECT_EQ(SetGraphColourBits(8), -1);
    EXPECT_EQ(SetGraphColourBits(24), -1);
    EXPECT_EQ(GetGraphColourBits(), 32);
    EXPECT_EQ(SetGraphColourBits(0), 0);
    EXPECT_EQ(SetPerspectiveFov(std::numeric_limits<float>::quiet_NaN()), -1);
    EXPECT_EQ(SetPerspectiveFov(std::numeric_limits<float>::infinity()), -1);
    EXPECT_EQ(SetPerspectiveFov(1.0f), 0);
}

TEST_P(PublicGraphicsOnBoth, FillsAndLightsAsTheHeaderSays) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Only a graph made while SetDrawableGraphMode(1) is on fills on the 3D device; the software
    // renderer fills any.
    const int plain = CreateBlankGraph(8, 8);
    SetDrawableGraphMode(1);
    const int drawable = CreateBlankGraph(8, 8);
    SetDrawableGraphMode(0);
    EXPECT_EQ(FillGraphColour(drawable, 1, 2, 3, 255), 0);
    if (GetParam()) {
        EXPECT_EQ(FillGraphColour(plain, 1, 2, 3, 255), 0);
    } else {
        EXPECT_EQ(FillGraphColour(plain, 1, 2, 3, 255), -1);
    }
    // 4,096 lights, one of them the library's default light.
    const VEC3 down{0, -1, 0};
    int made = 0;
    while (made < 10000 && CreateDirectionalLight(&down) != -1) ++made;
    EXPECT_EQ(made, 4095);
    EXPECT_TRUE(LogHas("作成できるライトハンドル数 4096 の限界を超えました in CreateLight\r\n"));
    EXPECT_EQ(DeleteAllLights(), 0);
    EXPECT_NE(CreateDirectionalLight(&down), -1);
}

}  // namespace
