// What a new player meets in the demo, through whole frames over the demo data: the east gate's
// sign follows the old man's talk at once; signs hold the world still and say that JUMP reads on,
// so SHOT neither fires nor passes them and the hero does not walk away from their box; the
// master's first line waits for the door's wipe to open; the cast roll rises without the hero over
// a still lair and its last lines come at the picture's foot; STATUS right after a pick-up opens
// the menu; a walking hero leaves the mushroom's pen; the master's second round touches as hard as
// its pellets; the old man's talk names his gifts; the talks name the hero as the status page does
// and the cast roll lists those the talks name; an orb heals on the last stretch to the master's
// door; the inn's gap leads down to its hall, whose door and the prayer hall's east door each have
// a board telling where they lead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <tuple>
#include <string>

#include "game/world/area_table.h"
#include "game/world/area_transition.h"
#include "game/world/event_script.h"
#include "tests/game/bmp_picture.h"
#include "tests/game/play_frames.h"
#include "tools/demo-data/demo_cast.h"

namespace {

constexpr int kInn = 111, kPrayerHall = 99, kVillage = 89, kWoods = 53, kCave = 15, kLair = 19;
constexpr int kOldManExit = 42, kClosedSignExit = 14, kSignboardExit = 46, kCaveSignExit = 20, kShopExit = 5,
              kStorageExit = 41;
constexpr int kGun = 6;
constexpr int kMushroomProgram = 5, kMasterProgram = 7;

class FirstPlayTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        GetGameInput() = GameInput{};
        SetDefaultKeyBindings();
    }
    // A new game's play in an area at a place, its field rebuilt.
    static void Enter(CurGame &game, int area, float x, float y) {
        game.OnLoad();
        ASSERT_EQ(StartNewGame(game.save), 0);
        game.topState = TOP_PLAY;
        ASSERT_EQ(LoadArea(game.transition, area, (int)x, (int)y, kNoArea), 0);
        game.companion.x = x;
        game.companion.y = y;
        PlayFrame(game);
    }
    static const GimmickNode *GimmickOf(const CurGame &game, int script) {
        for (const GimmickNode &g : game.gimmicks.nodes)
            if (g.scriptNumber == script) return &g;
        return nullptr;
    }
    // The hero stands at a gimmick and holds DOWN until its exit runs.
    static void AnswerDown(CurGame &game, int script) {
        const GimmickNode *g = GimmickOf(game, script);
        ASSERT_NE(g, nullptr) << "no gimmick of exit " << script;
        game.player.x = g->x;
        game.player.y = g->y;
        for (int i = 0; i < 5 && game.gimmicks.exitRunning == 0; i++) PlayFrame(game, {BUTTON_DOWN});
        ASSERT_EQ(game.gimmicks.exitRunning, 1);
        ASSERT_EQ(game.gimmicks.exitScript, script);
    }
    // The text of the command the running exit stands at.
    static std::string ExitText(const CurGame &game) {
        const Script *s = MapExitScript(game.gimmicks.exitScript);
        if (!s || game.script.position < 0 || game.script.position >= s->length) return "";
        const char *t = s->commands[game.script.position].text;
        return t ? t : "";
    }
    // The line a running talk or exit stands at.
    static std::string ShownText(const CurGame &game) {
        const Script *s = game.events.talkActive == 1      ? TalkScript(game.events.currentTalk)
                          : game.gimmicks.exitRunning == 1 ? MapExitScript(game.gimmicks.exitScript)
                                                           : nullptr;
        if (!s || game.script.position < 0 || game.script.position >= s->length) return "";
        const char *t = s->commands[game.script.position].text;
        return t ? t : "";
    }
    // Read on as ReadWhile does, keeping each line shown, in order.
    template <class While> static std::vector<std::string> ReadLines(CurGame &game, While still) {
        std::vector<std::string> lines;
        for (int f = 0; still() && f < 3000; f++) {
            PlayFrame(game,
                      f % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP} : std::initializer_list<int>{});
            const std::string t = ShownText(game);
            if (!t.empty() && (lines.empty() || lines.back() != t)) lines.push_back(t);
        }
        return lines;
    }
    static int Shots(const CurGame &game) {
        int n = 0;
        for (const ShotNode *s = game.arms.shotHead; s; s = s->next) n++;
        return n;
    }
    // The first creature that runs a program.
    static EnemyNode *EnemyOf(const CurGame &game, int program) {
        for (EnemyNode *e = game.enemies.head; e; e = e->next)
            if (e->program == program) return e;
        return nullptr;
    }
};

