// The hero's movement from the buttons: walking and braking, looking up and down, jumps and air
// jumps, water and its currents, pushes and nudges, and the integration of one frame.
#include <algorithm>

#include "game/actors/actor_map.h"
#include "game/actors/player.h"
#include "game/world/effect_numbers.h"
#include "game/world/world_services.h"

namespace {

// Held is true for any count above zero, Pressed only when the count is exactly 1, so Jump acts on
// that one frame and not on every frame the button stays down.
bool Held(int button) { return WorldServices().buttonCount(button) > 0; }
bool Pressed(int button) { return WorldServices().buttonCount(button) == 1; }

// Water bytes (byte 3 of a cell).
constexpr int kWaterCurrentRight = 13;
constexpr int kWaterCurrentLeft = 14;
constexpr int kWaterStill = 15;

// Both branches of UpdatePlayerMovement clamp vy to this after adding gravity, so a fall never
// exceeds 2.2 px a frame.
constexpr float kFallCap = 2.2f;

void Walk(Player &p)
{
    // In water both limits are divided by 1.5: the default 0.1 and 1.5 become about 0.067 and 1.0.
    float a = p.walkAcceleration, m = p.topWalkSpeed;
    if (p.inWater) {
        a /= 1.5f;
        m /= 1.5f;
    }
    bool crouching = Held(BUTTON_DOWN) && p.onGround;
    int walkFacing = -1;
    if (Held(BUTTON_LEFT) && !crouching) {
        p.vx = std::max(p.vx - a, -m);
        walkFacing = 0;
    } else if (Held(BUTTON_RIGHT) && !crouching) {
        p.vx = std::min(p.vx + a, m);
        walkFacing = 1;
    } else {
        // Braking scales vx each frame: from 1.5 one frame leaves 1.2, or 1.47 on ice.
        p.vx *= p.icy ? 0.98f : 0.8f;
        if (p.pose != POSE_CROUCH) p.pose = POSE_STAND;
    }
    // The step cycle and the turn come only every fifth frame, so a tap shorter than that does
    // not turn the hero.
    if (walkFacing >= 0 && p.frameCounter % 5 == 0) {
        if (p.onGround && p.frameCounter % 10 == 0) WorldServices().playEffectSound(SFX_STEP);
        // Walking poses cycle 0, 1, 2, then back to 0; a jump pose (2) or crouch (7) also wraps to
        // 0 on the next step.
        if (++p.pose > 2) p.pose = POSE_STAND;
        p.facing = walkFacing;
        p.direction = walkFacing;
    }
}

void Look(Player &p)
{
    if (Held(BUTTON_DOWN)) {
        if (!p.onGround) {
            p.pose = POSE_AIR_DOWN;
            // Up is dropped first, so the direction stays within 0..5.
            if (p.direction < kDirectionDown) p.direction = (p.direction & 1) + kDirectionDown;
        } else {
            p.pose = POSE_CROUCH;
            if (p.direction >= kDirectionDown) p.direction -= kDirectionDown;
        }
    } else if (Held(BUTTON_UP)) {
        // Up is added only to a bare facing (0 or 1), so holding up never goes past 3.
        if (p.direction < kDirectionUp) p.direction += kDirectionUp;
    } else {
        // With neither button held, down is stripped and then up, which returns the direction to
        // the bare facing.
        if (p.direction >= kDirectionDown) p.direction -= kDirectionDown;
        if (p.direction >= kDirectionUp) p.direction -= kDirectionUp;
    }
}

void Jump(Player &p)
{
    // k makes k·1 + k·2 + … + k·n equal jumpHeight: 55 / (35·36/2) = 55/630 ≈ 0.087, the same as
    // the default gravity, so the start speed is about -3.06, or about -2.55 in water.
    float k = p.jumpHeight / (p.jumpDuration * (p.jumpDuration + 1.0f) * 0.5f);
    float start = p.inWater ? (k * p.jumpDuration) / -1.2f : -(k * p.jumpDuration);
    // A ground jump needs airborne clear and onGround set; otherwise an air jump spends one of
    // airJumpsLeft, which landing refills from extraAirJumps.
    bool fromGround = p.airborne == 0.0f && p.onGround && Pressed(BUTTON_JUMP);
    bool inAir = !fromGround && p.airJumpsLeft > 0 && Pressed(BUTTON_JUMP);
    if (!fromGround && !inAir) return;
    WorldServices().playEffectSound(SFX_JUMP);
    p.vy = start;
    p.airborne = 1.0f;
    p.onGround = 0;
    // Only the walking rows (0..2) switch to the jump pose; crouch and air-down keep theirs.
    if (p.pose <= 2) p.pose = POSE_JUMP;
    if (inAir) p.airJumpsLeft--;
}

} // namespace

