// The shot kinds: 252 rows, the enemies' kinds 0..148 first, then the player's kinds at row
// kind + 149. Header-only, so that the demo data draws the shot sheet from the same rows.
//
// Every player row and the enemy rows 0, 1, 2, 7, 12, 15, 22, 24, 33, 46, 48, 58, 81, 118, 141 and
// 142 are the game's given rows, entered exactly. Enemy rows 6, 19, 20 and 21 are authored for the
// demo world's programs; every other enemy row takes its behaviour code from the game's index of kinds
// by behaviour and the other fields from a given row of that behaviour (an enemy row where there is
// one, else a player row), or plain values where neither half gives one.
#pragma once

#include <cstdint>

constexpr int kEnemyShotKindCount = 149;
constexpr int kPlayerShotKindCount = 103;
constexpr int kShotKindCount = kEnemyShotKindCount + kPlayerShotKindCount;

// Behaviour codes, by what the shot update does with a shot: its motion, timing, drawn size and
// end. The rows below keep the numbers, as the game's table gives them. Codes of one family share
// a handler and differ where it says. A code with no update leaves the shot as it was made.
enum ShotBehaviour : int32_t {
    SHOT_THRUST = 0,                  // moves 8 frames or to a hit; alerts the enemies near its end
    SHOT_GRENADE = 1,                 // rides a lobbed body; bursts at 150 frames
    SHOT_STILL_SQUARE = 2,            // no update; drawn 16 x 16 (no row has it)
    SHOT_HOMING_BODY = 3,             // a body that turns toward its target; a flash burst at 400 or a hit
    SHOT_LASH = 4,                    // reaches out 18 frames from its anchor and back, ends at 40
    SHOT_SLASH = 5,                   // held at its anchor + (A, B); two cells on, ends at 12
    SHOT_BULLET = 6,                  // straight until B frames or a hit
    SHOT_DRIFTING_BODY = 7,           // a body pulled toward the player; bursts at 400 or a hit
    SHOT_FOLLOWING_SLASH = 8,         // as SHOT_SLASH, and follows its firing enemy
    SHOT_JAB = 9,                     // out from the player and back, ends at 12
    SHOT_LONG_BULLET = 11,            // straight until 150 frames or a hit
    SHOT_FLIGHT = 12,                 // straight until A frames or a hit; its end by C
    SHOT_ROCKET = 13,                 // a body that rises, turns to the player, then charges
    SHOT_PROBE = 14,                  // straight 30 frames; ends only once it touched the player
    SHOT_GROWING_BOLT = 15,           // straight, two cells on; ends at A or a hit
    SHOT_DRIFTING_ORB = 16,           // drifts one of four ways; ends at its direction's count or a hit
    SHOT_FLARE = 19,                  // harmful from 10 to 50 frames; ends at A
    SHOT_FLUTTER = 20,                // straight, two cells in turn; ends at B or a hit
    SHOT_WIDENING_WAVE = 21,          // straight and widening; ends at 25 or a hit
    SHOT_REMOTE_BOMB = 22,            // a body set down; bursts when the detonator fires
    SHOT_STILL = 23,                  // no update
    SHOT_UNTIED_LASH = 24,            // as SHOT_LASH, not tied to a firing enemy
    SHOT_WEAVE = 25,                  // rises slowly and swings side to side; ends at 200
    SHOT_BRIEF = 27,                  // ends after two frames
    SHOT_RIDER = 28,                  // rides a body, spinning; ends on a hit
    SHOT_AURA = 29,                   // around the player or its firing enemy; ends at C
    SHOT_FUSE_BOMB = 30,              // rides a body thrown up; bursts at 150 frames
    SHOT_CONTACT_TRAP = 31,           // a body harmful on the player's touch; ends at 200
    SHOT_VANISHING_TRAP = 32,         // as SHOT_CONTACT_TRAP, and takes its body at the end
    SHOT_FLOURISH = 33,               // at the player's side; sparkles at 10 frames, ends at 30
    SHOT_ROLLING_BALL = 34,           // rolls and falls over the map's cells
    SHOT_RIDING_SHOOTER = 35,         // rides a body and shoots now and then; ends at 200 or a hit
    SHOT_AIMED_RIDER = 36,            // as SHOT_RIDER (an enemy's, aimed)
    SHOT_AIMED_RIDING_SHOOTER = 37,   // as SHOT_RIDING_SHOOTER (an enemy's, aimed)
    SHOT_PLAIN = 38,                  // straight, ends at 50
    SHOT_HOMING = 39,                 // turns toward its target; ends at 200 or a hit
    SHOT_DART = 40,                   // straight, two cells in turn; ends at 14 or a hit
    SHOT_CLEAVE = 41,                 // held at its anchor; hits do not end it; ends at 20
    SHOT_GUARD = 42,                  // held at its anchor; hits do not end it; ends at 200
    SHOT_AIMED_FLIGHT = 43,           // as SHOT_FLIGHT, its velocity given where it is made
    SHOT_IMPACT = 44,                 // rides a body; a shot where the body touches
    SHOT_CONTACT_BLAST = 45,          // rides a body; bursts 20 frames after a touch
    SHOT_CONTACT_TURRET = 46,         // rides a body; shoots after a touch, ends at 250
    SHOT_CRUSHER = 47,                // a body that crushes the player it touches
    SHOT_COLLECTOR = 48,              // rides a body that trades the objects it touches
    SHOT_COLLECTOR_ANY = 49,          // rides a body that turns any object it touches to one
    SHOT_CATCHER = 50,                // circles its enemy until its body catches an object
    SHOT_ORBITER = 51,                // circles its enemy or charges the player
    SHOT_LASTING_TRAP = 52,           // as SHOT_CONTACT_TRAP, without an end
    SHOT_DELAYED_BLAST = 53,          // rides a body; bursts at A or a hit
    SHOT_DETONATOR = 54,              // rides a body; fires the remote bombs on the player's touch
    SHOT_PIERCING = 55,               // straight; hits do not end it; ends at B
    SHOT_SCREEN_BOMB = 56,            // rides a body; at 150 frames a burst that fades the screen
    SHOT_UNAIMED_SCREEN_BOMB = 57,    // as SHOT_SCREEN_BOMB, never aimed
    SHOT_CIRCLER = 58,                // circles the screen's middle on a shrinking ring
    SHOT_SCREEN_EFFECT = 59,          // starts screen effect C; ends at 200
    SHOT_TIMED_BEAM = 60,             // harmful from 10 to 104 frames; ends at 155
    SHOT_WHIRL = 61,                  // straight, three cells in turn; ends at 150 or a hit
    SHOT_SPINNING_RIDER = 62,         // as SHOT_RIDER, animated, with a sound at its hit
    SHOT_WAVE_STORM = 63,             // waves the screen and shoots from both sides; ends at 200
    SHOT_BURSTING_SCREEN_EFFECT = 64, // as SHOT_SCREEN_EFFECT, keeping its burst code
    SHOT_SHATTERING_SLASH = 65,       // as SHOT_SLASH; breaks into shards at its end
    SHOT_BODY_RIDER = 66,             // rides a body; ends at 200 or a hit
    SHOT_SHATTERING_JAB = 67,         // as SHOT_JAB, held out; breaks into shards at its end
    SHOT_SHATTERING_DART = 68,        // as SHOT_DART; breaks into shards at its end
    SHOT_BIG_DART = 69,               // as SHOT_DART, larger; ends at 30 or a hit
};
constexpr int kShotBehaviourCount = 70; // codes 0..69

