// The game object's talks through whole frames (recorded draws): NEW GAME's opening talk typed
// under the cover, halting at its wait mark with the mark blinking, going on after SHOT, lifting
// the cover and setting its story flag; CHANGE swapping the weapon in hand once the talk is over;
// RESET's talk and the game-over talk going back to the title, each once its message is read; the
// game-over line closed by JUMP alone, as it says, and the save point's saved line read like every
// talk: SHOT under the mark; the event log after the shop and the storage box were opened and closed with nothing done there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/frame/cur_game.h"
#include "game/world/player_menu.h"
#include "tests/game/draw_recorder.h"
#include "tests/game/game_fixture.h"
#include "tests/game/world/button_press.h"

namespace {

class TalkFrameTest : public RecordedGameTest {
protected:
    void SetUp() override {
        RecordedGameTest::SetUp();
        // NEW GAME enters the new-game room only when its map loads: a room of 40 x 30 cells, solid
        // from the row under the hero's start down.
        std::vector<uint8_t> room = {40, 0, 0, 0, 30, 0, 0, 0};
        for (int cell = 0; cell < 40 * 30; cell++) room.insert(room.end(), {0, (uint8_t)(cell >= 40 * 11), 0, 0});
        std::filesystem::create_directories(dir_ / "MAP" / "kyoto");
        WriteFile("MAP/kyoto/ride.bin", room);
    }
    // NEW GAME from the title.
    void NewGame(CurGame &game) {
        game.OnLoad();
        PressButtons({});
        GetGameInput().keyCounters[GAMEKEY_X] = 1;
        game.OnFrame();
        ReleaseButtons();
    }
    // One frame with the buttons pressed; whether the wait mark was drawn.
    bool Frame(CurGame &game, std::initializer_list<int> buttons = {}) {
        PressButtons(buttons);
        TakeRecordedCalls();
        game.OnFrame();
        ReleaseButtons();
        return MarkDrawn(TakeRecordedCalls());
    }
    // Whether the wait mark is among the draws.
    static bool MarkDrawn(const std::vector<DrawCall> &calls) {
        for (const DrawCall &c : calls)
            if (c.kind == DrawCall::PART && c.x == 287 && c.y == 221 && c.sx == 0 && c.sy == 32) return true;
        return false;
    }
    // Steps with SHOT alone every sixteenth (the mark shows from its fifth frame) until the step
    // says the script stopped or 2,000 steps pass; the steps taken and whether the mark blinked.
    template <typename Step> std::pair<int, bool> ReadWithShot(Step step) {
        int frames = 0;
        bool mark = false;
        for (bool running = true; running && frames < 2000; frames++) {
            PressButtons(frames % 16 == 15 ? std::initializer_list<int>{BUTTON_SHOT} : std::initializer_list<int>{});
            TakeRecordedCalls();
            running = step();
            ReleaseButtons();
            mark = MarkDrawn(TakeRecordedCalls()) || mark;
        }
        return {frames, mark};
    }
    // Frames with SHOT every eighth until the talk is over; the frames taken.
    int ReadTalk(CurGame &game) {
        int frames = 0;
        for (; game.events.talkActive == 1 && frames < 2000; frames++)
            Frame(game, frames % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP}
                                        : std::initializer_list<int>{});
        return frames;
    }
};

