/*
 * Manages the carried-item slots, money and the player's HP, MP and their maxima. Each slot holds
 * an id and a count; a stacking item's count is the copies beyond the first, so a new slot starts
 * at 0, and removal counts down until the count would pass below 0, then clears the slot and
 * shifts the later slots down. AddCarriedItem puts a stacking item on the equipped weapon's count
 * when the arms record holds it, else on its slot, else in a new one. UseCarriedItem shows the
 * item's message and waits, then applies the effect only if SHOT is pressed.
 */
#include "game/world/inventory.h"

#include <cstdint>

#include "game/actors/arms.h"
#include "game/frame/game_graphics.h"
#include "game/frame/game_input.h"
#include "game/frame/game_random.h"
#include "game/frame/hud.h"
#include "game/frame/sound_lists.h"
#include "game/frame/status_window.h"
#include "game/world/effect_numbers.h"
#include "game/world/world_services.h"

namespace {

constexpr int kMaxRaised = 999; // a use raises a maximum no further

// Unknown ids give -1, which AddCarriedItem refuses.
int KindOf(int item)
{
    const ItemKind *row = GetItemKind(item);
    return row ? row->kind : -1;
}

int FirstEmptySlot(const Inventory &inventory)
{
    for (int i = 0; i < kCarriedSlots; i++)
        if (inventory.ids[i] == 0) return i;
    return -1;
}

int PutInFirstEmptySlot(int item, int count, Inventory &inventory)
{
    // Returns the slot index, or -1 when all kCarriedSlots are taken.
    int slot = FirstEmptySlot(inventory);
    if (slot < 0) return -1;
    inventory.ids[slot] = item;
    inventory.counts[slot] = count;
    return slot;
}

void ClearSlot(int slot, Inventory &inventory)
{
    inventory.ids[slot] = 0;
    inventory.counts[slot] = 0;
    // Compacting at once keeps the filled slots contiguous, which FindCarriedWeapon relies on by
    // stopping at the first empty id.
    CompactCarriedItems(inventory);
}

// The item's use message (they name the hero).
const char *UseMessage(const ItemKind &row)
{
    switch (row.use) {
    case ITEM_USE_FLAG_VIEW: return "現在のフラグを確認します";
    case ITEM_USE_SPICE: return "ヴェダズは　それを　たべた。\nぴりっと　からくて　おいしい！";
    case ITEM_USE_MEDICINE: return "ヴェダズの　ＨＰが　かいふくした！";
    case ITEM_USE_MP: return "ヴェダズは　ＭＰを　ほじゅうした！";
    case ITEM_USE_FOOD:
        return row.secondValue == 1 ? "ヴェダズは　それを　のんだ。\nのどが　うるおった。"
                                    : "ヴェダズは　それを　たべた。\nおなかが　ふくれた。";
    case ITEM_USE_RAISE_HP: return "ヴェダズの　さいだいＨＰが　あがった！";
    case ITEM_USE_RAISE_MP: return "ヴェダズの　さいだいＭＰが　あがった！";
    case ITEM_USE_CALMING_PILL: return "ヴェダズは　じょうざいを　のんだ。\nこころが　おちついた。";
    case ITEM_USE_ARROW: return "ヴェダズは　やを　てに　とった。\nゆみが　あれば　うてそうだ。";
    case ITEM_USE_LETTER:
        return "「ヴェダズへ。　ほらあなの　ぬしが\nめざめたら　むらの　ろうじんを\nたずねなさい。　ばばより」";
    case ITEM_USE_RECORD_1:
        return "ふるい　きろく　その１。\n「ほらあなの　ぬし　ガルドは\nひゃくねんに　いちど　めざめる」";
    case ITEM_USE_RECORD_2: return "ふるい　きろく　その２。\n「あおい　たまが　ふういんを　とく」";
    case ITEM_USE_RECORD_3: return "ふるい　きろく　その３。\n「ぬしを　しずめた　ものは\nながい　よるを　おわらせる」";
    case ITEM_USE_REPORT:
        return "ほうこくしょ。\n「もりの　いきものが　ふえている。\nげんいんは　ほらあなに　あるらしい」";
    case ITEM_USE_POWER_DRINK: return "ヴェダズは　くすりを　のんだ。\nなんでも　できる　きが　してきた！";
    default: return "ヴェダズは　つかってみた。\nしかし　なにも　おこらなかった。";
    }
}

int Raise(int maximum, int by)
{
    int64_t v = (int64_t)maximum + by;
    // Summed in 64 bits so a large bonus cannot wrap before the cap: a maximum of 995 raised by 8
    // gives 999.
    return v > kMaxRaised ? kMaxRaised : (int)v;
}

} // namespace

int MaximumRise(int power)
{
    // Remainder 0 becomes 1, so power 5 yields 1..4 with 1 twice as likely; power 0 or below gives
    // 1 without a modulo by zero.
    if (power <= 0) return 1;
    int r = GameRand() % power;
    return r == 0 ? 1 : r;
}

