// The three loads of a sound (a plain load from a file, from memory, and a stream) agree on
// ordinary files: the PCM each puts in its buffer, its length, and where its play ends.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fixtures/ogg_fixture.h"
#include "fixtures/peak_memory.h"
#include "sound_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class LoadModes : public SoundTest {
public:
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_EQ(InitializeSoundSystem(), 0);
    }
    // The first `bytes` bytes of a handle's first buffer (a stream's ring).
    static Bytes BufferBytes(int h, DWORD bytes) {
        IDirectSoundBuffer *b = GetSoundRec(h)->buffers[0].buffer;
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (FAILED(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0))) return {};
        Bytes v(static_cast<uint8_t *>(p1), static_cast<uint8_t *>(p1) + n1);
        b->Unlock(p1, n1, p2, n2);
        return v;
    }
    static DWORD BufferSize(int h) {
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        GetSoundRec(h)->buffers[0].buffer->GetCaps(&caps);
        return caps.dwBufferBytes;
    }
    int LoadStream(const Bytes &image) {
        SetSoundCreateType(3);
        const int h = LoadSound(WriteFile("stream.snd", image).c_str(), 1, -1);
        SetSoundCreateType(0);
        return h;
    }
    // Both plain loads hold exactly `pcm`, or both refuse, and so does the stream; the stream
    // holds it at the start of its ring with silence after it, gives its length, and ends within
    // a 60th of a second of its end (rendered in 60ths, refilled after each).
    void ExpectLoadsAgree(const char *name, const Bytes &image, const Bytes &pcm, int rate) {
        SCOPED_TRACE(name);
        const int plain[2] = {LoadSound(WriteFile("plain.snd", image).c_str(), 1, -1),
                              LoadSoundFromMemory(image.data(), (int)image.size(), 1, -1)};
        for (int h : plain) {
            if (pcm.empty()) {
                EXPECT_EQ(h, -1);
                continue;
            }
            ASSERT_GE(h, 0);
            EXPECT_EQ(GetSoundRec(h)->format.nSamplesPerSec, (DWORD)rate);
            EXPECT_EQ(BufferSize(h), pcm.size());
            EXPECT_TRUE(BufferBytes(h, (DWORD)pcm.size()) == pcm);
            DeleteSoundHandle(h);
        }
        const int h = LoadStream(image);
        if (pcm.empty()) {
            EXPECT_EQ(h, -1);
            return;
        }
        ASSERT_GE(h, 0);
        const WAVEFORMATEX &f = GetSoundRec(h)->format;
        ASSERT_EQ(f.nSamplesPerSec, (DWORD)rate);
        EXPECT_EQ(GetStreamLengthTime(h), (int)(pcm.size() / f.nBlockAlign * 1000 / rate));
        ASSERT_LT(pcm.size(), 4 * f.nAvgBytesPerSec);  // the first fill holds it all
        const Bytes ring = BufferBytes(h, 4 * f.nAvgBytesPerSec);
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), ring.begin()));
        EXPECT_TRUE(std::all_of(ring.begin() + (long)pcm.size(), ring.end(),
                                [&](uint8_t b) { return b == (f.wBitsPerSample == 8 ? 127 : 0); }));
        ASSERT_EQ(PlaySoundHandle(h, SOUND_PLAY_BACKGROUND, 1), 0);
        // The mix runs at 44.1 kHz whatever the sound's rate.
        const int64_t frames = (int64_t)(pcm.size() / f.nBlockAlign) * 44100 / rate;
        int64_t ran = 0;
        while (ran < frames + 44100 * 10 && IsSoundHandlePlaying(h) == 1) {
            SoundTestRender(735);
            ran += 735;
            RefillStreamSounds();
        }
        ASSERT_EQ(IsSoundHandlePlaying(h), 0) << "still playing after " << ran << " frames";
        EXPECT_LE(ran, frames + 735 + 1);
        DeleteSoundHandle(h);
    }
};

Bytes AsBytes(const std::vector<int16_t> &pcm) {
    Bytes b(pcm.size() * 2);
    if (!pcm.empty()) memcpy(b.data(), pcm.data(), b.size());
    return b;
}

