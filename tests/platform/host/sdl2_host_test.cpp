// The SDL2 host on SDL's dummy video driver: a quit asked from outside the window reaches the
// windows as their close button would; SDL's virtual joysticks become the input stand-in's pads.
// Without any display, SDL's tries of its drivers leave the terminal quiet.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dinput/devices.h"
#include "platform/dinput/dinput.h"
#include "platform/host/host.h"
#include "platform/testing.h"
#include "fixtures/stderr_capture.h"

namespace {

std::vector<host::Event> Closes(host::Host &h) {
    std::vector<host::Event> events, closes;
    h.PollEvents(events);
    for (const host::Event &e : events)
        if (e.kind == host::EventKind::Close) closes.push_back(e);
    return closes;
}

std::unique_ptr<host::Host> StartHost() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return std::unique_ptr<host::Host>(host::CreateSdl2());
}

TEST(Sdl2Host, TerminationClosesEveryWindowOnce) {
    std::unique_ptr<host::Host> h = StartHost();
    ASSERT_NE(h, nullptr);
    for (uintptr_t id : {7u, 9u}) h->ShowWindowView(host::WindowView{id, "Brisgal", 0, 0, 64, 48, true, false, true});
    Closes(*h);  // whatever the windows' creation queued

    // SDL turns SIGTERM into its quit event; before, the host dropped it and the game ran on.
    ASSERT_EQ(raise(SIGTERM), 0);
    std::vector<host::Event> closes = Closes(*h);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0].window, 7u);
    EXPECT_EQ(closes[1].window, 9u);

    // Once the windows are gone a quit has nothing to close.
    h->RemoveWindowView(7);
    h->RemoveWindowView(9);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(Closes(*h).empty());
}

// Neither an X display nor a Wayland session: SDL's Wayland driver finds no runtime folder, and
// libwayland-client's complaint goes to the debugger output, not to the terminal.
TEST(Sdl2Host, WithoutADisplayTheTerminalStaysQuiet) {
    for (const char *name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) unsetenv(name);
    StderrCapture terminal;
    PlatformTestCaptureDebugOutput(true);
    std::unique_ptr<host::Host> h(host::CreateSdl2());
    const std::string debug = PlatformTestTakeDebugOutput();
    PlatformTestCaptureDebugOutput(false);
    h.reset();
    EXPECT_EQ(terminal.Take(), "");
    if (void *wayland = dlopen("libwayland-client.so.0", RTLD_LAZY)) {
        dlclose(wayland);
        EXPECT_NE(debug.find("XDG_RUNTIME_DIR"), std::string::npos) << debug;
    }
}

// ---- game pads ----------------------------------------------------------------------

struct Rumbles {
    std::vector<std::pair<Uint16, Uint16>> calls;  // low, high
};

int SDLCALL RecordRumble(void *userdata, Uint16 low, Uint16 high) {
    static_cast<Rumbles *>(userdata)->calls.push_back({low, high});
    return 0;
}

// A virtual joystick attached after the host started; its device index, or -1.
int Attach(const char *name, int axes, int buttons, int hats, Rumbles *rumbles = nullptr) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = (Uint16)axes;
    desc.nbuttons = (Uint16)buttons;
    desc.nhats = (Uint16)hats;
    desc.name = name;
    if (rumbles) {
        desc.userdata = rumbles;
        desc.Rumble = RecordRumble;
    }
    return SDL_JoystickAttachVirtualEx(&desc);
}

// What the library sees of a pad through the DirectInput stand-in.
struct PadSeen {
    std::string name;
    DWORD axes = 0;
    bool forceFeedback = false;
};

BOOL CollectPad(const DIDEVICEINSTANCEA *instance, LPVOID context) {
    static_cast<std::vector<DIDEVICEINSTANCEA> *>(context)->push_back(*instance);
    return DIENUM_CONTINUE;
}

struct DirectInput {
    IDirectInput8A *di = nullptr;
    DirectInput() {
        void *object = nullptr;
        if (CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectInput8A, &object) != S_OK)
            return;
        di = static_cast<IDirectInput8A *>(object);
        if (di->Initialize(nullptr, DIRECTINPUT_VERSION_8) != DI_OK) di->Release(), di = nullptr;
    }
    ~DirectInput() {
        if (di) di->Release();
    }
    std::vector<DIDEVICEINSTANCEA> Instances() {
        std::vector<DIDEVICEINSTANCEA> pads;
        di->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectPad, &pads, DIEDFL_ATTACHEDONLY);
        return pads;
    }
    std::vector<PadSeen> Pads() {
        std::vector<PadSeen> out;
        for (const DIDEVICEINSTANCEA &instance : Instances()) {
            PadSeen seen{instance.tszProductName};
            IDirectInputDevice8A *device = nullptr;
            if (di->CreateDevice(instance.guidInstance, &device, nullptr) == DI_OK) {
                DIDEVCAPS caps{};
                caps.dwSize = sizeof caps;
                if (device->GetCapabilities(&caps) == DI_OK) {
                    seen.axes = caps.dwAxes;
                    seen.forceFeedback = (caps.dwFlags & DIDC_FORCEFEEDBACK) != 0;
                }
                device->Release();
            }
            out.push_back(seen);
        }
        return out;
    }
};

