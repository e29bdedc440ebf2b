/*
 * Runs event scripts one command per call. RunScriptStep looks up the command's code in a table of
 * handler functions. Each handler acts on the game records reached through the ScriptContext and
 * answers with a Step: move on, stay, jump relative to the command, or end. Handlers that wait on
 * a message, screen, walk or timer answer Stay, so the same command runs again on the next call.
 * Talks choose their script through EventContext by the status window's requested talk, and three
 * button scripts are built here and step while their button triggers them or while they are still
 * running.
 */
#include "game/world/event_script.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/actors/handler_table.h"
#include "game/frame/control_bytes.h"
#include "game/frame/game_input.h"
#include "game/frame/hud.h"
#include "game/frame/sound_lists.h"
#include "game/frame/status_window.h"
#include "game/world/area_transition.h"
#include "game/world/effect_kinds.h"
#include "game/world/effect_numbers.h"
#include "game/world/effects.h"
#include "game/world/field_object_kinds.h"
#include "game/world/field_objects.h"
#include "game/world/gimmicks.h"
#include "game/world/inventory.h"
#include "game/world/map_grid.h"
#include "game/world/menu_save_entries.h"
#include "game/world/screen_effect.h"
#include "game/world/shop.h"
#include "game/world/storage_box.h"
#include "game/world/world_services.h"
#include "kelmor/kelmor.h"

