#include "game/frame/key_bindings.h"

#include <algorithm>
#include <cstdio>

#include "game/frame/game_file.h"

KeyAssignments DefaultKeyAssignments()
{
    KeyAssignments a;
    a.keys = {GAMEKEY_LEFT, GAMEKEY_UP, GAMEKEY_RIGHT, GAMEKEY_DOWN, GAMEKEY_X, GAMEKEY_Z, GAMEKEY_Q, GAMEKEY_A, -1};
    a.pads = {1, 3, 2, 0, 4, 5, 6, 7, -1};
    return a;
}

void SetDefaultKeyBindings()
{
    KeyAssignments a = DefaultKeyAssignments();
    GameInput &input = GetGameInput();
    input.keyAssign = a.keys;
    input.padAssign = a.pads;
}

std::array<uint8_t, kKeyConfBytes> EncodeKeyConf(const KeyAssignments &in)
{
    std::array<uint8_t, kKeyConfBytes> b{};
    for (int i = 0; i < 2 * BUTTON_COUNT; i++) {
        uint32_t v = (uint32_t)(i < BUTTON_COUNT ? in.keys[i] : in.pads[i - BUTTON_COUNT]);
        for (int k = 0; k < 4; k++) b[i * 4 + k] = (uint8_t)(v >> (8 * k));
    }
    return b;
}

KeyAssignments DecodeKeyConf(const std::array<uint8_t, kKeyConfBytes> &b)
{
    KeyAssignments a;
    for (int i = 0; i < 2 * BUTTON_COUNT; i++) {
        uint32_t v = 0;
        for (int k = 0; k < 4; k++) v |= (uint32_t)b[i * 4 + k] << (8 * k);
        const int32_t value = (int32_t)v;
        // Anything but a keyboard code or a pad counter binds nothing.
        if (i < BUTTON_COUNT) a.keys[i] = value >= 1 && value <= 255 ? value : -1;
        else a.pads[i - BUTTON_COUNT] = value >= 0 && value <= 15 ? value : -1;
    }
    return a;
}

namespace {
// Whether each button play needs holds a value in lo..hi that no other of the nine holds.
bool NeededButtonsHaveTheirOwn(const std::array<int32_t, BUTTON_COUNT> &slots, int32_t lo, int32_t hi)
{
    constexpr int kNeeded[] = {BUTTON_LEFT, BUTTON_UP,   BUTTON_RIGHT, BUTTON_DOWN,
                               BUTTON_SHOT, BUTTON_JUMP, BUTTON_STATUS};
    for (int b : kNeeded) {
        const int32_t value = slots[(size_t)b];
        if (value < lo || value > hi) return false;
        for (int other = 0; other < BUTTON_COUNT; other++)
            if (other != b && slots[(size_t)other] == value) return false;
    }
    return true;
}
} // namespace

bool PlayableKeyAssignments(const KeyAssignments &a)
{
    // Play reads a button only through its pad counter, into which its key counts: a button
    // without one is dead whatever its key, and one sharing it presses with another (a file of
    // zeros binds all nine to PAD0).
    return NeededButtonsHaveTheirOwn(a.pads, 0, kPadCounterCount - 1);
}

bool KeyboardPlayable(const KeyAssignments &a)
{
    // Without a pad the keys are all there is: a button without a key cannot be pressed.
    return NeededButtonsHaveTheirOwn(a.keys, 1, kKeyCounterCount - 1) || FirstPadAttached();
}

KeyConfRead ReadKeyConfFile(KeyAssignments *out)
{
    // Opened for reading only, so a read-only file or folder still gives its bindings.
    FILE *f = OpenGameFile(kKeyConfFile, "rb");
    if (!f) return GameFileExists(kKeyConfFile) ? KEYCONF_UNREADABLE : KEYCONF_MISSING;
    // One byte more than the file may hold, so that a longer file is told apart.
    std::array<uint8_t, kKeyConfBytes + 1> b{};
    const size_t got = fread(b.data(), 1, b.size(), f);
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) return KEYCONF_UNREADABLE;
    if (got != kKeyConfBytes) return KEYCONF_WRONG_SIZE;
    std::array<uint8_t, kKeyConfBytes> bytes;
    std::copy(b.begin(), b.begin() + kKeyConfBytes, bytes.begin());
    KeyAssignments a = DecodeKeyConf(bytes);
    if (!PlayableKeyAssignments(a)) return KEYCONF_UNPLAYABLE;
    const KeyConfRead read = KeyboardPlayable(a) ? KEYCONF_READ : KEYCONF_DEFAULT_KEYS;
    if (read == KEYCONF_DEFAULT_KEYS) a.keys = DefaultKeyAssignments().keys;
    *out = a;
    return read;
}

void ReportKeyConfFile(KeyConfRead result, const char *who)
{
    // Short enough for one line of the screen log over the 640-pixel screen.
    const char *what = result == KEYCONF_UNREADABLE     ? "あるが読めず標準設定で遊びます"
                       : result == KEYCONF_WRONG_SIZE   ? "長さが違うので標準設定で遊びます"
                       : result == KEYCONF_UNPLAYABLE   ? "ボタンが足りず標準設定で遊びます"
                       : result == KEYCONF_DEFAULT_KEYS ? "キーが足りず標準のキーで遊びます"
                                                        : nullptr;
    if (what) ReportGameFile(kKeyConfFile, what, who);
}

bool WriteKeyConfFile(const KeyAssignments &in)
{
    // A failed save must not leave a short file, which would read back as key code 0 everywhere.
    std::array<uint8_t, kKeyConfBytes> b = EncodeKeyConf(in);
    const ReplaceResult written = ReplaceGameFile(kKeyConfFile, b.data(), b.size());
    ReportReplace(written, kKeyConfFile, "前の設定", "WriteKeyConfFile");
    return written != REPLACE_NOT_DONE;
}
