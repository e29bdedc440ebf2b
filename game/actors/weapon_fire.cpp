// Weapon firing: a press of SHOT turns into the shots of the weapon in hand, by the weapon's use
// code and the player's direction, under its cooldown and MP cost; then every shot moves.
#include <cmath>

#include "game/actors/actors.h"
#include "game/actors/combat.h"
#include "game/actors/handler_table.h"
#include "game/actors/shot_kinds.h"
#include "game/frame/game_random.h"
#include "game/frame/status_window.h"
#include "game/world/effect_numbers.h"
#include "game/world/field_object_kinds.h"
#include "game/world/inventory.h"
#include "game/world/world_services.h"

namespace {

constexpr int kAuraWeapon = 124;
constexpr int kManaArmour = 65; // every shot costs 5 MP more, taken directly
constexpr int kRisingArmour = 189;
constexpr int kSweepArmour = 72;
constexpr int kCompanionShotCost = 3;

// Use codes: how a weapon fires, by the number its row in the item table carries.
enum WeaponUse {
    WEAPON_GRENADE = 1,          // lobbed; bursts after a while
    WEAPON_STICK = 2,            // a short thrust by direction
    WEAPON_LASER = 5,            // a beam out ahead
    WEAPON_CLAYMORE = 6,         // set on the ground while DOWN is held
    WEAPON_BROAD_SWORD = 7,      // a wide cut; the rising and sweeping armours change it
    WEAPON_KNIFE = 8,            // a quick jab
    WEAPON_ICE_BLADE = 9,        // a jab that shatters
    WEAPON_PISTOL = 10,          // a bullet by quarter
    WEAPON_SNIPER_RIFLE = 11,    // a bolt that grows as it flies
    WEAPON_STAR_GUN = 12,        // drifting orbs
    WEAPON_RAINBOW_SWORD = 13,   // a thrust by direction that shatters
    WEAPON_SHEARS = 14,          // a cut that breaks into shards
    WEAPON_COMPANION_SHOT = 15,  // steers the companion, which shoots
    WEAPON_BLAST = 16,           // a wide blast by quarter
    WEAPON_ROCK = 17,            // thrown ahead
    WEAPON_FAN = 18,             // a widening wave of wind
    WEAPON_SMALL_BLAST = 19,     // a small blast by quarter
    WEAPON_REMOTE_BOMB = 20,     // set on the ground while DOWN is held; the detonator fires it
    WEAPON_DETONATOR = 21,       // fires every remote bomb set
    WEAPON_RIFLE = 22,           // as WEAPON_PISTOL, other kinds
    WEAPON_COMPANION_GRAB = 23,  // steers the companion, which grabs and carries
    WEAPON_CANNON = 24,          // a heavy weaving shot
    WEAPON_ROCKET_LAUNCHER = 25, // a rocket ahead
    WEAPON_PSYCHIC_HAND = 26,    // charges while fired
    WEAPON_GUIDED_MISSILE = 27,  // armed by a shot upward, launched by the next
    WEAPON_THROW_CARRIED = 28,   // throws every carried item
    WEAPON_SCATTER = 29,         // one shot ahead, or a spray of pieces upward
    WEAPON_FIREBOMB = 30,        // a burning bottle thrown
    WEAPON_AXE = 31,             // thrown on an object of its own
    WEAPON_BOW = 32,             // shoots the first carried arrow
    WEAPON_LOST_SWORD = 33,      // a dart by quarter
    WEAPON_THROWING_BLADE = 34,  // lobbed blades
    WEAPON_BIG_BOMB = 35,        // a lobbed bomb with a wide blast
    WEAPON_SELF_DESTRUCT = 36,   // ends the player with a blast
    WEAPON_BIG_AXE = 37,         // as WEAPON_AXE, larger
};
constexpr int kWeaponUseCount = 38; // codes 0..37

struct Fire {
    Arms &arms;
    Player &p;
    const ItemKind &row;
    WorldServiceCalls &w;
    const int d;   // player direction
    const int use; // the weapon's use code (WeaponUse)