namespace {

// The highest area number PickArea accepts; an entered number from 1 to 125 moves the transition,
// and any other number changes nothing.
constexpr int kLastNumberedArea = 125;
// Caption strips 0..7 are shown; any other value except 666 lets the script move on at once.
constexpr int kCaptionStrips = 8;

// What a step does with the position.
enum Move { NEXT, STAY, JUMP, END, BAD };

// What a handler answers; jump is the offset added to the position and is read only with JUMP.
struct Step {
    Move move;
    int jump = 0;
};

Step Next() { return {NEXT}; }
Step Stay() { return {STAY}; }
// The offset is relative to the current command, so Jump(1) behaves as Next and Jump(0) runs the
// same command again.
Step Jump(int n) { return {JUMP, n}; }
Step End() { return {END}; }

// An item counts as valid when its kind record exists; handlers test this before touching the
// inventory or the arms.
bool ValidItem(int item) { return GetItemKind(item) != nullptr; }

// Gimmick slot 0 is the one whose exit runs; 1..3 those scripts made. Null when empty.
GimmickNode *GimmickSlot(ScriptContext &c, int slot)
{
    if (!c.gimmicks) return nullptr;
    if (slot == 0) return c.gimmicks->exitNode;
    if (slot >= 1 && slot <= kScriptGimmickSlots) return c.gimmicks->scriptNodes[(size_t)slot - 1];
    // Negative slots and slots above kScriptGimmickSlots give null, so callers that derive a slot,
    // such as SpawnEffectAt's m - 2, reach nothing with a value out of range.
    return nullptr;
}

// Without a transition record the area reads as 0.
int CurrentArea(const ScriptContext &c) { return c.transition ? c.transition->currentArea : 0; }

// The current area's objects go to its block; then the count of one stored kind in a block.
int StoreAndCount(ScriptContext &c, int block, int kind)
{
    if (!c.fieldObjects) return 0;
    // The store runs before the block is range-checked, so even a bad block saves the map's
    // objects and then counts 0.
    c.fieldObjects->StoreMapObjects(CurrentArea(c));
    if (block < 0 || block >= kWorldBlockCount) return 0;
    return c.fieldObjects->CountStoredObjects(block, kind);
}

// A pick-up of an item at the player's place, 10 pixels up; false when refused. An item whose
// own row holds something else goes as the dropped item carrying its id, so it is not lost.
bool DropItem(ScriptContext &c, int item)
{
    // Without a player the pick-up is placed at (0, 0).
    const float x = c.player ? c.player->x : 0, y = c.player ? c.player->y - 10 : 0;
    const bool own = RowCarriesItem(item);
    // An item with its own row goes as the object's kind; otherwise kind -1 carries the id in the
    // next argument. A negative result counts as a refusal.
    return WorldServices().createFieldObject(x, y, own ? item : -1, own ? 0 : item, 0, 0, 0, 1, -666, 0) >= 0;
}

// Everything carried, in hand and worn becomes pick-ups; the first refusal stops the making.
void DropEverything(ScriptContext &c)
{
    // Once going is false, later slots are still emptied but make no pick-ups.
    bool going = true;
    auto drop = [&](int item, int pieces) {
        for (int i = 0; i < pieces && going; i++) going = DropItem(c, item);
    };
    if (c.inventory) {
        Inventory &inv = *c.inventory;
        for (int s = 0; s < kCarriedSlots; s++) {
            // Counts hold the pieces beyond the first, so a slot with count 2 makes 3 pick-ups.
            if (inv.ids[(size_t)s] != 0) drop(inv.ids[(size_t)s], inv.counts[(size_t)s] + 1);
            inv.ids[(size_t)s] = inv.counts[(size_t)s] = 0;
        }
    }
    if (c.arms) {
        Arms &arms = *c.arms;
        if (arms.weapon != 0) drop(arms.weapon, arms.weaponCount + 1);
        // Armour always drops as one piece.
        if (arms.armour1 != 0) drop(arms.armour1, 1);
        if (arms.armour2 != 0) drop(arms.armour2, 1);
        arms.weapon = arms.weaponCount = arms.armour1 = arms.armour2 = 0;
    }
}

bool HasItem(const ScriptContext &c, int item)
{
    // What is in hand or worn is checked before the carried slots are searched.
    if (c.arms && (c.arms->weapon == item || c.arms->armour1 == item || c.arms->armour2 == item)) return true;
    return c.inventory && FindCarriedItem(item, *c.inventory) >= 0;
}

void SpawnEnemyCommand(ScriptContext &c, const ScriptCommand &cmd)
{
    if (!c.enemies) return;
    Enemies &e = *c.enemies;
    // x is truncated: 0 spawns a plain enemy, 1 the boss, and any other value the second tracked
    // enemy.
    const int which = (int)cmd.x;
    // A scripted enemy drops nothing and hangs on no field object.
    auto spawn = [&] { return SpawnEnemy(cmd.m, e, (float)cmd.a, (float)cmd.b, 1, -1); };
    if (which == 0) {
        spawn();
    } else if (which == 1) {
        // A refused boss leaves no boss behind.
        EnemyNode *boss = cmd.m != 0 ? spawn() : nullptr;
        e.boss = RefTo(boss);
        // The boss's maximum life is the new boss's hp, or 100 when kind m was 0 or the spawn was
        // refused.
        e.bossMaxLife = boss ? boss->hp : 100;
    } else {
        // A kind of 0 or a refused spawn clears the second tracked enemy.
        e.second = RefTo(cmd.m != 0 ? spawn() : nullptr);
    }
}

// One frame of the message box with a YES / NO choice: 1 YES, -1 NO, 0 undecided.
int AskYesNo(ScriptContext &c, const char *text)
{
    // The text is handed to the message box on every frame of the question. Without a menu the
    // answer is -1, so the script takes the NO jump.
    if (c.messageBox) ShowMessageAndWait(*c.messageBox, text);
    return c.menu ? RunYesNo(*c.menu) : -1;
}

// A number entry: the confirmed number, 0 cancelled, -1 still entering.
int EnterNumber(ScriptContext &c) { return c.menu ? RunNumberEntry(*c.menu) : 0; }

// The save: next, or jump b when the file could not be written and b names a jump, so a script
// tells the player what happened rather than that it saved.
Step SaveAndReport(ScriptContext &c, int penalty, const ScriptCommand &cmd)
{
    // The current area's objects are stored first so that the saved world holds them.
    if (c.fieldObjects) c.fieldObjects->StoreMapObjects(CurrentArea(c));
    // Without a save record r is 0, which counts as written, so the script moves on.
    const int r = c.save ? SaveGame(*c.save, penalty) : 0;
    return r != 0 && cmd.b != 0 ? Jump(cmd.b) : Next();
}

// The commands' handlers, one a code or a family of codes (kHandlerRows below).

// ---- the script's own course ----

Step Nothing(const ScriptCommand &, ScriptContext &) { return Next(); }

Step EndScript(const ScriptCommand &, ScriptContext &) { return End(); }

// The jump is relative; an a of 0 runs this command again on every call.
Step JumpAlways(const ScriptCommand &cmd, ScriptContext &) { return Jump(cmd.a); }

Step Wait(const ScriptCommand &cmd, ScriptContext &c)
{
    // Counts frames on the shared waitCounter. With a = 3 the counter goes 0→1→2→3 over three Stay
    // frames, and the fourth call moves on and resets the counter so the next Wait starts at 0. An
    // a of 0 or less moves on at once.
    if (c.waitCounter >= cmd.a) {
        c.waitCounter = 0;
        return Next();
    }
    c.waitCounter++;
    return Stay();
}

Step RemoveGimmickAndEnd(const ScriptCommand &, ScriptContext &c)
{
    // Only the gimmick record's remove request is raised here; the script then ends.
    if (c.gimmicks) c.gimmicks->removeRequest = 1;
    return End();
}

Step RequestEnding(const ScriptCommand &, ScriptContext &c)
{
    if (c.control) c.control->endingRequest = 1;
    return End();
}

// ---- talks and messages ----

Step TypedMessage(const ScriptCommand &cmd, ScriptContext &c)
{
    if (!c.messageBox) return Next();
    // -1 means the text has been read; any other answer repeats the command. A null text is shown
    // as an empty string.
    return ShowTypedMessage(*c.messageBox, cmd.text ? cmd.text : "") == -1 ? Next() : Stay();
}

Step ShownMessage(const ScriptCommand &cmd, ScriptContext &c)
{
    if (!c.messageBox) return Next();
    return ShowMessageAndWait(*c.messageBox, cmd.text ? cmd.text : "") == -1 ? Next() : Stay();
}

Step YesNoChoice(const ScriptCommand &cmd, ScriptContext &c)
{
    const int answer = AskYesNo(c, cmd.text);
    // 1 jumps a, -1 jumps b, and 0 stays on the question for another frame.
    return answer == 1 ? Jump(cmd.a) : answer == -1 ? Jump(cmd.b) : Stay();
}

Step Caption(const ScriptCommand &cmd, ScriptContext &c)
{
    if (!c.messageBox) return Next();
    // 666 is tested before the range check, so the cast roll is reached even though it lies
    // outside 0..7.
    if (cmd.a == 666) return ScrollCastRoll(*c.messageBox) == -1 ? Next() : Stay();
    if (cmd.a < 0 || cmd.a >= kCaptionStrips) return Next();
    return ShowCaptionStrip(*c.messageBox, cmd.a) == -1 ? Next() : Stay();
}

Step StartTalk(const ScriptCommand &, ScriptContext &c)
{
    if (c.gimmicks) c.gimmicks->exitRunning = 0;
    if (c.talkActive) *c.talkActive = 1;
    // Jump(-position) lands on command 0. There RunTalkStep reads the newly requested talk, so the
    // script starts over as that talk.
    return Jump(-c.position);
}

Step SetTalk(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.status) c.status->requestedTalk = cmd.a;
    return Next();
}

