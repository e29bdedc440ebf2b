// A libFuzzer-style entry point for the roads a sound file takes, linked with fuzz_driver.cpp:
// fuzz_sound corpus/ ... The input is loaded as a plain sound from a file and from memory and
// played, then as a stream sound that plays, stops, loops and starts again from the top while the
// fake clock moves and the message pump refills it. The library starts once, headless.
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

void PlayPlain(int sound) {
    if (sound == -1) return;
    PlaySoundHandle(sound, SOUND_PLAY_BACKGROUND, 1);
    PlaySoundHandle(sound, SOUND_PLAY_BACKGROUND, 1);
    PumpAfter(50);
    StopSoundHandle(sound);
    DeleteSoundHandle(sound);
}

void PlayStream(int sound) {
    if (sound == -1) return;
    PlaySoundHandle(sound, SOUND_PLAY_BACKGROUND, 1);
    for (ULONGLONG ms : {16, 500, 1500, 3000}) PumpAfter(ms);
    StopSoundHandle(sound);
    PlaySoundHandle(sound, SOUND_PLAY_LOOP, 0);
    for (ULONGLONG ms : {2000, 4000, 6000}) PumpAfter(ms);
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
    PlayPlain(LoadSound(path.c_str(), 3, -1));
    PlayPlain(LoadSoundFromMemory(data, (int)size, 1, -1));
    SetSoundCreateType(3);
    const int stream = LoadSound(path.c_str(), 1, -1);
    SetSoundCreateType(0);
    PlayStream(stream);
    PlatformTestUseFakeClock(false);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
