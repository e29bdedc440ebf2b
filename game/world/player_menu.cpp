/*
 * Runs the player's pause menu as a page machine: RunPlayerMenu is called once per frame and
 * dispatches on menu.page, where each "open" page only prepares the cursor or a filtered list and
 * loops round to its running page in the same call. A running page reads that frame's buttons
 * once, moves the cursor or page, draws itself onto the text overlay and menu windows, and returns
 * 1, while Close resets to the status page and returns -1. The three equipment pages share one
 * routine, set up by a row of kEquipPages that names the Arms slot, the filtered list and the
 * equip function. The yes/no, number and code dialogs are run on their own by callers and share
 * menu.dialogCursor.
 */
#include "game/world/player_menu.h"

#include <algorithm>
#include <cstring>

#include "game/actors/actors.h"
#include "game/frame/game_graphics.h"
#include "game/frame/game_input.h"
#include "game/frame/hero_model_view.h"
#include "game/frame/hud.h"
#include "game/frame/sound_lists.h"
#include "game/frame/status_window.h"
#include "game/frame/text_overlay.h"
#include "game/world/effect_numbers.h"
#include "game/world/field_objects.h"
#include "game/world/inventory.h"
#include "game/world/menu_save_entries.h"
#include "game/world/world_services.h"

namespace {
bool Pressed(int b) { return GetGameInput().Pressed(b); }

// Leaves the menu ready to reopen on the status page with the cursor at the top; its -1 differs
// from the 1 every running page returns.
int Close(PlayerMenu &menu)
{
    menu.cursor = 0;
    menu.page = MENU_STATUS_OPEN;
    return -1;
}

// An item with no kind row counts as ITEM_EMPTY, so callers compare kinds without a null check.
int KindOf(int item)
{
    const ItemKind *row = GetItemKind(item);
    return row ? row->kind : ITEM_EMPTY;
}

// What the help window says of an item: nothing for none, a mark until it is identified.
const char *Description(const PlayerMenu &menu, int item)
{
    const ItemKind *row = item != 0 ? GetItemKind(item) : nullptr;
    // The null result for no item makes DrawHelp draw nothing.
    if (!row) return nullptr;
    return ItemIdentifiedCount(*menu.inventory, item) < 1 ? "＊未鑑定＊" : row->description;
}

const char *EquipmentName(const PlayerMenu &menu, int item)
{
    // Item 0 is an empty equipment slot and shows as dashes.
    return item == 0 ? "---" : GetItemDisplayName(item, menu.inventory);
}

void DrawHelp(PlayerMenu &menu, const char *text)
{
    // Text sits 8 px right of and 4 px below the help window's corner; null draws nothing.
    if (text) menu.overlay->AddSjisText(menu.helpWindow.x1 + 8, menu.helpWindow.y1 + 4, text);
}

// The frame shared by the item, status and equipment pages: main and help windows, then the
// header's equipment names and money.
void DrawPageWindows(PlayerMenu &menu)
{
    const Rect &m = menu.mainWindow, &h = menu.helpWindow;
    DrawPlayerMenuWindow(menu, m.x1, m.y1, m.x2, m.y2);
    DrawPlayerMenuWindow(menu, h.x1, h.y1, h.x2, h.y2);
    DrawMenuHeader(menu);
}

void DrawCarriedNames(PlayerMenu &menu)
{
    const Inventory &inv = *menu.inventory;
    const int x = menu.mainWindow.x1, y = menu.mainWindow.y1;
    // One 12-pixel row per carried slot in the main window's right column; empty slots leave a gap
    // so a row always matches its slot index and the cursor row.
    for (int i = 0; i < kCarriedSlots; i++) {
        const int item = inv.ids[(size_t)i];
        if (item == 0) continue;
        menu.overlay->AddText(x + 104, y + 4 + 12 * i, GetItemDisplayName(item, menu.inventory));
        // A counted weapon shows its count plus one, the piece count DiscardSlot's loop also uses:
        // a count of 0 is one piece, 2 is three.
        if (KindOf(item) == ITEM_COUNTED_WEAPON)
            menu.overlay->AddNumber(x + 200, y + 4 + 12 * i, inv.counts[(size_t)i] + 1);
    }
}

// The discarded slot's pieces as pick-ups beside the player, then the slot itself.
void DiscardSlot(PlayerMenu &menu, int slot)
{
    Inventory &inv = *menu.inventory;
    const int item = inv.ids[(size_t)slot];
    // Without a player or field objects no pick-ups are made, but the slot is still emptied below.
    if (menu.player && menu.fieldObjects) {
        const int d = menu.player->direction;
        // Directions 0, 2 and 3 drop the pieces 12 px to the left, any other 12 px to the right, 2
        // px above the player's y.
        const float x = menu.player->x + ((d == 0 || d == 2 || d == 3) ? -12.0f : 12.0f);
        const float y = menu.player->y - 2.0f;
        // counts + 1 pick-ups, e.g. three for a count of 2; the first creation answering below 0
        // stops the loop, and the rest go with the slot.
        for (int i = 0; i <= inv.counts[(size_t)slot]; i++)
            if (menu.fieldObjects->CreateFieldObject(x, y, -1, item, 0, 0, 0, 0, 0, 0) < 0) break;
    }
    RemoveCarriedItem(slot, inv);
    PlayEffectSound(SFX_SPLASH);
}

// group picks the Arms slot, kind filters the carried items into the PlayerMenu array named by
// list, equip puts an item on and answers what it replaced (-1 when refused), and openPage is
// where the page returns after a change.
struct EquipPage {
    int group; // 0 weapon, 1 armour 1, 2 armour 2
    int kind;  // what the list holds
    std::array<int32_t, 8> PlayerMenu::*list;
    int (*equip)(int, Arms &);
    int openPage;
};

// Indexed by group: RunPlayerMenu picks a row with (page − first page) / 2, so each group's page
// constants sit two apart, the running page just after its open page. Both armour rows filter the
// same kind, so their lists hold the same items.
constexpr EquipPage kEquipPages[3] = {
    {0, ITEM_WEAPON, &PlayerMenu::weaponList, EquipWeapon, MENU_WEAPON_OPEN},
    {1, ITEM_ARMOUR, &PlayerMenu::armourList1, EquipArmorSlot1, MENU_ARMOUR1_OPEN},
    {2, ITEM_ARMOUR, &PlayerMenu::armourList2, EquipArmorSlot2, MENU_ARMOUR2_OPEN},
};

// Group 0 is the weapon, 1 the first armour and any other the second; a reference, so TakeOff can
// clear the slot through it.
int &EquippedSlot(Arms &arms, int group) { return group == 0 ? arms.weapon : group == 1 ? arms.armour1 : arms.armour2; }

// An item back into the carried slots: a counted weapon with its count, else one piece.
int ReturnToCarried(Inventory &inv, int item, int count)
{
    // A count of 0 or any other kind goes back as one piece; the add function's -1 is passed on,
    // and TakeOff keeps the item on when it gets it.
    if (count != 0 && KindOf(item) == ITEM_COUNTED_WEAPON) return AddCarriedItemCount(item, count, inv);
    return AddCarriedItem(item, inv);
}

void EquipEntry(PlayerMenu &menu, const EquipPage &p)
{
    Arms &arms = *menu.arms;
    Inventory &inv = *menu.inventory;
    // Cursor row 0 is the take-off row, so list entry r − 1 sits at cursor r; an empty entry does
    // nothing.
    const int item = (menu.*p.list)[(size_t)menu.cursor - 1];
    if (item == 0) return;
    // The old weapon's count is kept before the new weapon's carried count is written into
    // arms.weaponCount below, so the replaced weapon goes back with its own count.
    const int oldCount = arms.weaponCount;
    const int previous = p.equip(item, arms);
    if (previous == -1) return;
    menu.listRow = menu.cursor;
    PlayEffectSound(SFX_EQUIP);
    // The new item leaves the carried slots; for a weapon its carried count moves into
    // arms.weaponCount before the slot is removed.
    const int slot = FindCarriedItem(item, inv);
    if (p.group == 0 && slot >= 0) arms.weaponCount = inv.counts[(size_t)slot];
    if (slot >= 0) RemoveCarriedItem(slot, inv);
    // previous is 0 when the slot was empty, so nothing goes back.
    if (previous != 0) {
        if (p.group == 0 && oldCount != 0) AddCarriedItemCount(previous, oldCount, inv);
        else AddCarriedItem(previous, inv);
    }
    // Going back to the open page refilters the list and sets the cursor to 0, so the equipped
    // item drops out and the replaced one appears.
    menu.page = p.openPage;
}

void TakeOff(PlayerMenu &menu, const EquipPage &p)
{
    Arms &arms = *menu.arms;
    int &slot = EquippedSlot(arms, p.group);
    // The sound plays even when nothing is taken off.
    PlayEffectSound(SFX_REFUSED);
    // Only an occupied slot whose item is taken back into the carried slots is cleared; an armour
    // change then recomputes the armour effects, while a weapon only drops its count.
    if (slot != 0 && ReturnToCarried(*menu.inventory, slot, p.group == 0 ? arms.weaponCount : 0) != -1) {
        slot = 0;
        if (p.group == 0) arms.weaponCount = 0;
        else ApplyArmorEffects(arms);
    }
    // Back to the open page so the list is refiltered with the returned item.
    menu.page = p.openPage;
}

int RunEquipPage(PlayerMenu &menu, const EquipPage &p)
{
    // Down moves only inside the list rows 1–8 (7 becomes 8, 8 stays) and up stops at 1, so row 0
    // is reached only by left or right, which hop between it and the list row remembered in
    // listRow.
    if (Pressed(BUTTON_DOWN)) {
        if (menu.cursor >= 1 && menu.cursor <= 7) menu.cursor++;
    } else if (Pressed(BUTTON_UP)) {
        if (menu.cursor > 1) menu.cursor--;
    } else if (Pressed(BUTTON_LEFT) || Pressed(BUTTON_RIGHT)) {
        if (menu.cursor != 0) {
            menu.listRow = menu.cursor;
            menu.cursor = 0;
        } else {
            menu.cursor = menu.listRow;
        }
    }
    // Jump leaves without any change; shot takes off on row 0 and equips the list row otherwise.
    // The page draws even on the frame it is left.
    if (Pressed(BUTTON_JUMP)) menu.page = MENU_STATUS_OPEN;
    else if (Pressed(BUTTON_SHOT)) menu.cursor == 0 ? TakeOff(menu, p) : EquipEntry(menu, p);
    DrawEquipListPage(menu, p.group);
    return 1;
}

int RunStatusPage(PlayerMenu &menu)
{
    // Rows 0–2 are the three equipment groups and row 3 the event log; left or right switches to
    // the item list.
    if (Pressed(BUTTON_DOWN)) menu.cursor = std::min(menu.cursor + 1, 3);
    else if (Pressed(BUTTON_UP)) menu.cursor = std::max(menu.cursor - 1, 0);
    else if (Pressed(BUTTON_LEFT) || Pressed(BUTTON_RIGHT)) menu.page = MENU_ITEMS_OPEN;
    if (Pressed(BUTTON_JUMP)) return Close(menu);
    if (Pressed(BUTTON_SHOT)) {
        static constexpr int kPages[4] = {MENU_WEAPON_OPEN, MENU_ARMOUR1_OPEN, MENU_ARMOUR2_OPEN, MENU_LOG_OPEN};
        // listRow = 1, so the first left or right on an equipment page moves from the take-off row
        // to the first list row.
        menu.listRow = 1;
        menu.page = kPages[menu.cursor];
    }
    DrawStatusPage(menu);
    return 1;
}

int RunItemList(PlayerMenu &menu)
{
    // Rows 0–7 are the carried slots; itemRow keeps the row across a trip to the status page, and
    // MENU_ITEMS_OPEN restores the cursor from it.
    if (Pressed(BUTTON_DOWN)) menu.cursor = std::min(menu.cursor + 1, 7);
    else if (Pressed(BUTTON_UP)) menu.cursor = std::max(menu.cursor - 1, 0);
    else if (Pressed(BUTTON_LEFT) || Pressed(BUTTON_RIGHT)) {
        menu.itemRow = menu.cursor;
        menu.page = MENU_STATUS_OPEN;
    }
    if (Pressed(BUTTON_JUMP)) return Close(menu);
    if (Pressed(BUTTON_SHOT)) {
        menu.itemRow = menu.cursor;
        // Only an occupied slot opens the use-or-discard choice.
        if (menu.inventory->ids[(size_t)menu.cursor] != 0) menu.page = MENU_USE_OR_DISCARD;
    }
    DrawItemListPage(menu);
    return 1;
}

void BackToItems(PlayerMenu &menu)
{
    menu.choiceRow = 0;
    menu.page = MENU_ITEMS_OPEN;
}

int RunUseOrDiscard(PlayerMenu &menu)
{
    // Two choices that wrap: row 0 uses, row 1 discards.
    if (Pressed(BUTTON_DOWN)) menu.choiceRow = menu.choiceRow >= 1 ? 0 : menu.choiceRow + 1;
    else if (Pressed(BUTTON_UP)) menu.choiceRow = menu.choiceRow <= 0 ? 1 : menu.choiceRow - 1;
    DrawItemListPage(menu);
    DrawUseDiscardWindow(menu);
    const int slot = menu.itemRow;
    if (Pressed(BUTTON_SHOT)) {
        if (menu.choiceRow == 1) {
            DiscardSlot(menu, slot);
            BackToItems(menu);
        } else if (KindOf(menu.inventory->ids[(size_t)slot]) > 2) {
            PlayEffectSound(SFX_REFUSED);
            BackToItems(menu);
        } else {
            // The use itself runs in RunUsing from the next frame.
            menu.page = MENU_USING;
        }
    } else if (Pressed(BUTTON_JUMP)) {
        BackToItems(menu);
    }
    return 1;
}

int RunUsing(PlayerMenu &menu)
{
    // The item's message fills the message box, over the help window: the description would
    // read on under it as one more line of the message.
    DrawItemListPage(menu, false);
    // UseCarriedItem is called again each frame this page stays; -1 also empties the slot, -1 and
    // -2 both return to the list, and any other answer keeps the page.
    const int r = UseCarriedItem(menu.itemRow, *menu.inventory);
    if (r == -1) RemoveCarriedItem(menu.itemRow, *menu.inventory);
    if (r == -1 || r == -2) BackToItems(menu);
    return 1;
}

int RunEventLog(PlayerMenu &menu)
{
    // The cursor runs 0–7, one row per log entry.
    if (Pressed(BUTTON_DOWN)) {
        if (menu.cursor <= 6) menu.cursor++;
    } else if (Pressed(BUTTON_UP)) {
        if (menu.cursor >= 1) menu.cursor--;
    }
    if (Pressed(BUTTON_JUMP)) menu.page = MENU_STATUS_OPEN;
    DrawEventLogPage(menu);
    return 1;
}

// Without a status every flag reads as unset, so every log row stays hidden.
bool FlagSet(const PlayerMenu &menu, int n) { return menu.status && TestStoryFlag(n, *menu.status) == 1; }
} // namespace

