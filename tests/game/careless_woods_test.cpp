// The woods are crossed alive by a newcomer who does not fight. Over the demo data, with every
// creature made (none left to the spawn draw), a new game's hero (4 HP, nothing used from the bag,
// no weapon drawn) comes in at the west door, waits there a while, then holds RIGHT; where it is
// stopped it steps back and jumps, it stands still a while after every stretch of walking as a
// player who looks about does, presses DOWN now and then (taking what it stands on, and at the east
// door going through) and presses DOWN at a glowing thing it stands in (an orb that heals). Whatever
// its wait and its stops, it reaches the cave with HP left.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/world/area_table.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kWoods = 53, kCave = 15;
constexpr int kWestDoorX = 24, kWestDoorY = 312;  // where the village's east gate lands
constexpr int kNewGameHp = 4;
constexpr int kWalkFor = 90;  // frames of walking between stops
constexpr int kFrameLimit = 9000;

struct Walk {
    int wait, stopFor;
};

class CarelessWoodsTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        SetGameRandSource(EverySpawn);
    }
    void TearDown() override {
        SetGameRandSource(nullptr);
        DemoGameTest::TearDown();
    }

    // One frame with these logical buttons held (their pad counters count up while held), kept
    // from the game while a transition locks the input, as the main loop does.
    static void HoldFrame(CurGame &game, const std::vector<int> &held) {
        GameInput &in = GetGameInput();
        std::array<int, 16> next{};
        if (in.inputLock != 1)
            for (int b : held) {
                const size_t pad = (size_t)in.padAssign[(size_t)b];
                next[pad] = in.padCounters[pad] + 1;
            }
        in.keyCounters.fill(0);
        for (size_t i = 0; i < next.size(); i++) in.padCounters[i] = next[i];
        game.OnFrame();
    }

    // The hero stands in a gimmick that answers DOWN.
    static bool InAnswering(const CurGame &game) {
        for (const GimmickNode &g : game.gimmicks.nodes)
            if (g.scriptNumber != 0 && g.touch == 0 && std::abs(game.player.x - g.x) < g.halfWidth &&
                std::abs(game.player.y - g.y) < g.halfHeight)
                return true;
        return false;
    }

    // The woods from the west door; the frames played until the hero reached the cave or fell.
    static int Cross(CurGame &game, const Walk &walk) {
        EXPECT_EQ(LoadArea(game.transition, kWoods, kWestDoorX, kWestDoorY, kNoArea), 0);
        game.status.hp = game.status.hpMax = kNewGameHp;
        float furthest = game.player.x;
        int stuck = 0, jumping = 0, walked = 0, stopped = 0, answered = -100;
        int f = 0;
        for (; f < kFrameLimit && game.status.hp > 0 && game.transition.currentArea != kCave; f++) {
            std::vector<int> held;
            if (f < walk.wait || game.transition.busy) {
                HoldFrame(game, held);
                continue;
            }
            if (InAnswering(game) && f - answered >= 30) {
                answered = f;
                HoldFrame(game, {BUTTON_DOWN});
                continue;
            }
            if (stopped > 0) {
                stopped--;
                HoldFrame(game, held);
                continue;
            }
            if (walk.stopFor > 0 && ++walked % kWalkFor == 0) stopped = walk.stopFor;
            held.push_back(BUTTON_RIGHT);
            stuck = game.player.x > furthest + 0.5f ? 0 : stuck + 1;
            if (game.player.x > furthest + 0.5f) furthest = game.player.x;
            if (jumping == 0 && stuck > 12) {
                jumping = 50;
                stuck = 0;
                furthest = game.player.x;
            }
            // Stopped: a step back for a run-up, then a jump held high.
            if (jumping > 0) {
                jumping--;
                if (jumping >= 42) held = {BUTTON_LEFT};
                else if (jumping > 6) held.push_back(BUTTON_JUMP);
            }
            if (f % 45 == 0) held = {BUTTON_DOWN};
            HoldFrame(game, held);
        }
        return f;
    }
};

TEST_F(CarelessWoodsTest, AHeroThatDoesNotFightReachesTheCaveAlive) {
    for (int wait : {0, 150, 300, 450, 600})
        for (int stopFor : {0, 90, 180}) {
            SCOPED_TRACE("a wait of " + std::to_string(wait) + " frames, a stop of " + std::to_string(stopFor) +
                         " after every " + std::to_string(kWalkFor) + " of walking");
            EverySpawnDraws().Seed(1);
            GetGameInput() = GameInput{};
            SetDefaultKeyBindings();
            CurGame game;
            game.OnLoad();
            game.topState = TOP_PLAY;
            const int frames = Cross(game, {wait, stopFor});
            EXPECT_GT(game.status.hp, 0) << "fell at " << game.player.x << "," << game.player.y << " after " << frames
                                         << " frames";
            EXPECT_EQ(game.transition.currentArea, kCave)
                << "still at " << game.player.x << "," << game.player.y << " after " << frames << " frames";
        }
}

}  // namespace
