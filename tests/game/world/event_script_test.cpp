// The event-script interpreter on real records: each command's effect and where it leaves the
// position, the waits and the restart, the talk step with RequestTalk, the button scripts and
// the weapon change, and broken scripts ending with their log line while play goes on.
#include "game/world/event_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/start_dir.h"
#include "game/actors/actors.h"
#include "game/actors/enemy_kinds.h"
#include "game/frame/control_bytes.h"
#include "game/frame/sound_lists.h"
#include "game/world/area_transition.h"
#include "game/world/effect_numbers.h"
#include "game/world/effects.h"
#include "game/world/field_objects.h"
#include "game/world/gimmicks.h"
#include "game/world/map_grid.h"
#include "game/world/screen_effect.h"
#include "game/world/shop.h"
#include "game/world/storage_box.h"
#include "game/world/world_services.h"
#include "tests/game/demo_data.h"
#include "tests/game/world/button_press.h"
#include "tests/game/world/item_fixture.h"

namespace {

// One object the factory was asked for: its place, kind and value; the other factory arguments are
// not kept.
struct Made {
    float x, y;
    int kind, value;
};
// The factory lambda captures nothing, so the objects it makes are kept here; SetUp and Renew
// clear them.
std::vector<Made> g_made;
// At 1000 no test reaches the limit; at 1 the second call returns -1.
int g_refuseAfter = 1000;  // the factory refuses once this many objects were made

// The records a script reaches, linked as the game links them.
struct World {
    // ctx comes first because events and buttons take it in their initialisers, and members are
    // built in declaration order; status comes before events for the same reason.
    ScriptContext ctx;
    StatusWindow status;
    EventContext events{ctx, status};
    ButtonScripts buttons{ctx};
    Gimmicks gimmicks;
    ControlBytes control;
    Player player;
    Companion companion;
    Enemies enemies;
    MapGrid grid;
    AreaTransition transition;
    Effects effects;
    ScreenEffect screen;
    FullScreenEffect full;
    FieldObjects objects;
    Shop shop;
    StorageBox storage;
    Inventory inv;
    Arms arms;
    Hud hud;

    // Links every record the way the game does: the inventory reaches arms, status and the message
    // box, the shop and the storage box share that inventory, and the context reaches every record
    // a command touches.
    World() {
        InitArms(arms);
        // Nothing is in hand at the start, so weapon cases begin from an empty hand.
        arms.weapon = arms.weaponCount = 0;
        inv.arms = &arms;
        inv.status = &status;
        inv.messageBox = &hud;
        InitStatusWindow(status);
        shop.inventory = storage.inventory = &inv;
        shop.messageBox = storage.messageBox = &hud;
        ctx.inventory = &inv;
        ctx.arms = &arms;
        ctx.status = &status;
        ctx.messageBox = &hud;
        ctx.gimmicks = &gimmicks;
        ctx.control = &control;
        ctx.player = &player;
        ctx.companion = &companion;
        ctx.enemies = &enemies;
        ctx.grid = &grid;
        ctx.transition = &transition;
        ctx.effects = &effects;
        ctx.screenEffect = &screen;
        ctx.fullScreen = &full;
        ctx.fieldObjects = &objects;
        // The context writes the talk flag through this pointer into events, which is how
        // CMD_START_TALK starts a talk.
        ctx.talkActive = &events.talkActive;
        // Installs the talk scripts that RunTalkStep runs by number.
        SetTalkScripts(events);
        gimmicks.status = &status;
        gimmicks.script = &ctx;
        // A 4 x 3 map of empty cells: CMD_SET_CELL at (3, 2) writes index 2 * 4 + 3 = 11, and
        // column 4 lies outside.
        grid.width = 4;
        grid.height = 3;
        grid.cells.assign(12, 0);
    }
    // A gimmick whose exit runs (slot 0).
    void Gimmick() {
        // The newest gimmick becomes the exit's node, which the commands acting on the exit's
        // gimmick change.
        gimmicks.CreateGimmick(32, 32, 0);
        gimmicks.exitNode = &gimmicks.nodes.back();
    }
};

// A LogStartTest used as a member: TestBody is empty because only its SetUp, TearDown and log
// bytes are needed, and the fixture calls those by hand.
struct Log : LogStartTest {
    void TestBody() override {}
    std::string Text() const { return LogBytes(); }
};

class EventScriptTest : public ItemRecordsTest {
protected:
    // Order: the base records, then the log, then a copy of the world services so TearDown can put
    // them back before the factory is replaced.
    void SetUp() override {
        ItemRecordsTest::SetUp();
        log_.SetUp();
        savedWorld_ = WorldServices();
        g_made.clear();
        g_refuseAfter = 1000;
        // The factory records each call and answers the count made so far as its number, or -1
        // once g_refuseAfter objects exist, with nothing recorded.
        WorldServices().createFieldObject = [](float x, float y, int kind, int value, float, float, int, int, int,
                                               float) {
            if ((int)g_made.size() >= g_refuseAfter) return -1;
            g_made.push_back({x, y, kind, value});
            return (int)g_made.size();
        };
        // The world is built after the services are set; its message box draws onto the base
        // fixture's overlay.
        w = std::make_unique<World>();
        w->hud.overlay = &overlay;
    }
    // Undone in reverse: the world goes before the services are restored and the log is closed.
    void TearDown() override {
        w.reset();
        WorldServices() = savedWorld_;
        log_.TearDown();
        ItemRecordsTest::TearDown();
    }
    // A fresh world for the next case of a table.
    void Renew() {
        w = std::make_unique<World>();
        w->hud.overlay = &overlay;
        g_made.clear();
        g_refuseAfter = 1000;
        TakeSounds();
        ReleaseButtons();
    }
    // One step of the commands as a script.
    int Step(const std::vector<ScriptCommand> &commands, const char *name = "test") {
        // The commands are kept in members so the Script and what it points to stay valid after
        // the call; each call replaces them with the list it is given.
        script_ = commands;
        script_.shrink_to_fit();
        s_ = Script{name, script_.data(), (int)script_.size()};
        // The position lives in ctx, so repeated calls with the same list carry on where the last
        // step stopped.
        return RunScriptStep(&s_, w->ctx);
    }
    // Frames of fn with SHOT and JUMP pressed every eighth frame (a press every frame would hold
    // a typed message on its last character), until fn answers 0: the frames taken.
    int UntilZero(const std::function<int()> &fn, int limit = 3000) {
        // r starts at 1 so fn runs at least once; the result counts the calls, and equals limit
        // when fn never answers 0.
        int frames = 0;
        for (int r = 1; r != 0 && frames < limit; frames++) {
            // Presses fall on frames 7, 15, 23 and so on, released in between.
            if (frames % 8 == 7) PressButtons({BUTTON_SHOT, BUTTON_JUMP});
            else ReleaseButtons();
            r = fn();
        }
        // No press outlives the helper.
        ReleaseButtons();
        return frames;
    }
    // One command placed at position 2 of ten no-ops, stepped once from there.
    int StepAt2(const ScriptCommand &cmd) {
        // Position 2 among no-ops leaves room for a relative jump either way: a command that moves
        // on leaves 3 (kNext), one that waits leaves 2 (kStay), and a jump by 5 lands at 7.
        std::vector<ScriptCommand> commands(10, ScriptCommand{CMD_NOTHING});
        commands[2] = cmd;
        w->ctx.position = 2;
        return Step(commands);
    }

