// The demo world's behaviour programs (docs/demo-world.md), one array of steps each; the step
// number stands in a comment before each step. A timed branch that has not fired moves on to the
// next step without running it, and that step leads back, so the branch runs once a frame and
// keeps counting; the counter and the step state go back to 0 only at the steps that say so
// (OP_LOOP with a count never reached is the plain reset).
#include "game/actors/enemy_programs.h"

#include <iterator>

namespace {

constexpr EnemyStep Op(EnemyOperation op, int a = 0, float b = 0, float c = 0, float e = 0, float f = 0)
{
    return EnemyStep{op, a, b, c, nullptr, e, f};
}
constexpr EnemyStep Say(const char *text) { return EnemyStep{OP_SAY, 0, 0, 0, text, 0, 0}; }
// The counter and the step state back to 0 (a loop whose count is never reached); next.
constexpr EnemyStep Reset() { return Op(OP_LOOP, 999, 1); }
constexpr EnemyStep Goto(int from, int to) { return Op(OP_JUMP_BY, to - from); }

// Enemy shot kinds and sounds the programs use.
constexpr float kShotNeedle = 1;                         // short aimed needle
constexpr float kShotPellet = 6;                         // long aimed pellet
constexpr float kShotSpark = 19;                         // a drifting spark
constexpr float kShotRock = 33;                          // a lobbed rock (the giant's)
constexpr float kShotFireLeft = 20, kShotFireRight = 21; // a fireball rolling along the floor
constexpr float kSoundRock = 4, kSoundShot = 31, kSoundJump = 40, kSoundLand = 50, kSoundStep = 51, kSoundRoar = 88;

// キノコ: walks, turns at walls or at the end of its pace, charges the hero once it has noticed it
// and walks back as far. Its pace, its short charge and the walk back keep it about its pen, whose
// ramp lets a walking hero out.
constexpr int kMushroomPace = 48;   // frames each way: 24 pixels
constexpr int kMushroomCharge = 40; // frames: 48 pixels
constexpr EnemyStep kWalker[] = {
    /* 0 */ Op(OP_DARKNESS, 0, 0),
    /* 1 */ Op(OP_CALM),
    /* 2 */ Op(OP_SET_FRAME, 0, 0, 0), // facing left
    /* 3 */ Op(OP_SET_VELOCITY, 0, -0.5f, 0),
    /* 4 */ Op(OP_WALK, kMushroomPace, 3), // a wall or its pace: 7
    /* 5 */ Op(OP_ANIMATE_COLUMN, 8, 3),
    /* 6 */ Op(OP_ALERTED, 0, 9, -2),  // noticed: 15, else 4
    /* 7 */ Op(OP_JUMP),               // the wall's state back to 0
    /* 8 */ Op(OP_SET_FRAME, 0, 0, 1), // facing right
    /* 9 */ Op(OP_SET_VELOCITY, 0, 0.5f, 0),
    /* 10 */ Op(OP_WALK, kMushroomPace, 3), // a wall or its pace: 13
    /* 11 */ Op(OP_ANIMATE_COLUMN, 8, 3),
    /* 12 */ Op(OP_ALERTED, 0, 3, -2), // noticed: 15, else 10
    /* 13 */ Op(OP_JUMP),
    /* 14 */ Goto(14, 2),
    // the charge
    /* 15 */ Op(OP_SOUND, 0, kSoundStep),
    /* 16 */ Reset(),
    /* 17 */ Op(OP_PLAYER_SIDE, 0, 1, 4),
    /* 18 */ Op(OP_SET_FRAME, 0, 0, 1),
    /* 19 */ Op(OP_SET_VELOCITY, 0, 1.2f, 0),
    /* 20 */ Goto(20, 23),
    /* 21 */ Op(OP_SET_FRAME, 0, 0, 0),
    /* 22 */ Op(OP_SET_VELOCITY, 0, -1.2f, 0),
    /* 23 */ Op(OP_WALK, kMushroomCharge, 3), // its charge's frames or a wall: 26
    /* 24 */ Op(OP_ANIMATE_COLUMN, 4, 3),
    /* 25 */ Goto(25, 23),
    /* 26 */ Op(OP_CALM),
    /* 27 */ Reset(),
    // back as far, away from the hero, so that charges do not carry it off
    /* 28 */ Op(OP_PLAYER_SIDE, 0, 1, 4), // the hero right: 29, left: 32
    /* 29 */ Op(OP_SET_FRAME, 0, 0, 0),
    /* 30 */ Op(OP_SET_VELOCITY, 0, -0.5f, 0),
    /* 31 */ Goto(31, 34),
    /* 32 */ Op(OP_SET_FRAME, 0, 0, 1),
    /* 33 */ Op(OP_SET_VELOCITY, 0, 0.5f, 0),
    /* 34 */ Op(OP_WALK, kMushroomCharge * 12 / 5, 3), // as far as the charge, or a wall: 37
    /* 35 */ Op(OP_ANIMATE_COLUMN, 8, 3),
    /* 36 */ Goto(36, 34),
    /* 37 */ Reset(),
    /* 38 */ Goto(38, 2),
};

// コウモリ: flutters about; when it sees the hero it fires an aimed pellet, hovers above the hero
// for a while and flutters off again.
constexpr EnemyStep kBat[] = {
    /* 0 */ Op(OP_SET_VELOCITY, 0, 0.5f, 0.25f),
    /* 1 */ Reset(),
    /* 2 */ Op(OP_BOUNCE_FLY, 90, 3), // 5
    /* 3 */ Op(OP_ANIMATE_COLUMN, 5, 2),
    /* 4 */ Goto(4, 2),
    /* 5 */ Op(OP_SEES_PLAYER, 120, 1, 9), // in sight: 6, else 14
    /* 6 */ Reset(),
    /* 7 */ Op(OP_FIRE, 0, kShotPellet, 0, 0, 4),
    /* 8 */ Op(OP_SOUND, 0, kSoundShot),
    /* 9 */ Op(OP_HOME, 160, 3, 0.8f, 0, -36), // hover above the hero; 12
    /* 10 */ Op(OP_ANIMATE_COLUMN, 5, 2),
    /* 11 */ Goto(11, 9),
    /* 12 */ Reset(),
    /* 13 */ Goto(13, 14), // flutter off, either way
    /* 14 */ Op(OP_RANDOM, 2, 1, 3),
    /* 15 */ Op(OP_SET_VELOCITY, 0, 0.5f, 0.25f),
    /* 16 */ Goto(16, 1),
    /* 17 */ Op(OP_SET_VELOCITY, 0, -0.5f, 0.25f),
    /* 18 */ Goto(18, 1),
};

// The vine's seed: grows two links and a thorny bulb and bobs; at the bottom of each bob it spits a
// pellet at the hero, when it sees the hero within 110 pixels.
constexpr EnemyStep kChainRoot[] = {
    /* 0 */ Op(OP_SPAWN_PART, 0, 5, 2), // the first link (slot 5) as its first child
    /* 1 */ Op(OP_SET_VELOCITY, 0, 0, 0.3f),
    /* 2 */ Reset(),
    /* 3 */ Op(OP_BOUNCE_FLY, 60, 2), // 5
    /* 4 */ Goto(4, 3),
    /* 5 */ Op(OP_SEES_PLAYER, 110, 1, 3), // in sight: 6, else 8
    /* 6 */ Reset(),
    /* 7 */ Op(OP_FIRE, 0, kShotPellet, 0),
    /* 8 */ Op(OP_SET_VELOCITY, 0, 0, -0.3f),
    /* 9 */ Reset(),
    /* 10 */ Op(OP_BOUNCE_FLY, 60, 2), // 12
    /* 11 */ Goto(11, 10),
    /* 12 */ Goto(12, 1),
};

// A link of the vine: makes the next link (slot 5), or the bulb (slot 6) at depth 2, as its
// second child, then stays halfway between its parent and that child.
constexpr EnemyStep kChainLink[] = {
    /* 0 */ Op(OP_SPAWN_PART, 1, 5, 2),
    /* 1 */ Op(OP_CHAIN_LINK, 0),
    /* 2 */ Op(OP_DIE),
};

// The bulb at the vine's end: circles the seed at 48 pixels, a needle every 10 seconds.
constexpr EnemyStep kChainTip[] = {
    /* 0 */ Op(OP_ORBIT, 600, 2, 0.03f, 48, 0),
    /* 1 */ Goto(1, 0),
    /* 2 */ Reset(),
    /* 3 */ Op(OP_FIRE, 0, kShotNeedle, 0),
    /* 4 */ Goto(4, 0),
};

// いしころ: rests; once it sees the hero near, hops at it three times.
constexpr EnemyStep kJumper[] = {
    /* 0 */ Op(OP_SET_LOOP, 0, 0),
    /* 1 */ Op(OP_SET_FRAME, 0, 0, 0),
    /* 2 */ Op(OP_STAND, 50),
    /* 3 */ Op(OP_SEES_PLAYER, 120, 1, -1), // in sight: 4, else rest again at 2
    /* 4 */ Op(OP_SET_FRAME, 0, 1, -1),     // crouch
    /* 5 */ Op(OP_STAND, 12),
    /* 6 */ Op(OP_SOUND, 0, kSoundJump),
    /* 7 */ Op(OP_SET_FRAME, 0, 2, -1),
    /* 8 */ Op(OP_PLAYER_SIDE, 0, 1, 3),
    /* 9 */ Op(OP_SET_VELOCITY, 0, 1.2f, -3.6f),
    /* 10 */ Goto(10, 12),
    /* 11 */ Op(OP_SET_VELOCITY, 0, -1.2f, -3.6f),
    /* 12 */ Op(OP_JUMP), // until it lands
    /* 13 */ Op(OP_SOUND, 0, kSoundLand),
    /* 14 */ Op(OP_SET_FRAME, 0, 0, -1),
    /* 15 */ Op(OP_COUNT_LOOP, 3, -13), // the third hop: rest at 2
    /* 16 */ Op(OP_STAND, 6),
    /* 17 */ Goto(17, 4),
};

// ガルド: wakes slowly, then walks at the hero; a wall or a long walk stops it, open to blows for a
// while, before it hops back and rolls a fireball along the floor (jumped, or passed under on a
// step). At half its life it roars (an excursion into the roar) and then keeps one fixed round: a
// fast charge, a rest, a hop back, two aimed pellets and a fireball. Nothing in it is drawn by chance, so a player learns it. Its lines space with full-width spaces:
// the message box reads two bytes a character.
constexpr float kBossHalfLife = 36;        // half of its kind's life
constexpr float kBossSecondRoundTouch = 2; // its first round's touch costs 3 (its kind's)
constexpr int kBossSpeaksAfter = 100;      // frames after it is made: the door's wipe has opened by then
// clang-format off
constexpr EnemyStep kBoss[] = {
    /* 0 */ Op(OP_DARKNESS, 0, 0),
    /* 1 */ Op(OP_SPAWN_PART, 0, 10, 5), // the crystals on its back (slots 10-12)
    /* 2 */ Op(OP_SPAWN_PART, 0, 11, 5),
    /* 3 */ Op(OP_SPAWN_PART, 0, 12, 5),
    // It speaks once the door's wipe has opened: a line said under the cover would stand on the
    // black without its box.
    /* 4 */ Op(OP_STAND, kBossSpeaksAfter),
    /* 5 */ Say("ガルド「ここは　わしの　ねぐらだ。　かえらぬなら　つぶすまで！」"),
    /* 6 */ Op(OP_STAND, 150 - kBossSpeaksAfter), // waking
    // the first phase
    /* 7 */ Op(OP_HP_AT_MOST, 0, kBossHalfLife, 32 - 7),
    /* 8 */ Op(OP_PLAYER_SIDE, 0, 1, 3), // right: 9, left: 11
    /* 9 */ Op(OP_SET_VELOCITY, 0, 0.6f, 0),
    /* 10 */ Goto(10, 12),
    /* 11 */ Op(OP_SET_VELOCITY, 0, -0.6f, 0),
    /* 12 */ Op(OP_WALK, 150, 3), // a wall or 150 frames: 15
    /* 13 */ Op(OP_ANIMATE_COLUMN, 10, 1),
    /* 14 */ Goto(14, 12),
    /* 15 */ Reset(),
    /* 16 */ Op(OP_STAND, 45), // stopped: open to blows
    /* 17 */ Op(OP_PLAYER_SIDE, 0, 1, 3), // hop away from the hero: 18 or 20
    /* 18 */ Op(OP_SET_VELOCITY, 0, -1.0f, -3.0f),
    /* 19 */ Goto(19, 21),
    /* 20 */ Op(OP_SET_VELOCITY, 0, 1.0f, -3.0f),
    /* 21 */ Op(OP_JUMP), // until it lands
    /* 22 */ Op(OP_SOUND, 0, kSoundLand),
    /* 23 */ Op(OP_STAND, 30), // crouched: a fireball comes
    /* 24 */ Op(OP_PLAYER_SIDE, 0, 1, 4), // 25 or 28
    /* 25 */ Op(OP_FIRE, 0, kShotFireRight, -1, 40, 20),
    /* 26 */ Op(OP_SOUND, 0, kSoundRock),
    /* 27 */ Goto(27, 30),
    /* 28 */ Op(OP_FIRE, 0, kShotFireLeft, -1, -40, 20),
    /* 29 */ Op(OP_SOUND, 0, kSoundRock),
    /* 30 */ Op(OP_STAND, 60),
    /* 31 */ Goto(31, 7),
    // the second phase
    /* 32 */ Op(OP_EXCURSION, 90, PROGRAM_BOSS_ROAR),
    /* 33 */ Goto(33, 66), // the lights back, its touch eased
    /* 34 */ Op(OP_SET_FRAME, 0, 0, 1), // angry
    /* 35 */ Say("ガルド「ぐぬぬ……　まだまだ！」"),
    // the round
    /* 36 */ Op(OP_PLAYER_SIDE, 0, 1, 3), // 37 or 39
    /* 37 */ Op(OP_SET_VELOCITY, 0, 1.3f, 0),
    /* 38 */ Goto(38, 40),
    /* 39 */ Op(OP_SET_VELOCITY, 0, -1.3f, 0),
    /* 40 */ Op(OP_WALK, 100, 3), // a wall or 100 frames: 43
    /* 41 */ Op(OP_ANIMATE_COLUMN, 5, 1),
    /* 42 */ Goto(42, 40),
    /* 43 */ Reset(),
    /* 44 */ Op(OP_STAND, 45), // a rest: open to blows
    /* 45 */ Op(OP_PLAYER_SIDE, 0, 1, 3), // 46 or 48
    /* 46 */ Op(OP_SET_VELOCITY, 0, -1.0f, -3.0f),
    /* 47 */ Goto(47, 49),
    /* 48 */ Op(OP_SET_VELOCITY, 0, 1.0f, -3.0f),
    /* 49 */ Op(OP_JUMP),
    /* 50 */ Op(OP_SOUND, 0, kSoundLand),
    /* 51 */ Op(OP_STAND, 20),
    /* 52 */ Op(OP_FIRE, 0, kShotPellet, -1, -24, -16),
    /* 53 */ Op(OP_SOUND, 0, kSoundShot),
    /* 54 */ Op(OP_STAND, 40),
    /* 55 */ Op(OP_FIRE, 0, kShotPellet, -1, -24, -16),
    /* 56 */ Op(OP_SOUND, 0, kSoundShot),
    /* 57 */ Op(OP_STAND, 30),
    /* 58 */ Op(OP_PLAYER_SIDE, 0, 1, 4), // 59 or 62
    /* 59 */ Op(OP_FIRE, 0, kShotFireRight, -1, 40, 20),
    /* 60 */ Op(OP_SOUND, 0, kSoundRock),
    /* 61 */ Goto(61, 64),
    /* 62 */ Op(OP_FIRE, 0, kShotFireLeft, -1, -40, 20),
    /* 63 */ Op(OP_SOUND, 0, kSoundRock),
    /* 64 */ Op(OP_STAND, 40),
    /* 65 */ Goto(65, 36),
    // Its charge comes faster and more often in the second round, so its touch costs what its
    // pellets cost: a hero with 8 to 11 HP reads the round before it ends him.
    /* 66 */ Op(OP_DARKNESS, 0, 0),
    /* 67 */ Op(OP_SET_DAMAGE, 0, kBossSecondRoundTouch),
    /* 68 */ Goto(68, 34),
};
// clang-format on

// ガルド's roar: stands, shouts, and the cave goes dark until the excursion ends.
constexpr EnemyStep kBossRoar[] = {
    /* 0 */ Op(OP_STAND, 0),
    /* 1 */ Say("ガルド「ぐおおおおっ！！」"),
    /* 2 */ Op(OP_SOUND, 0, kSoundRoar),
    /* 3 */ Op(OP_EFFECT, 1, 0, -20),
    /* 4 */ Op(OP_DARKNESS, 0, 1),
    /* 5 */ Op(OP_STAND, 9999),
    /* 6 */ Goto(6, 5),
};

// A crystal on ガルド's back: rides it and throws a spark now and then.
constexpr EnemyStep kBossSpine[] = {
    /* 0 */ Op(OP_RIDE, 300, 2),
    /* 1 */ Goto(1, 0),
    /* 2 */ Reset(),
    /* 3 */ Op(OP_FIRE, 0, kShotSpark, 0, 0, -6),
    /* 4 */ Goto(4, 0),
};

// The cave's hanging mushroom: walks along the ceiling, turns at walls; from its first step the
// creatures show as black shapes, and stay so after it dies until the walker's or the master's
// first step clears the darkness.
constexpr EnemyStep kCeilingWalker[] = {
    /* 0 */ Op(OP_DARKNESS, 0, 1),
    /* 1 */ Op(OP_SET_FRAME, 0, 0, 0),
    /* 2 */ Op(OP_SET_VELOCITY, 0, -0.4f, 0),
    /* 3 */ Op(OP_CEILING_WALK, 9999, 3), // 6
    /* 4 */ Op(OP_ANIMATE_COLUMN, 10, 3),
    /* 5 */ Goto(5, 3),
    /* 6 */ Op(OP_JUMP),
    /* 7 */ Op(OP_SET_FRAME, 0, 0, 1),
    /* 8 */ Op(OP_SET_VELOCITY, 0, 0.4f, 0),
    /* 9 */ Op(OP_CEILING_WALK, 9999, 3), // 12
    /* 10 */ Op(OP_ANIMATE_COLUMN, 10, 3),
    /* 11 */ Goto(11, 9),
    /* 12 */ Op(OP_JUMP),
    /* 13 */ Goto(13, 1),
};

// A creature that rides a field object's body and shoves it at the hero now and then.
constexpr EnemyStep kBodyRider[] = {
    /* 0 */ Op(OP_DRIVE_BODY, 1, 30, 0),
    /* 1 */ Op(OP_SET_VELOCITY, 0, 0, 0),
    /* 2 */ Op(OP_FOLLOW_BODY, 60),
    /* 3 */ Goto(3, 0),
};

// The giant (kind 123): stands and lobs rocks from both hands.
constexpr EnemyStep kGiant[] = {
    /* 0 */ Op(OP_STAND, 120),
    /* 1 */ Op(OP_FIRE, 0, kShotRock, 10, -60, 0),
    /* 2 */ Op(OP_FIRE, 0, kShotRock, 10, 60, 0),
    /* 3 */ Goto(3, 0),
};

template <size_t N> constexpr EnemyProgram Program(const EnemyStep (&steps)[N]) { return EnemyProgram{steps, (int)N}; }

} // namespace

const EnemyProgram kEnemyPrograms[kEnemyProgramCount + 1] = {
    /* 0 */ {},
    /* 1 */ Program(kBat),
    /* 2 */ Program(kChainRoot),
    /* 3 */ Program(kChainLink),
    /* 4 */ Program(kChainTip),
    /* 5 */ Program(kWalker),
    /* 6 */ Program(kJumper),
    /* 7 */ Program(kBoss),
    /* 8 */ Program(kBossRoar),
    /* 9 */ Program(kBossSpine),
    /* 10 */ Program(kCeilingWalker),
    /* 11 */ {},
    /* 12 */ Program(kBodyRider),
    /* 13 */ Program(kGiant),
    // 14..93 have no steps.
};

static_assert(std::size(kEnemyPrograms) == kEnemyProgramCount + 1);