struct ShotKind {
    int32_t behaviour;    // ShotBehaviour
    uint8_t breaksBlocks; // tests its hit box corners for breakable cells
    uint8_t stopsAtWalls;
    uint8_t harmful;
    float hitHalfWidth, hitHalfHeight;
    int32_t halfWidth, halfHeight; // drawn sprite
    int32_t cellX, cellY;          // sprite cell in the shot sheet
    float vx, vy;
    int32_t direction; // -1 left, 1 right, 0 none
    int32_t paramA, paramB;
    float paramC;
    int32_t hitsBoth; // above 0: tested against enemies and the player alike
    int32_t knockBack;
    int32_t burstCode; // what it does to field objects
    uint8_t pushesObjects;
    uint8_t takesWeapon, takesArmour;
};

// The row of a kind: enemy kinds are rows 0..148, a player kind k row k + 149.
constexpr int ShotKindRow(int kind, bool fromEnemy) { return fromEnemy ? kind : kind + kEnemyShotKindCount; }

// The kinds the code fires by name (the rest come from the enemies' programs and the field
// objects' rows). A kind that starts a family by direction is followed by the others in the
// order the comment gives: by quarter, left, right, up, down.
enum PlayerShotKind {
    PLAYER_SHOT_GRENADE = 0,
    PLAYER_SHOT_THROWN_ITEM = 1, // rides a thrown carried item
    PLAYER_SHOT_STICK = 4,       // 4..7 by quarter
    PLAYER_SHOT_BROAD_SWORD_LEFT = 8,
    PLAYER_SHOT_BROAD_SWORD_RIGHT = 9,
    PLAYER_SHOT_KNIFE = 10,     // 10, 11: left, right
    PLAYER_SHOT_ICE_BLADE = 12, // 12, 13: left, right
    PLAYER_SHOT_LASER_LEFT = 14,
    PLAYER_SHOT_LASER_RIGHT = 15,
    PLAYER_SHOT_CLAYMORE = 16,
    PLAYER_SHOT_PISTOL = 17, // 17..20 by quarter
    PLAYER_SHOT_SNIPER_BOLT_LEFT = 21,
    PLAYER_SHOT_SNIPER_BOLT_RIGHT = 22,
    PLAYER_SHOT_SNIPER_BOLT_UP = 23,
    PLAYER_SHOT_SNIPER_BOLT_DOWN = 24,
    PLAYER_SHOT_STAR_ORB_LEFT = 25,
    PLAYER_SHOT_STAR_ORB_RIGHT = 26,
    PLAYER_SHOT_STAR_ORB_UP = 27,
    PLAYER_SHOT_STAR_ORB_DOWN = 28,
    PLAYER_SHOT_RAINBOW_SWORD = 29, // 29..32 by quarter
    PLAYER_SHOT_SHEARS_LEFT = 33,
    PLAYER_SHOT_SHEARS_RIGHT = 34,
    PLAYER_SHOT_COMPANION = 35, // the steered companion's shot
    PLAYER_SHOT_BIG_BOMB = 36,  // a lobbed screen bomb
    PLAYER_SHOT_BLAST = 36,     // 36..39 by quarter, the left one the big bomb's
    PLAYER_SHOT_ROCK_LEFT = 40,
    PLAYER_SHOT_ROCK_RIGHT = 41,
    PLAYER_SHOT_FAN_WIND_LEFT = 42,
    PLAYER_SHOT_FAN_WIND_RIGHT = 43,
    PLAYER_SHOT_SMALL_BLAST = 44, // 44..47 by quarter
    PLAYER_SHOT_REMOTE_BOMB = 50,
    PLAYER_SHOT_RIFLE = 51,           // 51..54 by quarter
    PLAYER_SHOT_MANA_BOLT_LEFT = 55,  // the mana armour's bolts: 55, 57, 59 to the left,
    PLAYER_SHOT_MANA_BOLT_RIGHT = 56, // 56, 58, 60 to the right
    PLAYER_SHOT_MANA_BOLT_LAST = 60,
    PLAYER_SHOT_CANNON = 65,
    PLAYER_SHOT_ROCKET_LEFT = 67,
    PLAYER_SHOT_ROCKET_RIGHT = 68,
    PLAYER_SHOT_PSYCHIC_HAND = 69, // 69..72 by quarter
    PLAYER_SHOT_RIDING = 73,       // rides a thrown body: missiles, arrows, pieces, blades
    PLAYER_SHOT_SCATTER_LEFT = 75,
    PLAYER_SHOT_SCATTER_RIGHT = 76,
    PLAYER_SHOT_SCATTER_UP = 77,
    PLAYER_SHOT_ROLLING_BALL = 78, // 78, 79: a riding shooter's
    PLAYER_SHOT_FIREBOMB_RIGHT_OR_DOWN = 80,
    PLAYER_SHOT_FIREBOMB_LEFT_OR_UP = 81,
    PLAYER_SHOT_AXE_RIGHT_OR_DOWN = 82,
    PLAYER_SHOT_AXE_LEFT_OR_UP = 83,
    PLAYER_SHOT_LOST_SWORD_LEFT = 84,
    PLAYER_SHOT_LOST_SWORD_RIGHT = 85,
    PLAYER_SHOT_LOST_SWORD_UP = 86,
    PLAYER_SHOT_LOST_SWORD_DOWN = 87,
    PLAYER_SHOT_RISING_CUT_DOWN = 88,
    PLAYER_SHOT_RISING_CUT_UP = 89,
    PLAYER_SHOT_SWEEP = 90,
    PLAYER_SHOT_SELF_DESTRUCT = 91,
    PLAYER_SHOT_CHARGED_HAND = 92,   // 92..95 by quarter
    PLAYER_SHOT_AURA_SPARK = 96,     // the aura weapon's, under the power drink
    PLAYER_SHOT_THROWN_OBJECT = 97,  // rides a field object a pushing shot throws
    PLAYER_SHOT_AURA_BURST = 98,     // the aura weapon's, under a strong power drink
    PLAYER_SHOT_EMPOWERED_HAND = 99, // 99..102 by quarter, under a strong power drink
};