// A WAVE with an empty data chunk, and one written to a pipe, with and without data after its
// header: no data is refused by every load, a stream too; a piped WAVE's data runs to the end of
// the file.
TEST_F(LoadModes, EmptyAndPipedWaves) {
    const auto pcm = fixtures::Tone(22050, 2, 44100);
    const Bytes empty = fixtures::PcmWave({}, 2, 44100);
    ASSERT_EQ(empty.size(), 44u);
    ExpectLoadsAgree("empty data", empty, {}, 44100);
    ExpectLoadsAgree("piped, no data", fixtures::PipedWave(empty), {}, 44100);
    ExpectLoadsAgree("piped, half a second", fixtures::PipedWave(fixtures::PcmWave(pcm, 2, 44100)), AsBytes(pcm),
                     44100);
    // A data size of 0 in a finished file (its RIFF size told) is an empty data chunk.
    Bytes told = fixtures::PcmWave(pcm, 2, 44100);
    memset(told.data() + 40, 0, 4);
    ExpectLoadsAgree("data size 0, RIFF size told", told, {}, 44100);
}

// WAVE_FORMAT_EXTENSIBLE with a PCM sub-format (what writers store above 48 kHz) plays as the
// PCM it holds; other sub-formats and shapes no buffer holds stay refused by every load.
TEST_F(LoadModes, ExtensiblePcmWaves) {
    const Bytes stereo96k = AsBytes(fixtures::Tone(48000, 2, 96000));
    ExpectLoadsAgree("96 kHz 16-bit stereo", fixtures::ExtensibleWave(2, 96000, 16, 16, 1, stereo96k), stereo96k,
                     96000);
    Bytes bytes8(11025);
    for (size_t i = 0; i < bytes8.size(); i++) bytes8[i] = (uint8_t)(128 + 60 * std::sin(i * 0.05));
    ExpectLoadsAgree("22 kHz 8-bit mono", fixtures::ExtensibleWave(1, 22050, 8, 8, 1, bytes8), bytes8, 22050);
    const Bytes anyData(24000, 0x10);
    const std::pair<const char *, Bytes> refused[] = {
        {"float sub-format", fixtures::ExtensibleWave(2, 48000, 32, 32, 3, anyData)},
        {"24-bit", fixtures::ExtensibleWave(2, 96000, 24, 24, 1, anyData)},
        {"six channels", fixtures::ExtensibleWave(6, 48000, 16, 16, 1, anyData)},
        {"more valid bits than the container", fixtures::ExtensibleWave(2, 96000, 16, 20, 1, anyData)},
    };
    for (const auto &[name, image] : refused) {
        EXPECT_EQ(LoadSound(WriteFile("refused.wav", image).c_str(), 1, -1), -1) << name;
        EXPECT_EQ(LoadSoundFromMemory(image.data(), (int)image.size(), 1, -1), -1) << name;
        EXPECT_EQ(LoadStream(image), -1) << name;
    }
    EXPECT_EQ(g_sound.usedCount, 0);
}

// A stream of plain PCM holds its ring: two minutes of 44.1 kHz stereo (21 MB) loaded as a stream
// take a few MB of memory. Extensible PCM is the compressed-WAVE reader's, which holds the data
// whole as it does for every tag but the plain one: that stream loads and plays its length.
TEST_F(LoadModes, AStreamOfPlainPcmHoldsItsRingAndOneOfExtensiblePcmLoads) {
    const auto tone = fixtures::Tone(44100 * 120, 2, 44100);
    const std::pair<const char *, Bytes> files[] = {
        {"plain tag", fixtures::PcmWave(tone, 2, 44100)},
        {"extensible tag", fixtures::ExtensibleWave(2, 44100, 16, 16, 1, AsBytes(tone))},
    };
    for (const auto &[name, image] : files) {
        WriteFile("long.wav", image);
        peak::Use use;
        ASSERT_TRUE(peak::MeasureInChild(
            [] {
                SetSoundCreateType(3);
                const int h = LoadSound("long.wav", 1, -1);
                SetSoundCreateType(0);
                return h == -1 || GetStreamLengthTime(h) != 120000 ? -1 : 0;
            },
            &use));
        std::printf("  %s: %ld KB more address space, %ld KB more resident\n", name, use.addressKb, use.residentKb);
        EXPECT_EQ(use.result, 0) << name;
        if (image == files[0].second) {
            EXPECT_LT(use.addressKb, 8L * 1024) << name << ": the file is 21 MB, the ring 1 MB";
        }
    }
}