    bool Left() const { return d % 2 == 0; }
    bool Up() const { return d == 2 || d == 3; }
    bool Down() const { return d == 4 || d == 5; }
    // 0 left, 1 right, 2 up, 3 down.
    int Quarter() const { return Up() ? 2 : Down() ? 3 : d; }
    bool Wearing(int item) const { return arms.armour1 == item || arms.armour2 == item; }
    void Sound(int n) { w.playEffectSound(n); }

    ShotNode *Shot(int kind, float dx, float dy, int body = -1, int ow = 0, int oh = 0)
    {
        return ShotWith(kind, dx, dy, row.power, body, ow, oh);
    }
    ShotNode *ShotWith(int kind, float dx, float dy, int damage, int body = -1, int ow = 0, int oh = 0)
    {
        return CreateShot(arms, (int)(p.x + dx), (int)(p.y + dy), kind, damage, 0, body, ow, oh, nullptr);
    }
    // Where a thrown thing starts and how fast, by the facing: straight up or down at a reach and a
    // speed, else to the side (the values for the left, mirrored for the right).
    struct Throw {
        float dx, dy, vx, vy;
    };
    Throw Aim(float reach, float speed, Throw left) const
    {
        if (Up()) return {0, -reach, 0, -speed};
        if (Down()) return {0, reach, 0, speed};
        if (Left()) return left;
        return {-left.dx, left.dy, -left.vx, left.vy};
    }
    void GiveBack()
    {
        if (row.kind == ITEM_COUNTED_WEAPON) arms.weaponCount++;
    }
    // A field object at the player's offset that a shot will ride; -1 (the unit given back) when
    // it cannot be made.
    int Carrier(int kind, float dx, float dy, float vx, float vy, int value)
    {
        int body = CarrierObject(w, p.x + dx, p.y + dy, kind, value, vx, vy);
        if (body < 0) GiveBack();
        return body;
    }
    // The lob of the grenades: offsets and velocities by direction.
    void Lob(int value, int kind, float sdx, float sdy, int ow, int oh, bool shotAtOffset)
    {
        const auto [dx, dy, vx, vy] = Aim(10, 8, {-10, -5, -6, -8});
        int body = Carrier(arms.weapon, dx, dy, vx, vy, value);
        if (body < 0) return;
        if (shotAtOffset) Shot(kind, sdx, sdy, body, ow, oh);
        else Shot(kind, dx, dy, body, ow, oh);
    }
    bool OnGroundHoldingDown() { return w.buttonCount(BUTTON_DOWN) != 0 && p.onGround != 0; }
    void DropCarriedPiece(int slot);
    void Run(); // fires by the use code

