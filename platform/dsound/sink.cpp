// Where the mix goes: the host's output when one is connected, else the headless sink, which
// renders on demand (tests) or up to its clock, and can keep what it rendered.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "platform/dsound/mixer.h"
#include "platform/dsound/output.h"
#include "platform/testing/sound.h"

namespace {

// The performance counter, so that the sink follows the kernel's fake clock in tests too.
ULONGLONG CounterMicroseconds() {
    // Returns 0 when the frequency cannot be read or is not positive, and also when the counter
    // itself cannot be read. The product is taken in 128 bits so that counter × 1,000,000 cannot
    // overflow before the division; for example, a count of 3×10^12 at 10^7 ticks a second gives
    // 300,000,000 µs.
    LARGE_INTEGER f, c;
    if (!QueryPerformanceFrequency(&f) || f.QuadPart <= 0 || !QueryPerformanceCounter(&c)) return 0;
    return (ULONGLONG)((unsigned __int128)c.QuadPart * 1000000u / (ULONGLONG)f.QuadPart);
}

// wanted is the output chosen by SetSoundOutput, and active is the one actually opened and
// pulling. While active is set, SoundCatchUp renders nothing. clockBase and framesRendered record
// how far the headless clock has been rendered, and acc is the mix buffer that every render
// reuses.
struct SOUNDSINK {
    std::mutex lock;
    std::vector<SOUND_VOICE *> voices;
    const SOUND_OUTPUT *wanted = nullptr;
    const SOUND_OUTPUT *active = nullptr;
    int devices = 0;
    ULONGLONG (*clock)() = CounterMicroseconds;
    bool clockStarted = false;
    ULONGLONG clockBase = 0;
    uint64_t framesRendered = 0;
    bool capturing = false;
    std::vector<int16_t> capture;
    std::vector<float> acc;
};

SOUNDSINK &Sink() {
    static SOUNDSINK sink;
    return sink;
}

// Lock held.
void Render(int16_t *out, uint32_t frames) {
    SOUNDSINK &s = Sink();
    // MixVoices adds into acc, so it is cleared first, with two floats a frame for stereo.
    s.acc.assign((size_t)frames * 2, 0.0f);
    MixVoices(s.voices.data(), s.voices.size(), s.acc.data(), frames);
    MixToSamples(s.acc.data(), out, (size_t)frames * 2);
}

// Lock held.
void RenderToSink(uint64_t frames) {
    SOUNDSINK &s = Sink();
    // Renders in blocks of at most 4,096 stereo frames on the stack, so any count of frames needs
    // no allocation.
    int16_t block[2 * 4096];
    while (frames > 0) {
        uint32_t n = (uint32_t)std::min<uint64_t>(frames, 4096);
        bool anyPlaying = false;
        for (SOUND_VOICE *v : s.voices) anyPlaying |= v->playing;
        // With no voice playing and no capture running, the block is not rendered but its frames
        // still count as done. While capturing, silence is rendered too, so the capture keeps the
        // clock's length.
        if (anyPlaying || s.capturing) { Render(block, n); }
        if (s.capturing) s.capture.insert(s.capture.end(), block, block + 2 * n);
        frames -= n;
    }
}

// The host output's callback runs on the output's own thread, so it takes the lock itself.
void Pull(int16_t *frames, uint32_t count) {
    std::lock_guard<std::mutex> g(Sink().lock);
    Render(frames, count);
}

}  // namespace

std::mutex &SoundMixLock() { return Sink().lock; }

void SoundAddVoice(SOUND_VOICE *voice) { Sink().voices.push_back(voice); }

// Removes every entry of that voice; a voice that is not in the list changes nothing.
void SoundRemoveVoice(SOUND_VOICE *voice) {
    auto &v = Sink().voices;
    v.erase(std::remove(v.begin(), v.end(), voice), v.end());
}

// Samples are matched by the address of the shared memory, so a duplicate's voice counts for the
// buffer it came from.
bool SoundDataPlaying(const SampleBytes *data) {
    for (const SOUND_VOICE *v : Sink().voices)
        if (v->playing && v->data.get() == data) return true;
    return false;
}

