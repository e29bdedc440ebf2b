// Mixing as a program pays it: 32 looping voices of one second each played into 44.1 kHz stereo
// through SDL's audio thread, the stand-in's mixer (its SDL output) against SDL_mixer playing the
// same voices, at full level, below it, and below it and panned; and 22.05 kHz mono voices, which
// the stand-in resamples as it mixes and SDL_mixer converts when it loads them (shown, no goal).
// Both sides run on SDL's disk driver writing to /dev/null without its delay, so the audio thread
// mixes block after block as fast as it can; a side's cost is the process's CPU time (the audio
// thread's work, the caller asleep) over the blocks of 1024 frames it mixed. Each case runs twice
// in every round: with the process pinned to one core, as the other benchmarks run, and unpinned,
// the audio thread on any core the process may use, as a program runs; the sides take turns
// (the first alternating by round), and the verdict is the median of the rounds' ratios:
// at most 0.7 of SDL_mixer's CPU time, pinned and unpinned.
//   mix_bench [--rounds=N] [--blocks=N]
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/clocks.h"
#include "bench/placement.h"
#include "fixtures/sound_fixtures.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/output.h"
#include "platform/host/sdl2/sound_output.h"

namespace {

constexpr int kVoices = 32;
constexpr int kBlockFrames = 1024;
constexpr double kGoal = 0.7;

struct MixCase {
    const char *name;
    int rate, channels;
    bool quieter, panned, goal;
};
const MixCase kCases[] = {
    {"44.1 kHz stereo, full level", 44100, 2, false, false, true},
    {"44.1 kHz stereo, below full level", 44100, 2, true, false, true},
    {"44.1 kHz stereo, below full, panned", 44100, 2, true, true, true},
    {"22.05 kHz mono, below full level", 22050, 1, true, false, false},
};

// Voice i's level and pan in hundredths of a decibel, as DirectSound takes them.
LONG VoiceVolume(const MixCase &c, int i) { return c.quieter ? -600 - 10 * i : 0; }
LONG VoicePan(const MixCase &c, int i) { return c.panned ? (i % 2 ? 1 : -1) * (200 + 60 * i) : 0; }
double Gain(LONG hundredths) { return std::pow(10.0, hundredths / 2000.0); }

// Voice i: one second of a tone, started i * 37 frames on, so that no two voices are alike.
std::vector<int16_t> VoicePcm(const MixCase &c, int i) {
    const std::vector<int16_t> tone = fixtures::Tone(c.rate, c.channels, c.rate, 440.0, 1000.0);
    std::vector<int16_t> pcm(tone.size());
    const size_t shift = (size_t)(i * 37 % c.rate) * c.channels;
    for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = tone[(k + shift) % tone.size()];
    return pcm;
}

// The blocks mixed, counted in the audio thread; the caller wakes when the wanted number is in.
std::atomic<long> g_blocks{0};
std::atomic<long> g_wanted{0};
SDL_sem *g_done = nullptr;

void CountBlock() {
    if (g_blocks.fetch_add(1) + 1 == g_wanted.load()) SDL_SemPost(g_done);
}

// The stand-in's SDL output with the count in its pull.
SOUND_PULL g_pull = nullptr;
void CountingPull(int16_t *frames, uint32_t count) {
    g_pull(frames, count);
    CountBlock();
}
int CountingOpen(SOUND_PULL pull) {
    g_pull = pull;
    return SdlSoundOutput()->open(CountingPull);
}
void CountingClose() { SdlSoundOutput()->close(); }
const SOUND_OUTPUT kCountingOutput = {"counting SDL2", CountingOpen, CountingClose};

void PostMix(void *, Uint8 *, int) { CountBlock(); }

struct Cost {
    double cpu = -1, wall = -1;  // seconds per block
};

// Lets the running audio thread mix `blocks` blocks and returns the cost of one.
Cost Measure(long blocks) {
    g_wanted = blocks;
    g_blocks = 0;
    const Clocks start = Clocks::Now(true);
    if (SDL_SemWaitTimeout(g_done, 60000) != 0) return {};
    const Clocks spent = Clocks::Now(true) - start;
    const long done = g_blocks.load();
    return Cost{spent.cpu / (double)done, spent.wall / (double)done};
}

Cost RunStandIn(const MixCase &c, long blocks) {
    IDirectSound *ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) return {};
    ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    if (std::strstr(SdlSoundOutput()->name, "disk") == nullptr) {
        std::fprintf(stderr, "the stand-in's output is \"%s\", not SDL's disk driver\n", SdlSoundOutput()->name);
        ds->Release();
        return {};
    }
    WAVEFORMATEX f{WAVE_FORMAT_PCM,
                   (WORD)c.channels,
                   (DWORD)c.rate,
                   (DWORD)(c.rate * c.channels * 2),
                   (WORD)(c.channels * 2),
                   16,
                   0};
    std::vector<IDirectSoundBuffer *> buffers;
    for (int i = 0; i < kVoices; i++) {
        const std::vector<int16_t> pcm = VoicePcm(c, i);
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0x80E2, (DWORD)pcm.size() * 2, 0, &f, {}};
        IDirectSoundBuffer *b = nullptr;
        if (ds->CreateSoundBuffer(&d, &b, nullptr) != DS_OK) break;
        void *p1, *p2;
        DWORD n1, n2;
        b->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
        memcpy(p1, pcm.data(), n1);
        b->Unlock(p1, n1, p2, n2);
        b->SetVolume(VoiceVolume(c, i));
        b->SetPan(VoicePan(c, i));
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    const Cost cost = buffers.size() == kVoices ? Measure(blocks) : Cost{};
    for (IDirectSoundBuffer *b : buffers) b->Release();
    ds->Release();
    return cost;
}