    // The use codes' handlers (kHandlerRows), each named for the weapon or the way it fires.
    void Grenade();
    void Thrust();
    void Laser();
    void SetBomb();
    void BroadSword();
    void Jab();
    void Gun();
    void SniperRifle();
    void StarGun();
    void Shears();
    void Companion();
    void Blast();
    void Rock();
    void Fan();
    void Detonate();
    void Cannon();
    void RocketLauncher();
    void PsychicHand();
    void GuidedMissile();
    void ThrowAllCarried();
    void Scatter();
    void Firebomb();
    void Axe();
    void ShootArrow();
    void LostSword();
    void ThrowingBlade();
    void BigBomb();
    void SelfDestruct();
};

// WEAPON_COMPANION_SHOT and WEAPON_COMPANION_GRAB: the first press takes the companion in hand.
void Fire::Companion()
{
    Sound(SFX_EQUIP);
    if (!arms.companion) return;
    ::Companion &c = *arms.companion;
    if (c.mode == COMPANION_STEERED || c.mode == COMPANION_STEERED_ANIMATED) {
        if (w.buttonCount(BUTTON_DOWN) == 1) {
            StopCompanion(c);
        } else if (use == WEAPON_COMPANION_SHOT) {
            int r = w.addPlayerMp(arms.status, -kCompanionShotCost);
            Sound(SFX_MAGIC);
            if (r >= 0) {
                ShotWith(PLAYER_SHOT_COMPANION, c.x + 15 - p.x, c.y + 16 + GetCompanionDistanceLevel(c) - p.y,
                         row.power);
                c.offsetY = (float)(-2 - GameRand() % 5);
            }
        } else {
            int id = w.findBodyAtPoint(c.x + 16, c.y + 16);
            if (id >= 0) w.toggleGrabBody(id);
        }
        return;
    }
    if (c.mode == COMPANION_FOLLOW && p.onGround != 0) {
        c.offsetX = c.offsetY = 0;
        c.lookSpeed = c.swaySpeed = 0;
        c.relativeX = c.relativeY = 0;
        c.mode = use == WEAPON_COMPANION_SHOT ? COMPANION_STEERED : COMPANION_STEERED_ANIMATED;
        c.kickRange = use == WEAPON_COMPANION_SHOT ? 3 : 1;
        c.sightSteps = use == WEAPON_COMPANION_SHOT ? 1000 : 200;
    }
}

// Each press while unarmed pays its MP, and arms it when facing up; the next press launches.
void Fire::GuidedMissile()
{
    if (arms.armed == 0) {
        if (w.addPlayerMp(arms.status, -row.secondValue) < 0) {
            Sound(SFX_MAGIC);
            return;
        }
        if (Up()) {
            arms.armed = 1;
            Sound(SFX_MAGIC);
        }
        return;
    }
    arms.armed = 0;
    const auto [dx, dy, vx, vy] = Aim(10, 30, {-6, 2, -30, 0});
    Sound(SFX_WHOOSH);
    int body = Carrier(OBJECT_MISSILE, dx, dy, vx, vy, 200);
    if (body >= 0) Shot(PLAYER_SHOT_RIDING, dx, dy, body);
}

// One piece of a thrown carried item: a stack loses one, a last piece leaves its slot.
void Fire::DropCarriedPiece(int slot)
{
    Inventory &inv = *arms.inventory;
    if (inv.counts[(size_t)slot] > 0) inv.counts[(size_t)slot]--;
    else w.removeCarriedItem(&inv, slot);
}

// Every carried item flies out as its own field object, a shot with the object's damage and size
// riding each.
void Fire::ThrowAllCarried()
{
    Sound(SFX_WHOOSH);
    if (!arms.inventory) return;
    const auto [dx, dy, vx, vy] = Aim(10, 30, {-10, 1, -30, -5});
    // A removed slot closes its gap, so the pieces are taken after all are thrown, last slot first.
    const Inventory &inv = *arms.inventory;
    bool thrown[kCarriedSlots] = {};
    bool refused = false;
    for (int i = 0; i < kCarriedSlots; i++) {
        const int item = inv.ids[(size_t)i];
        if (item <= 0) continue;
        if (item + 2 >= kFieldObjectRowCount) { // no field object of its own: it stays
            refused = true;
            continue;
        }
        const FieldObjectKind &k = kFieldObjectKinds[item + 2];
        const int body = CarrierObject(w, p.x + dx, p.y + dy, item, 0, vx, vy);
        if (body < 0) {
            refused = true;
            continue;
        }
        thrown[i] = true;
        ShotWith(PLAYER_SHOT_THROWN_ITEM, 0, 10, k.value, body, (int)k.width, (int)k.height);
    }
    for (int i = kCarriedSlots - 1; i >= 0; i--)
        if (thrown[i]) DropCarriedPiece(i);
    if (refused) GiveBack();
}

// The bow: the first carried arrow (a plain item of ITEM_USE_ARROW) flies on its own object.
void Fire::ShootArrow()
{
    Sound(SFX_WHOOSH);
    if (!arms.inventory) return;
    const Inventory &inv = *arms.inventory;
    for (int i = 0; i < kCarriedSlots; i++) {
        const int item = inv.ids[(size_t)i];
        const ItemKind *arrow = item > 0 ? w.itemKind(item) : nullptr;
        if (!arrow || arrow->use != ITEM_USE_ARROW || arrow->kind != ITEM_PLAIN) continue;
        const float dx = Left() ? -10 : 10, vx = Left() ? -20 : 20;
        const float vy = Up() ? -16 : Down() ? 16 : -8;
        const int body = Carrier(item, dx, -2, vx, vy, 100);
        if (body < 0) return;
        ShotWith(PLAYER_SHOT_RIDING, dx, -2, arrow->power + row.power, body, 8, 1);
        DropCarriedPiece(i);
        return;
    }
}

// ---- the handlers: one a use code or a family ----

void Fire::Grenade()
{
    Sound(SFX_THROW);
    Lob(300, PLAYER_SHOT_GRENADE, -6, -2, 0, 0, true);
}

// WEAPON_STICK and WEAPON_RAINBOW_SWORD: a kind by direction from the family's first kind.
void Fire::Thrust()
{
    const int b = use == WEAPON_STICK ? PLAYER_SHOT_STICK : PLAYER_SHOT_RAINBOW_SWORD;
    Sound(SFX_ATTACK);
    static const float kOffsets[6][2] = {{-10, 0}, {10, 0}, {-2, -11}, {2, -11}, {-2, 9}, {2, 9}};
    const int kinds[6] = {b, b + 1, b + 2, b + 2, b + 3, b + 3};
    Shot(kinds[d], kOffsets[d][0], kOffsets[d][1]);
}

void Fire::Laser()
{
    Sound(SFX_ATTACK);
    if (Left()) Shot(PLAYER_SHOT_LASER_LEFT, -15, 0);
    else Shot(PLAYER_SHOT_LASER_RIGHT, -97, 0);
}

// WEAPON_CLAYMORE and WEAPON_REMOTE_BOMB: set on the ground while DOWN is held.
void Fire::SetBomb()
{
    Sound(SFX_BOMB_SET);
    if (!OnGroundHoldingDown()) {
        GiveBack();
        return;
    }
    if (use == WEAPON_REMOTE_BOMB) arms.detonation = 0;
    const float dx = Left() ? -8 : 8;
    int body = Carrier(arms.weapon, dx, -4, 0, 0, 99999);
    if (body < 0) return;
    if (use == WEAPON_CLAYMORE) Shot(PLAYER_SHOT_CLAYMORE, 0, 4, body);
    else Shot(PLAYER_SHOT_REMOTE_BOMB, dx, -4, body);
}

void Fire::BroadSword()
{
    Sound(SFX_ATTACK);
    if ((Up() || Down()) && (Wearing(kRisingArmour) || Wearing(kSweepArmour))) {
        if (w.addPlayerMp(arms.status, -(row.secondValue > 0 ? row.secondValue : 1)) < 0) {
            Sound(SFX_MAGIC);
            return;
        }
        if (Wearing(kRisingArmour)) {
            Shot(Up() ? PLAYER_SHOT_RISING_CUT_UP : PLAYER_SHOT_RISING_CUT_DOWN, 0, 0);
            p.nudge = Up() ? -20 : 20;
        } else {
            Shot(PLAYER_SHOT_SWEEP, 0, 0);
        }
        return;
    }
    const float dx = Left() ? -10 : 10;
    Shot(Left() ? PLAYER_SHOT_BROAD_SWORD_LEFT : PLAYER_SHOT_BROAD_SWORD_RIGHT, dx, 0);
    if (Wearing(kManaArmour))
        for (int k = Left() ? PLAYER_SHOT_MANA_BOLT_LEFT : PLAYER_SHOT_MANA_BOLT_RIGHT; k <= PLAYER_SHOT_MANA_BOLT_LAST;
             k += 2)
            Shot(k, dx, 0);
}

// WEAPON_KNIFE and WEAPON_ICE_BLADE.
void Fire::Jab()
{
    Sound(SFX_ATTACK);
    Shot((use == WEAPON_KNIFE ? PLAYER_SHOT_KNIFE : PLAYER_SHOT_ICE_BLADE) + (Left() ? 0 : 1), 0, 0);
}

// WEAPON_PISTOL and WEAPON_RIFLE: smoke at the muzzle, a kind by quarter.
void Fire::Gun()
{
    const int q = Quarter();
    Sound(SFX_ATTACK);
    float mx = 0, my = 0;
    if (Up()) my = 8;
    else if (Down()) my = -8;
    else if (!Left()) mx = -8;
    for (int i = 0; i < 3; i++) w.spawnEffect(arms.effects, p.x + mx, p.y + my, FX_SMOKE);
    const int base = use == WEAPON_PISTOL ? PLAYER_SHOT_PISTOL : PLAYER_SHOT_RIFLE;
    if (q < 2) Shot(base + q, 0, 0);
    else Shot(base + q, Left() ? -2 : 2, q == 2 ? -5 : 5);
}

void Fire::SniperRifle()
{
    const int q = Quarter();
    Sound(SFX_HURT);
    if (q == 0) Shot(PLAYER_SHOT_SNIPER_BOLT_LEFT, -6, -2);
    else if (q == 1) Shot(PLAYER_SHOT_SNIPER_BOLT_RIGHT, 6, 1);
    else Shot(q == 2 ? PLAYER_SHOT_SNIPER_BOLT_UP : PLAYER_SHOT_SNIPER_BOLT_DOWN, Left() ? -2 : 2, q == 2 ? -5 : 5);
}

void Fire::StarGun()
{
    const int q = Quarter();
    Sound(SFX_HURT);
    if (q == 0) Shot(PLAYER_SHOT_STAR_ORB_LEFT, -6, -2);
    else if (q == 1) Shot(PLAYER_SHOT_STAR_ORB_RIGHT, 6, 1);
    else Shot(q == 2 ? PLAYER_SHOT_STAR_ORB_UP : PLAYER_SHOT_STAR_ORB_DOWN, 0, q == 2 ? -5 : 5);
}

void Fire::Shears()
{
    Sound(SFX_ATTACK);
    Shot(Left() ? PLAYER_SHOT_SHEARS_LEFT : PLAYER_SHOT_SHEARS_RIGHT, Left() ? -10 : 10, 0);
}

// WEAPON_BLAST and WEAPON_SMALL_BLAST: a kind by quarter, without a sound.
void Fire::Blast() { Shot((use == WEAPON_BLAST ? PLAYER_SHOT_BLAST : PLAYER_SHOT_SMALL_BLAST) + Quarter(), 0, 0); }

void Fire::Rock()
{
    Sound(SFX_ATTACK);
    Shot(Left() ? PLAYER_SHOT_ROCK_LEFT : PLAYER_SHOT_ROCK_RIGHT, Left() ? -10 : 10, 0);
}

void Fire::Fan()
{
    Sound(SFX_ATTACK);
    Shot(Left() ? PLAYER_SHOT_FAN_WIND_LEFT : PLAYER_SHOT_FAN_WIND_RIGHT, 0, 0);
}

void Fire::Detonate()
{
    Sound(SFX_BOMB_SET);
    arms.detonation = 1;
    w.makeAllBodiesDynamic();
}

void Fire::Cannon() { Shot(PLAYER_SHOT_CANNON, 0, 0); }

void Fire::RocketLauncher()
{
    Sound(SFX_ATTACK);
    Shot(Left() ? PLAYER_SHOT_ROCKET_LEFT : PLAYER_SHOT_ROCKET_RIGHT, 0, 0);
}

// Charges while fired: a stronger kind after 100 presses, the strongest under the power drink.
void Fire::PsychicHand()
{
    const int q = Quarter();
    arms.chargeCounter++;
    const int timer = arms.status ? arms.status->timers[1] : 0;
    if (arms.chargeCounter < 31 || timer <= 10000) {
        if (arms.chargeCounter > 100 && timer < 10000) {
            Shot(PLAYER_SHOT_CHARGED_HAND + q, 0, 0);
            arms.chargeCounter = 0;
        } else {
            Shot(PLAYER_SHOT_PSYCHIC_HAND + q, 0, 0);
        }
    } else {
        ShotWith(PLAYER_SHOT_EMPOWERED_HAND + q, 0, 0, 20);
        arms.chargeCounter = 0;
    }
}

void Fire::Scatter()
{
    Sound(SFX_ATTACK);
    if (d == 0 || d == 4) Shot(PLAYER_SHOT_SCATTER_LEFT, -10, 0);
    else if (d == 1 || d == 5) Shot(PLAYER_SHOT_SCATTER_RIGHT, 10, 0);
    else {
        Shot(PLAYER_SHOT_SCATTER_UP, -4, -10);
        static const float kAt[5][4] = {
            {-16, 0, -30, 0}, {16, 0, 30, 0}, {0, -16, 0, -30}, {-16, -16, -30, -30}, {16, -16, 30, -30}};
        for (const auto &o : kAt) {
            int body = CarrierObject(w, p.x + o[0], p.y + o[1], OBJECT_JUNK + GameRand() % 3, 200, o[2], o[3]);
            if (body >= 0) Shot(PLAYER_SHOT_RIDING, o[0], o[1], body);
        }
    }
}

void Fire::Firebomb()
{
    Sound(SFX_WHOOSH);
    const auto [dx, dy, vx, vy] = Aim(10, 15, {-6, -2, -5, -13});
    int body = Carrier(OBJECT_PLAIN_BODY, dx, dy, vx, vy, 300);
    const bool rightOrDown = Down() || (!Up() && !Left());
    if (body >= 0)
        Shot(rightOrDown ? PLAYER_SHOT_FIREBOMB_RIGHT_OR_DOWN : PLAYER_SHOT_FIREBOMB_LEFT_OR_UP, dx, dy, body);
}

// WEAPON_AXE and WEAPON_BIG_AXE: thrown on an object of their own.
void Fire::Axe()
{
    Sound(SFX_THROW);
    const auto [dx, dy, vx, vy] = Aim(10, 10, {-10, -5, -8, -10});
    int body = Carrier(use == WEAPON_AXE ? OBJECT_AXE : OBJECT_BIG_AXE, dx, dy, vx, vy, 200);
    if (body >= 0)
        Shot(d == 0 || d == 2 || d == 3 ? PLAYER_SHOT_AXE_LEFT_OR_UP : PLAYER_SHOT_AXE_RIGHT_OR_DOWN, dx, dy, body, 8,
             8);
}

void Fire::LostSword()
{
    const int q = Quarter();
    Sound(SFX_ATTACK);
    if (q == 0) Shot(PLAYER_SHOT_LOST_SWORD_LEFT, -10, 0);
    else if (q == 1) Shot(PLAYER_SHOT_LOST_SWORD_RIGHT, 10, 0);
    else Shot(q == 2 ? PLAYER_SHOT_LOST_SWORD_UP : PLAYER_SHOT_LOST_SWORD_DOWN, 0, 0);
}

void Fire::ThrowingBlade()
{
    Sound(SFX_THROW);
    Lob(200, PLAYER_SHOT_RIDING, 0, 0, 8, 1, false);
}

void Fire::BigBomb()
{
    Sound(SFX_THROW);
    Lob(300, PLAYER_SHOT_BIG_BOMB, 0, 0, 0, 0, false);
}

void Fire::SelfDestruct()
{
    Sound(SFX_ATTACK);
    w.addPopupNumber(arms.effects, p.x, p.y, 9999);
    if (arms.status) arms.status->hp = 0;
    ShotWith(PLAYER_SHOT_SELF_DESTRUCT, 0, 0, 0);
}

// The handler of each use code; the codes without one fire nothing.
using Handler = void (Fire::*)();
constexpr HandlerRow<WeaponUse, Handler> kHandlerRows[] = {
    {WEAPON_GRENADE, &Fire::Grenade},
    {WEAPON_STICK, &Fire::Thrust},
    {WEAPON_LASER, &Fire::Laser},
    {WEAPON_CLAYMORE, &Fire::SetBomb},
    {WEAPON_BROAD_SWORD, &Fire::BroadSword},
    {WEAPON_KNIFE, &Fire::Jab},
    {WEAPON_ICE_BLADE, &Fire::Jab},
    {WEAPON_PISTOL, &Fire::Gun},
    {WEAPON_SNIPER_RIFLE, &Fire::SniperRifle},
    {WEAPON_STAR_GUN, &Fire::StarGun},
    {WEAPON_RAINBOW_SWORD, &Fire::Thrust},
    {WEAPON_SHEARS, &Fire::Shears},
    {WEAPON_COMPANION_SHOT, &Fire::Companion},
    {WEAPON_BLAST, &Fire::Blast},
    {WEAPON_ROCK, &Fire::Rock},
    {WEAPON_FAN, &Fire::Fan},
    {WEAPON_SMALL_BLAST, &Fire::Blast},
    {WEAPON_REMOTE_BOMB, &Fire::SetBomb},
    {WEAPON_DETONATOR, &Fire::Detonate},
    {WEAPON_RIFLE, &Fire::Gun},
    {WEAPON_COMPANION_GRAB, &Fire::Companion},
    {WEAPON_CANNON, &Fire::Cannon},
    {WEAPON_ROCKET_LAUNCHER, &Fire::RocketLauncher},
    {WEAPON_PSYCHIC_HAND, &Fire::PsychicHand},
    {WEAPON_GUIDED_MISSILE, &Fire::GuidedMissile},
    {WEAPON_THROW_CARRIED, &Fire::ThrowAllCarried},
    {WEAPON_SCATTER, &Fire::Scatter},
    {WEAPON_FIREBOMB, &Fire::Firebomb},
    {WEAPON_AXE, &Fire::Axe},
    {WEAPON_BOW, &Fire::ShootArrow},
    {WEAPON_LOST_SWORD, &Fire::LostSword},
    {WEAPON_THROWING_BLADE, &Fire::ThrowingBlade},
    {WEAPON_BIG_BOMB, &Fire::BigBomb},
    {WEAPON_SELF_DESTRUCT, &Fire::SelfDestruct},
    {WEAPON_BIG_AXE, &Fire::Axe},
};
constexpr HandlerTable<Handler, kWeaponUseCount> kHandlers(kHandlerRows);

void Fire::Run()
{
    if (const Handler run = kHandlers[use]) (this->*run)();
}

// The MP of one shot; false (sound 16) when the player has too little.
bool PayMp(Arms &arms, const ItemKind &row, WorldServiceCalls &w)
{
    StatusWindow *st = arms.status;
    if (arms.armour1 == kManaArmour || arms.armour2 == kManaArmour) {
        if (!st) return false;
        const int left = st->mp - row.secondValue - 5;
        if (left < 0) return false;
        st->mp = left > st->mpMax ? st->mpMax : left;
        return true;
    }
    return row.secondValue == 0 || w.addPlayerMp(st, -row.secondValue) >= 0;
}

} // namespace