    Log log_;
    WorldServiceCalls savedWorld_;
    std::vector<ScriptCommand> script_;
    Script s_;
    std::unique_ptr<World> w;
};

// The positions StepAt2 leaves after one step: 2 + 1 for moving on, 2 for waiting.
constexpr int kNext = 3, kStay = 2;

struct Case {
    const char *what;
    ScriptCommand cmd;
    // Prepares the world before the step; nullptr for none.
    std::function<void(World &)> before;
    int position;  // after the step; 0 with result 0 for an ending
    // Checked after the step; nullptr skips the check.
    std::function<bool(World &)> effect;
};

TEST_F(EventScriptTest, EachCommandsEffectAndPosition) {
    const std::vector<Case> cases = {
        // clang-format off
        {"CMD_REMOVE_AND_END removes the exit's gimmick", {CMD_REMOVE_AND_END}, nullptr, 0, [](auto &t) { return t.gimmicks.removeRequest == 1; }},
        {"CMD_STRIP_B strip B", {CMD_STRIP_B}, [](auto &t) { t.screen.wave = 1; }, kNext,
         [](auto &t) { return t.screen.stripB == 1 && t.screen.wave == 0; }},
        {"CMD_WAVE wave", {CMD_WAVE}, [](auto &t) { t.screen.stripB = 1; }, kNext,
         [](auto &t) { return t.screen.wave == 1 && t.screen.stripB == 0; }},
        {"CMD_SCREEN_EFFECT_OFF all off", {CMD_SCREEN_EFFECT_OFF}, [](auto &t) { t.screen.wave = t.screen.stripA = 1; }, kNext,
         [](auto &t) { return t.screen.wave + t.screen.stripA + t.screen.stripB == 0; }},
        {"CMD_IF_FEWER_COUNTED fewer counted: jump m", {CMD_IF_FEWER_COUNTED, 3, 2, nullptr, 4}, [](auto &t) { t.objects.kindCounts[3] = 1; }, 6, nullptr},
        {"CMD_FREEZE freeze", {CMD_FREEZE}, nullptr, kNext, [](auto &t) { return t.control.playFreeze == 1; }},
        {"CMD_UNFREEZE unfreeze", {CMD_UNFREEZE}, [](auto &t) { t.control.playFreeze = 1; }, kNext,
         [](auto &t) { return t.control.playFreeze == 0; }},
        {"CMD_SET_FLAG sets a flag", {CMD_SET_FLAG, 9}, nullptr, kNext, [](auto &t) { return TestStoryFlag(9, t.status) == 1; }},
        {"CMD_SET_FLAG flag 256 is not written", {CMD_SET_FLAG, 256}, nullptr, kNext,
         [](auto &t) { return t.status.storyFlags == decltype(t.status.storyFlags){}; }},
        {"CMD_CLEAR_FLAG clears a flag", {CMD_CLEAR_FLAG, 9}, [](auto &t) { SetStoryFlag(9, t.status); }, kNext,
         // clang-format on
         [](auto &t) { return TestStoryFlag(9, t.status) == -1; }},
        {"CMD_IF_FLAG set: jump b", {CMD_IF_FLAG, 9, 5}, [](auto &t) { SetStoryFlag(9, t.status); }, 7, nullptr},
        {"CMD_IF_FLAG clear: next", {CMD_IF_FLAG, 9, 5}, nullptr, kNext, nullptr},
        {"CMD_IF_FLAG flag -1 reads clear", {CMD_IF_FLAG, -1, 5}, nullptr, kNext, nullptr},
        {"CMD_IF_NOT_FLAG clear: jump b", {CMD_IF_NOT_FLAG, 9, 5}, nullptr, 7, nullptr},
        // clang-format off
        {"CMD_GIVE_ITEM added: jump m", {CMD_GIVE_ITEM, 11, 0, nullptr, 4}, nullptr, 6, [](auto &t) { return t.inv.ids[0] == 11; }},
        {"CMD_GIVE_ITEM full: next", {CMD_GIVE_ITEM, 11, 0, nullptr, 4}, [](auto &t) { t.inv.ids.fill(76); }, kNext, nullptr},
        {"CMD_GIVE_ITEM with a count stacks", {CMD_GIVE_ITEM, 3, 2, nullptr, 4}, [](auto &t) { t.inv.ids[0] = 3; }, 6,
         [](auto &t) { return t.inv.counts[0] == 2; }},
        {"CMD_GIVE_ITEM item 300 refused", {CMD_GIVE_ITEM, 300, 0, nullptr, 4}, nullptr, kNext, [](auto &t) { return t.inv.ids[0] == 0; }},
        {"CMD_TAKE_ITEM found: removed, jump b", {CMD_TAKE_ITEM, 76, 4}, [](auto &t) { t.inv.ids = {5, 76}; }, 6,
         [](auto &t) { return t.inv.ids[1] == 0; }},
        {"CMD_TAKE_ITEM not found: next", {CMD_TAKE_ITEM, 76, 4}, nullptr, kNext, nullptr},
        {"CMD_NOTIFY_ITEM a known item: its name", {CMD_NOTIFY_ITEM, 5}, [](auto &t) { t.inv.stock[5] = 1; }, kNext,
         [](auto &t) { return std::string(t.hud.notifications[0].text) == GetItemKind(5)->name; }},
        // The old man's blade, given before the shop knows it: the bag calls it ﾊﾓﾉ, and so must its notice.
        {"CMD_NOTIFY_ITEM an unknown item: its unidentified name", {CMD_NOTIFY_ITEM, 2}, nullptr, kNext,
         [](auto &t) { return std::string(t.hud.notifications[0].text) == GetItemKind(2)->unidentifiedName; }},
        {"CMD_NOTIFY_ITEM item -1: none", {CMD_NOTIFY_ITEM, -1}, nullptr, kNext, [](auto &t) { return t.hud.notifications[0].free == 1; }},
        {"CMD_WORLD_OFF world off", {CMD_WORLD_OFF}, nullptr, kNext, [](auto &t) { return t.control.worldDrawingOff == 1; }},
        {"CMD_WORLD_ON world on", {CMD_WORLD_ON}, [](auto &t) { t.control.worldDrawingOff = 1; }, kNext,
         [](auto &t) { return t.control.worldDrawingOff == 0; }},
        {"CMD_SHOWN_MESSAGE waits for JUMP", {CMD_SHOWN_MESSAGE, 0, 0, "テスト"}, nullptr, kStay, nullptr},
        {"CMD_SHOWN_MESSAGE JUMP: next", {CMD_SHOWN_MESSAGE, 0, 0, "テスト"}, [](auto &) { PressButtons({BUTTON_JUMP}); }, kNext, nullptr},
        {"CMD_END ends", {CMD_END}, nullptr, 0, nullptr},
        {"CMD_GIMMICK_CELLS slot 0's cells", {CMD_GIMMICK_CELLS, 16, 48, nullptr, 0, 3, 7}, [](auto &t) { t.Gimmick(); }, kNext,
         // clang-format on
         [](auto &t) {
             // The command's a and b become the sheet place (16, 48) and its x and y the frame
             // count 3 and interval 7, and the frame restarts at 0.
             const GimmickNode &n = *t.gimmicks.exitNode;
             return n.sheetX == 16 && n.sheetY == 48 && n.frameCount == 3 && n.frameInterval == 7 && n.frame == 0;
         }},
        {"CMD_GIMMICK_CELLS empty slot 2 skipped", {CMD_GIMMICK_CELLS, 16, 48, nullptr, 2}, nullptr, kNext, nullptr},
        // clang-format off
        {"CMD_GIMMICK_MOTION slot 0's motion", {CMD_GIMMICK_MOTION, 2, 0, nullptr, 0, 1.5f, -2}, [](auto &t) { t.Gimmick(); }, kNext,
         [](auto &t) { return t.gimmicks.exitNode->motion == 2 && t.gimmicks.exitNode->speedY == -2; }},
        {"CMD_HIDE_PLAYER player hidden", {CMD_HIDE_PLAYER, 5}, nullptr, kNext, [](auto &t) { return t.control.playerHidden == 1; }},
        {"CMD_PICTURE picture on", {CMD_PICTURE, 1}, nullptr, kNext, [](auto &t) { return t.effects.fullScreenPicture == 1; }},
        {"CMD_ASK_YES_NO without a menu: NO", {CMD_ASK_YES_NO, 3, 5, "?"}, nullptr, 7, nullptr},
        {"CMD_ADD_HP_MP HP and MP", {CMD_ADD_HP_MP, 2, -5}, [](auto &t) { t.status.hp = 2, t.status.hpMax = 10, t.status.mp = t.status.mpMax = 20; }, kNext, [](auto &t) { return t.status.hp == 4 && t.status.mp == 15; }},
        {"CMD_EFFECT effect at the player", {CMD_EFFECT, FX_RISING_SPARK_1, 0, nullptr, 2, 4, -2}, [](auto &t) { t.player.x = 100, t.player.y = 50; },
         kNext, [](auto &t) { return t.effects.nodes.size() == 1 && t.effects.nodes.front().x == 104; }},
        {"CMD_EFFECT type 51: none", {CMD_EFFECT, 51, 0, nullptr, 1}, nullptr, kNext, [](auto &t) { return t.effects.nodes.empty(); }},
        {"CMD_EFFECT empty slot: none", {CMD_EFFECT, FX_RISING_SPARK_1, 0, nullptr, 3}, nullptr, kNext, [](auto &t) { return t.effects.nodes.empty(); }},
        {"CMD_HUD_OFF HUD off", {CMD_HUD_OFF, 1}, nullptr, kNext, [](auto &t) { return t.control.hudOff == 1; }},
        {"CMD_SOUND sound", {CMD_SOUND, SFX_EQUIP}, nullptr, kNext, nullptr},
        {"CMD_SOUND sound 102: none", {CMD_SOUND, 102}, nullptr, kNext, nullptr},
        {"CMD_START_TALK starts the talk", {CMD_START_TALK}, [](auto &t) { t.gimmicks.exitRunning = 1; }, 0,
         [](auto &t) { return t.events.talkActive == 1 && t.gimmicks.exitRunning == 0; }},
        {"CMD_GIMMICK_BY_FACING faces right: a", {CMD_GIMMICK_BY_FACING, 16, 32}, [](auto &t) { t.Gimmick(), t.player.facing = 1; }, kNext,
         [](auto &t) { return t.gimmicks.exitNode->sheetY == 16; }},
        {"CMD_SET_CELL writes a cell", {CMD_SET_CELL, 3, 2, nullptr, 0x1234}, nullptr, kNext, [](auto &t) { return t.grid.cells[11] == 0x1234u; }},
        {"CMD_SET_CELL outside: nothing", {CMD_SET_CELL, 4, 0, nullptr, 7}, nullptr, kNext,
         [](auto &t) { return t.grid.cells == std::vector<uint32_t>(12, 0); }},
        {"CMD_TALK_BACK_AND_END talk - 1, ends", {CMD_TALK_BACK_AND_END}, [](auto &t) { t.status.requestedTalk = 3; }, 0,
         [](auto &t) { return t.status.requestedTalk == 2; }},
        {"CMD_PLAYER_POSE pose", {CMD_PLAYER_POSE, 1, 9}, nullptr, kNext, [](auto &t) { return t.player.pose == 9; }},
        {"CMD_SET_TALK talk number", {CMD_SET_TALK, 4}, nullptr, kNext, [](auto &t) { return t.status.requestedTalk == 4; }},
        {"CMD_FREEZE_EFFECTS effects freeze", {CMD_FREEZE_EFFECTS}, nullptr, kNext, [](auto &t) { return t.control.effectsFreeze == 1; }},
        {"CMD_REQUEST_ENDING ending request, ends", {CMD_REQUEST_ENDING}, nullptr, 0, [](auto &t) { return t.control.endingRequest == 1; }},
        {"CMD_RESET_WORLD clears every flag", {CMD_RESET_WORLD}, [](auto &t) { SetStoryFlag(255, t.status); }, kNext,
         [](auto &t) { return TestStoryFlag(255, t.status) == -1; }},
        {"CMD_WARP_FLAG the warp's flag byte", {CMD_WARP_FLAG, 0}, nullptr, kNext, [](auto &t) { return t.transition.warpFlag == 0; }},
        {"CMD_IF_HAS_OBJECT_ITEM in an armour slot: jump", {CMD_IF_HAS_OBJECT_ITEM, 22, 4}, [](auto &t) { t.arms.armour2 = 20; }, 6, nullptr},
        {"CMD_IF_HAS_OBJECT_ITEM carried: jump", {CMD_IF_HAS_OBJECT_ITEM, 7, 4}, [](auto &t) { t.inv.ids[3] = 5; }, 6, nullptr},
        {"CMD_IF_HAS_OBJECT_ITEM nowhere: next", {CMD_IF_HAS_OBJECT_ITEM, 7, 4}, nullptr, kNext, nullptr},
        {"CMD_END_SCREEN_EFFECT effect frame", {CMD_END_SCREEN_EFFECT}, nullptr, kNext, [](auto &t) { return t.full.frame == 99950; }},
        {"CMD_FORCE_POSE forced pose", {CMD_FORCE_POSE, 30, 1, nullptr, 10}, nullptr, kNext,
         [](auto &t) { return t.player.poseOverrideOn == 30 && t.player.poseOverrideColumn == 1 && t.player.poseOverrideRow == 10; }},
        {"CMD_NUMBER_OBJECT without a menu: cancelled", {CMD_NUMBER_OBJECT}, nullptr, kNext, [](auto &) { return g_made.empty(); }},
        {"CMD_IF_PLAIN plain: jump a", {CMD_IF_PLAIN, 4, 6}, [](auto &t) { t.inv.ids = {122, 128}; }, 6, nullptr},
        {"CMD_IF_PLAIN a weapon worn: jump b", {CMD_IF_PLAIN, 4, 6}, [](auto &t) { t.arms.weapon = 5; }, 8, nullptr},
        {"CMD_FORCE_WARP forced warp", {CMD_FORCE_WARP, 2}, nullptr, kNext, [](auto &t) { return t.transition.forcedWarp == 2; }},
        {"CMD_PAY paid: jump b", {CMD_PAY, 9, 4}, [](auto &t) { t.inv.money = 10; }, 6, [](auto &t) { return t.inv.money == 1; }},
        {"CMD_PAY short: next", {CMD_PAY, 9, 4}, [](auto &t) { t.inv.money = 8; }, kNext, [](auto &t) { return t.inv.money == 8; }},
        {"CMD_IF_COSTUME costume: jump", {CMD_IF_COSTUME, 2, 4}, [](auto &t) { t.player.costume = 2; }, 6, nullptr},
        {"CMD_JUMP jump", {CMD_JUMP, 5}, nullptr, 7, nullptr},
        {"CMD_SET_COSTUME costume", {CMD_SET_COSTUME, 3}, nullptr, kNext, [](auto &t) { return t.player.costume == 3; }},
        {"CMD_WEAR_ARMOUR armour 1", {CMD_WEAR_ARMOUR, 20}, nullptr, kNext, [](auto &t) { return t.arms.armour1 == 20; }},
        {"CMD_WEAR_ARMOUR item 300: none", {CMD_WEAR_ARMOUR, 300}, nullptr, kNext, [](auto &t) { return t.arms.armour1 == 0; }},
        {"CMD_PICK_AREA without a menu: nothing", {CMD_PICK_AREA}, nullptr, kNext, [](auto &t) { return t.transition.currentArea == 0; }},
        {"CMD_CAPTION picture 9: none", {CMD_CAPTION, 9}, nullptr, kNext, nullptr},
        {"CMD_MOVE_COMPANION the companion on its way: stay", {CMD_MOVE_COMPANION, 200, 100}, nullptr, kStay, nullptr},
        {"CMD_MOVE_COMPANION the companion there: next", {CMD_MOVE_COMPANION, 0, 0}, nullptr, kNext, nullptr},
        {"CMD_SHOP the shop open: stay", {CMD_SHOP}, [](auto &t) { t.ctx.shop = &t.shop, t.shop.overlay = t.hud.overlay; }, kStay, nullptr},
        {"CMD_SAVE without a save record: next", {CMD_SAVE}, nullptr, kNext, nullptr},
        {"CMD_PLAYER_MENU without a menu: closed", {CMD_PLAYER_MENU}, nullptr, kNext, nullptr},
        {"CMD_WIPE a cover running: stay", {CMD_WIPE, 0, 0}, nullptr, kStay, [](auto &t) { return t.effects.fullScreenPicture == 0; }},
        {"CMD_WIPE pattern 9: done, the picture on", {CMD_WIPE, 9, 0}, nullptr, kNext,
         [](auto &t) { return t.effects.fullScreenPicture == 1; }},
        {"CMD_MUSIC track 14: none", {CMD_MUSIC, 14}, nullptr, kNext, nullptr},
        {"CMD_COUNT_OBJECTS counts the rectangle", {CMD_COUNT_OBJECTS, 0, 0, nullptr, 16}, [](auto &t) { t.objects.kindCounts.fill(3); }, kNext,
         [](auto &t) { return t.objects.kindCounts[3] == 0; }},
        {"CMD_UNFREEZE_EFFECTS effects run", {CMD_UNFREEZE_EFFECTS}, [](auto &t) { t.control.effectsFreeze = 1; }, kNext,
         [](auto &t) { return t.control.effectsFreeze == 0; }},
        {"CMD_STORAGE the box open: stay", {CMD_STORAGE}, [](auto &t) { t.ctx.storage = &t.storage, t.storage.overlay = t.hud.overlay; }, kStay, nullptr},
        {"CMD_FREE_ENEMIES enemies freed", {CMD_FREE_ENEMIES}, nullptr, kNext, nullptr},
        {"CMD_CODE_ENTRY without a menu: the code kept", {CMD_CODE_ENTRY, 0, 0, "?", 0}, nullptr, kNext,
         // clang-format on
         [](auto &t) { return std::string(t.ctx.code) == std::string(30, 'A'); }},
        {"CMD_SET_CODE_TEXT without a menu: next", {CMD_SET_CODE_TEXT, 3, 0, "ABC"}, nullptr, kNext, nullptr},
        {"CMD_COPY_WORLD without a save record: next", {CMD_COPY_WORLD}, nullptr, kNext, nullptr},
        {"CMD_SHOW_STORED_COUNT the count shown: stay", {CMD_SHOW_STORED_COUNT, 4, 3}, nullptr, kStay, nullptr},
        // clang-format off
        {"CMD_SHOW_STORED_COUNT dismissed: next", {CMD_SHOW_STORED_COUNT, 4, 3}, [](auto &) { PressButtons({BUTTON_SHOT}); }, kNext, nullptr},
        {"CMD_SAVE_WITH_PENALTY without a save record: next", {CMD_SAVE_WITH_PENALTY}, nullptr, kNext, nullptr},
        {"CMD_SYNC_OBJECTS positions read back", {CMD_SYNC_OBJECTS}, nullptr, kNext, nullptr},
        {"CMD_RELEASE_OBJECTS release", {CMD_RELEASE_OBJECTS}, nullptr, kNext, [](auto &t) { return t.objects.release == 1; }},
        {"CMD_REMOVE_OBJECTS removal in a rectangle", {CMD_REMOVE_OBJECTS, 0, 0, nullptr, 16, 3, 2}, nullptr, kNext, nullptr},
        // clang-format on
    };
    // Each case gets a fresh world, its preparation and one step at position 2.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        if (c.before) c.before(*w);
        const int r = StepAt2(c.cmd);
        EXPECT_EQ(w->ctx.position, c.position);
        // An ending leaves position 0 and answers 0; CMD_START_TALK also leaves 0 but answers 1.
        EXPECT_EQ(r,
                  c.position == 0 && c.cmd.code != CMD_START_TALK ? 0 : 1);  // starting a talk hands over to the talk
        // Every step marks the frame as run, which EndScriptFrame reads to keep the place.
        EXPECT_EQ(w->ctx.ranThisFrame, 1);
        if (c.effect) { EXPECT_TRUE(c.effect(*w)); }
    }
}