// The event log's rows follow the road: each chapter's first flag is set as the hero comes to it
// (the talks, the shop, the box and the crystal; the marks at the woods', the cave's and the master's
// doors; the master's fall), and its text is the furthest the hero has come. Kana, as the talks.
// clang-format off
const EventLogRow EventLogTable[kEventLogRows] = {
    {"AWAKENING", 0, 5, 9, "しらない　へやで　めを　さました。", "むらの　こどもに　おにびの　はなしを　きいた。",
     "ろうじんが　ほらあなの　ぬしの　はなしを\nしてくれた。"},
    // The shop's and the box's flags are set when their screens close, whatever was done there.
    {"THE VILLAGE", 10, 15, 19, "むらの　みせを　のぞいた。", "あずかりばこを　あけた。",
     "いのりのまの　クリスタルに　いのった。"},
    {"WILL-O-WISP", 20, 25, 29, "もりの　おにびが　おくりものを　くれた。", "もりの　おくへ　すすんだ。",
     "もりを　ぬける　みちを　みつけた。"},
    {"THE WOODS", 30, 35, 39, "くらきもりに　はいった。", "おかの　うえに　たどりついた。",
     "もりを　ぬけ、ほらあなの　いりぐちを\nみつけた。"},
    {"THE CAVE", 40, 45, 49, "ぬしの　ほらあなに　はいった。", "ぬしの　ねどこの　とびらに　たどりついた。",
     "ねむっていた　ぬし　ガルドが\nめを　さました。"},
    {"THE MASTER", 50, 55, 59, "ほらあなの　ぬし　ガルドを　たおした。", "おにびが　きえ、ひかりが　もどった。",
     "むらに　へいわが　もどった。"},
    {"HOMEWARD", 60, 65, 69, "かえりみちに　ついた。", "むらの　ひとたちに　むかえられた。", "ながい　よるが　あけた。"},
    {"EPILOGUE", 70, 75, 79, "ふたりは　たびだった。", "あたらしい　みちが　つづいている。", "おわり。"},
};
// clang-format on