Cost RunSdlMixer(const MixCase &c, long blocks) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
    Cost cost;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBlockFrames) == 0) {
        Mix_AllocateChannels(kVoices);
        std::vector<Mix_Chunk *> chunks;
        for (int i = 0; i < kVoices; i++) {
            // Loaded from a WAVE image as a program loads a sound: converted to the output's format.
            const std::vector<uint8_t> wave = fixtures::PcmWave(VoicePcm(c, i), c.channels, c.rate);
            Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), (int)wave.size()), 1);
            if (!chunk) break;
            chunks.push_back(chunk);
            Mix_Volume(i, (int)std::lround(MIX_MAX_VOLUME * Gain(VoiceVolume(c, i))));
            const LONG pan = VoicePan(c, i);
            if (pan != 0)
                Mix_SetPanning(i, (Uint8)std::lround(255 * Gain(pan > 0 ? -pan : 0)),
                               (Uint8)std::lround(255 * Gain(pan < 0 ? pan : 0)));
        }
        if (chunks.size() == kVoices) {
            Mix_SetPostMix(PostMix, nullptr);
            for (int i = 0; i < kVoices; i++) Mix_PlayChannel(i, chunks[i], -1);
            cost = Measure(blocks);
            Mix_HaltChannel(-1);
            Mix_SetPostMix(nullptr, nullptr);
        }
        Mix_CloseAudio();
        for (Mix_Chunk *chunk : chunks) Mix_FreeChunk(chunk);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return cost;
}

long TakeBlocks(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--blocks=", 9) == 0 && std::atol(argv[i] + 9) > 0) return std::atol(argv[i] + 9);
    return 400;
}

}  // namespace

int main(int argc, char **argv) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const int rounds = RoundsArgument(argc, argv, 9);
    const long blocks = TakeBlocks(argc, argv);
    g_done = SDL_CreateSemaphore(0);
    SetSoundOutput(&kCountingOutput);
    const Placement placement;
    const int caseCount = (int)(sizeof kCases / sizeof kCases[0]);
    // [case][pinned][side][round]: side 0 the stand-in, 1 SDL_mixer.
    std::vector<Cost> costs[4][2][2];
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < caseCount; ++k) {
            for (int pinned = 1; pinned >= 0; --pinned) {
                placement.Pin(pinned != 0);
                for (int turn = 0; turn < 2; ++turn) {
                    const int side = (turn + round) % 2;
                    const Cost cost = side == 0 ? RunStandIn(kCases[k], blocks) : RunSdlMixer(kCases[k], blocks);
                    if (cost.cpu <= 0) {
                        std::fprintf(stderr, "%s (%s) did not mix: %s\n", kCases[k].name,
                                     side == 0 ? "stand-in" : "SDL_mixer", SDL_GetError());
                        return 1;
                    }
                    costs[k][pinned][side].push_back(cost);
                }
            }
        }
        placement.Pin(false);
    }
    std::printf("%d looping voices mixed into 44.1 kHz stereo through SDL's audio thread (disk driver, no delay), "
                "%ld blocks of %d frames a side, %d rounds;\nCPU time of the process a block, medians, ratio the "
                "median of the rounds' (wall time beside). Pinned: to core %d; unpinned: the %d core(s) the "
                "process may use.\n",
                kVoices, blocks, kBlockFrames, rounds, placement.pinnedCore, placement.Cores());
    bool met = true;
    for (int k = 0; k < caseCount; ++k) {
        for (int pinned = 1; pinned >= 0; --pinned) {
            const auto &mine = costs[k][pinned][0], &theirs = costs[k][pinned][1];
            std::vector<double> mineCpu, theirCpu, mineWall, theirWall, ratio, wallRatio;
            for (size_t r = 0; r < mine.size(); ++r) {
                mineCpu.push_back(mine[r].cpu);
                theirCpu.push_back(theirs[r].cpu);
                mineWall.push_back(mine[r].wall);
                theirWall.push_back(theirs[r].wall);
                ratio.push_back(mine[r].cpu / theirs[r].cpu);
                wallRatio.push_back(mine[r].wall / theirs[r].wall);
            }
            const double r = MedianOf(ratio);
            char verdict[48] = "no goal";
            if (kCases[k].goal) {
                std::snprintf(verdict, sizeof verdict, "goal %.1f: %s", kGoal, r <= kGoal ? "met" : "NOT MET");
                met = met && r <= kGoal;
            }
            std::printf("  %-36s %-8s stand-in %6.1f us (wall %6.1f)  SDL_mixer %6.1f us (wall %6.1f)  ratio %.2f "
                        "(wall %.2f)  %s\n",
                        kCases[k].name, pinned ? "pinned" : "unpinned", MedianOf(mineCpu) * 1e6,
                        MedianOf(mineWall) * 1e6, MedianOf(theirCpu) * 1e6, MedianOf(theirWall) * 1e6, r,
                        MedianOf(wallRatio), verdict);
        }
    }
    std::printf("mixing at any level and pan: %s\n", met ? "met" : "NOT MET");
    return 0;
}