// One link of a chain, as its own Ogg Vorbis file (a serial of its own), and its PCM.
struct Link {
    Bytes ogg;
    std::vector<int16_t> pcm;
    int channels;
    Link(int seconds10, int channels, int rate, int serial) : channels(channels) {
        ogg = fixtures::EncodeOgg(fixtures::Tone(rate * seconds10 / 10, channels, rate, 300.0 + serial % 97, 9000.0),
                                  channels, rate, 0.3f, serial);
        pcm = fixtures::DecodeOggDirect(ogg);
    }
};

// A link's PCM as the first link's channels: mono spread to every channel, or channels averaged
// to mono.
std::vector<int16_t> AsChannels(const Link &l, int to) {
    if (l.channels == to) return l.pcm;
    std::vector<int16_t> v;
    const size_t frames = l.pcm.size() / l.channels;
    for (size_t i = 0; i < frames; i++) {
        if (l.channels == 1) {
            v.insert(v.end(), (size_t)to, l.pcm[i]);
        } else {
            int sum = 0;
            for (int k = 0; k < l.channels; k++) sum += l.pcm[i * l.channels + k];
            v.push_back((int16_t)(sum / l.channels));
        }
    }
    return v;
}

// A chained Ogg Vorbis file whose links differ: the sound has the first link's format, a later
// link of other channels is mixed to it, one of another rate ends the sound where it starts.
TEST_F(LoadModes, ChainedOggLinksOfOtherFormats) {
    const Link mono(15, 1, 44100, 11), stereo(15, 2, 44100, 12), slower(10, 2, 22050, 13), mono2(5, 1, 44100, 14),
        stereo2(5, 2, 44100, 15);
    struct Case {
        const char *name;
        std::vector<const Link *> links;
        size_t playing;  // links that play
    } cases[] = {
        {"mono then stereo", {&mono, &stereo}, 2},
        {"stereo then mono", {&stereo, &mono}, 2},
        {"mono, stereo, mono", {&mono, &stereo, &mono2}, 3},
        {"a rate change ends it", {&stereo, &slower, &stereo2}, 1},
    };
    for (const Case &c : cases) {
        Bytes chain;
        for (const Link *l : c.links) chain.insert(chain.end(), l->ogg.begin(), l->ogg.end());
        std::vector<int16_t> want;
        for (size_t i = 0; i < c.playing; i++) {
            const auto part = AsChannels(*c.links[i], c.links[0]->channels);
            want.insert(want.end(), part.begin(), part.end());
        }
        ExpectLoadsAgree(c.name, chain, AsBytes(want), 44100);
    }
}

Bytes Joined(std::initializer_list<const Bytes *> parts) {
    Bytes b;
    for (const Bytes *p : parts) b.insert(b.end(), p->begin(), p->end());
    return b;
}

std::vector<int16_t> JoinedPcm(std::initializer_list<const Link *> links) {
    std::vector<int16_t> v;
    for (const Link *l : links) v.insert(v.end(), l->pcm.begin(), l->pcm.end());
    return v;
}

// Copies of one file joined (cat x.ogg x.ogg: one serial number twice), and a chain whose third
// link reuses the first one's serial: every load plays each link whole, in order.
TEST_F(LoadModes, JoinedCopiesOfOneOggFilePlayWhole) {
    const Link x(7, 2, 44100, 31), other(4, 2, 44100, 32);
    const Link again(7, 2, 44100, 31);  // another copy of x: the same serial
    ASSERT_TRUE(again.ogg == x.ogg);
    ExpectLoadsAgree("x twice", Joined({&x.ogg, &x.ogg}), AsBytes(JoinedPcm({&x, &x})), 44100);
    ExpectLoadsAgree("x three times", Joined({&x.ogg, &x.ogg, &x.ogg}), AsBytes(JoinedPcm({&x, &x, &x})), 44100);
    ExpectLoadsAgree("x, another, x", Joined({&x.ogg, &other.ogg, &x.ogg}), AsBytes(JoinedPcm({&x, &other, &x})),
                     44100);
}

