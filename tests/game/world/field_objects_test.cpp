// Field objects over the real physics world: the factory's kinds and rows, the per-frame
// update (conveyors, water, hits, lifetimes, the release byte, leaving the map), drops, the
// world-state store and the queries.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/start_dir.h"
#include "game/actors/actors.h"
#include "game/actors/arms.h"
#include "game/frame/game_graphics.h"
#include "game/frame/game_random.h"
#include "game/frame/hud.h"
#include "game/frame/sound_lists.h"
#include "game/frame/status_window.h"
#include "game/world/effects.h"
#include "game/world/event_script.h"
#include "game/world/field_objects.h"
#include "game/world/inventory.h"
#include "game/world/item_drop_table.h"
#include "game/world/physics_manager.h"
#include "game/world/world_services.h"
#include "tests/game/world/button_press.h"
#include "tests/game/world/grid_fixture.h"

namespace {

// What the factory asked of the actors, in order.
struct ActorCall {
    // Tags the recorded call: the three hooks set in SetUp write "shot", "enemy" and "mark", and
    // the effect sound observer writes "sound".
    std::string what;  // "shot", "enemy", "mark"
    // Every argument is stored as a float so one vector comparison checks them all: eight values
    // for a shot, five for an enemy, three for a mark and one for a sound.
    std::vector<float> args;
    // Equality over tag and arguments lets EXPECT_EQ compare whole call sequences in order.
    bool operator==(const ActorCall &o) const { return what == o.what && args == o.args; }
};
// Prints a call as its tag and its arguments so a failed comparison shows readable calls.
std::ostream &operator<<(std::ostream &os, const ActorCall &c) {
    os << c.what << "(";
    for (float a : c.args) os << a << " ";
    return os << ")";
}
// Shared by the hooks, which capture nothing. SetUp clears it, and cases that need a clean record
// clear it again before acting.
std::vector<ActorCall> g_actorCalls;

// Each test gets its own physics world, effects, arms, enemies and a FieldObjects linked to them.
// The actor and drawing hooks are swapped for recorders and put back in TearDown.
class FieldObjectsTest : public LogStartTest {
protected:
    void SetUp() override {
        LogStartTest::SetUp();
        // The hook tables are copied before being overwritten so TearDown can restore them for
        // whatever runs next.
        savedActors_ = FieldObjectActors();
        savedGraphics_ = GameGraphics();
        g_actorCalls.clear();
        // Ignores the Arms and records position, type, value, flag, owner and the last two ints in
        // call order.
        FieldObjectActors().createShot = [](Arms &, float x, float y, int type, int value, int flag, int owner, int a,
                                            int b) {
            g_actorCalls.push_back(
                {"shot", {x, y, (float)type, (float)value, (float)flag, (float)owner, (float)a, (float)b}});
        };
        FieldObjectActors().spawnEnemy = [](Enemies &, int n, float x, float y, int flag, int body) {
            g_actorCalls.push_back({"enemy", {(float)n, x, y, (float)flag, (float)body}});
        };
        FieldObjectActors().markEnemiesNear = [](Enemies &, float r, float x, float y) {
            g_actorCalls.push_back({"mark", {r, x, y}});
        };
        SetEffectSoundObserver([](int n) { g_actorCalls.push_back({"sound", {(float)n}}); });
        // Drawing returns 0 without rendering, so DrawFieldObjects can run each frame without a
        // screen.
        GameGraphics().drawGraphRotatedAt = [](int, int, double, double, int, int, int) { return 0; };
        // A fixed seed makes coin rows and drop rolls repeat from run to run.
        SetGameRandSeed(1);
        UseGrid(FloorGrid(40, 30));  // floor top at y 464
    }
    void TearDown() override {
        // The observer is cleared first so no later sound is written into g_actorCalls.
        SetEffectSoundObserver(nullptr);
        FieldObjectActors() = savedActors_;
        GameGraphics() = savedGraphics_;
        SetGameRandSeed(1);
        LogStartTest::TearDown();
    }
    // Starts over on a new map with an empty object list: the records are linked to the new grid,
    // then the physics world is recreated and the grid's static bodies built.
    void UseGrid(MapGrid g) {
        grid = std::move(g);
        objects = std::make_unique<FieldObjects>();
        LinkFieldRecords(*objects, physics, effects, grid, companion);
        objects->arms = &arms;
        objects->enemies = &enemies;
        physics.CreatePhysicsWorld();
        physics.BuildMapStaticBodies();
    }
    // One play frame's share: the step, the update, the draw (which counts the frames).
    void Frames(int n) {
        // The step runs before the update, so the update sees contacts from this frame's step.
        for (int i = 0; i < n; i++) {
            physics.StepPhysicsWorld();
            objects->UpdateFieldObjects();
            objects->DrawFieldObjects();
        }
    }
    // Finds a node by linear search on its body id. On a miss the test is marked failed and the
    // first node is returned, only so the caller still gets a reference.
    FieldObjectNode &Node(int body) {
        for (FieldObjectNode &n : objects->nodes)
            if (n.bodyId == body) return n;
        ADD_FAILURE() << "no node for body " << body;
        return objects->nodes.front();
    }
    // Same search as Node, but a miss is an answer here and not a failure.
    bool Has(int body) const {
        for (const FieldObjectNode &n : objects->nodes)
            if (n.bodyId == body) return true;
        return false;
    }
    // Takes a row and passes row - 2 as the kind, as kinds from 1 upward map (1 to 3, 5 to 7, 262
    // to 264). So Make suits rows from 3 up. Every other argument is 0 except persistence.
    int Make(float x, float y, int row, int persistent = 0) {
        return objects->CreateFieldObject(x, y, row - 2, 0, 0, 0, persistent, 0, 0, 0);
    }

