// The backdrop's choice by area and hour, the full-screen effects' pictures, sounds, rows and
// ends, the screen effect's wave rows, and the wipes' frame counts, through recorded draws.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/area_transition.h"
#include "game/world/backdrop.h"
#include "game/world/full_screen_effect.h"
#include "game/world/screen_effect.h"
#include "game/world/tile_view.h"
#include "game/world/wipe.h"
#include "tests/game/draw_recorder.h"

namespace {

// Each row gives an area and an hour with the image and source offsets ChooseBackdrop must return.
// For example, area 0 at hour 18 gives the sky from (320, 256), and area -1 gives the cloud from
// (0, 0).
TEST(Backdrop, ChoiceByAreaAndHour) {
    const BackdropChoice sky640{BACKDROP_SKY, 640, 0}, pattern{BACKDROP_PATTERN, 0, 0};
    const struct {
        int area, hour;
        BackdropChoice want;
    } cases[] = {
        // clang-format off
        {28, 12, sky640},   {112, 3, sky640},   {113, 0, sky640},
        {10, 7, {BACKDROP_CLOUD, 320, 0}},
        {15, 12, pattern},  {19, 3, pattern},   {51, 0, pattern},  {52, 0, pattern}, {78, 0, pattern},
        {114, 0, pattern},  {119, 0, pattern},  {120, 0, pattern}, {121, 0, pattern}, {126, 0, pattern},
        {0, 6, {BACKDROP_SKY, 320, 0}},    {79, 7, {BACKDROP_SKY, 320, 0}},
        {0, 18, {BACKDROP_SKY, 320, 256}}, {0, 19, {BACKDROP_SKY, 320, 256}},
        {0, 11, {BACKDROP_SKY, 320, 512}}, {0, 14, {BACKDROP_SKY, 320, 512}}, {0, 16, {BACKDROP_SKY, 320, 512}},
        {0, 3, {BACKDROP_SKY, 0, 512}},
        {0, 8, {BACKDROP_SKY, 0, 0}},      {79, 17, {BACKDROP_SKY, 0, 0}},    {0, 13, {BACKDROP_SKY, 0, 0}},
        {0, 0, {BACKDROP_SKY, 0, 256}},    {0, 23, {BACKDROP_SKY, 0, 256}},   {0, 5, {BACKDROP_SKY, 0, 256}},
        {111, 6, {BACKDROP_CLOUD, 320, 0}},   {99, 18, {BACKDROP_CLOUD, 320, 300}},
        {89, 16, {BACKDROP_CLOUD, 320, 600}}, {89, 3, {BACKDROP_CLOUD, 0, 600}},
        {89, 9, {BACKDROP_CLOUD, 0, 0}},      {89, 22, {BACKDROP_CLOUD, 0, 300}},
        {14, 12, {BACKDROP_CLOUD, 0, 0}},     {80, 12, {BACKDROP_CLOUD, 0, 0}}, {-1, 12, {BACKDROP_CLOUD, 0, 0}},
        // clang-format on
    };
    // The check is a boolean comparison, so the failure message prints the image and both offsets
    // itself.
    for (const auto &c : cases) {
        BackdropChoice got = ChooseBackdrop(c.area, c.hour);
        EXPECT_TRUE(got == c.want) << "area " << c.area << " hour " << c.hour << ": " << got.image << " " << got.srcX
                                   << "," << got.srcY;
    }
}

// Reuses the draw recorder: draws and loads are captured, and TakeCalls returns the draws made
// since its last call and clears them.
class FieldEffectTest : public DrawRecorderTest {};

// Area 53 draws the pattern as 30 calls, 6 columns by 5 rows of 64-pixel tiles from (0, 0) to
// (320, 256). Each sky or cloud choice is drawn as one 320 x 240 part at its source offsets.
TEST_F(FieldEffectTest, BackdropDrawsTheChosenPart) {
    Backdrop b;
    LoadBackdropImages(b);
    AreaTransition t;
    t.currentArea = 53;
    b.transition = &t;
    DrawBackdrop(b);
    std::vector<DrawCall> c = TakeCalls();
    ASSERT_EQ(c.size(), 30u);
    EXPECT_EQ(c[0], At(0, 0, b.pattern, 0));
    EXPECT_EQ(c[29], At(320, 256, b.pattern, 0));
    t.currentArea = 0;
    t.localHour = 18;
    DrawBackdrop(b);
    EXPECT_EQ(TakeCalls(), (std::vector<DrawCall>{Part(0, 0, 320, 256, 320, 240, b.sky, 0)}));
    // The hour stays 18, so only the area decides that the cloud from (320, 300) is drawn.
    t.currentArea = 89;
    DrawBackdrop(b);
    EXPECT_EQ(TakeCalls(), (std::vector<DrawCall>{Part(0, 0, 320, 300, 320, 240, b.cloud, 0)}));
}

// Runs an effect to its end; the picture or row count drawn each frame.
struct EffectRun {
    // The value is -1 when the frame made no draw, made more than one draw, or drew something that
    // is not a fade picture.
    std::vector<int> pictures;  // fade picture index per frame, -1 when none drawn
    int frames = 0;
};

// SetUp wires the effect to a tile view and drains the load-time calls, so each frame's draws can
// be read on their own.
class FullScreenTest : public DrawRecorderTest {
protected:
    void SetUp() override {
        DrawRecorderTest::SetUp();
        LoadFullScreenEffectImages(effect);
        effect.tileView = &view;
        TakeCalls();
    }
    // Maps a draw back to its fade index by a linear search of the loaded fade pictures.
    int PictureOf(const DrawCall &c) const {
        for (int i = 0; i < kFadePictures; i++)
            if (effect.fades[i] == c.graph) return i;
        return -1;
    }
    // Frames until the effect ends; pictures drawn in each.
    EffectRun Run(int limit) {
        EffectRun r;
        TakeCalls();
        // Stops when the effect clears active, or at the limit so a stuck effect cannot loop
        // forever.
        while (effect.active && r.frames < limit) {
            // view.dark is reset before each frame, so the next check proves that this frame set
            // it again.
            view.dark = 0;
            RunScreenEffect(effect);
            r.frames++;
            EXPECT_EQ(view.dark, 1) << "frame " << effect.frame;
            std::vector<DrawCall> c = TakeCalls();
            // Records the fade index only when exactly one draw was made.
            r.pictures.push_back(c.size() == 1 ? PictureOf(c[0]) : -1);
        }
        return r;
    }
    FullScreenEffect effect;
    TileView view;
};

// Kind 1 runs 109 frames. It fades in over frames 1 to 10, with the picture index stepping every
// two frames. It holds picture 5 to frame 99, then mirrors the fade out. It plays sound 84 once
// and resets mode to 0.
TEST_F(FullScreenTest, FadePicturesByFrameSoundAndEnd) {
    ASSERT_EQ(Recorded().loaded[0], "DataForWork\\map\\kakubakuhatu.bmp");
    StartScreenEffect(effect, 1);
    EffectRun r = Run(500);
    ASSERT_EQ(r.frames, 109);
    // Frame f is r.pictures[f - 1].
    const struct {
        int frame, picture;
    } table[] = {{1, 0},   {2, 1},   {3, 1},   {4, 2},   {5, 2},   {6, 3},   {7, 3},   {8, 4},
                 {9, 4},   {10, 5},  {50, 5},  {99, 5},  {100, 4}, {101, 4}, {102, 3}, {103, 3},
                 {104, 2}, {105, 2}, {106, 1}, {107, 1}, {108, 0}, {109, 0}};
    for (const auto &t : table) EXPECT_EQ(r.pictures[t.frame - 1], t.picture) << "frame " << t.frame;
    EXPECT_EQ(TakeSounds(), (std::vector<int>{84}));
    EXPECT_EQ(effect.mode, 0);
    RunScreenEffect(effect);
    // Once the effect has ended, a further frame draws nothing.
    EXPECT_TRUE(TakeCalls().empty());

    // Started again while running: it holds the full picture from frame 10 without a fade-in.
    StartScreenEffect(effect, 1);
    for (int f = 0; f < 60; f++) RunScreenEffect(effect);
    StartScreenEffect(effect, 1);
    // A restart during the hold sets the frame to 10. The remaining run is then frames 11 to 109,
    // which is 99 frames, starting on picture 5.
    EXPECT_EQ(effect.frame, 10);
    r = Run(500);
    EXPECT_EQ(r.frames, 99);
    EXPECT_EQ(r.pictures[0], 5);
    // The long fade: in as the fade, out over 999,992..999,999.
    StartScreenEffect(effect, 4);
    r = Run(12);
    EXPECT_EQ(r.pictures, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5}));
    // Jumping to frame 999991 means the next eight frames show the fade out to picture 1, after
    // which the effect is inactive.
    effect.frame = 999991;
    r = Run(100);
    EXPECT_EQ(r.pictures, (std::vector<int>{4, 4, 3, 3, 2, 2, 1, 1}));
    EXPECT_EQ(effect.active, 0);
}