TEST_F(TalkFrameTest, OpeningTalkTypesHaltsAtTheMarkAndGoesOnAfterShot) {
    CurGame game;
    NewGame(game);
    ASSERT_EQ(game.topState, TOP_PLAY);
    EXPECT_EQ(game.effects.fullScreenPicture, 1);
    EXPECT_EQ(game.control.playFreeze, 1);
    EXPECT_EQ(game.control.hudOff, 0);  // its first command ran in the NEW GAME frame
    const char *first = TalkScript(0)->commands[2].text;
    const int mark = (int)(std::strchr(first, '\a') - first);
    // Partly typed: a character every five frames.
    for (int i = 0; i < 31; i++) Frame(game);
    EXPECT_GT(game.hud.messagePos, 0);
    EXPECT_LT(game.hud.messagePos, mark);
    // SHOT shows the rest up to the mark; its last character types and the text halts there with
    // the mark blinking, five frames on and five off.
    Frame(game, {BUTTON_SHOT});
    for (int i = 0; i < 6; i++) Frame(game);
    EXPECT_EQ(game.hud.messagePos, mark);
    int shown = 0;
    for (int i = 0; i < 20; i++) shown += Frame(game);
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(game.hud.messagePos, mark);
    EXPECT_EQ(game.effects.fullScreenPicture, 1);
    // After SHOT the cover goes and the wipe opens the room; the second message follows.
    Frame(game, {BUTTON_SHOT});
    Frame(game);
    Frame(game);
    EXPECT_EQ(game.effects.fullScreenPicture, 0);
    EXPECT_GT(ReadTalk(game), 31);  // the wipe alone takes 31 frames
    // Its flag set, and talk 1 named for later without running.
    EXPECT_EQ(TestStoryFlag(0, game.status), 1);
    EXPECT_EQ(game.status.requestedTalk, 1);
    EXPECT_EQ(TestStoryFlag(9, game.status), -1);
    EXPECT_EQ(game.control.playFreeze + game.control.hudOff, 0);
    EXPECT_EQ(game.events.finishedResult, 0);

    // CHANGE: the knife carried comes to hand, the grenades in hand go to the slots with their count.
    game.arms.weapon = 3;
    game.arms.weaponCount = 4;
    game.inventory.ids = {5};
    Frame(game, {BUTTON_CHANGE});
    Frame(game);
    Frame(game);
    EXPECT_EQ(game.arms.weapon, 5);
    EXPECT_EQ(game.inventory.ids[0], 3);
    EXPECT_EQ(game.inventory.counts[0], 4);
    EXPECT_EQ(game.buttons.changeRunning, 0);
}

TEST_F(TalkFrameTest, ResetAndGameOverTalksGoBackToTheTitle) {
    CurGame game;
    NewGame(game);
    ReadTalk(game);
    ASSERT_EQ(game.events.talkActive, 0);
    // RESET held: its talk (668) runs; once read, the title.
    PressReset();
    game.OnFrame();
    ReleaseButtons();
    EXPECT_EQ(game.control.endingRequest, 1);
    EXPECT_LT(ReadTalk(game), 100);
    Frame(game);
    EXPECT_EQ(game.topState, TOP_TITLE);

    // HP 0: talk 666 every frame until its message is read, then the title with the lists cleared,
    // the shots too.
    NewGame(game);
    ReadTalk(game);
    AppendShotNode(game.arms, new ShotNode);
    game.status.hp = 0;
    Frame(game);
    EXPECT_EQ(game.events.talkActive, 1);
    EXPECT_EQ(game.status.requestedTalk, 666);
    EXPECT_LT(ReadTalk(game), 100);
    Frame(game);
    EXPECT_EQ(game.topState, TOP_TITLE);
    EXPECT_EQ(game.events.finishedResult, 0);
    EXPECT_TRUE(game.gimmicks.nodes.empty());
    EXPECT_EQ(game.arms.shotHead, nullptr);
}

TEST_F(TalkFrameTest, GameOverLineClosesWithJumpAndSavedLineWithShotUnderTheMark) {
    CurGame game;
    NewGame(game);
    ReadTalk(game);
    // The game over: a shown line; SHOT does not read it on, JUMP does, and the title follows.
    game.status.hp = 0;
    const auto [shotFrames, shotMark] = ReadWithShot([&] {
        game.OnFrame();
        return game.topState == TOP_PLAY && game.events.currentTalk == 666;
    });
    EXPECT_EQ(shotFrames, 2000);
    EXPECT_FALSE(shotMark);
    ASSERT_EQ(game.topState, TOP_PLAY);
    PressButtons({BUTTON_JUMP});
    game.OnFrame();
    ReleaseButtons();
    for (int i = 0; i < 300 && game.topState == TOP_PLAY; i++) Frame(game);
    EXPECT_EQ(game.topState, TOP_TITLE);

    // The save point's crystal: YES (SHOT), the save, and its line read with SHOT alone.
    NewGame(game);
    ReadTalk(game);
    const Script *savePoint = MapExitScript(45);
    ASSERT_NE(savePoint, nullptr);
    const auto [saveFrames, saveMark] = ReadWithShot([&] {
        const int r = RunScriptStep(savePoint, game.script);
        LatchHud(game.hud);
        return r != 0;
    });
    EXPECT_LT(saveFrames, 300);
    EXPECT_TRUE(saveMark);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "EX03_19_SCORE_DATA.DAT"));
    EXPECT_EQ(TestStoryFlag(19, game.status), 1);
    EXPECT_EQ(game.control.playFreeze, 0);
}