// The enemy kinds the shots' own updates fire, and those a field object becomes when an enemy's
// burst reaches it (ShotKind::burstCode).
enum EnemyShotKind {
    ENEMY_SHOT_IMPACT_BOMB = 0,      // where an impact shot's body touches
    ENEMY_SHOT_STORM_FROM_RIGHT = 4, // the wave storm's, from the screen's sides
    ENEMY_SHOT_STORM_FROM_LEFT = 5,
    ENEMY_SHOT_OBJECT_TRAP = 45,     // every object reached, but by burst 3
    ENEMY_SHOT_ROLLING_BALL = 61,    // 61, 62: a riding shooter's
    ENEMY_SHOT_TURRET_FLIGHT = 78,   // a contact turret's
    ENEMY_SHOT_OBJECT_ROCKET = 89,   // burst 2
    ENEMY_SHOT_OBJECT_ORBITER = 105, // burst 4
    ENEMY_SHOT_OBJECT_CIRCLER = 119, // burst 5, on the enemies' debris only
};

// clang-format off
// behaviour, breaks, walls, harmful, hit half w, h, half w, h, cell x, y, vx, vy, direction,
// A, B, C, hits both, knock-back, burst, pushes, takes weapon, takes armour
inline constexpr ShotKind kShotKinds[kShotKindCount] = {
    {30, 0, 1, 0, 32, 32, 1, 1, 0, 0, 0, -8, -1, 2, 251, 0, 0, 0, 0, 0, 0, 0}, // 0 given
    {6, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 2, 30, 0, 0, 0, 0, 0, 0, 0}, // 1 given
    {3, 0, 1, 0, 0, 0, 2, 2, 0, 0, 10, 10, 1, 130, 0, 0, 0, 0, 0, 0, 0, 0}, // 2 given
    {29, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 0, 1, 0, 32, 32, 2, 2, 0, 0, 0, 0, 0, 0, 137, -0.4f, 0, 0, 0, 0, 0, 0},
    {7, 0, 1, 0, 32, 32, 2, 2, 0, 0, 0, 0, 0, 0, 137, -0.4f, 0, 0, 0, 0, 0, 0},
    {11, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, // 6 authored
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0}, // 7 given
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {13, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {14, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 10
    {7, 0, 1, 0, 32, 32, 2, 2, 0, 0, 0, 0, 0, 0, 137, -0.4f, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 2, 2, 2, 2, 16, 24, 2, 2, 0, 40, 0, 1, 0, 0, 0, 0, 0, 0}, // 12 given
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 0, 1, 0, 32, 32, 2, 2, 0, 0, 0, 0, 0, 0, 137, -0.4f, 0, 0, 0, 0, 0, 0}, // 15 given
    {7, 0, 1, 0, 32, 32, 2, 2, 0, 0, 0, 0, 0, 0, 137, -0.4f, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {16, 0, 1, 1, 4, 4, 8, 8, 128, 32, 0, 0, 120, 1, 0, 0, 0, 0, 0, 0, 0, 0}, // 19 authored
    {12, 0, 1, 1, 6, 4, 8, 8, 256, 64, -2, 0, 0, 220, 0, 0, 0, 0, 0, 0, 0, 0}, // 20 authored
    {12, 0, 1, 1, 6, 4, 8, 8, 256, 64, 2, 0, 0, 220, 0, 0, 0, 0, 0, 0, 0, 0}, // 21 authored
    {19, 0, 1, 0, 128, 16, 128, 16, 0, 160, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0}, // 22 given
    {13, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {39, 0, 0, 0, 16, 16, 0, 0, 96, 0, 1, 1, 1, 96, 0, 9999, 0, 0, 0, 0, 0, 0}, // 24 given
    {20, 0, 1, 1, 27, 20, 32, 32, 0, 192, -4, 0, -1, 1, 50, 1, 0, 5, 0, 0, 0, 0},
    {20, 0, 1, 1, 27, 20, 32, 32, 0, 192, -4, 0, -1, 1, 50, 1, 0, 5, 0, 0, 0, 0},
    {21, 0, 1, 1, 0, 2, 0, 8, 184, 0, -6, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {21, 0, 1, 1, 0, 2, 0, 8, 184, 0, -6, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 30
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 15, 15, 16, 16, 272, 64, -2, -8, -1, 3, 9999, 2, 0, 0, 0, 0, 0, 0}, // 33 given
    {1, 0, 1, 1, 15, 15, 16, 16, 272, 64, -2, -8, -1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0}, // 40
    {25, 0, 0, 1, 3, 3, 4, 4, 256, 96, 0.5f, 0, 0, -6, 0, 0, 0, 0, 0, 0, 0, 0},
    {25, 0, 0, 1, 3, 3, 4, 4, 256, 96, 0.5f, 0, 0, -6, 0, 0, 0, 0, 0, 0, 0, 0},
    {29, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {29, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {31, 0, 0, 1, 4, 4, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, 20, 666, 0, 0, 3, 1, 0, 0}, // 46 given
    {32, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 1024, 1024, 1, 1, 14, 14, 0, 0, 3, 5, 5, 999, 0, 0, 0, 1, 0, 0}, // 48 given
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, 20, 666, 0, 0, 3, 1, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 50
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {36, 0, 1, 1, 8, 8, 4, 4, 256, 104, 0, -10, 1, 10, 143, 1, 0, 0, 0, 0, 0, 0}, // 58 given
    {37, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {37, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 60
    {34, 0, 1, 0, 8, 8, 8, 8, 304, 16, -1, -2, 1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {34, 0, 1, 0, 8, 8, 8, 8, 304, 16, -1, -2, 1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {38, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {38, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {38, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {38, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {20, 0, 1, 1, 27, 20, 32, 32, 0, 192, -4, 0, -1, 1, 50, 1, 0, 5, 0, 0, 0, 0},
    {20, 0, 1, 1, 27, 20, 32, 32, 0, 192, -4, 0, -1, 1, 50, 1, 0, 5, 0, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 256, 0, 0, -1, -10, -9, 0, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 256, 0, 0, -1, -10, -9, 0, 0, 0, 0, 0, 0, 0}, // 70
    {4, 0, 0, 1, 7, 1, 8, 9, 0, 48, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {4, 0, 0, 1, 7, 1, 8, 9, 0, 48, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {41, 1, 1, 1, 2, 14, 4, 16, 256, 112, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0, 0, 0},
    {41, 1, 1, 1, 2, 14, 4, 16, 256, 112, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0, 0, 0},
    {42, 0, 0, 1, 30, 30, 32, 32, 96, 320, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {36, 0, 1, 1, 8, 8, 4, 4, 256, 104, 0, -10, 1, 10, 143, 1, 0, 0, 0, 0, 0, 0},
    {46, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {43, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {45, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {44, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 80
    {47, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, -0.1f, 1, 1000, 102, 0, 0, 0, 0, 0, 0, 0}, // 81 given
    {3, 0, 1, 0, 0, 0, 2, 2, 0, 0, 10, 10, 1, 130, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {48, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {40, 0, 1, 1, 10, 3, 12, 8, 304, 48, -6, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {40, 0, 1, 1, 10, 3, 12, 8, 304, 48, -6, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {29, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {29, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {13, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, 20, 666, 0, 0, 3, 1, 0, 0}, // 90
    {32, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {49, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {50, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {50, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {50, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 100
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 15, 15, 16, 16, 272, 64, -2, -8, -1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, 20, 666, 0, 0, 3, 1, 0, 0},
    {52, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {51, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {51, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {51, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {51, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {51, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, 20, 666, 0, 0, 3, 1, 0, 0}, // 110
    {54, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {55, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {55, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {55, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {55, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {55, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {55, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {56, 0, 1, 0, 128, 128, 1, 1, 0, 0, 0, 0, 0, 10, 200, 0, 0, 0, 0, 0, 0, 0}, // 118 given
    {58, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, 20, 666, 0, 0, 3, 1, 0, 0}, // 120
    {39, 0, 0, 0, 16, 16, 0, 0, 96, 0, 1, 1, 1, 96, 0, 9999, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, 20, 666, 0, 0, 3, 1, 0, 0},
    {59, 0, 0, 0, 1024, 1024, 1, 1, 14, 14, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    {60, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 130
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {61, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {62, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {62, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {62, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {62, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {62, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {62, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {63, 0, 1, 1, 2, 2, 2, 2, 16, 24, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0}, // 140
    {59, 0, 0, 0, 1024, 1024, 1, 1, 14, 14, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, // 141 given
    {64, 0, 0, 0, 1024, 1024, 1, 1, 14, 14, 0, 0, 0, 0, 0, 4, 1, 0, 5, 0, 0, 0}, // 142 given
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 0, 32, 32, 1, 1, 0, 0, -2, -8, -1, 3, 0, 0, 0, 0, 0, 0, 0, 0}, // player 0 (row 149)
    {28, 1, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 0, 32, 32, 2, 2, 18, 18, 0, -8, -1, 3, 251, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 0, 32, 32, 2, 2, 18, 18, 0, 8, -1, 3, 251, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 1, 3, 1, 8, 9, 0, 0, -6, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 1, 3, 1, 8, 9, 0, 0, 6, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 1, 1, 7, 8, 9, 0, 32, 0, -6, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 1, 1, 7, 8, 9, 0, 32, 0, 6, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 256, 0, 0, -1, -10, -9, 0, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 288, 0, 0, 1, 10, -9, 0, 0, 0, 0, 0, 0, 0},
    {9, 0, 0, 1, 8, 2, 8, 8, 48, 32, 0, 0, -1, -4, 4, 0, 0, 0, 0, 0, 0, 0}, // player 10 (row 159)
    {9, 0, 0, 1, 8, 2, 8, 8, 48, 16, 0, 0, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0},
    {67, 0, 0, 1, 8, 2, 8, 8, 48, 32, 0, 0, -1, -4, 4, 0, 0, 0, 0, 0, 0, 0},
    {67, 0, 0, 1, 8, 2, 8, 8, 48, 16, 0, 0, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0},
    {4, 0, 0, 1, 7, 1, 8, 9, 0, 48, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {4, 0, 0, 1, 7, 1, 119, 9, 128, 48, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {53, 0, 0, 1, 4, 4, 1, 1, 0, 0, 0, 0, 0, 9999, 0, 2, 0, 0, 0, 0, 0, 0},
    {12, 1, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 1, 1, 1, 6, 2, 8, 4, 144, 24, 2, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 1, 1, 1, 2, 6, 4, 8, 160, 0, 0, -2, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0},
    {12, 1, 1, 1, 2, 6, 4, 8, 168, 0, 0, 2, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0}, // player 20 (row 169)
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 16, 2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 8, 16, 8, 16, 256, 0, 0, -2, -1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 8, 16, 8, 16, 256, 32, 0, 2, -1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {16, 0, 1, 1, 8, 8, 8, 8, 128, 32, -3, 0, 100, 2, 5, 0, 0, 0, 0, 0, 0, 0},
    {16, 0, 1, 1, 8, 8, 8, 8, 128, 32, 3, 0, 100, 2, 5, 0, 0, 0, 0, 0, 0, 0},
    {16, 0, 1, 1, 8, 8, 8, 8, 128, 32, 0, -3, 100, 2, 0, 0, 0, 0, 0, 0, 0, 0},
    {16, 0, 1, 1, 8, 8, 8, 8, 128, 32, 0, 3, 100, 2, 0, 0, 0, 0, 0, 0, 0, 0},
    {68, 0, 1, 1, 10, 3, 12, 8, 304, 48, -6, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {68, 0, 1, 1, 10, 3, 12, 8, 304, 32, 6, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, // player 30 (row 179)
    {68, 0, 1, 1, 3, 10, 8, 12, 304, 64, 0, -6, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {68, 0, 1, 1, 3, 10, 8, 12, 304, 88, 0, 6, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {65, 0, 0, 1, 16, 16, 16, 16, 144, 384, 0, 0, -1, -10, -9, 0, 0, 0, 0, 0, 0, 0},
    {65, 0, 0, 1, 16, 16, 16, 16, 144, 416, 0, 0, 1, 10, -9, 0, 0, 0, 0, 0, 0, 0},
    {12, 0, 0, 1, 1, 1, 0, 0, 2, 9, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0},
    {57, 0, 1, 0, 128, 128, 1, 1, 0, 0, 0, 0, -1, 3, 200, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 0, 256, 128, 4, 4, 0, 16, 2, -8, -1, 3, 270, 1, 1, 0, 0, 0, 0, 0},
    {1, 0, 1, 0, 256, 128, 4, 4, 0, 16, 0, -8, -1, 3, 270, 1, 1, 0, 0, 0, 0, 0},
    {1, 0, 1, 0, 256, 128, 4, 4, 0, 16, 0, 8, -1, 3, 270, 1, 1, 0, 0, 0, 0, 0},
    {20, 0, 1, 1, 27, 20, 32, 32, 0, 192, -4, 0, -1, 1, 50, 1, 0, 5, 0, 0, 0, 0}, // player 40 (row 189)
    {20, 0, 1, 1, 27, 20, 32, 32, 192, 192, 4, 0, -1, 1, 50, 1, 0, 5, 0, 0, 0, 0},
    {21, 0, 1, 1, 0, 2, 0, 8, 184, 0, -6, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {21, 0, 1, 1, 0, 2, 0, 8, 184, 0, 6, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 6, 6, 8, 8, 256, 64, -2, -8, -1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 6, 6, 8, 8, 256, 64, 2, -8, -1, 3, 200, 2, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 6, 6, 8, 8, 256, 64, 0, -8, -1, 3, 200, 2, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 6, 6, 8, 8, 256, 64, 0, 8, -1, 3, 200, 2, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 15, 15, 16, 16, 272, 64, -2, -8, -1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {1, 0, 1, 1, 15, 15, 16, 16, 272, 64, 2, -8, -1, 3, 200, 2, 0, 0, 0, 0, 0, 0},
    {22, 0, 0, 0, 32, 32, 1, 1, 0, 0, 0, 0, 0, 9999, 0, 2, 0, 0, 0, 0, 0, 0}, // player 50 (row 199)
    {12, 0, 1, 1, 6, 2, 8, 4, 128, 16, -2, 0, 0, 200, 0, 0, 1, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 6, 2, 8, 4, 144, 24, 2, 0, 0, 200, 0, 0, 1, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 2, 6, 4, 8, 160, 0, 0, -2, 0, 200, 0, 0, 1, 0, 0, 0, 0, 0},
    {12, 0, 1, 1, 2, 6, 4, 8, 168, 0, 0, 2, 0, 200, 0, 0, 1, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 16, 2, 0, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, 1, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 16, 2, 1, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 32, -2, -1, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0},
    {15, 0, 1, 1, 16, 8, 16, 8, 160, 16, 2, -1, 1, 22, 0, 4, 0, 0, 0, 0, 0, 0}, // player 60 (row 209)
    {23, 0, 0, 1, 12, 4, 12, 4, 304, 8, 0, 0, -1, -18, 1, 0, 0, 0, 0, 0, 0, 0},
    {23, 0, 0, 1, 12, 4, 12, 4, 304, 0, 0, 0, 1, 18, 1, 0, 0, 0, 0, 0, 0, 0},
    {24, 0, 0, 1, 7, 1, 8, 9, 0, 48, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {24, 0, 0, 1, 7, 1, 119, 9, 128, 48, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {25, 0, 0, 1, 3, 3, 4, 4, 256, 96, 0.5f, 0, 0, -6, 0, 0, 0, 0, 0, 0, 0, 0},
    {25, 0, 0, 1, 3, 3, 4, 4, 256, 96, -0.5f, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 320, 0, 0, -1, -10, -9, 0, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 352, 0, 0, 1, 10, -9, 0, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, -5, -2, 0, 0, 0, 0, 1, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 5, -2, 0, 0, 0, 0, 1, 0, 0}, // player 70 (row 219)
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 0, -5, 0, 0, 0, 0, 1, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 0},
    {28, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {31, 0, 0, 1, 4, 4, 1, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 384, 0, 0, -1, -10, -9, 0, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 1, 16, 16, 16, 16, 0, 416, 0, 0, 1, 10, -9, 0, 0, 0, 0, 0, 0, 0},
    {33, 0, 0, 0, 32, 32, 8, 16, 0, 448, 0, 0, 1, 10, -9, 0, 0, 0, 0, 0, 0, 0},
    {34, 0, 1, 0, 8, 8, 8, 8, 304, 16, -1, -2, 1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {34, 0, 1, 0, 8, 8, 8, 8, 304, 16, 1, -2, 1, 3, 9999, 2, 0, 0, 0, 0, 0, 0},
    {35, 0, 1, 0, 1, 1, 1, 1, 0, 0, -2, -8, -1, 3, 251, 1, 0, 0, 0, 0, 0, 0}, // player 80 (row 229)
    {35, 0, 1, 0, 1, 1, 1, 1, 0, 0, -2, -8, -1, 3, 251, -1, 0, 0, 0, 0, 0, 0},
    {28, 0, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    {28, 0, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0},
    {40, 0, 1, 1, 10, 3, 12, 8, 304, 48, -6, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {40, 0, 1, 1, 10, 3, 12, 8, 304, 32, 6, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {40, 0, 1, 1, 3, 10, 8, 12, 304, 64, 0, -6, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {40, 0, 1, 1, 3, 10, 8, 12, 304, 88, 0, 6, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {41, 1, 1, 1, 2, 14, 4, 16, 256, 112, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0, 0, 0},
    {41, 1, 1, 1, 2, 14, 4, 16, 264, 112, 0, 0, 0, 0, -16, 0, 0, 0, 0, 0, 0, 0},
    {42, 0, 0, 1, 30, 30, 32, 32, 96, 320, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // player 90 (row 239)
    {64, 0, 0, 1, 1024, 1024, 1, 1, 14, 14, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, -20, -2, 0, 0, 0, 10, 1, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 20, -2, 0, 0, 0, 10, 1, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 0, -20, 0, 0, 0, 10, 1, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 0, 0, 20, 0, 0, 0, 10, 1, 0, 0},
    {27, 0, 0, 0, 32, 32, 1, 1, 14, 14, 0, 0, 3, 5, 5, 999, 0, 0, 0, 1, 0, 0},
    {66, 0, 0, 1, 4, 4, 1, 1, 14, 14, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 32, 32, 48, 48, 224, 256, 0, 0, 0, 25, 25, 777, 0, 0, 3, 1, 0, 0},
    {69, 0, 1, 1, 0, 3, 16, 16, 128, 192, -12, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {69, 0, 1, 1, 10, 3, 16, 16, 128, 192, 12, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, // player 100 (row 249)
    {69, 0, 1, 1, 3, 10, 16, 16, 128, 192, 0, -12, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {69, 0, 1, 1, 3, 10, 16, 16, 128, 192, 0, 12, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
};
// clang-format on
