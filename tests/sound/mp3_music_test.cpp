// MP3 music of the settings people's files have, alone and inside a WAVE file, loads to the PCM
// libmpg123 gives for the file: as a plain sound from a file and from memory, and as a stream.
#include "fixtures/mp3_fixture.h"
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
            if (f.kind[0] == 'm')
                EXPECT_NEAR(GetStreamLengthTime(stream), decodedMs, 1152 * 1000 / s.rate + 1) << name;
            else
                EXPECT_GE(GetStreamLengthTime(stream), decodedMs) << name;
            for (int h : {plain, memory, stream}) DeleteSoundHandle(h);
        }
    }
    EXPECT_FALSE(LogHas("音声ファイルのＰＣＭへの変換に失敗しました"));
}

}  // namespace