// A chain whose later link is damaged plays the links before it, in every load and every play:
// once, looped (the ring refilled across many passes), stopped and played on, and from the top.
// Damaged: a third link whose setup header's codebooks no decoder can be made from (once made a
// second time, after a loop had passed it, libvorbis divided by zero), and a second link whose
// last page claims 2^62 samples, as does the third's (their sum passes 63 bits).
TEST_F(LoadModes, DamagedLaterLinksEndTheChainWhereTheyStart) {
    const Link a(10, 2, 44100, 41), b(10, 2, 44100, 42), c(10, 2, 44100, 43);
    // Links of several pages of sound: vorbisfile takes a link's length from its last page's
    // position only when an earlier page tells where the link starts.
    const Link bLong(35, 2, 44100, 44), cLong(35, 2, 44100, 45);
    const Bytes broken = fixtures::WithBrokenCodebooks(c.ogg);
    ASSERT_FALSE(broken.empty());
    auto hugeLength = [](const Bytes &ogg) {
        std::vector<OggPageBytes> pages = SplitOggPages(ogg);
        EXPECT_GE(pages.size(), 4u);
        const int64_t granule = (int64_t)1 << 62;
        EXPECT_TRUE(ResealOggPage(pages.back(), &granule));
        return JoinOggPages(pages);
    };
    const Bytes bHuge = hugeLength(bLong.ogg), cHuge = hugeLength(cLong.ogg);
    const struct {
        const char *name;
        Bytes image;
        std::vector<int16_t> pcm;
    } cases[] = {
        {"third link's codebooks broken", Joined({&a.ogg, &b.ogg, &broken}), JoinedPcm({&a, &b})},
        {"later links 2^62 samples long", Joined({&a.ogg, &bHuge, &cHuge}), JoinedPcm({&a})},
    };
    for (const auto &k : cases) {
        ExpectLoadsAgree(k.name, k.image, AsBytes(k.pcm), 44100);
        SCOPED_TRACE(k.name);
        const int handles[3] = {LoadSound(WriteFile("plain.snd", k.image).c_str(), 1, -1),
                                LoadSoundFromMemory(k.image.data(), (int)k.image.size(), 1, -1), LoadStream(k.image)};
        for (int h : handles) {
            ASSERT_GE(h, 0);
            // Looped: five passes, each sample as decoded (the mix is 44.1 kHz stereo, as the sound).
            SoundTestStartCapture();
            ASSERT_EQ(PlaySoundHandle(h, SOUND_PLAY_LOOP, 1), 0);
            for (size_t ran = 0; ran < k.pcm.size() / 2 * 5; ran += 735) {
                SoundTestRender(735);
                RefillStreamSounds();
            }
            EXPECT_EQ(IsSoundHandlePlaying(h), 1);
            const auto looped = Captured();
            for (size_t i = 0; i < looped.size(); i++) ASSERT_EQ(looped[i], k.pcm[i % k.pcm.size()]) << "sample " << i;
            // Stopped, played on, then from the top once: it ends.
            ASSERT_EQ(StopSoundHandle(h), 0);
            EXPECT_EQ(IsSoundHandlePlaying(h), 0);
            ASSERT_EQ(PlaySoundHandle(h, SOUND_PLAY_LOOP, 0), 0);
            for (int i = 0; i < 60; i++) {
                SoundTestRender(735);
                RefillStreamSounds();
            }
            ASSERT_EQ(PlaySoundHandle(h, SOUND_PLAY_BACKGROUND, 1), 0);
            for (int i = 0; i < 600 && IsSoundHandlePlaying(h) == 1; i++) {
                SoundTestRender(735);
                RefillStreamSounds();
            }
            EXPECT_EQ(IsSoundHandlePlaying(h), 0);
            DeleteSoundHandle(h);
        }
    }
}

}  // namespace