TEST_F(EventScriptTest, WaitsCountCallsAndAFrameWithoutAStepRestarts) {
    // CMD_WAIT with a of n takes n + 1 calls before moving on: 1 call for 0, 31 for 30.
    for (int frames : {0, 30}) {
        SCOPED_TRACE(frames);
        Renew();
        const std::vector<ScriptCommand> wait = {{CMD_WAIT, frames}, {CMD_END}};
        int calls = 1;
        while (Step(wait) == 1 && w->ctx.position == 0) calls++;
        EXPECT_EQ(calls, frames + 1);
        EXPECT_EQ(w->ctx.position, 1);
        // The counter is back at 0 once the wait is over, ready for the next wait.
        EXPECT_EQ(w->ctx.waitCounter, 0);
    }
    // A frame with a step keeps the place; the frame after one without goes back to the start.
    Renew();
    const std::vector<ScriptCommand> two = {{CMD_NOTHING}, {CMD_NOTHING}, {CMD_END}};
    // One step moves to position 1 and marks the frame as run.
    Step(two);
    EndScriptFrame(w->ctx);
    EXPECT_EQ(w->ctx.position, 1);
    // This frame had no step, so the script goes back to its start.
    EndScriptFrame(w->ctx);
    EXPECT_EQ(w->ctx.position, 0);
}

