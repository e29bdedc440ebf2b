// The equipment record: start values, the shot list, the equip calls and the armour's effects on
// the player.
#include "game/actors/arms.h"

#include <cmath>

#include "game/actors/player.h"
#include "game/world/world_services.h"

// The shot head and tail come back null, so the list must already be empty (FreeShotList) before
// this call. The sibling pointers and the three sheet handles carry over, and every other field
// takes its default.
void InitArms(Arms &arms)
{
    Arms fresh;
    // Assigning through the base reference copies only the ArmsLinks pointers into the fresh
    // record.
    static_cast<ArmsLinks &>(fresh) = arms;
    fresh.shotSheet = arms.shotSheet;
    fresh.iconSheet = arms.iconSheet;
    fresh.handSheet = arms.handSheet;
    arms = fresh;
}

// ---- the shot list ----

void FreeShotList(Arms &arms)
{
    // Each node's next is read before the node is deleted, because the node cannot be read once it
    // is freed.
    ShotNode *node = arms.shotHead;
    while (node) {
        ShotNode *next = node->next;
        delete node;
        node = next;
    }
    arms.shotHead = arms.shotTail = nullptr;
}

void AppendShotNode(Arms &arms, ShotNode *node)
{
    // When the tail is null the list is empty, so the node becomes both head and tail.
    node->prev = arms.shotTail;
    node->next = nullptr;
    if (arms.shotTail) arms.shotTail->next = node;
    else arms.shotHead = node;
    arms.shotTail = node;
}

// The node after the removed one is returned, so a loop such as RemoveShotsOffMap can go on
// walking from it.
ShotNode *RemoveShotNode(ShotNode *node, Arms &arms)
{
    ShotNode *next = node->next;
    if (node->prev) node->prev->next = next;
    else arms.shotHead = next;
    if (next) next->prev = node->prev;
    else arms.shotTail = node->prev;
    delete node;
    return next;
}

// ---- equipment ----

namespace {

// Armour effect codes.
enum ArmourCode {
    ARMOUR_COSTUME = 1,
    ARMOUR_AIR_JUMPS = 2,
    ARMOUR_LIFE_BARS = 3,
    ARMOUR_MAP_MARKS = 4,
    ARMOUR_DEFENCE_AT_LEAST = 5,
    ARMOUR_DEFENCE = 6, // also cursed: it cannot be taken off
    ARMOUR_DAMAGE_FACTOR = 7,
    ARMOUR_DASH = 8,
};

// An unknown item gives -1, which matches no item kind.
int ItemKindOf(int item)
{
    const ItemKind *row = WorldServices().itemKind(item);
    return row ? row->kind : -1;
}

// Only armour is accepted, and a slot that holds ARMOUR_DEFENCE armour is never replaced. After a
// change, the effects of both slots are derived again.
int EquipArmorSlot(int item, int &slot, Arms &arms)
{
    const WorldServiceCalls &w = WorldServices();
    const ItemKind *row = w.itemKind(item);
    if (!row || row->kind != ITEM_ARMOUR) return -1;
    const ItemKind *worn = w.itemKind(slot);
    if (worn && worn->use == ARMOUR_DEFENCE) return -1;
    int previous = slot;
    slot = item;
    ApplyArmorEffects(arms);
    return previous;
}

// The player's modifiers are reset first (ApplyArmorEffects), so two slots combine. Both
// DAMAGE_FACTOR items multiply, 2 and 3 giving 6, with 0 read as unset. DASH adds.
void ApplyArmour(int item, Player &p)
{
    const ItemKind *row = WorldServices().itemKind(item);
    if (!row) return;
    int v = row->power;
    switch (row->use) {
    case ARMOUR_COSTUME: p.costume = v; break;
    case ARMOUR_AIR_JUMPS:
        p.extraAirJumps = v;
        p.airJumpsLeft = 0;
        break;
    case ARMOUR_LIFE_BARS: p.abilityFlags |= 0x01; break;
    case ARMOUR_MAP_MARKS: p.abilityFlags |= 0x10; break;
    case ARMOUR_DEFENCE_AT_LEAST:
        // A negative defence is left alone. A defence of 2 with power 5 becomes 5, and a defence
        // of 7 stays 7.
        if (p.defence < v && p.defence >= 0) p.defence = v;
        break;
    case ARMOUR_DEFENCE: p.defence = v; break;
    case ARMOUR_DAMAGE_FACTOR: p.damageFactor = p.damageFactor == 0 ? v : p.damageFactor * v; break;
    case ARMOUR_DASH: p.dashSpeed += v; break;
    default: break;
    }
}

} // namespace

int EquipWeapon(int item, Arms &arms)
{
    int kind = ItemKindOf(item);
    if (kind != ITEM_WEAPON && kind != ITEM_COUNTED_WEAPON) return -1;
    int previous = arms.weapon;
    arms.weapon = item;
    return previous;
}

int EquipArmorSlot1(int item, Arms &arms) { return EquipArmorSlot(item, arms.armour1, arms); }

int EquipArmorSlot2(int item, Arms &arms) { return EquipArmorSlot(item, arms.armour2, arms); }

// A counted weapon or a second weapon is sent to armour slot 1, which refuses it and returns -1.
// While slot 1 is empty, slot 2 is never tried.
int AutoEquipItem(int item, Arms &arms)
{
    if (arms.weapon == 0 && ItemKindOf(item) == ITEM_WEAPON) {
        EquipWeapon(item, arms);
        return 0;
    }
    if (arms.armour1 == 0) return EquipArmorSlot1(item, arms);
    if (arms.armour2 == 0) return EquipArmorSlot2(item, arms);
    return -1;
}

// The applied ids are recorded even when there is no player. Slot 2 is applied last, so its
// ARMOUR_DEFENCE overrides slot 1's value.
void ApplyArmorEffects(Arms &arms)
{
    arms.appliedArmour1 = arms.armour1;
    arms.appliedArmour2 = arms.armour2;
    if (!arms.player) return;
    Player &p = *arms.player;
    p.costume = 0;
    p.abilityFlags = 0;
    p.extraAirJumps = 0;
    p.airJumpsLeft = 0;
    p.defence = 0;
    p.damageFactor = 0;
    p.dashSpeed = 0;
    ApplyArmour(arms.armour1, p);
    ApplyArmour(arms.armour2, p);
}

const char *GetItemDisplayName(int item, Inventory *inventory)
{
    const WorldServiceCalls &w = WorldServices();
    const ItemKind *row = w.itemKind(item);
    if (!row) return "";
    return w.identifiedCount(inventory, item) >= 1 ? row->name : row->unidentifiedName;
}

int SetShotBodyVelocity(Arms &arms, int bodyId, float vx, float vy)
{
    // With a hold of 3, three calls return 2, 1 and 0, and only the fourth call sets the velocity.
    if (arms.velocityHold > 0) return --arms.velocityHold;
    // The cast to int truncates toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
    return WorldServices().setBodyVelocityById(bodyId, (float)(int)vx, (float)(int)vy, arms.physics);
}

void ComputeAimAtPlayer(const Arms &arms, float x, float y, float speed, float *vx, float *vy)
{
    // Without a player, the shot aims at the origin.
    float px = arms.player ? arms.player->x : 0, py = arms.player ? arms.player->y : 0;
    float a = std::atan2(py - y, px - x);
    *vx = speed * std::cos(a);
    *vy = speed * std::sin(a);
}
