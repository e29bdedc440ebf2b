// A playing movie's cost against the decoder's own: 4 s of a 30 fps movie with a moving grain,
// written at bench time: H.264 in MP4 (x264 at its default constant quality, 23) at 640 x 480,
// 1280 x 720 and 1920 x 1080 (argument 0, with the size's number), Ogg Theora at 640 x 480
// (argument 1), played into a graph on the Direct3D stand-in.
// - BM_PlayingMovie: the whole play, drawn (stretched over a 640 x 480 screen) and shown at 60 Hz
//   on the real clock, as a game does, until the movie has ended (its last picture shown, however
//   late the decoder brings it): the process's CPU time over the play, less that of the same loop
//   over a still graph of the same size for as long (the loop's own cost), per picture shown; the
//   pictures shown and how long the play took against the movie's length are printed beside;
// - BM_MoviePictures (H.264): each picture on its own, nothing drawn and no waiting for its time:
//   the stand-in's clock is put on a picture at a time and the picture taken into the graph's
//   texture as soon as the graph hands it over; the process's CPU time and the wall time per picture;
// - BM_DecodeToBgra: the yardstick, the decoder's own decode of every frame and its conversion to
//   BGRA straight through libswscale (libavcodec for H.264, libtheora for Theora), one thread;
// - BM_DecodeInLoop: the yardstick decoded on the loop's own thread inside the same 60 Hz loop, its
//   CPU time above the still loop per frame: what the decoder costs a game that calls it itself;
// - BM_DecodeAtPace: the yardstick alone, one picture every 1/30 s, asleep between.
// The cases run in interleaved rounds; the last lines give the play against the yardsticks, each
// ratio the median of the rounds' ratios of CPU time, with the wall figures beside it. Run it on
// one core: taskset -c 3 bench/movie_play_bench --rounds=5
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <theora/theoradec.h>

#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/rate_pairs.h"
#include "bench/standin_graphics.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/graph.h"
#include "library/movie/movie_internal.h"
#include "library/movie/theora_decoder.h"
#include "platform/kernel32/paths.h"
#include "platform/testing/dshow.h"
#include "tools/movwrite/movie_write.h"
#include "tools/oggwrite/theora_write.h"

namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480, kFps = 30, kFrames = 120;

enum Kind { kH264, kTheora };

struct Size {
    int width, height;
    const char *name;
};
constexpr Size kSizes[] = {{640, 480, "480p"}, {1280, 720, "720p"}, {1920, 1080, "1080p"}};
constexpr int kSizeCount = 3;

// The file of a kind and size on the host, written once; empty when it cannot be made. The Theora
// file (640 x 480 only) is made by libavcodec's Theora encoder when there is one (it takes the
// grain), else by the project's own writer.
std::string g_paths[2][kSizeCount];

