// Every authored script walked without running it: known codes only, every jump inside, every
// path reaching an ending, and messages of full-width characters with the wait and line marks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/world/event_script.h"
#include "library/base/pathchar.h"

namespace {

// Every command the interpreter knows.
// clang-format off
const std::set<int> kKnownCodes = {
    CMD_REMOVE_AND_END, CMD_TYPED_MESSAGE, CMD_STRIP_B, CMD_WAVE, CMD_IF_FEWER_COUNTED, CMD_SCREEN_EFFECT_OFF,
    CMD_FREEZE, CMD_UNFREEZE, CMD_MOVE_COMPANION, CMD_NOTHING, CMD_SET_FLAG, CMD_CLEAR_FLAG, CMD_IF_FLAG,
    CMD_IF_NOT_FLAG, CMD_GIVE_ITEM, CMD_TAKE_ITEM, CMD_NOTIFY_ITEM, CMD_WORLD_OFF, CMD_WORLD_ON, CMD_SHOWN_MESSAGE,
    CMD_SHOP, CMD_SAVE, CMD_END, CMD_PLAYER_MENU, CMD_GIMMICK_CELLS, CMD_LOAD_AREA, CMD_GIMMICK_MOTION,
    CMD_MAKE_GIMMICK, CMD_WIPE, CMD_HIDE_PLAYER, CMD_PICTURE, CMD_ASK_YES_NO, CMD_CHANGE_WEAPON, CMD_ADD_HP_MP,
    CMD_EFFECT, CMD_WAIT, CMD_HUD_OFF, CMD_SOUND, CMD_START_TALK, CMD_MUSIC, CMD_GIMMICK_BY_FACING, CMD_SPAWN_ENEMY,
    CMD_MAKE_OBJECTS, CMD_SET_CELL, CMD_TALK_BACK_AND_END, CMD_PLAYER_POSE, CMD_COUNT_OBJECTS, CMD_SET_TALK,
    CMD_FREEZE_EFFECTS, CMD_UNFREEZE_EFFECTS, CMD_REQUEST_ENDING, CMD_RESET_WORLD, CMD_WARP_FLAG, CMD_NOTHING_53,
    CMD_STORAGE, CMD_FREE_ENEMIES, CMD_CODE_ENTRY, CMD_SET_CODE_TEXT, CMD_IF_HAS_OBJECT_ITEM, CMD_END_SCREEN_EFFECT,
    CMD_FORCE_POSE, CMD_COPY_WORLD, CMD_NUMBER_OBJECT, CMD_SHOW_STORED_COUNT, CMD_IF_PLAIN, CMD_FORCE_WARP,
    CMD_DROP_EVERYTHING, CMD_SAVE_WITH_PENALTY, CMD_PAY, CMD_SYNC_OBJECTS, CMD_RELEASE_OBJECTS, CMD_IF_STORED_FEWER,
    CMD_REMOVE_OBJECTS, CMD_IF_COSTUME, CMD_JUMP, CMD_SET_COSTUME, CMD_WEAR_ARMOUR, CMD_PICK_AREA, CMD_CAPTION};
// clang-format on
// Codes after which the script is over (CMD_START_TALK hands over to the talk it starts).
const std::set<int> kEndings = {CMD_REMOVE_AND_END, CMD_END, CMD_START_TALK, CMD_TALK_BACK_AND_END, CMD_REQUEST_ENDING};
// Codes that show their text: full-width only, plus wait (7) and line break (10).
const std::set<int> kMessages = {CMD_TYPED_MESSAGE, CMD_SHOWN_MESSAGE, CMD_ASK_YES_NO, CMD_CODE_ENTRY};

// Where a command can go next (positions relative to the script start).
std::vector<int> Successors(const ScriptCommand &c, int p) {
    if (kEndings.count(c.code)) return {};
    switch (c.code) {
    case CMD_IF_FEWER_COUNTED: return {p + 1, p + c.m};
    case CMD_IF_FLAG:
    case CMD_IF_NOT_FLAG:
    case CMD_TAKE_ITEM:
    case CMD_IF_HAS_OBJECT_ITEM:
    case CMD_PAY:
    case CMD_IF_COSTUME: return {p + 1, p + c.b};
    case CMD_GIVE_ITEM: return {p + 1, p + c.m};
    case CMD_ASK_YES_NO:
    case CMD_IF_PLAIN: return {p + c.a, p + c.b};
    case CMD_IF_STORED_FEWER: return {p + 1, p + (int)c.x};
    case CMD_JUMP: return {p + c.a};
    default: return {p + 1};
    }
}

bool FullWidthText(const char *text) {
    for (const char *p = text; *p; p += PathCharLength(p)) {
        const unsigned char b = (unsigned char)*p;
        if (b == 7 || b == 10) continue;
        if (PathCharLength(p) != 2) return false;
    }
    return true;
}

std::vector<const Script *> AllScripts() {
    std::vector<const Script *> all;
    for (int n = 0; n < kTalkScriptCount; n++)
        if (const Script *s = TalkScript(n)) all.push_back(s);
    for (int n = 666; n <= 669; n++) all.push_back(TalkScript(n));
    for (int n = 1; n <= 73; n++)
        if (const Script *s = MapExitScript(n)) all.push_back(s);
    return all;
}

TEST(EventScriptData, EveryScriptIsWellFormed) {
    const std::vector<const Script *> all = AllScripts();
    EXPECT_GE(all.size(), 5u + 4u + 11u);
    for (int n = 666; n <= 669; n++) EXPECT_NE(TalkScript(n), nullptr) << n;
    for (const Script *s : all) {
        SCOPED_TRACE(s->name);
        ASSERT_NE(s->commands, nullptr);
        ASSERT_GT(s->length, 0);
        // Reachable commands, and from each of them an ending must be reachable.
        std::vector<std::vector<int>> next((size_t)s->length);
        for (int p = 0; p < s->length; p++) {
            const ScriptCommand &c = s->commands[p];
            EXPECT_TRUE(kKnownCodes.count(c.code)) << "position " << p << " code " << (int)c.code;
            for (int q : Successors(c, p)) {
                EXPECT_TRUE(q >= 0 && q < s->length) << "position " << p << " goes to " << q;
                if (q >= 0 && q < s->length) next[(size_t)p].push_back(q);
            }
            if (kMessages.count(c.code) && c.text) { EXPECT_TRUE(FullWidthText(c.text)) << "position " << p; }
            if (c.code == CMD_TYPED_MESSAGE || c.code == CMD_SHOWN_MESSAGE) {
                EXPECT_NE(c.text, nullptr) << "position " << p;
            }
            // A shown line closes only with JUMP, unlike a talk's typed ones: it must say so.
            if (c.code == CMD_SHOWN_MESSAGE && c.text) {
                const std::string text = c.text, next = "\n（ＪＵＭＰで　つぎへ）", last = "\n（ＪＵＭＰで　おわり）";
                const auto endsWith = [&](const std::string &tail) {
                    return text.size() >= tail.size() &&
                           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
                };
                EXPECT_TRUE(endsWith(next) || endsWith(last))
                    << "position " << p << " does not tell that JUMP closes it";
            }
        }
        std::vector<bool> ends((size_t)s->length, false);
        for (bool changed = true; changed;) {
            changed = false;
            for (int p = 0; p < s->length; p++) {
                bool e = kEndings.count(s->commands[p].code) > 0;
                for (int q : next[(size_t)p]) e = e || ends[(size_t)q];
                if (e && !ends[(size_t)p]) changed = ends[(size_t)p] = true;
            }
        }
        for (int p = 0; p < s->length; p++) EXPECT_TRUE(ends[(size_t)p]) << "position " << p << " never ends";
    }
}

// An item's notice stands in the message box's lower corner for 100 frames: a message shown after
// it would have the notice under its lines as one more of them. So a script notifies its gifts
// after its lines, and only the full bag's refusal (a gift that failed) may speak after a notice.
TEST(EventScriptData, NoMessageFollowsAnItemNotice) {
    for (const Script *s : AllScripts()) {
        SCOPED_TRACE(s->name);
        for (int from = 0; from < s->length; from++) {
            if (s->commands[from].code != CMD_NOTIFY_ITEM) continue;
            std::vector<bool> seen((size_t)s->length, false);
            std::vector<int> todo = {from};
            while (!todo.empty()) {
                const int p = todo.back();
                todo.pop_back();
                if (p < 0 || p >= s->length || seen[(size_t)p]) continue;
                seen[(size_t)p] = true;
                const ScriptCommand &c = s->commands[p];
                EXPECT_FALSE(c.code == CMD_TYPED_MESSAGE || c.code == CMD_SHOWN_MESSAGE)
                    << "position " << p << " speaks after the notice at " << from;
                if (c.code == CMD_GIVE_ITEM) todo.push_back(p + c.m);  // given: the refusal is not met
                else
                    for (int q : Successors(c, p)) todo.push_back(q);
            }
        }
    }
}

}  // namespace
