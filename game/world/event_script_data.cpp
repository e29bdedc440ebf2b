// The demo's scripts: the talks by number and the map gimmicks' exit scripts. Messages are
// full-width kana (the 8 x 16 cells hold no legible kanji); "\a" waits for a press (the mark
// blinks) and "\n" breaks the line. Buttons are named as the key configuration lists them,
// whatever keys they have been given. Jumps are relative to the command that jumps.
#include <iterator>

#include "game/world/effect_numbers.h"
#include "game/world/event_script.h"

namespace {

using C = ScriptCommand;

// Talk 0: the opening, typed over the cover a new game starts with, which then wipes open.
// clang-format off
constexpr C kTalkOpening[] = {
    {CMD_FREEZE},
    {CMD_HUD_OFF, 1},
    {CMD_TYPED_MESSAGE, 0, 0, "……めが　さめた。\nここは　どこだろう。\a"},
    {CMD_PICTURE, 0},
    {CMD_WIPE, 0, 1},
    {CMD_TYPED_MESSAGE, 0, 0, "シエル「やっと　おきたね　ヴェダズ。\nむらの　ひとたちが　まってるよ。」\a"},
    {CMD_CHANGE_WEAPON}, // the knife into the hand
    {CMD_TYPED_MESSAGE, 0, 0, "シエル「ナイフを　もたせたよ。\nＳＨＯＴで　きりつけ、ＪＵＭＰで　とぶんだ。」\a"},
    {CMD_TYPED_MESSAGE, 0, 0, "シエル「ドアや　ひとの　まえでは　ＤＯＷＮ。\nＳＴＡＴＵＳで　もちもの、ＣＨＡＮＧＥで　ぶきを\nもちかえる。」\a"},
    {CMD_TYPED_MESSAGE, 0, 0, "シエル「どの　ボタンが　どの　キーかは\nタイトルの　ＫＥＹ　ＣＯＮＦＩＧで　みられるよ。」\a"},
    {CMD_SET_FLAG, 0},
    {CMD_SET_TALK, 1},
    {CMD_HUD_OFF, 0},
    {CMD_UNFREEZE},
    {CMD_END},
};
// clang-format on

// Talk 1: the old man tells of the master and gives a medicine and his old blade; the story goes
// on to talk 2. The gifts come after his lines: their notices stand in the message box's corner,
// where under a line they would read as one more line of it.
// clang-format off
constexpr C kTalkOldMan[] = {
    {CMD_FREEZE},
    {CMD_TYPED_MESSAGE, 0, 0, "ろうじん「ほらあなの　ぬしが\nめざめようと　しておる。」\a"},
    {CMD_TYPED_MESSAGE, 0, 0, "ろうじん「もりを　ぬけた　さきの　ほらあなじゃ。\nこの　くすりと　わしの　ふるい　かたなを\nもっていけ。」\a"},
    {CMD_TYPED_MESSAGE, 0, 0, "ろうじん「かたなは　ＳＴＡＴＵＳの　ＡＴ．で\nＳＨＯＴを　おし、えらんで　もつがよい。」\a"},
    {CMD_TYPED_MESSAGE, 0, 0, "ろうじん「ＣＨＡＮＧＥは　もちものの　ぶきを\nまえから　じゅんに　もちかえるのじゃ。」\a"},
    {CMD_GIVE_ITEM, 11, 0, nullptr, 3},
    {CMD_SHOWN_MESSAGE, 0, 0, "もちものが　いっぱいだ。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_JUMP, 2},
    {CMD_NOTIFY_ITEM, 11},
    {CMD_GIVE_ITEM, 2, 0, nullptr, 3},
    {CMD_SHOWN_MESSAGE, 0, 0, "もちものが　いっぱいだ。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_JUMP, 2},
    {CMD_NOTIFY_ITEM, 2},
    {CMD_SET_FLAG, 9},
    // The way east is open now: its signboard stands at once, not only when the village is entered
    // again.
    {CMD_MAKE_GIMMICK, 57, 22, nullptr, 12},
    {CMD_SET_TALK, 2},
    {CMD_UNFREEZE},
    {CMD_END},
};
// clang-format on

// Talk 2: the old man once more.
constexpr C kTalkOldManAgain[] = {
    {CMD_FREEZE},
    {CMD_TYPED_MESSAGE, 0, 0, "ろうじん「ぬしは　ほらあなの　おくじゃ。\nきを　つけてな。」\a"},
    {CMD_UNFREEZE},
    {CMD_END},
};

// Talk 3: the master wakes in its lair.
constexpr C kTalkMasterWakes[] = {
    {CMD_FREEZE},
    {CMD_SOUND, SFX_LAND},
    {CMD_TYPED_MESSAGE, 0, 0, "………だれだ。\nわしの　ねむりを　さますのは。\a"},
    {CMD_SET_FLAG, 49},
    {CMD_SET_TALK, 4},
    {CMD_UNFREEZE},
    {CMD_END},
};

// Talk 4: the light comes home; the ending follows in the same talk.
// clang-format off
constexpr C kTalkLightHome[] = {
    {CMD_FREEZE},
    {CMD_TYPED_MESSAGE, 0, 0, "シエル「ひかりが　もどってきた。\nむらへ　かえろう　ヴェダズ。」\a"},
    {CMD_SET_FLAG, 55},
    {CMD_SET_FLAG, 59},
    {CMD_SET_TALK, 669},
    {CMD_START_TALK},
};
// clang-format on

// 666: the game over, saved with the penalty. Its line is a shown one that only JUMP closes, and
// says so: a player still striking with SHOT as the hero falls cannot pass it unread.
constexpr C kTalkGameOver[] = {
    {CMD_FREEZE},
    {CMD_SHOWN_MESSAGE, 0, 0, "ヴェダズは　ちからつきた……\n（ＪＵＭＰで　つぎへ）"},
    {CMD_SAVE_WITH_PENALTY},
    {CMD_UNFREEZE},
    {CMD_END},
};

constexpr C kTalk667[] = {
    {CMD_SHOWN_MESSAGE, 0, 0, "……つづく\n（ＪＵＭＰで　おわり）"},
    {CMD_END},
};

// 668: RESET, back to the title.
constexpr C kTalkReset[] = {
    {CMD_FREEZE},
    {CMD_SHOWN_MESSAGE, 0, 0, "タイトルに　もどります。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_UNFREEZE},
    {CMD_END},
};

// 669: the ending: the cast roll, then back to the title. The hero has gone home with the light:
// the roll rises over the still lair, the light glowing where the master stood.
// clang-format off
constexpr C kTalkEnding[] = {
    {CMD_FREEZE},
    {CMD_HUD_OFF, 1},
    {CMD_HIDE_PLAYER, 1},
    {CMD_MAKE_GIMMICK, 20, 16, nullptr, 82},
    {CMD_CAPTION, 666},
    {CMD_HIDE_PLAYER, 0},
    {CMD_HUD_OFF, 0},
    {CMD_UNFREEZE},
    {CMD_REQUEST_ENDING},
};
// clang-format on

// Exit 4: the child.
// clang-format off
constexpr C kExitChild[] = {
    {CMD_FREEZE},
    {CMD_TYPED_MESSAGE, 0, 0, "こども「もりには　おにびが\nでるんだって。こわいなあ。」\a"},
    {CMD_SET_FLAG, 5},
    {CMD_UNFREEZE},
    {CMD_END},
};
// clang-format on

// Exit 5: the shop; on the first visit the shopkeeper tells how its shelves turn. The HUD is off
// while the shop's windows are up, so its numbers do not stand over them.
// clang-format off
constexpr C kExitShop[] = {
    {CMD_FREEZE},
    {CMD_HUD_OFF, 1},
    {CMD_IF_FLAG, 10, 3},
    {CMD_TYPED_MESSAGE, 0, 0, "ゴロウ「いらっしゃい！　ＬＥＦＴ　ＲＩＧＨＴで\nたなを　かえて、ＳＨＯＴで　えらんでくれ。」\a"},
    {CMD_TYPED_MESSAGE, 0, 0, "ゴロウ「なにか　わからない　しなは　うってくれ。\nみきわめて　なまえを　つけ、たなに　ならべるよ。」\a"},
    {CMD_SHOP},
    {CMD_HUD_OFF, 0},
    {CMD_SET_FLAG, 10},
    {CMD_UNFREEZE},
    {CMD_END},
};
// clang-format on

// Signs hold the world still while they are read, and say that JUMP reads on: their lines are
// shown ones, which only JUMP closes. Every shown line says so, or a player pressing SHOT, as
// talks are read, waits at it for nothing.

// Exit 14: the closed sign. Its gate is read only as the village is entered, so once the old man
// has opened the way (flag 9) the sign says so at once and goes.
constexpr C kExitClosedSign[] = {
    {CMD_FREEZE},
    {CMD_IF_FLAG, 9, 4},
    {CMD_SHOWN_MESSAGE, 0, 0, "とおれない。\nろうじんに　はなしを　きこう。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_UNFREEZE},
    {CMD_END},
    {CMD_SHOWN_MESSAGE, 0, 0, "ひがしの　もりへの　みちが　ひらいた。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_UNFREEZE},
    {CMD_REMOVE_AND_END},
};

// Exit 17: the light home (shown once the master is beaten).
constexpr C kExitLightHome[] = {{CMD_IF_NOT_FLAG, 50, 3}, {CMD_SET_TALK, 4}, {CMD_START_TALK}, {CMD_END}};

// Exit 41: the storage chest, the HUD off while its windows are up.
constexpr C kExitStorage[] = {{CMD_FREEZE},       {CMD_HUD_OFF, 1}, {CMD_STORAGE}, {CMD_HUD_OFF, 0},
                              {CMD_SET_FLAG, 15}, {CMD_UNFREEZE},   {CMD_END}};

// Exit 42: the old man: his story once, then his reminder.
constexpr C kExitOldMan[] = {
    {CMD_IF_FLAG, 9, 3}, {CMD_SET_TALK, 1}, {CMD_START_TALK}, {CMD_SET_TALK, 2}, {CMD_START_TALK}};

// Exit 45: the save point's crystal. A prayer heals the hero (also after a game over) and saves;
// its flag and the healing come before the save, so the record holds them. The saved line is
// typed, read as the talks are; a save that could not be written says so instead.
// clang-format off
constexpr C kExitSavePoint[] = {
    {CMD_FREEZE},
    {CMD_ASK_YES_NO, 1, 9, "クリスタルに　いのりを\nささげますか？"},
    {CMD_SET_FLAG, 19},
    {CMD_ADD_HP_MP, 999, 999},
    {CMD_SOUND, SFX_HEAL},
    {CMD_EFFECT, FX_RISING_SPARK_1, 0, nullptr, 2},
    {CMD_SAVE, 0, 3},
    {CMD_TYPED_MESSAGE, 0, 0, "いのりを　ささげた。\nきろく　しました。\a"},
    {CMD_JUMP, 2},
    {CMD_TYPED_MESSAGE, 0, 0, "いのりを　ささげた。\nでも　きろく　できなかった……\a"},
    {CMD_UNFREEZE},
    {CMD_END},
};
// clang-format on

// Exit 46: the signboard to the woods.
constexpr C kExitSignboard[] = {
    {CMD_FREEZE},
    {CMD_SHOWN_MESSAGE, 0, 0, "このさき　くらきもり\n（ＪＵＭＰで　つぎへ）"},
    {CMD_UNFREEZE},
    {CMD_END},
};

// Exits 57 and 58: the boards by the doors between the prayer hall and the inn's hall, which lie
// far apart in the village: each tells where its door leads.
constexpr C kExitBoardToInn[] = {
    {CMD_FREEZE},
    {CMD_SHOWN_MESSAGE, 0, 0, "この　とびらは　やどやの　いっかいへ\nつづいている。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_UNFREEZE},
    {CMD_END},
};
constexpr C kExitBoardToPrayerHall[] = {
    {CMD_FREEZE},
    {CMD_SHOWN_MESSAGE, 0, 0, "この　とびらは　いのりのまへ\nつづいている。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_UNFREEZE},
    {CMD_END},
};

// Exit 20: the cave's sign before the shaft, which tells what opens the cracked wall below.
// clang-format off
constexpr C kExitCaveSign[] = {
    {CMD_FREEZE},
    {CMD_SHOWN_MESSAGE, 0, 0, "このさきの　ひびわれた　かべは\nけんや　ばくだんでは　こわれない。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_SHOWN_MESSAGE, 0, 0, "じゅうの　テツノツツで　うてば　くずれる。\nうつたびに　ＭＰを　１　つかう。\n（ＪＵＭＰで　おわり）"},
    {CMD_UNFREEZE},
    {CMD_END},
};
// clang-format on

// Exit 60: the lair's wisp wakes the master, once; touched again once the master is beaten, it
// brings the light home (talk 4, the ending) and goes, as the event log tells: it takes the sheet's
// see-through cell, so that it does not stand beside the light under the cast roll.
// clang-format off
constexpr C kExitWakeMaster[] = {
    {CMD_IF_FLAG, 50, 5}, {CMD_IF_FLAG, 49, 3}, {CMD_SET_TALK, 3}, {CMD_START_TALK}, {CMD_END},
    {CMD_GIMMICK_CELLS, 32, 0, nullptr, 0, 1, 1},
    {CMD_SET_TALK, 4},    {CMD_START_TALK}};
// clang-format on

// Exits 50, 51 and 52: unseen marks on the road that keep the event log with the story as the hero
// passes them: into the woods; into the cave, the woods' way found; at the master's door. Each goes
// once touched (and comes again with its area, to set what is set already).
constexpr C kExitWoodsEntered[] = {{CMD_SET_FLAG, 30}, {CMD_REMOVE_AND_END}};
constexpr C kExitCaveEntered[] = {{CMD_SET_FLAG, 39}, {CMD_SET_FLAG, 40}, {CMD_REMOVE_AND_END}};
constexpr C kExitMasterDoor[] = {{CMD_SET_FLAG, 45}, {CMD_REMOVE_AND_END}};

// Exit 10: the wisp in the prayer hall, there once the master's door has been reached (flag 45),
// takes the hero back to that door (the hall's warp 3). It asks first, and goes whatever the
// answer, so that a hero standing in it is asked once; it comes again with the hall.
constexpr C kExitWispToDoor[] = {
    {CMD_FREEZE},
    {CMD_ASK_YES_NO, 1, 5, "おにびが　ぬしの　とびらへ\nみちびこうと　している。　ついていく？"},
    {CMD_SOUND, SFX_CHIME},
    {CMD_UNFREEZE},
    {CMD_FORCE_WARP, 3},
    {CMD_REMOVE_AND_END},
    {CMD_UNFREEZE},
    {CMD_REMOVE_AND_END},
};

// Exit 67: the orbs of the woods' pen and the cave heal.
constexpr C kExitOrb[] = {
    {CMD_ADD_HP_MP, 99},
    {CMD_SOUND, SFX_CHIME},
    {CMD_EFFECT, FX_RISING_SPARK_1, 0, nullptr, 2},
    {CMD_SHOWN_MESSAGE, 0, 0, "あおい　ひかりが　きずを　いやした。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_END},
};

// Exit 68: the woods' wisp blesses the hero, leaves three arrows and three remote bombs, and
// goes. Without room for them all it takes back the arrows it gave and stays until there is.
constexpr C kExitWisp[] = {
    {CMD_FREEZE},
    {CMD_SOUND, SFX_CHIME},
    {CMD_EFFECT, FX_RISING_SPARK_2},
    {CMD_GIVE_ITEM, 144, 0, nullptr, 2},
    {CMD_JUMP, 16}, // no room: the message
    {CMD_GIVE_ITEM, 144, 0, nullptr, 2},
    {CMD_JUMP, 6}, // back: one arrow
    {CMD_GIVE_ITEM, 144, 0, nullptr, 2},
    {CMD_JUMP, 3}, // back: two arrows
    {CMD_GIVE_ITEM, 51, 2, nullptr, 5},
    {CMD_TAKE_ITEM, 144, 1},
    {CMD_TAKE_ITEM, 144, 1},
    {CMD_TAKE_ITEM, 144, 1},
    {CMD_JUMP, 7},
    {CMD_SHOWN_MESSAGE, 0, 0, "おにびは　しずかに　きえていった。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_NOTIFY_ITEM, 144}, // after the line: the notices stand where its box was
    {CMD_NOTIFY_ITEM, 51},
    {CMD_SET_FLAG, 20},
    {CMD_UNFREEZE},
    {CMD_REMOVE_AND_END},
    {CMD_SHOWN_MESSAGE, 0, 0, "もちものが　いっぱいだ。\n（ＪＵＭＰで　つぎへ）"},
    {CMD_UNFREEZE},
    {CMD_END},
};

template <size_t N> constexpr Script Make(const char *name, const C (&commands)[N])
{
    return Script{name, commands, (int)N};
}

// clang-format off
constexpr Script kTalks[] = {
    Make("talk 0", kTalkOpening),      Make("talk 1", kTalkOldMan),    Make("talk 2", kTalkOldManAgain),
    Make("talk 3", kTalkMasterWakes),  Make("talk 4", kTalkLightHome),
};
// clang-format on
// clang-format off
constexpr Script kSpecialTalks[] = {
    Make("talk 666", kTalkGameOver), Make("talk 667", kTalk667), Make("talk 668", kTalkReset),
    Make("talk 669", kTalkEnding),
};
// clang-format on

struct NumberedScript {
    int number;
    Script script;
};
// clang-format off
constexpr NumberedScript kExits[] = {
    {4, Make("exit 4", kExitChild)},         {5, Make("exit 5", kExitShop)},
    {10, Make("exit 10", kExitWispToDoor)},
    {14, Make("exit 14", kExitClosedSign)},  {17, Make("exit 17", kExitLightHome)},
    {20, Make("exit 20", kExitCaveSign)},
    {41, Make("exit 41", kExitStorage)},     {42, Make("exit 42", kExitOldMan)},
    {45, Make("exit 45", kExitSavePoint)},   {46, Make("exit 46", kExitSignboard)},
    {50, Make("exit 50", kExitWoodsEntered)}, {51, Make("exit 51", kExitCaveEntered)},
    {52, Make("exit 52", kExitMasterDoor)},
    {57, Make("exit 57", kExitBoardToInn)},  {58, Make("exit 58", kExitBoardToPrayerHall)},
    {60, Make("exit 60", kExitWakeMaster)},  {67, Make("exit 67", kExitOrb)},
    {68, Make("exit 68", kExitWisp)},
};
// clang-format on

} // namespace

const Script *TalkScript(int talk)
{
    if (talk >= 0 && talk < (int)std::size(kTalks)) return &kTalks[talk];
    if (talk >= 666 && talk <= 669) return &kSpecialTalks[talk - 666];
    return nullptr;
}

const Script *MapExitScript(int n)
{
    for (const NumberedScript &e : kExits)
        if (e.number == n) return &e.script;
    return nullptr;
}
