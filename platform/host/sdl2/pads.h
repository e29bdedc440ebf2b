// The SDL2 host's game pads: SDL's joysticks fed to the input stand-in's virtual pads.
#pragma once

union SDL_Event;

// Starts SDL's joystick subsystem and takes the pads already attached; on failure the
// stand-in simply has no pads.
void SdlPadsStart();
// A joystick attached or removed becomes or stops being a pad; other events are ignored.
void SdlPadsHandle(const SDL_Event &e);
// The pads' axes, buttons and first hat to the stand-in, once per event poll.
void SdlPadsUpdate();
// Closes every pad and leaves the stand-in with none.
void SdlPadsStop();