TEST_F(FirstPlayTest, TheClosedSignFollowsTheOldMansTalkWithoutLeavingTheVillage) {
    CurGame game;
    Enter(game, kVillage, 37 * 16 + 8, 25 * 16 + 8);
    // Before the talk the sign says the way is shut, and which key reads on.
    AnswerDown(game, kClosedSignExit);
    for (int i = 0; i < 3; i++) PlayFrame(game);
    EXPECT_NE(ExitText(game).find("とおれない"), std::string::npos);
    EXPECT_NE(ExitText(game).find("ＪＵＭＰ"), std::string::npos);
    ReadWhile(game, [&] { return game.gimmicks.exitRunning == 1; });
    ASSERT_EQ(TestStoryFlag(9, game.status), -1);

    AnswerDown(game, kOldManExit);
    ReadWhile(game, [&] { return game.gimmicks.exitRunning == 1 || game.events.talkActive == 1; });
    ASSERT_EQ(TestStoryFlag(9, game.status), 1) << "the old man opens the way";
    EXPECT_NE(GimmickOf(game, kSignboardExit), nullptr) << "the signboard to the woods stands at once";

    AnswerDown(game, kClosedSignExit);
    for (int i = 0; i < 3; i++) PlayFrame(game);
    EXPECT_EQ(ExitText(game).find("とおれない"), std::string::npos) << ExitText(game);
    EXPECT_NE(ExitText(game).find("ひらいた"), std::string::npos) << ExitText(game);
    ReadWhile(game, [&] { return game.gimmicks.exitRunning == 1; });
    EXPECT_EQ(GimmickOf(game, kClosedSignExit), nullptr) << "the crossed board is gone once read";
}

TEST_F(FirstPlayTest, ASignHoldsTheWorldUntilJumpReadsOn) {
    for (auto [area, script, x, y] : {std::tuple{kVillage, kClosedSignExit, 60 * 16.0f, 23 * 16.0f},
                                      std::tuple{kCave, kCaveSignExit, 51 * 16.0f + 8, 12 * 16.0f - 7}}) {
        SCOPED_TRACE("exit " + std::to_string(script));
        CurGame game;
        Enter(game, area, x, y);
        game.arms.weapon = kGun;
        game.status.mp = game.status.mpMax = 20;
        for (int i = 0; i < 20; i++) PlayFrame(game);
        AnswerDown(game, script);
        // Every page names JUMP; SHOT neither fires nor turns it, and RIGHT does not walk away.
        for (int page = 0; game.gimmicks.exitRunning == 1 && page < 4; page++) {
            for (int i = 0; i < 3; i++) PlayFrame(game);
            const std::string text = ExitText(game);
            EXPECT_NE(text.find("ＪＵＭＰ"), std::string::npos) << text;
            const float standing = game.player.x;
            const int position = game.script.position;
            for (int i = 0; i < 40; i++)
                PlayFrame(game, i % 10 == 0 ? std::initializer_list<int>{BUTTON_SHOT}
                                            : std::initializer_list<int>{BUTTON_RIGHT});
            EXPECT_EQ(game.status.mp, 20) << "no shot fired at the sign";
            EXPECT_EQ(Shots(game), 0);
            EXPECT_EQ(game.player.x, standing) << "the hero stays at the sign's box";
            EXPECT_EQ(game.gimmicks.exitRunning, 1);
            EXPECT_EQ(game.script.position, position) << "SHOT does not turn the page";
            PlayFrame(game, {BUTTON_JUMP});
            for (int i = 0; i < 3; i++) PlayFrame(game);
        }
        EXPECT_EQ(game.gimmicks.exitRunning, 0) << "JUMP reads the sign to its end";
        const float before = game.player.x;
        for (int i = 0; i < 20; i++) PlayFrame(game, {BUTTON_RIGHT});
        EXPECT_GT(game.player.x, before) << "the world goes on after it";
    }
}

