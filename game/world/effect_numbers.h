// The numbers of the effect sounds (PlayEffectSound, ukaseNNN.wav) and of the effect types
// (SpawnEffect, the rows of kEffectKinds) that the game's code and scripts play, spawn or move by
// a rule of their own (Effects::UpdateEffects), named
// for what they sound or look like; the value is the file's or the row's number. A number several
// uses share has one name. The content tables' sound columns and the enemies' programs keep
// their own numbers and names.
#pragma once

// clang-format off
enum EffectSoundNumber {
    SFX_ATTACK = 1,         // most weapons as they fire
    SFX_CATCH = 3,          // a catching shot takes a field object
    SFX_PICK_UP = 4,        // an item picked up
    SFX_HEAL = 5,           // healing items, the save point's prayer; a cleave, a circling body
    SFX_THROW = 6,          // thrown weapons and bombs
    SFX_HIT = 7,            // a shot ends on a hit
    SFX_ENEMY_HURT = 8,
    SFX_HURT = 10,          // the hero hurt; the rifles' shot
    SFX_DEATH = 11,         // an enemy dies; a cleave or a guard struck
    SFX_LAND = 12,          // the master wakes
    SFX_LAUNCH = 13,        // rockets, bolts and orbs set off
    SFX_STRIKE = 14,        // a shot strikes an enemy
    SFX_CURSOR = 15,        // a menu's cursor moves
    SFX_MAGIC = 16,         // a shot paid in MP, or refused for want of it
    SFX_SPLASH = 18,        // into water; an item discarded; some shots set off
    SFX_CHIME = 21,         // a menu's JUMP; the wisps
    SFX_SELECT = 24,        // a menu's SHOT
    SFX_FLARE = 27,
    SFX_REFUSED = 28,       // the shop, the box and the menu refuse
    SFX_STORED = 29,        // the box takes or gives an item
    SFX_WAVE = 30,
    SFX_SHOT = 31,
    SFX_EXPLOSION = 33,
    SFX_BOMB_SET = 35,      // a bomb set or set off
    SFX_CODE_ENTERED = 37,
    SFX_SNATCH = 38,        // a shot takes the hero's weapon or armour; an area picked by number
    SFX_ZAP = 39,           // some shots end on a hit
    SFX_JUMP = 40,
    SFX_THUD = 50,          // an enemy knocked back
    SFX_STEP = 51,          // footsteps; a message typed
    SFX_HEAD_BUMP = 53,
    SFX_WHOOSH = 54,        // arrows, missiles and fire bombs on their way
    SFX_EQUIP = 55,         // a weapon changed or worn; a code's character
    SFX_BREAK = 56,         // a breakable cell broken
    SFX_SLASH = 58,
    SFX_EAT = 73,           // ITEM_USE_FOOD
    SFX_EAT_BETTER = 75,    // ITEM_USE_FOOD, a drink
    SFX_GIVEN_AWAY = 78,    // the shop takes what it does not list
    SFX_RIPPLE = 81,        // the full-screen wave
    SFX_WHIRL = 82,
    SFX_WHIRL_HIT = 83,
    SFX_FADE = 84,          // the full-screen fade
    SFX_SPIN = 85,
    SFX_SOLD = 87,          // a sale either way
    SFX_COIN = 88,
    SFX_COLLECT = 89,       // a collecting shot takes something; a wave ends
    SFX_DRUG = 90,          // ITEM_USE_SPICE
    SFX_TIMER = 92,         // the pills and the power drink
    SFX_MP = 94,            // ITEM_USE_MP and ITEM_USE_RAISE_MP
    SFX_CAPTION = 96,
    SFX_TRADE = 98,         // a collecting shot gives one back
    SFX_HOARD = 99,         // a collecting shot keeps one
};
// clang-format on

// clang-format off
enum EffectTypeNumber {
    FX_NUMBER = 0,          // a pop-up number
    FX_BURST = 1,
    FX_DRIP = 2,            // gone once it meets a blocking cell
    FX_DOT = 3,             // a head bump; some field objects' glint
    FX_SPLASH = 4,
    FX_HIT_SPARK = 5,
    FX_SMOKE = 6,
    FX_POP = 7,
    FX_SPARK = 8,
    FX_DUST = 9,            // rises from a broken cell
    FX_GLOW_FADE = 10,      // the glow's four frames, brightest first
    FX_GLOW_SWELL = 11,     // the glow's four frames, faintest first, held at the brightest
    FX_GLOW_BLINK = 12,     // the brightest glow for two frames
    FX_SPARKLE = 13,
    FX_CHIP = 14,           // a chip that bounces thrice and lies still
    FX_BIG_BURST = 15,
    FX_EXPLOSION = 16,      // an explosion of five frames, heard as it starts
    FX_WIND = 17,           // a gust over the screen, heard as it starts
    FX_FLASH = 23,
    FX_RING = 24,           // a circling body appears
    FX_CLEAVE_FLASH = 26,
    FX_PUFF = 27,
    FX_DRIFT_RIGHT = 28,
    FX_DRIFT_LEFT = 29,
    FX_SWIRL = 30,
    FX_BIG_BLAST = 31,
    FX_GLINT = 35,
    FX_CUT_UP = 38,
    FX_CUT_DOWN = 39,
    FX_GUARD_FLASH = 40,
    FX_GLEAM = 41,
    FX_CATCH = 42,
    FX_TWINKLE = 45,
    FX_RISING_SPARK_1 = 46, // 46..50 an item drop's, commonest first; 46 and 47 the scripts' too
    FX_RISING_SPARK_2 = 47,
};
// clang-format on
