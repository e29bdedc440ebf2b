// The DirectSound stand-in: device set-up, buffer rules, the ring lock, duplicates and the mixer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fixtures/sound_fixtures.h"
#include "platform/dsound/dsound.h"
#include "platform/com/com.h"
#include "platform/testing/sound.h"
#include "fixtures/pcm_format.h"

namespace {

// Every test gets a DirectSound object at priority level. TearDown releases each buffer that Make
// or a test recorded, then requires the counts of buffers, shared sample blocks and devices to be
// back at zero.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundTestReset();
        ASSERT_EQ(
            CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound, reinterpret_cast<void **>(&ds)),
            S_OK);
        ASSERT_EQ(ds->Initialize(nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        for (IDirectSoundBuffer *b : made) b->Release();
        if (ds) ds->Release();
        EXPECT_EQ(SoundTestLiveBuffers(), 0);
        EXPECT_EQ(SoundTestSampleBlocks(), 0);
        EXPECT_EQ(SoundTestLiveDevices(), 0);
    }
    // The default flags 0x80E2 are the set the scripted-failure test refuses later. A refused
    // description returns null and is not recorded, so TearDown releases only buffers that exist.
    IDirectSoundBuffer *Make(const WAVEFORMATEX &f, DWORD bytes, DWORD flags = 0x80E2) {
        WAVEFORMATEX fmt = f;
        DSBUFFERDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = flags;
        d.dwBufferBytes = bytes;
        d.lpwfxFormat = &fmt;
        IDirectSoundBuffer *b = nullptr;
        if (ds->CreateSoundBuffer(&d, &b, nullptr) != DS_OK) return nullptr;
        made.push_back(b);
        return b;
    }
    // A lock from 0 can come back in two parts, so the source is split at n1 and the second part
    // is copied only when it is non-empty.
    static void Fill(IDirectSoundBuffer *b, const void *src, DWORD bytes) {
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        memcpy(p1, src, n1);
        if (n2) memcpy(p2, static_cast<const uint8_t *>(src) + n1, n2);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }
    // SoundTestCaptured reports n stereo frames, so the copy takes 2 * n interleaved samples.
    static std::vector<int16_t> Captured() {
        size_t n;
        const int16_t *p = SoundTestCaptured(&n);
        return std::vector<int16_t>(p, p + 2 * n);
    }
    IDirectSound *ds = nullptr;
    std::vector<IDirectSoundBuffer *> made;
};

TEST_F(DirectSoundTest, PrimaryBufferTakesItsFormatAndRefusesSecondaryRules) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer *primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    made.push_back(primary);
    WAVEFORMATEX f = PcmFormat(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    WAVEFORMATEX got{};
    ASSERT_TRUE(SoundTestPrimaryFormat(&got));
    EXPECT_EQ(got.nSamplesPerSec, 22050u);
    // The primary buffer takes a format but refuses Play and Lock, which are for secondary buffers
    // only.
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
    void *p1;
    DWORD n1;
    EXPECT_NE(primary->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DS_OK);

    DSCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(ds->GetCaps(&caps), DS_OK);
    EXPECT_TRUE(caps.dwFlags & DSCAPS_PRIMARY16BIT);
    DSCAPS narrow{};
    // SoundTestSetCaps replaces the whole caps block. Its zeroed flags therefore come back as 0,
    // alongside the one rate that was set.
    narrow.dwMaxSecondarySampleRate = 22050;
    SoundTestSetCaps(&narrow);
    ASSERT_EQ(ds->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 22050u);
    EXPECT_EQ(caps.dwFlags, 0u);
}

