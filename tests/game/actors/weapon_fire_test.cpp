// Weapon firing: which shots each use code makes in each direction (placed as one update of the
// same kinds created by hand would place them), the trigger, the cooldown, MP and counted weapons.
#include <algorithm>
#include <vector>

#include "game/actors/shot_kinds.h"
#include "game/world/inventory.h"
#include "tests/game/actors/combat_fixture.h"

namespace {

// One shot kind with its spawn offset from the player; Reference creates it at (player.x + dx,
// player.y + dy), cast to int.
struct Expected {
    int kind;
    float dx, dy;
};

// Every test starts with the player standing at (160, 100) and holding item kWeapon with 5 units;
// Weapon registers that item's row with whatever use code the test checks.
class WeaponFireTest : public CombatTest {
protected:
    WeaponFireTest() {
        player.x = 160;
        player.y = 100;
        player.onGround = 1;
        arms.weapon = kWeapon;
        arms.weaponCount = 5;
        // This is far past any cooldown a test sets (20 in the hold test), so the first press is
        // never held back; the loops set it back to 1000 after each row for the same reason.
        arms.fireCounter = 1000;
    }
    // The last argument 7 is the weapon's power, and every fired shot must carry damage 7. The row
    // comes back by reference so a test can set more of it: the MP cost in secondValue (3 becomes
    // an MP request of -3) or the cooldown in thirdValue.
    ItemKind &Weapon(int use, int kind = ITEM_WEAPON) {
        ItemKind &row = Item(kWeapon, kind, use, 7);
        return row;
    }
    // One frame with SHOT pressed this frame.
    void Press() {
        world.Hold(BUTTON_SHOT);
        world.NextFrame();
        FireWeapon(arms);
        // Releasing and stepping one more frame makes the next Press a new press; a held SHOT
        // fires only once.
        world.Release(BUTTON_SHOT);
        world.NextFrame();
    }
    // The shots the given kinds make when created at the player's offsets and updated once.
    std::vector<ShotNode> Reference(const std::vector<Expected> &kinds, int body = -1) {
        // A separate Arms, sharing the player, grid and enemies, keeps the reference shots out of
        // the list under test.
        Arms ref;
        ref.player = &player;
        ref.grid = &grid;
        ref.enemies = &enemies;
        // Damage 7 matches the weapon's power; body defaults to -1.
        for (const Expected &e : kinds)
            CreateShot(ref, (int)(player.x + e.dx), (int)(player.y + e.dy), e.kind, 7, 0, body, 0, 0, nullptr);
        UpdateShots(ref);
        std::vector<ShotNode> out;
        // The nodes are copied by value because the next step releases them.
        for (ShotNode *s = ref.shotHead; s; s = s->next) out.push_back(*s);
        FreeShotList(ref);
        return out;
    }
    // Item id of the weapon under test; a thrown weapon's field object has this kind too.
    static constexpr int kWeapon = 40;
};

// One expected firing. sound is the press's first sound, or -1 to skip that check; an empty shot
// list means the press fires nothing.
struct FireRow {
    int use;
    int direction;
    int sound;
    std::vector<Expected> shots;
};

// clang-format off
TEST_F(WeaponFireTest, EachUseCodeFiresItsKindsAtTheirOffsetsByDirection)
{
    // Directions run 0 to 5: even ones face left and odd ones right, 2 and 3 point up, and 4 and 5
    // point down, as the offsets show. Example: use 2 in direction 0 fires kind 4 ten pixels left
    // of the player with sound 1; in direction 5 it fires kind 7 at (+2, +9).
    const FireRow table[] = {
        {2, 0, 1, {{4, -10, 0}}},    {2, 1, 1, {{5, 10, 0}}},     {2, 2, 1, {{6, -2, -11}}},
        {2, 3, 1, {{6, 2, -11}}},    {2, 4, 1, {{7, -2, 9}}},     {2, 5, 1, {{7, 2, 9}}},
        {13, 1, 1, {{30, 10, 0}}},   {5, 0, 1, {{14, -15, 0}}},   {5, 3, 1, {{15, -97, 0}}},
        {7, 0, 1, {{8, -10, 0}}},    {7, 5, 1, {{9, 10, 0}}},     {8, 0, 1, {{10, 0, 0}}},
        {8, 3, 1, {{11, 0, 0}}},     {9, 1, 1, {{13, 0, 0}}},     {10, 0, 1, {{17, 0, 0}}},
        {10, 1, 1, {{18, 0, 0}}},    {10, 2, 1, {{19, -2, -5}}},  {10, 5, 1, {{20, 2, 5}}},
        {22, 3, 1, {{53, 2, -5}}},   {11, 0, 10, {{21, -6, -2}}}, {11, 1, 10, {{22, 6, 1}}},
        {11, 3, 10, {{23, 2, -5}}},  {11, 4, 10, {{24, -2, 5}}},  {12, 0, 10, {{25, -6, -2}}},
        {12, 1, 10, {{26, 6, 1}}},   {12, 2, 10, {{27, 0, -5}}},  {12, 5, 10, {{28, 0, 5}}},
        {14, 2, 1, {{33, -10, 0}}},  {14, 5, 1, {{34, 10, 0}}},   {17, 0, 1, {{40, -10, 0}}},
        {17, 1, 1, {{41, 10, 0}}},   {18, 4, 1, {{42, 0, 0}}},    {18, 1, 1, {{43, 0, 0}}},
        {25, 0, 1, {{67, 0, 0}}},    {25, 1, 1, {{68, 0, 0}}},    {29, 4, 1, {{75, -10, 0}}},
        {29, 1, 1, {{76, 10, 0}}},   {33, 0, 1, {{84, -10, 0}}},  {33, 1, 1, {{85, 10, 0}}},
        {33, 2, 1, {{86, 0, 0}}},    {33, 4, 1, {{87, 0, 0}}},    {24, 0, -1, {{65, 0, 0}}},
        {16, 3, -1, {{38, 0, 0}}},   {19, 4, -1, {{47, 0, 0}}},   {26, 0, -1, {{69, 0, 0}}},
        {26, 2, -1, {{71, 0, 0}}},   {3, 0, -1, {}},              {37 + 10, 0, -1, {}},
        // clang-format on
    };
    for (const FireRow &row : table) {
        SCOPED_TRACE(testing::Message() << "use " << row.use << " direction " << row.direction);
        // The row is registered again for each row, so only the use code changes between rows.
        Weapon(row.use);
        player.direction = row.direction;
        // Facing follows the direction's parity.
        player.facing = row.direction % 2;
        // Built before the press, from the same player position the weapon will use.
        const std::vector<ShotNode> expected = Reference(row.shots);
        // Clears the sounds so sounds[0] is this press's own first sound.
        world.ClearRecords();
        Press();
        std::vector<ShotNode *> fired = Shots();
        // Fatal, so the loop below never indexes past either list.
        ASSERT_EQ(fired.size(), expected.size());
        for (size_t i = 0; i < fired.size(); i++) {
            EXPECT_EQ(fired[i]->behaviour, expected[i].behaviour);
            EXPECT_EQ(fired[i]->cellX, expected[i].cellX);
            EXPECT_EQ(fired[i]->cellY, expected[i].cellY);
            EXPECT_EQ(fired[i]->x, expected[i].x);
            EXPECT_EQ(fired[i]->y, expected[i].y);
            EXPECT_EQ(fired[i]->damage, 7);
        }
        if (row.sound >= 0) {
            ASSERT_FALSE(world.sounds.empty());
            EXPECT_EQ(world.sounds[0], row.sound);
        }
        // Frees this row's shots and lifts the cooldown so the next row fires on its first press.
        FreeShotList(arms);
        arms.fireCounter = 1000;
    }
}

// Counted weapons with use 1, 34 and 35 throw the weapon itself. Each throw makes one field object
// of kind kWeapon and one shot bound to that object's body.
TEST_F(WeaponFireTest, ThrownWeaponsRideTheirOwnFieldObject) {
    // dx, dy is the object's offset from the player, vx, vy its velocity, value its lifetime and
    // shotKind the kind of the riding shot.
    struct Row {
        int use, direction;
        float dx, dy, vx, vy;
        int value, shotKind;
    } table[] = {
        {1, 0, -10, -5, -6, -8, 300, 0}, {1, 1, 10, -5, 6, -8, 300, 0},   {1, 2, 0, -10, 0, -8, 300, 0},
        {1, 5, 0, 10, 0, 8, 300, 0},     {34, 1, 10, -5, 6, -8, 200, 73}, {35, 4, 0, 10, 0, 8, 300, 36},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(testing::Message() << "use " << row.use << " direction " << row.direction);
        Weapon(row.use, ITEM_COUNTED_WEAPON);
        player.direction = row.direction;
        world.ClearRecords();
        // Read before the press: the recording world hands this body to the next object it
        // creates, and the riding shot must carry it.
        const int body = world.nextObjectBody;
        Press();
        ASSERT_EQ(world.objects.size(), 1u);
        const RecordedObject &o = world.objects[0];
        EXPECT_EQ(o.kind, kWeapon);
        EXPECT_EQ(o.x, player.x + row.dx);
        EXPECT_EQ(o.y, player.y + row.dy);
        EXPECT_EQ(o.vx, row.vx);
        EXPECT_EQ(o.vy, row.vy);
        // The lifetime is 300 for uses 1 and 35 and 200 for use 34.
        EXPECT_EQ(o.lifetime, row.value);
        ASSERT_EQ(Shots().size(), 1u);
        EXPECT_EQ(Shots()[0]->bodyId, body);
        EXPECT_EQ(Shots()[0]->behaviour, kShotKinds[ShotKindRow(row.shotKind, false)].behaviour);
        EXPECT_EQ(world.sounds[0], 6);
        FreeShotList(arms);
        arms.fireCounter = 1000;
    }
}

TEST_F(WeaponFireTest, ARefusedThrowGivesItsUnitBackAndFiresNothing) {
    Weapon(1, ITEM_COUNTED_WEAPON);
    // A body of -1 makes the world refuse the object; the unit taken for the throw is given back,
    // so the count stays 5.
    world.nextObjectBody = -1;
    Press();
    EXPECT_EQ(arms.weaponCount, 5);
    EXPECT_TRUE(Shots().empty());
    world.ClearRecords();
    // A bomb laid without DOWN held gives its unit back too.
    world.nextObjectBody = 100;
    Weapon(20, ITEM_COUNTED_WEAPON);
    Press();
    EXPECT_EQ(arms.weaponCount, 5);
    EXPECT_TRUE(world.objects.empty());
    world.Hold(BUTTON_DOWN);
    // Set beforehand to show that laying a bomb clears it.
    arms.detonation = 1;
    Press();
    // Only the laid bomb costs a unit: 5 becomes 4.
    EXPECT_EQ(arms.weaponCount, 4);
    EXPECT_EQ(arms.detonation, 0);
    EXPECT_EQ(world.objects.size(), 1u);
    EXPECT_EQ(world.objects[0].lifetime, 99999);
}

TEST_F(WeaponFireTest, HoldingShotFiresOnceAndTheCooldownCountsFromTheLastPaidShot) {
    Weapon(8).thirdValue = 20;
    world.Hold(BUTTON_SHOT);
    for (int i = 0; i < 5; i++) {
        world.NextFrame();
        FireWeapon(arms);
    }
    // Five held frames give one shot.
    EXPECT_EQ(world.sounds, std::vector<int>{1});
    world.Release(BUTTON_SHOT);
    world.NextFrame();
    world.ClearRecords();
    // One firing frame a press: the counter stood at 4 and restarts at each shot.
    std::vector<int> at;
    for (int press = 1; press <= 60; press++) {
        const size_t before = world.sounds.size();
        Press();
        if (world.sounds.size() > before) at.push_back(press);
    }
    // 4 + 16 = 20 reaches the cooldown at press 16; each shot restarts the count, so 20 more
    // presses give 36 and then 56.
    EXPECT_EQ(at, (std::vector<int>{16, 36, 56}));
}

TEST_F(WeaponFireTest, MpIsPaidPerShotAndAManaArmourAddsFive) {
    // Item 65 is registered as armour. Worn in armour1, it adds 5 to the MP cost, so the cost here
    // is 0 + 5.
    Item(65, ITEM_ARMOUR);
    Weapon(8, ITEM_COUNTED_WEAPON).secondValue = 0;
    arms.armour1 = 65;
    // One short of the 5 needed, so the shot is refused and only sound 16 plays.
    status.mp = 4;
    Press();
    EXPECT_EQ(world.sounds, std::vector<int>{16});
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(arms.weaponCount, 4);     // a counted weapon pays its unit all the same
    EXPECT_EQ(arms.fireCounter, 1001);  // not restarted by a refused shot
    world.ClearRecords();
    // Exactly the cost: MP drops to 0, the shot fires and the counter restarts.
    status.mp = 5;
    Press();
    EXPECT_EQ(status.mp, 0);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(arms.fireCounter, 0);

    // Without the armour the cost goes through the world's MP call, which may refuse.
    arms.armour1 = 0;
    Weapon(8).secondValue = 3;
    world.ClearRecords();
    // The world's MP call answers -1, a refusal; the cost of 3 is asked as -3.
    world.mpAnswer = -1;
    arms.fireCounter = 1000;
    Press();
    EXPECT_EQ(world.sounds, std::vector<int>{16});
    EXPECT_EQ(world.mpAsked, (std::vector<int>{-3}));
}

TEST_F(WeaponFireTest, ACountedWeaponFiresItsLastUnitAndLeavesTheSlot) {
    Weapon(8, ITEM_COUNTED_WEAPON);
    // A count of 0 is the last unit; it still fires, and then the slot is emptied.
    arms.weaponCount = 0;
    Press();
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(arms.weapon, 0);
    EXPECT_EQ(arms.weaponCount, 0);
}

// Use 21 plays sound 35, sets arms.detonation to 1 and makes exactly one dynamic call on the
// world.
TEST_F(WeaponFireTest, TheDetonatorSetsOffTheBombsWithOneSound) {
    Weapon(21);
    Press();
    EXPECT_EQ(world.sounds, std::vector<int>{35});
    EXPECT_EQ(arms.detonation, 1);
    EXPECT_EQ(world.dynamicCalls, 1);
}

TEST_F(WeaponFireTest, TheCompanionWeaponSendsTheCompanionOutAndDownCallsItBack) {
    // Use 15, with the companion following, switches it to steered mode with kick range 3 and 1000
    // sight steps.
    Weapon(15);
    Press();
    EXPECT_EQ(companion.mode, COMPANION_STEERED);
    EXPECT_EQ(companion.kickRange, 3);
    EXPECT_EQ(companion.sightSteps, 1000);
    // Out, a press costs 3 MP and fires from the companion.
    world.mpAnswer = 5;
    // Queued on the random source before the press; the test then expects the companion's offsetY
    // at -4.
    rand.Add({2});
    Press();
    EXPECT_EQ(world.mpAsked.back(), -3);
    EXPECT_NE(std::find(world.sounds.begin(), world.sounds.end(), 16), world.sounds.end());
    EXPECT_EQ(companion.offsetY, -4);
    // DOWN held on a press brings the companion back to following.
    world.Hold(BUTTON_DOWN);
    Press();
    EXPECT_EQ(companion.mode, COMPANION_FOLLOW);
}

TEST_F(WeaponFireTest, AnEmptyHandOrAnUnknownUseCodeFiresNothingButShotsStillMove) {
    // A shot already in flight, moving 2 per update.
    ShotNode *s = Shot(38);
    s->vx = 2;
    arms.weapon = 0;
    Press();
    // It reaches 102 after one FireWeapon call: with no weapon in hand, the shot list is still
    // updated.
    EXPECT_EQ(s->x, 102);
    EXPECT_TRUE(world.sounds.empty());
}

// The weapons that throw what the player carries: use 28 every carried item, use 32 (the bow)
// the first arrow, each on a field object of the item's own kind with a shot riding it.
class CarriedThrowTest : public WeaponFireTest {
protected:
    CarriedThrowTest() {
        arms.inventory = &bag;
        // The arrow is a plain item with use 9 and value 3; the bow adds its power 7 to that 3,
        // giving damage 10.
        Item(kArrow, ITEM_PLAIN, 9, 3);
    }
    // Empties every slot, then fills from the first. A count is pieces minus one, so {kMedicine,
    // 2} is a stack of three.
    void Carry(std::vector<std::pair<int, int>> slots) {
        bag.ids.fill(0);
        bag.counts.fill(0);
        for (size_t i = 0; i < slots.size(); i++) {
            bag.ids[i] = slots[i].first;
            bag.counts[i] = slots[i].second;
        }
    }
    std::vector<std::pair<int, int>> Carried() const {
        std::vector<std::pair<int, int>> out;
        // Stops at the first empty slot, so the expected lists also check that emptied slots close
        // up.
        for (int i = 0; i < kCarriedSlots && bag.ids[(size_t)i] != 0; i++)
            out.push_back({bag.ids[(size_t)i], bag.counts[(size_t)i]});
        return out;
    }
    static constexpr int kArrow = 144;
    static constexpr int kMedicine = 11, kApple = 76;
    Inventory bag;
};

TEST_F(CarriedThrowTest, EveryCarriedItemFliesOnItsOwnKindAndAStackLosesOnePiece) {
    // Every item shares one offset and velocity per direction; directions 2 and 3 both throw
    // straight up at -30.
    struct Row {
        int direction;
        float dx, dy, vx, vy;
    } table[] = {
        {0, -10, 1, -30, -5}, {1, 10, 1, 30, -5}, {2, 0, -10, 0, -30}, {3, 0, -10, 0, -30}, {5, 0, 10, 0, 30},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(testing::Message() << "direction " << row.direction);
        Weapon(28);
        // Two single pieces around a stack of three. All three fly, but the stack loses only one
        // piece.
        Carry({{kArrow, 0}, {kMedicine, 2}, {kApple, 0}});
        player.direction = row.direction;
        world.ClearRecords();
        // The test expects bodies handed out in order, so the i-th object's shot carries firstBody
        // + i.
        const int firstBody = world.nextObjectBody;
        Press();
        EXPECT_EQ(world.sounds[0], 54);
        const int items[] = {kArrow, kMedicine, kApple};
        ASSERT_EQ(world.objects.size(), 3u);
        std::vector<ShotNode *> shots = Shots();
        ASSERT_EQ(shots.size(), 3u);
        for (int i = 0; i < 3; i++) {
            const RecordedObject &o = world.objects[(size_t)i];
            // The field-object kind row for an item sits two past its id.
            const FieldObjectKind &k = kFieldObjectKinds[items[i] + 2];
            EXPECT_EQ(o.kind, items[i]);
            EXPECT_EQ(o.x, player.x + row.dx);
            EXPECT_EQ(o.y, player.y + row.dy);
            EXPECT_EQ(o.vx, row.vx);
            EXPECT_EQ(o.vy, row.vy);
            EXPECT_EQ(o.itemFlag, 0);  // no lifetime of its own
            const ShotNode &s = *shots[(size_t)i];
            EXPECT_EQ(s.bodyId, firstBody + i);
            EXPECT_EQ(s.behaviour, kShotKinds[ShotKindRow(1, false)].behaviour);
            // The shot's damage is the field-object kind's value, not the weapon's power.
            EXPECT_EQ(s.damage, k.value);
            const ShotKind &needle = kShotKinds[ShotKindRow(1, false)];
            // A zero width or height falls back to the hit box of shot kind 1; otherwise the hit
            // box is the size plus one.
            EXPECT_EQ(s.hitHalfWidth, (int)k.width != 0 ? (int)k.width + 1 : needle.hitHalfWidth);
            EXPECT_EQ(s.hitHalfHeight, (int)k.height != 0 ? (int)k.height + 1 : needle.hitHalfHeight);
        }
        // Single pieces leave their slots; the stack of three keeps two.
        EXPECT_EQ(Carried(), (std::vector<std::pair<int, int>>{{kMedicine, 1}}));
        FreeShotList(arms);
        arms.fireCounter = 1000;
    }
}

TEST_F(CarriedThrowTest, ARefusedObjectKeepsItsItemAndACountedWeaponGetsItsUnitBack) {
    Weapon(28, ITEM_COUNTED_WEAPON);
    Carry({{kMedicine, 0}, {299, 0}});  // the last has no field object of its own
    // Every object is refused, so nothing flies, nothing leaves the bag and the counted unit is
    // given back.
    world.nextObjectBody = -1;
    Press();
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(arms.weaponCount, 5);
    EXPECT_EQ(Carried(), (std::vector<std::pair<int, int>>{{kMedicine, 0}, {299, 0}}));
    // Made for one but not the other: the one flies, the other stays, the unit comes back.
    world.nextObjectBody = 100;
    Press();
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(arms.weaponCount, 5);
    // 299 moves up to the first slot once the medicine leaves.
    EXPECT_EQ(Carried(), (std::vector<std::pair<int, int>>{{299, 0}}));
    // Nothing carried: the sound, nothing else.
    FreeShotList(arms);
    Carry({});
    world.ClearRecords();
    Press();
    EXPECT_EQ(world.sounds, std::vector<int>{54});
    EXPECT_TRUE(world.objects.empty());
}

TEST_F(CarriedThrowTest, TheBowShootsTheFirstArrowWithBothPowers) {
    struct Row {
        int direction;
        float dx, vx, vy;
    } table[] = {
        {0, -10, -20, -8}, {1, 10, 20, -8}, {2, -10, -20, -16}, {3, 10, 20, -16}, {4, -10, -20, 16}, {5, 10, 20, 16},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(testing::Message() << "direction " << row.direction);
        Weapon(32);                                         // power 7
        Item(kApple, ITEM_PLAIN, 9, 5).kind = ITEM_WEAPON;  // use 9 but not a plain item: passed over
        // Only the third slot, a stack of two arrows, is taken from; its count drops from 1 to 0.
        Carry({{kMedicine, 0}, {kApple, 0}, {kArrow, 1}, {kArrow, 0}});
        player.direction = row.direction;
        world.ClearRecords();
        const int body = world.nextObjectBody;
        Press();
        EXPECT_EQ(world.sounds[0], 54);
        ASSERT_EQ(world.objects.size(), 1u);
        const RecordedObject &o = world.objects[0];
        EXPECT_EQ(o.kind, kArrow);
        EXPECT_EQ(o.x, player.x + row.dx);
        // The arrow starts 2 above the player in every direction; only x and the velocity change.
        EXPECT_EQ(o.y, player.y - 2);
        EXPECT_EQ(o.vx, row.vx);
        EXPECT_EQ(o.vy, row.vy);
        EXPECT_EQ(o.itemFlag, 1);
        // Unlike use 28's objects, the arrow's itemFlag is 1 and it has a lifetime of 100.
        EXPECT_EQ(o.lifetime, 100);
        ASSERT_EQ(Shots().size(), 1u);
        const ShotNode &s = *Shots()[0];
        EXPECT_EQ(s.bodyId, body);
        EXPECT_EQ(s.behaviour, kShotKinds[ShotKindRow(73, false)].behaviour);
        EXPECT_EQ(s.damage, 3 + 7);
        // The arrow's hit box is fixed at 9 by 2, whatever the direction.
        EXPECT_EQ(s.hitHalfWidth, 9);
        EXPECT_EQ(s.hitHalfHeight, 2);
        EXPECT_EQ(Carried(), (std::vector<std::pair<int, int>>{{kMedicine, 0}, {kApple, 0}, {kArrow, 0}, {kArrow, 0}}));
        FreeShotList(arms);
        arms.fireCounter = 1000;
    }
    // The last arrow leaves its slot; with none left the bow only sounds.
    Carry({{kArrow, 0}});
    Press();
    EXPECT_TRUE(Carried().empty());
    FreeShotList(arms);
    arms.fireCounter = 1000;
    world.ClearRecords();
    Press();
    EXPECT_EQ(world.sounds, std::vector<int>{54});
    EXPECT_TRUE(Shots().empty());
}

}  // namespace