// The shop's and the storage box's windows stand without the HUD's numbers over them.
TEST_F(FirstPlayTest, TheShopAndTheStorageBoxTakeTheHudAwayWhileOpen) {
    for (int script : {kShopExit, kStorageExit}) {
        SCOPED_TRACE("exit " + std::to_string(script));
        CurGame game;
        Enter(game, kVillage, 20 * 16 + 8, 26 * 16 - 7);
        AnswerDown(game, script);
        int open = 0, hudDrawn = 0;
        for (int f = 0; f < 400 && game.gimmicks.exitRunning == 1; f++) {
            // Through the shopkeeper's lines with SHOT, then out of the command window with JUMP.
            PlayFrame(game, f % 8 != 7                       ? std::initializer_list<int>{}
                            : f < 160 && script == kShopExit ? std::initializer_list<int>{BUTTON_SHOT}
                                                             : std::initializer_list<int>{BUTTON_JUMP});
            const Script *s = MapExitScript(script);
            const int code = s->commands[game.script.position].code;
            if (code == CMD_SHOP || code == CMD_STORAGE) {
                open++;
                hudDrawn += game.control.hudOff == 0;
            }
        }
        EXPECT_GT(open, 0) << "its screen was up";
        EXPECT_EQ(hudDrawn, 0) << "frames the HUD stood over it";
        EXPECT_EQ(game.gimmicks.exitRunning, 0);
        EXPECT_EQ(game.control.hudOff, 0) << "the HUD is back once it closes";
    }
}

// The menus draw their cursor 2 or 3 pixels above the 8-pixel text of its row, 10 pixels from row
// to row at the closest (the use / discard window, the storage box, the shop): its arrow points at
// that text and reaches neither row above nor below.
TEST_F(FirstPlayTest, TheMenuCursorPointsAtTheTextOfItsRow) {
    const Picture cursor = ReadBmp(dir_ / "DataForWork" / "cursor.dds");
    ASSERT_GE(cursor.w, 32);
    const uint32_t clear = 123u << 16 | 250u << 8 | 3u;
    int top = 16, bottom = -1, widest = -1, width = 0;
    for (int y = 0; y < 16; y++) {
        int ink = 0;
        for (int x = 16; x < 32; x++) ink += cursor.At(x, y) != clear;
        if (ink == 0) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        if (ink > width) width = ink, widest = y;
    }
    for (int textBelow : {2, 3}) {
        SCOPED_TRACE("text " + std::to_string(textBelow) + " pixels below the cursor's top");
        EXPECT_GE(widest, textBelow) << "the point at its row's text";
        EXPECT_LE(widest, textBelow + 7);
        EXPECT_LT(bottom, textBelow + 10) << "the arrow reaches the next row's text";
        EXPECT_GT(top, textBelow - 10 + 7) << "the arrow reaches the row above";
    }
}

TEST_F(FirstPlayTest, TheMastersFirstLineWaitsForTheDoorsWipeToOpen) {
    CurGame game;
    // At the cave's door to the lair, DOWN.
    Enter(game, kCave, 60 * 16 + 8, 36 * 16 - 7);
    for (int i = 0; i < 20; i++) PlayFrame(game);
    PlayFrame(game, {BUTTON_DOWN});
    ASSERT_EQ(game.transition.busy, 1);
    int spoken = -1, opened = -1;
    for (int f = 0; f < 400 && spoken < 0; f++) {
        PlayFrame(game);
        // The wipe has opened once the transition only settles.
        const bool open = game.transition.busy == 0 || game.transition.state == TRANSITION_SETTLE;
        if (opened < 0 && game.transition.currentArea == kLair && open) opened = f;
        if (game.enemies.speechShown) {
            spoken = f;
            EXPECT_TRUE(open) << "the line stands on the wipe's cover at frame " << f;
        }
    }
    ASSERT_GE(opened, 0);
    EXPECT_GT(spoken, opened) << "the master speaks once the lair is open";
    EXPECT_NE(std::strstr(game.enemies.speech, "ねぐら"), nullptr);
}

