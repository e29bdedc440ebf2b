#include "platform/host/sdl2/pads.h"

#include "platform/dinput/devices.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct SdlPad {
    SDL_Joystick *joystick;
    SDL_JoystickID id;
    // Constant force drives the low-frequency motor, the square wave the high one, so
    // either effect stops without stopping the other.
    Uint16 low, high;
};

struct Pads {
    // The rumble sink comes from the library's thread, the events from the window's.
    std::mutex lock;
    bool started = false;
    std::vector<SdlPad> list;  // the stand-in's pads 0..N-1, in attach order
};

Pads &P() {
    static Pads pads;
    return pads;
}

// SDL ends a rumble after this long; a rumble that plays is renewed on every poll.
const Uint32 kRumbleMs = 0xFFFF;

PLATFORM_PAD_STATE ReadState(SDL_Joystick *joystick) {
    PLATFORM_PAD_STATE s{};
    int axes = std::min(SDL_JoystickNumAxes(joystick), 4);
    for (int a = 0; a < axes; ++a) s.axes[a] = SDL_JoystickGetAxis(joystick, a);
    int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int b = 0; b < buttons; ++b) s.buttons[b] = SDL_JoystickGetButton(joystick, b) != 0;
    // The library reads directions from X and Y alone, so a d-pad reported as a hat pushes
    // them to their ends; a press on it is meant, whatever the stick reads.
    if (SDL_JoystickNumHats(joystick) > 0) {
        Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        if (hat & SDL_HAT_LEFT) s.axes[0] = -32768;
        if (hat & SDL_HAT_RIGHT) s.axes[0] = 32767;
        if (hat & SDL_HAT_UP) s.axes[1] = -32768;
        if (hat & SDL_HAT_DOWN) s.axes[1] = 32767;
    }
    return s;
}

// Pad `index` as the stand-in describes it; the caller holds the lock.
void Describe(int index) {
    SDL_Joystick *joystick = P().list[index].joystick;
    const char *name = SDL_JoystickName(joystick);
    PlatformInputSetPadName(index, name ? name : "");
    PlatformInputSetPadHasZR(index, SDL_JoystickNumAxes(joystick) >= 4);
    PlatformInputSetPadForceFeedback(index, SDL_JoystickHasRumble(joystick) == SDL_TRUE);
    PlatformInputSetPad(index, ReadState(joystick));
}

// Opens the attached joysticks not yet open, in SDL's order, while pads are free. A pad
// is described before the count takes it in, so the stand-in never shows a half-made one.
void TakeNewJoysticks() {
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if ((int)P().list.size() >= PLATFORM_MAX_PADS) break;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        if (id < 0 || std::any_of(P().list.begin(), P().list.end(), [id](const SdlPad &p) { return p.id == id; }))
            continue;
        SDL_Joystick *joystick = SDL_JoystickOpen(device);
        if (!joystick) continue;
        P().list.push_back(SdlPad{joystick, id, 0, 0});
        Describe((int)P().list.size() - 1);
        PlatformInputSetPadCount((int)P().list.size());
    }
}

// The pads after the removed one move up; the count drops once they stand in their places.
void Drop(SDL_JoystickID id) {
    auto it = std::find_if(P().list.begin(), P().list.end(), [id](const SdlPad &p) { return p.id == id; });
    if (it == P().list.end()) return;
    SDL_JoystickClose(it->joystick);
    int index = (int)(it - P().list.begin());
    P().list.erase(it);
    for (int i = index; i < (int)P().list.size(); ++i) Describe(i);
    PlatformInputSetPadCount((int)P().list.size());
    PlatformInputSetPad((int)P().list.size(), PLATFORM_PAD_STATE{});
}

void Rumble(int pad, int kind, bool on, DWORD gain) {
    std::lock_guard<std::mutex> hold(P().lock);
    if (pad < 0 || pad >= (int)P().list.size()) return;
    SdlPad &p = P().list[pad];
    Uint16 strength = on ? (Uint16)(std::min<DWORD>(gain, 10000) * 0xFFFFu / 10000) : 0;
    (kind == 0 ? p.low : p.high) = strength;
    SDL_JoystickRumble(p.joystick, p.low, p.high, p.low || p.high ? kRumbleMs : 0);
}

}  // namespace

void SdlPadsStart() {
    // The window mode reads pads in the background, as the library asks of DirectInput.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    std::lock_guard<std::mutex> hold(P().lock);
    P().started = true;
    TakeNewJoysticks();
    PlatformInputSetRumbleSink(Rumble);
}

void SdlPadsHandle(const SDL_Event &e) {
    std::lock_guard<std::mutex> hold(P().lock);
    if (!P().started) return;
    if (e.type == SDL_JOYDEVICEADDED) TakeNewJoysticks();
    if (e.type == SDL_JOYDEVICEREMOVED) {
        Drop(e.jdevice.which);
        TakeNewJoysticks();  // one left out while the pads were full
    }
}

void SdlPadsUpdate() {
    std::lock_guard<std::mutex> hold(P().lock);
    for (int i = 0; i < (int)P().list.size(); ++i) {
        const SdlPad &p = P().list[i];
        PlatformInputSetPad(i, ReadState(p.joystick));
        if (p.low || p.high) SDL_JoystickRumble(p.joystick, p.low, p.high, kRumbleMs);
    }
}

void SdlPadsStop() {
    PlatformInputSetRumbleSink(nullptr);
    std::lock_guard<std::mutex> hold(P().lock);
    if (!P().started) return;
    if (!P().list.empty()) PlatformInputSetPadCount(0);
    for (const SdlPad &p : P().list) {
        if (p.low || p.high) SDL_JoystickRumble(p.joystick, 0, 0, 0);
        SDL_JoystickClose(p.joystick);
    }
    P().list.clear();
    P().started = false;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
