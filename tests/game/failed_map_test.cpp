// A map that does not load, met through the game's frame over the demo data: at a door (the
// village's map damaged, or the data folders taken away) the cover lifts again over the room the
// hero never left, and he walks on; NEW GAME and CONTINUE into a room or hall whose map does not
// load stay on the title, the save as it was. A map cut anywhere before its last cell is one that
// does not load. Each time one line on the screen names the file, and a mended map is entered as
// before.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/world/map_grid.h"
#include "game/world/save_game.h"
#include "game/world/save_image.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kRoom = 111, kHall = 99;
constexpr const char *kVillageMap = "MAP/kyoto/kyoto1.bin";
constexpr const char *kRoomMap = "MAP/kyoto/ride.bin";
constexpr const char *kHallMap = "MAP/kyoto/enkai.bin";

// Damaged copies of a map: cut inside its header, a header that names a size no grid has, and
// the map cut after its header (inside its second cell) or to half its length.
using Damage = std::vector<uint8_t> (*)(const std::vector<uint8_t> &map);
std::vector<uint8_t> CutHeader(const std::vector<uint8_t> &) { return {64, 0, 0}; }
std::vector<uint8_t> HugeSize(const std::vector<uint8_t> &) { return {0, 16, 0, 0, 0, 16, 0, 0, 1, 2, 3, 4}; }
std::vector<uint8_t> Cut17(const std::vector<uint8_t> &map) { return {map.begin(), map.begin() + 17}; }
std::vector<uint8_t> Halved(const std::vector<uint8_t> &map) { return {map.begin(), map.begin() + map.size() / 2}; }

class FailedMapTest : public DemoGameTest {
protected:
    static int LinkUnderHero(const CurGame &game) {
        return CellLink(CellAt(game.grid, (int)game.player.x / 16, (int)game.player.y / 16));
    }
    // The one line on the screen since the last clear, naming the file.
    void ExpectOneLineNaming(const char *file) {
        std::vector<std::string> &lines = screenLog_.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(std::string(file) + ": ", 0), 0u) << lines[0];
        lines.clear();
    }
    bool NoLine() const { return screenLog_.lines().empty(); }
    void ClearLines() { screenLog_.lines().clear(); }

    ScreenLogCapture screenLog_;
};

