// The step interpreter: one frame of every node's behaviour program. A step either holds (it runs
// again next frame) or continues into the step it leaves the node at, in the same frame; the
// last step run gives the node's operation, whose motion class moves it in the motion pass.
#include <cmath>
#include <cstring>

#include "game/actors/actors.h"
#include "game/actors/enemies.h"
#include "game/actors/handler_table.h"
#include "game/frame/game_random.h"
#include "game/library_seam.h"
#include "game/world/effect_numbers.h"
#include "game/world/world_services.h"

namespace {

constexpr int kStepLimit = 256; // steps a node may run in one frame
constexpr int kSpecialDeathMaxHp = 35000;
constexpr int kWaitingDamage = 15; // the damage a waiting node's shots carry
constexpr float kPi = 3.14159265f;
constexpr int kSpecialDeathShot = 142;
constexpr int kDebrisKind = 256;
constexpr int kCostumeUnseen = 6; // the player's costume that enemies do not see
constexpr float kHomeRootReach = 200;

struct Frame {
    Enemies &e;
    EnemyNode &n;
    const WorldServiceCalls &w;
};

void Jump(EnemyNode &n, float by) { n.step = (int)((float)n.step + by); }

// Operations 0, 1, 20, 50 and 87 (and the moving steps that end the same way): after a frames,
// or once the motion pass set the step state, jump b and go on; otherwise move to the next step
// for the next frame, keeping the counter.
bool TimedBranch(EnemyNode &n, const EnemyStep &s)
{
    if (n.stepCounter >= s.a || n.stepState == 1) {
        Jump(n, s.b);
        return true;
    }
    n.step++;
    return false;
}

void SwitchProgram(Frame &f, int program)
{
    f.n.program = program;
    f.n.steps = (program >= 1 && program <= kEnemyProgramCount) ? f.e.programs[program] : nullptr;
    f.n.step = 0;
}

void Die(Frame &f)
{
    EnemyNode &n = f.n;
    f.w.playEffectSound(SFX_DEATH);
    f.w.spawnEffect(f.e.effects, n.x, n.y, FX_SMOKE);
    f.w.spawnEffect(f.e.effects, n.x, n.y, FX_FLASH);
    f.w.spawnEffect(f.e.effects, n.x, n.y, FX_SMOKE);
    if (n.linkedBody >= 0) f.w.destroyBodyById(n.linkedBody);
    n.linkedBody = -1;
    n.operation = OP_DIE;
}

void Fire(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    if (!f.e.arms) return;
    const int damage = (int)s.c + (n.state == ENEMY_WAITING ? kWaitingDamage : n.damage);
    CreateShot(*f.e.arms, (int)(n.x + s.e), (int)(n.y + s.f), (int)s.b, damage, 1, -1, 0, 0, &n);
}

// Up to 255 bytes, cut before a two-byte character that would not fit whole.
void CopySpeech(char *speech, const char *text)
{
    size_t n = 0;
    if (text) {
        for (size_t len; (len = (size_t)PathCharLength(text + n)) != 0 && n + len < kEnemySpeechBytes;) n += len;
        std::memcpy(speech, text, n);
    }
    speech[n] = '\0';
}

void Dying(Frame &f)
{
    EnemyNode &n = f.n;
    n.vx = n.vy = 0;
    if (n.hitShake % 20 == 0) {
        f.w.playEffectSound(SFX_DEATH);
        // An even draw puts the blast below right, an odd one above left.
        const float sign = GameRand() % 2 == 0 ? 1.0f : -1.0f;
        const float ox = sign * (float)(GameRand() % 64);
        const float oy = sign * (float)(GameRand() % 64);
        f.w.spawnEffect(f.e.effects, n.x + ox, n.y + oy, FX_SMOKE);
        f.w.spawnEffect(f.e.effects, n.x + ox, n.y + oy, FX_FLASH);
        f.w.spawnEffect(f.e.effects, n.x + ox, n.y + oy, FX_FLASH);
    }
    if (n.hitShake == 0) {
        Die(f);
        f.e.bossKills++;
        if (f.e.bossMode != 0 && f.e.bossKills >= f.e.bossMode) f.e.bossFightWon = 1;
    }
}

void SpecialDeath(Frame &f)
{
    EnemyNode &n = f.n;
    n.vx = n.vy = 0;
    if (n.hitShake == 1 && f.e.arms)
        CreateShot(*f.e.arms, (int)n.x, (int)n.y, kSpecialDeathShot, n.damage, 1, -1, 0, 0, &n);
    if (n.hitShake % 20 == 0) {
        f.w.spawnEffect(f.e.effects, n.x, n.y, FX_BIG_BLAST);
        // Debris flies out both ways (body velocities, in physics units a second).
        static const float kDebris[4][2] = {{-24, -36}, {-9, -48}, {9, -48}, {24, -36}};
        for (const auto &v : kDebris) f.w.createFieldObject(n.x, n.y, kDebrisKind, 0, v[0], v[1], 0, 0, 0, 0);
    }
    if (n.hitShake == 0) {
        f.e.bossFightWon = 1;
        Die(f);
    }
}

// The operation a step runs: the step's own, or the hurt and death steps a hit forces.
int OperationFor(Frame &f, int own)
{
    EnemyNode &n = f.n;
    float bx, by;
    if (n.linkedBody >= 0 && f.w.getBodyPositionById(n.linkedBody, &bx, &by) != 0) return OP_DIE;
    if (!n.hit) return own;
    if (n.boss) {
        if (n.hp > 0) return own;
        return n.maxHp == kSpecialDeathMaxHp ? OP_SPECIAL_DEATH : OP_DYING;
    }
    if (n.hp > 0 || n.noDeath) return n.state == ENEMY_HURT ? OP_HURT_POSE : OP_HURT;
    return OP_DIE;
}

// ---- the steps: one handler an operation or a family; true when the node goes on in this frame ----

// The steps that only set something go on to the next step in the same frame.
bool Next(EnemyNode &n)
{
    n.step++;
    return true;
}

// OP_WALK, OP_FLY, OP_BOUNCE_FLY, OP_FLY_50 and OP_CEILING_WALK: the motion pass moves the node.
bool Moving(Frame &f, const EnemyStep &s) { return TimedBranch(f.n, s); }

bool NearPlayer(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    n.stored = s.a;
    if (n.stepState == 1) Jump(n, s.b);
    else if (n.stepState == 2) Jump(n, s.c);
    else return false;
    return true;
}

bool JumpBy(Frame &f, const EnemyStep &s)
{
    f.n.step += s.a;
    return true;
}

bool PlayerSide(Frame &f, const EnemyStep &s)
{
    Jump(f.n, f.e.player && f.e.player->x > f.n.x ? s.b : s.c);
    return true;
}

bool Random(Frame &f, const EnemyStep &s)
{
    // A count of 0 or less never draws.
    Jump(f.n, s.a > 0 && GameRand() % s.a != 0 ? s.b : s.c);
    return true;
}

// OP_STAND, OP_STOP_53 and OP_STOP_105.
bool Stand(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    n.vx = n.vy = 0;
    if (n.stepCounter < s.a) return false;
    n.step++;
    n.stepCounter = 0;
    return true;
}

// OP_JUMP and OP_JUMP_112.
bool JumpUntilLanded(Frame &f, const EnemyStep &)
{
    EnemyNode &n = f.n;
    if (n.stepState != 1) return false;
    n.step++;
    n.stepState = 0;
    n.stepCounter = 0;
    return true;
}

// OP_SINK and OP_SINK_STILL.
bool Sink(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    if (n.stepState == 0) {
        if (n.vy < s.b) n.vy = std::fmin(n.vy + 0.05f, s.b);
        else if (n.vy > s.b) n.vy = std::fmax(n.vy - 0.05f, s.b);
        if (n.stepCounter > s.a) n.stepState = 2;
    } else if (n.stepState >= 2 && n.stepState <= 5) {
        n.vy *= 0.8f;
        n.stepState = n.stepState == 5 ? 1 : n.stepState + 1;
    }
    if (n.stepState == 1) {
        Jump(n, s.c);
        n.vy = 0;
        n.stepState = 0;
        n.stepCounter = 0;
        return true;
    }
    n.step++;
    return false;
}

bool Hurt(Frame &f, const EnemyStep &)
{
    if (f.n.hitShake == 0) f.n.stepCounter -= 15; // the frames spent hurt do not count
    return false;
}

bool DieStep(Frame &f, const EnemyStep &)
{
    Die(f);
    return false;
}

// Two of the node's values from the step's b and c.
template <class T> bool SetPair(Frame &f, const EnemyStep &s, T &first, T &second)
{
    first = (T)s.b;
    second = (T)s.c;
    return Next(f.n);
}

bool SetVelocity(Frame &f, const EnemyStep &s) { return SetPair(f, s, f.n.vx, f.n.vy); }

bool Sound(Frame &f, const EnemyStep &s)
{
    if (s.b != 0 && (s.a == 0 || f.n.stepCounter % s.a == 0)) f.w.playEffectSound((int)s.b);
    return Next(f.n);
}

bool FireAt(Frame &f, const EnemyStep &s)
{
    if (f.n.stepCounter == s.a) Fire(f, s);
    return Next(f.n);
}

// Every a frames; a count of 0 or less never steps.
bool Animate(Frame &f, const EnemyStep &s, int &frame)
{
    if (s.a > 0 && f.n.stepCounter % s.a == 0 && ++frame > (int)s.b) frame = 0;
    return Next(f.n);
}
bool AnimateColumn(Frame &f, const EnemyStep &s) { return Animate(f, s, f.n.frameColumn); }
bool AnimateRow(Frame &f, const EnemyStep &s) { return Animate(f, s, f.n.frameRow); }

bool SetFrame(Frame &f, const EnemyStep &s)
{
    if (s.b >= 0) f.n.frameColumn = (int)s.b;
    if (s.c >= 0) f.n.frameRow = (int)s.c;
    return Next(f.n);
}

bool Say(Frame &f, const EnemyStep &s)
{
    CopySpeech(f.e.speech, s.text);
    f.e.speechShown = 1;
    f.e.speechFrames = 0;
    return Next(f.n);
}

bool Pendulum(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    n.angle += 0.03f;
    n.radius += n.vy;
    const float p = std::sin(n.angle) * 0.5f;
    n.x = 80 + s.b + 107 * std::sin(p);
    n.y = n.radius + s.c + 107 * std::cos(p);
    return Next(n);
}

bool CopyVelocity(Frame &f, const EnemyStep &)
{
    if (IsEnemyListed(f.e, f.e.second)) {
        f.n.vx = f.e.second.node->vx;
        f.n.vy = f.e.second.node->vy;
    }
    return Next(f.n);
}

bool Loop(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    if (n.loopCounter >= s.a) {
        Jump(n, s.b);
        n.loopCounter = 0;
    } else {
        n.loopCounter++;
        n.step++;
    }
    n.stepState = 0;
    n.stepCounter = 0;
    return true;
}

bool SetLoop(Frame &f, const EnemyStep &s)
{
    f.n.loopCounter = (int)s.b;
    return Next(f.n);
}

bool Effect(Frame &f, const EnemyStep &s)
{
    f.w.spawnEffect(f.e.effects, f.n.x + s.b, f.n.y + s.c, s.a);
    return Next(f.n);
}

bool HurtFlash(Frame &f, const EnemyStep &)
{
    EnemyNode &n = f.n;
    if (++n.hitShake == 1) f.w.playEffectSound(SFX_ENEMY_HURT);
    if (n.hitShake <= 14) return false;
    n.stepCounter -= 15;
    n.hit = 0;
    n.hitShake = 0;
    return true;
}

bool DyingStep(Frame &f, const EnemyStep &)
{
    Dying(f);
    return false;
}

bool Spawn(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    if (n.stepCounter == s.a) SpawnEnemy((int)s.b, f.e, n.x + s.e, n.y + s.f, 1, -1);
    return Next(n);
}

bool CountLoop(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    if (++n.loopCounter < s.a) {
        n.step++;
    } else {
        n.loopCounter = 0;
        Jump(n, s.b);
    }
    return true;
}

bool Alerted(Frame &f, const EnemyStep &s)
{
    Jump(f.n, f.n.alerted ? s.b : s.c);
    return true;
}

bool NoDeath(Frame &f, const EnemyStep &s)
{
    f.n.noDeath = s.b != 0;
    return Next(f.n);
}

bool Home(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    EnemyNode *root = Linked(n.root);
    EnemyNode *parent = Linked(n.parent);
    if (parent && !root) return false; // a part whose root is gone holds
    if (IsNearPlayerPoint(f.e, n.x, n.y, s.e, s.f)) {
        n.vx = n.vy = 0;
    } else {
        ComputeAimAtPlayerOffset(f.e, n.x, n.y, s.e, s.f, s.c, &n.vx, &n.vy);
    }
    if (parent) {
        // A part stays within 200 pixels of its root: a step that would leave ends on the circle.
        const float dx = n.x + n.vx - root->x, dy = n.y + n.vy - root->y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > kHomeRootReach) {
            n.vx = root->x + dx / d * kHomeRootReach - n.x;
            n.vy = root->y + dy / d * kHomeRootReach - n.y;
        }
    }
    return TimedBranch(n, s);
}

