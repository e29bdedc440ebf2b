// The shot update: every shot in flight moves once a frame by its behaviour code, counts its
// age, animates its sprite cell, makes and follows the physics body that carries some shots, and
// ends with its sound, effect and after-effects.
//
// "Ends after n" frees the shot at the update whose age (before the update) is above n.
#include <cmath>
#include <numbers>

#include "game/actors/actors.h"
#include "game/actors/actor_map.h"
#include "game/actors/combat.h"
#include "game/actors/handler_table.h"
#include "game/actors/shot_kinds.h"
#include "game/frame/game_random.h"
#include "game/world/effect_numbers.h"
#include "game/world/field_object_kinds.h"
#include "game/world/world_services.h"

namespace {

// Moves every shot in the list once a frame. UpdateShots wraps each node in an Update along with
// its age before the update, and Run looks up the handler for the shot's behaviour code in
// kHandlers. A true answer removes the node; otherwise the stored age rises by one unless the code
// has no handler. Handlers share helpers in Update for moving, following the player or the owning
// enemy, turning toward a target, and making and tracking a physics body, whose position is scaled
// by 10 into shot coordinates. Some handlers write s.age directly to bring the end forward or
// back. Others share state through Arms (detonation, heldShot, screenEffect).
constexpr float kPi = std::numbers::pi_v<float>;
// Limits each velocity component that Steer and the orbiter's aim hand to the body to the range
// -16 to 16.
constexpr int kOrbitClamp = 16;

// One shot's work for one frame. The references point at the shared arms, the shot node and the
// world services. The struct lives only for the call to Run.
struct Update {
    Arms &arms;
    ShotNode &s;
    // A snapshot of s.age. Handlers that write s.age change only the stored value, which
    // UpdateShots then increments; their own tests in this call still see this snapshot.
    int age; // before this update
    WorldServiceCalls &w;
    // Set by Run when the behaviour has no handler, so that UpdateShots leaves the age as it is.
    bool untouched = false;

    // ---- what a shot does to the world ----
    void Sound(int n) { w.playEffectSound(n); }
    // Spawns into arms.effects at the given point; the one-argument overload uses the shot's own
    // position.
    void Effect(float x, float y, int kind) { w.spawnEffect(arms.effects, x, y, kind); }
    void Effect(int kind) { Effect(s.x, s.y, kind); }
    void Burst()
    {
        Sound(SFX_EXPLOSION);
        Effect(FX_BURST);
    }
    void Spark() { Effect(FX_SPARK); }
    void Pop() { Effect(FX_POP); }
    // Handlers such as Grenade, SteeredBody, Rocket and RemoteBomb end the shot on the update
    // after harmful is set. So an armed body shot is harmful for one frame before it is freed.
    void Arm()
    {
        s.burstCode = 1;
        s.harmful = 1;
    }
    // Arms the shot and widens its hit box to 32 by 32 half-sizes with damage 10.
    void Flash()
    {
        Arm();
        s.hitHalfWidth = s.hitHalfHeight = 32;
        s.damage = 10;
    }
    // Does nothing when there is no enemy list.
    void Alert(float radius)
    {
        if (arms.enemies) MarkEnemiesNear(*arms.enemies, radius, s.x, s.y);
    }
    void Move()
    {
        s.x += s.vx;
        s.y += s.vy;
    }
    // Makes a free field object; the id that CarrierObject returns is dropped.
    void Object(float x, float y, int kind, int value, float vx, float vy)
    {
        CarrierObject(w, x, y, kind, value, vx, vy);
    }

    // ---- anchors and targets ----
    Player *P() const { return arms.player; }
    // Without a player both coordinates read 0, so aims and follows then head for the origin.
    float PlayerX() const { return P() ? P()->x : 0; }
    float PlayerY() const { return P() ? P()->y : 0; }
    // Answers the firing enemy's node only while IsEnemyListed still finds it, so a removed
    // enemy's node is never used.
    EnemyNode *Owner() const { return arms.enemies && IsEnemyListed(*arms.enemies, s.owner) ? s.owner.node : nullptr; }
    // The anchor of a following shot: the player, or the firing enemy while it is listed. A lost
    // owner pushes the age past the shot's end and answers false.
    bool Anchor(float *x, float *y, int lostAge = 999)
    {
        if (!s.fromEnemy) {
            *x = PlayerX();
            *y = PlayerY();
            return true;
        }
        if (EnemyNode *o = Owner()) {
            *x = o->x;
            *y = o->y;
            return true;
        }
        // Only the stored age changes; the handler's snapshot in this call stays the same.
        s.age = lostAge;
        return false;
    }
    // Places the shot at the anchor plus (dx, dy); false once the owner is gone (the shot ends).
    bool Follow(float dx, float dy)
    {
        float ax, ay;
        if (!Anchor(&ax, &ay)) return false;
        s.x = ax + dx;
        s.y = ay + dy;
        return true;
    }
    // The angle toward the shot's target: the player for an enemy's shot, the nearest enemy for
    // the player's. False without a target.
    bool Target(float *angle)
    {
        // Always answers true for an enemy's shot, aiming at (0, 0) when there is no player.
        if (s.fromEnemy) {
            *angle = std::atan2(PlayerY() - s.y, PlayerX() - s.x);
            return true;
        }
        // False without an enemy list, otherwise whatever FindNearestEnemyAngle answers; paramB is
        // passed to it unchanged.
        return arms.enemies && FindNearestEnemyAngle(*arms.enemies, s.paramB, s.x, s.y, angle);
    }
    // First moves direction by a full turn so it lies within pi of the target, then turns by at
    // most 0.1 radians. Example: direction 3.0 and target -3.0 differ by 6 > pi, so direction
    // becomes about -3.283; the gap of 0.283 is clipped to 0.1, giving -3.183, which is the short
    // way across plus or minus pi.
    void Turn(float target)
    {
        if (s.direction - target > kPi) s.direction -= 2 * kPi;
        else if (target - s.direction > kPi) s.direction += 2 * kPi;
        float d = target - s.direction;
        if (d > 0.1f) d = 0.1f;
        else if (d < -0.1f) d = -0.1f;
        s.direction += d;
    }

