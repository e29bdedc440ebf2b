// The software mixer's runs against its one-frame-at-a-time path, the paths it takes, short
// buffers at high rates, and the conversion of the mix to 16-bit samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsound/mixer.h"
#include "fixtures/pcm_format.h"

namespace {

// `frames` frames of scattered samples over the whole range, the extremes among them.
std::shared_ptr<SampleBytes> Samples(const WAVEFORMATEX &f, int frames, uint32_t seed) {
    // The buffer holds exactly frames × nBlockAlign bytes, so a voice's length in frames is its
    // byte count divided by the block size, as the later position checks assume.
    auto data = std::make_shared<SampleBytes>((size_t)frames * f.nBlockAlign);
    for (size_t i = 0; i < data->size(); i++) {
        // Each byte advances a 32-bit linear congruential generator and keeps its top byte, so one
        // seed always yields the same bytes.
        seed = seed * 1664525u + 1013904223u;
        (*data)[i] = (uint8_t)(seed >> 24);
    }
    // 16-bit data starts with the signed minimum, maximum and zero, cut to the buffer's size; a
    // one-frame stereo buffer of 4 bytes gets only -32768 and 32767. 8-bit data starts with the
    // unsigned extremes 0 and 255.
    if (f.wBitsPerSample == 16) {
        const int16_t extremes[3] = {-32768, 32767, 0};
        memcpy(data->data(), extremes, std::min(sizeof extremes, data->size()));
    } else {
        (*data)[0] = 0;
        (*data)[1] = 255;
    }
    return data;
}

// Only format, data and playing are set here, and each test sets the volume, pan, looping,
// frequency or position it needs.
SOUND_VOICE Voice(const WAVEFORMATEX &f, int frames, uint32_t seed) {
    SOUND_VOICE v;
    v.format = f;
    v.data = Samples(f, frames, seed);
    v.playing = true;
    return v;
}

// A mix already holding other voices' sums, uneven ones.
std::vector<float> Underlay(uint32_t frames) {
    std::vector<float> acc((size_t)frames * 2);
    // The buffer is interleaved stereo, two floats per frame, holding (i % 7 - 3) × 1234.37: i = 0
    // gives -3703.11 and i = 3 gives 0. A period of 7 is odd, so left and right never repeat in
    // step.
    for (size_t i = 0; i < acc.size(); i++) acc[i] = (float)((int)(i % 7) - 3) * 1234.37f;
    return acc;
}

// Bit patterns are compared rather than values, so 0.0 against -0.0, or the smallest rounding
// difference between the two mixing paths, fails.
void ExpectSameBits(const std::vector<float> &a, const std::vector<float> &b, const char *what) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        uint32_t x, y;
        memcpy(&x, &a[i], 4);
        memcpy(&y, &b[i], 4);
        ASSERT_EQ(x, y) << what << ", sample " << i << ": " << a[i] << " against " << b[i];
    }
}

TEST(SoundMixer, RunsGiveTheSamplesOfFrameByFrameMixingAtEveryLevelAndPan) {
    const WAVEFORMATEX forms[] = {PcmFormat(2, 44100, 16), PcmFormat(1, 44100, 16), PcmFormat(2, 44100, 8),
                                  PcmFormat(1, 44100, 8)};
    // Full, just below it, the library's 128 and 1 of 255, the quietest that is not silent, silent.
    const LONG volumes[] = {0, -1, -299, -2406, -9999, -10000};
    const LONG pans[] = {-10000, -9999, -600, -1, 0, 1, 600, 9999, 10000};
    // The voice has 103 frames and starts at frame 90, so only 13 remain: a voice played once must
    // stop within the 300-frame block, and a looping one wraps inside it.
    const uint32_t frames = 300;
    for (const WAVEFORMATEX &f : forms) {
        for (LONG volume : volumes) {
            for (LONG pan : pans) {
                for (bool looping : {true, false}) {
                    // 103 frames from frame 90: the run ends and wraps (or stops) inside the block,
                    // away from the vector loops' steps.
                    SOUND_VOICE runs = Voice(f, 103, (uint32_t)(volume * 31 + pan));
                    runs.volume = volume;
                    runs.pan = pan;
                    runs.looping = looping;
                    // Positions are 32.32 fixed point: the upper half is the frame and the lower
                    // half the fraction, so this is exactly frame 90.
                    runs.position = 90ull << 32;
                    // The copy is taken before mixing, so both paths start from the same position
                    // and flags over the same sample bytes.
                    SOUND_VOICE singly = runs;
                    std::vector<float> a = Underlay(frames), b = Underlay(frames);
                    SOUND_VOICE *pa = &runs, *pb = &singly;
                    const uint64_t before = SoundFramesMixedSingly();
                    MixVoices(&pa, 1, a.data(), frames);
                    // An unchanged counter shows MixVoices took its run path for this voice
                    // instead of falling back to frame-by-frame mixing, which would make the
                    // comparison below trivial.
                    EXPECT_EQ(SoundFramesMixedSingly(), before) << "mixed frame by frame";
                    MixVoicesSingly(&pb, 1, b.data(), frames);
                    char what[96];
                    snprintf(what, sizeof what, "%d-bit, %d channel(s), volume %ld, pan %ld, %s", f.wBitsPerSample,
                             f.nChannels, (long)volume, (long)pan, looping ? "looping" : "once");
                    ExpectSameBits(a, b, what);
                    EXPECT_EQ(runs.position, singly.position) << what;
                    EXPECT_EQ(runs.playing, singly.playing) << what;
                    // After 300 frames a looping voice still plays and a once-played one has run
                    // out, on both paths.
                    EXPECT_EQ(runs.playing, looping) << what;
                }
            }
        }
    }
}