bool FireEvery(Frame &f, const EnemyStep &s)
{
    if (s.a > 0 && f.n.stepCounter % s.a == 0) Fire(f, s);
    return Next(f.n);
}

bool HurtPose(Frame &f, const EnemyStep &)
{
    EnemyNode &n = f.n;
    if (n.hitShake > 999) {
        n.stepCounter -= 1000;
        n.hit = 0;
        n.hitShake = 0;
        n.stepState = 0;
        return true;
    }
    if (n.hitShake == 1 && n.damage != 0)
        for (int i = 0; i < 3; i++) f.w.spawnEffect(f.e.effects, n.x, n.y, FX_HIT_SPARK);
    return false;
}

bool HasParent(Frame &f, const EnemyStep &s)
{
    Jump(f.n, Linked(f.n.parent) ? s.b : s.c);
    return true;
}

bool ChainLink(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    n.vx = n.vy = 0;
    if (s.a != 0 ? n.stepCounter < s.a : Linked(n.parent) != nullptr) return false;
    n.step++;
    n.stepCounter = 0;
    return true;
}

bool SpawnPart(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    if (n.depth <= (int)s.c)
        SpawnEnemyPart(n.depth == (int)s.c ? (int)s.b + 1 : (int)s.b, n, f.e, n.x + s.e, n.y + s.f, s.a != 0);
    return Next(n);
}

