// A playing movie's cost against the decoder's own: 4 s of a 640 x 480, 30 fps movie with a moving
// grain (H.264 in MP4, argument 0; Ogg Theora, argument 1), written at bench time, played into a
// graph on the Direct3D stand-in and drawn and shown at 60 Hz on the real clock, as a game does.
// - BM_PlayingMovie: the process's CPU time over the whole movie, less that of the same loop over
//   a still graph of the same size for as long (the loop's own cost), per movie frame;
// - BM_DecodeToBgra: the yardstick, the decoder's own decode of every frame and its conversion to
//   BGRA straight through libswscale (libavcodec for H.264, libtheora for Theora), one thread.
// - BM_DecodeInLoop: the Theora yardstick decoded on the loop's own thread inside the same 60 Hz loop.
// - BM_DecodeAtPace: the Theora yardstick alone, one picture every 1/30 s, asleep between.
// The last lines give the play against the yardsticks, from the medians of the repetitions.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <theora/theoradec.h>

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/rate_pairs.h"
#include "bench/standin_graphics.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/graph.h"
#include "library/movie/movie.h"
#include "library/movie/theora_decoder.h"
#include "platform/kernel32/paths.h"
#include "tools/movwrite/movie_write.h"
#include "tools/oggwrite/theora_write.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFps = 30, kFrames = 120;

enum Kind { kH264, kTheora };

// The file of a kind on the host, written once; empty when it cannot be made. The Theora file is
// made by libavcodec's Theora encoder when there is one (it takes the grain), else by the
// project's own writer.
std::string g_paths[2];

const std::string &MovieFile(Kind kind) {
    std::string &path = g_paths[kind];
    if (!path.empty()) return path;
    std::vector<uint8_t> bytes;
    MovieSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.fps = kFps;
    spec.frames = kFrames;
    spec.grain = true;
    spec.gop = 30;
    if (kind == kH264) {
        spec.container = "mp4";
        spec.videoCodec = "libx264";
        spec.bFrames = 2;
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
            t.width = kWidth;
            t.height = kHeight;
            t.frames = kFrames;
            t.keyframeInterval = 30;
            bytes = EncodeOggTheora(t);
        }
    }
    if (bytes.empty()) return path;
    path = "/tmp/kelmor-movie-play-bench-" + std::to_string(getpid()) + (kind == kH264 ? ".mp4" : ".ogv");
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

bool StartGraphics32() {
    if (!StartStandInGraphics(kWidth, kHeight, 32)) return false;
    BuildYuvToRgbTables();
    ConnectMovieLayer();
    return true;
}

// Draws the graph and shows the frame at 60 Hz for `seconds`, calling `each` with the frame's
// number first; the CPU seconds it took.
template <class Each = void (*)(int)>
double ShowAt60Hz(int graph, double seconds, Each each = [](int) {}) {
    const double before = CpuSeconds();
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const int64_t frameNs = 16666667;
    int n = 0;
    for (int64_t left = (int64_t)(seconds * 1e9); left > 0; left -= frameNs) {
        next.tv_nsec += frameNs;
        if (next.tv_nsec >= 1000000000) next.tv_nsec -= 1000000000, next.tv_sec++;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        each(n++);
        DrawGraphAt(0, 0, graph, 0);
        PresentBackScreen();
    }
    return CpuSeconds() - before;
}

constexpr double kSeconds = (double)kFrames / kFps;

// A drawable graph of the movie's size in one colour: what the loop draws without a movie.
int StillGraph() {
    SetDrawableGraphMode(1);
    const int still = CreateBlankGraph(kWidth, kHeight);
    SetDrawableGraphMode(0);
    FillGraphColour(still, 40, 80, 120, 255);
    return still;
}

// Each run plays the movie and draws the still graph for as long, one after the other, so that
// both see the same load on the machine; the counters are per movie frame.
void BM_PlayingMovie(benchmark::State &state) {
    const std::string &file = MovieFile((Kind)state.range(0));
    std::string windows;
    if (file.empty() || !PlatformHostToWindowsPath(file, &windows) || !StartGraphics32()) {
        state.SkipWithError("no movie");
        return;
    }
    const int still = StillGraph();
    double play = 0, idle = 0;
    for (auto _ : state) {
        const int graph = LoadGraphFile(windows.c_str(), 0, 0, 0);
        if (graph == -1) {
            state.SkipWithError("the movie did not load");
            break;
        }
        play += ShowAt60Hz(graph, kSeconds);
        DestroyGraph(graph);
        idle += ShowAt60Hz(still, kSeconds);
    }
    DestroyGraph(still);
    EndStandInGraphics();
    const double perFrame = 1000.0 / kFrames / (double)state.iterations();
    state.counters["play_ms/frame"] = play * perFrame;
    state.counters["still_ms/frame"] = idle * perFrame;
    state.counters["cpu_ms/frame"] = (play - idle) * perFrame;
}

