// A libFuzzer-style entry point for the roads a sound file takes, linked with fuzz_driver.cpp:
// fuzz_sound corpus/ ... The input is loaded as a plain sound from a file and from memory, and
// as a stream sound; each plays, stops, loops, plays on and starts again from the top while the
// fake clock moves and the message pump refills the stream (through several passes of a loop).
// The library starts once, headless.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "library/base/library.h"
#include "library/sound/sound.h"
#include "platform/testing.h"
#include "tools/fuzz/fuzz_library.h"

namespace {

void PumpAfter(ULONGLONG ms) {
    PlatformTestAdvanceFakeClockMs(ms);
    ProcessWindowMessages();
}

void PumpFor(ULONGLONG ms, ULONGLONG step) {
    for (ULONGLONG t = 0; t < ms; t += step) PumpAfter(step);
}

// Every way a program plays a sound: twice at once, once to its end, looped (a stream through
// its refills and, for a short sound, several passes), stopped and played on, from the top.
void PlayEveryWay(int sound) {
    if (sound == -1) return;
    PlaySoundHandle(sound, SOUND_PLAY_BACKGROUND, 1);
    PlaySoundHandle(sound, SOUND_PLAY_BACKGROUND, 1);
    PumpFor(3000, 500);
    StopSoundHandle(sound);
    PlaySoundHandle(sound, SOUND_PLAY_LOOP, 1);
    PumpFor(4000, 250);
    StopSoundHandle(sound);
    PlaySoundHandle(sound, SOUND_PLAY_LOOP, 0);
    PumpFor(2000, 500);
    PlaySoundHandle(sound, SOUND_PLAY_BACKGROUND, 1);
    PumpAfter(100);
    GetSoundHandlePlayTime(sound);
    DeleteSoundHandle(sound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!FuzzLibraryStarted() || size > 0x7FFFFFFF) return 0;
    const std::string path = WriteFuzzFile("fuzz.snd", data, size);
    // The stream's ring follows the clock: the fake one makes each run repeat exactly.
    PlatformTestUseFakeClock(true);
    PlayEveryWay(LoadSound(path.c_str(), 3, -1));
    PlayEveryWay(LoadSoundFromMemory(data, (int)size, 1, -1));
    SetSoundCreateType(3);
    const int stream = LoadSound(path.c_str(), 1, -1);
    SetSoundCreateType(0);
    PlayEveryWay(stream);
    PlatformTestUseFakeClock(false);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