bool Orbit(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    EnemyNode *root = Linked(n.root);
    if (!root) return false;
    n.angle += s.c;
    if (n.angle > kPi) n.angle -= 2 * kPi;
    n.vx = root->x + s.e * std::cos(n.angle) - n.x;
    n.vy = root->y + s.e * std::sin(n.angle) - n.y;
    return TimedBranch(n, s);
}

bool ToRoot(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    EnemyNode *root = Linked(n.root);
    if (!root) return false;
    const float a = std::atan2(root->y + s.f - n.y, root->x + s.e - n.x);
    n.vx = s.c * std::cos(a);
    n.vy = s.c * std::sin(a);
    if (n.stepCounter >= s.a || n.stepState == 1) {
        Jump(n, s.b);
        return true;
    }
    n.step++;
    return false;
}

bool SetBody(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    n.tileCollision = (int)s.b;
    n.damage = (int)s.c;
    n.solid = s.a != 0;
    return Next(n);
}

bool HpAtMost(Frame &f, const EnemyStep &s)
{
    if ((float)f.n.hp <= s.b) Jump(f.n, s.c);
    else f.n.step++;
    return true;
}

bool Touching(Frame &f, const EnemyStep &s)
{
    if (f.n.touching) Jump(f.n, s.c);
    else f.n.step++;
    return true;
}

