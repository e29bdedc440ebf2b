// Sound: mixing playing buffers into 44.1 kHz stereo (as a multiple of real time), LoadSound of a
// whole Ogg Vorbis and MP3 file against vorbisfile and libmpg123 decoding the same file, and the
// processor time a refused file costs per MB in each of the three loads (plain, from memory,
// stream).
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/clocks.h"
#include "fixtures/ogg_fixture.h"
#include "fixtures/sound_fixtures.h"
#include "library/base/memory.h"
#include "library/sound/pcm_convert.h"
#include "library/sound/sound.h"
#include "library/sound/sound_state.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/paths.h"
#include "platform/dsound/dsound.h"
#include "platform/testing/sound.h"

namespace {

// count buffers of one second each, looping; rate and channels of the sources.
void Mix(benchmark::State &state, int rate, int channels, bool quieter) {
    const int count = (int)state.range(0);
    SoundTestReset();
    IDirectSound *ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) return state.SkipWithError("no device");
    ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    WAVEFORMATEX f{
        WAVE_FORMAT_PCM, (WORD)channels, (DWORD)rate, (DWORD)(rate * channels * 2), (WORD)(channels * 2), 16, 0};
    auto tone = fixtures::Tone(rate, channels, rate, 440.0, 1000.0);
    std::vector<IDirectSoundBuffer *> buffers;
    for (int i = 0; i < count; i++) {
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0x80E2, (DWORD)tone.size() * 2, 0, &f, {}};
        IDirectSoundBuffer *b = nullptr;
        ds->CreateSoundBuffer(&d, &b, nullptr);
        void *p1, *p2;
        DWORD n1, n2;
        b->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
        memcpy(p1, tone.data(), n1);
        b->Unlock(p1, n1, p2, n2);
        if (quieter) b->SetVolume(-600 - 10 * i);
        b->SetCurrentPosition((DWORD)(i * 37 % rate) * f.nBlockAlign);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    const int block = 1024;
    for (auto _ : state) SoundTestRender(block);
    state.SetItemsProcessed(state.iterations() * block);
    // Items per second / 44,100 is the multiple of real time.
    state.counters["x_realtime"] =
        benchmark::Counter((double)state.iterations() * block / 44100.0, benchmark::Counter::kIsRate);
    for (IDirectSoundBuffer *b : buffers) b->Release();
    ds->Release();
}

void BM_Mix_44k_Stereo_FullLevel(benchmark::State &s) { Mix(s, 44100, 2, false); }
void BM_Mix_44k_Stereo_Volume(benchmark::State &s) { Mix(s, 44100, 2, true); }
void BM_Mix_22k_Mono_Resampled(benchmark::State &s) { Mix(s, 22050, 1, true); }
BENCHMARK(BM_Mix_44k_Stereo_FullLevel)->Arg(32);
BENCHMARK(BM_Mix_44k_Stereo_Volume)->Arg(32);
BENCHMARK(BM_Mix_22k_Mono_Resampled)->Arg(32);