Step TalkBackAndEnd(const ScriptCommand &, ScriptContext &c)
{
    // The requested talk goes down by one, e.g. 5 becomes 4, and the script ends.
    if (c.status) c.status->requestedTalk--;
    return End();
}

// ---- story flags and tests ----

Step SetFlag(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.status) SetStoryFlag(cmd.a, *c.status);
    return Next();
}

Step ClearFlag(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.status) ClearStoryFlag(cmd.a, *c.status);
    return Next();
}

// CMD_IF_FLAG jumps on a set flag, CMD_IF_NOT_FLAG on a clear one.
Step IfFlag(const ScriptCommand &cmd, ScriptContext &c)
{
    // A missing status record reads as a clear flag, so CMD_IF_NOT_FLAG jumps and CMD_IF_FLAG
    // moves on.
    const bool set = c.status && TestStoryFlag(cmd.a, *c.status) == 1;
    return set == (cmd.code == CMD_IF_FLAG) ? Jump(cmd.b) : Next();
}

Step IfCostume(const ScriptCommand &cmd, ScriptContext &c)
{
    return c.player && c.player->costume == cmd.a ? Jump(cmd.b) : Next();
}

Step IfHasObjectItem(const ScriptCommand &cmd, ScriptContext &c)
{
    // The item id is a - 2: an a of 12 tests item 10 in hand, worn or carried.
    return ValidItem(cmd.a - 2) && HasItem(c, cmd.a - 2) ? Jump(cmd.b) : Next();
}

Step IfPlain(const ScriptCommand &cmd, ScriptContext &c)
{
    // -1 from CountPlainCarriedItems means not plain; no inventory also takes b. The command
    // always jumps, so a 1 in either field goes on to the next command.
    const bool plain = c.inventory && CountPlainCarriedItems(*c.inventory) != -1;
    return Jump(plain ? cmd.a : cmd.b);
}

Step ResetWorld(const ScriptCommand &, ScriptContext &c)
{
    // The story flags are zeroed before the save record's world state is reset.
    if (c.status) c.status->storyFlags.fill(0);
    if (c.save) ResetWorldState(*c.save);
    return Next();
}

// ---- what the frame draws and runs ----

// CMD_STRIP_B, CMD_WAVE and CMD_SCREEN_EFFECT_OFF: strip A always off.
Step SetScreenEffect(const ScriptCommand &cmd, ScriptContext &c)
{
    // Each of the three codes sets all three fields. Only CMD_STRIP_B turns strip B on and only
    // CMD_WAVE the wave, so CMD_SCREEN_EFFECT_OFF clears both.
    if (c.screenEffect) {
        c.screenEffect->stripA = 0;
        c.screenEffect->stripB = cmd.code == CMD_STRIP_B;
        c.screenEffect->wave = cmd.code == CMD_WAVE;
    }
    return Next();
}

Step SetPlayFreeze(const ScriptCommand &cmd, ScriptContext &c)
{
    // One handler serves both codes: CMD_FREEZE sets the byte to 1 and CMD_UNFREEZE to 0. The
    // effects freeze and world drawing below pair their codes the same way.
    if (c.control) c.control->playFreeze = cmd.code == CMD_FREEZE;
    return Next();
}

Step SetEffectsFreeze(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.control) c.control->effectsFreeze = cmd.code == CMD_FREEZE_EFFECTS;
    return Next();
}

Step SetWorldDrawing(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.control) c.control->worldDrawingOff = cmd.code == CMD_WORLD_OFF;
    return Next();
}

Step SetHudOff(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.control) c.control->hudOff = cmd.a != 0;
    return Next();
}

Step HidePlayer(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.control) c.control->playerHidden = cmd.a != 0;
    return Next();
}

Step ShowPicture(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.effects) c.effects->fullScreenPicture = cmd.a != 0;
    return Next();
}

Step WipeScreen(const ScriptCommand &cmd, ScriptContext &c)
{
    // A pattern no wipe has is done at once, so the script goes on.
    if (c.effects && cmd.a >= 0 && cmd.a <= 4 && RunWipe(c.effects->wipe, cmd.a, cmd.b) != 1) return Stay();
    // A b of 0 (cover) turns the full-screen picture on once the wipe is done, or at once when a
    // names no wipe.
    if (c.effects && cmd.b == 0) c.effects->fullScreenPicture = 1;
    return Next();
}

Step EndScreenEffect(const ScriptCommand &, ScriptContext &c)
{
    if (c.fullScreen) c.fullScreen->frame = 99950;
    return Next();
}

