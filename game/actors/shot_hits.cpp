// The shot hit pass: shots break breakable blocks, hurt enemies (with their drops and damage
// numbers) and hurt the player, who is then safe for the contact countdown.
#include "game/actors/actors.h"
#include "game/actors/actor_map.h"
#include "game/actors/combat.h"
#include "game/actors/shot_kinds.h"
#include "game/frame/game_random.h"
#include "game/frame/status_window.h"
#include "game/world/effect_numbers.h"
#include "game/world/field_object_kinds.h"
#include "game/world/world_services.h"

namespace {

constexpr int kBreakableAttribute = 10;
constexpr int kDropCap = 50;
constexpr int kCoinWeapon = 127;

// At most one cell breaks per shot per pass: the corners are tested in order and the first
// breakable one returns. A probe shot reaches that cell without breaking it, yet still stops if
// stopsAtWalls is 1.
void BreakBlock(PlayerContact &c, ShotNode &s, WorldServiceCalls &w)
{
    const int hw = (int)s.hitHalfWidth, hh = (int)s.hitHalfHeight;
    const int corners[4][2] = {{hw, -hh}, {-hw, -hh}, {hw, hh}, {-hw, hh}};
    for (const auto &d : corners) {
        MapPoint p = MapPointAt(c.grid, s.x + d[0], s.y + d[1]);
        if (!p.inside || CellAttribute(p.cell) != kBreakableAttribute) continue;
        if (s.behaviour != SHOT_PROBE) {
            w.playEffectSound(SFX_BREAK);
            for (int i = 0; i < 4; i++) w.spawnEffect(c.effects, s.x, s.y, FX_SMOKE);
            w.spawnEffect(c.effects, s.x + 10, s.y + 20, FX_DUST);
            // The mask keeps the cell's top and bottom bytes and clears the two middle ones.
            SetCellAt(*c.grid, p.column, p.row, p.cell & 0xFF0000FFu);
            w.destroyCellBody(c.arms ? c.arms->physics : nullptr, p.column, p.row);
        }
        if (s.stopsAtWalls == 1) s.hit = 1;
        return;
    }
}

// With the coin weapon, three junk objects fly up-left, up and up-right. Otherwise an item drops
// from dropRow with a one-in-dropChance chance, else a coin; the caller rules out a dropChance of
// 0.
void Drop(PlayerContact &c, const EnemyNode &e, WorldServiceCalls &w)
{
    if (c.arms && c.arms->weapon == kCoinWeapon) {
        const float v[3][2] = {{-2, -2}, {0, -2}, {2, -2}};
        for (int i = 0; i < 3; i++) w.createFieldObject(e.x, e.y, OBJECT_JUNK + i, 0, v[i][0], v[i][1], 0, 0, 0, 0);
    } else if (GameRand() % e.dropChance == 0) {
        w.spawnItemDrop(c.fieldObjects, e.dropRow, e.x, e.y);
    } else {
        w.createFieldObject(e.x, e.y, OBJECT_COIN, 0, 0, 0, 0, 0, 0, 0);
    }
}

void HitEnemies(PlayerContact &c, ShotNode &s, WorldServiceCalls &w)
{
    const int factor = c.player ? c.player->damageFactor : 0;
    // The loop stops once the shot is no longer harmful. An enemy can be hit only while hitShake
    // is 0 or 15, or 200 on a boss.
    for (EnemyNode *e = c.enemies->head; e && s.harmful != 0; e = e->next) {
        if (!BoxesOverlap(s.x, s.y, s.hitHalfWidth, s.hitHalfHeight, e->x, e->y, e->halfWidth, e->halfHeight)) continue;
        if (!(e->hitShake == 0 || e->hitShake == 15 || (e->hitShake == 200 && e->boss))) continue;
        if (e->noDeath != 0) continue;
        e->hit = 1;
        e->alerted = 1;
        s.hit = 1;
        // A nonzero factor multiplies the damage (3 × 2 = 6). A negative result raises hp, but
        // never above maxHp.
        const int d = factor != 0 ? s.damage * factor : s.damage;
        e->hp -= d;
        if (e->hp > e->maxHp) e->hp = e->maxHp;
        w.playEffectSound(SFX_STRIKE);
        for (int i = 0; i < 3; i++) w.spawnEffect(c.effects, e->x, e->y, FX_HIT_SPARK);
        // A defeated boss gets 200, every other hit 15.
        e->hitShake = e->boss && e->hp <= 0 ? 200 : 15;
        if (e->dropChance != 0 && e->hp <= 0) {
            // Every defeated enemy that has drops counts toward kills, but only the first 50 in a
            // pass drop anything.
            if (c.kills < kDropCap) Drop(c, *e, w);
            c.kills++;
        }
        // The number's x jitters from s.x - 4 to s.x + 3.
        w.addPopupNumber(c.effects, s.x - 4 + GameRand() % 8, s.y, d);
    }
}

// A shot that takes a weapon or armour drops it at the player's feet.
void DropItem(PlayerContact &c, int item, WorldServiceCalls &w)
{
    const Player &p = *c.player;
    // The item flies 0..4 px right and 0..4 px up.
    const float vx = (float)(GameRand() % 5), vy = (float)-(GameRand() % 5);
    w.createFieldObject(p.x, p.y, -1, item, vx, vy, 0, 0, 0, 0);
}

void HitPlayer(PlayerContact &c, ShotNode &s, WorldServiceCalls &w)
{
    Player &p = *c.player;
    if (!BoxesOverlap(p.x, p.y, (float)p.halfWidth, (float)p.halfHeight, s.x, s.y, s.hitHalfWidth, s.hitHalfHeight))
        return;
    if (s.harmful != 1) return;
    // During the contact countdown the player takes nothing; a probe shot still ends there,
    // through paramA 9999 and hit.
    if (c.countdown > 0) {
        if (s.behaviour == SHOT_PROBE) {
            s.paramA = 9999;
            s.hit = 1;
        }
        return;
    }
    int d = s.damage;
    // Defence is subtracted with a floor of 1 (damage 5, defence 7 gives 1), while a damage of 0
    // stays 0 and hurts nothing.
    if (d != 0) {
        d -= p.defence;
        if (d < 1) d = 1;
    }
    // UpdatePlayerMovement turns the request into a 50-frame push.
    if (s.knockBack != 0) p.pushRequest = s.knockBack;
    if (c.arms) {
        Arms &a = *c.arms;
        // The armour roll runs on every hit that reaches here, even one with zero damage.
        TakeWornArmour150(a);
        if (s.takesWeapon && a.weapon != 0) {
            w.playEffectSound(SFX_SNATCH);
            const ItemKind *row = w.itemKind(a.weapon);
            // A counted weapon drops one object per unit it held (at least 1); any other weapon
            // drops one.
            const int units = row && row->kind == ITEM_COUNTED_WEAPON ? (a.weaponCount > 0 ? a.weaponCount : 1) : 1;
            for (int i = 0; i < units; i++) DropItem(c, a.weapon, w);
            a.weapon = 0;
            a.weaponCount = 0;
        }
        if (s.takesArmour && (a.armour1 != 0 || a.armour2 != 0)) {
            // Slot 1 is taken before slot 2.
            int &slot = a.armour1 != 0 ? a.armour1 : a.armour2;
            w.playEffectSound(SFX_SNATCH);
            DropItem(c, slot, w);
            slot = 0;
            ApplyArmorEffects(a);
        }
    }
    if (d != 0) HurtPlayer(c, d);
    s.hit = 1;
    if (s.behaviour == SHOT_PROBE) s.paramA = 9999;
}

} // namespace