TEST_F(EventScriptTest, ScriptGimmicksStopAtThreeAndAnAreaLoadClearsThem) {
    // Each Step runs the next command, so four calls reach positions 0 to 3: three gimmicks are
    // made and the fourth is refused.
    const std::vector<ScriptCommand> make = {{CMD_MAKE_GIMMICK, 2, 3, nullptr, 5},
                                             {CMD_MAKE_GIMMICK, 2, 3, nullptr, 5},
                                             {CMD_MAKE_GIMMICK, 2, 3, nullptr, 5},
                                             {CMD_MAKE_GIMMICK, 2, 3, nullptr, 5},
                                             {CMD_GIMMICK_MOTION, 7, 0, nullptr, 3},
                                             {CMD_LOAD_AREA, 0, 0, nullptr, 500},
                                             {CMD_END}};
    for (int i = 0; i < 4; i++) Step(make);
    EXPECT_EQ(w->gimmicks.nodes.size(), 3u);
    EXPECT_EQ(w->ctx.scriptGimmickCount, 3);
    // The first script gimmick's left edge, its x less half its width, stands at 32.
    EXPECT_EQ(w->gimmicks.nodes.front().x - w->gimmicks.nodes.front().halfWidth, 32.0f);
    Step(make);  // slot 3 is the third made
    EXPECT_EQ(w->gimmicks.nodes.back().motion, 7);
    // The area load is refused but clears the script gimmicks' count and slots anyway, and the
    // script moves on to 6.
    Step(make);  // area 500 is refused, the count cleared all the same
    EXPECT_EQ(w->ctx.scriptGimmickCount, 0);
    EXPECT_EQ(w->gimmicks.scriptNodes[0], nullptr);
    EXPECT_EQ(w->ctx.position, 6);
    // A kind outside the table makes nothing.
    Renew();
    // Kind 177 lies outside the gimmick table.
    Step({{CMD_MAKE_GIMMICK, 2, 3, nullptr, 177}, {CMD_END}});
    EXPECT_TRUE(w->gimmicks.nodes.empty());
}