// The refused cases are a size of 3 (not a whole 4-byte frame), a size of 0x10000000, 3 channels,
// 24 or 32 bits, and a 50 Hz rate. The accepted cases include a 4-byte 8-bit mono buffer.
TEST_F(DirectSoundTest, SecondaryBuffersFollowTheSizeAndFormatRules) {
    struct Case {
        WAVEFORMATEX f;
        DWORD bytes;
        bool ok;
    } cases[] = {
        {PcmFormat(2, 44100, 16), 400, true},  {PcmFormat(1, 8000, 8), 4, true},
        {PcmFormat(2, 44100, 16), 3, false},   {PcmFormat(2, 44100, 16), 0x10000000u, false},
        {PcmFormat(3, 44100, 16), 600, false}, {PcmFormat(2, 44100, 24), 600, false},
        {PcmFormat(2, 44100, 32), 800, false}, {PcmFormat(2, 50, 16), 400, false},
    };
    for (const Case &c : cases) {
        IDirectSoundBuffer *b = Make(c.f, c.bytes);
        EXPECT_EQ(b != nullptr, c.ok) << c.f.nChannels << "ch " << c.f.wBitsPerSample << "bit " << c.bytes;
    }
    // New buffers are silent.
    IDirectSoundBuffer *b = Make(PcmFormat(2, 44100, 16), 400);
    void *p1, *p2;
    DWORD n1, n2;
    // DSBLOCK_ENTIREBUFFER ignores the size of 0 and returns all 400 bytes as one part.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1, 400u);
    EXPECT_EQ(n2, 0u);
    std::vector<uint8_t> zero(400, 0);
    EXPECT_EQ(memcmp(p1, zero.data(), 400), 0);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // A control the flags do not ask for is unavailable.
    IDirectSoundBuffer *plain = Make(PcmFormat(2, 44100, 16), 400, DSBCAPS_STATIC);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, LockSplitsAtTheRingEndAndUnlockStoresBoth) {
    IDirectSoundBuffer *b = Make(PcmFormat(1, 44100, 16), 100);
    void *p1, *p2;
    DWORD n1, n2;
    // On a 100-byte ring, 40 bytes from 80 split into 20 bytes up to the end and 20 bytes from the
    // start. Unlock stores both parts at those places.
    ASSERT_EQ(b->Lock(80, 40, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 20u);
    memset(p1, 0x11, n1);
    memset(p2, 0x22, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    const uint8_t *q = static_cast<uint8_t *>(p1);
    EXPECT_EQ(q[0], 0x22);
    EXPECT_EQ(q[19], 0x22);
    EXPECT_EQ(q[20], 0);
    EXPECT_EQ(q[79], 0);
    EXPECT_EQ(q[80], 0x11);
    EXPECT_EQ(q[99], 0x11);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // Both a size past the ring and an offset equal to its length are refused. So is an Unlock
    // with a pointer that no Lock handed out.
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(100, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(&n1, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

// A lock hands out the memory itself while no voice plays it (a sound being loaded), and a staging
// copy while one does: a duplicate that plays goes on hearing the old samples until the Unlock.
TEST_F(DirectSoundTest, ALockOfMemoryAVoicePlaysIsHeardOnlyAtItsUnlock) {
    IDirectSoundBuffer *a = Make(PcmFormat(1, 44100, 16), 800);
    IDirectSoundBuffer *dup = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(a, &dup), DS_OK);
    made.push_back(dup);
    void *p1, *p2, *q1, *q2;
    DWORD n1, n2, m1, m2;
    ASSERT_EQ(a->Lock(0, 800, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(dup->Lock(0, 800, &q1, &m1, &q2, &m2, 0), DS_OK);
    // While no voice plays, a buffer and its duplicate lock the same memory directly.
    EXPECT_EQ(p1, q1) << "neither plays: both hand out the one memory";
    std::vector<int16_t> old(400, 1000), fresh(400, -2000);
    memcpy(p1, old.data(), 800);
    ASSERT_EQ(dup->Unlock(q1, m1, q2, m2), DS_OK);
    ASSERT_EQ(a->Unlock(p1, n1, p2, n2), DS_OK);

    // Once the duplicate plays, the original's lock gets a staging copy. The 100 frames rendered
    // while it is held (200 samples) still carry 1000, and the 100 after Unlock carry -2000.
    ASSERT_EQ(dup->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(a->Lock(0, 800, &p1, &n1, &p2, &n2, 0), DS_OK);
    memcpy(p1, fresh.data(), 800);
    SoundTestStartCapture();
    SoundTestRender(100);
    ASSERT_EQ(a->Unlock(p1, n1, p2, n2), DS_OK);
    SoundTestRender(100);
    const std::vector<int16_t> heard = Captured();
    ASSERT_EQ(heard.size(), 400u);
    for (size_t i = 0; i < 200; i++) ASSERT_GT(heard[i], 0) << "the old samples while the lock is held, " << i;
    for (size_t i = 200; i < 400; i++) ASSERT_LT(heard[i], 0) << "the new ones from the unlock on, " << i;
}

TEST_F(DirectSoundTest, DuplicatesShareTheSamplesButPlayOnTheirOwn) {
    // The tone is 1000 stereo frames, 4000 bytes. Rendering 1200 frames through the non-looping
    // duplicate gives the tone and then 200 frames of silence. It is bit-exact because the
    // duplicate's volume was set back to 0.
    auto tone = fixtures::Tone(1000, 2, 44100);
    IDirectSoundBuffer *a = Make(PcmFormat(2, 44100, 16), 4000);
    ASSERT_EQ(a->SetVolume(-300), DS_OK);
    IDirectSoundBuffer *dup = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(a, &dup), DS_OK);
    made.push_back(dup);
    EXPECT_EQ(SoundTestSampleBlocks(), 1);
    LONG v = 0;
    EXPECT_EQ(dup->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -300);
    ASSERT_EQ(dup->SetVolume(0), DS_OK);
    Fill(a, tone.data(), 4000);  // written through the first, heard through the duplicate
    SoundTestStartCapture();
    ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
    SoundTestRender(1200);
    EXPECT_EQ(Captured(), [&] {
        auto want = tone;
        want.resize(2400, 0);
        return want;
    }());
    DWORD s = 9;
    EXPECT_EQ(a->GetStatus(&s), DS_OK);
    // Only the duplicate was played, so the original's status stays 0.
    EXPECT_EQ(s, 0u);
    // The memory lives until the last sharer goes.
    a->Release();
    // a was recorded first, so erasing the front keeps TearDown from releasing it twice. The block
    // count stays 1 because the duplicate still holds the samples.
    made.erase(made.begin());
    EXPECT_EQ(SoundTestSampleBlocks(), 1);
}

TEST_F(DirectSoundTest, MixerPlaysToTheEndOrLoopsAndMovesTheCursor) {
    auto tone = fixtures::Tone(100, 2, 44100);
    IDirectSoundBuffer *b = Make(PcmFormat(2, 44100, 16), 400);
    Fill(b, tone.data(), 400);
    SoundTestStartCapture();
    // 160 bytes is stereo 16-bit frame 40. Rendering 30 frames moves the play cursor 120 bytes to
    // 280. The next render plays the remaining 30 frames and stops. The capture is 130 frames:
    // frames 40..99 of the tone, then silence. A stop at the end puts the cursor back at 0.
    ASSERT_EQ(b->SetCurrentPosition(160), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    SoundTestRender(30);
    DWORD play = 0, write = 0, status = 0;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 160u + 120u);
    SoundTestRender(100);
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);  // stopped at the end
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    auto got = Captured();
    ASSERT_EQ(got.size(), 260u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 120, tone.begin() + 80));
    EXPECT_TRUE(std::all_of(got.begin() + 120, got.end(), [](int16_t v) { return v == 0; }));

    SoundTestStartCapture();
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    SoundTestRender(250);
    got = Captured();
    // Looping 250 frames wraps the 100-frame tone, so left sample i is tone frame i % 100. Stop
    // keeps the cursor at 250 % 100 = 50 frames, which is 200 bytes.
    for (int i = 0; i < 250; i++) ASSERT_EQ(got[2 * i], tone[2 * (i % 100)]) << i;
    EXPECT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 200u);  // kept by Stop
}

TEST_F(DirectSoundTest, MixerAppliesVolumePanRateAndSampleForms) {
    std::vector<int16_t> loud(200, 16000);  // 100 stereo frames of a constant level
    IDirectSoundBuffer *a = Make(PcmFormat(2, 44100, 16), 400);
    Fill(a, loud.data(), 400);
    ASSERT_EQ(a->SetVolume(-600), DS_OK);  // about half
    ASSERT_EQ(a->SetPan(2000), DS_OK);     // left a further 10 dB down
    SoundTestStartCapture();
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    SoundTestRender(10);
    auto got = Captured();
    // Volume and pan are in hundredths of a dB. The right channel gets 10^(-600/2000), about
    // 0.501, so about 8018. The left channel drops another 2000, giving 10^(-2600/2000), about
    // 0.050, so about 802.
    EXPECT_NEAR(got[1], 16000 * std::pow(10.0, -600 / 2000.0), 1.0);
    EXPECT_NEAR(got[0], 16000 * std::pow(10.0, -2600 / 2000.0), 1.0);
    a->Stop();

    // 8-bit mono at 22,050 Hz: each sample lasts two output frames, on both sides.
    uint8_t ramp[50];
    // 8-bit samples are unsigned around 128, so sample 128 + i becomes i * 256. At half the output
    // rate, frame 2 holds sample 1 (256), and frame 1 is interpolated to 128.
    for (int i = 0; i < 50; i++) ramp[i] = (uint8_t)(128 + i);
    IDirectSoundBuffer *b = Make(PcmFormat(1, 22050, 8), 50);
    Fill(b, ramp, 50);
    SoundTestStartCapture();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    SoundTestRender(100);
    got = Captured();
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[2 * 2], 256);
    EXPECT_EQ(got[2 * 2 + 1], 256);
    EXPECT_EQ(got[2 * 1], 128);  // halfway between two samples
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Played at twice its rate it runs at one sample a frame.
    ASSERT_EQ(b->SetFrequency(44100), DS_OK);
    SoundTestStartCapture();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    SoundTestRender(60);
    got = Captured();
    EXPECT_EQ(got[2 * 49], 49 * 256);
    EXPECT_EQ(got[2 * 50], 0);
}

// This fake time source is handed to SoundTestSetClock. From the test below, 500000 units is half
// a second.
ULONGLONG g_fakeNow = 0;
ULONGLONG FakeNow() { return g_fakeNow; }

TEST_F(DirectSoundTest, ClockedSinkMovesCursorsWithTime) {
    IDirectSoundBuffer *b = Make(PcmFormat(2, 44100, 16), 176400);
    g_fakeNow = 5000000;
    SoundTestSetClock(FakeNow);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    g_fakeNow += 500000;  // half a second
    DWORD play = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    // Half a second is 22050 frames at 4 bytes each. Another 0.75 s brings the total to 55125
    // frames. The 176400-byte buffer holds 44100 frames, so the cursor wraps to frame 11025.
    EXPECT_EQ(play, 22050u * 4);
    g_fakeNow += 750000;
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, (55125u - 44100u) * 4);  // wrapped past one second
}

TEST_F(DirectSoundTest, ScriptedFailures) {
    // SoundTestFailAfter(kind, n) lets n calls of that kind succeed and fails the next. The failed
    // duplicate leaves its out pointer null.
    SoundTestFailAfter(SOUNDFAIL_DUPLICATE, 1);
    IDirectSoundBuffer *a = Make(PcmFormat(2, 44100, 16), 400);
    IDirectSoundBuffer *d1 = nullptr, *d2 = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(a, &d1), DS_OK);
    made.push_back(d1);
    EXPECT_NE(ds->DuplicateSoundBuffer(a, &d2), DS_OK);
    EXPECT_EQ(d2, nullptr);
    // Refusing the 0x80E2 flag set makes Make fail with it while 0xC2 still works.
    // SoundTestLastBufferFlags reports 0xC2, the flags of that last request.
    SoundTestRefuseBufferFlags(0x80E2);
    EXPECT_EQ(Make(PcmFormat(2, 44100, 16), 400, 0x80E2), nullptr);
    EXPECT_NE(Make(PcmFormat(2, 44100, 16), 400, 0xC2), nullptr);
    EXPECT_EQ(SoundTestLastBufferFlags(), 0xC2u);
    SoundTestFailAfter(SOUNDFAIL_GETSTATUS, 0);
    DWORD s;
    EXPECT_NE(a->GetStatus(&s), DS_OK);

    SoundTestFailAfter(SOUNDFAIL_CREATE, 0);
    void *p = &s;
    // p starts non-null, so the check shows that a failed creation clears the out pointer.
    EXPECT_NE(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound, &p), S_OK);
    EXPECT_EQ(p, nullptr);
}

TEST_F(DirectSoundTest, CaptureWritesAWaveFile) {
    auto tone = fixtures::Tone(100, 2, 44100);
    IDirectSoundBuffer *b = Make(PcmFormat(2, 44100, 16), 400);
    Fill(b, tone.data(), 400);
    SoundTestStartCapture();
    b->Play(0, 0, 0);
    SoundTestRender(100);
    // The process id in the file name keeps separate test processes from writing the same temp
    // file.
    std::string path = ::testing::TempDir() + "/mix_capture_" + std::to_string(getpid()) + ".wav";
    ASSERT_TRUE(SoundTestWriteWave(path.c_str()));
    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(1000);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    // The 100 rendered frames are exactly the 400-byte buffer. The file must therefore equal
    // PcmWave of the tone, and it fits within the 1000 bytes read.
    EXPECT_EQ(bytes, fixtures::PcmWave(tone, 2, 44100));
}

}  // namespace