Step SpawnEffectAt(const ScriptCommand &cmd, ScriptContext &c)
{
    if (!c.effects || cmd.a < 0 || cmd.a >= kEffectKindCount) return Next();
    // m picks the origin: 1 uses (x, y) as they are, 2 adds the player's place, 0 gimmick slot 0,
    // and 3..5 script slots 1..3 through m - 2. With m = 3 the effect is placed relative to slot
    // 1.
    float x = cmd.x, y = cmd.y;
    if (cmd.m == 2) {
        if (!c.player) return Next();
        x += c.player->x;
        y += c.player->y;
    } else if (cmd.m != 1) {
        const GimmickNode *n = GimmickSlot(c, cmd.m == 0 ? 0 : cmd.m - 2);
        if (!n) return Next();
        x += n->x;
        y += n->y;
    }
    c.effects->SpawnEffect(x, y, cmd.a);
    return Next();
}

Step PlaySound(const ScriptCommand &cmd, ScriptContext &)
{
    // A sound number out of range is ignored and the script goes on.
    if (cmd.a >= 0 && cmd.a < kEffectSoundCount) PlayEffectSound(cmd.a);
    return Next();
}

Step SwitchMusic(const ScriptCommand &cmd, ScriptContext &)
{
    // -1 is accepted and handed to the music switch along with the track numbers.
    if (cmd.a >= -1 && cmd.a < kMusicTrackCount) SwitchMusicTrack(cmd.a);
    return Next();
}

// ---- the screens ----

Step ShopScreen(const ScriptCommand &, ScriptContext &c)
{
    // A missing screen record moves on at once; -1 means the screen closed.
    return !c.shop || RunShopScreen(*c.shop) == -1 ? Next() : Stay();
}

Step StorageScreen(const ScriptCommand &, ScriptContext &c)
{
    return !c.storage || RunStorageScreen(*c.storage) == -1 ? Next() : Stay();
}

Step PlayerMenuScreen(const ScriptCommand &, ScriptContext &c)
{
    return !c.menu || RunPlayerMenu(*c.menu) == -1 ? Next() : Stay();
}

Step Save(const ScriptCommand &cmd, ScriptContext &c) { return SaveAndReport(c, 0, cmd); }

Step SaveWithPenalty(const ScriptCommand &cmd, ScriptContext &c) { return SaveAndReport(c, 1, cmd); }

Step CopyWorld(const ScriptCommand &, ScriptContext &c)
{
    if (c.save) CopyWorldToTemplate(*c.save);
    return Next();
}

Step CodeEntry(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.messageBox) ShowMessageAndWait(*c.messageBox, cmd.text ? cmd.text : "");
    // The length is clamped to 0..kScriptCodeLength: an a of 40 becomes 30 and a negative a
    // becomes 0.
    const int length = cmd.a < 0 ? 0 : cmd.a > kScriptCodeLength ? kScriptCodeLength : cmd.a;
    // With a menu the command stays until the entry answers 1; without one the entry is skipped.
    if (c.menu && RunCodeEntry(*c.menu, length) != 1) return Stay();
    if (char *entered = c.menu ? PlayerMenuCode(*c.menu) : nullptr) {
        // Only length characters are copied, so the rest of c.code keeps its earlier characters.
        // The menu's buffer is then refilled with 'A' for the next entry.
        std::memcpy(c.code, entered, (size_t)length);
        std::memset(entered, 'A', kScriptCodeLength);
    }
    return Next();
}

Step SetCodeText(const ScriptCommand &cmd, ScriptContext &c)
{
    if (char *entered = c.menu ? PlayerMenuCode(*c.menu) : nullptr) {
        const char *text = cmd.text ? cmd.text : "";
        // Copies at most a characters, stopping at 30 or at the text's end; the rest of the entry
        // is unchanged.
        for (int i = 0; i < cmd.a && i < kScriptCodeLength && text[i] != 0; i++) entered[i] = text[i];
    }
    return Next();
}

Step NumberedObject(const ScriptCommand &, ScriptContext &c)
{
    const int n = EnterNumber(c);
    // -1 means still entering and 0 means cancelled, which makes nothing. A positive number is the
    // object's kind, placed 16 pixels right and down from the companion.
    if (n == -1) return Stay();
    if (n > 0 && c.companion)
        WorldServices().createFieldObject(c.companion->x + 16, c.companion->y + 16, n, 0, 0, 0, 0, 1, -666, 0);
    return Next();
}

Step PickArea(const ScriptCommand &, ScriptContext &c)
{
    const int n = EnterNumber(c);
    if (n == -1) return Stay();
    // Only currentArea and warpIndex are set here; the move itself is left to the transition
    // record. A number outside 1..125 ends the command with no change and no sound.
    if (n >= 1 && n <= kLastNumberedArea && c.transition) {
        c.transition->currentArea = n;
        c.transition->warpIndex = 0;
        PlayEffectSound(SFX_SNATCH);
    }
    return Next();
}

// ---- the hero, the companion and what they carry ----

Step GiveItem(const ScriptCommand &cmd, ScriptContext &c)
{
    if (!c.inventory || !ValidItem(cmd.a)) return Next();
    // A b of 0 adds one piece; otherwise the count b goes to AddCarriedItemCount. A result of 0 or
    // more jumps m, while a refusal moves to the next command.
    const int r = cmd.b == 0 ? AddCarriedItem(cmd.a, *c.inventory) : AddCarriedItemCount(cmd.a, cmd.b, *c.inventory);
    return r >= 0 ? Jump(cmd.m) : Next();
}

Step TakeItem(const ScriptCommand &cmd, ScriptContext &c)
{
    // A missing inventory or an invalid item reads as not carried, so the script moves on.
    const int slot = c.inventory && ValidItem(cmd.a) ? FindCarriedItem(cmd.a, *c.inventory) : -1;
    if (slot < 0) return Next();
    RemoveCarriedItem(slot, *c.inventory);
    return Jump(cmd.b);
}