const std::string &MovieFile(Kind kind, int size) {
    std::string &path = g_paths[kind][size];
    if (!path.empty() || (kind == kTheora && size != 0)) return path;
    std::vector<uint8_t> bytes;
    MovieSpec spec;
    spec.width = kSizes[size].width;
    spec.height = kSizes[size].height;
    spec.fps = kFps;
    spec.frames = kFrames;
    spec.grain = true;
    spec.gop = 30;
    if (kind == kH264) {
        spec.container = "mp4";
        spec.videoCodec = "libx264";
        spec.bFrames = 2;
        spec.h264Quality = 23;
        bytes = EncodeMovie(spec);
    } else {
        spec.container = "ogg";
        spec.videoCodec = "libtheora";
        // What a game's 640 x 480, 30 fps movie is usually given; the encoder's fixed quantiser
        // (its lowest quality here) would make decoding cheap against each frame's fixed costs.
        spec.videoBitRate = 2000000;
        if (MovieEncoderAvailable(spec.videoCodec, spec.container)) bytes = EncodeMovie(spec);
        if (bytes.empty()) {
            TheoraSpec t;
            t.width = spec.width;
            t.height = spec.height;
            t.frames = kFrames;
            t.keyframeInterval = 30;
            bytes = EncodeOggTheora(t);
        }
    }
    if (bytes.empty()) return path;
    path = "/tmp/kelmor-movie-play-bench-" + std::to_string(getpid()) + "-" + kSizes[size].name +
           (kind == kH264 ? ".mp4" : ".ogv");
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

bool StartGraphics32() {
    if (!StartStandInGraphics(kScreenWidth, kScreenHeight, 32)) return false;
    BuildYuvToRgbTables();
    ConnectMovieLayer();
    return true;
}

// Draws the graph and shows the frame at 60 Hz for `seconds`, calling `each` with the frame's
// number first; the CPU seconds it took.
template <class Each = void (*)(int)>
double ShowAt60Hz(
    int graph, double seconds, Each each = [](int) {}) {
    const double before = ProcessCpuSeconds();
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const int64_t frameNs = 16666667;
    int n = 0;
    for (int64_t left = (int64_t)(seconds * 1e9); left > 0; left -= frameNs) {
        next.tv_nsec += frameNs;
        if (next.tv_nsec >= 1000000000) next.tv_nsec -= 1000000000, next.tv_sec++;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        each(n++);
        DrawGraphStretched(0, 0, kScreenWidth, kScreenHeight, graph, 0);
        PresentBackScreen();
    }
    return ProcessCpuSeconds() - before;
}

constexpr double kSeconds = (double)kFrames / kFps;

// Draws the graph and shows the frame at 60 Hz until `done` says so (checked before each frame)
// or `limit` seconds have passed; the CPU and wall seconds it took.
template <class Done> Clocks ShowAt60HzUntil(int graph, double limit, Done done) {
    const Clocks before = Clocks::Now(true);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const int64_t frameNs = 16666667;
    for (int64_t left = (int64_t)(limit * 1e9); left > 0 && !done(); left -= frameNs) {
        next.tv_nsec += frameNs;
        if (next.tv_nsec >= 1000000000) next.tv_nsec -= 1000000000, next.tv_sec++;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        DrawGraphStretched(0, 0, kScreenWidth, kScreenHeight, graph, 0);
        PresentBackScreen();
    }
    return Clocks::Now(true) - before;
}

// A drawable graph of the movie's size in one colour: what the loop draws without a movie.
int StillGraph(int size) {
    SetDrawableGraphMode(1);
    const int still = CreateBlankGraph(kSizes[size].width, kSizes[size].height);
    SetDrawableGraphMode(0);
    FillGraphColour(still, 40, 80, 120, 255);
    return still;
}

// Each run plays the movie to its end and draws the still graph for as long, one after the
// other, so that both see the same load on the machine; the counters are per picture shown.
void BM_PlayingMovie(benchmark::State &state) {
    const int size = (int)state.range(1);
    const std::string &file = MovieFile((Kind)state.range(0), size);
    std::string windows;
    if (file.empty() || !PlatformHostToWindowsPath(file, &windows) || !StartGraphics32()) {
        state.SkipWithError("no movie");
        return;
    }
    const int still = StillGraph(size);
    double play = 0, idle = 0, pictures = 0, seconds = 0;
    for (auto _ : state) {
        const int graph = LoadGraphFile(windows.c_str(), 0, 0, 0);
        MOVIEREC *rec = graph == -1 ? nullptr : GetMovieRecord(GetGraphEntry(graph)->boundMovie);
        if (!rec) {
            state.SkipWithError("the movie did not load");
            break;
        }
        // Up to three times the movie's length: a decoder that lags shows its pictures late.
        const Clocks played = ShowAt60HzUntil(graph, 3 * kSeconds, [rec] { return rec->stopped != 0; });
        pictures += (double)rec->pictureCount;
        DestroyGraph(graph);
        play += played.cpu;
        seconds += played.wall;
        idle += ShowAt60HzUntil(still, played.wall, [] { return false; }).cpu;
    }
    DestroyGraph(still);
    EndStandInGraphics();
    const double perPicture = pictures > 0 ? 1000.0 / pictures : 0;
    state.counters["play_ms/frame"] = play * perPicture;
    state.counters["still_ms/frame"] = idle * perPicture;
    state.counters["cpu_ms/frame"] = (play - idle) * perPicture;
    state.counters["pictures"] = pictures / (double)state.iterations();
    state.counters["length_ratio"] = seconds / (double)state.iterations() / kSeconds;
}

// The H.264 movie's pictures one at a time: the fake clock is put on each picture's time, the
// stop position set again (which makes the streaming thread look at the clock at once), and the
// picture taken into the graph's texture as soon as it is handed over. Nothing is drawn.
void BM_MoviePictures(benchmark::State &state) {
    const int size = (int)state.range(0);
    const std::string &file = MovieFile(kH264, size);
    std::string windows;
    if (file.empty() || !PlatformHostToWindowsPath(file, &windows) || !StartGraphics32()) {
        state.SkipWithError("no movie");
        return;
    }
    double cpu = 0, wall = 0, pictures = 0;
    PlatformTestUseFakeClock(true);
    for (auto _ : state) {
        DShowTestReset();
        const ULONGLONG base = PlatformTestFakeClockMs();
        const int graph = LoadGraphFile(windows.c_str(), 0, 0, 0);
        MOVIEREC *rec = graph == -1 ? nullptr : GetMovieRecord(GetGraphEntry(graph)->boundMovie);
        if (!rec || rec->theora) {
            state.SkipWithError("the movie did not load through the graph");
            break;
        }
        const int movie = GetGraphEntry(graph)->boundMovie;
        const int64_t shownBefore = rec->pictureCount;
        const double cpuBefore = ProcessCpuSeconds(), wallBefore = WallSeconds();
        for (int n = 0; n < kFrames; n++) {
            PlatformTestSetFakeClockMs(base + (ULONGLONG)n * 1000 / kFps + 5);
            LONGLONG stop = rec->stopPosition;
            rec->seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
            if (!DShowTestWaitDelivered(n + 1)) break;
            AdvanceMovieFrame(movie);
        }
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += WallSeconds() - wallBefore;
        pictures += (double)(rec->pictureCount - shownBefore);
        DestroyGraph(graph);
    }
    PlatformTestUseFakeClock(false);
    EndStandInGraphics();
    state.counters["pictures"] = pictures / (double)state.iterations();
    state.counters["cpu_ms/frame"] = pictures > 0 ? cpu * 1000 / pictures : 0;
    state.counters["wall_ms/frame"] = pictures > 0 ? wall * 1000 / pictures : 0;
}

// Pictures into BGRA through libswscale, into a picture of FFmpeg's own padded layout.
struct ToBgra {
    int width, height;
    SwsContext *sws = nullptr;
    AVFrame *out = av_frame_alloc();
    ToBgra(int w, int h) : width(w), height(h) {
        out->format = AV_PIX_FMT_BGRA;
        out->width = width;
        out->height = height;
        av_frame_get_buffer(out, 64);
    }
    ~ToBgra() {
        sws_freeContext(sws);
        av_frame_free(&out);
    }
    void Convert(const uint8_t *const planes[], const int strides[], AVPixelFormat format) {
        if (!sws)
            sws = sws_getContext(width, height, format, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
        sws_scale(sws, planes, strides, 0, height, out->data, out->linesize);
        benchmark::DoNotOptimize(out->data[0]);
    }
};

// A file's pictures one at a time, each converted to BGRA: the yardstick's decoder.
class Pictures {
public:
    virtual ~Pictures() = default;
    // Decodes and converts the next picture; false at the end of the file.
    virtual bool Next() = 0;
};

// libavcodec's pictures of a file, one thread.
class H264Frames : public Pictures {
public:
    explicit H264Frames(const std::string &file) {
        if (avformat_open_input(&fc_, file.c_str(), nullptr, nullptr) < 0) return;
        avformat_find_stream_info(fc_, nullptr);
        stream_ = av_find_best_stream(fc_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) return;
        const AVCodec *codec = avcodec_find_decoder(fc_->streams[stream_]->codecpar->codec_id);
        ctx_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx_, fc_->streams[stream_]->codecpar);
        ctx_->thread_count = 1;
        avcodec_open2(ctx_, codec, nullptr);
        bgra_ = std::make_unique<ToBgra>(ctx_->width, ctx_->height);
    }
    ~H264Frames() override {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&ctx_);
        avformat_close_input(&fc_);
    }
    bool Next() override {
        if (!ctx_) return false;
        for (;;) {
            if (avcodec_receive_frame(ctx_, frame_) == 0) {
                bgra_->Convert(frame_->data, frame_->linesize, (AVPixelFormat)frame_->format);
                return true;
            }
            if (flushed_) return false;
            if (av_read_frame(fc_, packet_) < 0) {
                avcodec_send_packet(ctx_, nullptr);
                flushed_ = true;
                continue;
            }
            if (packet_->stream_index == stream_) avcodec_send_packet(ctx_, packet_);
            av_packet_unref(packet_);
        }
    }

private:
    AVFormatContext *fc_ = nullptr;
    AVCodecContext *ctx_ = nullptr;
    AVFrame *frame_ = av_frame_alloc();
    AVPacket *packet_ = av_packet_alloc();
    std::unique_ptr<ToBgra> bgra_;
    int stream_ = -1;
    bool flushed_ = false;
};