void SoundCatchUp() {
    SOUNDSINK &s = Sink();
    // A null clock, left by SoundSinkTestReset, also makes this do nothing.
    if (s.active || !s.clock) return;
    ULONGLONG now = s.clock();
    // On the first call, or when the clock runs backwards, the clock is rebased and nothing is
    // rendered.
    if (!s.clockStarted || now < s.clockBase) {
        s.clockStarted = true;
        s.clockBase = now;
        s.framesRendered = 0;
        return;
    }
    // due is counted from clockBase each time, so rounding down never adds up across calls:
    // 250,000 µs after the base, a quarter of SOUND_OUTPUT_RATE frames are due.
    uint64_t due = (uint64_t)((now - s.clockBase) * SOUND_OUTPUT_RATE / 1000000);
    if (due > s.framesRendered) {
        RenderToSink(due - s.framesRendered);
        s.framesRendered = due;
    }
}

void SoundDeviceOpened() {
    SOUNDSINK &s = Sink();
    const SOUND_OUTPUT *out = nullptr;
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Only the device that takes the count from 0 to 1 goes on.
        if (++s.devices != 1) return;
        // A new device starts its own time: what an earlier one rendered is not owed again.
        s.clockStarted = false;
        if (!s.wanted) return;
        out = s.wanted;
    }
    // Opened outside the lock: the output's thread takes it to pull.
    if (out->open(Pull) == 0) {
        std::lock_guard<std::mutex> g(s.lock);
        s.active = out;
    }
}

void SoundDeviceClosed() {
    SOUNDSINK &s = Sink();
    const SOUND_OUTPUT *out = nullptr;
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Only the last device to close goes on. active is cleared under the lock, so SoundCatchUp
        // falls back to headless, and close runs outside the lock because the output's thread
        // takes it to pull.
        if (--s.devices != 0) return;
        out = s.active;
        s.active = nullptr;
    }
    if (out) out->close();
}

void SetSoundOutput(const SOUND_OUTPUT *output) {
    std::lock_guard<std::mutex> g(Sink().lock);
    Sink().wanted = output;
}

const char *CurrentSoundOutputName() {
    std::lock_guard<std::mutex> g(Sink().lock);
    return Sink().active ? Sink().active->name : "headless";
}

void SoundTestSetClock(ULONGLONG (*microseconds)()) {
    std::lock_guard<std::mutex> g(Sink().lock);
    Sink().clock = microseconds;
    // The next SoundCatchUp then rebases on the new clock.
    Sink().clockStarted = false;
}

void SoundTestRender(DWORD frames) {
    std::lock_guard<std::mutex> g(Sink().lock);
    // Renders regardless of the clock and leaves framesRendered unchanged.
    RenderToSink(frames);
}

void SoundTestStartCapture() {
    std::lock_guard<std::mutex> g(Sink().lock);
    Sink().capturing = true;
    Sink().capture.clear();
}

void SoundTestStopCapture() {
    std::lock_guard<std::mutex> g(Sink().lock);
    Sink().capturing = false;
}

const int16_t *SoundTestCaptured(size_t *frames) {
    std::lock_guard<std::mutex> g(Sink().lock);
    // Stereo pairs: two samples make a frame.
    if (frames) *frames = Sink().capture.size() / 2;
    return Sink().capture.data();
}

BOOL SoundTestWriteWave(const char *hostPath) {
    std::lock_guard<std::mutex> g(Sink().lock);
    const std::vector<int16_t> &c = Sink().capture;
    FILE *f = fopen(hostPath, "wb");
    if (!f) return FALSE;
    auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
    // There are two bytes per 16-bit sample. RIFF's size is the 36 bytes of header after it plus
    // the data, and the fmt chunk is 16 bytes: 2 channels, a block of 4 bytes and a byte rate of 4
    // a frame. The integers are written in host byte order.
    uint32_t bytes = (uint32_t)(c.size() * 2);
    fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(WAVE_FORMAT_PCM);
    u16(2);
    u32(SOUND_OUTPUT_RATE);
    u32(SOUND_OUTPUT_RATE * 4);
    u16(4);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(bytes);
    bool ok = fwrite(c.data(), 2, c.size(), f) == c.size();
    return fclose(f) == 0 && ok;
}

// Part of SoundTestReset: the sink's share.
void SoundSinkTestReset() {
    std::lock_guard<std::mutex> g(Sink().lock);
    // Voices are left as they are. With no clock, only SoundTestRender renders until
    // SoundTestSetClock sets a clock again.
    Sink().clock = nullptr;
    Sink().clockStarted = false;
    Sink().capturing = false;
    Sink().capture.clear();
}