void FireWeapon(Arms &arms)
{
    WorldServiceCalls &w = WorldServices();
    arms.fireCounter++;
    Player *player = arms.player;
    if (arms.weapon == kAuraWeapon && arms.status && arms.status->timers[1] != 0 && player) {
        arms.chargeCounter++;
        if (arms.fireCounter % 3 == 0 && arms.chargeCounter > 100) {
            if (arms.status->timers[1] <= 10000)
                CreateShot(arms, (int)player->x, (int)(player->y - 24), PLAYER_SHOT_AURA_SPARK, 0, 0, -1, 0, 0,
                           nullptr);
            else CreateShot(arms, (int)player->x, (int)player->y, PLAYER_SHOT_AURA_BURST, 0, 0, -1, 0, 0, nullptr);
        }
    }
    const ItemKind *row = w.itemKind(arms.weapon);
    if (player && row && arms.weapon != 0 && w.buttonCount(BUTTON_SHOT) == 1) {
        if (player->costume == 6) player->costume = 0;
        if (arms.fireCounter >= row->thirdValue) {
            const bool paid = PayMp(arms, *row, w);
            if (paid) arms.fireCounter = 0;
            else w.playEffectSound(SFX_MAGIC);
            if (row->kind == ITEM_COUNTED_WEAPON) arms.weaponCount--;
            if (paid) {
                const int d = player->direction >= 0 && player->direction <= 5 ? player->direction : player->facing;
                Fire{arms, *player, *row, w, d, row->use}.Run();
            }
        }
    }
    if (row && row->kind == ITEM_COUNTED_WEAPON && arms.weaponCount < 0) {
        arms.weapon = 0;
        arms.weaponCount = 0;
    }
    UpdateShots(arms);
}