TEST_F(EventScriptTest, AnAreaLoadPlacesTheHeroAtItsPixelPosition) {
    // The demo's save-point area at the place a loaded game resumes: the hero stands there, in a
    // free cell of the loaded map.
    ASSERT_TRUE(WriteDemoData(log_.dir_));
    // The transition places the hero only through these links.
    w->transition.grid = &w->grid;
    w->transition.player = &w->player;
    // a and b are the pixel place (248, 328) and m the area, 99.
    Step({{CMD_LOAD_AREA, 248, 328, nullptr, 99}, {CMD_END}});
    EXPECT_EQ(w->transition.currentArea, 99);
    EXPECT_EQ(w->player.x, 248.0f);
    EXPECT_EQ(w->player.y, 328.0f);
    // The hero's cell must lie inside the loaded map and have attribute 0.
    const int column = PixelToCell(w->player.x), row = PixelToCell(w->player.y);
    ASSERT_TRUE(column < w->grid.width && row < w->grid.height) << "outside the map";
    EXPECT_EQ(CellAttribute(CellAt(w->grid, column, row)), 0) << "in a wall";
}

TEST_F(EventScriptTest, ObjectsMadeAndDroppedStopAtTheFirstRefusal) {
    w->player.x = 100;
    w->player.y = 60;
    // Slot 0 holds 76 with count 0, slot 1 holds 3 with count 2; weapon 6 with count 1 is in hand
    // and armour 20 worn.
    w->inv.ids = {76, 3};
    w->inv.counts = {0, 2};
    w->arms.weapon = 6;
    w->arms.weaponCount = 1;
    w->arms.armour1 = 20;
    Step({{CMD_DROP_EVERYTHING}, {CMD_END}});
    // MK2's own row is the body its throw rides, so it goes as the dropped item carrying its id.
    std::vector<int> kinds, values;
    for (const Made &m : g_made) kinds.push_back(m.kind), values.push_back(m.value);
    // Count 2 of item 3 gives three objects carrying 3, and weapon 6 with count 1 gives two; each
    // object is one more than its count, and the worn armour follows last.
    EXPECT_EQ(kinds, (std::vector<int>{76, -1, -1, -1, 6, 6, 20}));
    EXPECT_EQ(values, (std::vector<int>{0, 3, 3, 3, 0, 0, 0}));
    // The first object is made 10 pixels above the player: 60 - 10 = 50.
    EXPECT_EQ(g_made[0].y, 50.0f);
    // Slots, counts, hand and armour are all emptied.
    EXPECT_EQ(w->inv.ids, Slots{});
    EXPECT_EQ(w->inv.counts, Slots{});
    EXPECT_EQ(w->arms.weapon + w->arms.weaponCount + w->arms.armour1 + w->arms.armour2, 0);
    // Three of row 5 at (40, 80); the factory refusing the second makes one.
    for (int refuse : {1000, 1}) {
        Renew();
        g_refuseAfter = refuse;
        Step({{CMD_MAKE_OBJECTS, 40, 80, nullptr, 5, 3.9f}, {CMD_END}});
        EXPECT_EQ(g_made.size(), refuse == 1 ? 1u : 3u);
        EXPECT_EQ(g_made[0].kind, 3);
        // The script moves on to 1 whether or not every object was made.
        EXPECT_EQ(w->ctx.position, 1);
    }
}