// Each test starts from a stand-in without pads and leaves it so.
struct Sdl2HostPads : ::testing::Test {
    std::unique_ptr<host::Host> h;
    void SetUp() override { PlatformInputReset(); }
    void TearDown() override {
        h.reset();
        PlatformInputReset();
    }
    void Start() {
        h = StartHost();
        ASSERT_NE(h, nullptr);
    }
    void Poll() {
        std::vector<host::Event> events;
        h->PollEvents(events);
    }
    // Attaches a joystick and polls; its device index.
    int AttachAndPoll(const char *name, int axes, int buttons, int hats, Rumbles *rumbles = nullptr) {
        int device = Attach(name, axes, buttons, hats, rumbles);
        EXPECT_GE(device, 0) << SDL_GetError();
        Poll();
        return device;
    }
};

TEST_F(Sdl2HostPads, AttachedJoysticksBecomePadsInOrderAndMoveUpOnRemoval) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Poll();
    ASSERT_EQ(PlatformInputPadCount(), 0);

    Rumbles rumbles;
    int first = AttachAndPoll("Arcade Stick", 4, 12, 1, &rumbles);
    ASSERT_EQ(PlatformInputPadCount(), 1);
    int second = AttachAndPoll("Little Pad", 2, 4, 0);
    ASSERT_EQ(PlatformInputPadCount(), 2);

    DirectInput input;
    ASSERT_NE(input.di, nullptr);
    std::vector<PadSeen> seen = input.Pads();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "Arcade Stick");
    EXPECT_EQ(seen[0].axes, 4u);  // Z and Rz
    EXPECT_TRUE(seen[0].forceFeedback);
    EXPECT_EQ(seen[1].name, "Little Pad");
    EXPECT_EQ(seen[1].axes, 2u);
    EXPECT_FALSE(seen[1].forceFeedback);

    SDL_Joystick *stick = SDL_JoystickOpen(first);
    SDL_Joystick *pad = SDL_JoystickOpen(second);
    ASSERT_NE(stick, nullptr);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualAxis(stick, 0, 12000);
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);
    SDL_JoystickSetVirtualAxis(stick, 2, 300);
    SDL_JoystickSetVirtualAxis(stick, 3, 32767);
    SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(stick, 11, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(pad, 1, 20000);
    SDL_JoystickSetVirtualButton(pad, 3, SDL_PRESSED);
    Poll();
    PLATFORM_PAD_STATE s = PlatformInputGetPad(0);
    EXPECT_EQ(s.axes[0], 12000);
    EXPECT_EQ(s.axes[1], -32768);
    EXPECT_EQ(s.axes[2], 300);
    EXPECT_EQ(s.axes[3], 32767);
    EXPECT_TRUE(s.buttons[0]);
    EXPECT_FALSE(s.buttons[1]);
    EXPECT_TRUE(s.buttons[11]);
    s = PlatformInputGetPad(1);
    EXPECT_EQ(s.axes[0], 0);
    EXPECT_EQ(s.axes[1], 20000);
    EXPECT_TRUE(s.buttons[3]);

    // The first pad goes: the second takes its place with its own state and description.
    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0);
    Poll();
    ASSERT_EQ(PlatformInputPadCount(), 1);
    seen = input.Pads();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "Little Pad");
    EXPECT_FALSE(seen[0].forceFeedback);
    s = PlatformInputGetPad(0);
    EXPECT_EQ(s.axes[1], 20000);
    EXPECT_TRUE(s.buttons[3]);
    EXPECT_FALSE(s.buttons[0]);
    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    Poll();
    EXPECT_TRUE(PlatformInputGetPad(0).buttons[2]);

    // A joystick attached now comes after the one that stayed.
    AttachAndPoll("Third Pad", 4, 4, 0);
    ASSERT_EQ(PlatformInputPadCount(), 2);
    seen = input.Pads();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "Little Pad");
    EXPECT_EQ(seen[1].name, "Third Pad");

    SDL_JoystickClose(pad);
    h.reset();
    EXPECT_EQ(PlatformInputPadCount(), 0);  // the host's pads end with it
}