TEST_F(FirstPlayTest, TheCastRollRisesWithoutTheHeroAndEndsAtThePicturesFoot) {
    CurGame game;
    Enter(game, kLair, 10 * 16 + 8, 18 * 16 - 7);
    SetStoryFlag(50, game.status);
    game.status.requestedTalk = 4;
    game.events.talkActive = 1;
    int rolled = 0, hiddenWhileRolling = 0;
    bool light = false;
    for (int f = 0; f < 12000 && game.topState == TOP_PLAY; f++) {
        PlayFrame(game,
                  f % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP} : std::initializer_list<int>{});
        if (game.hud.presentationCounter > 0 && game.events.currentTalk == 669) {
            rolled++;
            hiddenWhileRolling += game.control.playerHidden;
            for (const GimmickNode &g : game.gimmicks.nodes) light = light || g.frameCount > 1;
        }
        if (game.events.talkActive == 0 && game.enemies.ending == 0 && rolled > 0) break;
    }
    ASSERT_GT(rolled, 7000) << "the roll ran";
    EXPECT_EQ(hiddenWhileRolling, rolled) << "the hero is not drawn under the roll";
    EXPECT_TRUE(light) << "something lives under the roll: the light glowing";
    EXPECT_EQ(game.control.playerHidden, 0) << "nothing of the roll is left to a next game";

    // The picture's last inked rows lie at its foot: it leaves the screen as late as it can.
    const std::vector<uint8_t> bmp = ReadBytes("DataForWork/map/cast.bmp");
    ASSERT_GT(bmp.size(), 54u);
    int32_t width, height;
    uint32_t offset;
    std::memcpy(&offset, &bmp[10], 4);
    std::memcpy(&width, &bmp[18], 4);
    std::memcpy(&height, &bmp[22], 4);
    ASSERT_EQ(width, 128);
    ASSERT_EQ(height, 1410);
    const size_t stride = ((size_t)width * 3 + 3) / 4 * 4;
    int last = -1;
    for (int row = 0; row < height; row++) {
        const uint8_t *p = &bmp[offset + (size_t)(height - 1 - row) * stride];
        for (int x = 0; x < width; x++)
            if (!(p[3 * x] == 3 && p[3 * x + 1] == 250 && p[3 * x + 2] == 123)) last = row;
    }
    EXPECT_GT(last, 1390) << "the roll's last line is at row " << last;
}

// The beaten master's wisp, touched, brings the light home: the event log then tells that the wisp
// went, and under the roll only the light glows where it stood beside it.
TEST_F(FirstPlayTest, TheLairsWispGoesWhenItBringsTheLightHome) {
    CurGame game;
    Enter(game, kLair, 10 * 16 + 8, 18 * 16 - 7);
    SetStoryFlag(49, game.status);
    SetStoryFlag(50, game.status);
    AnswerDown(game, 60);
    bool rolled = false;
    for (int f = 0; f < 3000 && !rolled; f++) {
        PlayFrame(game,
                  f % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP} : std::initializer_list<int>{});
        rolled = game.hud.presentationCounter > 0 && game.events.currentTalk == 669;
    }
    ASSERT_TRUE(rolled) << "the roll began";
    const GimmickNode *wisp = GimmickOf(game, 60);
    ASSERT_NE(wisp, nullptr);
    EXPECT_EQ(wisp->sheetX, 32) << "the wisp shows the sheet's see-through cell";
    EXPECT_EQ(wisp->sheetY, 0);
    EXPECT_EQ(TestStoryFlag(55, game.status), 1) << "the log's line: the wisp went, the light came home";
}