void TakeWornArmour150(Arms &arms)
{
    // Each roll has a one-in-three chance; slot 2 is tried only when slot 1 does not hold the
    // breaking armour or its roll fails.
    if (arms.armour1 == kBreakingArmour && GameRand() % 3 == 0) EquipArmorSlot1(kBrokenArmour, arms);
    else if (arms.armour2 == kBreakingArmour && GameRand() % 3 == 0) EquipArmorSlot2(kBrokenArmour, arms);
}

void HurtPlayer(PlayerContact &c, int d)
{
    if (c.status) {
        c.status->hp -= d;
        // The blink starts only while hp stays above 0; the countdown is set regardless.
        if (c.status->hp > 0 && c.player) c.player->invulnerable = 100;
    }
    if (c.player) WorldServices().addPlayerPopupNumber(c.effects, c.player->x, c.player->y, d);
    c.countdown = kContactCountdown;
}

void ApplyShotHits(PlayerContact &c)
{
    if (!c.arms) return;
    WorldServiceCalls &w = WorldServices();
    // kills restarts every pass, so the drop cap of 50 applies per pass.
    c.kills = 0;
    for (ShotNode *s = c.arms->shotHead; s; s = s->next) {
        if (s->breaksBlocks == 1 && c.grid) BreakBlock(c, *s, w);
        // Player shots test enemies and enemy shots test the player; a hitsBoth above 0 tests
        // both.
        if (c.enemies && (!s->fromEnemy || s->hitsBoth > 0)) HitEnemies(c, *s, w);
        if (c.player && (s->fromEnemy || s->hitsBoth > 0)) HitPlayer(c, *s, w);
    }
}
