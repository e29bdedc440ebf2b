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

// One frame with SHOT's hold count (0 released, 1 pressed anew, more held) and UP with it.
void StrikeFrame(CurGame &game, int shot)
{
    ReleaseButtons();
    GameInput &in = GetGameInput();
    if (in.inputLock != 1 && shot > 0) {
        in.padCounters[(size_t)in.padAssign[BUTTON_SHOT]] = shot;
        in.padCounters[(size_t)in.padAssign[BUTTON_UP]] = shot;
    }
    game.OnFrame();
    ReleaseButtons();
}

// A player striking as the hero falls, UP and SHOT pressed anew every 12 frames (0.2 s), or SHOT
// held through the fall and pressed anew once the line is typed: the first press may skip the
// typing, but the whole line then stands a second before a press ends the talk, and the presses
// never keep the game from the title.
TEST_F(DefeatLineTest, StrikingAtTheFallStillReadsTheWholeLine) {
    constexpr int kReadFrames = 60; // a second
    constexpr int kStrikeEvery = 12;
    const int defeat = DefeatLine();
    ASSERT_GE(defeat, 0);
    const char *line = TalkScript(kGameOverTalk)->commands[defeat].text;
    const int mark = (int)(std::strchr(line, '\a') - line);
    for (const bool heldAtTheFall : {false, true}) {
        SCOPED_TRACE(heldAtTheFall ? "held at the fall" : "pressed anew");
        CurGame game;
        game.OnLoad();
        KeysFrame(game, {GAMEKEY_X}); // NEW GAME
        ReadWhile(game, [&] { return game.events.talkActive == 1; });
        for (int i = 0; i < 5; i++) PlayFrame(game);
        ASSERT_EQ(game.topState, TOP_PLAY);

        int held = 0;      // SHOT's hold count while held
        int released = -1; // the frame the held SHOT was let go
        int whole = 0;     // frames the whole line stood on the screen before the talk went on
        bool read = false; // the talk left the line
        int i = -30;       // the strikes start half a second before the fall
        for (; i < 3000 && game.topState == TOP_PLAY; i++) {
            SCOPED_TRACE(i);
            if (i == 0) game.status.hp = 0;
            int shot;
            if (heldAtTheFall && released < 0) shot = ++held;
            else shot = (i - (released < 0 ? 0 : released)) % kStrikeEvery == 0 ? 1 : 0;
            StrikeFrame(game, shot);
            const bool onLine = game.events.currentTalk == kGameOverTalk && game.script.position == defeat;
            if (onLine && game.hud.messagePos == mark) {
                whole++;
                if (heldAtTheFall && released < 0) released = i + 1;
            } else if (whole > 0 && !onLine) {
                read = true;
            }
            if (!read) {
                ASSERT_TRUE(whole == 0 || onLine) << "the talk went on before the line stood whole";
            }
        }
        EXPECT_TRUE(read);
        EXPECT_GE(whole, kReadFrames) << "the defeat line stood whole only " << whole << " frames";
        // Once it has stood, the next new press reads it on as any line.
        EXPECT_LE(whole, kReadFrames + kStrikeEvery + 1);
        EXPECT_EQ(game.topState, TOP_TITLE) << "the strikes kept the game from the title";
        EXPECT_LT(i, 600);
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
