/*
 * Keeps one process-wide record of keyboard keys, pad slots, the rumble sink, the force-feedback
 * log, failure switches and call counts, all guarded by one mutex. The Platform* functions are the
 * host and test side that write and read this record. The InputInternal* functions are what the
 * DirectInput device objects use to read it. Keyboard changes signal the event that the keyboard
 * device registered, and effect starts and stops reach the rumble sink; both happen after the lock
 * is released.
 */
#include "platform/dinput/devices.h"

#include "platform/dinput/internal.h"

#include <cstring>
#include <mutex>

namespace {

// One pad slot, which exists whatever the attached count, so a slot keeps its name, flags and
// state while the count shrinks and grows back; hasZR defaults to true, giving four axes.
struct PadRecord {
    PLATFORM_PAD_STATE state{};
    std::string name;
    bool forceFeedback = false;
    bool hasZR = true;
};

struct InputWorld {
    std::mutex lock;
    // Indexed by DirectInput key code 0..255, true while the key is down.
    bool keys[256] = {};
    PadRecord pads[PLATFORM_MAX_PADS];
    // Only slots below this index count as attached for the device objects.
    int padCount = 0;
    PLATFORM_RUMBLE_SINK rumble = nullptr;
    std::vector<PLATFORM_EFFECT_EVENT> effects;
    bool fail7 = false, fail8 = false;
    // A one-shot flag, cleared by InputInternalTakeKeyboardLoss when it is read.
    bool loseKeyboard = false;
    PLATFORM_INPUT_COUNTS counts{};
    // Handle the keyboard device registered; it is only signalled here, never closed.
    HANDLE keyboardEvent = nullptr;
};

InputWorld &World() {
    // Built once on first call under the language's static-initialisation rules, so every caller
    // shares this one record.
    static InputWorld world;
    return world;
}

bool ValidPad(int pad) { return pad >= 0 && pad < PLATFORM_MAX_PADS; }

}  // namespace

void PlatformInputSetKey(int dik, bool down) {
    HANDLE event = nullptr;
    {
        std::lock_guard<std::mutex> hold(World().lock);
        // Out-of-range codes and writes that change nothing return early, so setting key 30 down
        // twice signals the event once.
        if (dik < 0 || dik > 255 || World().keys[dik] == down) return;
        World().keys[dik] = down;
        event = World().keyboardEvent;
    }
    // Signalled after the lock is dropped, so the kernel call is not made while holding the mutex.
    if (event) SetEvent(event);
}

bool PlatformInputKeyDown(int dik) {
    std::lock_guard<std::mutex> hold(World().lock);
    return dik >= 0 && dik <= 255 && World().keys[dik];
}

void PlatformInputReleaseAllKeys() {
    // Goes key by key through PlatformInputSetKey, so the event is signalled for any key that was
    // down; keys already up are skipped.
    for (int k = 0; k < 256; ++k) PlatformInputSetKey(k, false);
}

void PlatformInputSetPadCount(int count) {
    std::lock_guard<std::mutex> hold(World().lock);
    // Clamped to 0..PLATFORM_MAX_PADS, so 20 becomes 16 and -1 becomes 0; slot contents are left
    // untouched.
    World().padCount = count < 0 ? 0 : (count > PLATFORM_MAX_PADS ? PLATFORM_MAX_PADS : count);
}

int PlatformInputPadCount() {
    std::lock_guard<std::mutex> hold(World().lock);
    return World().padCount;
}

void PlatformInputSetPadName(int pad, const char *name) {
    std::lock_guard<std::mutex> hold(World().lock);
    // A null name is stored as empty, which InputInternalPadInfo reports as "Virtual Pad".
    if (ValidPad(pad)) World().pads[pad].name = name ? name : "";
}

void PlatformInputSetPadForceFeedback(int pad, bool has) {
    std::lock_guard<std::mutex> hold(World().lock);
    if (ValidPad(pad)) World().pads[pad].forceFeedback = has;
}

void PlatformInputSetPadHasZR(int pad, bool has) {
    std::lock_guard<std::mutex> hold(World().lock);
    if (ValidPad(pad)) World().pads[pad].hasZR = has;
}

void PlatformInputSetPad(int pad, const PLATFORM_PAD_STATE &state) {
    std::lock_guard<std::mutex> hold(World().lock);
    if (ValidPad(pad)) World().pads[pad].state = state;
}

PLATFORM_PAD_STATE PlatformInputGetPad(int pad) {
    std::lock_guard<std::mutex> hold(World().lock);
    // Checks the slot range, not padCount, so a detached pad's state can still be read;
    // out-of-range pads give a zeroed state.
    return ValidPad(pad) ? World().pads[pad].state : PLATFORM_PAD_STATE{};
}