void LoadInventorySheet(Inventory &inventory)
{
    inventory.sheet = GameGraphics().openImageAsGraph("DataForWork\\cursor.bmp", 0);
}

void AddPlayerHp(StatusWindow &status, int amount)
{
    int64_t v = (int64_t)status.hp + amount;
    // HP never drops below 1 this way: hp 3 with -10 ends at 1, and hp 18 with +10 under a maximum
    // of 20 ends at 20.
    if (v >= status.hpMax) v = status.hpMax;
    if (v <= 0) v = 1;
    status.hp = (int)v;
}

int AddPlayerMp(StatusWindow &status, int amount)
{
    int64_t v = (int64_t)status.mp + amount;
    // A cost larger than the MP held is refused: mp 4 with -5 returns -1 and leaves mp at 4.
    if (v < 0) return -1;
    if (v >= status.mpMax) v = status.mpMax;
    status.mp = (int)v;
    return status.mp;
}

void AddMoney(Inventory &inventory, int amount)
{
    // Held within the counter's range however much is picked up; a loss does not make a debt, nor
    // deepen one a loaded game brought.
    int64_t v = (int64_t)inventory.money + amount;
    const int64_t floor = inventory.money < 0 ? inventory.money : 0;
    if (v > INT32_MAX) v = INT32_MAX;
    // Money 10 losing 30 ends at 0; a loaded -5 losing 10 stays at -5.
    if (v < floor) v = floor;
    inventory.money = (int32_t)v;
}

int FindCarriedWeapon(const Inventory &inventory)
{
    // Stops at the first empty id, trusting compaction; the first weapon or counted weapon found
    // wins.
    for (int i = 0; i < kCarriedSlots && inventory.ids[i] != 0; i++) {
        int kind = KindOf(inventory.ids[i]);
        if (kind == ITEM_WEAPON || kind == ITEM_COUNTED_WEAPON) return i;
    }
    return -1;
}

int FindCarriedItem(int item, const Inventory &inventory)
{
    for (int i = 0; i < kCarriedSlots; i++)
        if (inventory.ids[i] == item) return i;
    return -1;
}

int AddCarriedItem(int item, Inventory &inventory)
{
    int kind = KindOf(item);
    // Unknown ids and kinds past ITEM_COUNTED_WEAPON are refused with -1.
    if (kind < 0 || kind > ITEM_COUNTED_WEAPON) return -1;
    if (!IsStackingKind(kind)) return PutInFirstEmptySlot(item, 0, inventory);
    // An equipped copy takes the stack first, its count on the arms record rising up to
    // kStackLimit. The stacking paths return the item id, the new-slot paths the slot index.
    if (inventory.arms && inventory.arms->weapon == item) {
        if (inventory.arms->weaponCount >= kStackLimit) return -1;
        inventory.arms->weaponCount++;
        return item;
    }
    int slot = FindCarriedItem(item, inventory);
    if (slot >= 0) {
        if (inventory.counts[slot] >= kStackLimit) return -1;
        inventory.counts[slot]++;
        return item;
    }
    return PutInFirstEmptySlot(item, 0, inventory);
}

int AddCarriedItemCount(int item, int n, Inventory &inventory)
{
    if (!IsStackingKind(KindOf(item))) return -1;
    int slot = FindCarriedItem(item, inventory);
    if (slot >= 0) {
        // Adds n to an existing slot, or opens a new slot whose count is n; either way the slot
        // index is returned.
        inventory.counts[slot] += n;
        return slot;
    }
    return PutInFirstEmptySlot(item, n, inventory);
}

void RemoveCarriedItem(int slot, Inventory &inventory)
{
    if (slot < 0 || slot >= kCarriedSlots) return;
    // Only ITEM_STACKING counts down here: a count of 2 becomes 1 and the slot stays, while a
    // count of 0 goes to -1 and the slot is cleared.
    if (KindOf(inventory.ids[slot]) == ITEM_STACKING && --inventory.counts[slot] >= 0) return;
    ClearSlot(slot, inventory);
}

void RemoveOneCarriedItem(int slot, Inventory &inventory)
{
    if (slot < 0 || slot >= kCarriedSlots) return;
    // Counts down for every stacking kind, not only ITEM_STACKING; otherwise as RemoveCarriedItem.
    if (IsStackingKind(KindOf(inventory.ids[slot])) && --inventory.counts[slot] >= 0) return;
    ClearSlot(slot, inventory);
}

void CompactCarriedItems(Inventory &inventory)
{
    bool gap = false;
    // Each slot from the first empty one on takes its right neighbour's contents, a shift of one:
    // [A, 0, B, C] becomes [A, B, C, 0].
    for (int i = 0; i < kCarriedSlots - 1; i++) {
        if (inventory.ids[i] == 0) gap = true;
        if (gap) {
            inventory.ids[i] = inventory.ids[i + 1];
            inventory.counts[i] = inventory.counts[i + 1];
        }
    }
    if (gap) {
        inventory.ids[kCarriedSlots - 1] = 0;
        inventory.counts[kCarriedSlots - 1] = 0;
    }
}