TEST_F(FirstPlayTest, StatusRightAfterAPickUpOpensTheMenu) {
    for (int after = 1; after <= 12; after++) {
        SCOPED_TRACE("STATUS " + std::to_string(after) + " frames after the pick-up");
        CurGame game;
        // The apple on the woods' hill.
        Enter(game, kWoods, 368, 300);
        for (int i = 0; i < 30; i++) PlayFrame(game);
        auto filled = [&] {
            int n = 0;
            for (int id : game.inventory.ids) n += id != 0;
            return n;
        };
        const int carried = filled();
        for (int f = 0; f < 20 && filled() == carried; f++) PlayFrame(game, {BUTTON_DOWN});
        ASSERT_EQ(filled(), carried + 1) << "the apple was not taken";
        // DOWN let go, or still held as STATUS comes.
        const bool held = after % 2 == 0;
        for (int i = 1; i < after; i++)
            PlayFrame(game, held ? std::initializer_list<int>{BUTTON_DOWN} : std::initializer_list<int>{});
        PressButtons({BUTTON_STATUS});
        if (held) GetGameInput().padCounters[(size_t)GetGameInput().padAssign[BUTTON_DOWN]] = after + 20;
        game.OnFrame();
        ReleaseButtons();
        PlayFrame(game);
        EXPECT_EQ(game.buttons.statusRunning, 1) << "the menu did not open";
    }
}

TEST_F(FirstPlayTest, AWalkingHeroLeavesTheMushroomsPen) {
    SetGameRandSource(EverySpawn);
    EverySpawnDraws().Seed(1);
    CurGame game;
    // Dropped from the mound into the pen, the mushroom in it; RIGHT alone, never a jump.
    Enter(game, kWoods, 17 * 16 + 12, 19 * 16 - 7);
    game.status.hp = game.status.hpMax = 4;
    ASSERT_NE(EnemyOf(game, kMushroomProgram), nullptr);
    int f = 0;
    for (; f < 600 && game.player.x < 25 * 16; f++) PlayFrame(game, {BUTTON_RIGHT});
    SetGameRandSource(nullptr);
    EXPECT_GE(game.player.x, 25 * 16.0f) << "stopped at " << game.player.x << "," << game.player.y;
    EXPECT_GE(game.status.hp, 3) << "walking out costs a touch at most";
    // The mushroom stays about its pen.
    for (int i = 0; i < 1800; i++) PlayFrame(game);
    const EnemyNode *mushroom = EnemyOf(game, kMushroomProgram);
    ASSERT_NE(mushroom, nullptr);
    EXPECT_LT(mushroom->x, 27 * 16.0f) << "the mushroom wandered off to " << mushroom->x;
}

TEST_F(FirstPlayTest, RightAloneCarriesTheHeroUpTheRisesToTheEastDoors) {
    // From the old man to the east gate, and from the woods' plateau past the pit to the east door:
    // slopes and level ground all the way, trees standing on it.
    for (auto [area, fromX, fromY, doorColumn] :
         {std::tuple{kVillage, 37 * 16 + 8, 26 * 16 - 7, 62}, std::tuple{kWoods, 44 * 16 + 8, 20 * 16 - 7, 62}}) {
        SCOPED_TRACE("area " + std::to_string(area));
        CurGame game;
        Enter(game, area, (float)fromX, (float)fromY);
        game.status.hp = game.status.hpMax = 99;
        float furthest = game.player.x;
        int still = 0;
        for (int f = 0; f < 600 && game.player.x < (doorColumn - 1) * 16 && still < 30; f++) {
            PressButtons({});
            GetGameInput().padCounters[(size_t)GetGameInput().padAssign[BUTTON_RIGHT]] = f + 1;
            game.OnFrame();
            still = game.player.x > furthest + 0.25f ? 0 : still + 1;
            furthest = std::max(furthest, game.player.x);
        }
        ReleaseButtons();
        EXPECT_GE(game.player.x, (doorColumn - 1) * 16.0f)
            << "stopped at " << game.player.x << "," << game.player.y << " (cell " << (int)game.player.x / 16 << ", "
            << (int)game.player.y / 16 << ")";
    }
}

