// Two prayers in a row at the save point where the save cannot be written (its sibling file cannot
// be made, as in a read-only folder), in the real game over the demo data under the headless host
// with a key script: CONTINUE, onto the altar under the crystals, DOWN, YES, the talk read, and
// again. Each failure's line stands whole on the screen log's first row, the second in place of the
// first, so the frames after each are alike above the field's middle, and the HUD below the log's
// first two rows is as it was before the first prayer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/world/save_image.h"
#include "tests/game/road_shot.h"

namespace {

namespace fs = std::filesystem;

// CONTINUE; RIGHT with JUMP onto the altar, under the crystals; then twice DOWN, SHOT on YES, 60
// frames of the talk, SHOT and JUMP to read it on and close it; Escape.
constexpr int kBefore = 161, kFirst = 273, kSecond = 385;
constexpr const char *kKeys = R"(
5 down 208
6 up 208
10 down 45
11 up 45
41 down 44
41 down 205
61 up 44
81 up 205
161 down 208
162 up 208
171 down 45
172 up 45
241 down 45
242 up 45
252 down 44
253 up 44
273 down 208
274 up 208
283 down 45
284 up 45
353 down 45
354 up 45
364 down 44
365 up 44
400 down 1
)";

struct Seen {
    Shot before, first, second;
    std::vector<std::string> firstLines, secondLines;  // the screen log's rows
};
Seen g_seen;

std::vector<std::string> ScreenLogRows() {
    std::vector<std::string> rows;
    for (const auto &line : g_graphics.screenLog.lines) rows.emplace_back(line);
    return rows;
}

int WatchPresent() {
    const int result = g_roadPresent();
    const int frame = PlatformKeyScriptFrame();
    Seen &s = g_seen;
    if (frame == kBefore && s.before.empty()) s.before = TakeShot();
    if (frame == kFirst && s.first.empty()) {
        s.first = TakeShot();
        s.firstLines = ScreenLogRows();
    }
    if (frame == kSecond && s.second.empty()) {
        s.second = TakeShot();
        s.secondLines = ScreenLogRows();
    }
    return result;
}

// Rows of the work area in which two shots differ, from y1 up to y2.
std::vector<int> RowsThatDiffer(const Shot &a, const Shot &b, int y1, int y2) {
    std::vector<int> rows;
    for (int y = y1; y < y2; y++)
        for (int x = 0; x < 320; x++)
            if (a.At(x, y) != b.At(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

class FailedSavesRoadTest : public RoadGameTest {
protected:
    FailedSavesRoadTest() : RoadGameTest(WatchPresent) {}
    void SetUp() override {
        RoadGameTest::SetUp();
        g_seen = Seen{};
        // A save to continue from, the hero whole (the prayer's healing changes nothing on the HUD).
        std::vector<uint8_t> image(kSaveImageBytes, 0);
        SaveFields f;
        f.hp = f.hpMax = 40;
        f.mp = f.mpMax = 20;
        f.resumeX = 248;
        f.resumeY = 328;
        f.resumeArea = 99;
        EncodeSaveFields(f, image.data());
        for (int k = 0; k < kWorldBlockCount; k++) image[kSaveBlocks + (size_t)k * kWorldBlockBytes] = 1;
        WriteFile(kSaveFileName, image);
        // The save's own new file cannot be made.
        fs::create_directory(dir_ / (std::string(kSaveFileName) + ".new"));
    }
};

TEST_F(FailedSavesRoadTest, EachLineStandsWholeInPlaceOfTheOneBeforeAndTheHudStaysClear) {
    const std::vector<uint8_t> save = ReadBytes(kSaveFileName);
    ASSERT_EQ(Play(kKeys), 0);
    const Seen &s = g_seen;
    ASSERT_FALSE(s.before.empty());
    ASSERT_FALSE(s.first.empty());
    ASSERT_FALSE(s.second.empty());
    Save("failed-saves-before", s.before);
    Save("failed-saves-first", s.first);
    Save("failed-saves-second", s.second);
    EXPECT_EQ(ReadBytes(kSaveFileName), save);

    // The line, whole on the first row, and no other; after the second failure the same.
    for (const auto *rows : {&s.firstLines, &s.secondLines}) {
        ASSERT_GE(rows->size(), 2u);
        const std::string &line = (*rows)[0];
        EXPECT_EQ(line.rfind(std::string(kSaveFileName) + ": ", 0), 0u) << line;
        EXPECT_EQ(line.size() >= 12 ? line.substr(line.size() - 12) : line, " in SaveGame") << line;
        for (size_t i = 1; i < rows->size(); i++) EXPECT_EQ((*rows)[i], "") << "row " << i;
    }
    // On the screen: the frames after the first and the second failure alike above the field's
    // middle, and the HUD's rows below the log's first two (16 of the work area's) as before the
    // first prayer (whose sparkles may rise below them).
    EXPECT_EQ(RowsThatDiffer(s.first, s.second, 0, 100), std::vector<int>{});
    EXPECT_EQ(RowsThatDiffer(s.before, s.second, 16, 56), std::vector<int>{});
    EXPECT_FALSE(RowsThatDiffer(s.before, s.second, 0, 8).empty()) << "no line on the screen";
}

}  // namespace
