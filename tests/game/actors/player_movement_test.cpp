// The hero's movement frame by frame: walking and braking, turning, looking, the held jump and its
// release, air jumps, water and currents, pushes, nudges and the dash. Expectations are computed
// here from the movement's formulas in 32-bit floats.
#include "game/actors/player.h"

#include <algorithm>

#include "tests/game/actors/actor_fixture.h"

namespace {

// Per-frame gravity. StartValues checks that InitPlayer gives the hero this same value, and every
// EXPECT_EQ below relies on the two being equal to the bit.
constexpr float kGravity = 55.0f / 630.0f;
// Start speed of a jump: -(k x 35) with k = 55 / (35 x 36 / 2).
float JumpSpeed(bool inWater) {
    // Since 35 x 36 / 2 = 630, k equals kGravity, so the dry start speed is -35 x 55 / 630, about
    // -3.056.
    float k = 55.0f / (35.0f * (35.0f + 1.0f) * 0.5f);
    // In water k x 35 is divided by -1.2, giving about -2.546. The tests compare with EXPECT_EQ,
    // so changing the order of these float operations can change the last bit and fail them.
    return inWater ? (k * 35.0f) / -1.2f : -(k * 35.0f);
}
// One airborne frame of vertical speed. Gravity is added first and the sum is then capped, so a vy
// of 2.15 becomes 2.2 rather than about 2.237.
float Fall(float vy) { return std::min(vy + kGravity, 2.2f); }

// 30 x 15 cells; the floor's top at y 160, so a hero standing on it has y 153.9. A falling hero
// lands on the frame its feet (y + 6) reach the floor's row.
const std::vector<std::string> kFlat = {
    "..............................", "..............................", "..............................",
    "..............................", "..............................", "..............................",
    "..............................", "..............................", "..............................",
    "..............................", "##############################", "##############################",
    "##############################", "##############################", "##############################",
};
// At 160 - 6 = 154 the feet would be exactly on the floor row, so standing is 0.1 higher, at
// 153.9.
const float kStandY = (float)(160 - 6) - 0.1f;
// Applied to a predicted y. On the landing frame the hero is snapped back to kStandY, so the loops
// stop predicting there instead of comparing.
bool Lands(float y) { return y + 6.0f >= 160.0f; }

class PlayerMovementTest : public ActorTest {
protected:
    // A fresh hero standing still on the floor at x, settled (the landing snap holds it there).
    void StandAt(const std::vector<std::string> &map, float x, int airJumps = 0) {
        // Map and InitPlayer reset the level and the hero. ReleaseAll drops any buttons left held
        // by an earlier loop pass or test step.
        Map(map);
        InitPlayer(player);
        world.ReleaseAll();
        player.extraAirJumps = airJumps;
        player.x = x;
        player.y = kStandY;
        // Six frames let the hero settle. The asserts make sure it ends at kStandY, on the ground,
        // with no air time.
        Frames(6);
        ASSERT_EQ(player.y, kStandY);
        ASSERT_EQ(player.onGround, 1);
        ASSERT_EQ(player.airborne, 0.0f);
        // On the pool map a current can move the hero during the settling frames, so speed and x
        // are put back afterwards. ClearRecords then drops the settling frames' sounds and
        // effects, so the counts start from zero.
        player.vx = 0;
        player.x = x;
        world.ClearRecords();
    }
    // One press: the button goes down this frame (count 1) and stays held.
    void Press(int button) {
        // Releasing first makes the following Hold a fresh press with count 1, even if the button
        // was already down.
        world.Release(button);
        world.NextFrame();
        world.Hold(button);
    }
};

TEST_F(PlayerMovementTest, StartValues) {
    // Nonzero values are set first so the expectations show what InitPlayer resets (position,
    // speed, pushFrames) and what it leaves alone (sheet).
    player.x = 99;
    player.vx = 3;
    player.pushFrames = 4;
    player.sheet = 12;
    InitPlayer(player);
    EXPECT_EQ(player.x, 40.0f);
    EXPECT_EQ(player.y, 24.0f);
    EXPECT_EQ(player.vx, 0.0f);
    EXPECT_EQ(player.pushFrames, 0);
    EXPECT_EQ(player.direction, 1);
    EXPECT_EQ(player.enemySet, 1);
    EXPECT_EQ(player.gravity, 55.0f / 630.0f);
    EXPECT_EQ(player.halfWidth, 3);
    EXPECT_EQ(player.halfHeight, 6);
    EXPECT_EQ(player.screenX, 160.0f);
    EXPECT_EQ(player.sheet, 12) << "sheets are the load step's";
    EXPECT_EQ(player.companion, &companion) << "pointers are CurGame's";
}

TEST_F(PlayerMovementTest, WalksUpToTopSpeedAndBrakes) {
    // Ice changes only the braking. Both passes accelerate by 0.1 a frame up to 1.5, then brake by
    // a factor of 0.8 a frame on plain floor and 0.98 on ice.
    for (bool icy : {false, true}) {
        StandAt(kFlat, 100);
        player.icy = icy;
        float x = player.x, v = 0;
        world.Hold(BUTTON_RIGHT);
        for (int i = 0; i < 25; i++) {
            Frame();
            v = std::min(v + 0.1f, 1.5f);
            // Position moves by the speed after this frame's change, so the very first frame
            // already moves 0.1.
            x = x + v;
            ASSERT_EQ(player.vx, v) << i;
            ASSERT_EQ(player.x, x) << i;
        }
        EXPECT_EQ(player.vx, 1.5f);
        world.Release(BUTTON_RIGHT);
        for (int i = 0; i < 20; i++) {
            Frame();
            // After 20 frames the plain floor leaves 1.5 x 0.8^20, about 0.017, and ice leaves
            // about 1.0. The pose is POSE_STAND in both cases, so it follows the released button,
            // not the speed.
            v *= icy ? 0.98f : 0.8f;
            x = x + v;
            ASSERT_EQ(player.vx, v) << i;
            ASSERT_EQ(player.x, x) << i;
        }
        EXPECT_EQ(player.pose, POSE_STAND);
    }
}

TEST_F(PlayerMovementTest, DownStopsWalkingOnTheGroundButNotInTheAir) {
    StandAt(kFlat, 100);
    world.Hold(BUTTON_RIGHT);
    Frames(10);
    float v = player.vx;
    // With RIGHT still held, DOWN on the ground applies the 0.8 braking factor instead of the 0.1
    // step.
    world.Hold(BUTTON_DOWN);
    Frame();
    EXPECT_EQ(player.vx, v * 0.8f) << "crouching brakes";
    EXPECT_EQ(player.pose, POSE_CROUCH);
    world.Release(BUTTON_RIGHT);
    Frames(3);
    EXPECT_EQ(player.pose, POSE_CROUCH) << "the crouch stays while braking";

    StandAt(kFlat, 100);
    world.Hold(BUTTON_RIGHT);
    // RIGHT stays held through the jump. The frame after Press leaves the ground, and the next
    // frame is fully airborne.
    Press(BUTTON_JUMP);
    Frame();
    world.Hold(BUTTON_DOWN);
    v = player.vx;
    Frame();
    EXPECT_EQ(player.vx, std::min(v + 0.1f, 1.5f)) << "in the air DOWN does not stop walking";
    EXPECT_EQ(player.pose, POSE_AIR_DOWN);
}

TEST_F(PlayerMovementTest, TurnsAndStepsOnlyEveryFifthFrame) {
    StandAt(kFlat, 100);
    // Zeroing the counter makes the five-frame steps fall on counters 5, 10 and 15, as the
    // comments number them.
    player.frameCounter = 0;
    world.Hold(BUTTON_LEFT);
    Frames(4);  // counters 1..4: a tap this short does not turn the hero
    EXPECT_EQ(player.facing, 1);
    EXPECT_EQ(player.direction, 1);
    // The speed turns negative in the first frames. Only facing and direction wait for counter 5.
    EXPECT_LT(player.vx, 0.0f);
    Frame();  // counter 5
    EXPECT_EQ(player.facing, 0);
    EXPECT_EQ(player.direction, 0);
    // The walking pose advances only on every fifth counter: it is 1 at counter 5, 2 at 10, and
    // back to 0 at 15.
    EXPECT_EQ(player.pose, 1);
    EXPECT_TRUE(world.sounds.empty());
    Frames(5);  // counter 10: a footstep on the ground
    EXPECT_EQ(player.pose, 2);
    EXPECT_EQ(world.sounds, std::vector<int>{51});
    Frames(5);  // counter 15: pose 2 goes back to 0, no footstep
    EXPECT_EQ(player.pose, 0);
    EXPECT_EQ(world.sounds, std::vector<int>{51});
}

TEST_F(PlayerMovementTest, LookingKeepsTheDirectionWithinZeroToFive) {
    // Direction holds the facing (0 or 1) plus 2 for looking up or 4 for looking down. Facing
    // right it reads 1, 3 looking up and 5 looking down, so it stays within 0 to 5.
    StandAt(kFlat, 100);
    world.Hold(BUTTON_UP);
    Frame();
    EXPECT_EQ(player.direction, 3) << "looking up";
    world.Release(BUTTON_UP);
    Frame();
    EXPECT_EQ(player.direction, 1);

    // In the air: up, then down with no neutral frame between.
    Press(BUTTON_JUMP);
    Frame();
    world.Hold(BUTTON_UP);
    Frame();
    EXPECT_EQ(player.direction, 3);
    world.Release(BUTTON_UP);
    world.Hold(BUTTON_DOWN);
    Frame();
    EXPECT_EQ(player.direction, 5) << "up is dropped before down is added";
    EXPECT_EQ(player.pose, POSE_AIR_DOWN);
    world.Release(BUTTON_DOWN);
    Frame();
    EXPECT_EQ(player.direction, 1);
}

TEST_F(PlayerMovementTest, HeldJumpRisesAboutFiftyTwoPixelsAndFallsAtMost2Point2) {
    StandAt(kFlat, 100);
    // top tracks the smallest y reached and fastest the largest downward speed. Both start from
    // the standing state and the dry start speed.
    float y = player.y, vy = JumpSpeed(false), top = y, fastest = 0;
    Press(BUTTON_JUMP);
    Frame();
    EXPECT_EQ(world.sounds, std::vector<int>{40});
    EXPECT_EQ(player.airborne, 1.0f);
    EXPECT_EQ(player.pose, POSE_JUMP);
    // Each pass predicts one frame. It breaks on the landing frame before comparing, because there
    // the hero is snapped to kStandY rather than placed at the predicted y.
    for (int i = 0;; i++) {
        vy = Fall(vy);
        y = y + vy;
        if (Lands(y)) break;
        ASSERT_EQ(player.vy, vy) << i;
        ASSERT_EQ(player.y, y) << i;
        top = std::min(top, y);
        fastest = std::max(fastest, vy);
        Frame();
    }
    // 595 x 55 / 630: gravity acts before the first move, so not the round 55.
    EXPECT_NEAR(kStandY - top, 595.0f * 55.0f / 630.0f, 0.05f);
    // fastest reaching exactly 2.2 shows that the cap is hit before landing.
    EXPECT_EQ(fastest, 2.2f);
    EXPECT_EQ(player.y, kStandY);
    EXPECT_EQ(player.airborne, 0.0f);
    EXPECT_EQ(player.onGround, 1);
    EXPECT_EQ(world.sounds, std::vector<int>{40}) << "landing is silent";
}

TEST_F(PlayerMovementTest, ReleasingJumpCutsTheRise) {
    for (int heldFrames : {1, 4, 12}) {
        StandAt(kFlat, 100);
        float y = player.y, vy = JumpSpeed(false);
        Press(BUTTON_JUMP);
        for (int frame = 1; frame < 60; frame++) {
            if (frame == heldFrames + 1) world.Release(BUTTON_JUMP);
            Frame();
            // From the frame after the release, any upward speed is multiplied by 0.4 before
            // gravity, on every rising frame. With one held frame, frame 1 leaves about -2.968;
            // frame 2 cuts that to -1.187, and gravity then makes it about -1.100.
            if (frame > heldFrames && vy < 0) vy *= 0.4f;
            vy = Fall(vy);
            y = y + vy;
            if (Lands(y)) break;
            ASSERT_EQ(player.y, y) << heldFrames << " held, frame " << frame;
        }
        EXPECT_EQ(player.onGround, 1) << heldFrames;
    }
}

TEST_F(PlayerMovementTest, AirJumpsAreRefilledByLanding) {
    StandAt(kFlat, 100);
    Press(BUTTON_JUMP);
    Frame();
    Frame();
    Press(BUTTON_JUMP);
    Frame();
    // A real air jump would leave vy at Fall(JumpSpeed(false)) after its frame. Without extra air
    // jumps it does not.
    EXPECT_NE(player.vy, Fall(JumpSpeed(false))) << "no armour: no air jump";

    // Two extra air jumps; StandAt's landing sets airJumpsLeft to 2.
    StandAt(kFlat, 100, 2);
    EXPECT_EQ(player.airJumpsLeft, 2) << "standing refills them";
    Press(BUTTON_JUMP);
    Frame();
    // Each of the two air jumps restarts vy at the full jump speed and spends one. The press after
    // them only falls.
    for (int left : {1, 0}) {
        Frames(3);
        Press(BUTTON_JUMP);
        Frame();
        EXPECT_EQ(player.vy, Fall(JumpSpeed(false))) << "a full jump in the air";
        EXPECT_EQ(player.airJumpsLeft, left);
    }
    Frames(3);
    float vy = player.vy;
    Press(BUTTON_JUMP);
    Frame();
    EXPECT_EQ(player.vy, Fall(vy)) << "none left";
    world.Release(BUTTON_JUMP);
    // 200 frames are enough to land. The landing refills both air jumps, and sound 40 is counted
    // for the ground jump plus the two air jumps.
    Frames(200);
    EXPECT_EQ(player.onGround, 1);
    EXPECT_EQ(player.airJumpsLeft, 2);
    EXPECT_EQ(std::count(world.sounds.begin(), world.sounds.end(), 40), 3);
}

// A pool of still water over the floor, with currents either side.
const std::vector<std::string> kPool = {
    "..............................", "..............................", "..............................",
    "..............................", "..............................", "..............................",
    "..............................", ".....))))).~~~~~~~~.(((((.....", ".....))))).~~~~~~~~.(((((.....",
    ".....))))).~~~~~~~~.(((((.....", "##############################", "##############################",
    "##############################", "##############################", "##############################",
};

TEST_F(PlayerMovementTest, WaterSplashesOnceSlowsWalkingAndLowersTheJump) {
    // From x 56 on dry floor the hero walks right through the current cells into the still water.
    // The splash sound 18 is recorded once, and the six kind-4 effects share one y.
    StandAt(kPool, 56);
    world.Hold(BUTTON_RIGHT);
    Frames(40);  // walks into the still water at x 176
    ASSERT_EQ(player.inWater, 1);
    EXPECT_EQ(std::count(world.sounds.begin(), world.sounds.end(), 18), 1);
    EXPECT_EQ(player.noise, 1);
    ASSERT_EQ(world.effects.size(), 6u);
    for (const RecordedEffect &e : world.effects) EXPECT_EQ(e.kind, 4);
    EXPECT_EQ(world.effects[0].y, world.effects[5].y);

    StandAt(kPool, 200);
    ASSERT_EQ(player.inWater, 1);
    world.Hold(BUTTON_RIGHT);
    // In water both the step and the cap are divided by 1.5, giving about 0.0667 a frame up to
    // 1.0.
    float v = 0, a = 0.1f / 1.5f, m = 1.5f / 1.5f;
    for (int i = 0; i < 30; i++) {
        Frame();
        v = std::min(v + a, m);
        ASSERT_EQ(player.vx, v) << i;
    }
    EXPECT_EQ(player.vx, 1.0f);
    // StandAt at 200 starts in the water and clears its records, so walking on inside the water
    // records no sound 18.
    EXPECT_EQ(std::count(world.sounds.begin(), world.sounds.end(), 18), 0) << "no second splash in the water";

    StandAt(kPool, 200);
    Press(BUTTON_JUMP);
    Frame();
    // The water start speed, about -2.546, after one frame of gravity.
    EXPECT_EQ(player.vy, Fall(JumpSpeed(true)));
}

TEST_F(PlayerMovementTest, CurrentsCarryTheHero) {
    struct Case {
        float x, step;
    } cases[] = {{96, 1.5f}, {344, -1.5f}, {200, 0.0f}};
    for (const Case &c : cases) {
        StandAt(kPool, c.x);
        float x = player.x;
        for (int i = 0; i < 10; i++) {
            Frame();
            // With no button held the hero's own speed is 0, and the current adds its step every
            // frame: +1.5, -1.5 or nothing.
            x = x + 0.0f + c.step;
            ASSERT_EQ(player.x, x) << c.x << " frame " << i;
        }
    }
}

TEST_F(PlayerMovementTest, APushOf666LiftsWithAFadingRise) {
    // A 40-row map with the floor on rows 38 and 39. The floor's top is at 38 x 16 = 608, so the
    // hero stands at 601.9.
    std::vector<std::string> tall(40, std::string(30, '.'));
    tall[38] = tall[39] = std::string(30, '#');
    Map(tall);
    player.x = 100;
    player.y = (float)(38 * 16 - 6) - 0.1f;
    Frames(6);
    ASSERT_EQ(player.onGround, 1);
    // Over the three frames checked, the push adds (50 - frame) / 50 x -16 to y, about -15.68,
    // -15.36 and -15.04, while pushFrames goes down to 47.
    player.pushRequest = kPushRise;
    float y = player.y, vy = player.vy;
    for (int frame = 1; frame <= 3; frame++) {
        bool onGround = player.onGround;
        Frame();
        // Gravity is predicted only if the hero was off the ground at the frame's start, so the
        // first frame moves by the push alone.
        if (!onGround) vy = Fall(vy);
        y = y + vy + 0.0f + (float)(50 - frame) / 50.0f * -16.0f;
        EXPECT_EQ(player.y, y) << frame;
    }
    EXPECT_LT(player.y, (float)(38 * 16) - 50) << "the hero rises about 15 px a frame at first";
    EXPECT_EQ(player.pushFrames, 47);
}

TEST_F(PlayerMovementTest, PushesDashAndNudges) {
    StandAt(kFlat, 200);
    player.pushRequest = -3;
    float x = player.x;
    // The push of -3 adds -3 px on each of the first 50 frames and nothing after. The hero's own
    // vx is read back after each frame, so only the push part is predicted.
    for (int frame = 1; frame <= 52; frame++) {
        Frame();
        float v = player.vx;
        x = x + v + 0.0f + (frame <= 50 ? -3.0f : 0.0f);
        ASSERT_EQ(player.x, x) << frame;
    }
    EXPECT_EQ(player.pushValue, 0);
    // The effect every 20 frames of the push: at 40 and 20 frames left.
    int smoke = 0;
    for (const RecordedEffect &e : world.effects) smoke += e.kind == 28;
    EXPECT_EQ(smoke, 2);

    StandAt(kFlat, 200);
    // With dashSpeed 2, holding LEFT becomes a push of -2 whose pushFrames reads 49 after every
    // held frame.
    player.dashSpeed = 2;
    world.Hold(BUTTON_LEFT);
    Frame();
    EXPECT_EQ(player.pushValue, -2);
    EXPECT_EQ(player.pushFrames, 49) << "renewed every frame while held";
    Frame();
    EXPECT_EQ(player.pushFrames, 49);
    world.Release(BUTTON_LEFT);

    // A lock cancels pushes and nudges.
    StandAt(kFlat, 200);
    // A push request and a nudge are set together with the lock. One locked frame clears both and
    // leaves the hero where it stood.
    player.pushRequest = 5;
    player.nudge = -4;
    player.movementLock = 1;
    x = player.x;
    Frame();
    EXPECT_EQ(player.pushFrames, 0);
    EXPECT_EQ(player.nudge, 0);
    EXPECT_EQ(player.x, x);
    EXPECT_EQ(player.y, kStandY);
    player.movementLock = 0;

    // A nudge below 0 lifts 10 px a frame while it counts up.
    player.nudge = -2;
    float y = player.y, vy = player.vy;
    Frame();
    // The nudge adds -10 to the move on top of the hero's vertical speed, and steps from -2 toward
    // 0 by one.
    EXPECT_EQ(player.y, y + vy + -10.0f + 0.0f);
    EXPECT_EQ(player.nudge, -1);
}

}  // namespace