    // ---- the carrying body ----
    bool MakeBody(int kind, float vx, float vy, int value)
    {
        // Calling it again keeps the existing body and answers true; a bodyId of -1 means the shot
        // has no body.
        if (s.bodyId != -1) return true;
        // A negative id is stored as it is, so FollowBody fails and the handler ends the shot.
        s.bodyId = CarrierObject(w, s.x, s.y, kind, value, vx, vy);
        return s.bodyId >= 0;
    }
    // The shot takes its body's place; false when the body is gone.
    bool FollowBody()
    {
        float x, y;
        if (s.bodyId < 0 || w.getBodyPositionById(s.bodyId, &x, &y) < 0) return false;
        // Body coordinates are a tenth of shot coordinates: a body at (12.5, 30) puts the shot at
        // (125, 300).
        s.x = x * 10;
        s.y = y * 10;
        return true;
    }
    // The body a circling shot rides, made on its first frame; false when it cannot be made or is
    // gone.
    bool CirclingBody()
    {
        // The body is made only on the first update, from kind paramA, with zero velocity and
        // value -666; the ring effect and the heal sound mark its creation.
        if (age == 0) {
            if (!MakeBody(s.paramA, 0, 0, -666)) return false;
            Effect(FX_RING);
            Sound(SFX_HEAL);
        }
        return FollowBody();
    }
    // A world contact query counts as touching only when it answers 0 or 1; any other answer means
    // no contact.
    bool Touching(int answer) const { return answer == 0 || answer == 1; }
    bool BodyContact() { return Touching(w.getBodyContact(s.bodyId)); }
    bool PlayerContact() { return Touching(w.getBodyPlayerContact(s.bodyId)); }
    // Resetting bodyId to -1 makes a later FollowBody fail.
    void DestroyBody()
    {
        w.destroyBodyById(s.bodyId);
        s.bodyId = -1;
    }
    void SetVelocity(float vx, float vy) { SetShotBodyVelocity(arms, s.bodyId, vx, vy); }
    // Turns the body by paramC radians each frame and shrinks paramC by 1%: 0.2, then 0.198, then
    // about 0.196. The early return only skips a shot whose paramC is exactly 0.
    void Spin()
    {
        if (s.paramC == 0) return;
        float a;
        if (w.getBodyAngleById(s.bodyId, &a) >= 0) w.setBodyAngleById(s.bodyId, a + s.paramC);
        s.paramC *= 0.99f;
    }
    // The new shot's position is cut to whole numbers. It takes this shot's owner while that owner
    // is still listed, or nullptr otherwise.
    void Shot(float x, float y, int kind, int damage, uint8_t fromEnemy, int ow = 0, int oh = 0)
    {
        CreateShot(arms, (int)x, (int)y, kind, damage, fromEnemy, -1, ow, oh, Owner());
    }
    // Velocity toward a point, each component clamped, set when both are non-zero.
    void Steer(float tx, float ty)
    {
        float vx = std::fmax(-kOrbitClamp, std::fmin(kOrbitClamp, tx - s.x));
        float vy = std::fmax(-kOrbitClamp, std::fmin(kOrbitClamp, ty - s.y));
        if (vx != 0 && vy != 0) SetVelocity(vx, vy);
    }
    // Advances the angle 0.05 a frame, so one full circle takes about 126 frames. It wraps the
    // angle once it passes pi and steers toward the point 32 units from the owner, shifted by the
    // shot's vx and vy.
    void Orbit(const EnemyNode &o)
    {
        s.direction += 0.05f;
        if (s.direction > kPi) s.direction -= 2 * kPi;
        Steer(o.x + s.vx + 32 * std::cos(s.direction), o.y + s.vy + 32 * std::sin(s.direction));
        w.setBodyAngleById(s.bodyId, s.direction);
    }
    // Makes count objects of kind 260 at the shot plus (dx, dy), giving object i the velocity in
    // row i of v.
    void Shards(int value, const float (*v)[2], int count, float dx = 0, float dy = 0)
    {
        for (int i = 0; i < count; i++) Object(s.x + dx, s.y + dy, 260, value, v[i][0], v[i][1]);
    }

    bool Run(); // true: the shot ends

