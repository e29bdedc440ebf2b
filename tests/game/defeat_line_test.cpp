// The hero's fall always shows the defeat line: over the demo data the hero falls while something
// else holds the message box (an enemy's line, a person's talk mid-message, the open player
// menu); the game-over talk starts on the next frame from its first command, its defeat line is
// the one shown, and nothing else is printed into the box until the title. The line is one that
// only JUMP closes, so a player still striking with SHOT cannot pass it unread. An enemy's line
// waits unprinted while a talk or the menu holds the box, its time running on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/world/world_services.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kGameOverTalk = 666;
constexpr int kOldManTalk = 1;
constexpr const char *kEnemyLine = "ガルド「ぐおおおおっ！！」";
constexpr int kEnemyLineFrames = 201;

// The frames the enemy's line was printed into the message box.
int g_enemyLinePrinted = 0;
int CountEnemyLine(Hud *hud, const char *text) {
    if (std::strcmp(text, kEnemyLine) == 0) g_enemyLinePrinted++;
    return DefaultWorldServices().showMessageAndWait(hud, text);
}

void Say(CurGame &game) {
    std::strcpy(game.enemies.speech, kEnemyLine);
    game.enemies.speechShown = 1;
    game.enemies.speechFrames = 0;
}

// The index of the game-over talk's defeat line.
int DefeatLine() {
    const Script *s = TalkScript(kGameOverTalk);
    for (int i = 0; s && i < s->length; i++)
        if (s->commands[i].text && std::strstr(s->commands[i].text, "ちからつきた")) return i;
    return -1;
}

class DefeatLineTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        g_enemyLinePrinted = 0;
        WorldServices().showMessageAndWait = CountEnemyLine;
    }
    void TearDown() override {
        WorldServices() = DefaultWorldServices();
        DemoGameTest::TearDown();
    }
};

// After NEW GAME and its talk, `hold` puts something in the message box; then the hero falls and
// the game-over talk is read to the title: SHOT pressed now and then never passes its line, JUMP
// once it has stood a second does.
void FallWhile(const std::function<void(CurGame &)> &hold, int defeat) {
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X});  // NEW GAME
    for (int i = 0; i < 3000 && game.events.talkActive == 1; i++)
        PlayFrame(game,
                  i % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP} : std::initializer_list<int>{});
    for (int i = 0; i < 5; i++) PlayFrame(game);
    const bool failedBefore = ::testing::Test::HasFatalFailure();
    hold(game);
    if (!failedBefore && ::testing::Test::HasFatalFailure()) return;

    game.status.hp = 0;
    // The frame of the fall requests the game-over talk, the next starts it.
    PlayFrame(game);
    g_enemyLinePrinted = 0;
    PlayFrame(game);
    EXPECT_EQ(game.events.currentTalk, kGameOverTalk);
    int shown = 0;
    for (int i = 0; i < 3000 && game.topState == TOP_PLAY; i++) {
        SCOPED_TRACE(i);
        if (game.events.talkActive) { ASSERT_EQ(game.events.currentTalk, kGameOverTalk); }
        ASSERT_EQ(g_enemyLinePrinted, 0) << "an enemy's line shares the box";
        ASSERT_EQ(game.buttons.statusRunning, 0) << "the menu shares the box";
        ASSERT_EQ(game.gimmicks.exitRunning, 0);
        if (game.script.position == defeat) shown++;
        if (i % 8 == 3) PlayFrame(game, {BUTTON_SHOT});
        else if (shown > 60 && i % 8 == 7) PlayFrame(game, {BUTTON_JUMP});
        else PlayFrame(game);
    }
    EXPECT_GT(shown, 60) << "the defeat line was shown";
    EXPECT_EQ(game.topState, TOP_TITLE);
}