Step NotifyItem(const ScriptCommand &cmd, ScriptContext &c)
{
    // Named as the bag and the hand name it: a gift not yet known shows its unidentified name.
    if (c.messageBox && ValidItem(cmd.a)) AddNotification(*c.messageBox, GetItemDisplayName(cmd.a, c.inventory));
    return Next();
}

Step ChangeWeaponStep(const ScriptCommand &, ScriptContext &c)
{
    ChangeWeapon(c);
    return Next();
}

Step WearArmour(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.arms && ValidItem(cmd.a)) {
        // Armour slot 1 takes item a, then the armour's effects are applied to the arms record.
        c.arms->armour1 = cmd.a;
        ApplyArmorEffects(*c.arms);
    }
    return Next();
}

Step DropEverythingStep(const ScriptCommand &, ScriptContext &c)
{
    DropEverything(c);
    return Next();
}

Step Pay(const ScriptCommand &cmd, ScriptContext &c)
{
    // With money 50 and a 80 nothing is paid and the script moves on; paying jumps b.
    if (c.inventory && c.inventory->money >= cmd.a) {
        c.inventory->money -= cmd.a;
        return Jump(cmd.b);
    }
    return Next();
}

Step AddHpMp(const ScriptCommand &cmd, ScriptContext &c)
{
    // A zero field skips its call.
    if (c.status && cmd.a != 0) AddPlayerHp(*c.status, cmd.a);
    if (c.status && cmd.b != 0) AddPlayerMp(*c.status, cmd.b);
    return Next();
}

Step SetPlayerPose(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.player) {
        c.player->frameCounter = cmd.a;
        c.player->pose = cmd.b;
    }
    return Next();
}

Step ForcePose(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.player) {
        c.player->poseOverrideOn = cmd.a;
        c.player->poseOverrideColumn = cmd.b;
        c.player->poseOverrideRow = cmd.m;
    }
    return Next();
}

Step SetCostume(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.player) c.player->costume = cmd.a;
    return Next();
}

Step MoveCompanion(const ScriptCommand &cmd, ScriptContext &c)
{
    if (!c.companion) return Next();
    // 1 from the walk means the companion has arrived; until then the command stays.
    return MoveCompanionToward(*c.companion, (float)cmd.a, (float)cmd.b) == 1 ? Next() : Stay();
}

// ---- areas, gimmicks and enemies ----

Step GoToArea(const ScriptCommand &cmd, ScriptContext &c)
{
    // (a, b) is a place in pixels, as a warp's or a loaded game's (a tile's centre).
    if (c.transition) LoadArea(*c.transition, cmd.m, cmd.a, cmd.b, c.transition->currentArea);
    // Script gimmick slots are cleared on every load, so MakeGimmick fills slots 1..3 again from
    // the start and GimmickSlot gives null for them until then.
    c.scriptGimmickCount = 0;
    if (c.gimmicks) c.gimmicks->scriptNodes.fill(nullptr);
    return Next();
}

Step SetWarpFlag(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.transition) c.transition->warpFlag = cmd.a != 0;
    return Next();
}

Step ForceWarp(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.transition) c.transition->forcedWarp = cmd.a;
    return Next();
}

Step SetCell(const ScriptCommand &cmd, ScriptContext &c)
{
    // Cells outside the grid are left alone.
    if (c.grid) SetCellAt(*c.grid, cmd.a, cmd.b, (uint32_t)cmd.m);
    return Next();
}

Step SetGimmickCells(const ScriptCommand &cmd, ScriptContext &c)
{
    if (GimmickNode *n = GimmickSlot(c, cmd.m)) {
        n->sheetX = (float)cmd.a;
        n->sheetY = (float)cmd.b;
        // x and y are floats truncated to the frame count and interval, and the animation restarts
        // at frame 0.
        n->frameCount = (int)cmd.x;
        n->frameInterval = (int)cmd.y;
        n->frame = 0;
    }
    return Next();
}

Step SetGimmickMotion(const ScriptCommand &cmd, ScriptContext &c)
{
    if (GimmickNode *n = GimmickSlot(c, cmd.m)) {
        n->motion = cmd.a;
        n->speedX = cmd.x;
        n->speedY = cmd.y;
    }
    return Next();
}

Step MakeGimmick(const ScriptCommand &cmd, ScriptContext &c)
{
    // At most three gimmicks per area load, and a fourth is ignored. Tile numbers become pixels by
    // 16, so a = 5 places the gimmick at x 80.
    if (c.gimmicks && c.scriptGimmickCount < kScriptGimmickSlots && cmd.m >= 0 && cmd.m < kGimmickKindCount) {
        c.gimmicks->CreateGimmick(cmd.a * 16, cmd.b * 16, cmd.m);
        // The slot points at the node list's last element after CreateGimmick returns.
        c.gimmicks->scriptNodes[(size_t)c.scriptGimmickCount++] = &c.gimmicks->nodes.back();
    }
    return Next();
}

Step FaceGimmick(const ScriptCommand &cmd, ScriptContext &c)
{
    // A facing other than 0 picks row a and 0 picks row b; without a player b is used.
    if (GimmickNode *n = GimmickSlot(c, 0)) n->sheetY = (float)(c.player && c.player->facing != 0 ? cmd.a : cmd.b);
    return Next();
}