PlayerMenu::PlayerMenu()
{
    // Every code character starts as 'A', with a terminator after kCodeLength so the buffer reads
    // as a C string; RunCodeEntry edits it in place.
    std::memset(code, 'A', kCodeLength);
    code[kCodeLength] = '\0';
}

// The buffer itself, so a caller sees and changes the code RunCodeEntry edits.
char *PlayerMenuCode(PlayerMenu &menu) { return menu.code; }

void LoadPlayerMenuImages(PlayerMenu &menu) { LoadMenuWindowImages(menu.window); }

// Packs the matching ids to the front of the list and zeros the rest; the weapon filter also takes
// counted weapons. Answers how many matched.
int FilterCarriedByKind(int kind, std::array<int32_t, 8> &destination, const Inventory &inventory)
{
    destination.fill(0);
    int n = 0;
    for (int i = 0; i < kCarriedSlots; i++) {
        const int item = inventory.ids[(size_t)i];
        if (item == 0) continue;
        const int k = KindOf(item);
        if (k == kind || (kind == ITEM_WEAPON && k == ITEM_COUNTED_WEAPON)) destination[(size_t)n++] = item;
    }
    return n;
}

void ClosePlayerMenu(PlayerMenu &menu) { Close(menu); }

int RunPlayerMenu(PlayerMenu &menu)
{
    // Played once per call, before any page runs.
    PlayMenuButtonSound();
    // Open pages only set state and loop back, so each call ends in exactly one running page's
    // result or Close's -1.
    for (;;) {
        switch (menu.page) {
        case MENU_STATUS_OPEN:
            menu.cursor = 0;
            menu.page = MENU_STATUS;
            continue;
        case MENU_STATUS: return RunStatusPage(menu);
        case MENU_ITEMS_OPEN:
            menu.cursor = menu.itemRow;
            menu.page = MENU_ITEMS;
            continue;
        case MENU_ITEMS: return RunItemList(menu);
        case MENU_USE_OR_DISCARD: return RunUseOrDiscard(menu);
        case MENU_USING: return RunUsing(menu);
        case MENU_WEAPON_OPEN:
        case MENU_ARMOUR1_OPEN:
        case MENU_ARMOUR2_OPEN: {
            // With the groups two pages apart, e.g. MENU_ARMOUR1_OPEN is two past MENU_WEAPON_OPEN
            // and picks row 1.
            const EquipPage &p = kEquipPages[(menu.page - MENU_WEAPON_OPEN) / 2];
            FilterCarriedByKind(p.kind, menu.*p.list, *menu.inventory);
            // The running page of the same group, which the equipment cases below rely on.
            menu.page++;
            menu.cursor = 0;
            continue;
        }
        case MENU_WEAPON:
        case MENU_ARMOUR1:
        case MENU_ARMOUR2: return RunEquipPage(menu, kEquipPages[(menu.page - MENU_WEAPON) / 2]);
        case MENU_LOG_OPEN:
            menu.page = MENU_LOG;
            menu.cursor = 0;
            continue;
        case MENU_LOG: return RunEventLog(menu);
        default: return Close(menu);
        }
    }
}

