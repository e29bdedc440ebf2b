// The logical buttons' default assignments and the 72-byte "KEY_CONF.DAT": nine i32 key codes,
// then nine i32 pad counters, little-endian, in button order.
#pragma once

#include <array>
#include <cstdint>

#include "game/frame/game_input.h"

constexpr int kKeyConfBytes = 72;
constexpr const char *kKeyConfFile = "KEY_CONF.DAT";

struct KeyAssignments {
    std::array<int32_t, BUTTON_COUNT> keys{};
    std::array<int32_t, BUTTON_COUNT> pads{};
};

KeyAssignments DefaultKeyAssignments();
// Writes the defaults into the game-wide assignments.
void SetDefaultKeyBindings();

// What reading the file found. Only KEYCONF_READ and KEYCONF_DEFAULT_KEYS fill the assignments.
enum KeyConfRead {
    KEYCONF_READ,         // bindings to play with
    KEYCONF_DEFAULT_KEYS, // no pad attached and a button play needs without a key of its own: the
                          // file's pad buttons with the default keys
    KEYCONF_MISSING,      // no file: the defaults, without a word
    KEYCONF_UNREADABLE,   // something at the name that does not open or read (a folder, a link loop)
    KEYCONF_WRONG_SIZE,   // not 72 bytes long
    KEYCONF_UNPLAYABLE,   // a button play needs cannot be pressed
};
// Reads the file; keys outside 1..255 and pads outside 0..15 read as -1.
KeyConfRead ReadKeyConfFile(KeyAssignments *out);
// One log and screen-log line naming the file when it is set aside for the defaults (or its keys
// are); nothing for KEYCONF_READ and KEYCONF_MISSING.
void ReportKeyConfFile(KeyConfRead result, const char *who);
// Whether the arrows, SHOT, JUMP and STATUS can each be pressed alone.
bool PlayableKeyAssignments(const KeyAssignments &a);
// The same through the keyboard, when no pad is attached: each of them has a key of its own.
// True whenever a pad is attached.
bool KeyboardPlayable(const KeyAssignments &a);
// Writes the 72 bytes in one write. False, with a log and screen-log line, when the file keeps
// its old bytes.
bool WriteKeyConfFile(const KeyAssignments &in);

std::array<uint8_t, kKeyConfBytes> EncodeKeyConf(const KeyAssignments &in);
KeyAssignments DecodeKeyConf(const std::array<uint8_t, kKeyConfBytes> &bytes);