Step SpawnScriptedEnemy(const ScriptCommand &cmd, ScriptContext &c)
{
    SpawnEnemyCommand(c, cmd);
    return Next();
}

Step FreeEnemies(const ScriptCommand &, ScriptContext &c)
{
    if (c.enemies) FreeEnemyList(*c.enemies);
    return Next();
}

// ---- field objects ----

Step MakeObjects(const ScriptCommand &cmd, ScriptContext &)
{
    // The count x is truncated, the kind is m - 2, and the first refusal stops the making.
    for (int i = 0; i < (int)cmd.x; i++)
        if (WorldServices().createFieldObject((float)cmd.a, (float)cmd.b, cmd.m - 2, 0, 0, 0, 0, 0, 0, 0) < 0) break;
    return Next();
}

Step CountObjects(const ScriptCommand &cmd, ScriptContext &c)
{
    // The square runs from (a, b) to (a + m, b + m); the counts by kind are left in kindCounts for
    // CMD_IF_FEWER_COUNTED.
    if (c.fieldObjects) c.fieldObjects->CountObjectsInRect(cmd.a, cmd.b, cmd.a + cmd.m, cmd.b + cmd.m);
    return Next();
}

Step IfFewerCounted(const ScriptCommand &cmd, ScriptContext &c)
{
    const int count =
        c.fieldObjects && cmd.a >= 0 && cmd.a < kCountedRows ? c.fieldObjects->kindCounts[(size_t)cmd.a] : 0;
    return count < cmd.b ? Jump(cmd.m) : Next();
}

Step ShowStoredCount(const ScriptCommand &cmd, ScriptContext &c)
{
    const int count = StoreAndCount(c, cmd.a, cmd.b);
    if (!c.messageBox) return Next();
    // The count stays on screen until the message box answers -1.
    return ShowNumberMessage(*c.messageBox, count) == -1 ? Next() : Stay();
}

Step IfStoredFewer(const ScriptCommand &cmd, ScriptContext &c)
{
    // With m = 3, a stored count of 2 moves on, while 3 or more jumps x.
    return cmd.m > StoreAndCount(c, cmd.a, cmd.b) ? Next() : Jump((int)cmd.x);
}

Step SyncObjects(const ScriptCommand &, ScriptContext &c)
{
    if (c.fieldObjects) c.fieldObjects->SyncObjectsFromBodies();
    return Next();
}

Step ReleaseObjects(const ScriptCommand &, ScriptContext &c)
{
    if (c.fieldObjects) c.fieldObjects->release = 1;
    return Next();
}

Step RemoveObjects(const ScriptCommand &cmd, ScriptContext &c)
{
    if (c.fieldObjects)
        c.fieldObjects->RemoveObjectsInRect((int)cmd.y, cmd.a, cmd.b, cmd.a + cmd.m, cmd.b + cmd.m, (int)cmd.x);
    return Next();
}

