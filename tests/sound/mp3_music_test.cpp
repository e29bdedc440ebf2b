// MP3 music of the settings people's files have, alone and inside a WAVE file, loads to the PCM
// libmpg123 gives for the file: as a plain sound from a file and from memory, and as a stream.
#include <cmath>

#include "fixtures/mp3_fixture.h"
#include "fixtures/stderr_capture.h"
#include "sound_fixture.h"

namespace {

class Mp3Music : public SoundTest {
public:
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_EQ(InitializeSoundSystem(), 0);
    }
    // The samples of the handle's (first) buffer.
    static std::vector<int16_t> BufferSamples(int h) {
        SOUNDREC *rec = GetSoundRec(h);
        if (!rec || rec->bufferCount < 1) return {};
        IDirectSoundBuffer *b = rec->buffers[0].buffer;
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        b->GetCaps(&caps);
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (b->Lock(0, caps.dwBufferBytes, &p1, &n1, &p2, &n2, 0) != DS_OK) return {};
        std::vector<int16_t> v(n1 / 2);
        memcpy(v.data(), p1, v.size() * 2);
        b->Unlock(p1, n1, p2, n2);
        return v;
    }
};

TEST_F(Mp3Music, CommonSettingsLoadPlainFromMemoryAndAsAStream) {
    for (const fixtures::Mp3Setting &s : fixtures::CommonMp3Settings()) {
        const auto mp3 = fixtures::LameMp3(s, ::testing::TempDir());
        ASSERT_FALSE(mp3.empty()) << "lame did not run";
        const auto want = fixtures::DecodeMp3WithMpg123(mp3);
        ASSERT_GT(want.size(), (size_t)s.rate * 2 * 3 / 2);
        const struct {
            const char *kind;
            std::vector<uint8_t> bytes;
        } files[] = {{"mp3", mp3}, {"wav", fixtures::Mp3InWave(mp3, s)}};
        for (const auto &f : files) {
            const std::string name = std::to_string(s.kbps) + "k" + std::to_string(s.rate) + "." + f.kind;
            const std::string path = WriteFile(name, f.bytes);
            const int plain = LoadSound(path.c_str(), 3, -1);
            const int memory = LoadSoundFromMemory(f.bytes.data(), (int)f.bytes.size(), 1, -1);
            SetSoundCreateType(3);
            const int stream = LoadSound(path.c_str(), 1, -1);
            SetSoundCreateType(0);
            EXPECT_GE(plain, 0) << name;
            EXPECT_GE(memory, 0) << name;
            EXPECT_GE(stream, 0) << name;
            if (plain < 0 || memory < 0 || stream < 0) continue;
            EXPECT_EQ(GetSoundRec(plain)->bufferCount, 3) << name;
            EXPECT_EQ(GetSoundRec(plain)->format.nSamplesPerSec, (DWORD)s.rate) << name;
            EXPECT_TRUE(BufferSamples(plain) == want) << name;
            EXPECT_TRUE(BufferSamples(memory) == want) << name;
            // The stream's first fill holds the whole two seconds, then silence.
            const auto ring = BufferSamples(stream);
            ASSERT_GT(ring.size(), want.size()) << name;
            EXPECT_TRUE(std::equal(want.begin(), want.end(), ring.begin())) << name;
            EXPECT_TRUE(std::all_of(ring.begin() + (long)want.size(), ring.end(), [](int16_t v) { return v == 0; }))
                << name;
            // An MP3's frames are counted; a WAVE's length is the codec's bound for its data.
            const int decodedMs = (int)(want.size() / 2 * 1000 / s.rate);
            if (f.kind[0] == 'm') EXPECT_NEAR(GetStreamLengthTime(stream), decodedMs, 1152 * 1000 / s.rate + 1) << name;
            else EXPECT_GE(GetStreamLengthTime(stream), decodedMs) << name;
            for (int h : {plain, memory, stream}) DeleteSoundHandle(h);
        }
    }
    EXPECT_FALSE(LogHas("音声ファイルのＰＣＭへの変換に失敗しました"));
}

