// One row of the item table: what every item id (0..299) is. The table itself is the item
// module's (item_kinds.cpp, read through GetItemKind); the actors read rows through the world
// seam (WorldServices().itemKind).
#pragma once

#include <cstdint>

constexpr int kItemKindCount = 300;

// Item kinds.
enum ItemKindCode {
    ITEM_PLAIN = 0,    // usable or plain
    ITEM_EMPTY = 1,    // row 0 only
    ITEM_STACKING = 2, // stacks in one slot (no row has it)
    ITEM_WEAPON = 3,
    ITEM_ARMOUR = 4,
    ITEM_COUNTED_WEAPON = 6, // a weapon used up by its count (thrown or stacking); stacks too
};

// Use codes of the plain items: what using one does (UseCarriedItem) and says.
enum ItemUse {
    ITEM_USE_FLAG_VIEW = 1,    // shows the story flags
    ITEM_USE_SPICE = 2,        // eaten: heals HP
    ITEM_USE_MEDICINE = 3,     // heals HP
    ITEM_USE_MP = 4,           // refills MP
    ITEM_USE_FOOD = 5,         // heals HP; a drink when the second value is 1
    ITEM_USE_RAISE_HP = 6,     // raises the HP maximum
    ITEM_USE_RAISE_MP = 7,     // raises the MP maximum
    ITEM_USE_CALMING_PILL = 8, // sets the first status timer
    ITEM_USE_ARROW = 9,        // kept for the bow
    ITEM_USE_LETTER = 10,      // the documents: read only
    ITEM_USE_RECORD_1 = 11,
    ITEM_USE_RECORD_2 = 12,
    ITEM_USE_RECORD_3 = 13,
    ITEM_USE_REPORT = 14,
    ITEM_USE_POWER_DRINK = 15, // adds to the second status timer
};

struct ItemKind {
    int32_t use = 0;                   // use code; a weapon's firing pattern; an armour's effect code
    const char *name = "";             // Shift-JIS, half-width
    const char *unidentifiedName = ""; // shown while the item is unidentified
    int32_t kind = 0;                  // ItemKindCode
    int32_t power = 0;                 // amount of a use; an armour's value; a weapon's damage
    int32_t secondValue = 0;           // ITEM_USE_FOOD: 1 a drink; a weapon's MP cost
    int32_t thirdValue = 0;            // a weapon's cooldown in frames
    const char *description = "";      // full-width, one line of the lists' help window
    int32_t handClass = 0;             // the weapon's drawing class (in hand and its HUD icon)
    int32_t price = 0;
};

// Kinds 2 and 6 share a slot with a count.
inline bool IsStackingKind(int kind) { return kind == ITEM_STACKING || kind == ITEM_COUNTED_WEAPON; }