// The library counts its pads once, at its start, which can come before the first poll.
TEST_F(Sdl2HostPads, JoysticksAttachedBeforeTheHostArePadsFromItsStart) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    ASSERT_GE(Attach("Early Pad", 4, 4, 0), 0) << SDL_GetError();
    Start();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);  // the host holds its own start of it
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(PlatformInputPadCount(), 1);
    JOYCAPSA caps{};
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Early Pad");
    Poll();  // the attach event that SDL queued adds no second pad
    EXPECT_EQ(PlatformInputPadCount(), 1);
}

TEST_F(Sdl2HostPads, HatPushesTheStickAxesToTheirEnds) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // A shown window that has not the focus: pads are read in the background too.
    h->ShowWindowView(host::WindowView{5, "Brisgal", 0, 0, 64, 48, true, false, true});
    SDL_Joystick *joystick = SDL_JoystickOpen(AttachAndPoll("Hat Pad", 2, 4, 1));
    ASSERT_NE(joystick, nullptr);
    ASSERT_EQ(PlatformInputPadCount(), 1);

    const struct {
        Uint8 hat;
        Sint16 x, y;  // the stick
        int wantX, wantY;
    } cases[] = {
        {SDL_HAT_CENTERED, 0, 0, 0, 0},
        {SDL_HAT_UP, 0, 0, 0, -32768},
        {SDL_HAT_DOWN, 0, 0, 0, 32767},
        {SDL_HAT_LEFT, 0, 0, -32768, 0},
        {SDL_HAT_RIGHTDOWN, 0, 0, 32767, 32767},
        {SDL_HAT_LEFTUP, 0, 0, -32768, -32768},
        {SDL_HAT_CENTERED, 9000, -4000, 9000, -4000},  // a centred hat leaves the stick be
        {SDL_HAT_RIGHT, 9000, -4000, 32767, -4000},    // only the hat's own axis moves
    };
    for (const auto &c : cases) {
        SDL_JoystickSetVirtualHat(joystick, 0, c.hat);
        SDL_JoystickSetVirtualAxis(joystick, 0, c.x);
        SDL_JoystickSetVirtualAxis(joystick, 1, c.y);
        Poll();
        PLATFORM_PAD_STATE s = PlatformInputGetPad(0);
        EXPECT_EQ(s.axes[0], c.wantX) << "hat " << (int)c.hat;
        EXPECT_EQ(s.axes[1], c.wantY) << "hat " << (int)c.hat;
    }
    SDL_JoystickClose(joystick);
}

TEST_F(Sdl2HostPads, EffectsStartingAndStoppingRumbleThePad) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Rumbles rumbles;
    AttachAndPoll("Rumble Pad", 4, 8, 0, &rumbles);
    ASSERT_EQ(PlatformInputPadCount(), 1);

    DirectInput input;
    ASSERT_NE(input.di, nullptr);
    std::vector<DIDEVICEINSTANCEA> instances = input.Instances();
    ASSERT_EQ(instances.size(), 1u);
    IDirectInputDevice8A *device = nullptr;
    ASSERT_EQ(input.di->CreateDevice(instances[0].guidInstance, &device, nullptr), DI_OK);
    DIEFFECT full{}, half{};
    full.dwGain = 10000;
    half.dwGain = 5000;
    IDirectInputEffect *constant = nullptr, *square = nullptr;
    ASSERT_EQ(device->CreateEffect(GUID_ConstantForce, &full, &constant, nullptr), DI_OK);
    ASSERT_EQ(device->CreateEffect(GUID_Square, &half, &square, nullptr), DI_OK);

    // The constant force drives one motor and the square wave the other, so stopping one
    // leaves the other running.
    constant->Start(1, 0);
    ASSERT_FALSE(rumbles.calls.empty());
    EXPECT_EQ(rumbles.calls.back(), std::make_pair(Uint16(0xFFFF), Uint16(0)));
    square->Start(1, 0);
    EXPECT_EQ(rumbles.calls.back(), std::make_pair(Uint16(0xFFFF), Uint16(0x7FFF)));
    constant->Stop();
    EXPECT_EQ(rumbles.calls.back(), std::make_pair(Uint16(0), Uint16(0x7FFF)));
    square->Stop();
    EXPECT_EQ(rumbles.calls.back(), std::make_pair(Uint16(0), Uint16(0)));

    constant->Release();
    square->Release();
    device->Release();
}

}  // namespace
