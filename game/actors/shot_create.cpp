// The one factory of shots: a node filled from its kind's row, aimed at the player for an enemy's
// aimed behaviours, tied to its firing enemy for the behaviours that follow it, and appended to
// the arms' shot list.
#include <cmath>

#include "game/actors/actors.h"
#include "game/actors/shot_kinds.h"
#include "kelmor/kelmor.h"

namespace {

constexpr int kDamageCap = 9999;

bool IsAimed(int behaviour)
{
    // clang-format off
    switch (behaviour) {
    case SHOT_GRENADE: case SHOT_BULLET: case SHOT_LONG_BULLET: case SHOT_PROBE: case SHOT_DRIFTING_ORB:
    case SHOT_AIMED_RIDER: case SHOT_AIMED_RIDING_SHOOTER: case SHOT_CRUSHER: case SHOT_SCREEN_BOMB:
        return true;
    default: return false;
    }
    // clang-format on
}

bool FollowsOwner(int behaviour)
{
    // clang-format off
    switch (behaviour) {
    case SHOT_LASH: case SHOT_FOLLOWING_SLASH: case SHOT_AURA: case SHOT_CLEAVE: case SHOT_GUARD: case SHOT_CATCHER:
    case SHOT_ORBITER: case SHOT_CIRCLER:
        return true;
    default: return false;
    }
    // clang-format on
}

} // namespace

ShotNode *CreateShot(Arms &arms, int x, int y, int kind, int damage, uint8_t fromEnemy, int bodyId, int overrideWidth,
                     int overrideHeight, EnemyNode *owner)
{
    const bool enemy = fromEnemy != 0;
    if (kind < 0 || kind >= (enemy ? kEnemyShotKindCount : kPlayerShotKindCount)) {
        WriteLogFmt("弾の種類 %d は%sの弾の表にありません in CreateShot", kind, enemy ? "敵" : "プレイヤー");
        return nullptr;
    }
    if (damage > kDamageCap) damage = kDamageCap;
    const ShotKind &row = kShotKinds[ShotKindRow(kind, enemy)];

    float vx = row.vx, vy = row.vy;
    if (enemy && IsAimed(row.behaviour) && arms.player) {
        // The row's velocity stays as a bias under the aimed part.
        const float angle = std::atan2(arms.player->y - (float)y, arms.player->x - (float)x);
        vx += std::cos(angle) * (float)row.paramA;
        vy += std::sin(angle) * (float)row.paramA;
    }
    if (row.behaviour == SHOT_AIMED_FLIGHT) {
        vx = (float)overrideWidth;
        vy = (float)overrideHeight;
    }

    ShotNode *s = new ShotNode;
    if (enemy && FollowsOwner(row.behaviour) && owner) s->owner = RefTo(owner);
    s->x = (float)x;
    s->y = (float)y;
    s->damage = damage;
    s->breaksBlocks = row.breaksBlocks;
    s->stopsAtWalls = row.stopsAtWalls;
    s->age = 0;
    s->behaviour = row.behaviour;
    s->hit = 0;
    s->halfWidth = row.halfWidth;
    s->halfHeight = row.halfHeight;
    s->direction = (float)row.direction;
    s->bodyId = bodyId;
    s->burstCode = row.burstCode;
    s->pushesObjects = row.pushesObjects;
    s->cellX = row.cellX;
    s->cellY = row.cellY;
    s->vy = vy;
    s->vx = vx;
    s->ready = 1;
    s->harmful = row.harmful;
    s->hitHalfWidth = overrideWidth != 0 ? (float)(overrideWidth + 1) : row.hitHalfWidth;
    s->hitHalfHeight = overrideHeight != 0 ? (float)(overrideHeight + 1) : row.hitHalfHeight;
    s->fromEnemy = enemy ? 1 : 0;
    s->paramA = row.paramA;
    s->paramB = row.paramB;
    s->paramC = row.paramC;
    s->hitsBoth = row.hitsBoth;
    s->knockBack = row.knockBack;
    s->takesWeapon = row.takesWeapon;
    s->takesArmour = row.takesArmour;
    AppendShotNode(arms, s);
    return s;
}