int CountPlainCarriedItems(const Inventory &inventory)
{
    // Any equipped weapon or armour gives -1, as does any carried id other than 122, 123 or 128;
    // otherwise the result is how many slots hold those ids.
    if (inventory.arms && (inventory.arms->weapon != 0 || inventory.arms->armour1 != 0 || inventory.arms->armour2 != 0))
        return -1;
    int n = 0;
    for (int id : inventory.ids) {
        if (id == 122 || id == 123 || id == 128) n++;
        else if (id != 0) return -1;
    }
    return n;
}

int UseCarriedItem(int slot, Inventory &inventory)
{
    if (slot < 0 || slot >= kCarriedSlots) return -2;
    const ItemKind *row = GetItemKind(inventory.ids[slot]);
    if (!row) return -2;
    if (inventory.messageBox) ShowMessageAndWait(*inventory.messageBox, UseMessage(*row));
    if (row->use == ITEM_USE_FLAG_VIEW) DrawStoryFlagGrid(inventory);
    // Return codes: -2 for a bad slot, an unknown id or an item with no effect; 1 when SHOT was
    // not pressed and nothing changed; -1 when the effect was applied.
    if (!GetGameInput().Pressed(BUTTON_SHOT)) return 1;

    StatusWindow *s = inventory.status;
    switch (row->use) {
    case ITEM_USE_FLAG_VIEW: return -1;
    case ITEM_USE_SPICE:
        if (s) AddPlayerHp(*s, row->power);
        PlayEffectSound(SFX_DRUG);
        return -1;
    case ITEM_USE_MEDICINE:
        if (s) AddPlayerHp(*s, row->power);
        PlayEffectSound(SFX_HEAL);
        return -1;
    case ITEM_USE_MP:
        if (s) AddPlayerMp(*s, row->power);
        PlayEffectSound(SFX_MP);
        return -1;
    case ITEM_USE_FOOD:
        if (s) AddPlayerHp(*s, row->power);
        PlayEffectSound(row->secondValue == 1 ? SFX_EAT_BETTER : SFX_EAT);
        return -1;
    case ITEM_USE_RAISE_HP:
        // With power 5 a use raises hpMax by 1..4, capped at 999; the MP case adds 5 more, so
        // 6..9.
        if (s) s->hpMax = Raise(s->hpMax, MaximumRise(row->power));
        PlayEffectSound(SFX_HEAL);
        return -1;
    case ITEM_USE_RAISE_MP:
        if (s) s->mpMax = Raise(s->mpMax, MaximumRise(row->power) + 5);
        PlayEffectSound(SFX_MP);
        return -1;
    case ITEM_USE_CALMING_PILL:
        // The calming pill sets its timer outright, while the power drink adds to the running one.
        if (s) s->timers[0] = row->power;
        PlayEffectSound(SFX_TIMER);
        return -1;
    case ITEM_USE_POWER_DRINK:
        if (s) s->timers[1] += row->power;
        PlayEffectSound(SFX_TIMER);
        return -1;
    default: // an arrow, the documents and the rest stay
        return -2;
    }
}

void DrawStoryFlagGrid(Inventory &inventory)
{
    if (!inventory.status) return;
    GameGraphicsCalls &g = GameGraphics();
    const int sheet = inventory.sheet;
    auto cell = [&](int x, int y, int sx, int sy) { g.drawGraphPart(x, y, sx, sy, 8, 8, sheet, 1, 0); };
    // Two blocks: bytes 0..19 from x 8, bytes 20..31 from x 116; a header of the eight bit numbers.
    struct Block {
        int left, first, last;
    };
    for (const Block &b : {Block{8, 0, 19}, Block{116, 20, 31}}) {
        for (int i = 0; i < 8; i++) cell(b.left + 12 + 12 * i, 10, 8 * i, 80);
        for (int byte = b.first; byte <= b.last; byte++) {
            // Byte 23 is row 3 of the second block: it is drawn at y 54 with label cell 24, and
            // its bit 5 at x 116 + 12 + 60 = 188.
            int row = byte - b.first, y = 30 + 8 * row;
            cell(b.left, y, 8 * (row % 10), 88);
            uint8_t bits = inventory.status->storyFlags[(size_t)byte];
            for (int bit = 0; bit < 8; bit++)
                if (bits & (1u << bit)) cell(b.left + 12 + 12 * bit, y, 88, 0);
        }
    }
}

int ItemIdentifiedCount(const Inventory &inventory, int item)
{
    // Ids outside the stock table read as 0.
    return item >= 0 && item < kItemKindCount ? inventory.stock[(size_t)item] : 0;
}