// libtheora's pictures of a file one by one, each converted to BGRA.
class TheoraFrames : public Pictures {
public:
    explicit TheoraFrames(const std::string &file)
        : f_(fopen(file.c_str(), "rb")), bgra_(kSizes[0].width, kSizes[0].height) {
        ogg_sync_init(&oy_);
        th_info_init(&info_);
        th_comment_init(&comment_);
    }
    ~TheoraFrames() override {
        if (dec_) th_decode_free(dec_);
        if (setup_) th_setup_free(setup_);
        if (streaming_) ogg_stream_clear(&os_);
        th_comment_clear(&comment_);
        th_info_clear(&info_);
        ogg_sync_clear(&oy_);
        if (f_) fclose(f_);
    }
    bool Next() override {
        for (;;) {
            ogg_packet packet;
            while (streaming_ && ogg_stream_packetout(&os_, &packet) == 1) {
                if (headers_ < 3) {
                    if (th_decode_headerin(&info_, &comment_, &setup_, &packet) > 0) headers_++;
                    if (headers_ == 3) dec_ = th_decode_alloc(&info_, setup_);
                    continue;
                }
                if (!dec_ || th_decode_packetin(dec_, &packet, nullptr) < 0) continue;
                th_ycbcr_buffer picture;
                th_decode_ycbcr_out(dec_, picture);
                const int x = (int)info_.pic_x, y = (int)info_.pic_y;
                const uint8_t *planes[3] = {picture[0].data + (size_t)y * picture[0].stride + x,
                                            picture[1].data + (size_t)(y / 2) * picture[1].stride + x / 2,
                                            picture[2].data + (size_t)(y / 2) * picture[2].stride + x / 2};
                const int strides[3] = {picture[0].stride, picture[1].stride, picture[2].stride};
                bgra_.Convert(planes, strides, AV_PIX_FMT_YUV420P);
                return true;
            }
            ogg_page page;
            if (ogg_sync_pageout(&oy_, &page) == 1) {
                if (!streaming_) {
                    ogg_stream_init(&os_, ogg_page_serialno(&page));
                    streaming_ = true;
                }
                if (ogg_page_serialno(&page) == os_.serialno) ogg_stream_pagein(&os_, &page);
                continue;
            }
            if (!f_) return false;
            char *buffer = ogg_sync_buffer(&oy_, 65536);
            const size_t got = fread(buffer, 1, 65536, f_);
            if (got == 0) return false;
            ogg_sync_wrote(&oy_, (long)got);
        }
    }

private:
    FILE *f_;
    ogg_sync_state oy_;
    ogg_stream_state os_;
    th_info info_;
    th_comment comment_;
    th_setup_info *setup_ = nullptr;
    th_dec_ctx *dec_ = nullptr;
    bool streaming_ = false;
    int headers_ = 0;
    ToBgra bgra_;
};

