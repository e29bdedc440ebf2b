// Damaged movie files of every kind, and of odd picture sizes, through the whole road
// (LoadGraphFile, playing, closing): files cut short, bytes flipped, huge sizes written into the
// headers. Each is refused with the movie layer's lines or plays as far as it decodes; none
// crashes, hangs at close, leaves a thread, writes past a picture or asks for a gigabyte (the
// sanitizer builds run this too).
#include "tests/movie/movie_file_fixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>  // the clock of std::chrono, without <chrono>'s literals

#include "fixtures/peak_memory.h"
#include "platform/dshow/av_library.h"
#include "platform/testing/sound.h"

namespace {

struct Damaged {
    std::string name;
    std::vector<uint8_t> bytes;
};

void Replace(std::vector<uint8_t> &bytes, const std::vector<uint8_t> &from, const std::vector<uint8_t> &to) {
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end();)
        at = std::copy(to.begin(), to.end(), at);
}

// The 160 x 120 of a fixture made huge wherever a header of these kinds writes it: 32-bit pairs
// (AVI and ASF headers, bitmap headers), 16-bit big-endian pairs and 16.16 sizes (MP4 sample
// entries and track headers), a JPEG frame header (height first) and an MPEG-1 sequence header.
std::vector<uint8_t> HugeSizes(std::vector<uint8_t> b) {
    Replace(b, {160, 0, 0, 0, 120, 0, 0, 0}, {0x40, 0x9C, 0, 0, 0x30, 0x75, 0, 0});
    Replace(b, {0, 160, 0, 120}, {0xFF, 0xF0, 0xFF, 0xF0});
    Replace(b, {0, 160, 0, 0, 0, 120, 0, 0}, {0x7F, 0xFF, 0, 0, 0x7F, 0xFF, 0, 0});
    Replace(b, {0xFF, 0xC0, 0, 17, 8, 0, 120, 0, 160}, {0xFF, 0xC0, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF});
    Replace(b, {0, 0, 1, 0xB3, 0x0A, 0x00, 0x78}, {0, 0, 1, 0xB3, 0xFF, 0xFF, 0xFF});
    return b;
}

std::vector<Damaged> Corpus(const std::vector<uint8_t> &file) {
    std::vector<Damaged> out;
    for (size_t keep : {file.size() / 2, file.size() / 8, (size_t)300})
        out.push_back(
            {"cut to " + std::to_string(keep) + " bytes", std::vector<uint8_t>(file.begin(), file.begin() + keep)});
    for (uint32_t seed : {1u, 2u, 3u}) {
        // Flips spread over the file, and a few more in its first two kilobytes (the headers).
        std::vector<uint8_t> b = file;
        uint32_t r = seed * 2654435761u;
        for (int i = 0; i < 40; i++) {
            r = r * 1664525u + 1013904223u;
            const size_t at = i < 10 ? 16 + r % 2048 : 16 + r % (b.size() - 16);
            b[at] ^= (uint8_t)(1 + (r >> 24) % 255);
        }
        out.push_back({"flipped bytes, seed " + std::to_string(seed), b});
    }
    out.push_back({"huge sizes in the headers", HugeSizes(file)});
    return out;
}

// A call of FFmpeg's that the stand-in makes through its table, counted: the work asked of the
// decoder and the resampler, whichever thread asks. Put back by the test's end.
template <int Call, class F> struct Counted;
template <int Call, class R, class... A> struct Counted<Call, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    static inline std::atomic<long> calls{0};
    static R Through(A... a) {
        calls++;
        return real(a...);
    }
    static void Install(R (*&slot)(A...)) {
        real = slot;
        calls = 0;
        slot = Through;
    }
};
using ResamplerBuilds = Counted<0, decltype(AVLIBRARY::swr_alloc_set_opts2)>;
using Conversions = Counted<1, decltype(AVLIBRARY::swr_convert)>;
using PacketsRead = Counted<2, decltype(AVLIBRARY::av_read_frame)>;

class CountedCalls {
public:
    CountedCalls() : real_(g_av) {
        ResamplerBuilds::Install(g_av.swr_alloc_set_opts2);
        Conversions::Install(g_av.swr_convert);
        PacketsRead::Install(g_av.av_read_frame);
    }
    ~CountedCalls() { g_av = real_; }

private:
    AVLIBRARY real_;
};

// Each kind, and Motion JPEG in AVI at picture sizes whose rows end inside the colour converter's
// blocks of pixels.
std::vector<movies::FileKind> KindsAndOddWidths() {
    std::vector<movies::FileKind> kinds = movies::FileKinds();
    for (const auto &[w, h] : {std::pair{2, 2}, {10, 4}, {200, 150}, {1918, 8}}) {
        movies::FileKind k = kinds[0];
        k.spec.width = w;
        k.spec.height = h;
        kinds.push_back(k);
    }
    return kinds;
}