TEST_F(DefeatLineTest, TheFallShowsTheDefeatLineWhateverHeldTheBox) {
    const int defeat = DefeatLine();
    ASSERT_GE(defeat, 0);
    struct Case {
        const char *name;
        std::function<void(CurGame &)> hold;  // puts something in the message box
    };
    const Case cases[] = {
        {"an enemy's line",
         [](CurGame &g) {
             Say(g);
             PlayFrame(g);
             ASSERT_EQ(g_enemyLinePrinted, 1);
         }},
        {"a talk mid-message",
         [](CurGame &g) {
             g.status.requestedTalk = kOldManTalk;
             g.events.talkActive = 1;
             for (int i = 0; i < 10; i++) PlayFrame(g);
             ASSERT_EQ(g.events.currentTalk, kOldManTalk);
             ASSERT_NE(g.script.position, 0);
         }},
        {"the open menu",
         [](CurGame &g) {
             PlayFrame(g, {BUTTON_STATUS});
             for (int i = 0; i < 5; i++) PlayFrame(g);
             PlayFrame(g, {BUTTON_SHOT});  // the item list: an item's description in the box
             PlayFrame(g);
             ASSERT_EQ(g.buttons.statusRunning, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FallWhile(c.hold, defeat);
    }
}

// One frame with SHOT's and JUMP's hold counts (0 released, 1 pressed anew, more held) and UP
// with SHOT.
void StrikeFrame(CurGame &game, int shot, int jump = 0) {
    ReleaseButtons();
    GameInput &in = GetGameInput();
    if (in.inputLock != 1) {
        in.padCounters[(size_t)in.padAssign[BUTTON_SHOT]] = shot;
        in.padCounters[(size_t)in.padAssign[BUTTON_UP]] = shot;
        in.padCounters[(size_t)in.padAssign[BUTTON_JUMP]] = jump;
    }
    game.OnFrame();
    ReleaseButtons();
}

// A player striking as the hero falls, UP and SHOT pressed anew every 12 frames (0.2 s) from half a
// second before it, or SHOT and JUMP held through the fall: for five seconds the talk stays on the
// defeat line, which tells that JUMP reads it on; the first new press of JUMP then does, and the
// game goes on to the title.
TEST_F(DefeatLineTest, StrikingAtTheFallNeverPassesTheLine) {
    constexpr int kStrikeEvery = 12;
    constexpr int kStrikeFrames = 300;
    const int defeat = DefeatLine();
    ASSERT_GE(defeat, 0);
    EXPECT_NE(std::strstr(TalkScript(kGameOverTalk)->commands[defeat].text, "ＪＵＭＰ"), nullptr)
        << "the line does not tell which button reads it on";
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held through the fall" : "pressed anew");
        CurGame game;
        game.OnLoad();
        KeysFrame(game, {GAMEKEY_X});  // NEW GAME
        ReadWhile(game, [&] { return game.events.talkActive == 1; });
        for (int i = 0; i < 5; i++) PlayFrame(game);
        ASSERT_EQ(game.topState, TOP_PLAY);

        int count = 0;  // the held buttons' hold count
        for (int i = -30; i < kStrikeFrames; i++) {
            SCOPED_TRACE(i);
            if (i == 0) game.status.hp = 0;
            if (held) {
                count++;
                StrikeFrame(game, count, count);
            } else {
                StrikeFrame(game, i % kStrikeEvery == 0 ? 1 : 0);
            }
            if (i > 2) {
                ASSERT_EQ(game.events.currentTalk, kGameOverTalk);
                ASSERT_EQ(game.script.position, defeat) << "the strikes passed the defeat line";
            }
        }
        if (held) StrikeFrame(game, 0, 0);  // let go
        ASSERT_EQ(game.script.position, defeat);
        StrikeFrame(game, 0, 1);
        EXPECT_NE(game.script.position, defeat) << "JUMP did not read the line on";
        int frames = 0;
        for (; frames < 600 && game.topState == TOP_PLAY; frames++)
            StrikeFrame(game, frames % kStrikeEvery == 0 ? 1 : 0);
        EXPECT_EQ(game.topState, TOP_TITLE) << "the strikes kept the game from the title";
    }
}

// Without a fall, too: an enemy's line said while the menu is open or a talk runs is not printed
// into their box, but it keeps its time: it ends 201 frames after it was said, held back or not,
// and prints again once the box is free if its time is not up.
TEST_F(DefeatLineTest, AnEnemysLineWaitsUnprintedWhileTheMenuOrATalkHoldsTheBox) {
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X});  // NEW GAME
    ReadWhile(game, [&] { return game.events.talkActive == 1; });
    for (int i = 0; i < 5; i++) PlayFrame(game);
    // Alone, the line prints every one of its frames.
    Say(game);
    int frames = 0;
    for (; frames < 400 && game.enemies.speechShown; frames++) PlayFrame(game);
    EXPECT_EQ(frames, kEnemyLineFrames);
    EXPECT_EQ(g_enemyLinePrinted, kEnemyLineFrames);

    // Said with the menu open; the menu closed 100 frames later.
    PlayFrame(game, {BUTTON_STATUS});
    ASSERT_EQ(game.buttons.statusRunning, 1);
    Say(game);
    g_enemyLinePrinted = 0;
    frames = 0;
    for (; frames < 100; frames++) PlayFrame(game);
    EXPECT_EQ(g_enemyLinePrinted, 0) << "over the menu";
    EXPECT_EQ(game.enemies.speechShown, 1);
    EXPECT_EQ(game.enemies.speechFrames, 100);
    for (; frames < 400 && game.buttons.statusRunning == 1; frames++)
        PlayFrame(game, frames % 8 == 7 ? std::initializer_list<int>{BUTTON_JUMP} : std::initializer_list<int>{});
    ASSERT_EQ(game.buttons.statusRunning, 0);
    const int heldBack = frames;
    ASSERT_LT(heldBack, kEnemyLineFrames);
    for (; frames < 400 && game.enemies.speechShown; frames++) PlayFrame(game);
    EXPECT_EQ(frames, kEnemyLineFrames) << "the held-back frames count";
    EXPECT_EQ(g_enemyLinePrinted, kEnemyLineFrames - heldBack);

    // Said during a talk: held back while it runs, and never ended by it.
    game.status.requestedTalk = kOldManTalk;
    game.events.talkActive = 1;
    PlayFrame(game);
    Say(game);
    g_enemyLinePrinted = 0;
    for (int i = 0; i < 50; i++) PlayFrame(game);
    EXPECT_EQ(g_enemyLinePrinted, 0) << "over a talk";
    EXPECT_EQ(game.enemies.speechShown, 1);
    EXPECT_EQ(game.enemies.speechFrames, 50);
}

}  // namespace