TEST_F(EventScriptTest, ScriptedEnemiesDropNothingAndHangOnNoBody) {
    // A kind that drops loot when the field spawns it (numbers from 18 name kind n - 1).
    int kind = 17;
    while (kind < kEnemyKindCount && kEnemyKinds[kind].dropChance == 0) kind++;
    ASSERT_LT(kind, kEnemyKindCount);
    // The command's x picks the slot: 0 none, 1 boss, 2 second.
    for (float which : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(which);
        Renew();
        Step({{CMD_SPAWN_ENEMY, 40, 60, nullptr, kind + 1, which}, {CMD_END}});
        ASSERT_NE(w->enemies.head, nullptr);
        const EnemyNode &e = *w->enemies.head;
        // A scripted enemy links to no body and drops nothing, whatever its kind's drop chance.
        EXPECT_EQ(e.linkedBody, -1);
        EXPECT_EQ(e.dropChance, 0);
        EXPECT_EQ(e.dropRow, 0);
        EXPECT_EQ(Linked(w->enemies.boss), which == 1 ? &e : nullptr);
        EXPECT_EQ(Linked(w->enemies.second), which == 2 ? &e : nullptr);
        // As the boss, the maximum life is its kind's hp; otherwise it stays 100.
        EXPECT_EQ(w->enemies.bossMaxLife, which == 1 ? kEnemyKinds[kind].hp : 100);
        // The spawned node is freed before the next world.
        FreeEnemyList(w->enemies);
    }
}

TEST_F(EventScriptTest, StoredCountJumpsByTheTruncatedX) {
    // Nothing is stored in block 4: a count of 0.
    for (int m : {0, 1}) {
        Renew();
        // With a count of 0, m 0 jumps by (int)2.9 = 2, from 2 to 4, and m 1 moves on to 3.
        const int r = StepAt2({CMD_IF_STORED_FEWER, 4, 3, nullptr, m, 2.9f});
        EXPECT_EQ(r, 1);
        EXPECT_EQ(w->ctx.position, m > 0 ? 3 : 4) << m;
    }
}