// The save point's crystal where the save cannot be written (its sibling file cannot be made, as
// in a read-only folder): the script types that it could not save, never that it saved, and the
// screen log names the file and that it keeps the old save; written, it types the saved line.
TEST_F(TalkFrameTest, TheSavePointTellsWhetherItsSaveWasWritten) {
    const Script *savePoint = MapExitScript(45);
    ASSERT_NE(savePoint, nullptr);
    auto lineOf = [&](const char *words) {
        for (int i = 0; i < savePoint->length; i++)
            if (savePoint->commands[i].code == 0x01 && std::strstr(savePoint->commands[i].text, words)) return i;
        return -1;
    };
    const int saved = lineOf("きろく　しました"), failed = lineOf("できなかった");
    ASSERT_GE(saved, 0);
    ASSERT_GE(failed, 0);
    std::vector<std::string> screenLog;
    static std::vector<std::string> *capture;
    capture = &screenLog;
    SetGameScreenLogHook([](const char *text) { capture->push_back(text); });
    for (bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "writable" : "not writable");
        screenLog.clear();
        std::filesystem::remove_all(dir_ / "EX03_19_SCORE_DATA.DAT.new");
        if (!writable) std::filesystem::create_directory(dir_ / "EX03_19_SCORE_DATA.DAT.new");
        CurGame game;
        NewGame(game);
        ReadTalk(game);
        bool sawSaved = false, sawFailed = false;
        ReadWithShot([&] {
            sawSaved = sawSaved || game.script.position == saved;
            sawFailed = sawFailed || game.script.position == failed;
            const int r = RunScriptStep(savePoint, game.script);
            LatchHud(game.hud);
            return r != 0;
        });
        EXPECT_EQ(sawSaved, writable);
        EXPECT_EQ(sawFailed, !writable);
        EXPECT_EQ(std::filesystem::exists(dir_ / "EX03_19_SCORE_DATA.DAT"), writable);
        if (writable) {
            EXPECT_TRUE(screenLog.empty());
        } else {
            ASSERT_EQ(screenLog.size(), 1u);
            EXPECT_NE(screenLog[0].find("EX03_19_SCORE_DATA.DAT"), std::string::npos);
            EXPECT_NE(screenLog[0].find("前のセーブのまま"), std::string::npos) << screenLog[0];
        }
    }
    std::filesystem::remove_all(dir_ / "EX03_19_SCORE_DATA.DAT.new");
    SetGameScreenLogHook(nullptr);
}

TEST_F(TalkFrameTest, EventLogClaimsNoPurchaseOrDepositForScreensOnlyOpened) {
    CurGame game;
    NewGame(game);
    ReadTalk(game);
    const auto carried = game.inventory.ids;
    const int money = game.inventory.money;
    // The shop (exit 5; the shopkeeper's first line read) and the storage box (exit 41), each
    // closed at once with JUMP (pressed every eighth frame, slower than a line types a character).
    for (int exit : {5, 41}) {
        const Script *script = MapExitScript(exit);
        ASSERT_NE(script, nullptr);
        int steps = 0;
        for (int r = 1; r != 0 && steps < 100; steps++) {
            PressButtons(steps % 8 == 7 ? std::initializer_list<int>{BUTTON_JUMP} : std::initializer_list<int>{});
            r = RunScriptStep(script, game.script);
            LatchHud(game.hud);
        }
        EXPECT_LT(steps, 100) << exit;
    }
    ReleaseButtons();
    EXPECT_EQ(game.inventory.ids, carried);
    EXPECT_EQ(game.inventory.money, money);
    EXPECT_EQ(game.storage.ids[0], 0);
    // What the log's village row can show now: nothing bought, nothing deposited.
    const EventLogRow &row = EventLogTable[1];
    ASSERT_EQ(TestStoryFlag(row.flag1, game.status), 1);
    ASSERT_EQ(TestStoryFlag(row.flag2, game.status), 1);
    EXPECT_EQ(std::string(row.text1).find("かった"), std::string::npos) << row.text1;
    EXPECT_EQ(std::string(row.text2).find("あずけた"), std::string::npos) << row.text2;
}

}  // namespace