std::unique_ptr<Pictures> OpenPictures(Kind kind, const std::string &file) {
    if (kind == kH264) return std::make_unique<H264Frames>(file);
    return std::make_unique<TheoraFrames>(file);
}

void BM_DecodeToBgra(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    const std::string &file = MovieFile(kind, (int)state.range(1));
    if (file.empty()) {
        state.SkipWithError("no movie");
        return;
    }
    double cpu = 0, wall = 0, frames = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds(), wallBefore = WallSeconds();
        std::unique_ptr<Pictures> pictures = OpenPictures(kind, file);
        while (pictures->Next()) frames++;
        cpu += ProcessCpuSeconds() - before;
        wall += WallSeconds() - wallBefore;
    }
    state.counters["frames"] = frames / (double)state.iterations();
    state.counters["cpu_ms/frame"] = frames > 0 ? cpu * 1000 / frames : 0;
    state.counters["wall_ms/frame"] = frames > 0 ? wall * 1000 / frames : 0;
}

// The yardstick inside the same loop: every second frame the loop's own thread decodes and
// converts the next picture, as a game calling the decoder itself would, and draws the still
// graph; its CPU time above the still loop per movie frame. Decoding beside the drawing costs
// more than in a row (the caches are shared), so this is the play's like-for-like yardstick.
void BM_DecodeInLoop(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    const int size = (int)state.range(1);
    const std::string &file = MovieFile(kind, size);
    if (file.empty() || !StartGraphics32()) {
        state.SkipWithError("no movie");
        return;
    }
    const int still = StillGraph(size);
    double busy = 0, idle = 0, frames = 0;
    for (auto _ : state) {
        std::unique_ptr<Pictures> pictures = OpenPictures(kind, file);
        busy += ShowAt60Hz(still, kSeconds, [&](int n) {
            if (n % 2 == 0 && pictures->Next()) frames++;
        });
        idle += ShowAt60Hz(still, kSeconds);
    }
    DestroyGraph(still);
    EndStandInGraphics();
    state.counters["frames"] = frames / (double)state.iterations();
    state.counters["cpu_ms/frame"] = (busy - idle) * 1000.0 / kFrames / (double)state.iterations();
}

