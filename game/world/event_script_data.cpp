// The demo's scripts: the talks by number and the map gimmicks' exit scripts. Messages are
// full-width kana (the 8 x 16 cells hold no legible kanji); "\a" waits for a press (the mark
// blinks) and "\n" breaks the line. Buttons are named as the key configuration lists them,
// whatever keys they have been given. Jumps are relative to the command that jumps.
#include <iterator>

#include "game/world/event_script.h"

namespace {

using C = ScriptCommand;

// Talk 0: the opening, typed over the cover a new game starts with, which then wipes open.
constexpr C kTalkOpening[] = {
    {0x06},
    {0x36, 1},
    {0x01, 0, 0, "……めが　さめた。\nここは　どこだろう。\a"},
    {0x30, 0},
    {0x28, 0, 1},
    {0x01, 0, 0, "シエル「やっと　おきたね　ヴェダ。\nむらの　ひとたちが　まってるよ。」\a"},
    {0x32}, // the knife into the hand
    {0x01, 0, 0, "シエル「ナイフを　もたせたよ。\nＳＨＯＴで　きりつけ、ＪＵＭＰで　とぶんだ。」\a"},
    {0x01, 0, 0, "シエル「ドアや　ひとの　まえでは　ＤＯＷＮ。\nＳＴＡＴＵＳで　もちもの、ＣＨＡＮＧＥで　ぶきを\nもちかえる。」\a"},
    {0x01, 0, 0, "シエル「どの　ボタンが　どの　キーかは\nタイトルの　ＫＥＹ　ＣＯＮＦＩＧで　みられるよ。」\a"},
    {0x10, 0},
    {0x47, 1},
    {0x36, 0},
    {0x07},
    {0x22},
};

// Talk 1: the old man tells of the master and gives a medicine and his old blade; the story goes
// on to talk 2.
constexpr C kTalkOldMan[] = {
    {0x06},
    {0x01, 0, 0, "ろうじん「ほらあなの　ぬしが\nめざめようと　しておる。」\a"},
    {0x01, 0, 0, "ろうじん「もりを　ぬけた　さきの\nほらあなじゃ。これを　もっていけ。」\a"},
    {0x14, 11, 0, nullptr, 3},
    {0x19, 0, 0, "もちものが　いっぱいだ。"},
    {0x76, 2},
    {0x16, 11},
    {0x14, 2, 0, nullptr, 3},
    {0x19, 0, 0, "もちものが　いっぱいだ。"},
    {0x76, 3},
    {0x16, 2},
    {0x01, 0, 0, "ろうじん「わしの　ふるい　かたなじゃ。\nＳＴＡＴＵＳの　ＡＴ．で　ＳＨＯＴを　おし、\nかたなを　えらんで　もつがよい。」\a"},
    {0x01, 0, 0, "ろうじん「ＣＨＡＮＧＥは　もちものの　ぶきを\nまえから　じゅんに　もちかえるのじゃ。」\a"},
    {0x10, 9},
    // The way east is open now: its signboard stands at once, not only when the village is entered
    // again.
    {0x27, 57, 22, nullptr, 12},
    {0x47, 2},
    {0x07},
    {0x22},
};

// Talk 2: the old man once more.
constexpr C kTalkOldManAgain[] = {
    {0x06},
    {0x01, 0, 0, "ろうじん「ぬしは　ほらあなの　おくじゃ。\nきを　つけてな。」\a"},
    {0x07},
    {0x22},
};

// Talk 3: the master wakes in its lair.
constexpr C kTalkMasterWakes[] = {
    {0x06},
    {0x37, 12},
    {0x01, 0, 0, "………だれだ。\nわしの　ねむりを　さますのは。\a"},
    {0x10, 49},
    {0x47, 4},
    {0x07},
    {0x22},
};

// Talk 4: the light comes home; the ending follows in the same talk.
constexpr C kTalkLightHome[] = {
    {0x06},
    {0x01, 0, 0, "シエル「ひかりが　もどってきた。\nむらへ　かえろう　ヴェダ。」\a"},
    {0x10, 55},
    {0x10, 59},
    {0x47, 669},
    {0x38},
};

// 666: the game over, saved with the penalty. Its line is a shown one that only JUMP closes, and
// says so: a player still striking with SHOT as the hero falls cannot pass it unread.
constexpr C kTalkGameOver[] = {
    {0x06},
    {0x19, 0, 0, "ヴェダは　ちからつきた……\n（ＪＵＭＰで　つぎへ）"},
    {0x69},
    {0x07},
    {0x22},
};

constexpr C kTalk667[] = {
    {0x19, 0, 0, "……つづく"},
    {0x22},
};

// 668: RESET, back to the title.
constexpr C kTalkReset[] = {
    {0x06},
    {0x19, 0, 0, "タイトルに　もどります。"},
    {0x07},
    {0x22},
};

// 669: the ending: the cast roll, then back to the title. The hero has gone home with the light:
// the roll rises over the still lair, the light glowing where the master stood.
constexpr C kTalkEnding[] = {
    {0x06},
    {0x36, 1},
    {0x29, 1},
    {0x27, 20, 16, nullptr, 82},
    {0x80, 666},
    {0x29, 0},
    {0x36, 0},
    {0x07},
    {0x50},
};

// Exit 4: the child.
constexpr C kExitChild[] = {
    {0x06},
    {0x01, 0, 0, "こども「もりには　おにびが\nでるんだって。こわいなあ。」\a"},
    {0x10, 5},
    {0x07},
    {0x22},
};

// Exit 5: the shop; on the first visit the shopkeeper tells how its shelves turn. The HUD is off
// while the shop's windows are up, so its numbers do not stand over them.
constexpr C kExitShop[] = {
    {0x06},
    {0x36, 1},
    {0x12, 10, 3},
    {0x01, 0, 0, "ゴロウ「いらっしゃい！　ＬＥＦＴ　ＲＩＧＨＴで\nたなを　かえて、ＳＨＯＴで　えらんでくれ。」\a"},
    {0x01, 0, 0, "ゴロウ「なにか　わからない　しなは　うってくれ。\nみきわめて　なまえを　つけ、たなに　ならべるよ。」\a"},
    {0x20},
    {0x36, 0},
    {0x10, 10},
    {0x07},
    {0x22},
};

// Signs hold the world still while they are read, and say that JUMP reads on: their lines are
// shown ones, which only JUMP closes.

// Exit 14: the closed sign. Its gate is read only as the village is entered, so once the old man
// has opened the way (flag 9) the sign says so at once and goes.
constexpr C kExitClosedSign[] = {
    {0x06},
    {0x12, 9, 4},
    {0x19, 0, 0, "とおれない。\nろうじんに　はなしを　きこう。\n（ＪＵＭＰで　つぎへ）"},
    {0x07},
    {0x22},
    {0x19, 0, 0, "ひがしの　もりへの　みちが　ひらいた。\n（ＪＵＭＰで　つぎへ）"},
    {0x07},
    {0x00},
};

// Exit 17: the light home (shown once the master is beaten).
constexpr C kExitLightHome[] = {{0x13, 50, 3}, {0x47, 4}, {0x38}, {0x22}};

// Exit 41: the storage chest, the HUD off while its windows are up.
constexpr C kExitStorage[] = {{0x06}, {0x36, 1}, {0x54}, {0x36, 0}, {0x10, 15}, {0x07}, {0x22}};

// Exit 42: the old man: his story once, then his reminder.
constexpr C kExitOldMan[] = {{0x12, 9, 3}, {0x47, 1}, {0x38}, {0x47, 2}, {0x38}};

// Exit 45: the save point's crystal. A prayer heals the hero (also after a game over) and saves;
// its flag and the healing come before the save, so the record holds them. The saved line is
// typed, read as the talks are; a save that could not be written says so instead.
constexpr C kExitSavePoint[] = {
    {0x06},
    {0x31, 1, 9, "クリスタルに　いのりを\nささげますか？"},
    {0x10, 19},
    {0x33, 999, 999},
    {0x37, 5},
    {0x34, 46, 0, nullptr, 2},
    {0x21, 0, 3},
    {0x01, 0, 0, "いのりを　ささげた。\nきろく　しました。\a"},
    {0x76, 2},
    {0x01, 0, 0, "いのりを　ささげた。\nでも　きろく　できなかった……\a"},
    {0x07},
    {0x22},
};

// Exit 46: the signboard to the woods.
constexpr C kExitSignboard[] = {
    {0x06},
    {0x19, 0, 0, "このさき　くらきもり\n（ＪＵＭＰで　つぎへ）"},
    {0x07},
    {0x22},
};

// Exit 20: the cave's sign before the shaft, which tells what opens the cracked wall below.
constexpr C kExitCaveSign[] = {
    {0x06},
    {0x19, 0, 0, "このさきの　ひびわれた　かべは\nけんや　ばくだんでは　こわれない。\n（ＪＵＭＰで　つぎへ）"},
    {0x19, 0, 0, "じゅうの　テツノツツで　うてば　くずれる。\nうつたびに　ＭＰを　１　つかう。\n（ＪＵＭＰで　おわり）"},
    {0x07},
    {0x22},
};

// Exit 60: the lair's wisp wakes the master, once; touched again once the master is beaten, it
// brings the light home (talk 4, the ending).
constexpr C kExitWakeMaster[] = {{0x12, 50, 5}, {0x12, 49, 3}, {0x47, 3}, {0x38}, {0x22}, {0x47, 4}, {0x38}};

// Exits 50, 51 and 52: unseen marks on the road that keep the event log with the story as the hero
// passes them: into the woods; into the cave, the woods' way found; at the master's door. Each goes
// once touched (and comes again with its area, to set what is set already).
constexpr C kExitWoodsEntered[] = {{0x10, 30}, {0x00}};
constexpr C kExitCaveEntered[] = {{0x10, 39}, {0x10, 40}, {0x00}};
constexpr C kExitMasterDoor[] = {{0x10, 45}, {0x00}};

// Exit 10: the wisp in the prayer hall, there once the master's door has been reached (flag 45),
// takes the hero back to that door (the hall's warp 3). It asks first, and goes whatever the
// answer, so that a hero standing in it is asked once; it comes again with the hall.
constexpr C kExitWispToDoor[] = {
    {0x06},
    {0x31, 1, 5, "おにびが　ぬしの　とびらへ\nみちびこうと　している。　ついていく？"},
    {0x37, 21},
    {0x07},
    {0x67, 3},
    {0x00},
    {0x07},
    {0x00},
};

// Exit 67: the cave's orb heals.
constexpr C kExitOrb[] = {
    {0x33, 99},
    {0x37, 21},
    {0x34, 46, 0, nullptr, 2},
    {0x19, 0, 0, "あおい　ひかりが　きずを　いやした。"},
    {0x22},
};

// Exit 68: the woods' wisp blesses the hero, leaves three arrows and three remote bombs, and
// goes. Without room for them all it takes back the arrows it gave and stays until there is.
constexpr C kExitWisp[] = {
    {0x06},
    {0x37, 21},
    {0x34, 47},
    {0x14, 144, 0, nullptr, 2},
    {0x76, 16}, // no room: the message
    {0x14, 144, 0, nullptr, 2},
    {0x76, 6}, // back: one arrow
    {0x14, 144, 0, nullptr, 2},
    {0x76, 3}, // back: two arrows
    {0x14, 51, 2, nullptr, 5},
    {0x15, 144, 1},
    {0x15, 144, 1},
    {0x15, 144, 1},
    {0x76, 7},
    {0x16, 144},
    {0x16, 51},
    {0x19, 0, 0, "おにびは　しずかに　きえていった。"},
    {0x10, 20},
    {0x07},
    {0x00},
    {0x19, 0, 0, "もちものが　いっぱいだ。"},
    {0x07},
    {0x22},
};

template <size_t N> constexpr Script Make(const char *name, const C (&commands)[N])
{
    return Script{name, commands, (int)N};
}

constexpr Script kTalks[] = {
    Make("talk 0", kTalkOpening),      Make("talk 1", kTalkOldMan),    Make("talk 2", kTalkOldManAgain),
    Make("talk 3", kTalkMasterWakes),  Make("talk 4", kTalkLightHome),
};
constexpr Script kSpecialTalks[] = {
    Make("talk 666", kTalkGameOver), Make("talk 667", kTalk667), Make("talk 668", kTalkReset),
    Make("talk 669", kTalkEnding),
};

struct NumberedScript {
    int number;
    Script script;
};
constexpr NumberedScript kExits[] = {
    {4, Make("exit 4", kExitChild)},         {5, Make("exit 5", kExitShop)},
    {10, Make("exit 10", kExitWispToDoor)},
    {14, Make("exit 14", kExitClosedSign)},  {17, Make("exit 17", kExitLightHome)},
    {20, Make("exit 20", kExitCaveSign)},
    {41, Make("exit 41", kExitStorage)},     {42, Make("exit 42", kExitOldMan)},
    {45, Make("exit 45", kExitSavePoint)},   {46, Make("exit 46", kExitSignboard)},
    {50, Make("exit 50", kExitWoodsEntered)}, {51, Make("exit 51", kExitCaveEntered)},
    {52, Make("exit 52", kExitMasterDoor)},
    {60, Make("exit 60", kExitWakeMaster)},  {67, Make("exit 67", kExitOrb)},
    {68, Make("exit 68", kExitWisp)},
};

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