// Pictures into BGRA through libswscale, into a picture of FFmpeg's own padded layout.
struct ToBgra {
    SwsContext *sws = nullptr;
    AVFrame *out = av_frame_alloc();
    ToBgra() {
        out->format = AV_PIX_FMT_BGRA;
        out->width = kWidth;
        out->height = kHeight;
        av_frame_get_buffer(out, 64);
    }
    ~ToBgra() {
        sws_freeContext(sws);
        av_frame_free(&out);
    }
    void Convert(const uint8_t *const planes[], const int strides[], AVPixelFormat format) {
        if (!sws)
            sws = sws_getContext(kWidth, kHeight, format, kWidth, kHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
        sws_scale(sws, planes, strides, 0, kHeight, out->data, out->linesize);
        benchmark::DoNotOptimize(out->data[0]);
    }
};

int DecodeH264(const std::string &file) {
    AVFormatContext *fc = nullptr;
    if (avformat_open_input(&fc, file.c_str(), nullptr, nullptr) < 0) return 0;
    avformat_find_stream_info(fc, nullptr);
    const int stream = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec *codec = avcodec_find_decoder(fc->streams[stream]->codecpar->codec_id);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fc->streams[stream]->codecpar);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    ToBgra bgra;
    int frames = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            bgra.Convert(frame->data, frame->linesize, (AVPixelFormat)frame->format);
            frames++;
        }
    };
    while (av_read_frame(fc, packet) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(ctx, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    avformat_close_input(&fc);
    return frames;
}

// libtheora's pictures of a file one by one, each converted to BGRA.
class TheoraFrames {
public:
    explicit TheoraFrames(const std::string &file) : f_(fopen(file.c_str(), "rb")) {
        ogg_sync_init(&oy_);
        th_info_init(&info_);
        th_comment_init(&comment_);
    }
    ~TheoraFrames() {
        if (dec_) th_decode_free(dec_);
        if (setup_) th_setup_free(setup_);
        if (streaming_) ogg_stream_clear(&os_);
        th_comment_clear(&comment_);
        th_info_clear(&info_);
        ogg_sync_clear(&oy_);
        if (f_) fclose(f_);
    }
    // Decodes and converts the next picture; false at the end of the file.
    bool Next() {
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

int DecodeTheora(const std::string &file) {
    TheoraFrames frames(file);
    int n = 0;
    while (frames.Next()) n++;
    return n;
}

void BM_DecodeToBgra(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    const std::string &file = MovieFile(kind);
    if (file.empty()) {
        state.SkipWithError("no movie");
        return;
    }
    double cpu = 0, frames = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        frames += kind == kH264 ? DecodeH264(file) : DecodeTheora(file);
        cpu += CpuSeconds() - before;
    }
    state.counters["frames"] = frames / (double)state.iterations();
    state.counters["cpu_ms/frame"] = frames > 0 ? cpu * 1000 / frames : 0;
}

// The Theora yardstick inside the same loop: every second frame the loop's own thread decodes and
// converts the next picture, as a game calling the decoder itself would, and draws the still
// graph; its CPU time above the still loop per movie frame. Decoding beside the drawing costs
// more than in a row (the caches are shared), so this is the play's like-for-like yardstick.
void BM_DecodeInLoop(benchmark::State &state) {
    const std::string &file = MovieFile(kTheora);
    if (file.empty() || !StartGraphics32()) {
        state.SkipWithError("no movie");
        return;
    }
    const int still = StillGraph();
    double busy = 0, idle = 0, frames = 0;
    for (auto _ : state) {
        TheoraFrames pictures(file);
        busy += ShowAt60Hz(still, kSeconds, [&](int n) {
            if (n % 2 == 0 && pictures.Next()) frames++;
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
    const std::string &file = MovieFile(kTheora);
    if (file.empty()) {
        state.SkipWithError("no movie");
        return;
    }
    double cpu = 0, frames = 0;
    for (auto _ : state) {
        TheoraFrames pictures(file);
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const double before = CpuSeconds();
        for (;;) {
            next.tv_nsec += 1000000000 / kFps;
            if (next.tv_nsec >= 1000000000) next.tv_nsec -= 1000000000, next.tv_sec++;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            if (!pictures.Next()) break;
            frames++;
        }
        cpu += CpuSeconds() - before;
    }
    state.counters["frames"] = frames / (double)state.iterations();
    state.counters["cpu_ms/frame"] = frames > 0 ? cpu * 1000 / frames : 0;
}

}  // namespace

BENCHMARK(BM_DecodeToBgra)->DenseRange(kH264, kTheora)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlayingMovie)->DenseRange(kH264, kTheora)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DecodeInLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DecodeAtPace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv) {
    // The console's lines, then each movie's cost above the still loop against the yardstick.
    MedianReporter reporter("cpu_ms/frame", [](const MedianReporter::Median &median) {
        for (const char *kind : {"0", "1"}) {
            const double above = median(std::string("BM_PlayingMovie/") + kind + "/iterations:1/real_time");
            const double yard = median(std::string("BM_DecodeToBgra/") + kind + "/iterations:1");
            if (above < 0 || yard <= 0) continue;
            std::printf("%-7s playing above the still loop %.3f ms/frame; decode + BGRA %.3f: ratio %.2f\n",
                        kind[0] == '0' ? "H.264" : "Theora", above, yard, above / yard);
        }
        const double above = median("BM_PlayingMovie/1/iterations:1/real_time");
        const double inLoop = median("BM_DecodeInLoop/iterations:1/real_time");
        if (above >= 0 && inLoop > 0)
            std::printf("Theora  playing above the still loop %.3f ms/frame; decode + BGRA in the loop %.3f: ratio %.2f\n",
                        above, inLoop, above / inLoop);
        const double yard = median("BM_DecodeToBgra/1/iterations:1");
        const double paced = median("BM_DecodeAtPace/iterations:1/real_time");
        if (yard > 0 && paced > 0)
            std::printf("Theora  decode + BGRA at 30 frames a second %.3f ms/frame; in a row %.3f: ratio %.2f\n", paced,
                        yard, paced / yard);
    });
    const int result = RunWithReporter(argc, argv, reporter);
    for (const std::string &path : g_paths)
        if (!path.empty()) remove(path.c_str());
    return result;
}