bool SeesPlayer(Frame &f, const EnemyStep &s)
{
    Enemies &e = f.e;
    EnemyNode &n = f.n;
    if (e.player && e.player->costume != kCostumeUnseen && CheckLineToPlayer(e, n.x, n.y, s.a)) {
        Jump(n, s.b);
        if (e.areaFlag) e.ending = 1;
    } else {
        Jump(n, s.c);
    }
    return true;
}

bool SetDamage(Frame &f, const EnemyStep &s)
{
    f.n.damage = (int)s.b;
    return Next(f.n);
}

bool BossMode(Frame &f, const EnemyStep &s)
{
    f.e.bossMode = (int)s.b;
    f.e.bossNumber = (int)s.c;
    return false;
}

bool AlertAll(Frame &f, const EnemyStep &)
{
    MarkEnemiesNear(f.e, 100, f.n.x, f.n.y);
    f.e.alertAll = 1;
    return false;
}

bool Calm(Frame &f, const EnemyStep &)
{
    f.n.alerted = 0;
    return Next(f.n);
}

bool Ride(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    EnemyNode *root = Linked(n.root);
    if (!root) return false;
    n.x = root->x + n.vx;
    n.y = root->y + n.vy;
    return TimedBranch(n, s);
}

bool MakeObject(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    // c passes as the object's lifetime: -666 keeps it until it is taken.
    if (n.stepCounter == s.a) f.w.createFieldObject(n.x + s.e, n.y + s.f, (int)s.b, 0, 0, 0, 0, 0, (int)s.c, 0);
    return Next(n);
}