TEST(SoundMixer, OnlyVoicesOffTheOutputsRateOrBetweenFramesAreMixedFrameByFrame) {
    struct Case {
        const char *what;
        WAVEFORMATEX format;
        // Zero plays the voice at its format's own rate; any other value is the rate it is played
        // at.
        DWORD frequency;
        uint64_t position;
        bool singly;
    } cases[] = {
        {"44.1 kHz", PcmFormat(2, 44100, 16), 0, 0, false},
        {"22.05 kHz played at 44.1", PcmFormat(1, 22050, 16), 44100, 5ull << 32, false},
        {"22.05 kHz", PcmFormat(1, 22050, 16), 0, 0, true},
        {"44.1 kHz played at 48", PcmFormat(2, 44100, 16), 48000, 0, true},
        {"44.1 kHz between two frames", PcmFormat(2, 44100, 8), 0, (5ull << 32) + (1ull << 31), true},
    };
    for (const Case &c : cases) {
        SOUND_VOICE v = Voice(c.format, 4000, 7);
        v.volume = -600;
        v.pan = 300;
        v.looping = true;
        v.frequency = c.frequency;
        v.position = c.position;
        std::vector<float> acc(2 * 1024);
        SOUND_VOICE *p = &v;
        const uint64_t before = SoundFramesMixedSingly();
        MixVoices(&p, 1, acc.data(), 1024);
        // The count is all 1024 frames or none: a voice is mixed wholly by one path, never partly
        // by each.
        EXPECT_EQ(SoundFramesMixedSingly() - before, c.singly ? 1024u : 0u) << c.what;
    }
}

TEST(SoundMixer, ABufferShorterThanOneStepOfItsRateLoopsWithinItself) {
    // One stereo frame, and four mono 8-bit frames, played at 200 kHz: each output frame moves
    // the cursor past the buffer's end.
    SOUND_VOICE one = Voice(PcmFormat(2, 44100, 16), 1, 3);
    const int16_t frame[2] = {1000, -2000};
    // The single frame is overwritten with known values in place of the extremes written by
    // Samples.
    memcpy(one.data->data(), frame, 4);
    SOUND_VOICE four = Voice(PcmFormat(1, 44100, 8), 4, 3);
    for (SOUND_VOICE *v : {&one, &four}) {
        v->frequency = 200000;
        v->looping = true;
        std::vector<float> acc(2 * 64);
        MixVoices(&v, 1, acc.data(), 64);
        EXPECT_TRUE(v->playing);
        // One step is longer than each buffer, so taking the length off once would still leave the
        // cursor past the end; the frame part must land inside the buffer.
        EXPECT_LT(v->position >> 32, v->data->size() / v->format.nBlockAlign);
        if (v == &one)
            for (int i = 0; i < 64; i++) {
                // Every read of a one-frame buffer is that frame, and the exact values require the
                // voice's initial volume and pan to leave it unscaled.
                ASSERT_EQ(acc[2 * i], 1000.0f) << i;
                ASSERT_EQ(acc[2 * i + 1], -2000.0f) << i;
            }
    }
}

TEST(SoundMixer, TheMixBecomesSamplesRoundedToNearestAndHeldToTheRange) {
    // The values cover ties at .5 on both signs, the largest float below 0.5, values at and beyond
    // both 16-bit limits, and values as large as 3e38.
    const float values[] = {0.0f,      0.5f,      1.5f,      2.5f,     -0.5f,    -1.5f,    -2.5f,   0.49999997f,
                            32766.5f,  32767.4f,  32767.5f,  32768.0f, 40000.0f, 1e9f,     3e38f,   -32767.5f,
                            -32768.0f, -32768.5f, -32769.0f, -1e9f,    -3e38f,   1234.56f, -999.5f, -1000.5f,
                            7.0f,      -7.0f,     16384.25f, 3.5f,     -3.5f};
    const size_t n = sizeof values / sizeof values[0];  // not a multiple of the vector's width
    std::vector<int16_t> out(n);
    MixToSamples(values, out.data(), n);
    for (size_t i = 0; i < n; i++) {
        // nearbyint rounds ties to even in the default mode: 2.5 gives 2, -2.5 gives -2, 3.5 gives
        // 4, and 32767.5 gives 32768, which the clamp then makes 32767. Adding 0.5 and truncating
        // would turn 0.49999997 into 1.
        const float r = std::nearbyint(values[i]);
        // Clamping comes before the cast to int, since converting 3e38 to int is undefined.
        const int16_t want = (int16_t)(r < -32768.0f ? -32768 : r > 32767.0f ? 32767 : (int)r);
        EXPECT_EQ(out[i], want) << values[i];
    }
}

}  // namespace