// The handler of each command code; a code without one is not a command.
using ScriptHandler = Step (*)(const ScriptCommand &, ScriptContext &);
// Several codes share a handler that tells them apart by cmd.code, such as the two freezes, the
// two flag tests and the three screen-effect codes.
constexpr HandlerRow<ScriptCode, ScriptHandler> kHandlerRows[] = {
    {CMD_REMOVE_AND_END, RemoveGimmickAndEnd},
    {CMD_TYPED_MESSAGE, TypedMessage},
    {CMD_STRIP_B, SetScreenEffect},
    {CMD_WAVE, SetScreenEffect},
    {CMD_IF_FEWER_COUNTED, IfFewerCounted},
    {CMD_SCREEN_EFFECT_OFF, SetScreenEffect},
    {CMD_FREEZE, SetPlayFreeze},
    {CMD_UNFREEZE, SetPlayFreeze},
    {CMD_MOVE_COMPANION, MoveCompanion},
    {CMD_NOTHING, Nothing},
    {CMD_SET_FLAG, SetFlag},
    {CMD_CLEAR_FLAG, ClearFlag},
    {CMD_IF_FLAG, IfFlag},
    {CMD_IF_NOT_FLAG, IfFlag},
    {CMD_GIVE_ITEM, GiveItem},
    {CMD_TAKE_ITEM, TakeItem},
    {CMD_NOTIFY_ITEM, NotifyItem},
    {CMD_WORLD_OFF, SetWorldDrawing},
    {CMD_WORLD_ON, SetWorldDrawing},
    {CMD_SHOWN_MESSAGE, ShownMessage},
    {CMD_SHOP, ShopScreen},
    {CMD_SAVE, Save},
    {CMD_END, EndScript},
    {CMD_PLAYER_MENU, PlayerMenuScreen},
    {CMD_GIMMICK_CELLS, SetGimmickCells},
    {CMD_LOAD_AREA, GoToArea},
    {CMD_GIMMICK_MOTION, SetGimmickMotion},
    {CMD_MAKE_GIMMICK, MakeGimmick},
    {CMD_WIPE, WipeScreen},
    {CMD_HIDE_PLAYER, HidePlayer},
    {CMD_PICTURE, ShowPicture},
    {CMD_ASK_YES_NO, YesNoChoice},
    {CMD_CHANGE_WEAPON, ChangeWeaponStep},
    {CMD_ADD_HP_MP, AddHpMp},
    {CMD_EFFECT, SpawnEffectAt},
    {CMD_WAIT, Wait},
    {CMD_HUD_OFF, SetHudOff},
    {CMD_SOUND, PlaySound},
    {CMD_START_TALK, StartTalk},
    {CMD_MUSIC, SwitchMusic},
    {CMD_GIMMICK_BY_FACING, FaceGimmick},
    {CMD_SPAWN_ENEMY, SpawnScriptedEnemy},
    {CMD_MAKE_OBJECTS, MakeObjects},
    {CMD_SET_CELL, SetCell},
    {CMD_TALK_BACK_AND_END, TalkBackAndEnd},
    {CMD_PLAYER_POSE, SetPlayerPose},
    {CMD_COUNT_OBJECTS, CountObjects},
    {CMD_SET_TALK, SetTalk},
    {CMD_FREEZE_EFFECTS, SetEffectsFreeze},
    {CMD_UNFREEZE_EFFECTS, SetEffectsFreeze},
    {CMD_REQUEST_ENDING, RequestEnding},
    {CMD_RESET_WORLD, ResetWorld},
    {CMD_WARP_FLAG, SetWarpFlag},
    {CMD_NOTHING_53, Nothing},
    {CMD_STORAGE, StorageScreen},
    {CMD_FREE_ENEMIES, FreeEnemies},
    {CMD_CODE_ENTRY, CodeEntry},
    {CMD_SET_CODE_TEXT, SetCodeText},
    {CMD_IF_HAS_OBJECT_ITEM, IfHasObjectItem},
    {CMD_END_SCREEN_EFFECT, EndScreenEffect},
    {CMD_FORCE_POSE, ForcePose},
    {CMD_COPY_WORLD, CopyWorld},
    {CMD_NUMBER_OBJECT, NumberedObject},
    {CMD_SHOW_STORED_COUNT, ShowStoredCount},
    {CMD_IF_PLAIN, IfPlain},
    {CMD_FORCE_WARP, ForceWarp},
    {CMD_DROP_EVERYTHING, DropEverythingStep},
    {CMD_SAVE_WITH_PENALTY, SaveWithPenalty},
    {CMD_PAY, Pay},
    {CMD_SYNC_OBJECTS, SyncObjects},
    {CMD_RELEASE_OBJECTS, ReleaseObjects},
    {CMD_IF_STORED_FEWER, IfStoredFewer},
    {CMD_REMOVE_OBJECTS, RemoveObjects},
    {CMD_IF_COSTUME, IfCostume},
    {CMD_JUMP, JumpAlways},
    {CMD_SET_COSTUME, SetCostume},
    {CMD_WEAR_ARMOUR, WearArmour},
    {CMD_PICK_AREA, PickArea},
    {CMD_CAPTION, Caption},
};

// Indexed by command code; Execute treats a null entry as an unknown command.
constexpr HandlerTable<ScriptHandler, kScriptCodeCount> kHandlers(kHandlerRows);

Step Execute(const ScriptCommand &cmd, ScriptContext &c)
{
    const ScriptHandler run = kHandlers[cmd.code];
    // BAD reaches RunScriptStep's default case, which ends the script as an unknown command.
    return run ? run(cmd, c) : Step{BAD};
}

// A broken script ends here; whatever it held still is let go so that play goes on.
int EndBrokenScript(const Script *script, ScriptContext &c, const char *why)
{
    // The log line carries the script's name, or "(null)", the position and the reason.
    WriteLogFmt("イベントスクリプト %s の位置 %d で%s in RunScriptStep",
                script && script->name ? script->name : "(null)", c.position, why);
    if (c.control) {
        // Cleared so that a broken script cannot leave play frozen, the world or HUD undrawn or
        // the player hidden.
        c.control->playFreeze = c.control->effectsFreeze = 0;
        c.control->worldDrawingOff = c.control->hudOff = c.control->playerHidden = 0;
    }
    // Position and wait counter return to 0, and 0 is returned as for a normal end.
    c.position = 0;
    c.waitCounter = 0;
    return 0;
}

// The built scripts of the three buttons.
constexpr ScriptCommand kChangeCommands[] = {{CMD_SOUND, SFX_EQUIP}, {CMD_CHANGE_WEAPON}, {CMD_END}};
// A single command, which raises the ending request and ends on its first step.
constexpr ScriptCommand kResetCommands[] = {{CMD_REQUEST_ENDING}};
// Play and effects freeze, the player menu stays until it closes, both freezes are lifted, and the
// script ends.
constexpr ScriptCommand kStatusCommands[] = {{CMD_FREEZE},   {CMD_FREEZE_EFFECTS},   {CMD_PLAYER_MENU},
                                             {CMD_UNFREEZE}, {CMD_UNFREEZE_EFFECTS}, {CMD_END}};
constexpr Script kChangeScript{"CHANGE", kChangeCommands, 3};
constexpr Script kResetScript{"RESET", kResetCommands, 1};
constexpr Script kStatusScript{"STATUS", kStatusCommands, 6};

int RunButtonScript(ButtonScripts &buttons, int button, bool held, uint8_t &running, const Script &script)
{
    // A held button steps the script every frame its count is above 0; the others only when the
    // count is exactly 1. Once started, running keeps the script stepping regardless of the
    // button.
    const int count = GetGameInput().Button(button);
    const bool go = held ? count > 0 : count == 1;
    if (!go && running == 0) return count;
    const int r = RunScriptStep(&script, buttons.context);
    // running drops to 0 on the step that ends the script.
    running = r != 0;
    return r;
}

} // namespace

