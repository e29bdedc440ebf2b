// A game lost at a door leaves nothing behind: over the demo data, the hero steps through the
// master's door in the cave and dies while the wipe covers the screen; the game-over talk is read,
// the title comes back and CONTINUE resumes at the prayer hall, where nothing of the door, its
// wipe, the lair's master or its line, or a scroll hung then is left. And each way out of play
// (the game over, RESET's talk, the ending's talk) ends whatever the game had running in the
// frame that leaves: a door, scripts and talks, the button scripts, a gimmick's exit, the control
// bytes, a line, the notes and the banner, a fade and a scroll; the game over and RESET free the
// field's lists too, the ending keeps them.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "tests/game/draw_recorder.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kCaveArea = 15;
constexpr int kBossDoorX = 968, kBossDoorY = 568;  // the cave's door to the master's lair

struct WayOut {
    const char *name;
    int talk;
    bool freesTheField;
};
constexpr WayOut kWaysOut[] = {{"game over", 666, true}, {"RESET", 668, true}, {"ending", 669, false}};

class GameOverRoadTest : public DemoGameTest {
protected:
    // A new game left by the way, with everything running in its last frame (below).
    static void LeaveBy(const WayOut &way);
};

TEST_F(GameOverRoadTest, DeathUnderADoorsWipeLeavesNothingOfTheDoorAfterContinue) {
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X});  // NEW GAME
    ASSERT_EQ(game.topState, TOP_PLAY);
    ReadWhile(game, [&] { return game.events.talkActive == 1; });

    // At the master's door in the cave.
    ASSERT_EQ(LoadArea(game.transition, kCaveArea, kBossDoorX, kBossDoorY, game.transition.currentArea), 0);
    for (int i = 0; i < 30; i++) PlayFrame(game);
    ASSERT_EQ(game.transition.currentArea, kCaveArea);
    PlayFrame(game, {BUTTON_DOWN});
    ASSERT_EQ(game.transition.busy, 1);
    // The hero falls while the wipe covers the screen, a scroll hanging (as a script hangs it).
    PlayFrame(game);
    game.status.hp = 0;
    game.screenEffect.stripB = 1;
    // The game-over talk, read once the input comes back; then the title.
    ASSERT_LT(ReadWhile(game, [&] { return game.topState == TOP_PLAY; }), 3000);
    ASSERT_EQ(game.topState, TOP_TITLE);

    // CONTINUE.
    KeysFrame(game, {GAMEKEY_DOWN});
    KeysFrame(game, {});
    KeysFrame(game, {GAMEKEY_X});
    ASSERT_EQ(game.topState, TOP_PLAY);
    EXPECT_EQ(game.transition.currentArea, kContinueArea);
    TakeRecordedCalls();
    for (int i = 0; i < 200; i++) {
        PlayFrame(game);
        SCOPED_TRACE(i);
        // No talk, no line of the master, no wipe, no door running.
        ASSERT_EQ(game.events.talkActive, 0);
        ASSERT_EQ(game.enemies.speechShown, 0) << game.enemies.speech;
        ASSERT_EQ(game.transition.busy, 0);
        ASSERT_EQ(GetGameInput().inputLock, 0);
        ASSERT_EQ(game.control.playFreeze, 0);
        ASSERT_EQ(game.control.hudOff, 0);
        ASSERT_EQ(game.control.attackPause, 0);
        ASSERT_EQ(game.screenEffect.stripB, 0);
        for (const DrawCall &c : TakeRecordedCalls()) {
            ASSERT_NE(c.graph, game.hud.windowFill) << "a message box, a note or a banner";
            ASSERT_NE(c.graph, game.effects.wipe.blockSheet);
            ASSERT_NE(c.graph, game.effects.wipe.cover);
        }
    }
    EXPECT_EQ(game.transition.currentArea, kContinueArea);
    EXPECT_EQ(game.enemies.head, nullptr) << "the prayer hall has no creature";
    // The hero plays on: it walks.
    const float x = game.player.x;
    for (int i = 0; i < 30; i++) PlayFrame(game, {BUTTON_RIGHT});
    EXPECT_GT(game.player.x, x);
}