void PlatformInputSetRumbleSink(PLATFORM_RUMBLE_SINK sink) {
    std::lock_guard<std::mutex> hold(World().lock);
    World().rumble = sink;
}

std::vector<PLATFORM_EFFECT_EVENT> PlatformInputTakeEffectLog() {
    std::lock_guard<std::mutex> hold(World().lock);
    std::vector<PLATFORM_EFFECT_EVENT> out;
    // The swap hands over the whole log and leaves the stored one empty, so each event is taken
    // once.
    out.swap(World().effects);
    return out;
}

void PlatformInputFailDirectInput(bool version7Fails, bool version8Fails) {
    std::lock_guard<std::mutex> hold(World().lock);
    World().fail7 = version7Fails;
    World().fail8 = version8Fails;
}

void PlatformInputLoseKeyboardOnce() {
    std::lock_guard<std::mutex> hold(World().lock);
    World().loseKeyboard = true;
}

PLATFORM_INPUT_COUNTS PlatformInputCounts() {
    std::lock_guard<std::mutex> hold(World().lock);
    return World().counts;
}

void PlatformInputReset() {
    HANDLE event = nullptr;
    {
        std::lock_guard<std::mutex> hold(World().lock);
        // Keys let go here are a change of the keyboard, told as PlatformInputSetKey tells one.
        for (bool down : World().keys)
            if (down) event = World().keyboardEvent;
        std::memset(World().keys, 0, sizeof World().keys);
        // Restores every slot's defaults: empty name, no force feedback, hasZR true, zeroed state.
        for (auto &pad : World().pads) pad = PadRecord{};
        World().padCount = 0;
        World().effects.clear();
        World().fail7 = World().fail8 = false;
        World().loseKeyboard = false;
        // The rumble sink and the keyboard event are left as they are, so a registered keyboard
        // device keeps being signalled.
        World().counts = {};
    }
    if (event) SetEvent(event);
}

// ---- for the DirectInput objects -------------------------------------------------

void InputInternalCopyKeys(BYTE out[256]) {
    std::lock_guard<std::mutex> hold(World().lock);
    // 0x80 is the down bit of DirectInput's per-key byte.
    for (int k = 0; k < 256; ++k) out[k] = World().keys[k] ? 0x80 : 0;
}

bool InputInternalPadInfo(int pad, std::string *name, bool *forceFeedback, bool *hasZR) {
    std::lock_guard<std::mutex> hold(World().lock);
    // Checks against padCount, so a pad beyond the attached count reads as absent even though its
    // slot holds data.
    if (pad < 0 || pad >= World().padCount) return false;
    if (name) *name = World().pads[pad].name.empty() ? "Virtual Pad" : World().pads[pad].name;
    if (forceFeedback) *forceFeedback = World().pads[pad].forceFeedback;
    if (hasZR) *hasZR = World().pads[pad].hasZR;
    return true;
}

bool InputInternalFactoryFails(int version) {
    std::lock_guard<std::mutex> hold(World().lock);
    // Any version other than 7 reads the version 8 switch.
    return version == 7 ? World().fail7 : World().fail8;
}

bool InputInternalTakeKeyboardLoss() {
    std::lock_guard<std::mutex> hold(World().lock);
    bool lost = World().loseKeyboard;
    // Clearing on read makes the loss happen for one read only.
    World().loseKeyboard = false;
    return lost;
}

void InputInternalSetKeyboardEvent(HANDLE event) {
    std::lock_guard<std::mutex> hold(World().lock);
    World().keyboardEvent = event;
}

void InputInternalCount(int which) {
    std::lock_guard<std::mutex> hold(World().lock);
    // Unknown counters are ignored.
    switch (which) {
    case INPUT_COUNT_KEYBOARD_ACQUIRE: ++World().counts.keyboardAcquires; break;
    case INPUT_COUNT_KEYBOARD_READ: ++World().counts.keyboardStateReads; break;
    case INPUT_COUNT_PAD_ACQUIRE: ++World().counts.padAcquires; break;
    case INPUT_COUNT_PAD_UNACQUIRE: ++World().counts.padUnacquires; break;
    }
}

void InputInternalEffect(int pad, int kind, const char *action, DWORD gain) {
    PLATFORM_RUMBLE_SINK sink;
    {
        std::lock_guard<std::mutex> hold(World().lock);
        // Appended under the lock, so the log keeps the order of the calls.
        World().effects.push_back({pad, kind, action, gain});
        sink = World().rumble;
    }
    // Only "start" and "stop" reach the sink, called outside the lock because std::mutex is not
    // recursive and a sink that calls back into these functions would otherwise block.
    if (sink && (std::strcmp(action, "start") == 0 || std::strcmp(action, "stop") == 0))
        sink(pad, kind, std::strcmp(action, "start") == 0, gain);
}