// The yardstick at the movie's own pace: the same decode and conversion, one picture every 1/30 s
// with the thread asleep between and nothing drawn. It shows what waking to decode costs the
// decoder itself on this machine, which no player that keeps time can avoid.
void BM_DecodeAtPace(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    const std::string &file = MovieFile(kind, (int)state.range(1));
    if (file.empty()) {
        state.SkipWithError("no movie");
        return;
    }
    double cpu = 0, frames = 0;
    for (auto _ : state) {
        std::unique_ptr<Pictures> pictures = OpenPictures(kind, file);
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const double before = ProcessCpuSeconds();
        for (;;) {
            next.tv_nsec += 1000000000 / kFps;
            if (next.tv_nsec >= 1000000000) next.tv_nsec -= 1000000000, next.tv_sec++;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            if (!pictures->Next()) break;
            frames++;
        }
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["frames"] = frames / (double)state.iterations();
    state.counters["cpu_ms/frame"] = frames > 0 ? cpu * 1000 / frames : 0;
}

void MovieArguments(benchmark::internal::Benchmark *b) {
    for (int size = 0; size < kSizeCount; size++) b->Args({kH264, size});
    b->Args({kTheora, 0});
}

BENCHMARK(BM_DecodeToBgra)->Apply(MovieArguments)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MoviePictures)->DenseRange(0, kSizeCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PlayingMovie)->Apply(MovieArguments)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DecodeInLoop)->Apply(MovieArguments)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DecodeAtPace)->Apply(MovieArguments)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The processors this process may run on.
int CoresAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

}  // namespace

int main(int argc, char **argv) {
    // The console's lines, then each movie's cost against the yardstick, from the medians.
    const MedianReporter *self = nullptr;
    MedianReporter reporter("cpu_ms/frame", [&self](const MedianReporter::Median &cpu) {
        std::printf("Medians of %d interleaved rounds on %d core(s); ratios from CPU time, the median of the rounds' "
                    "(wall time beside):\n",
                    Rounds().rounds, CoresAllowed());
        auto line = [&](const std::string &what, const std::string &mine, const char *against, const std::string &yard,
                        const std::string &wall) {
            const double a = cpu(mine), b = cpu(yard), ratio = self->Ratio(mine, yard);
            if (a >= 0 && b > 0 && ratio > 0)
                std::printf("%-30s %7.3f ms CPU a frame against %-24s %7.3f: ratio %.2f%s\n", what.c_str(), a, against,
                            b, ratio, wall.c_str());
        };
        auto name = [](const char *bench, int kind, int size, bool real) {
            return std::string(bench) + "/" + std::to_string(kind) + "/" + std::to_string(size) + "/iterations:1" +
                   (real ? "/real_time" : "");
        };
        for (int kind : {kH264, kTheora}) {
            for (int size = 0; size < kSizeCount; size++) {
                const std::string yardName = name("BM_DecodeToBgra", kind, size, false);
                if (cpu(yardName) <= 0) continue;
                char buffer[160];
                const std::string label = std::string(kind == kH264 ? "H.264 " : "Theora ") + kSizes[size].name;
                if (kind == kH264) {
                    const std::string each = "BM_MoviePictures/" + std::to_string(size) + "/iterations:1/real_time";
                    snprintf(buffer, sizeof buffer, "   (wall %.3f ms against %.3f)", cpu("wall_ms/frame@" + each),
                             cpu("wall_ms/frame@" + yardName));
                    line(label + " per picture", each, "decode + BGRA in a row", yardName, buffer);
                }
                const std::string play = name("BM_PlayingMovie", kind, size, true);
                snprintf(buffer, sizeof buffer, "   (paced; %.0f of %d pictures shown, in %.2f x the movie's length)",
                         cpu("pictures@" + play), kFrames, cpu("length_ratio@" + play));
                line(label + " whole play", play, "decode + BGRA in a row", yardName, buffer);
                line(label + " whole play", play, "decode + BGRA in the loop",
                     name("BM_DecodeInLoop", kind, size, true), buffer);
                line(label + " decode at pace", name("BM_DecodeAtPace", kind, size, true), "decode + BGRA in a row",
                     yardName, "   (wall: paced, 30 pictures a second)");
            }
        }
    });
    self = &reporter;
    const int result = RunWithReporter(argc, argv, reporter);
    for (const auto &paths : g_paths)
        for (const std::string &path : paths)
            if (!path.empty()) remove(path.c_str());
    return result;
}