// Branches on what the player's catching shot holds (the arms' held shot).
bool HeldShot(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    int *held = f.e.arms ? &f.e.arms->heldShot : nullptr;
    switch (held ? *held : 0) {
    case 1: Jump(n, s.b), *held = 0; break;
    case 2: Jump(n, s.c); break;
    case 3: Jump(n, s.e); break;
    case 4: Jump(n, s.f); break;
    case 5: n.step += s.a; break;
    default: n.step++; break;
    }
    return true;
}

bool ClearHeldShot(Frame &f, const EnemyStep &)
{
    if (f.e.arms) f.e.arms->heldShot = 0;
    return Next(f.n);
}

bool Excursion(Frame &f, const EnemyStep &s)
{
    Enemies &e = f.e;
    EnemyNode &n = f.n;
    e.pendingProgram = n.program;
    e.pendingStep = n.step + 1;
    e.pendingDelay = s.a;
    SwitchProgram(f, (int)s.b);
    n.state = ENEMY_WAITING;
    return true;
}

bool FollowBody(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    float bx, by;
    if (n.linkedBody >= 0 && f.w.getBodyPositionById(n.linkedBody, &bx, &by) == 0) {
        n.x = bx * 10;
        n.y = by * 10;
    }
    if (n.stepCounter < s.a) return false;
    n.step++;
    n.stepCounter = 0;
    return true;
}

bool DriveBody(Frame &f, const EnemyStep &s)
{
    EnemyNode &n = f.n;
    float bx, by;
    if (n.linkedBody >= 0 && f.w.getBodyPositionById(n.linkedBody, &bx, &by) == 0) {
        float vx = s.b, vy = s.c;
        if (s.a != 0) ComputeAimAtPlayerOffset(f.e, n.x, n.y, 0, 0, s.b, &vx, &vy);
        vx += n.vx;
        vy += n.vy;
        f.w.setBodyVelocityById(n.linkedBody, (float)(int)vx, (float)(int)vy, f.e.physics);
    }
    return Next(n);
}

bool Random9(Frame &f, const EnemyStep &)
{
    static const int kTargets[9] = {1, 4, 7, 10, 13, 16, 19, 22, 27};
    f.n.step += kTargets[GameRand() % 9];
    return true;
}

bool SetSource(Frame &f, const EnemyStep &s) { return SetPair(f, s, f.n.sourceX, f.n.sourceY); }
bool SetAnchor(Frame &f, const EnemyStep &s) { return SetPair(f, s, f.n.anchorX, f.n.anchorY); }

bool SwitchProgramStep(Frame &f, const EnemyStep &s)
{
    SwitchProgram(f, (int)s.b);
    return true;
}

bool Darkness(Frame &f, const EnemyStep &s)
{
    f.e.darkness = s.b != 0;
    return Next(f.n);
}

bool SpecialDeathStep(Frame &f, const EnemyStep &)
{
    SpecialDeath(f);
    return false;
}