TEST_F(FirstPlayTest, TheMastersSecondRoundTouchesAsHardAsItsPellets) {
    CurGame game;
    Enter(game, kLair, 10 * 16 + 8, 18 * 16 - 7);
    EnemyNode *master = EnemyOf(game, kMasterProgram);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->damage, 3) << "the first round's touch";
    for (int i = 0; i < 200; i++) PlayFrame(game);
    master->hp = 30;  // past half its life: the roar and the second round
    game.status.hp = game.status.hpMax = 99;
    for (int i = 0; i < 400; i++) PlayFrame(game);
    EXPECT_EQ(master->damage, 2);
    EXPECT_EQ(game.enemies.darkness, 0) << "the lights are back";
}

TEST_F(FirstPlayTest, TheOldMansTalkNamesWhatHeGives) {
    CurGame game;
    Enter(game, kVillage, 37 * 16 + 8, 25 * 16 + 8);
    AnswerDown(game, kOldManExit);
    const std::vector<std::string> lines =
        ReadLines(game, [&] { return game.gimmicks.exitRunning == 1 || game.events.talkActive == 1; });
    ASSERT_EQ(TestStoryFlag(9, game.status), 1);
    // He gives a medicine and his blade, and says so where he hands them over.
    std::vector<int> carried(game.inventory.ids.begin(), game.inventory.ids.end());
    EXPECT_NE(std::find(carried.begin(), carried.end(), 11), carried.end());
    EXPECT_NE(std::find(carried.begin(), carried.end(), 2), carried.end());
    int handing = 0;
    for (const std::string &l : lines) {
        if (l.find("もっていけ") == std::string::npos) continue;
        handing++;
        EXPECT_NE(l.find("くすり"), std::string::npos) << l;
        EXPECT_NE(l.find("かたな"), std::string::npos) << l;
    }
    EXPECT_EQ(handing, 1);
}

