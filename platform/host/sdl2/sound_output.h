// The SDL2 host's sound output: an SDL audio device pulling the stand-in's mix.
#pragma once

#include "platform/dsound/output.h"

// Connect with SetSoundOutput(SdlSoundOutput()) before the sound device is made. Opening tries
// SDL's own driver choice, then its dummy driver (machines without a sound card); the output's
// name says which plays and, for the dummy, what the first choice answered ("SDL2 alsa",
// "SDL2 dummy, no sound device (ALSA: ...)"). alsa-lib's error lines go to the debugger output.
const SOUND_OUTPUT *SdlSoundOutput();