int RunYesNo(PlayerMenu &menu)
{
    // Two rows that wrap: row 0 answers 1 (yes), row 1 answers -1 (no), and 0 means undecided. An
    // answer puts the cursor back on yes for the next dialog, and the cursor is drawn only while
    // undecided.
    if (Pressed(BUTTON_DOWN)) menu.dialogCursor = menu.dialogCursor >= 1 ? 0 : menu.dialogCursor + 1;
    else if (Pressed(BUTTON_UP)) menu.dialogCursor = menu.dialogCursor <= 0 ? 1 : menu.dialogCursor - 1;
    int result = 0;
    if (Pressed(BUTTON_SHOT)) {
        result = menu.dialogCursor == 0 ? 1 : -1;
        menu.dialogCursor = 0;
    }
    DrawYesNoWindow(menu);
    if (result == 0) DrawMenuCursor(menu.window, 234, 124 + 10 * menu.dialogCursor);
    return result;
}

int RunNumberEntry(PlayerMenu &menu)
{
    int result = -1;
    // Up and down step by 1 and left and right by 10, and the number is floored at 0 after the
    // step; -1 means undecided, shot answers the number and jump answers 0, the same as choosing
    // 0.
    if (Pressed(BUTTON_DOWN)) menu.number++;
    else if (Pressed(BUTTON_UP)) menu.number--;
    else if (Pressed(BUTTON_LEFT)) menu.number -= 10;
    else if (Pressed(BUTTON_RIGHT)) menu.number += 10;
    else if (Pressed(BUTTON_SHOT)) result = menu.number;
    else if (Pressed(BUTTON_JUMP)) result = 0;
    menu.number = std::max(menu.number, 0);
    DrawNumberWindow(menu);
    return result;
}