TEST_F(FullScreenTest, WavesRowsDriftSoundAndEnd) {
    // Kind 2's first frame draws 256 row strips, every second row, followed by the wave picture.
    StartScreenEffect(effect, 2);
    RunScreenEffect(effect);
    std::vector<DrawCall> c = TakeCalls();
    ASSERT_EQ(c.size(), 256u + 1);  // every second row, then the picture
    // This rebuilds the row offsets in float, in the same order. The phase starts at counter 1
    // times 0.0037, and 0.0025 is added before each row, so row 511 has 512 additions. Truncating
    // sin times 16 then matches the stored rows exactly.
    float s = 1 * 0.0037f;
    s += 0.0025f;
    const int row0 = (int)std::trunc(std::sin(s) * 16);
    for (int i = 1; i <= 511; i++) s += 0.0025f;
    const int row511 = (int)std::trunc(std::sin(s) * 16);
    EXPECT_EQ(effect.rows[0], row0);
    EXPECT_EQ(effect.rows[511], row511);
    // The first strip is row 1, shifted by its own offset minus 100, at y 1 - 100 = -99.
    EXPECT_EQ(c[0], Part(effect.rows[1] - 100, 1 - 100, 0, 1, 512, 1, effect.waveImage, 1));
    // The picture sits at its drift (-20, 20), offset by -88 horizontally and -100 vertically.
    EXPECT_EQ(c.back(), Part(-20 - 88, 20 - 100, 0, 0, 512, 512, effect.wavePicture, 1));
    // Strips drawn per frame: 256 through frame 9, 341 from 10, 384 at 20, 409 at 30, 426 through
    // 49, and 511 from 50 to 199.
    const struct {
        int frame;
        size_t rows;
    } steps[] = {{9, 256}, {10, 341}, {19, 341}, {20, 384}, {30, 409}, {40, 426}, {49, 426}, {50, 511}, {199, 511}};
    for (const auto &st : steps) {
        while (effect.frame < st.frame - 1) RunScreenEffect(effect);
        TakeCalls();
        RunScreenEffect(effect);
        EXPECT_EQ(TakeCalls().size() - 1, st.rows) << "frame " << st.frame;
    }
    // By frame 199 the drift has moved 19 pixels on each axis from (-20, 20).
    EXPECT_EQ(effect.driftX, -20 + 19);
    EXPECT_EQ(effect.driftY, 20 - 19);
    EXPECT_EQ(TakeSounds(), (std::vector<int>{81}));
    RunScreenEffect(effect);  // frame 200 draws and ends
    EXPECT_EQ(effect.active, 0);
    TakeCalls();
    // The plain wave: rev rows from the top of the screen, no picture, the same end.
    StartScreenEffect(effect, 3);
    EffectRun r = Run(500);
    EXPECT_EQ(r.frames, 200);
    // An extra frame after the end, then a restart, so the next frame is a fresh first frame.
    RunScreenEffect(effect);
    StartScreenEffect(effect, 3);
    RunScreenEffect(effect);
    c = TakeCalls();
    ASSERT_EQ(c.size(), 256u);
    // The reverse strips are drawn at y equal to their row, with no -100 shift, and no picture
    // follows them.
    EXPECT_EQ(c[0], Part(effect.rows[1] - 100, 1, 0, 1, 512, 1, effect.reverseImage, 1));
    // An unknown kind (an area change sets one) ends the effect at its next frame, drawing nothing.
    effect.mode = 666;
    view.dark = 0;
    RunScreenEffect(effect);
    EXPECT_EQ(effect.active, 0);
    EXPECT_EQ(effect.mode, 0);
    // view.dark stays 0 because a frame of an unknown kind returns before darkening anything.
    EXPECT_EQ(view.dark, 0);
    EXPECT_TRUE(TakeCalls().empty());
}

