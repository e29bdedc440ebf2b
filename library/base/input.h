// Keyboard, mouse and joypads with force feedback, read through DirectInput,
// or through the platform's joystick functions when DirectInput is missing.
#pragma once

#include <kelmor/kelmor.h>

#define MAX_JOYPADS 16

// Library start-up and shut-down steps.
int StartDirectInput();
int ShutdownDirectInput();

int SetupJoypads();
int RefreshInputDeviceAcquireState();
int RefreshEffectPlayState();
int JoypadEffectProcess();

// The joystick functions' axis mapping: raw 0..65,535 to -1,000..1,000 with
// the dead zone 24,576..40,960.
int MapJoystickAxis(unsigned raw);