TEST_F(FailedMapTest, ADoorWhoseAreaDoesNotLoadLeavesTheHeroWhereHeWas) {
    const std::vector<uint8_t> village = ReadBytes(kVillageMap);
    ASSERT_FALSE(village.empty());
    const std::filesystem::path kept = dir_.parent_path() / (dir_.filename().string() + "-kept");
    const struct {
        const char *name;
        std::function<void()> damage, mend;
    } cases[] = {
        {"the village's map cut in its header", [&] { WriteFile(kVillageMap, CutHeader(village)); },
         [&] { WriteFile(kVillageMap, village); }},
        {"the village's map of a size no grid has", [&] { WriteFile(kVillageMap, HugeSize(village)); },
         [&] { WriteFile(kVillageMap, village); }},
        {"the village's map cut after its header", [&] { WriteFile(kVillageMap, Cut17(village)); },
         [&] { WriteFile(kVillageMap, village); }},
        {"the village's map cut to half", [&] { WriteFile(kVillageMap, Halved(village)); },
         [&] { WriteFile(kVillageMap, village); }},
        {"the data folders taken away",
         [&] {
             std::filesystem::create_directories(kept);
             for (const char *folder : {"MAP", "DataForWork"}) std::filesystem::rename(dir_ / folder, kept / folder);
         },
         [&] {
             for (const char *folder : {"MAP", "DataForWork"}) std::filesystem::rename(kept / folder, dir_ / folder);
             std::filesystem::remove_all(kept);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CurGame game;
        game.OnLoad();
        ChooseOnTitle(game, 0);  // NEW GAME
        ASSERT_EQ(game.topState, TOP_PLAY);
        ReadWhile(game, [&] { return game.events.talkActive == 1; });
        ASSERT_EQ(game.events.talkActive, 0);
        ASSERT_EQ(game.transition.currentArea, kRoom);
        ASSERT_EQ(LinkUnderHero(game), 1) << "a new game starts on the room's door to the village";
        for (int i = 0; i < 20; i++) PlayFrame(game);
        const float x = game.player.x, y = game.player.y;
        const std::string room = game.grid.path;
        ClearLines();

        c.damage();
        PlayFrame(game, {BUTTON_DOWN});
        ASSERT_EQ(game.transition.busy, 1);
        int frames = 0;
        for (; frames < 400 && game.transition.busy; frames++) PlayFrame(game);
        EXPECT_EQ(game.transition.busy, 0);
        EXPECT_EQ(GetGameInput().inputLock, 0);
        EXPECT_EQ(game.control.hudOff, 0);
        // No hold under the cover: it lifts as soon as it has closed.
        EXPECT_LT(frames, 31 + 1 + kTransitionHoldFrames);
        EXPECT_EQ(game.transition.currentArea, kRoom);
        EXPECT_EQ(game.grid.path, room);
        EXPECT_EQ(game.grid.width, 40);
        EXPECT_EQ(game.grid.failed, 0);
        EXPECT_EQ(game.player.x, x);
        EXPECT_NEAR(game.player.y, y, 1.0f);
        EXPECT_EQ(LinkUnderHero(game), 1);
        ExpectOneLineNaming(kVillageMap);

        // The room goes on: the hero walks, and once the map is mended the door leads out.
        for (int i = 0; i < 20; i++) PlayFrame(game, {BUTTON_RIGHT});
        EXPECT_GT(game.player.x, x + 5);
        c.mend();
        game.player.x = x;
        game.player.y = y;
        game.player.vx = game.player.vy = 0;
        PlayFrame(game);
        ASSERT_EQ(LinkUnderHero(game), 1);
        PlayFrame(game, {BUTTON_DOWN});
        for (int i = 0; i < 400 && (game.transition.busy || game.transition.currentArea == kRoom); i++) PlayFrame(game);
        EXPECT_EQ(game.transition.currentArea, 89);
        EXPECT_EQ(game.grid.path, kVillageMap);
        EXPECT_TRUE(NoLine());
    }
}

TEST_F(FailedMapTest, NewGameOrContinueIntoAMapThatDoesNotLoadStaysOnTheTitle) {
    ASSERT_NO_FATAL_FAILURE(SaveANewGame());
    const std::vector<uint8_t> save = ReadBytes(kSaveFileName);
    ASSERT_EQ(save.size(), (size_t)kSaveImageBytes);
    const struct {
        const char *name;
        const char *map;
        int downs;  // 0 NEW GAME, 1 CONTINUE
        Damage damage;
        int area;
    } cases[] = {
        {"CONTINUE, the hall's map cut", kHallMap, 1, CutHeader, kHall},
        {"CONTINUE, the hall's map of a size no grid has", kHallMap, 1, HugeSize, kHall},
        {"CONTINUE, the hall's map cut after its header", kHallMap, 1, Cut17, kHall},
        {"CONTINUE, the hall's map cut to half", kHallMap, 1, Halved, kHall},
        {"NEW GAME, the room's map cut", kRoomMap, 0, CutHeader, kRoom},
        {"NEW GAME, the room's map cut to half", kRoomMap, 0, Halved, kRoom},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> map = ReadBytes(c.map);
        ASSERT_GT(map.size(), 34u);
        WriteFile(c.map, c.damage(map));
        CurGame game;
        game.OnLoad();
        ClearLines();
        // Chosen twice: the title stays each time, with the line.
        for (int round = 0; round < 2; round++) {
            ChooseOnTitle(game, round == 0 ? c.downs : 0);
            EXPECT_EQ(game.topState, TOP_TITLE);
            EXPECT_EQ(game.title.cursor, c.downs);
            ExpectOneLineNaming(c.map);
            for (int i = 0; i < 5; i++) KeysFrame(game, {});
        }
        EXPECT_EQ(game.transition.currentArea, 0);
        EXPECT_EQ(game.mapChange.pending, 0);
        EXPECT_EQ(ReadBytes(kSaveFileName), save);
        // Mended, the same choice goes in.
        WriteFile(c.map, map);
        ChooseOnTitle(game, 0);
        EXPECT_EQ(game.topState, TOP_PLAY);
        EXPECT_EQ(game.transition.currentArea, c.area);
        EXPECT_EQ(game.grid.path, c.map);
        EXPECT_TRUE(NoLine());
    }
}

}  // namespace