TEST_F(MovieFileTest, DamagedFilesAreRefusedOrPlayAsFarAsTheyDecode) {
    // The peak since the reset: the process's own, from earlier tests, would hide a growth.
    peak::ResetResidentPeak();
    const long residentBefore = peak::StatusKb("VmRSS");
    int refused = 0, played = 0;
    for (const movies::FileKind &k : KindsAndOddWidths()) {
        if (!WriteKind(k)) continue;
        const std::vector<uint8_t> &file = movies::EncodedMovie(k.spec);
        for (const Damaged &d : Corpus(file)) {
            const std::string name =
                std::string(k.name) + " " + std::to_string(k.spec.width) + " x " + std::to_string(k.spec.height);
            SCOPED_TRACE(name + ": " + d.name);
            WriteFile(k.file, d.bytes);
            const int graph = LoadMovie(k.file);  // the log starts anew
            const ULONGLONG base = base_;
            std::printf("  %s, %s: %s\n", name.c_str(), d.name.c_str(), graph == -1 ? "refused" : "plays");
            if (graph == -1) {
                refused++;
                EXPECT_TRUE(LogHas("ムービーファイルオープン処理時にエラーが発生しました"));
            } else {
                played++;
                const MOVIEREC *rec = MovieOf(graph);
                EXPECT_LE((int64_t)rec->width * rec->height, 3840 * 2176) << rec->width << " x " << rec->height;
                for (ULONGLONG ms = 0; ms <= 2000; ms += 100) {
                    At(base, ms);
                    ClearDrawTarget();
                    EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
                }
                const auto closing = std::chrono::steady_clock::now();
                EXPECT_EQ(DestroyGraph(graph), 0);
                // A watchdog for a true stall only.
                EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(30)) << "a hang at close";
            }
            EXPECT_EQ(DShowTestLiveGraphs(), 0);
            EXPECT_EQ(PlatformTestLiveThreadCount(), threads_);
            EndLibrary();
        }
    }
    std::printf("damaged movies: %d refused, %d played\n", refused, played);
    EXPECT_EQ(DShowTestSampleOverruns(), 0) << "a picture conversion wrote past its sample";
    EXPECT_LT(peak::StatusKb("VmHWM") - residentBefore, 1024L * 1024) << "a gigabyte asked for";
}

// A sound track whose header claims a rate no sound buffer plays (a bit of the rate field flipped:
// 8.4 to 134 MHz) leaves the pictures playing silent: no resampler is built and nothing converted,
// within 64 MB; a fast rate a buffer does play is heard, through one resampler whatever the seeks.
// The pictures are looped and sought, which empties the resampler; the packets read stay those of
// the pictures shown.
TEST_F(MovieFileTest, ASoundTrackAtARateNoBufferPlaysLeavesThePicturesSilent) {
    movies::FileKind k = movies::FileKinds()[0];  // Motion JPEG and PCM in AVI
    k.spec.frames = 25;
    if (!WriteKind(k)) return;
    ASSERT_TRUE(LoadAvLibraries());
    const std::vector<uint8_t> file = movies::EncodedMovie(k.spec);
    // The stream format's rate field: PCM, 2 channels, 44,100 Hz, 176,400 bytes a second.
    const std::vector<uint8_t> format = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0};
    ASSERT_NE(std::search(file.begin(), file.end(), format.begin(), format.end()), file.end());
    for (const uint32_t rate : {96000u, 44100u | 1u << 23, 44100u | 1u << 24, 44100u | 1u << 26, 44100u | 1u << 27}) {
        SCOPED_TRACE(rate);
        std::vector<uint8_t> bytes = file;
        std::vector<uint8_t> to = format;
        for (int i = 0; i < 4; i++) to[4 + i] = (uint8_t)(rate >> 8 * i);
        Replace(bytes, format, to);
        WriteFile(k.file, bytes);
        int graph = -1;
        size_t heard = 0;
        peak::Use use;
        CountedCalls counted;
        peak::Measure(
            [&] {
                graph = LoadMovie(k.file);
                if (graph == -1) return 0;
                MOVIEREC *rec = MovieOf(graph);
                rec->playType |= MOVIE_PLAY_LOOP;
                SoundTestStartCapture();
                for (ULONGLONG ms = 0; ms <= 2000; ms += 20) {
                    At(base_, ms);
                    const int shown = Shown(graph, 160, 120);
                    if (ms % 100 == 0 && ms < 1000) { EXPECT_EQ(shown, (int)(ms / 40)) << "at " << ms << " ms"; }
                }
                size_t count = 0;
                const int16_t *mix = SoundTestCaptured(&count);
                for (size_t i = 0; i < count * 2; i++) heard += std::abs(mix[i]) > 2000 ? 1 : 0;
                SoundTestStopCapture();
                return 0;
            },
            &use);
        std::printf("  rate %u: %s, %.2f s, peak %ld KB more resident, %ld resampler builds, %ld conversions, "
                    "%ld packets read\n",
                    rate, graph == -1 ? "refused" : "played", use.seconds, use.residentKb,
                    ResamplerBuilds::calls.load(), Conversions::calls.load(), PacketsRead::calls.load());
        ASSERT_NE(graph, -1) << LogBytes();
        if (rate <= 200000) {
            EXPECT_GT(heard, 44100u) << "the tone is heard";
            EXPECT_EQ(ResamplerBuilds::calls, 1) << "the seeks keep the resampler";
            EXPECT_GT(Conversions::calls, 0);
        } else {
            EXPECT_EQ(heard, 0u) << "the pictures play silent";
            EXPECT_EQ(ResamplerBuilds::calls, 0);
            EXPECT_EQ(Conversions::calls, 0);
        }
        EXPECT_LT(PacketsRead::calls, 400) << "two seconds of a one-second movie, looped";
        EXPECT_LT(use.residentKb, 64L * 1024);
        EXPECT_LT(use.seconds, peak::TimeLimit(30.0)) << "a watchdog for a true stall only";
        EXPECT_EQ(DestroyGraph(graph), 0);
        EndLibrary();
    }
}

}  // namespace