int RunCodeEntry(PlayerMenu &menu, int length)
{
    // pos −1 is the confirm mark after the characters and 0..n−1 a character; any other value
    // restarts at the mark. With n = 4, left from the mark goes to 3 and right from 3 back to the
    // mark.
    const int n = std::clamp(length, 1, kCodeLength);
    int &pos = menu.dialogCursor;
    if (pos < -1 || pos >= n) pos = -1;
    if (Pressed(BUTTON_LEFT)) {
        pos = pos == -1 ? n - 1 : pos - 1;
        PlayEffectSound(SFX_CURSOR);
    } else if (Pressed(BUTTON_RIGHT)) {
        pos = pos + 1 >= n ? -1 : pos + 1;
        PlayEffectSound(SFX_CURSOR);
    }
    if (pos >= 0 && Pressed(BUTTON_UP)) {
        // Characters cycle through 1–9 and A–Z, skipping the symbols between and '0': up from 'A'
        // gives '9' and from '1' wraps to 'Z'; down from 'Z' wraps to '1' and from '9' gives 'A'.
        int c = menu.code[pos] - 1;
        if (c > '9' && c < 'A') c = '9';
        else if (c < '1') c = 'Z';
        menu.code[pos] = (char)c;
        PlayEffectSound(SFX_EQUIP);
    } else if (pos >= 0 && Pressed(BUTTON_DOWN)) {
        int c = menu.code[pos] + 1;
        if (c > 'Z') c = '1';
        else if (c > '9' && c < 'A') c = 'A';
        menu.code[pos] = (char)c;
        PlayEffectSound(SFX_EQUIP);
    }
    int result = 0;
    // Shot counts only on the confirm mark; pos goes to 0 so the next entry starts on the first
    // character.
    if (pos == -1 && Pressed(BUTTON_SHOT)) {
        PlayEffectSound(SFX_CODE_ENTERED);
        pos = 0;
        result = 1;
    }
    DrawCodeEntry(menu, n);
    return result;
}