// Two MP3 files of different sample rates joined (cat a.mp3 b.mp3) play whole in every load: the
// first at its own rate, bit for bit, the second resampled to it; the length counts both, and
// nothing is printed on the terminal. (The second file's first frame, lame's tag frame, is
// decoded as a frame of silence: alone the decoder takes it for the tag it is.)
TEST_F(Mp3Music, FilesOfTwoRatesJoinedPlayWholeAtTheFirstRate) {
    const struct {
        fixtures::Mp3Setting first, second;
    } cases[] = {{{128, 44100}, {128, 32000}}, {{128, 44100}, {64, 22050}}, {{64, 22050}, {128, 48000}}};
    for (const auto &c : cases) {
        const std::string name = std::to_string(c.first.rate) + "+" + std::to_string(c.second.rate);
        const auto first = fixtures::LameMp3(c.first, ::testing::TempDir(), 1.0);
        const auto second = fixtures::LameMp3(c.second, ::testing::TempDir(), 1.0);
        ASSERT_FALSE(first.empty() || second.empty()) << "lame did not run";
        std::vector<uint8_t> joined = first;
        joined.insert(joined.end(), second.begin(), second.end());
        const auto firstPcm = fixtures::DecodeMp3WithMpg123(first);
        const auto secondPcm = fixtures::DecodeMp3WithMpg123(second);
        // The second file's frames at the first rate, and its tag frame.
        const int frameSamples = c.second.rate >= 32000 ? 1152 : 576;
        const size_t wantFrames =
            firstPcm.size() / 2 + (secondPcm.size() / 2 + frameSamples) * c.first.rate / c.second.rate;

        StderrCapture terminal;
        const std::string path = WriteFile("joined.mp3", joined);
        const int plain = LoadSound(path.c_str(), 1, -1);
        const int memory = LoadSoundFromMemory(joined.data(), (int)joined.size(), 1, -1);
        SetSoundCreateType(3);
        const int stream = LoadSound(path.c_str(), 1, -1);
        SetSoundCreateType(0);
        ASSERT_TRUE(plain >= 0 && memory >= 0 && stream >= 0) << name;
        const auto got = BufferSamples(plain);
        EXPECT_EQ(terminal.Take(), "") << name;
        EXPECT_EQ(GetSoundRec(plain)->format.nSamplesPerSec, (DWORD)c.first.rate) << name;
        EXPECT_NEAR((double)got.size() / 2, (double)wantFrames, 2.0) << name;
        ASSERT_GT(got.size(), firstPcm.size()) << name;
        EXPECT_TRUE(std::equal(firstPcm.begin(), firstPcm.end(), got.begin())) << name;
        // The second file's tone goes on to the end (a second without it would be silence).
        for (size_t from = firstPcm.size() + 4096; from + 4096 < got.size(); from += 4096) {
            double power = 0;
            for (size_t i = from; i < from + 4096; i++) power += (double)got[i] * got[i];
            ASSERT_GT(std::sqrt(power / 4096), 1000.0) << name << " at sample " << from;
        }
        EXPECT_TRUE(BufferSamples(memory) == got) << name;
        const auto ring = BufferSamples(stream);
        ASSERT_GT(ring.size(), got.size()) << name;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), ring.begin())) << name;
        // The frames counted (the first file's tag frame too, which the decoder passes over).
        const int firstFrameMs = (c.first.rate >= 32000 ? 1152 : 576) * 1000 / c.first.rate;
        EXPECT_NEAR(GetStreamLengthTime(stream), (double)wantFrames * 1000 / c.first.rate + firstFrameMs, 2.0) << name;
        for (int h : {plain, memory, stream}) DeleteSoundHandle(h);
    }
}

}  // namespace
