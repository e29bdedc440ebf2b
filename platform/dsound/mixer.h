// The stand-in's software mixer: voices (one per secondary buffer) rendered into the output.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/mmreg.h"
#include "platform/out_of_memory.h"

// A buffer's samples; memory that runs out throws std::bad_alloc in every build.
using SampleBytes = std::vector<uint8_t, HostAllocator<uint8_t>>;

struct SOUND_VOICE {
    std::shared_ptr<SampleBytes> data;  // shared by duplicates
    WAVEFORMATEX format{};
    uint64_t position = 0;  // sample frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    LONG volume = 0;      // hundredths of a decibel, -10,000..0
    LONG pan = 0;         // -10,000 (left) .. 10,000 (right)
    DWORD frequency = 0;  // 0 = the format's rate
};

// Adds count frames of every playing voice into acc (stereo, interleaved) and moves them on;
// a voice that is not looping stops at its end with its cursor back at 0.
// A voice at the output's rate whose cursor is on a whole frame is mixed in runs of frames, at
// any level and pan; others one output frame at a time.
void MixVoices(SOUND_VOICE *const *voices, size_t count, float *acc, uint32_t frames);
// The same with every voice one output frame at a time: what the runs must give, bit for bit.
void MixVoicesSingly(SOUND_VOICE *const *voices, size_t count, float *acc, uint32_t frames);
// The mix as 16-bit samples: rounded to nearest, held to the 16-bit range.
void MixToSamples(const float *acc, int16_t *out, size_t samples);
// Output frames of voices mixed one at a time so far (tests count them).
uint64_t SoundFramesMixedSingly();

// The mixer's one lock: every voice field is touched under it.
std::mutex &SoundMixLock();
void SoundAddVoice(SOUND_VOICE *voice);
void SoundRemoveVoice(SOUND_VOICE *voice);
// A playing voice reads this sample memory (a buffer's or one of its duplicates'). Lock held.
bool SoundDataPlaying(const SampleBytes *data);
// Headless sink: renders up to its clock. Lock held.
void SoundCatchUp();
// A device opened or closed: the first opens the host output, the last closes it.
void SoundDeviceOpened();
void SoundDeviceClosed();
// The sink's share of SoundTestReset.
void SoundSinkTestReset();