// With wave set, each update adds 1 to the counter. The rows start from counter times 0.0125 and
// add 0.0125 before each row. After two updates the start is 0.025, and row 0 uses 0.0375.
TEST_F(FieldEffectTest, ScreenEffectWaveRowsAndStrip) {
    ScreenEffect e;
    LoadScreenEffectImage(e);
    e.wave = 1;
    UpdateScreenWaveRows(e);
    UpdateScreenWaveRows(e);
    EXPECT_EQ(e.counter, 2);
    float s = 2 * 0.0125f;
    for (int i = 0; i < 512; i++) {
        s += 0.0125f;
        ASSERT_EQ(e.rows[i], (int)std::trunc(std::sin(s) * 16)) << i;
    }
    DrawScreenEffect(e);
    std::vector<DrawCall> c = TakeCalls();
    ASSERT_EQ(c.size(), 512u);
    // Row i is drawn at y i - 100, so row 300 lands at y 200 with its own x offset.
    EXPECT_EQ(c[300], Part(e.rows[300] - 100, 200, 0, 300, 512, 1, e.image, 1));
    e.stripB = 1;
    DrawScreenEffect(e);
    // With stripB set, the rows are replaced by one 128 x 512 part at (175, 22).
    EXPECT_EQ(TakeCalls(), (std::vector<DrawCall>{Part(175, 22, 0, 0, 128, 512, e.image, 1)}));
    e.stripB = 0;
    e.wave = 0;
    UpdateScreenWaveRows(e);
    // Clearing wave resets the counter to 0, and the next draw makes no calls.
    EXPECT_EQ(e.counter, 0);
    DrawScreenEffect(e);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(FieldEffectTest, WipesEndOnTheCallTheirRulesSay) {
    Wipe w;
    LoadWipeImages(w);
    // Pattern 5 and pattern -1 both return 0 and draw nothing.
    EXPECT_EQ(RunWipe(w, 5, 0), 0);
    EXPECT_EQ(RunWipe(w, -1, 1), 0);
    EXPECT_TRUE(TakeCalls().empty());
    const struct {
        // endCall is the call on which RunWipe first returns non-zero. Each case must also leave
        // the counter at 0 for the next case.
        int pattern, uncover, endCall;
    } cases[] = {{0, 0, 31}, {1, 0, 31}, {2, 0, 31}, {3, 0, 31}, {4, 0, 34},
                 {0, 1, 32}, {1, 1, 32}, {2, 1, 37}, {3, 1, 37}, {4, 1, 37}};
    for (const auto &c : cases) {
        int call = 0, r = 0;
        while (r == 0 && call < 100) {
            r = RunWipe(w, c.pattern, c.uncover);
            call++;
        }
        EXPECT_EQ(call, c.endCall) << "pattern " << c.pattern << " uncover " << c.uncover;
        EXPECT_EQ(w.counter, 0);
        // Its last call draws the whole cover (a cover) or nothing (an uncover).
        std::vector<DrawCall> last = Recorded().calls;
        TakeCalls();
        if (c.uncover) {
            RunWipe(w, c.pattern, 1);  // starts again: every block, whole
            EXPECT_FALSE(TakeCalls().empty());
            // Resets the counter so the restarted uncover does not leak into the next case.
            w.counter = 0;
        } else {
            ASSERT_FALSE(last.empty());
            // sx 80 is 16 x 5, the sixth and last block frame.
            EXPECT_EQ(last.back().sx, 80) << "pattern " << c.pattern;
        }
    }
    // Pattern 2's first frame covers the columns from x 240 on with the smallest block.
    TakeCalls();
    RunWipe(w, 2, 0);
    std::vector<DrawCall> first = TakeCalls();
    // Six columns (x 240 to 320 in steps of 16) by sixteen rows (y 0 to 240) give 96 blocks.
    ASSERT_EQ(first.size(), 6u * 16);
    EXPECT_EQ(first[0], Part(240, 0, 0, 0, 16, 16, w.blockSheet, 1));
    w.counter = 0;
    // CoverScreen stretches the cover picture over the whole 320 x 240 screen.
    CoverScreen(w);
    EXPECT_EQ(TakeCalls(), (std::vector<DrawCall>{Stretch(0, 0, 320, 240, w.cover, 1)}));
}

}  // namespace