void DrawPlayerMenuWindow(PlayerMenu &menu, int x1, int y1, int x2, int y2)
{
    // A zero-width or zero-height window draws nothing, which also keeps the divisions below off
    // zero.
    if (x2 == x1 || y2 == y1) return;
    // The offsets are kept as the window scratch but not drawn with.
    menu.window.scratch[0] = (int)((float)x1 / (float)(x2 - x1));
    menu.window.scratch[1] = (int)((float)y1 / (float)(y2 - y1));
    menu.window.scratch[2] = 0;
    GameGraphics().drawGraphStretched(x1, y1, x2, y2, menu.window.windowFill, 1);
}

void DrawMenuHeader(PlayerMenu &menu)
{
    TextOverlay &o = *menu.overlay;
    const Arms &arms = *menu.arms;
    const int x = menu.mainWindow.x1, y = menu.mainWindow.y1;
    // The left column of the main window: each equipment label has its item's name one line under
    // it, and money comes last.
    o.AddText(x + 8, y + 4, "NAME:VEDAZ");
    o.AddText(x + 8, y + 20, "AT.");
    o.AddText(x + 8, y + 30, EquipmentName(menu, arms.weapon));
    o.AddText(x + 8, y + 42, "A1.");
    o.AddText(x + 8, y + 52, EquipmentName(menu, arms.armour1));
    o.AddText(x + 8, y + 64, "A2.");
    o.AddText(x + 8, y + 74, EquipmentName(menu, arms.armour2));
    o.AddText(x + 8, y + 86, "\\");
    o.AddNumber(x + 60, y + 86, menu.inventory->money);
}