    MapGrid grid;
    PhysicsManager physics;
    Effects effects;
    Arms arms;
    Enemies enemies;
    Companion companion;
    std::unique_ptr<FieldObjects> objects;
    FieldObjectActorCalls savedActors_;
    GameGraphicsCalls savedGraphics_;
};

TEST_F(FieldObjectsTest, KindsGiveRowsAndRefusalsMakeNothing) {
    const struct {
        int kind, row;  // -1: refused
    } cases[] = {{263, -1}, {1000, -1}, {-3, -1}, {262, 264}, {-1, 2}, {-2, 0}, {1, 3}, {5, 7}};
    // Each case checks a kind against the row it must give, or against refusal.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        size_t before = objects->nodes.size();
        int bodies = physics.BodyCount();
        // Arguments after the position are value, vx, vy, persistent, item flag, lifetime and
        // angle, all zero here.
        int id = objects->CreateFieldObject(100, 100, c.kind, 0, 0, 0, 0, 0, 0, 0);
        // A refused kind returns -1 and leaves no node and no body behind.
        if (c.row < 0) {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(objects->nodes.size(), before);
            EXPECT_EQ(physics.BodyCount(), bodies);
        } else {
            // The returned id is the new object's body id. The node takes its row and the row's
            // image from kFieldObjectKinds.
            ASSERT_GE(id, 0);
            EXPECT_EQ(objects->nodes.back().row, c.row);
            EXPECT_EQ(objects->nodes.back().image, kFieldObjectKinds[c.row].image);
        }
    }
    // Kind 0 draws row 0 one time in four, row 1 otherwise, from the game's generator.
    bool seen[2] = {};
    for (uint32_t seed = 0; seed < 40; seed++) {
        GameRandom expected;
        expected.Seed(seed);
        // Mirrors the rule: one draw from the same seed, and a remainder of 0 mod 4 gives row 0.
        int row = expected.Next() % 4 == 0 ? 0 : 1;
        seen[row] = true;
        SetGameRandSeed(seed);
        ASSERT_GE(objects->CreateFieldObject(50, 50, 0, 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(objects->nodes.back().row, row) << seed;
        // The fixture's next draw must equal the reference generator's second draw, which proves
        // creation used exactly one draw.
        EXPECT_EQ(GameRand(), expected.Next()) << "one draw per coin";
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    // No body, no object.
    for (int i = physics.BodyCount(); i < kMaxBodies; i++) physics.CreateObjectBody(300, 300, 1, 1, 0, 0, 0, 0, 0);
    size_t before = objects->nodes.size();
    EXPECT_EQ(Make(100, 100, 3), -1);
    EXPECT_EQ(objects->nodes.size(), before);
}

TEST_F(FieldObjectsTest, RowsWithExtraActionsCallTheActorsWithTheirArguments) {
    using A = std::vector<ActorCall>;
    // Every row is made at (100, 50), so shots carry that place. The owner -1 is a placeholder
    // replaced below by the object's body id.
    auto shot = [](int type, int value, int flag, int a, int b) {
        return ActorCall{"shot", {100, 50, (float)type, (float)value, (float)flag, -1, (float)a, (float)b}};
    };
    // Enemies are spawned at (100, 50) with flag 0. The trailing -1 is replaced by the body id.
    auto enemy = [](int n) { return ActorCall{"enemy", {(float)n, 100, 50, 0, -1}}; };
    const struct {
        int row;
        A calls;
        // Whether making the row adds exactly one joint to the physics world.
        bool hung;
    } cases[] = {
        // clang-format off
        {53, {shot(50, 10, 0, 0, 0)}, false},   {194, {shot(111, 0, 1, 0, 0)}, false},
        {195, {}, true},                        {196, {shot(47, 20, 1, 0, 0)}, false},
        {226, {shot(47, 20, 1, 0, 0)}, false},  {227, {shot(47, 20, 1, 0, 0)}, false},
        {228, {shot(47, 20, 1, 0, 0)}, false},  {197, {shot(79, 0, 1, 2, 2)}, false},
        {199, {shot(79, 0, 1, 2, 2)}, false},   {198, {shot(80, 0, 1, 2, 2)}, true},
        {200, {shot(77, 0, 1, 64, 64)}, false}, {216, {shot(84, 1, 1, 0, 0)}, false},
        {219, {enemy(121)}, false},             {220, {enemy(121)}, false},
        {223, {shot(47, 9999, 1, 0, 0)}, false}, {224, {shot(47, 9999, 1, 0, 0)}, false},
        {225, {shot(47, 9999, 1, 0, 0)}, false}, {229, {shot(92, 0, 1, 0, 0)}, false},
        {238, {shot(104, 20, 1, 0, 0)}, false}, {242, {shot(104, 20, 1, 0, 0)}, false},
        {243, {enemy(122)}, false},             {263, {shot(47, 2, 1, 0, 0)}, false},
        {264, {enemy(144)}, false},             {3, {}, false},
        {100, {}, false},                       {201, {}, false},
        // clang-format on
    };
    // Each case gets a fresh grid and world, so the joint count starts at zero and earlier bodies
    // are gone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        UseGrid(FloorGrid(40, 30));
        g_actorCalls.clear();
        // Set to 1 before each make so the one row that clears it (53) shows up, and every other
        // row must leave it at 1.
        arms.detonation = 1;
        int id = Make(100, 50, c.row);
        ASSERT_GE(id, 0);
        A want = c.calls;
        for (ActorCall &w : want) {
            if (w.what == "shot") w.args[5] = (float)id;  // bound to the object's body
            if (w.what == "enemy") w.args[4] = (float)id;
        }
        EXPECT_EQ(g_actorCalls, want);
        // Only rows 195 and 198 hang from a joint.
        EXPECT_EQ(physics.World()->GetJointCount(), c.hung ? 1 : 0);
        EXPECT_EQ(arms.detonation, c.row == 53 ? 0 : 1);
    }
}

TEST_F(FieldObjectsTest, NodesTakeTheirRowTheBodysPlaceAndTheGivenFlags) {
    // Kind 1 gives row 3. The given value 77 is overridden by the row's table value, since there
    // is no item flag.
    int crate = objects->CreateFieldObject(130, 200, 1, 77, 3, -4, 1, 0, 9, 0.5f);
    FieldObjectNode &n = Node(crate);
    EXPECT_EQ(n.x, 130.0f);
    EXPECT_EQ(n.y, 200.0f);
    EXPECT_EQ(n.angle, 0.5f);
    EXPECT_EQ(n.savedX, 0.0f);  // below row 196: nothing saved
    EXPECT_EQ(n.persistent, 1);
    EXPECT_EQ(n.itemFlag, 0);
    EXPECT_EQ(n.lifetime, kLifetimeUnlimited);  // no item flag: the lifetime is not taken
    EXPECT_EQ(n.value, kFieldObjectKinds[3].value);
    // Width 8 and a starting contact counter of 10 come from the factory, not the arguments.
    EXPECT_EQ(n.width, 8);
    EXPECT_EQ(n.contactCounter, 10);
    b2Vec2 v = physics.Body(crate)->GetLinearVelocity();
    EXPECT_EQ(v, b2Vec2(3, -4));  // velocities go to the body unchanged

    // Kind -1 gives row 2. With the item flag set, both the given value and the lifetime 60 are
    // kept.
    int item = objects->CreateFieldObject(150, 200, -1, 42, 0, 0, 0, 1, 60, 0);
    EXPECT_EQ(Node(item).value, 42);
    EXPECT_EQ(Node(item).itemFlag, 1);
    EXPECT_EQ(Node(item).lifetime, 60);

    // Kind 193 gives row 195, which is below 196, so no place is saved.
    int lamp = objects->CreateFieldObject(200, 100, 193, 0, 0, 0, 0, 0, 0, 0.25f);
    EXPECT_EQ(Node(lamp).row, 195);
    EXPECT_EQ(Node(lamp).savedX, 0.0f);
    // Kind 199 gives row 201, from 196 up, so the place and angle it was made at are copied into
    // the saved fields.
    int late = objects->CreateFieldObject(250, 100, 199, 0, 0, 0, 0, 0, 0, 0.25f);
    EXPECT_EQ(Node(late).savedX, 250.0f);
    EXPECT_EQ(Node(late).savedY, 100.0f);
    EXPECT_EQ(Node(late).savedAngle, 0.25f);
}

TEST_F(FieldObjectsTest, ConveyorsCarryAndWaterLiftsLightObjects) {
    // Three pools over a ledge (a still one on the left, one pushing east, one pushing west) above
    // two belts along the bottom row: leftward under x 100 and rightward under x 290.
    UseGrid(AsciiGrid({
        "........................",
        "........................",
        "........................",
        "yyyyyyyyy...............",
        "yyyyyyyyy..wwwwww.xxxxxx",
        "yyyyyyyyy..wwwwww.xxxxxx",
        "yyyyyyyyy..wwwwww.xxxxxx",
        "111111111..111111.111111",
        "........................",
        "........................",
        "........................",
        "eeeeeeeeeeeeffffffffffff",
    }));
    // A y of 168 puts a crate of half-height 8 on the belt top at 176.
    int left = Make(100, 168, 3);    // resting on the leftward belt (top at 176)
    int right = Make(290, 168, 3);   // on the rightward one
    int light = Make(40, 90, 7);     // weight 3, in still water
    int heavy = Make(104, 90, 219);  // weight 25
    int east = Make(220, 90, 7);
    int west = Make(336, 90, 7);
    Frames(120);
    // The belts set 1 unit (10 px) a second each update; friction takes a little back.
    EXPECT_NEAR(Node(left).x, 100.0f - 18.0f, 2.0f);
    EXPECT_NEAR(Node(right).x, 290.0f + 18.0f, 2.0f);
    // Water lifts light objects by 1 unit a second every other update; currents push them too.
    EXPECT_LT(Node(light).y, 82.0f);
    // In still water nothing pushes sideways, so x stays exactly where the crate was made.
    EXPECT_EQ(Node(light).x, 40.0f);
    // Row 219 (kind 217) is heavier than the water lifts, so it rests on the pool's floor.
    EXPECT_NEAR(Node(heavy).y, 106.0f, 1.0f);  // weight 25 sinks to the pool's floor
    EXPECT_LT(Node(east).y, 82.0f);
    EXPECT_GT(Node(east).x, 235.0f);
    EXPECT_LT(Node(west).y, 82.0f);
    EXPECT_LT(Node(west).x, 321.0f);
}

TEST_F(FieldObjectsTest, AHitSoundsOnlyWhenThirtyOneUpdatesHavePassedSinceTheLast) {
    // The contact counter starts at 10: a first touch sounds only from the 21st update on.
    const struct {
        float y;
        bool sounds;
    } cases[] = {{455, false}, {380, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.y);
        UseGrid(FloorGrid(40, 30));
        g_actorCalls.clear();
        int crate = Make(300, c.y, 3);
        int frame = 0;
        // Runs one frame at a time until the first hit, capped at 120 frames.
        while (Node(crate).hitCounter == 0 && frame < 120) {
            Frames(1);
            frame++;
        }
        ASSERT_EQ(Node(crate).hitCounter, 1);
        // A counter starting at 10 and rising by one each update reaches 31 at update 21, e.g. a
        // first hit at update 25 sounds.
        EXPECT_EQ(frame >= 21, c.sounds) << frame;
        if (c.sounds) {
            // A sounding hit plays sound 50, then marks enemies within radius 50 of the crate's
            // resting place.
            EXPECT_EQ(g_actorCalls, (std::vector<ActorCall>{{"sound", {50}}, {"mark", {50, 300, Node(crate).y}}}));
            // Sounding resets the counter to 0, so the next hit needs another 31 updates.
            EXPECT_EQ(Node(crate).contactCounter, 0);
        } else {
            EXPECT_TRUE(g_actorCalls.empty());
            // A silent hit leaves the counter counting up from 10, one per update.
            EXPECT_EQ(Node(crate).contactCounter, 10 + frame);
        }
    }
    // A row without a sound only counts its hits.
    int quiet = Make(100, 380, 3);
    // A hitSound of 0 switches the sound off, so the hit is only counted.
    Node(quiet).hitSound = 0;
    g_actorCalls.clear();
    for (int i = 0; i < 90 && Node(quiet).hitCounter == 0; i++) Frames(1);
    EXPECT_EQ(Node(quiet).hitCounter, 1);
    EXPECT_TRUE(g_actorCalls.empty());
}

TEST_F(FieldObjectsTest, LifetimeThreeLastsFourMoreUpdates) {
    // Kind -1 gives row 2. Item flag 1 and lifetime 3 make it expire. The twin below has the same
    // lifetime but no flag.
    int item = objects->CreateFieldObject(100, 440, -1, 5, 0, 0, 0, 1, 3, 0);
    int keep = objects->CreateFieldObject(140, 440, -1, 5, 0, 0, 0, 0, 3, 0);  // no item flag: forever
    // The image holds through updates 1 to 3 while the lifetime runs down.
    for (int update = 1; update <= 3; update++) {
        Frames(1);
        EXPECT_EQ(Node(item).image, kFieldObjectKinds[2].image) << update;
    }
    // On the fourth update the image becomes -1, the same mark a pick-up leaves.
    Frames(1);
    EXPECT_EQ(Node(item).image, -1);
    // A node marked with image -1 is removed, and its body destroyed, on the next update.
    Frames(1);
    EXPECT_FALSE(Has(item));
    EXPECT_EQ(physics.GetBodyPositionById(item, nullptr, nullptr), -1);
    Frames(100);
    EXPECT_TRUE(Has(keep));
}

TEST_F(FieldObjectsTest, TheReleaseByteLetsHeldObjectsFallOnce) {
    // Row 171 is held where it is made: thirty frames with gravity leave it at exactly y 200.
    int held = Make(200, 200, 171);  // the held crate
    int crate = Make(300, 440, 3);
    Frames(30);
    EXPECT_EQ(Node(held).y, 200.0f);
    // The release byte is read once: one update turns the held body dynamic and puts the byte back
    // to 0.
    objects->release = 1;
    Frames(1);
    EXPECT_EQ(objects->release, 0);
    EXPECT_EQ(physics.Body(held)->GetType(), b2_dynamicBody);
    Frames(30);
    EXPECT_GT(Node(held).y, 210.0f);
    // Ordinary objects are not touched by the release.
    EXPECT_TRUE(Has(crate));
}

TEST_F(FieldObjectsTest, PendingVelocityGoesToTheBodyOnce) {
    int crate = Make(200, 300, 3);
    // Setting the flag asks the next update to give the body vx, vy.
    Node(crate).pendingVelocity = 1;
    Node(crate).vx = 30;
    Node(crate).vy = -20;
    // Update without a physics step, so the body's velocity is read back exactly as set.
    objects->UpdateFieldObjects();
    EXPECT_EQ(physics.Body(crate)->GetLinearVelocity(), b2Vec2(30, -20));
    // The flag and vx are cleared after use, so the velocity is applied once only.
    EXPECT_EQ(Node(crate).pendingVelocity, 0);
    EXPECT_EQ(Node(crate).vx, 0);
}

TEST_F(FieldObjectsTest, ObjectsLeavingTheMapOrLosingTheirBodyAreRemoved) {
    UseGrid(AsciiGrid({"........", "........", "........", "........"}));  // 128 x 64, no floor
    int falling = Make(64, 20, 3);
    // x -5 is left of the map from the start. The other three sit inside it over empty space.
    int outside = Make(-5, 20, 3);
    int orphan = Make(100, 20, 3);
    int taken = Make(30, 20, 3);
    Node(taken).row = -1;  // how the pick-up marks what it took
    // The node keeps its body id, but the body is already gone.
    physics.DestroyBodyById(orphan);
    // One update drops the object outside the map, the bodiless one and the one marked as taken.
    // It also destroys the outside object's body.
    Frames(1);
    EXPECT_FALSE(Has(outside));
    EXPECT_EQ(physics.GetBodyPositionById(outside, nullptr, nullptr), -1);
    EXPECT_FALSE(Has(orphan));
    EXPECT_FALSE(Has(taken));
    EXPECT_TRUE(Has(falling));
    // Sixty frames of free fall carry the last crate below the map's 64 px height.
    Frames(60);
    EXPECT_FALSE(Has(falling));  // fell past y 64
    EXPECT_TRUE(objects->nodes.empty());
}

// A seed whose first draw % 1000 is d.
uint32_t SeedFor(int d) {
    // Tries seeds from 0 upward with no bound, returning the first whose first draw leaves d mod
    // 1000.
    for (uint32_t s = 0;; s++) {
        GameRandom r;
        r.Seed(s);
        if (r.Next() % 1000 == d) return s;
    }
}

TEST_F(FieldObjectsTest, DropsFollowTheThresholdsAndSparkleByEntry) {
    const struct {
        int d, entry;
    } cases[] = {{0, 5}, {99, 5}, {100, 4}, {249, 4}, {250, 3}, {449, 3}, {450, 2}, {699, 2}, {700, 1}, {999, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.d);
        uint32_t seed = SeedFor(c.d);
        GameRandom r;
        r.Seed(seed);
        r.Next();
        // The second draw sets the sparkle's x offset, from -4 to 3.
        int shift = r.Next() % 8 - 4;
        SetGameRandSeed(seed);
        // Emptying the effects leaves the drop's sparkle as the only node.
        effects.FreeEffects();
        // Drops from row 13 of the table at (200, 300).
        objects->SpawnItemDrop(13, 200, 300);
        const FieldObjectNode &n = objects->nodes.back();
        EXPECT_EQ(n.row, 2);
        // The drop is a row-2 item whose value is the chosen entry minus 2.
        EXPECT_EQ(n.value, kItemDropTable[13][c.entry - 1] - 2);
        EXPECT_EQ(n.itemFlag, kFieldObjectKinds[2].itemFlag);
        ASSERT_EQ(effects.nodes.size(), 1u);
        // The sparkle's type is 45 plus the entry, e.g. 50 for entry 5.
        EXPECT_EQ(effects.nodes.back().type, 45 + c.entry);
        EXPECT_EQ(effects.nodes.back().x, 200.0f + shift);
        EXPECT_EQ(effects.nodes.back().y, 300.0f);
    }
    // Rows past the table drop nothing and draw nothing.
    size_t before = objects->nodes.size();
    SetGameRandSeed(7);
    // For rows outside the table nothing is made and no random number is drawn: the next draw
    // below is still seed 7's first.
    for (int row : {62, 100, -1}) objects->SpawnItemDrop(row, 10, 10);
    EXPECT_EQ(objects->nodes.size(), before);
    GameRandom r;
    r.Seed(7);
    EXPECT_EQ(GameRand(), r.Next());
}

// The drop table as the game gives it.
TEST(ItemDropTable, EqualsTheGivenNumbers) {
    // Rows are separated by semicolons and hold kDropEntries numbers each.
    const char *given =
        "151 103 7 5 112; 96 23 24 25 101; 34 80 8 164 27; 34 105 27 27 137; 145 145 145 145 145; 5 28 10 26 9; "
        "19 19 19 114 33; 25 25 25 25 25; 5 23 24 34 34; 106 106 106 106 106; 42 185 185 116 40; "
        "34 138 102 127 58; 42 19 19 31 31; 42 107 47 47 152; 154 154 154 154 154; 38 78 78 50 50; "
        "34 34 51 51 51; 186 186 186 186 66; 59 59 59 59 46; 78 78 78 78 78; 59 59 59 61 61; "
        "95 95 95 95 49; 100 69 69 69 69; 70 70 70 70 43; 63 63 63 63 63; 42 53 4 4 4; 86 84 159 159 13; "
        "87 88 56 128 110; 79 89 36 36 36; 5 28 10 26 36; 90 90 27 27 27; 41 41 30 22 22; 29 37 38 44 52; "
        "23 23 23 113 146; 116 116 56 56 72; 15 15 15 15 15; 16 16 16 16 16; 17 17 17 17 17; "
        "18 18 18 18 18; 57 57 57 57 57; 55 55 55 55 55; 193 193 193 193 193; 47 47 47 47 47; "
        "109 109 109 109 109; 92 92 65 65 65; 14 14 14 14 14; 38 38 38 41 32; 45 45 45 45 137; "
        "164 97 46 46 46; 164 83 60 60 60; 64 64 64 64 64; 71 71 71 71 71; 39 39 39 39 39; 6 6 6 6 6; "
        "189 189 189 189 189; 73 73 73 73 73; 180 180 180 180 180; 191 191 191 191 191; 75 75 75 75 75; "
        "188 188 188 188 188; 68 68 68 68 68; 147 147 147 147 147";
    std::istringstream in(given);
    for (int row = 0; row < kDropRowCount; row++)
        for (int e = 0; e < kDropEntries; e++) {
            int v;
            char sep;
            ASSERT_TRUE(in >> v);
            EXPECT_EQ(kItemDropTable[row][e], v) << row << "," << e;
            // After a row's last number, its semicolon is read and thrown away.
            if (e == kDropEntries - 1) in >> sep;
        }
}

// ---- the world-state store ----

struct Entry {
    float x, y;
    int kind;
    float angle;
};
// Header byte 0 is 1 and the next three bytes are 0. Each entry takes 16 bytes from byte 4: x, y,
// kind and angle as little-endian 32-bit words, so entry 1 starts at byte 20.
std::vector<uint8_t> AssembleBlock(const std::vector<Entry> &entries) {
    std::vector<uint8_t> b(kWorldBlockBytes, 0);
    b[0] = 1;
    for (size_t i = 0; i < entries.size(); i++) {
        uint32_t words[4] = {std::bit_cast<uint32_t>(entries[i].x), std::bit_cast<uint32_t>(entries[i].y),
                             (uint32_t)entries[i].kind, std::bit_cast<uint32_t>(entries[i].angle)};
        for (int w = 0; w < 4; w++)
            for (int k = 0; k < 4; k++) b[4 + 16 * i + 4 * w + k] = (uint8_t)(words[w] >> (8 * k));
    }
    return b;
}
// Copies a whole block out so it can be compared or kept across a new store.
std::vector<uint8_t> BlockBytes(const FieldObjects &o, int n) {
    return std::vector<uint8_t>(o.Block(n), o.Block(n) + kWorldBlockBytes);
}

TEST_F(FieldObjectsTest, EveryItemTheScriptDropsCanBeTakenAgain) {
    // The script's "drop everything" and the pick-up on the real factory: each item, carried
    // alone, lies at the player's feet and comes back with DOWN (to the hand, a worn slot or the
    // bag), whether it lies on its own row or, where that row is something else, as the bag.
    SetGameFieldObjects(objects.get());
    // Default bindings so the DOWN press below reaches the pick-up.
    SetDefaultKeyBindings();
    // Item kinds with no name, or named "---", are skipped.
    for (int item = 1; item < kItemKindCount; item++) {
        const ItemKind *kind = GetItemKind(item);
        if (!kind || kind->name[0] == '\0' || std::strcmp(kind->name, "---") == 0) continue;
        SCOPED_TRACE(item);
        // Each item gets a fresh map and FieldObjects. The global pointer must follow, because
        // UseGrid replaces the object.
        UseGrid(FloorGrid(40, 30));
        SetGameFieldObjects(objects.get());
        Player player;
        player.x = 200;
        player.y = 440;
        Arms hands;
        InitArms(hands);
        // An empty hand leaves room for a weapon to go back into it.
        hands.weapon = hands.weaponCount = 0;
        StatusWindow status;
        InitStatusWindow(status);
        Hud hud;
        Inventory inv;
        inv.arms = &hands;
        inv.status = &status;
        inv.messageBox = &hud;
        inv.ids[0] = item;
        ScriptContext ctx;
        ctx.inventory = &inv;
        ctx.arms = &hands;
        ctx.player = &player;
        const ScriptCommand drop[] = {{CMD_DROP_EVERYTHING}, {CMD_END}};
        const Script script{"drop", drop, 2};
        // One script step runs the drop, which should leave exactly one object and empty the slot.
        RunScriptStep(&script, ctx);
        ASSERT_EQ(objects->nodes.size(), 1u);
        EXPECT_EQ(inv.ids[0], 0);
        PlayerContact contact;
        contact.arms = &hands;
        contact.player = &player;
        contact.fieldObjects = objects.get();
        contact.inventory = &inv;
        contact.hud = &hud;
        // DOWN is held only for the pick-up and released straight after.
        PressButtons({BUTTON_DOWN});
        PickUpItems(contact);
        ReleaseButtons();
        // A taken object is marked with image -1 rather than removed at once.
        EXPECT_EQ(objects->nodes.front().image, -1) << "taken";
        EXPECT_TRUE(hands.weapon == item || hands.armour1 == item || hands.armour2 == item ||
                    FindCarriedItem(item, inv) >= 0);
    }
    SetGameFieldObjects(nullptr);
}

TEST_F(FieldObjectsTest, AStoredBlockHoldsThePersistentObjectsAndRestoresToTheSameBytes) {
    objects->CreateFieldObject(100, 200, 1, 0, 0, 0, 1, 0, 0, 0.5f);     // crate, row 3
    objects->CreateFieldObject(120, 200, 1, 0, 0, 0, 0, 0, 0, 0);        // not persistent
    objects->CreateFieldObject(140, 200, -2, 0, 0, 0, 1, 0, 0, 0);       // coin of row 0: kind -2
    objects->CreateFieldObject(160, 200, 0, 0, 0, 0, 1, 0, 0, 0);        // a coin of row 0 or 1
    objects->CreateFieldObject(180, 200, -1, 9, 0, 0, 1, 0, 0, 0);       // dropped item: never stored
    objects->CreateFieldObject(200, 100, 193, 0, 0, 0, 1, 0, 0, 0.25f);  // lamp, row 195
    objects->CreateFieldObject(300, 100, 197, 0, 0, 0, 1, 0, 0, 1.5f);   // row 199: saved where made
    // The kind-0 coin's row comes from the random draw, so the expected block depends on it.
    int coinRow = std::next(objects->nodes.begin(), 3)->row;
    Frames(40);  // everything falls and turns; row 199 keeps its saved place
    // The crate is the first node. Its place and angle after falling are what get stored.
    float x3 = objects->nodes.front().x, y3 = objects->nodes.front().y, a3 = objects->nodes.front().angle;
    ASSERT_NE(y3, 200.0f);
    // Records store the kind: the crate's row 3 goes back to kind 1.
    std::vector<Entry> want = {{x3, y3, 1, a3}};
    const FieldObjectNode &coin0 = *std::next(objects->nodes.begin(), 2);
    want.push_back({coin0.x, coin0.y, -2, coin0.angle});
    // A kind-0 coin is stored only if it became row 0, and then as kind -2.
    if (coinRow == 0) {
        const FieldObjectNode &c = *std::next(objects->nodes.begin(), 3);
        want.push_back({c.x, c.y, -2, c.angle});
    }
    const FieldObjectNode &lamp = *std::next(objects->nodes.begin(), 5);
    want.push_back({lamp.x, lamp.y, 193, lamp.angle});
    // Row 199 is stored at its saved place and angle, not where it fell.
    want.push_back({300, 100, 197, 1.5f});

    objects->Block(7)[1] = 0xAB;  // the header is not the store's to change
    // Store returns 0 on success.
    ASSERT_EQ(objects->StoreMapObjects(7), 0);
    std::vector<uint8_t> expected = AssembleBlock(want);
    expected[1] = 0xAB;
    ASSERT_EQ(BlockBytes(*objects, 7), expected);

    // Into a fresh world: the same objects come back, and store to the same bytes.
    std::vector<uint8_t> block = BlockBytes(*objects, 7);
    UseGrid(FloorGrid(40, 30));
    // The stored bytes are put into the new store's block before restoring.
    std::memcpy(objects->Block(7), block.data(), block.size());
    ASSERT_EQ(objects->RestoreMapObjects(7), 0);
    ASSERT_EQ(objects->nodes.size(), want.size());
    // Nodes come back in block order, so the crate first and the kind -2 coin second.
    EXPECT_EQ(objects->nodes.front().row, 3);
    EXPECT_EQ(std::next(objects->nodes.begin())->row, 0);
    std::memset(objects->Block(7) + 4, 0x55, 64);  // stale bytes are cleared first
    ASSERT_EQ(objects->StoreMapObjects(7), 0);
    EXPECT_EQ(BlockBytes(*objects, 7), block);
    // Counting reads the block by kind: one crate, and one or two coins of kind -2.
    EXPECT_EQ(objects->CountStoredObjects(7, 1), 1);
    EXPECT_EQ(objects->CountStoredObjects(7, -2), coinRow == 0 ? 2 : 1);
    EXPECT_EQ(objects->CountStoredObjects(7, 50), 0);
}

TEST_F(FieldObjectsTest, OfThreeHundredPersistentObjetsTheFirst256AreStored) {
    // Kinds alternate between 1 and 2, rows 3 and 4, with x rising by one per object.
    for (int i = 0; i < 300; i++)
        ASSERT_GE(objects->CreateFieldObject((float)(10 + i), 100, 1 + i % 2, 0, 0, 0, 1, 0, 0, 0), 0);
    ASSERT_EQ(objects->StoreMapObjects(3), 0);
    const uint8_t *b = objects->Block(3);
    // Only the first kWorldBlockEntries objects fit, taken in creation order. Each x is the
    // record's first word.
    for (int i = 0; i < kWorldBlockEntries; i++) {
        float x;
        std::memcpy(&x, b + 4 + 16 * i, 4);
        ASSERT_EQ(x, (float)(10 + i)) << i;
    }
    EXPECT_EQ(objects->CountStoredObjects(3, 1) + objects->CountStoredObjects(3, 2), kWorldBlockEntries);
}

TEST_F(FieldObjectsTest, BadBlockNumbersAndDamagedBlocksAreRefused) {
    // A negative block, and numbers at or above the count, are refused by store, restore and count
    // alike, each returning -1.
    for (int block : {-1, 200, 100000}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(objects->StoreMapObjects(block), -1);
        EXPECT_EQ(objects->RestoreMapObjects(block), -1);
        EXPECT_EQ(objects->CountStoredObjects(block, 1), -1);
    }
    // The out-of-range store writes a log line naming block 200 and the function.
    EXPECT_NE(LogBytes().find("ワールド状態のブロック番号 200 が範囲外です in StoreMapObjects"), std::string::npos);
    // A damaged block (from a save file) restores only what can be made.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Places no map reaches: the first update would drop them, and the rows that make a shot
    // (192: a shot at its place) would hand it a place no int holds.
    std::vector<uint8_t> bad = AssembleBlock({{100, 100, 9999, 0},
                                              {100, 100, -50, 0},
                                              {nan, 100, 1, 0},
                                              {100, 100, 1, inf},
                                              {1e30f, 100, 192, 0},
                                              {100, -3e9f, 192, 0},
                                              {-1, 100, 1, 0},
                                              {120, 100, 1, 0.5f}});
    std::memcpy(objects->Block(9), bad.data(), bad.size());
    g_actorCalls.clear();
    ASSERT_EQ(objects->RestoreMapObjects(9), 0);
    ASSERT_EQ(objects->nodes.size(), 1u);
    EXPECT_EQ(objects->nodes.front().x, 120.0f);
    // Refused records never reach the factory, so no row-192 shot is made.
    EXPECT_TRUE(g_actorCalls.empty()) << g_actorCalls.front();
    EXPECT_NE(LogBytes().find("ワールド状態のブロック 9 の 4 個の物体は場所がマップの外"), std::string::npos);
    // A fresh store: every header byte 1, every entry empty.
    FieldObjects fresh;
    // A new store starts each block with header byte 1 and no records.
    for (int n = 0; n < kWorldBlockCount; n++) {
        ASSERT_EQ(fresh.Block(n)[0], 1);
        ASSERT_EQ(fresh.CountStoredObjects(n, 0), 0);
    }
}

TEST_F(FieldObjectsTest, CountRemoveAndTouchQueriesOnASmallScene) {
    int a = Make(100, 440, 3);
    int b = Make(130, 440, 3);
    int barrel = Make(160, 440, 5);
    int far = Make(400, 440, 3);
    int high = Make(110, 440, 210);  // rows from 200 are not counted
    // The rectangle (90, 430)-(170, 460) covers a, b, the barrel and high, but not far. Counts are
    // indexed by row.
    const auto &counts = objects->CountObjectsInRect(90, 430, 170, 460);
    EXPECT_EQ(counts[3], 2);
    EXPECT_EQ(counts[5], 1);
    EXPECT_EQ(counts[210 % 200], 0);
    int total = 0;
    for (int c : counts) total += c;
    EXPECT_EQ(total, 3);
    (void)high;

    // With first argument 1, only a is marked, the first row-3 object made. b stays.
    objects->RemoveObjectsInRect(1, 90, 430, 170, 460, 3);
    EXPECT_EQ(Node(a).image, -1);
    EXPECT_NE(Node(b).image, -1);
    // The marked object is removed on the next update, as with pick-ups.
    Frames(1);
    EXPECT_FALSE(Has(a));

    // A static shelf under the others to touch: take the barrel by its row, then any.
    int shelf = physics.CreateObjectBody(250, 460, 200, 4, 0, 0, 0, 0, 0);
    // Until the bounces die down and all three rest on it (contacts are this step's).
    auto resting = [&](int id) { return physics.GetContactBetweenBodies(id, shelf) == CONTACT_PERSISTED; };
    for (int i = 0; i < 200 && !(resting(b) && resting(barrel) && resting(far)); i++) Frames(1);
    ASSERT_TRUE(resting(b) && resting(barrel) && resting(far));
    float x = 0, y = 0;
    EXPECT_TRUE(objects->IsBodyTouchingObject(shelf));
    // No touching object has row 4. The row-5 barrel is then taken and its x reported.
    EXPECT_FALSE(objects->TakeObjectTouchingBody(4, shelf, &x, &y));
    EXPECT_TRUE(objects->TakeObjectTouchingBody(5, shelf, &x, &y));
    EXPECT_EQ(x, Node(barrel).x);
    EXPECT_EQ(Node(barrel).image, -1);
    // Row -1 takes any touching object: b first, then far.
    EXPECT_TRUE(objects->TakeObjectTouchingBody(-1, shelf, &x, &y));
    EXPECT_EQ(Node(b).image, -1);
    EXPECT_TRUE(objects->TakeObjectTouchingBody(-1, shelf, &x, &y));  // the far crate
    EXPECT_EQ(Node(far).image, -1);
    // An unknown body touches nothing.
    EXPECT_FALSE(objects->TakeObjectTouchingBody(-1, 9999, &x, &y));
    // An object's own body and rows 155-157 do not count as touching.
    EXPECT_FALSE(objects->IsBodyTouchingObject(9999));
}

TEST_F(FieldObjectsTest, RowsOneFiftyFiveToSevenDoNotCountAsTouching) {
    int shelf = physics.CreateObjectBody(250, 460, 200, 4, 0, 0, 0, 0, 0);
    // Row 156 rests on the shelf, yet the shelf is not counted as touched.
    int odd = Make(200, 448, 156);
    for (int i = 0; i < 200 && physics.GetContactBetweenBodies(odd, shelf) != CONTACT_PERSISTED; i++) Frames(1);
    ASSERT_EQ(physics.GetContactBetweenBodies(odd, shelf), CONTACT_PERSISTED);
    EXPECT_FALSE(objects->IsBodyTouchingObject(shelf));
    int crate = Make(300, 446, 3);
    // Waits only until any contact is reported, not for the crate to settle.
    for (int i = 0; i < 200 && physics.GetContactBetweenBodies(crate, shelf) == -1; i++) Frames(1);
    EXPECT_TRUE(objects->IsBodyTouchingObject(shelf));
}

}  // namespace