// The status page's fixed label calls the hero VEDAZ: the talks and the game over's line say
// ヴェダズ, never a shorter name; the cast roll lists him so, every speaker of
// the talks, the wisp the talks tell of and the creatures met, and nobody the player never meets.
TEST_F(FirstPlayTest, TheTalksAndTheCastRollNameTheHeroAsTheStatusPageDoes) {
    const std::string hero = "ヴェダズ";
    auto shortName = [&](const std::string &t) {
        const std::string shorter = "ヴェダ";
        for (size_t at = t.find(shorter); at != std::string::npos; at = t.find(shorter, at + 1))
            if (t.compare(at, hero.size(), hero) != 0) return true;
        return false;
    };
    // The opening talk and the game over, as they are read.
    CurGame game;
    game.OnLoad();
    ChooseOnTitle(game, 0);
    ASSERT_EQ(game.topState, TOP_PLAY);
    std::vector<std::string> lines = ReadLines(game, [&] { return game.events.talkActive == 1; });
    game.status.hp = 0;
    PlayFrame(game);
    for (const std::string &l : ReadLines(game, [&] { return game.topState == TOP_PLAY; })) lines.push_back(l);
    int named = 0;
    for (const std::string &l : lines) {
        EXPECT_FALSE(shortName(l)) << l;
        named += l.find(hero) != std::string::npos;
    }
    EXPECT_GE(named, 2) << "the opening and the game over name him";
    // Every text of the scripts and the item messages.
    std::vector<std::string> texts;
    for (int talk : {0, 1, 2, 3, 4, 666, 667, 668, 669})
        for (int i = 0; TalkScript(talk) && i < TalkScript(talk)->length; i++)
            if (TalkScript(talk)->commands[i].text) texts.push_back(TalkScript(talk)->commands[i].text);
    for (int exit = 1; exit <= 73; exit++)
        for (int i = 0; MapExitScript(exit) && i < MapExitScript(exit)->length; i++)
            if (MapExitScript(exit)->commands[i].text) texts.push_back(MapExitScript(exit)->commands[i].text);
    for (const std::string &t : texts) EXPECT_FALSE(shortName(t)) << t;

    // The roll's names (a name's last word: "どうぐや　ゴロウ" is ゴロウ).
    std::vector<std::string> roll;
    for (const CastLine &l : kCast)
        if (!l.heading && *l.text) {
            const std::string name = l.text, space = "　";
            const size_t at = name.rfind(space);
            roll.push_back(at == std::string::npos ? name : name.substr(at + space.size()));
        }
    auto inRoll = [&](const std::string &name) { return std::find(roll.begin(), roll.end(), name) != roll.end(); };
    EXPECT_TRUE(inRoll(hero));
    // Each speaker: the name before "「" that opens a line.
    for (const std::string &t : texts) {
        const size_t open = t.find("「");
        if (open == std::string::npos || open == 0 || t.find("\n") < open) continue;
        EXPECT_TRUE(inRoll(t.substr(0, open))) << "not in the roll: " << t.substr(0, open);
    }
    // The wisp, as the talks call it, and the creatures the road meets.
    for (const char *met : {"おにび", "キノコ", "コウモリ", "いしころ", "ツルクサ", "ガルド"})
        EXPECT_TRUE(inRoll(met)) << met;
    // The people of the roll are met: each is named or speaks somewhere in the texts.
    const size_t people = std::find(roll.begin(), roll.end(), "キノコ") - roll.begin();
    for (size_t i = 0; i < people; i++) {
        bool told = false;
        for (const std::string &t : texts) told = told || t.find(roll[i]) != std::string::npos;
        EXPECT_TRUE(told) << "nobody meets " << roll[i];
    }

    // The picture the ending rolls holds one band of ink a line, at each line's place.
    const Picture cast = ReadBmp(dir_ / "DataForWork" / "map" / "cast.bmp");
    ASSERT_EQ(cast.h, 1410);
    const uint32_t clear = 123u << 16 | 250u << 8 | 3u;
    std::vector<int> bandTops;
    for (int y = 0, lastInk = -100; y < 1330; y++) {
        bool ink = false;
        for (int x = 0; x < cast.w && !ink; x++) ink = cast.At(x, y) != clear;
        if (!ink) continue;
        if (y - lastInk > 8) bandTops.push_back(y);
        lastInk = y;
    }
    std::vector<int> baselines;
    int y = 40;
    for (const CastLine &l : kCast) {
        if (*l.text) baselines.push_back(y);
        y += l.heading ? kCastHeadingStep : kCastNameStep;
    }
    ASSERT_EQ(bandTops.size(), baselines.size());
    for (size_t i = 0; i < baselines.size(); i++) {
        EXPECT_LT(bandTops[i], baselines[i]) << "line " << i;
        EXPECT_GT(bandTops[i], baselines[i] - 16) << "line " << i;
    }
}

// The road from the drop behind the cracked wall down to the master's door cannot be climbed back:
// an orb on it heals a hero who comes with little HP before the door.
TEST_F(FirstPlayTest, AnOrbHealsOnTheLastStretchBeforeTheMastersDoor) {
    CurGame game;
    // Where the drop behind the wall lands, with 2 HP of 12, walked as the winning road walks it.
    Enter(game, kCave, 59 * 16 + 8, 22 * 16 - 7);
    game.status.hpMax = 12;
    game.status.hp = 2;
    for (int i = 0; i < 20; i++) PlayFrame(game);
    for (int i = 0; i < 200; i++) PlayFrame(game, {BUTTON_LEFT});
    for (int i = 0; i < 20; i++) PlayFrame(game);
    const GimmickNode *orb = nullptr;
    for (const GimmickNode &g : game.gimmicks.nodes)
        if (g.scriptNumber == 67 && g.y > 30 * 16 && g.x < 60 * 16) orb = &g;
    ASSERT_NE(orb, nullptr) << "no orb on the last stretch";
    bool healed = false;
    int f = 0;
    for (; f < 900 && game.player.x < 59 * 16 && game.status.hp > 0; f++) {
        const bool atOrb = std::fabs(game.player.x - orb->x) < 4 && std::fabs(game.player.y - orb->y) < 12;
        if (atOrb && !healed) {
            for (int i = 0; i < 5 && game.gimmicks.exitRunning == 0; i++) PlayFrame(game, {BUTTON_DOWN});
            ASSERT_EQ(game.gimmicks.exitScript, 67);
            ReadWhile(game, [&] { return game.gimmicks.exitRunning == 1; });
            healed = true;
            EXPECT_EQ(game.status.hp, 12) << "the orb heals fully";
        }
        PlayFrame(game, {BUTTON_RIGHT});
    }
    EXPECT_TRUE(healed) << "the walk to the door passed no orb (stopped at " << game.player.x << "," << game.player.y
                        << ")";
    EXPECT_GE(game.player.x, 59 * 16.0f) << "the door was reached";
    EXPECT_GT(game.player.y, 34 * 16.0f);
    EXPECT_EQ(game.status.hp, 12) << "nothing hurt the healed hero on the way to the door";
}