void DrawItemListPage(PlayerMenu &menu, bool withHelp)
{
    DrawPageWindows(menu);
    DrawCarriedNames(menu);
    // The clamp keeps the description read inside the carried slots for any cursor value.
    if (withHelp)
        DrawHelp(menu, Description(menu, menu.inventory->ids[(size_t)std::clamp(menu.cursor, 0, kCarriedSlots - 1)]));
    DrawMenuCursor(menu.window, 181, 7 + 12 * menu.cursor);
}

void DrawStatusPage(PlayerMenu &menu)
{
    DrawPageWindows(menu);
    DrawCarriedNames(menu);
    // Rows 0–2 describe the equipped item; the log row has no help.
    if (menu.cursor <= 2) DrawHelp(menu, Description(menu, EquippedSlot(*menu.arms, menu.cursor)));
    DrawMenuCursor(menu.window, 86, 23 + 22 * menu.cursor);
}

void DrawEquipListPage(PlayerMenu &menu, int group)
{
    DrawPageWindows(menu);
    const std::array<int32_t, 8> &list = menu.*kEquipPages[group].list;
    const Inventory &inv = *menu.inventory;
    const int x = menu.mainWindow.x1, y = menu.mainWindow.y1;
    for (int i = 0; i < 8; i++) {
        const int item = list[(size_t)i];
        if (item == 0) continue;
        menu.overlay->AddText(x + 104, y + 4 + 12 * i, GetItemDisplayName(item, menu.inventory));
        // A count is shown only when the item's carried slot has one above 0, plus one as in
        // DrawCarriedNames.
        const int slot = FindCarriedItem(item, inv);
        if (slot >= 0 && inv.counts[(size_t)slot] != 0)
            menu.overlay->AddNumber(x + 200, y + 4 + 12 * i, inv.counts[(size_t)slot] + 1);
    }
    // Row 0's help is the take-off line; list rows read entry cursor − 1, clamped to 0–7.
    if (menu.cursor == 0) DrawHelp(menu, "アイテムを外します");
    else DrawHelp(menu, Description(menu, list[(size_t)std::clamp(menu.cursor - 1, 0, 7)]));
    // A mark from the cursor sheet on the status row of the open group, drawn whichever row the
    // cursor is on.
    GameGraphics().drawGraphPart(86, 23 + 22 * group, 32, 0, 8, 8, menu.window.cursorSheet, 1, 0);
    if (menu.cursor == 0) DrawMenuCursor(menu.window, 83, 23 + 22 * group);
    else DrawMenuCursor(menu.window, 181, 12 * menu.cursor - 5);
}