// The handler of each operation code; the codes without one hold (and so does the hurt pose of a
// node without a program).
using StepHandler = bool (*)(Frame &, const EnemyStep &);
constexpr HandlerRow<EnemyOperation, StepHandler> kStepRows[] = {
    {OP_WALK, Moving},
    {OP_FLY, Moving},
    {OP_BOUNCE_FLY, Moving},
    {OP_FLY_50, Moving},
    {OP_CEILING_WALK, Moving},
    {OP_NEAR_PLAYER, NearPlayer},
    {OP_JUMP_BY, JumpBy},
    {OP_PLAYER_SIDE, PlayerSide},
    {OP_RANDOM, Random},
    {OP_STAND, Stand},
    {OP_STOP_53, Stand},
    {OP_STOP_105, Stand},
    {OP_JUMP, JumpUntilLanded},
    {OP_JUMP_112, JumpUntilLanded},
    {OP_SINK, Sink},
    {OP_SINK_STILL, Sink},
    {OP_HURT, Hurt},
    {OP_DIE, DieStep},
    {OP_SET_VELOCITY, SetVelocity},
    {OP_SOUND, Sound},
    {OP_FIRE, FireAt},
    {OP_ANIMATE_COLUMN, AnimateColumn},
    {OP_ANIMATE_ROW, AnimateRow},
    {OP_SET_FRAME, SetFrame},
    {OP_SAY, Say},
    {OP_PENDULUM, Pendulum},
    {OP_COPY_VELOCITY, CopyVelocity},
    {OP_LOOP, Loop},
    {OP_SET_LOOP, SetLoop},
    {OP_EFFECT, Effect},
    {OP_HURT_FLASH, HurtFlash},
    {OP_DYING, DyingStep},
    {OP_SPAWN, Spawn},
    {OP_COUNT_LOOP, CountLoop},
    {OP_ALERTED, Alerted},
    {OP_NO_DEATH, NoDeath},
    {OP_HOME, Home},
    {OP_FIRE_EVERY, FireEvery},
    {OP_HURT_POSE, HurtPose},
    {OP_HAS_PARENT, HasParent},
    {OP_CHAIN_LINK, ChainLink},
    {OP_SPAWN_PART, SpawnPart},
    {OP_ORBIT, Orbit},
    {OP_TO_ROOT, ToRoot},
    {OP_SET_BODY, SetBody},
    {OP_HP_AT_MOST, HpAtMost},
    {OP_TOUCHING, Touching},
    {OP_SEES_PLAYER, SeesPlayer},
    {OP_SET_DAMAGE, SetDamage},
    {OP_BOSS_MODE, BossMode},
    {OP_ALERT_ALL, AlertAll},
    {OP_CALM, Calm},
    {OP_RIDE, Ride},
    {OP_MAKE_OBJECT, MakeObject},
    {OP_HELD_SHOT, HeldShot},
    {OP_CLEAR_HELD_SHOT, ClearHeldShot},
    {OP_EXCURSION, Excursion},
    {OP_FOLLOW_BODY, FollowBody},
    {OP_DRIVE_BODY, DriveBody},
    {OP_RANDOM_9, Random9},
    {OP_SET_SOURCE, SetSource},
    {OP_SET_ANCHOR, SetAnchor},
    {OP_SWITCH_PROGRAM, SwitchProgramStep},
    {OP_DARKNESS, Darkness},
    {OP_SPECIAL_DEATH, SpecialDeathStep},
};

constexpr HandlerTable<StepHandler, kEnemyOpCount> kSteps(kStepRows);

// Runs one step; true when the node goes on to its (new) current step in this frame.
bool RunStep(Frame &f, const EnemyStep &s, int op)
{
    const StepHandler run = kSteps[op];
    return run ? run(f, s) : false;
}

void RunNodeSteps(Enemies &e, EnemyNode &n, const WorldServiceCalls &w)
{
    Frame f{e, n, w};
    for (int run = 0; n.steps; run++) {
        if (run == kStepLimit) {
            if (!e.stepLimitLogged)
                WriteLogFmt("敵の行動プログラム %d が 1 フレームに %d 手順を超えました (手順 %d) in RunEnemyPrograms",
                            n.program, kStepLimit, n.step);
            e.stepLimitLogged = 1;
            return;
        }
        if (n.step < 0 || n.step >= n.steps->count) return; // a jump out of the program holds
        const EnemyStep &s = n.steps->steps[n.step];
        const int op = OperationFor(f, s.op);
        n.operation = op;
        if (!RunStep(f, s, op)) return;
    }
}

bool IsOrphanPart(const EnemyNode &n) { return n.depth > 0 && !Linked(n.parent); }

} // namespace

void RunEnemyPrograms(Enemies &enemies)
{
    const WorldServiceCalls &w = WorldServices();
    if (enemies.pendingDelay > 0) enemies.pendingDelay--;
    // Where the waiting nodes resume, as it stood when the delay ran out (a node may start a new
    // excursion later in this pass).
    const bool release = enemies.pendingDelay < 1;
    const int resumeProgram = enemies.pendingProgram, resumeStep = enemies.pendingStep;
    bool released = false;
    for (EnemyNode *n = enemies.head; n;) {
        if (n->state == ENEMY_WAITING && release) {
            Frame f{enemies, *n, w};
            SwitchProgram(f, resumeProgram);
            n->step = resumeStep;
            n->state = ENEMY_RUNNING;
            released = true;
        }
        if (enemies.alertAll) n->alerted = 1;
        RunNodeSteps(enemies, *n, w);
        n->stepCounter++;
        // Taken after the steps, so that the parts spawned at the tail run this frame too.
        EnemyNode *next = n->next;
        if (n->operation == OP_DIE || n->operation == OP_REMOVE || IsOrphanPart(*n)) FreeEnemyNode(enemies, n);
        n = next;
    }
    // Every waiting node has resumed together: the excursion is over (unless a new one began).
    if (released && enemies.pendingProgram == resumeProgram && enemies.pendingStep == resumeStep &&
        enemies.pendingDelay < 1)
        enemies.pendingProgram = enemies.pendingStep = enemies.pendingDelay = 0;
}