ScriptContext::ScriptContext()
{
    // The code is filled with 'A' and terminated, so c.code always holds a 30-character string.
    std::memset(code, 'A', kScriptCodeLength);
    code[kScriptCodeLength] = '\0';
}

int RunScriptStep(const Script *script, ScriptContext &c)
{
    // Marked before any check, so EndScriptFrame sees that a script was stepped even when this
    // step fails.
    c.ranThisFrame = 1;
    if (!script || !script->commands) return EndBrokenScript(script, c, "スクリプトがありません");
    if (c.position < 0 || c.position >= script->length)
        return EndBrokenScript(script, c, "スクリプトの終わりを越えました");
    const Step step = Execute(script->commands[c.position], c);
    switch (step.move) {
    case NEXT:
    case JUMP: {
        // NEXT is treated as a jump of 1, so running past the last command counts as leaving the
        // script; each path through a script needs an ending command. From position 4, a jump of
        // -4 lands on 0.
        const int to = c.position + (step.move == NEXT ? 1 : step.jump);
        if (to < 0 || to >= script->length) return EndBrokenScript(script, c, "スクリプトの外に出ました");
        c.position = to;
        return 1;
    }
    case STAY: return 1;
    case END: c.position = 0; return 0;
    default: return EndBrokenScript(script, c, "不明な命令です");
    }
}

void EndScriptFrame(ScriptContext &c)
{
    // When no script stepped this frame the position returns to 0, so an interrupted script starts
    // from its first command next time.
    if (c.ranThisFrame == 1) c.ranThisFrame = 0;
    else c.position = 0;
}

void SetTalkScripts(EventContext &events)
{
    // Each entry comes from TalkScript and may be null, which RunTalkStep treats as a talk that
    // ends at once.
    for (int n = 0; n < kTalkScriptCount; n++) events.talkScripts[(size_t)n] = TalkScript(n);
}

int RunTalkStep(EventContext &events)
{
    if (events.talkActive == 1) {
        // The number is taken when the talk's script starts: CMD_SET_TALK names the next talk, and
        // CMD_START_TALK, which starts over, hands over to it.
        if (events.context.position == 0) events.currentTalk = events.status.requestedTalk;
        const int talk = events.currentTalk;
        // Talks 666..669 come straight from TalkScript rather than from the table.
        const bool special = talk >= 666 && talk <= 669;
        const Script *script = special                                ? TalkScript(talk)
                               : talk >= 0 && talk < kTalkScriptCount ? events.talkScripts[(size_t)talk]
                                                                      : nullptr;
        // A talk without a script ends at once.
        const int r = script ? RunScriptStep(script, events.context) : 0;
        if (r == 0) {
            // A special talk that ends leaves finishedResult at 1 for RequestTalk to hand out
            // once.
            events.finished = 1;
            if (special) events.finishedResult = 1;
        }
    }
    // On the frame the talk ended, the talk state is cleared and 1 is returned; every other frame
    // answers 0.
    if (events.finished != 1) return 0;
    events.currentTalk = 0;
    events.talkActive = 0;
    events.finished = 0;
    return 1;
}

int RequestTalk(EventContext &events, int talk)
{
    // A pending special result is returned and cleared without starting a talk, so the caller's
    // next request after a special talk answers 1 once.
    if (events.finishedResult != 0) {
        const int r = events.finishedResult;
        events.finishedResult = 0;
        return r;
    }
    // The talk starts through the requested talk, which RunTalkStep reads when the shared position
    // is 0.
    events.talkActive = 1;
    events.status.requestedTalk = talk;
    return 0;
}

int RunChangeButtonScript(ButtonScripts &b)
{
    // Change and status start only when the count is exactly 1; reset steps for as long as its
    // button is held.
    return RunButtonScript(b, BUTTON_CHANGE, false, b.changeRunning, kChangeScript);
}
int RunResetButtonScript(ButtonScripts &b)
{
    return RunButtonScript(b, BUTTON_RESET, true, b.resetRunning, kResetScript);
}
int RunStatusButtonScript(ButtonScripts &b)
{
    return RunButtonScript(b, BUTTON_STATUS, false, b.statusRunning, kStatusScript);
}

void ChangeWeapon(ScriptContext &c)
{
    // A companion with a mode other than 0 is stopped first, even when no weapon change follows.
    if (c.companion && c.companion->mode != 0) StopCompanion(*c.companion);
    if (!c.arms) return;
    Arms &arms = *c.arms;
    // The icon slide is set before the inventory and weapon checks, so it happens even when
    // nothing is swapped.
    arms.iconSlide = 10;
    if (!c.inventory) return;
    Inventory &inv = *c.inventory;
    const int slot = FindCarriedWeapon(inv);
    if (slot < 0) return;
    // Kept before EquipWeapon, because weaponCount is then overwritten by the new weapon's count.
    const int previousCount = arms.weaponCount;
    const int previous = EquipWeapon(inv.ids[(size_t)slot], arms);
    // -1 stops the change with the bag untouched; 0 means there was nothing in hand to give back.
    if (previous == -1) return;
    arms.weaponCount = inv.counts[(size_t)slot];
    RemoveCarriedItem(slot, inv);
    if (previous == 0) return;
    // A plain weapon with a count left over still goes back, as one piece.
    if (previousCount == 0 || AddCarriedItemCount(previous, previousCount, inv) < 0) AddCarriedItem(previous, inv);
}