void DrawEventLogPage(PlayerMenu &menu)
{
    // The hero model is updated only while either armour slot holds item 4.
    if (menu.heroView && (menu.arms->armour1 == 4 || menu.arms->armour2 == 4))
        UpdateHeroModel(*menu.heroView, GetGameInput());
    DrawPlayerMenuWindow(menu, 95, 5, 310, 130);
    // A row's title shows once its first flag is set; until then a bar of '=' hides it.
    for (int i = 0; i < kEventLogRows; i++)
        menu.overlay->AddText(103, 9 + 12 * i,
                              FlagSet(menu, EventLogTable[i].flag1) ? EventLogTable[i].title
                                                                    : "========================");
    const EventLogRow &row = EventLogTable[std::clamp(menu.cursor, 0, kEventLogRows - 1)];
    // The not-yet text while the first flag is unset, else the furthest stage reached: third
    // flag's text, then second's, then first's.
    const char *text = !FlagSet(menu, row.flag1)  ? "（未発生）"
                       : FlagSet(menu, row.flag3) ? row.text3
                       : FlagSet(menu, row.flag2) ? row.text2
                                                  : row.text1;
    // Called on every frame the log is drawn.
    if (menu.messageBox) ShowMessageAndWait(*menu.messageBox, text);
    DrawMenuCursor(menu.window, 85, 7 + 12 * menu.cursor);
}

void DrawUseDiscardWindow(PlayerMenu &menu)
{
    // The same box as the yes/no and number windows; the cursor sits 10 px lower per choice row,
    // as in RunYesNo.
    DrawPlayerMenuWindow(menu, 245, 112, 315, 148);
    menu.overlay->AddText(253, 126, "ﾂｶｳ");
    menu.overlay->AddText(253, 136, "ｽﾃﾙ");
    DrawMenuCursor(menu.window, 234, 124 + 10 * menu.choiceRow);
}

void DrawYesNoWindow(PlayerMenu &menu)
{
    menu.overlay->AddSjisText(267, 150, "コマンド？");
    DrawPlayerMenuWindow(menu, 245, 112, 315, 148);
    menu.overlay->AddText(253, 126, "YES");
    menu.overlay->AddText(253, 136, "NO");
}

void DrawNumberWindow(PlayerMenu &menu)
{
    DrawPlayerMenuWindow(menu, 245, 112, 315, 148);
    menu.overlay->AddText(253, 126, "ｵﾌﾞｼﾞｴ?");
    // The number window shows menu.number + 2, not the value RunNumberEntry answers.
    menu.overlay->AddNumber(283, 136, menu.number + 2);
}

void DrawCodeEntry(PlayerMenu &menu, int length)
{
    const int n = std::clamp(length, 1, kCodeLength);
    DrawPlayerMenuWindow(menu, 15, 135, 305, 148);
    for (int i = 0; i < n; i++) {
        const char c[2] = {menu.code[i], '\0'};
        // The character under the cursor is drawn one pixel higher; the '*' at the right edge
        // marks the confirm position when pos is -1.
        menu.overlay->AddText(20 + 10 * i, i == menu.dialogCursor ? 136 : 137, c);
    }
    if (menu.dialogCursor == -1) menu.overlay->AddText(292, 137, "*");
}