// The gap in the inn's bedroom floor leads down the ledges under it to the hall (and back up, a
// jump each); the hall's door leads to the prayer hall, whose east door leads back: a board by each
// door says where.
TEST_F(FirstPlayTest, TheInnsGapLeadsToItsHallAndTheBoardsTellWhereTheDoorsLead) {
    CurGame game;
    Enter(game, kInn, 104, 168);
    game.status.hp = game.status.hpMax = 99;
    for (int i = 0; i < 20; i++) PlayFrame(game);
    // Right into the gap, then left down the ledges to the hall's floor.
    for (int i = 0; i < 400 && game.player.x < 28 * 16; i++) PlayFrame(game, {BUTTON_RIGHT});
    for (int i = 0; i < 30; i++) PlayFrame(game);
    EXPECT_GT(game.player.y, 12 * 16.0f) << "the hero went down the gap";
    for (int i = 0; i < 400 && game.player.x > 10 * 16; i++) PlayFrame(game, {BUTTON_LEFT});
    for (int i = 0; i < 30; i++) PlayFrame(game);
    ASSERT_GT(game.player.y, 21 * 16.0f) << "stopped at " << game.player.x << "," << game.player.y;
    // Back up a ledge at a time (a jump held high, towards the next from short of the one it stands
    // on's end), and out of the gap onto the bedroom floor.
    const float climbs[][2] = {{190, 20 * 16}, {276, 17 * 16}, {372, 14 * 16}, {470, 11 * 16}};
    for (const auto &[fromX, top] : climbs) {
        for (int i = 0; i < 200 && game.player.x < fromX; i++) PlayFrame(game, {BUTTON_RIGHT});
        for (int i = 0; i < 40; i++)
            PlayFrame(game, i < 36 ? std::initializer_list<int>{BUTTON_JUMP, BUTTON_RIGHT}
                                   : std::initializer_list<int>{BUTTON_RIGHT});
        for (int i = 0; i < 20; i++) PlayFrame(game);
        EXPECT_LT(game.player.y, top) << "not up on row " << top / 16 << " (at " << game.player.x << ","
                                      << game.player.y << ")";
    }

    // The boards: the hall's door leads to the prayer hall, the prayer hall's east door to the inn.
    for (auto [area, x, floor, words] :
         {std::tuple{kInn, 35 * 16 + 8, 22, "いのりのま"}, std::tuple{kPrayerHall, 34 * 16 + 8, 23, "やどや"}}) {
        SCOPED_TRACE(words);
        CurGame here;
        Enter(here, area, (float)x, floor * 16 - 7.0f);
        for (int i = 0; i < 30; i++) PlayFrame(here);
        for (int i = 0; i < 5 && here.gimmicks.exitRunning == 0; i++) PlayFrame(here, {BUTTON_DOWN});
        ASSERT_EQ(here.gimmicks.exitRunning, 1) << "no board to read";
        const std::vector<std::string> lines = ReadLines(here, [&] { return here.gimmicks.exitRunning == 1; });
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(words), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("ＪＵＭＰ"), std::string::npos);
    }
}

}  // namespace