TEST_F(EventScriptTest, TalksRunByNumberAndSpecialTalksReportOnce) {
    // Talk 2 (the old man's reminder): freeze, a typed message, unfreeze.
    w->status.requestedTalk = 2;
    w->events.talkActive = 1;
    // The first step answers 0 and freezes play.
    EXPECT_EQ(RunTalkStep(w->events), 0);
    EXPECT_EQ(w->control.playFreeze, 1);
    // RunTalkStep answers 1 once the talk is over, so 1 minus it reaches 0 when it ends.
    EXPECT_LT(UntilZero([&] { return 1 - RunTalkStep(w->events); }), 3000);
    EXPECT_EQ(w->events.talkActive, 0);
    EXPECT_EQ(w->control.playFreeze, 0);
    // Talk 2 leaves no result behind.
    EXPECT_EQ(w->events.finishedResult, 0);
    // A number without a talk ends at once.
    for (int talk : {5, 24, -1, 670}) {
        w->status.requestedTalk = talk;
        w->events.talkActive = 1;
        // These numbers have no talk, so the step answers 1 at once.
        EXPECT_EQ(RunTalkStep(w->events), 1) << talk;
    }
    // 666: requested every frame; its result comes back once, then a new request starts it again.
    int result = 0;
    // RequestTalk is called every frame, as a caller waiting on the talk would; result keeps the
    // last answer.
    UntilZero([&] {
        result = RequestTalk(w->events, 666);
        RunTalkStep(w->events);
        return 1 - result;
    });
    EXPECT_EQ(result, 1);
    // The result was handed back once and cleared.
    EXPECT_EQ(w->events.finishedResult, 0);
    // Asked again, the talk starts afresh and answers 0.
    EXPECT_EQ(RequestTalk(w->events, 666), 0);
    EXPECT_EQ(w->events.talkActive, 1);
    EXPECT_EQ(w->status.requestedTalk, 666);

    // Talk 4 names the ending (CMD_SET_TALK) and starts over (CMD_START_TALK) into it: the number is read at the start.
    Renew();
    w->status.requestedTalk = 4;
    w->events.talkActive = 1;
    // Steps while talk 4 is still current and stops the frame the number changes.
    UntilZero([&] {
        RunTalkStep(w->events);
        return w->events.currentTalk == 4 ? 1 : 0;
    });
    // The number in force now is 669, read at the restart; flag 59 is set, and position 1 is where
    // the new talk stands after its first step.
    EXPECT_EQ(w->events.currentTalk, 669);
    EXPECT_EQ(TestStoryFlag(59, w->status), 1);
    EXPECT_EQ(w->ctx.position, 1);
}

TEST_F(EventScriptTest, TheWoodsWispLeavesArrowsAndBombsOnlyWhenAllFit) {
    // The carried slots before the touch: filled with the HP drug (one a slot), and whether a
    // stack of remote bombs is among them.
    struct Case {
        int filled;
        bool bombs;
        bool given;
    } cases[] = {{0, false, true},  {4, false, true},  {5, true, true},
                 {5, false, false}, {6, false, false}, {8, false, false}};
    // The exit script at number 68 is the wisp's.
    const Script *wisp = MapExitScript(68);
    ASSERT_NE(wisp, nullptr);
    // 0 and 4 filled are given; 5 filled is given only with bombs among them, since the bombs can
    // join their stack and need no slot of their own; 6 and 8 are refused.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << " filled, bombs " << c.bombs);
        Renew();
        Inventory &inv = w->inv;
        for (int i = 0; i < c.filled; i++) inv.ids[(size_t)i] = 11;
        // The last filled slot holds a single stack of bombs in place of a drug.
        if (c.bombs) inv.ids[(size_t)c.filled - 1] = 51;
        // Kept so a refusal can be checked against the slots untouched.
        const Inventory before = inv;
        w->Gimmick();
        w->ctx.position = 0;
        // The exit runs to its end; the presses close its messages.
        EXPECT_LT(UntilZero([&] { return RunScriptStep(wisp, w->ctx); }), 3000);
        EXPECT_EQ(TestStoryFlag(20, w->status) == 1, c.given);  // the wisp goes
        EXPECT_EQ(w->gimmicks.removeRequest, c.given ? 1 : 0);
        EXPECT_EQ(w->control.playFreeze, 0);
        if (!c.given) {
            EXPECT_EQ(inv.ids, before.ids);
            EXPECT_EQ(inv.counts, before.counts);
            continue;
        }
        // Three slots hold item 144.
        EXPECT_EQ(std::count(inv.ids.begin(), inv.ids.end(), 144), 3);
        const int bombs = FindCarriedItem(51, inv);
        ASSERT_GE(bombs, 0);
        EXPECT_EQ(inv.counts[(size_t)bombs], c.bombs ? 2 + before.counts[(size_t)bombs] : 2);  // three more
        // The drugs keep their slots; one was replaced by the bombs in that case.
        EXPECT_EQ(std::count(inv.ids.begin(), inv.ids.end(), 11), c.filled - (c.bombs ? 1 : 0));
    }
}

TEST_F(EventScriptTest, TheWonBossFightOpensTheLightHome) {
    World &g = *w;
    // The settlement reaches the room and flags through these links.
    g.enemies.player = &g.player;
    g.enemies.status = &g.status;
    g.player.enemySet = 2;  // the boss room
    const Script *home = MapExitScript(17);
    ASSERT_NE(home, nullptr);
    // Each run starts the exit at its start with no talk active and steps at most ten times.
    auto runHome = [&] {
        g.ctx.position = 0;
        g.events.talkActive = 0;
        // Until it ends or hands over to its talk (both leave the position at 0).
        for (int i = 0; i < 10; i++) {
            RunScriptStep(home, g.ctx);
            if (g.ctx.position == 0) break;
        }
    };
    // Fight on: nothing set, the exit ends without a talk.
    SettleBossFight(g.enemies);
    runHome();
    EXPECT_EQ(g.events.talkActive, 0);
    // The boss's death marked the fight won: flag 50 set, and the exit starts talk 4.
    g.enemies.bossFightWon = 1;
    SettleBossFight(g.enemies);
    // Flag 50 is read straight from the bytes: byte 50 / 8 = 6, bit 50 % 8 = 2.
    EXPECT_NE(g.status.storyFlags[50 / 8] & (1 << (50 % 8)), 0);
    runHome();
    EXPECT_EQ(g.events.talkActive, 1);
    EXPECT_EQ(g.status.requestedTalk, 4);
    // A set without a gate (the field) sets no flag.
    g.status.storyFlags.fill(0);
    g.player.enemySet = 4;
    SettleBossFight(g.enemies);
    // Every byte still 0: the count of zeros equals the size.
    EXPECT_EQ(std::count(g.status.storyFlags.begin(), g.status.storyFlags.end(), 0), (long)g.status.storyFlags.size());
}