// Everything a game may have running when it is left, set in the field of the frame before.
void HangEverything(CurGame &game) {
    // A door half way, its wipe covering the screen, the input and the hero held.
    game.transition.busy = 1;
    game.transition.state = TRANSITION_HOLD;
    game.transition.stepCounter = 7;
    game.transition.forcedWarp = 2;
    game.effects.wipe.counter = 9;
    GetGameInput().inputLock = 1;
    game.player.movementLock = 1;
    // Every control byte set by a script.
    game.control = ControlBytes{1, 1, 1, 1, 1, 1, 1};
    // A talk and a script mid-way.
    game.events.talkActive = 1;
    game.events.finished = 1;
    game.events.currentTalk = 5;
    game.script.position = 4;
    game.script.waitCounter = 30;
    game.script.ranThisFrame = 1;
    game.script.scriptGimmickCount = 2;
    // The button scripts, a gimmick's exit asking for its gimmick's removal.
    game.buttons.statusRunning = game.buttons.changeRunning = game.buttons.resetRunning = 1;
    game.gimmicks.CreateGimmick(32, 32, 1);
    ASSERT_FALSE(game.gimmicks.nodes.empty());
    game.gimmicks.exitRunning = 1;
    game.gimmicks.exitScript = 3;
    game.gimmicks.exitNode = &game.gimmicks.nodes.back();
    game.gimmicks.removeRequest = 1;
    // An enemy's line, the notes and the banner.
    std::strcpy(game.enemies.speech, "line");
    game.enemies.speechShown = 1;
    game.enemies.speechFrames = 50;
    for (Notification &n : game.hud.notifications) {
        n.free = 0;
        n.life = 60;
        std::strcpy(n.text, "note");
    }
    game.hud.bannerState = 2;
    // A fade and a scroll.
    game.fullScreen.active = 1;
    game.screenEffect.stripA = game.screenEffect.stripB = 1;
    // One of everything in the field's lists.
    ASSERT_NE(SpawnEnemy(17, game.enemies, 100, 100, 0, -1), nullptr);
    AppendShotNode(game.arms, new ShotNode);
    game.effects.SpawnEffect(100, 100, 1);
    ASSERT_GE(game.fieldObjects.CreateFieldObject(100, 100, 1, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_GT(game.physics.BodyCount(), 0);
}

void GameOverRoadTest::LeaveBy(const WayOut &way) {
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X});  // NEW GAME
    ASSERT_EQ(game.topState, TOP_PLAY);
    ReadWhile(game, [&] { return game.events.talkActive == 1; });
    ASSERT_EQ(game.events.talkActive, 0);
    // The way's talk, read to its end; the next frame leaves.
    if (way.talk == 666) game.status.hp = 0;
    if (way.talk == 669) game.enemies.ending = 1;
    if (way.talk == 668) {
        PressReset();
        game.OnFrame();
        ReleaseButtons();
        ASSERT_EQ(game.control.endingRequest, 1);
    }
    bool told = false;
    int frames = 0;
    for (; game.events.finishedResult == 0 && frames < 20000; frames++) {
        PlayFrame(game, frames % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP}
                                        : std::initializer_list<int>{});
        told = told || game.events.currentTalk == way.talk;
    }
    ASSERT_NE(game.events.finishedResult, 0) << frames << " frames, talk " << game.events.currentTalk;
    ASSERT_TRUE(told);
    ASSERT_EQ(game.topState, TOP_PLAY);
    ASSERT_NO_FATAL_FAILURE(HangEverything(game));

    game.OnUpdate();
    ASSERT_EQ(game.topState, TOP_TITLE);
    EXPECT_EQ(game.events.finishedResult, 0);
    // The door.
    EXPECT_EQ(game.transition.busy, 0);
    EXPECT_EQ(game.transition.state, TRANSITION_COVER);
    EXPECT_EQ(game.transition.stepCounter, 0);
    EXPECT_EQ(game.transition.forcedWarp, 0);
    EXPECT_EQ(game.effects.wipe.counter, 0);
    EXPECT_EQ(GetGameInput().inputLock, 0);
    EXPECT_EQ(game.player.movementLock, 0);
    // The control bytes.
    EXPECT_EQ(game.control.attackPause, 0);
    EXPECT_EQ(game.control.playFreeze, 0);
    EXPECT_EQ(game.control.effectsFreeze, 0);
    EXPECT_EQ(game.control.worldDrawingOff, 0);
    EXPECT_EQ(game.control.hudOff, 0);
    EXPECT_EQ(game.control.playerHidden, 0);
    EXPECT_EQ(game.control.endingRequest, 0);
    // Talks and scripts.
    EXPECT_EQ(game.events.talkActive, 0);
    EXPECT_EQ(game.events.finished, 0);
    EXPECT_EQ(game.events.currentTalk, 0);
    EXPECT_EQ(game.script.position, 0);
    EXPECT_EQ(game.script.waitCounter, 0);
    EXPECT_EQ(game.script.ranThisFrame, 0);
    EXPECT_EQ(game.script.scriptGimmickCount, 0);
    EXPECT_EQ(game.buttons.statusRunning, 0);
    EXPECT_EQ(game.buttons.changeRunning, 0);
    EXPECT_EQ(game.buttons.resetRunning, 0);
    EXPECT_EQ(game.gimmicks.exitRunning, 0);
    EXPECT_EQ(game.gimmicks.exitScript, 0);
    EXPECT_EQ(game.gimmicks.exitNode, nullptr);
    EXPECT_EQ(game.gimmicks.removeRequest, 0);
    // What was on the screen.
    EXPECT_EQ(game.enemies.speechShown, 0);
    EXPECT_EQ(game.enemies.speechFrames, 0);
    EXPECT_STREQ(game.enemies.speech, "");
    for (const Notification &n : game.hud.notifications) {
        EXPECT_EQ(n.free, 1);
        EXPECT_EQ(n.life, 0);
        EXPECT_STREQ(n.text, "");
    }
    EXPECT_EQ(game.hud.bannerState, 0);
    EXPECT_EQ(game.fullScreen.active, 0);
    EXPECT_EQ(game.screenEffect.stripA, 0);
    EXPECT_EQ(game.screenEffect.stripB, 0);
    // The field's lists.
    EXPECT_EQ(game.enemies.head == nullptr, way.freesTheField);
    EXPECT_EQ(game.arms.shotHead == nullptr, way.freesTheField);
    EXPECT_EQ(game.effects.nodes.empty(), way.freesTheField);
    EXPECT_EQ(game.gimmicks.nodes.empty(), way.freesTheField);
    EXPECT_EQ(game.fieldObjects.nodes.empty(), way.freesTheField);
    EXPECT_EQ(game.physics.BodyCount() == 0, way.freesTheField);

    // The title's frames after it; a new game from there plays: its opening talk is read through.
    for (int i = 0; i < 3; i++) KeysFrame(game, {});
    ASSERT_EQ(game.topState, TOP_TITLE);
    KeysFrame(game, {GAMEKEY_X});
    ASSERT_EQ(game.topState, TOP_PLAY);
    EXPECT_LT(ReadWhile(game, [&] { return game.events.talkActive == 1; }), 3000);
    for (int i = 0; i < 10; i++) PlayFrame(game);
    EXPECT_EQ(game.topState, TOP_PLAY);
    EXPECT_EQ(game.events.talkActive, 0);
}

TEST_F(GameOverRoadTest, EachWayOutOfPlayEndsWhatTheGameHadRunning) {
    for (const WayOut &way : kWaysOut) {
        SCOPED_TRACE(way.name);
        // Each way from a fresh input record: what one leaves behind fails that one alone.
        GetGameInput() = GameInput{};
        SetDefaultKeyBindings();
        LeaveBy(way);
    }
}

}  // namespace