// The benchmarks' files lie in one scratch folder, made the current one (for the library's
// loads) at the first use and removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    bool current = false;
    ScratchFolder() {
        path = std::filesystem::temp_directory_path() / ("bench_sound_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::string win;
        current = PlatformHostToWindowsPath(path.string(), &win) && SetCurrentDirectoryA(win.c_str());
        SelectFileFunctions(nullptr);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

ScratchFolder &Scratch() {
    static ScratchFolder folder;
    return folder;
}

bool WriteScratchFile(const char *name, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen((Scratch().path / name).c_str(), "wb");
    if (!f) return false;
    const bool whole = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && whole;
}

// ---- whole loads ----------------------------------------------------------------------------
//
// LoadSound of a whole Ogg Vorbis and MP3 file as a program pays it (the file read, decoded and
// put into its buffers), against vorbisfile and libmpg123 decoding the same file into memory of
// its decoded size. The two sides take turns within each round (the one that goes first changes
// every round), each timed in the thread's CPU time, and the verdict is the median of the rounds'
// ratios.

constexpr int kLoadRounds = 15;
constexpr double kLoadGoal = 1.1;

// Thirty seconds of stereo 44.1 kHz "music": a chord whose voices swell and fade, with a little
// noise, so that the coders spend their bits as on a recording.
std::vector<int16_t> MusicPcm() {
    const int frames = 44100 * 30;
    std::vector<int16_t> pcm((size_t)frames * 2);
    uint32_t noise = 12345;
    for (int i = 0; i < frames; i++) {
        const double t = i / 44100.0;
        for (int c = 0; c < 2; c++) {
            double v = 0;
            const double voices[3] = {220.0, 277.2, 329.6};
            for (int k = 0; k < 3; k++)
                v +=
                    sin(2 * M_PI * voices[k] * (1 + 0.002 * c) * t) * (0.5 + 0.5 * sin(2 * M_PI * (0.3 + 0.1 * k) * t));
            noise = noise * 1664525u + 1013904223u;
            v = v * 5000 + (double)(int32_t)(noise >> 20) - 2048;
            pcm[(size_t)i * 2 + c] = (int16_t)v;
        }
    }
    return pcm;
}

// The two files, written once into the scratch folder. They are made in a child process, so that
// the big blocks of their making do not leave this process's allocator readier for the loads
// than a program's is.
bool WriteLoadFiles() {
    const std::filesystem::path folder = Scratch().path;
    if (!Scratch().current) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const std::vector<int16_t> pcm = MusicPcm();
        const std::vector<uint8_t> ogg = fixtures::EncodeOgg(pcm, 2, 44100, 0.4f);
        const std::vector<uint8_t> mp3 =
            fixtures::EncodeMp3WithLame(fixtures::PcmWave(pcm, 2, 44100), folder.string(), "--cbr -b 192");
        const bool written =
            !ogg.empty() && !mp3.empty() && WriteScratchFile("music.ogg", ogg) && WriteScratchFile("music.mp3", mp3);
        _exit(written ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct LoadFiles {
    bool ready = WriteLoadFiles();
};

LoadFiles &Loads() {
    static LoadFiles files;
    return files;
}

// The peers: the whole file decoded into one block of its decoded size; the bytes decoded.
size_t VorbisfileDecode(const char *path) {
    OggVorbis_File vf;
    if (ov_fopen(path, &vf) != 0) return 0;
    const vorbis_info *info = ov_info(&vf, -1);
    const size_t bytes = (size_t)ov_pcm_total(&vf, -1) * info->channels * 2;
    std::vector<char> pcm(bytes);
    size_t at = 0;
    int section = 0;
    long n;
    while (at < bytes &&
           (n = ov_read(&vf, pcm.data() + at, (int)std::min<size_t>(bytes - at, 65536), 0, 2, 1, &section)) > 0)
        at += (size_t)n;
    benchmark::DoNotOptimize(pcm.data());
    ov_clear(&vf);
    return at;
}

size_t Mpg123Decode(const char *path) {
    mpg123_init();
    mpg123_handle *h = mpg123_new(nullptr, nullptr);
    size_t at = 0;
    // Signed 16-bit output at whatever rate and channels the file has, set before the open.
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    if (h) {
        mpg123_param(h, MPG123_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(h);
        for (size_t i = 0; i < rateCount; i++)
            mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (h && mpg123_open(h, path) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(h, &rate, &channels, &encoding);
        mpg123_scan(h);
        const size_t bytes = (size_t)mpg123_length(h) * channels * 2;
        std::vector<unsigned char> pcm(bytes);
        size_t done = 0;
        for (int r = MPG123_OK; r == MPG123_OK && at < bytes; at += done)
            r = mpg123_read(h, pcm.data() + at, bytes - at, &done);
        benchmark::DoNotOptimize(pcm.data());
        mpg123_close(h);
    }
    mpg123_delete(h);
    return at;
}

void WholeLoad(benchmark::State &state, const char *file, size_t (*peer)(const char *), const char *peerName) {
    const int buffers = (int)state.range(0);
    if (!Loads().ready) return state.SkipWithError("no fixture files (lame missing?)");
    if (!g_sound.device && InitializeSoundSystem() != 0) return state.SkipWithError("no sound system");
    SetSoundCreateType(0);
    std::vector<double> ratios, mine, theirs;
    for (auto _ : state) {
        for (int round = 0; round < kLoadRounds; round++) {
            double load = 0, decode = 0;
            for (int turn = 0; turn < 2; turn++) {
                if ((turn == 0) == (round % 2 == 0)) {
                    const double start = ThreadCpuSeconds();
                    const int h = LoadSound(file, buffers, -1);
                    load = ThreadCpuSeconds() - start;
                    if (h == -1) return state.SkipWithError("LoadSound refused the file");
                    DeleteSoundHandle(h);
                } else {
                    const double start = ThreadCpuSeconds();
                    if (peer(file) == 0) return state.SkipWithError("the peer decoded nothing");
                    decode = ThreadCpuSeconds() - start;
                }
            }
            ratios.push_back(load / decode);
            mine.push_back(load);
            theirs.push_back(decode);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ratio = median(ratios);
    state.counters["ratio"] = ratio;
    state.counters["LoadSound_ms"] = median(mine) * 1e3;
    state.counters["peer_ms"] = median(theirs) * 1e3;
    std::printf("LoadSound(%s, %d buffer%s): %.2f ms CPU, %s %.2f ms; median ratio of %d rounds %.3f "
                "(goal %.2f: %s)\n",
                file, buffers, buffers == 1 ? "" : "s", median(mine) * 1e3, peerName, median(theirs) * 1e3, kLoadRounds,
                ratio, kLoadGoal, ratio <= kLoadGoal ? "met" : "NOT MET");
}

void BM_WholeLoad_Ogg_vs_Vorbisfile(benchmark::State &s) { WholeLoad(s, "music.ogg", VorbisfileDecode, "vorbisfile"); }
void BM_WholeLoad_Mp3_vs_Mpg123(benchmark::State &s) { WholeLoad(s, "music.mp3", Mpg123Decode, "libmpg123"); }
BENCHMARK(BM_WholeLoad_Ogg_vs_Vorbisfile)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeLoad_Mp3_vs_Mpg123)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// Files no reader takes: a 21 MB 32-bit float WAVE (a quiet tone, one minute of stereo) and
// 8 MB of zero bytes, in the scratch folder.
struct RefusedFiles {
    std::vector<uint8_t> floatWave, zeros;
    RefusedFiles() {
        floatWave = fixtures::QuietFloatWave(44100 * 60);
        zeros.assign(8u << 20, 0);
        if (!Scratch().current || !WriteScratchFile("float.wav", floatWave) || !WriteScratchFile("zeros.bin", zeros))
            abort();
    }
};

RefusedFiles &Refused() {
    static RefusedFiles files;
    return files;
}

// Reported as processor seconds per MB refused (the rate counter is taken over CPU time).
void CountRefused(benchmark::State &state, size_t bytes) {
    state.counters["cpu_s_per_MB"] = benchmark::Counter((double)state.iterations() * (double)bytes / (1 << 20),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The three loads of a sound, each refusing the file.
enum LOADMODE { LOAD_PLAIN, LOAD_MEMORY, LOAD_STREAM };

void Refuse(benchmark::State &state, LOADMODE mode, const char *name, const std::vector<uint8_t> &bytes) {
    if (!g_sound.device && InitializeSoundSystem() != 0) return state.SkipWithError("no sound system");
    SetSoundCreateType(mode == LOAD_STREAM ? SOUND_CREATE_STREAM : 0);
    for (auto _ : state) {
        const int h =
            mode == LOAD_MEMORY ? LoadSoundFromMemory(bytes.data(), (int)bytes.size(), 1, -1) : LoadSound(name, 1, -1);
        if (h != -1) return state.SkipWithError("accepted");
    }
    SetSoundCreateType(0);
    CountRefused(state, bytes.size());
}

void BM_Refuse_FloatWave21MB_Plain(benchmark::State &s) { Refuse(s, LOAD_PLAIN, "float.wav", Refused().floatWave); }
void BM_Refuse_FloatWave21MB_Memory(benchmark::State &s) { Refuse(s, LOAD_MEMORY, "float.wav", Refused().floatWave); }
void BM_Refuse_FloatWave21MB_Stream(benchmark::State &s) { Refuse(s, LOAD_STREAM, "float.wav", Refused().floatWave); }
void BM_Refuse_Zeros8MB_Plain(benchmark::State &s) { Refuse(s, LOAD_PLAIN, "zeros.bin", Refused().zeros); }
void BM_Refuse_Zeros8MB_Memory(benchmark::State &s) { Refuse(s, LOAD_MEMORY, "zeros.bin", Refused().zeros); }
void BM_Refuse_Zeros8MB_Stream(benchmark::State &s) { Refuse(s, LOAD_STREAM, "zeros.bin", Refused().zeros); }
BENCHMARK(BM_Refuse_FloatWave21MB_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refuse_FloatWave21MB_Memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refuse_FloatWave21MB_Stream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refuse_Zeros8MB_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refuse_Zeros8MB_Memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refuse_Zeros8MB_Stream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