TEST_F(EventScriptTest, ButtonScripts) {
    // RESET (a key only: its pad is -1) held one frame: the ending request, and its script is
    // over in the same frame.
    GameInput &in = GetGameInput();
    // Key 19 assigned to RESET with a count of 1 is held for one frame.
    in.keyAssign[BUTTON_RESET] = 19;
    in.keyCounters[19] = 1;
    EXPECT_EQ(RunResetButtonScript(w->buttons), 0);
    EXPECT_EQ(w->control.endingRequest, 1);
    EXPECT_EQ(w->buttons.resetRunning, 0);
    // A bad assignment reads -1: not held.
    Renew();
    // Pad number 16 reads as -1, so RESET is not held and the script answers -1.
    in.padAssign[BUTTON_RESET] = 16;
    EXPECT_EQ(RunResetButtonScript(w->buttons), -1);
    EXPECT_EQ(w->control.endingRequest, 0);
    // The input is shared game state, so the bindings are reset before later cases.
    SetDefaultKeyBindings();

    // CHANGE: the sound, the weapon change, the end, over three frames from one press.
    Renew();
    w->arms.weapon = 5;
    // Weapon 5 in hand and weapon 6 in slot 1.
    w->inv.ids = {76, 6};
    PressButtons({BUTTON_CHANGE});
    // First frame: the sound only, with the script still running.
    EXPECT_EQ(RunChangeButtonScript(w->buttons), 1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{SFX_EQUIP});
    ReleaseButtons();
    // Second frame: the swap, weapon 6 to hand and 5 to its slot, and the icon's slide at 10.
    EXPECT_EQ(RunChangeButtonScript(w->buttons), 1);
    EXPECT_EQ(w->arms.weapon, 6);
    EXPECT_EQ(w->inv.ids, (Slots{76, 5}));
    EXPECT_EQ(w->arms.iconSlide, 10);
    // Third frame: the script ends.
    EXPECT_EQ(RunChangeButtonScript(w->buttons), 0);
    EXPECT_EQ(w->buttons.changeRunning, 0);
    // Not pressed and not running: the button's count.
    EXPECT_EQ(RunChangeButtonScript(w->buttons), 0);

    // STATUS: freeze, the menu (none yet: closed at once), unfreeze.
    Renew();
    // Pressing STATUS freezes play in the first frame.
    PressButtons({BUTTON_STATUS});
    RunStatusButtonScript(w->buttons);
    EXPECT_EQ(w->control.playFreeze, 1);
    ReleaseButtons();
    EXPECT_EQ(UntilZero([&] { return RunStatusButtonScript(w->buttons); }), 5);  // six frames in all
    // Play, effects and the running mark are all back to 0.
    EXPECT_EQ(w->control.playFreeze + w->control.effectsFreeze + w->buttons.statusRunning, 0);
}

TEST_F(EventScriptTest, WeaponChangeKeepsCountsBothWays) {
    // A counted weapon (3, MK2) with 2 more comes to hand; the knife goes back to the slots.
    w->arms.weapon = 5;
    w->inv.ids = {3};
    w->inv.counts = {2};
    w->companion.mode = 1;
    // Weapon 5 with 3 in slot 0 carrying count 2: the 3 comes to hand with its count, and the 5
    // takes its slot; the companion's mode goes back to 0.
    ChangeWeapon(w->ctx);
    EXPECT_EQ(w->companion.mode, 0);
    EXPECT_EQ(w->arms.weapon, 3);
    EXPECT_EQ(w->arms.weaponCount, 2);
    EXPECT_EQ(w->inv.ids, Slots{5});
    // And back: the grenades return as one slot with their count.
    ChangeWeapon(w->ctx);
    EXPECT_EQ(w->arms.weapon, 5);
    EXPECT_EQ(w->inv.ids, Slots{3});
    EXPECT_EQ(w->inv.counts, Slots{2});
    // No weapon carried: only the icon's slide.
    w->inv.ids = {76};
    w->arms.iconSlide = 0;
    ChangeWeapon(w->ctx);
    EXPECT_EQ(w->arms.weapon, 5);
    EXPECT_EQ(w->arms.iconSlide, 10);
}

TEST_F(EventScriptTest, BrokenScriptsEndWithTheirLineAndPlayGoesOn) {
    struct Broken {
        const char *what;
        std::vector<ScriptCommand> commands;
        int steps;  // the step that ends it
        const char *line;
    };
    // Each case has what breaks, the commands, the step by which it must end and the text its log
    // line must hold; CMD_FREEZE, CMD_WORLD_OFF and the others set states that must be undone when
    // it ends.
    const std::vector<Broken> cases = {
        {"unknown code", {{CMD_FREEZE}, {0x0A}, {CMD_END}}, 2, "イベントスクリプト broken の位置 1 で不明な命令です"},
        // clang-format off
        {"jump past the end", {{CMD_FREEZE}, {CMD_JUMP, 5}, {CMD_END}}, 2, "イベントスクリプト broken の位置 1 でスクリプトの外に出ました"},
        {"jump before the start", {{CMD_FREEZE}, {CMD_IF_NOT_FLAG, 3, -2}, {CMD_END}}, 2, "の位置 1 でスクリプトの外に出ました"},
        {"no ending", {{CMD_FREEZE}, {CMD_WORLD_OFF}, {CMD_HUD_OFF, 1}, {CMD_HIDE_PLAYER, 1}}, 4, "の位置 3 でスクリプトの外に出ました"},
        {"lone lead byte", {{CMD_FREEZE}, {CMD_TYPED_MESSAGE, 0, 0, "\x82"}, {CMD_NOTHING}}, 3, "の位置 2 でスクリプトの外に出ました"},
        {"odd text", {{CMD_FREEZE}, {CMD_TYPED_MESSAGE, 0, 0, "\x82\xa0\x41"}, {CMD_NOTHING}}, 3, "の位置 2 でスクリプトの外に出ました"},
        {"null text", {{CMD_FREEZE}, {CMD_TYPED_MESSAGE}, {CMD_SHOWN_MESSAGE}, {CMD_NOTHING}}, 4, "の位置 3 でスクリプトの外に出ました"},
        // clang-format on
    };
    for (const Broken &c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        // Every frame is a step and the frame's end, so a broken script is ended and the place
        // reset as in play.
        const int steps = UntilZero([&] {
            const int r = Step(c.commands, "broken");
            EndScriptFrame(w->ctx);
            return r;
        });
        // The end must come within the expected steps plus 40 frames.
        EXPECT_LE(steps, c.steps + 40);
        EXPECT_EQ(w->ctx.position, 0);
        // Freeze, world drawing, HUD and hiding are all undone.
        EXPECT_EQ(w->control.playFreeze + w->control.worldDrawingOff + w->control.hudOff + w->control.playerHidden, 0);
        // The line names the script and the position where it broke.
        EXPECT_NE(log_.Text().find(c.line), std::string::npos);
    }
    // A missing script ends too.
    EXPECT_EQ(RunScriptStep(nullptr, w->ctx), 0);
}

}  // namespace