int ProbeWaterCells(Player &p)
{
    const float ox[4] = {(float)p.halfWidth, (float)-p.halfWidth, (float)p.halfWidth, (float)-p.halfWidth};
    const float oy[4] = {(float)-p.halfHeight, (float)-p.halfHeight, (float)p.halfHeight, (float)p.halfHeight};
    int found = 0;
    // The loop stops at the first corner outside the map, so corners after it are not tested and
    // the result can be 0 even when one of them is water.
    for (int i = 0; i < 4; i++) {
        MapPoint m = MapPointAt(p.grid, p.x + ox[i], p.y + oy[i]);
        if (!m.inside) break;
        int b = CellLink(m.cell);
        if (b == kWaterCurrentRight || b == kWaterCurrentLeft || b == kWaterStill) {
            found = b;
            break;
        }
    }
    p.inWater = found != 0;
    // wasInWater keeps the splash, its noise and its six effects to the first frame in water.
    if (p.inWater && !p.wasInWater) {
        const WorldServiceCalls &w = WorldServices();
        w.playEffectSound(SFX_SPLASH);
        p.noise = 1;
        for (int i = 0; i < 6; i++) w.spawnEffect(p.effects, p.x, p.y + 6, FX_SPLASH);
    }
    p.wasInWater = p.inWater;
    return found;
}

void UpdatePlayerMovement(Player &p)
{
    p.frameCounter++;
    // The start-of-frame position is saved before anything moves; CollidePlayerWithMap measures
    // this frame's steps and probes against it.
    p.previousX = p.x;
    p.previousY = p.y;
    float dx = 0, dy = 0;

    int water = ProbeWaterCells(p);
    // A current adds ±1.5 px a frame to x in both branches below.
    float current = water == kWaterCurrentRight ? 1.5f : water == kWaterCurrentLeft ? -1.5f : 0.0f;

    if (p.movementLock) {
        p.pushRequest = p.pushValue = p.pushFrames = 0;
        p.nudge = 0;
    }
    if (p.dashSpeed != 0) {
        if (Held(BUTTON_LEFT)) p.pushRequest = -p.dashSpeed;
        else if (Held(BUTTON_RIGHT)) p.pushRequest = p.dashSpeed;
    }
    // A request becomes a 50-frame push; a new request restarts the count.
    if (p.pushRequest != 0) {
        p.pushValue = p.pushRequest;
        p.pushFrames = 50;
        p.pushRequest = 0;
    }
    if (p.pushFrames > 0) {
        // The test comes before the decrement, so effects appear at counts 40 and 20: two per
        // push.
        if (p.pushFrames % 20 == 0) WorldServices().spawnEffect(p.effects, p.previousX, p.previousY, FX_DRIFT_RIGHT);
        p.pushFrames--;
        // The rise fades over the push's 50 frames.
        if (p.pushValue == kPushRise) dy = (float)p.pushFrames / 50.0f * -16.0f;
        else dx = (float)p.pushValue;
    } else {
        p.pushValue = p.pushFrames = 0;
    }

    float ny = 0;
    // Negative nudges rise 10 px a frame and positive ones sink 5 px, each frame moving the count
    // one step toward 0.
    if (p.nudge < 0) {
        p.nudge++;
        ny = -10;
    } else if (p.nudge > 0) {
        p.nudge--;
        ny = 5;
    }

    // Order matters: Look overrides Walk's pose with crouch or air-down, and Jump overrides only
    // the walking rows that remain.
    Walk(p);
    Look(p);
    Jump(p);

    if (p.airborne != 0.0f) {
        if (p.pose <= 2) p.pose = POSE_JUMP;
        // Releasing jump while rising keeps 40% of vy each frame, which cuts the jump short.
        if (!Held(BUTTON_JUMP) && p.vy < 0) p.vy *= 0.4f;
        // headBump comes from the previous frame's collision pass.
        if (p.headBump && p.vy < 0) p.vy = 0;
        p.vy = std::min(p.vy + p.gravity, kFallCap);
        p.x = p.x + p.vx + current + dx;
        p.y = p.y + p.vy + ny;
        // Never true here: every landing clears airborne in the same frame it sets the ground
        // flag. Kept so the landing stays silent as it always was.
        if (p.onGround) {
            WorldServices().playEffectSound(SFX_LAND);
            p.vy = 0;
        }
    } else {
        // The rise's dy is added only in this branch, not while airborne.
        if (!p.onGround) p.vy = std::min(p.vy + p.gravity, kFallCap);
        p.x = p.x + p.vx + current + dx;
        p.y = p.y + p.vy + ny + dy;
    }
}
