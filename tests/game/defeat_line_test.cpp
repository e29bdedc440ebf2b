// The hero's fall always shows the defeat line: over the demo data the hero falls while something
// else holds the message box (an enemy's line, a person's talk mid-message, the open player
// menu); the game-over talk starts on the next frame from its first command, its defeat line is
// the one typed, and nothing else shares the box until the title.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/game/play_frames.h"

namespace {

constexpr int kGameOverTalk = 666;
constexpr int kOldManTalk = 1;

// The index of the game-over talk's defeat line.
int DefeatLine()
{
    const Script *s = TalkScript(kGameOverTalk);
    for (int i = 0; s && i < s->length; i++)
        if (s->commands[i].text && std::strstr(s->commands[i].text, "ちからつきた")) return i;
    return -1;
}

using DefeatLineTest = DemoGameTest;

// After NEW GAME and its talk, `hold` puts something in the message box; then the hero falls and
// the game-over talk is read to the title.
void FallWhile(const std::function<void(CurGame &)> &hold, int defeat)
{
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X}); // NEW GAME
    for (int i = 0; i < 3000 && game.events.talkActive == 1; i++)
        PlayFrame(game, i % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP} : std::initializer_list<int>{});
    for (int i = 0; i < 5; i++) PlayFrame(game);
    const bool failedBefore = ::testing::Test::HasFatalFailure();
    hold(game);
    if (!failedBefore && ::testing::Test::HasFatalFailure()) return;

    game.status.hp = 0;
    // The frame of the fall requests the game-over talk, the next starts it.
    PlayFrame(game);
    PlayFrame(game);
    EXPECT_EQ(game.events.currentTalk, kGameOverTalk);
    int typed = 0;
    for (int i = 0; i < 3000 && game.topState == TOP_PLAY; i++) {
        SCOPED_TRACE(i);
        if (game.events.talkActive) {
            ASSERT_EQ(game.events.currentTalk, kGameOverTalk);
        }
        ASSERT_EQ(game.enemies.speechShown, 0) << "an enemy's line shares the box";
        ASSERT_EQ(game.buttons.statusRunning, 0) << "the menu shares the box";
        ASSERT_EQ(game.gimmicks.exitRunning, 0);
        if (game.script.position == defeat) typed++;
        // Read on at the wait mark only once the line has been on screen a while.
        PlayFrame(game, typed > 60 && i % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT} : std::initializer_list<int>{});
    }
    EXPECT_GT(typed, 60) << "the defeat line was typed";
    EXPECT_EQ(game.topState, TOP_TITLE);
}

TEST_F(DefeatLineTest, TheFallShowsTheDefeatLineWhateverHeldTheBox) {
    const int defeat = DefeatLine();
    ASSERT_GE(defeat, 0);
    struct Case {
        const char *name;
        std::function<void(CurGame &)> hold; // puts something in the message box
    };
    const Case cases[] = {
        {"an enemy's line",
         [](CurGame &g) {
             std::strcpy(g.enemies.speech, "ガルド「ぐおおおおっ！！」");
             g.enemies.speechShown = 1;
             PlayFrame(g);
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
             PlayFrame(g, {BUTTON_SHOT}); // the item list: an item's description in the box
             PlayFrame(g);
             ASSERT_EQ(g.buttons.statusRunning, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FallWhile(c.hold, defeat);
    }
}

// Without a fall, too: an enemy's line said while the menu is open or a talk runs is not printed
// into their box.
TEST_F(DefeatLineTest, AnEnemysLineDoesNotShareTheBoxOfTheMenuOrATalk) {
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X}); // NEW GAME
    ReadWhile(game, [&] { return game.events.talkActive == 1; });
    for (int i = 0; i < 5; i++) PlayFrame(game);
    auto say = [&] {
        std::strcpy(game.enemies.speech, "ガルド「ぐおおおおっ！！」");
        game.enemies.speechShown = 1;
        game.enemies.speechFrames = 0;
    };
    // Alone, the line stays.
    say();
    PlayFrame(game);
    EXPECT_EQ(game.enemies.speechShown, 1);
    ClearEnemySpeech(game.enemies);
    PlayFrame(game, {BUTTON_STATUS});
    ASSERT_EQ(game.buttons.statusRunning, 1);
    say();
    PlayFrame(game);
    EXPECT_EQ(game.enemies.speechShown, 0) << "over the menu";
    ReadWhile(game, [&] { return game.buttons.statusRunning == 1; });
    game.status.requestedTalk = kOldManTalk;
    game.events.talkActive = 1;
    PlayFrame(game);
    say();
    PlayFrame(game);
    EXPECT_EQ(game.enemies.speechShown, 0) << "over a talk";
}

} // namespace