    // The behaviours' handlers (kHandlerRows), each named for what its shots do.
    bool Thrust();
    bool Grenade();
    bool SteeredBody();
    bool Lash();
    bool Slash();
    bool Bullet();
    bool Jab();
    bool Flight();
    bool Rocket();
    bool Probe();
    bool GrowingBolt();
    bool DriftingOrb();
    bool Flare();
    bool Flutter();
    bool WideningWave();
    bool RemoteBomb();
    bool Weave();
    bool Brief();
    bool Rider();
    bool Aura();
    bool FuseBomb();
    bool ContactTrap();
    bool Flourish();
    bool RollingBall();
    bool Plain();
    bool Homing();
    bool Dart();
    bool Cleave();
    bool Guard();
    bool Impact();
    bool AfterContact();
    bool Crusher();
    bool Collector();
    bool Circling();
    bool DelayedBlast();
    bool Detonator();
    bool Piercing();
    bool ScreenBomb();
    bool Circler();
    bool ScreenEffect();
    bool TimedBeam();
    bool Whirl();
    bool WaveStorm();
    bool ShatteringSlash();
    bool BodyRider();
};

bool Update::RollingBall()
{
    const MapGrid *g = arms.grid;
    // MapPointAt gives the cell and whether the point lies inside the grid. Attributes 1 and 10
    // count as solid; the raw attribute is also returned for the non-zero tests below.
    auto solidAt = [&](float x, float y, bool *inside) {
        MapPoint p = MapPointAt(g, x, y);
        if (inside) *inside = p.inside;
        int a = CellAttribute(p.cell);
        return std::pair<int, bool>(a, a == 1 || a == 10);
    };
    // While ready the ball rolls under gravity of 0.25. It probes three points at its foot:
    // straight below after the fall, ahead at its current height, and ahead after the fall.
    if (s.ready) {
        s.vy += 0.25f;
        float nx = s.x + s.vx;
        bool in1, in2, in3;
        auto [a1, solid1] = solidAt(s.x, s.y + s.vy + s.halfHeight, &in1);
        auto [a2, solid2] = solidAt(nx, s.y + s.halfHeight, &in2);
        auto [a3, solid3] = solidAt(nx, s.y + s.vy + s.halfHeight, &in3);
        // A probe outside the grid clears ready, and from then on the ball only falls.
        if (!in1 || !in2 || !in3) s.ready = 0;
        // The first matching case wins. Solid ground below sets the vertical speed to 2.2 and
        // stops the rolling; a non-zero attribute below or ahead sets 2.2 only if the point ahead
        // is solid.
        if (in1 && solid1) {
            s.vy = 2.2f;
            s.ready = 0;
        } else if ((in1 && a1 != 0) || (in2 && a2 != 0)) {
            if (in2 && solid2) s.vy = 2.2f;
        } else if (in3 && solid3) {
            s.vy = 2.2f;
        }
        s.x = nx;
        s.y += s.vy;
        // Every 60 snapshot ages the horizontal speed loses a fifth: 5, then 4, then 3.2.
        if (age % 60 == 0) s.vx *= 0.8f;
    } else {
        // Without ready no gravity is added; vy stays fixed until the foot cell is both solid and
        // inside, then it drops to 0.
        s.y += s.vy;
        bool in;
        if (solidAt(s.x, s.y + s.halfHeight, &in).second && in) s.vy = 0;
    }
    // UpdateShots also increments the age after this, so the stored age rises by two each frame;
    // the cell choice and the 1000 limit count in those units.
    s.age++;
    if (s.vy != 0) {
        s.cellX = (s.age / 15) % 2 ? 384 : 368;
    } else {
        // At rest the ball cycles four cells from 304 to 352 and becomes harmful with a 16 by 16
        // hit box.
        s.cellX = 304 + 16 * ((s.age / 15) % 4);
        s.harmful = 1;
        s.hitHalfWidth = s.hitHalfHeight = 16;
    }
    return s.age > 1000 || s.hit;
}

bool Update::Collector()
{
    // Ends once the body is gone.
    if (!FollowBody()) return true;
    FieldObjects *objects = arms.fieldObjects;
    float x = 0, y = 0;
    // A successful take writes the object's position into x and y, and make places the new object
    // there with vertical velocity -1.
    auto take = [&](int kind) { return w.takeObjectTouchingBody(kind, objects, s.bodyId, &x, &y); };
    auto make = [&](int kind) { Object(x, y, kind, 0, 0, -1); };
    // The any-kind collector takes an object of any kind (-1) and answers kind 152.
    if (s.behaviour == SHOT_COLLECTOR_ANY) {
        if (take(-1)) make(152);
        return false;
    }
    // The groups are tried in order, and the first successful take ends this frame's work, so at
    // most one object is taken per update.
    for (int k : {15, 16, 17, 18, 28}) {
        if (!take(k)) continue;
        Sound(SFX_COLLECT);
        make(GameRand() % 5 == 0 ? 175 : 151);
        return false;
    }
    // paramA counts the kind-151 objects taken; a kind-116 object is traded only while that count
    // is above 0, and each trade lowers it by one.
    if (take(151)) {
        Sound(SFX_HOARD);
        s.paramA++;
        return false;
    }
    if (s.paramA > 0 && take(116)) {
        Sound(SFX_TRADE);
        s.paramA--;
        make(9);
        return false;
    }
    for (int k : {82, 105}) {
        if (!take(k)) continue;
        Sound(SFX_COLLECT);
        int r = GameRand() % 10;
        // A roll of 0 to 4 makes kinds 172 to 176, and a roll of 5 to 9 makes 151, so each outcome
        // has an even chance.
        make(r <= 4 ? 172 + r : 151);
        return false;
    }
    for (int k : {80, 81, 84, 85, 86, 87, 90, 91, 92, 93, 96, 97, 98, 99}) {
        if (!take(k)) continue;
        Sound(SFX_COLLECT);
        make(GameRand() % 3 == 0 ? 177 : 151);
        return false;
    }
    return false;
}

// ---- the handlers: one a behaviour or a family; true: the shot ends ----

bool Update::Thrust()
{
    // Sparks on the first update only.
    if (age == 0) Spark();
    Move();
    // Lives for snapshot ages 0 to 7, that is eight updates, unless it hits something first.
    if (age <= 7 && !s.hit) return false;
    if (s.hit) Sound(SFX_HIT);
    Alert(100);
    Pop();
    return true;
}

bool Update::Grenade()
{
    if (age == 0) {
        Sound(SFX_WHOOSH);
        // The launch velocity is cut to whole numbers: vx 3.7 becomes 3.
        if (!MakeBody(OBJECT_GRENADE, (float)(int)s.vx, (float)(int)s.vy, 150)) return true;
    }
    // Ends when the body is gone, or on the update after Arm.
    if (!FollowBody() || s.harmful) return true;
    if (age == 150) {
        // A non-zero paramC skips the burst and the alert, but the grenade is armed either way and
        // ends the next frame.
        if (s.paramC == 0) {
            Burst();
            Alert(150);
        }
        Arm();
    }
    return false;
}

// SHOT_HOMING_BODY and SHOT_DRIFTING_BODY.
bool Update::SteeredBody()
{
    const bool homing = s.behaviour == SHOT_HOMING_BODY;
    // The homing variant makes its body from kind paramA, the drifting one from kind paramB.
    if (age == 0 && !MakeBody(homing ? s.paramA : s.paramB, 0, 0, 450)) return true;
    if (!FollowBody() || s.harmful) return true;
    s.hit = BodyContact();
    // The smoke point. For the homing variant it is moved two velocity steps behind the body.
    float ex = s.x, ey = s.y;
    if (homing) {
        float target;
        if (Target(&target)) Turn(target);
        w.setBodyAngleById(s.bodyId, s.direction);
        // For the homing variant, vx and vy are speeds along direction, not a velocity.
        float vx = std::cos(s.direction) * s.vx, vy = std::sin(s.direction) * s.vy;
        SetVelocity(vx, vy);
        ex -= 2 * vx;
        ey -= 2 * vy;
    } else {
        // With paramA 2, the horizontal speed jumps by 5 toward the player as measured from a
        // point 2 * halfWidth ahead, and vy grows by paramC. Otherwise vx grows by paramC and vy
        // is nudged 0.05 toward the player.
        if (s.paramA == 2) {
            float from = s.x + 2 * s.halfWidth;
            s.vx += PlayerX() > from ? 5 : PlayerX() < from ? -5 : 0;
            s.vy += s.paramC;
        } else {
            s.vx += s.paramC;
            s.vy += PlayerY() > s.y + 2 * s.halfHeight ? 0.05f : -0.05f;
        }
        SetVelocity(s.vx, s.vy);
    }
    // Smoke every 15 frames, except for a homing body whose paramC is 1.
    if (age % 15 == 0 && !(homing && s.paramC == 1)) Effect(ex, ey, FX_SMOKE);
    // After age 400 or a hit the shot bursts and arms; the homing body also gets Flash's larger
    // hit box. The harmful test above then ends it on the next update.
    if (age > 400 || s.hit) {
        Burst();
        if (homing) Flash();
        else Arm();
    }
    return false;
}

// SHOT_LASH and SHOT_UNTIED_LASH.
bool Update::Lash()
{
    // direction scales the horizontal reach. With direction 1, ages 0 to 18 add 19 steps of 6.5,
    // reaching 123.5. Ages 19 to 21 hold with cell 64, and ages 22 to 40 take 19 steps back to 0.
    const float dir = s.direction;
    if (age <= 18) s.vx += dir * 6.5f;
    else if (age <= 21) s.cellY = 64;
    else {
        s.cellY = 80;
        s.vx -= dir * 6.5f;
    }
    if (!Follow(s.vx, s.vy)) return true;
    return age > 40;
}

// SHOT_SLASH and SHOT_FOLLOWING_SLASH.
bool Update::Slash()
{
    // Sits at a fixed offset (paramA, paramB) from its anchor, with the cell changing at ages 4
    // and 8.
    if (!Follow((float)s.paramA, (float)s.paramB)) return true;
    if (age == 4) s.cellX = 32;
    else if (age == 8) s.cellX = 64;
    return age > 12;
}

// SHOT_BULLET and SHOT_LONG_BULLET.
bool Update::Bullet()
{
    Move();
    // A SHOT_BULLET lives for paramB ages; the long bullet for 150.
    if (age <= (s.behaviour == SHOT_BULLET ? s.paramB : 150) && !s.hit) return false;
    if (s.hit) Sound(SFX_HIT);
    Pop();
    return true;
}

// SHOT_JAB and SHOT_SHATTERING_JAB.
bool Update::Jab()
{
    const float dir = s.direction;
    const bool shatters = s.behaviour == SHOT_SHATTERING_JAB;
    // The offset grows by 2 * direction for ages 0 to 5, reaching 12 with direction 1. After that,
    // a plain jab shrinks it by 2 a frame, while a shattering jab snaps it to 0.
    if (age <= 5) s.vx += dir * 2;
    else if (!shatters) s.vx -= dir * 2;
    else s.vx = 0;
    // Always anchored on the player, whatever fromEnemy says.
    s.x = PlayerX() + s.paramA + s.vx;
    s.y = PlayerY() + s.paramB + s.vy;
    if (age <= 12) return false;
    if (shatters) {
        Sound(SFX_SLASH);
        // The four pieces are mirrored by the sign of direction, placed 8 to 14 units ahead and 3
        // above.
        const float sign = dir > 0 ? 1.0f : -1.0f;
        const float v[4][2] = {{-4, 2}, {2, -4}, {2, 0}, {-4, 0}};
        const float dx[4] = {12, 10, 8, 14};
        for (int i = 0; i < 4; i++) Object(s.x + sign * dx[i], s.y - 3, 260, 999, v[i][0], v[i][1]);
    }
    return true;
}

// SHOT_FLIGHT and SHOT_AIMED_FLIGHT.
bool Update::Flight()
{
    // paramC picks the style. With 0 the shot smokes at ages 0 and 15, plays a sound at age 1 and
    // explodes. With 2 it flickers between two cells and explodes only on a hit, otherwise
    // popping. Any other value ends with a hit sound and a pop.
    const int c = (int)s.paramC;
    if (c == 0) {
        if (age == 0 || age == 15) Effect(s.x + s.halfWidth, s.y, FX_SMOKE);
        if (age == 1) Sound(SFX_SHOT);
    } else if (c == 2) {
        s.cellX = (age / 5) % 2 ? 152 : 144;
    }
    Move();
    // Lives for paramA ages.
    if (age <= s.paramA && !s.hit) return false;
    if (c == 0 || (c == 2 && s.hit)) {
        Sound(SFX_EXPLOSION);
        Effect(FX_BURST);
    } else if (c == 2) {
        Effect(FX_POP);
    } else {
        Sound(SFX_HIT);
        Effect(FX_POP);
    }
    return true;
}

bool Update::Rocket()
{
    // The body starts with zero velocity; SetVelocity below drives it every frame.
    if (age == 0 && !MakeBody(OBJECT_ROCKET, 0, 0, 100)) return true;
    if (!FollowBody()) return true;
    if (s.harmful) {
        DestroyBody();
        return true;
    }
    float vx, vy;
    // For the first 60 frames the rocket is steered, toward straight up (-pi/2) through age 30 and
    // toward the player after that. paramA and paramB keep the truncated velocity along direction,
    // with vx and vy as speeds.
    if (age <= 60) {
        if (age == 1) {
            Sound(SFX_LAUNCH);
            Effect(FX_SMOKE);
        }
        Turn(age <= 30 ? std::atan2(-100.0f, 0.0f) : std::atan2(PlayerY() - s.y, PlayerX() - s.x));
        s.paramA = (int)(std::cos(s.direction) * s.vx);
        s.paramB = (int)(std::sin(s.direction) * s.vy);
        vx = (float)s.paramA;
        vy = (float)s.paramB;
    } else {
        // Past age 60 the velocity is fixed at four times the stored components, and body contact
        // counts as a hit.
        s.hit = BodyContact();
        vx = 4.0f * s.paramA;
        vy = 4.0f * s.paramB;
    }
    w.setBodyAngleById(s.bodyId, s.direction);
    SetVelocity(vx, vy);
    // The explosion widens the hit box and sets harmful, so the next update destroys the body and
    // ends the shot.
    if (age > 100 || (age > 30 && s.hit)) {
        Sound(SFX_HIT);
        Effect(FX_BIG_BURST);
        s.hitHalfWidth = s.hitHalfHeight = 32;
        s.harmful = 1;
    }
    return false;
}

bool Update::Probe()
{
    Move();
    // After age 30 or a hit, the probe ends only if paramA is 9999; otherwise it keeps moving.
    if (age <= 30 && !s.hit) return false;
    return s.paramA == 9999;
}

bool Update::GrowingBolt()
{
    const float dir = s.direction;
    if (age == 1) Sound(SFX_LAUNCH);
    // The cell grows at ages 7 and 14 and depends on whether direction is exactly 1.
    if (age == 7) s.cellX = dir == 1 ? 192 : 272;
    else if (age == 14) s.cellX = dir == 1 ? 224 : 288;
    Move();
    if (s.hit) {
        Sound(SFX_HIT);
        Spark();
        return true;
    }
    return age > s.paramA;
}

bool Update::DriftingOrb()
{
    const float dir = s.direction;
    s.cellX = (age / 5) % 2 ? 128 : 144;
    if (age == 1) {
        Sound(SFX_LAUNCH);
        // A paramB of 0 is replaced by a random 0 to 3; drawing 0 again leaves it at 0.
        if (s.paramB == 0) s.paramB = GameRand() % 4;
    } else if (age > 1) {
        const int drift = s.paramB;
        // Drift 0 adds to vy, 1 takes from it, 2 adds to vx, 3 takes from it, and 4 or more adds
        // to vy.
        if (drift < 1) s.vy += 0.014f;
        else if (drift < 2) s.vy -= 0.014f;
        else if (drift < 3) s.vx += 0.014f;
        else if (drift < 4) s.vx -= 0.014f;
        else s.vy += 0.014f;
    }
    Move();
    if (s.hit) {
        Sound(SFX_HIT);
        Spark();
        return true;
    }
    // The lifetime is kept in direction: a direction of 90.0 ends the orb after age 90.
    return age > (int)dir;
}

bool Update::Flare()
{
    if (age == 1) Sound(SFX_FLARE);
    // Harmful for ages 10 to 49, with the cell rows changing at ages 5, 10, 50 and 55.
    if (age == 5) s.cellY = 128;
    else if (age == 10) {
        s.cellY = 96;
        s.harmful = 1;
    } else if (age == 50) {
        s.cellY = 128;
        s.harmful = 0;
    } else if (age == 55) s.cellY = 160;
    Move();
    return age > s.paramA;
}

bool Update::Flutter()
{
    if (age == 0) Sound(SFX_SPLASH);
    if (age > 0 && age % 5 == 0) {
        // Every 5 frames the cell moves 64 one way or the other and paramA toggles, so the sprite
        // alternates between two cells.
        s.cellX += s.paramA == 0 ? 64 : -64;
        s.paramA = s.paramA == 0 ? 1 : 0;
    }
    Move();
    if (s.hit) {
        Sound(SFX_ZAP);
        Effect(FX_BIG_BURST);
        return true;
    }
    return age > s.paramB;
}

bool Update::WideningWave()
{
    if (age == 0) {
        Spark();
        Sound(SFX_WAVE);
    }
    Move();
    // On even ages both widths grow by 4 until the hit width reaches 32. Starting from 16, they
    // are 20, 24, 28 and 32 at ages 0, 2, 4 and 6.
    if (age % 2 == 0 && s.hitHalfWidth < 32) {
        s.halfWidth += 4;
        s.hitHalfWidth += 4;
    }
    if (age <= 25 && !s.hit) return false;
    Sound(SFX_COLLECT);
    return true;
}

bool Update::RemoteBomb()
{
    // The body is launched upward with value 99999. It waits until arms.detonation is set to 1, as
    // Detonator does on player contact.
    if (age == 0 && !MakeBody(OBJECT_REMOTE_BOMB, 0, -5, 99999)) return true;
    if (!FollowBody()) return true;
    if (s.harmful) {
        DestroyBody();
        return true;
    }
    if (arms.detonation == 1) {
        // Harmful to both sides for one update; the harmful test above ends it next time.
        s.harmful = 1;
        s.hitsBoth = 1;
        Burst();
        Alert(150);
    }
    return false;
}

bool Update::Weave()
{
    // After age 75, vx moves toward paramA in steps of 0.5. Once within 0.5 it snaps to paramA,
    // flips paramA's sign and changes the cell. Example with paramA 4 and vx 0: after 7 steps vx
    // is 3.5, it snaps to 4, and then it heads back toward -4.
    if (age > 75) {
        const float to = (float)s.paramA;
        if (std::fabs(s.vx - to) <= 0.5f) {
            s.vx = to;
            Sound(SFX_THROW);
            s.cellX = s.paramA > 0 ? 256 : 264;
            s.paramA = -s.paramA;
        } else {
            s.vx += s.vx < to ? 0.5f : -0.5f;
        }
    }
    s.vy -= 0.005f;
    Move();
    if (age <= 200) return false;
    Pop();
    return true;
}

// Lives for exactly two updates, at ages 0 and 1.
bool Update::Brief() { return age > 1; }

// SHOT_RIDER, SHOT_AIMED_RIDER, SHOT_SPINNING_RIDER and the two riding shooters.
bool Update::Rider()
{
    const bool shooter = s.behaviour == SHOT_RIDING_SHOOTER || s.behaviour == SHOT_AIMED_RIDING_SHOOTER;
    const bool spinning = s.behaviour == SHOT_SPINNING_RIDER;
    // Only enemy shots make a body here; a player rider whose body was not already made ends at
    // once through FollowBody.
    if (age == 0 && s.fromEnemy) {
        const int kind = shooter ? OBJECT_PLAIN_BODY : s.paramB;
        if (!MakeBody(kind, s.vx, s.vy, shooter ? 300 : 150)) return true;
    }
    if (!FollowBody()) return true;
    Spin();
    if (spinning) {
        // Every 15 frames the cell resets to 248; on the other multiples of 5 it adds 24, giving
        // 248, 272 and 296.
        if (age % 15 == 0) s.cellX = 248;
        else if (age % 5 == 0) s.cellX += 24;
    }
    // After age 100 a shooter fires a rolling ball every 15 frames, randomly choosing between two
    // consecutive behaviour codes.
    if (shooter && age > 100 && age % 15 == 0) {
        const int ball = s.fromEnemy ? (int)ENEMY_SHOT_ROLLING_BALL : (int)PLAYER_SHOT_ROLLING_BALL;
        Shot(s.x, s.y - 4, ball + GameRand() % 2, s.damage, s.fromEnemy);
    }
    if (s.hit) {
        if (spinning) Sound(SFX_SPIN);
        else Alert(50);
        return true;
    }
    // Only the shooters time out, at age 200; the other riders last until a hit or the loss of
    // their body.
    return shooter && age >= 200;
}

bool Update::Aura()
{
    const float dir = s.direction;
    // paramA 0 drifts the effect right, 1 drifts it left, and any other value picks one of the two
    // at random.
    if (age % 15 == 0)
        Effect(s.paramA == 0 ? FX_DRIFT_RIGHT : s.paramA == 1 ? FX_DRIFT_LEFT : FX_DRIFT_RIGHT + GameRand() % 2);
    s.burstCode = 1;
    if (s.fromEnemy) {
        EnemyNode *o = Owner();
        if (!o) return true; // the age goes past its end
        // For an enemy's aura, direction is used as the horizontal offset from the owner and
        // paramB as the vertical one.
        s.x = o->x + dir;
        s.y = o->y + s.paramB;
    } else {
        s.x = PlayerX();
        s.y = PlayerY();
    }
    return age > (int)s.paramC;
}

bool Update::FuseBomb()
{
    if (age == 0) {
        Sound(SFX_WHOOSH);
        // The body is always launched with velocity (0, -5), whatever the shot's own velocity.
        if (!MakeBody(OBJECT_GRENADE, 0, -5, 150)) return true;
    }
    if (!FollowBody() || (age > 150 && s.harmful)) return true;
    // At age 150 the bomb bursts and arms but survives that update; at 151 the harmful test ends
    // it. A paramB below 150 ends it earlier, with no burst.
    if (age == 150) {
        Burst();
        Alert(150);
        Arm();
        return false;
    }
    return age > s.paramB;
}

// SHOT_CONTACT_TRAP and its variants 32 and 52.
bool Update::ContactTrap()
{
    if (age == 0 && !MakeBody(s.paramA, 0, -10, 5000)) return true;
    if (!FollowBody()) return true;
    // Contact with the player is checked every frame, and the result overwrites hit.
    s.hit = PlayerContact();
    // Up to age 200 (or for as long as it lives, for the lasting trap), a touch arms the trap for
    // one update. The next update disarms it and clears hit.
    if (age <= 200 || s.behaviour == SHOT_LASTING_TRAP) {
        if (s.harmful) s.hit = s.harmful = 0;
        else if (s.hit) s.harmful = 1;
        return false;
    }
    // Only the vanishing trap destroys its body here.
    if (s.behaviour == SHOT_VANISHING_TRAP) DestroyBody();
    return true;
}

bool Update::Flourish()
{
    // Pinned to the player at (paramA - 8, paramB - 8), with three sparks and the changed cell at
    // age 10.
    s.x = PlayerX() + s.paramA - 8;
    s.y = PlayerY() + s.paramB - 8;
    if (age == 10) {
        s.cellX = 16;
        for (int i = 0; i < 3; i++) Effect(s.x, s.y - 5, FX_HIT_SPARK);
        Sound(SFX_SLASH);
    }
    return age > 30;
}

bool Update::Plain()
{
    Move();
    return age > 50;
}

bool Update::Homing()
{
    float target;
    if (Target(&target)) Turn(target);
    s.x += std::cos(s.direction) * s.vx;
    s.y += std::sin(s.direction) * s.vy;
    // Alternates every 5 frames between cell paramA and the cell one sprite width (2 * halfWidth)
    // further along.
    s.cellX = (age / 5) % 2 ? s.paramA + 2 * s.halfWidth : s.paramA;
    // With paramC 9999 the shot turns harmful at age 200, its last update before the age limit.
    if (age == 200 && s.paramC == 9999) s.harmful = 1;
    if (s.hit) {
        Sound(SFX_ZAP);
        Effect(s.paramC != 0 ? FX_SWIRL : FX_BIG_BURST);
        return true;
    }
    return age > 200;
}

// SHOT_DART, SHOT_SHATTERING_DART and SHOT_BIG_DART.
bool Update::Dart()
{
    if (age == 0) Spark();
    Move();
    // The big dart alternates cells 128 and 160 and lives to age 30. The others alternate 304 and
    // 328 and live to age 14.
    if (s.behaviour == SHOT_BIG_DART) {
        s.cellX = (age / 3) % 2 ? 160 : 128;
        if (!s.hit && age <= 30) return false;
        if (s.hit) Sound(SFX_WHIRL_HIT);
        Pop();
        return true;
    }
    s.cellX = (age / 3) % 2 ? 328 : 304;
    if (age <= 14 && !s.hit) return false;
    // The shattering dart throws its 8 pieces whenever it ends, hit or not.
    if (s.behaviour == SHOT_SHATTERING_DART) {
        Sound(SFX_SLASH);
        const float v[8][2] = {{-8, 4}, {4, -8}, {4, 0}, {-8, 0}, {0, 4}, {0, -8}, {-4, -4}, {8, 4}};
        Shards(299, v, 8);
    } else if (s.hit) {
        Sound(SFX_HIT);
    }
    Alert(100);
    Pop();
    return true;
}

bool Update::Cleave()
{
    const float dir = s.direction;
    if (age == 0) {
        Effect(s.x, s.y - 16, FX_CLEAVE_FLASH);
        Sound(SFX_HEAL);
    }
    if (!Follow((float)s.paramA, (float)s.paramB)) return true;
    // A hit does not end the cleave; clearing hit lets each new hit play its effect again.
    if (s.hit) {
        Sound(SFX_DEATH);
        if (dir == 1) Effect(s.x, s.y - 16, FX_CUT_UP);
        else Effect(s.x, s.y + 16, FX_CUT_DOWN);
        s.hit = 0;
    }
    return age > 20;
}

bool Update::Guard()
{
    if (!Follow((float)s.paramA, (float)s.paramB)) return true;
    s.cellX = (age / 5) % 2 ? 160 : 96;
    // Like Cleave, the guard survives hits and clears the flag after each one.
    if (s.hit) {
        Effect(FX_GUARD_FLASH);
        Sound(SFX_DEATH);
        s.hit = 0;
    }
    return age > 200;
}

bool Update::Impact()
{
    // Makes no body of its own, so it ends at once unless one already exists.
    if (!FollowBody()) return true;
    if (!BodyContact()) return false;
    // On touching, it spawns an enemy-side impact bomb 1 unit above, with damage 10.
    Shot(s.x, s.y - 1, ENEMY_SHOT_IMPACT_BOMB, 10, 1);
    DestroyBody();
    return true;
}

// SHOT_CONTACT_BLAST and SHOT_CONTACT_TURRET: both count frames from their body's first touch.
bool Update::AfterContact()
{
    if (!FollowBody()) return true;
    // s.counter starts on the first touch and from then on rises every frame, whether or not the
    // touch goes on.
    if (BodyContact()) s.hit = 1;
    if (s.counter == 0 && !s.hit) return false;
    s.counter++;
    if (s.counter == 1) Sound(SFX_BOMB_SET);
    if (s.behaviour == SHOT_CONTACT_BLAST) {
        // The blast bursts at count 20 and destroys its body at 21.
        if (s.counter == 20) {
            Burst();
            s.hitHalfWidth = s.hitHalfHeight = 32;
            s.damage = 10;
            s.burstCode = 1;
        } else if (s.counter >= 21) {
            DestroyBody();
            return true;
        }
        return false;
    }
    // The turret fires at counts 45, 60, 75 and so on, aiming with the body's angle (sine first,
    // cosine second), and stops at 250.
    if (s.counter > 40 && s.counter % 15 == 0) {
        float a = 0;
        w.getBodyAngleById(s.bodyId, &a);
        Shot(s.x, s.y - 1, ENEMY_SHOT_TURRET_FLIGHT, 10, 1, (int)(std::sin(a) * 10), (int)(std::cos(a) * 10));
    }
    return s.counter >= 250;
}

bool Update::Crusher()
{
    if (age == 0) {
        Sound(SFX_LAUNCH);
        Effect(FX_SMOKE);
        // Makes a body of kind paramB with value 1000; the shot's velocity is applied again every
        // frame.
        if (!MakeBody(s.paramB, 0, 0, 1000)) return true;
    }
    if (!FollowBody()) return true;
    SetVelocity(s.vx, s.vy);
    if (PlayerContact()) {
        s.harmful = 1;
        s.hitHalfWidth = s.hitHalfHeight = 32;
        s.damage = 9999;
        // Each touching frame sets the stored age to 998, so it becomes 999 after the increment.
        // Once the touching stops, the shot ends at age 1001, on the third update after that.
        s.age = 998;
        return false;
    }
    s.hit = BodyContact();
    return age > 1000 || s.hit;
}

// SHOT_CATCHER and SHOT_ORBITER: bodies that circle their firing enemy.
bool Update::Circling()
{
    if (!CirclingBody()) return true;
    EnemyNode *o = Owner();
    if (s.behaviour == SHOT_CATCHER) {
        // The catcher ends as soon as any shot is held in arms.heldShot.
        if (arms.heldShot != 0) {
            DestroyBody();
            return true;
        }
        if (w.isBodyTouchingObject(arms.fieldObjects, s.bodyId)) {
            s.hit = 1;
            // Catching stores paramB as the held shot, which ends every catcher from the next
            // update on.
            arms.heldShot = s.paramB;
            Sound(SFX_CATCH);
            Effect(FX_CATCH);
        } else if (o) {
            Orbit(*o);
        }
        return false;
    }
    if (!o) return true;
    // Every 1000 frames the orbiter picks a new mode from 0 to 4 and resets the stored age. After
    // the increment the age reads 1, so its body is not made again.
    if (age >= 1000) {
        s.paramB = GameRand() % 5;
        s.age = 0;
    }
    // Modes 0 and 1 (two in five) aim the body at the player every 100 frames, clamped the same
    // way as Steer; modes 2 to 4 orbit the owner.
    if (s.paramB < 2) {
        if (age % 100 == 0) {
            float vx, vy;
            ComputeAimAtPlayer(arms, s.x, s.y, 100, &vx, &vy);
            vx = std::fmax(-kOrbitClamp, std::fmin(kOrbitClamp, vx));
            vy = std::fmax(-kOrbitClamp, std::fmin(kOrbitClamp, vy));
            if (vx != 0 && vy != 0) SetVelocity(vx, vy);
        }
    } else {
        Orbit(*o);
    }
    return false;
}

bool Update::DelayedBlast()
{
    if (age == 0 && !MakeBody(OBJECT_BLAST_CHARGE, 0, -5, 99999)) return true;
    if (!FollowBody()) return true;
    // Waits paramA ages or until a hit, then destroys the body, bursts and ends in the same
    // update.
    if (age <= s.paramA && !s.hit) return false;
    DestroyBody();
    Sound(SFX_EXPLOSION);
    s.hitsBoth = 1;
    Effect(FX_BURST);
    Alert(150);
    return true;
}

bool Update::Detonator()
{
    if (!FollowBody()) return true;
    // Makes no body itself. On touching the player it sets the detonation flag that RemoteBomb
    // reads, then ends.
    if (!PlayerContact()) return false;
    Sound(SFX_BOMB_SET);
    arms.detonation = 1;
    w.makeAllBodiesDynamic();
    return true;
}

bool Update::Piercing()
{
    if (age == 0) Sound(SFX_SPLASH);
    Move();
    // Passes through targets: each hit plays its effect and clears the flag, and the shot ends
    // only after age paramB.
    if (s.hit) {
        Sound(SFX_ZAP);
        Effect(FX_BIG_BURST);
        s.hit = 0;
    }
    return age > s.paramB;
}

// SHOT_SCREEN_BOMB and SHOT_UNAIMED_SCREEN_BOMB.
bool Update::ScreenBomb()
{
    if (age == 0) {
        Sound(SFX_WHOOSH);
        // Launches the body with the shot's own velocity and value 300.
        if (!MakeBody(OBJECT_BIG_BOMB, s.vx, s.vy, 300)) return true;
    }
    if (!FollowBody()) return true;
    // At age 150 the bomb turns harmful to both sides, alerts enemies within 1000 and starts a
    // full-screen fade. It then stays harmful until its age passes paramB.
    if (age == 150) {
        Sound(SFX_EXPLOSION);
        Alert(1000);
        s.burstCode = 1;
        s.hitsBoth = 1;
        s.harmful = 1;
        w.startScreenEffect(arms.screenEffect, FULLSCREEN_FADE);
        return false;
    }
    return age > s.paramB;
}

bool Update::Circler()
{
    if (!CirclingBody()) return true;
    // Survives losing its owner until paramB, the radius, falls to 0 or below.
    if (!Owner() && s.paramB <= 0) {
        DestroyBody();
        return true;
    }
    // The radius shrinks by 1 every 100 frames, while the angle advances 0.005 a frame around the
    // point (320, 160).
    if (age > 0 && age % 100 == 0) s.paramB--;
    s.direction += 0.005f;
    Steer(320 + std::cos(s.direction) * s.paramB, 160 + std::sin(s.direction) * s.paramB);
    return false;
}

// SHOT_SCREEN_EFFECT and SHOT_BURSTING_SCREEN_EFFECT.
bool Update::ScreenEffect()
{
    // paramC is passed on as the kind of screen effect.
    if (age == 0) w.startScreenEffect(arms.screenEffect, (int)s.paramC);
    if (s.behaviour == SHOT_SCREEN_EFFECT && age == 2) s.burstCode = 0;
    return age > 200;
}

bool Update::TimedBeam()
{
    if (age == 1) Sound(SFX_FLARE);
    // Harmful from age 10 through 104; ages 105 to 144 keep cell 384 but harmless, and the beam
    // ends after age 155.
    if (age <= 9) s.cellX = 320;
    else if (age <= 49) {
        s.cellX = 384;
        s.harmful = 1;
    } else if (age <= 54) s.cellX = 448;
    else if (age <= 104) s.cellX = 384;
    else if (age <= 144) {
        s.cellX = 384;
        s.harmful = 0;
    }
    return age > 155;
}

bool Update::Whirl()
{
    if (age == 0) Sound(SFX_WHIRL);
    // Cycles cells 320, 368, 416 and 464, changing every 5 frames.
    if (age % 20 == 0) s.cellX = 320;
    else if (age % 5 == 0) s.cellX += 48;
    Move();
    if (age <= 150 && !s.hit) return false;
    if (s.hit) Sound(SFX_WHIRL_HIT);
    Alert(100);
    Effect(FX_BIG_BURST);
    return true;
}

bool Update::WaveStorm()
{
    if (age == 0 && arms.screenEffect) arms.screenEffect->mode = FULLSCREEN_WAVE;
    // Fires a pair of storm shots from fixed points at ages 0, 50, 100, 150 and 200; the shot ends
    // after the last pair.
    if (age % 50 == 0) {
        Shot(62, 288, ENEMY_SHOT_STORM_FROM_LEFT, s.damage, 1);
        Shot(578, 288, ENEMY_SHOT_STORM_FROM_RIGHT, s.damage, 1);
    }
    return age >= 200;
}

bool Update::ShatteringSlash()
{
    if (!Follow((float)s.paramA, (float)s.paramB)) return true;
    if (age == 4) s.cellX = 176;
    else if (age == 8) s.cellX = 208;
    if (age <= 12) return false;
    Sound(SFX_SLASH);
    // Like the shattering dart but with pieces of value 999 and half the speeds.
    const float v[8][2] = {{-2, 1}, {1, -2}, {1, 0}, {-2, 0}, {0, 1}, {0, -2}, {-1, -1}, {2, 1}};
    Shards(999, v, 8);
    return true;
}

bool Update::BodyRider()
{
    // Makes no body of its own; it ends on body loss, on a hit or after age 200.
    if (!FollowBody()) return true;
    if (s.hit) {
        Sound(SFX_SPIN);
        return true;
    }
    return age > 200;
}

// The handler of each behaviour code; none for the codes that have no update.
using Handler = bool (Update::*)();
// Several behaviour codes share one handler, which tells them apart by s.behaviour.
constexpr HandlerRow<ShotBehaviour, Handler> kHandlerRows[] = {
    {SHOT_THRUST, &Update::Thrust},
    {SHOT_GRENADE, &Update::Grenade},
    {SHOT_HOMING_BODY, &Update::SteeredBody},
    {SHOT_DRIFTING_BODY, &Update::SteeredBody},
    {SHOT_LASH, &Update::Lash},
    {SHOT_UNTIED_LASH, &Update::Lash},
    {SHOT_SLASH, &Update::Slash},
    {SHOT_FOLLOWING_SLASH, &Update::Slash},
    {SHOT_BULLET, &Update::Bullet},
    {SHOT_LONG_BULLET, &Update::Bullet},
    {SHOT_JAB, &Update::Jab},
    {SHOT_SHATTERING_JAB, &Update::Jab},
    {SHOT_FLIGHT, &Update::Flight},
    {SHOT_AIMED_FLIGHT, &Update::Flight},
    {SHOT_ROCKET, &Update::Rocket},
    {SHOT_PROBE, &Update::Probe},
    {SHOT_GROWING_BOLT, &Update::GrowingBolt},
    {SHOT_DRIFTING_ORB, &Update::DriftingOrb},
    {SHOT_FLARE, &Update::Flare},
    {SHOT_FLUTTER, &Update::Flutter},
    {SHOT_WIDENING_WAVE, &Update::WideningWave},
    {SHOT_REMOTE_BOMB, &Update::RemoteBomb},
    {SHOT_WEAVE, &Update::Weave},
    {SHOT_BRIEF, &Update::Brief},
    {SHOT_RIDER, &Update::Rider},
    {SHOT_AIMED_RIDER, &Update::Rider},
    {SHOT_RIDING_SHOOTER, &Update::Rider},
    {SHOT_AIMED_RIDING_SHOOTER, &Update::Rider},
    {SHOT_SPINNING_RIDER, &Update::Rider},
    {SHOT_AURA, &Update::Aura},
    {SHOT_FUSE_BOMB, &Update::FuseBomb},
    {SHOT_CONTACT_TRAP, &Update::ContactTrap},
    {SHOT_VANISHING_TRAP, &Update::ContactTrap},
    {SHOT_LASTING_TRAP, &Update::ContactTrap},
    {SHOT_FLOURISH, &Update::Flourish},
    {SHOT_ROLLING_BALL, &Update::RollingBall},
    {SHOT_PLAIN, &Update::Plain},
    {SHOT_HOMING, &Update::Homing},
    {SHOT_DART, &Update::Dart},
    {SHOT_SHATTERING_DART, &Update::Dart},
    {SHOT_BIG_DART, &Update::Dart},
    {SHOT_CLEAVE, &Update::Cleave},
    {SHOT_GUARD, &Update::Guard},
    {SHOT_IMPACT, &Update::Impact},
    {SHOT_CONTACT_BLAST, &Update::AfterContact},
    {SHOT_CONTACT_TURRET, &Update::AfterContact},
    {SHOT_CRUSHER, &Update::Crusher},
    {SHOT_COLLECTOR, &Update::Collector},
    {SHOT_COLLECTOR_ANY, &Update::Collector},
    {SHOT_CATCHER, &Update::Circling},
    {SHOT_ORBITER, &Update::Circling},
    {SHOT_DELAYED_BLAST, &Update::DelayedBlast},
    {SHOT_DETONATOR, &Update::Detonator},
    {SHOT_PIERCING, &Update::Piercing},
    {SHOT_SCREEN_BOMB, &Update::ScreenBomb},
    {SHOT_UNAIMED_SCREEN_BOMB, &Update::ScreenBomb},
    {SHOT_CIRCLER, &Update::Circler},
    {SHOT_SCREEN_EFFECT, &Update::ScreenEffect},
    {SHOT_BURSTING_SCREEN_EFFECT, &Update::ScreenEffect},
    {SHOT_TIMED_BEAM, &Update::TimedBeam},
    {SHOT_WHIRL, &Update::Whirl},
    {SHOT_WAVE_STORM, &Update::WaveStorm},
    {SHOT_SHATTERING_SLASH, &Update::ShatteringSlash},
    {SHOT_BODY_RIDER, &Update::BodyRider},
};
// Run indexes this table by behaviour code, and an empty entry means the code has no update.
constexpr HandlerTable<Handler, kShotBehaviourCount> kHandlers(kHandlerRows);

bool Update::Run()
{
    const Handler run = kHandlers[s.behaviour];
    if (!run) {
        untouched = true; // no update: the shot is left as it is
        return false;
    }
    // Calls the member handler on this Update.
    return (this->*run)();
}

} // namespace

// Passes 1 in the flag position whenever value is non-zero. MakeBody treats a negative answer as
// failure.
int CarrierObject(WorldServiceCalls &w, float x, float y, int kind, int value, float vx, float vy)
{
    return w.createFieldObject(x, y, kind, 0, vx, vy, 0, value != 0 ? 1 : 0, value, 0);
}

void UpdateShots(Arms &arms)
{
    WorldServiceCalls &w = WorldServices();
    ShotNode *s = arms.shotHead;
    while (s) {
        // The age snapshot is taken before the handler runs.
        Update u{arms, *s, s->age, w};
        bool end = u.Run();
        // The increment comes after the handler, so ages written by handlers are raised by one as
        // well.
        if (!u.untouched) s->age++;
        // Removal answers the node to continue from; any other shot moves on to its next node.
        s = end ? RemoveShotNode(s, arms) : s->next;
    }
}
