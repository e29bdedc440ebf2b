// Movie files through the DirectShow stand-in's filter graph into the library's renderer filter,
// against libavcodec's decode alone, on generated 640 x 480 files of 120 frames: MPEG-1 in an MPEG
// program stream (B-frames, a keyframe every 12; argument 0) and H.264 in MP4 (argument 1, where
// an encoder for it is packaged), each with a moving grain over the picture as a filmed movie has
// (arguments 2 and 3: the flat pattern alone, which costs next to nothing to decode):
// - the yardstick hands libavcodec the file's packets (read beforehand) and takes its pictures;
// - the graph reads, decodes, converts to 24-bit RGB and hands every picture to the renderer,
//   unpaced (the stand-in's fake clock is put an hour on, so every picture is due at once);
// - a playing movie (with its MPEG audio track) at its own pace on the real clock, the main thread
//   taking each new picture at 60 Hz: the process's CPU time per picture shown.
// The last lines give the graph's rate against the yardstick's over the process's CPU time (the
// wall time's beside).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "library/movie/movie_renderer.h"
#include "platform/kernel32/paths.h"
#include "platform/testing.h"
#include "platform/testing/dshow.h"
#include "rate_pairs.h"
#include "tools/movwrite/movie_write.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 120;

enum Kind { kMpeg1, kH264, kFlatMpeg1, kFlatH264, kMpeg1WithSound };

// The file of a kind on the host, written once; empty when it cannot be made.
const std::string &MovieFile(Kind kind) {
    static std::string paths[5];
    std::string &path = paths[kind];
    if (path.empty()) {
        MovieSpec spec;
        const bool h264 = kind == kH264 || kind == kFlatH264;
        spec.container = h264 ? "mp4" : "mpeg";
        spec.videoCodec = h264 ? "libx264" : "mpeg1video";
        spec.grain = kind != kFlatMpeg1 && kind != kFlatH264;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = kFrames;
        spec.bFrames = 2;
        if (kind == kMpeg1WithSound) spec.audioCodec = "mp2";
        const std::vector<uint8_t> bytes = EncodeMovie(spec);
        if (bytes.empty()) return path;
        path = "/tmp/kelmor-movie-bench-" + std::to_string(getpid()) + "-" + std::to_string(kind) +
               (h264 ? ".mp4" : ".mpg");
        FILE *f = fopen(path.c_str(), "wb");
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
    }
    return path;
}

void ReportFrames(benchmark::State &state, double frames) {
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] = benchmark::Counter(frames * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

void BM_LibavcodecDecodeOnly(benchmark::State &state) {
    AVFormatContext *fc = nullptr;
    const std::string &file = MovieFile((Kind)state.range(0));
    if (file.empty() || avformat_open_input(&fc, file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(fc, nullptr) < 0) {
        state.SkipWithError("the file did not open");
        return;
    }
    const int stream = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::vector<AVPacket *> packets;
    for (AVPacket *p = av_packet_alloc(); av_read_frame(fc, p) >= 0; p = av_packet_alloc()) {
        if (p->stream_index == stream) packets.push_back(p);
        else av_packet_free(&p);
    }
    const AVCodec *codec = avcodec_find_decoder(fc->streams[stream]->codecpar->codec_id);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fc->streams[stream]->codecpar);
    ctx->thread_count = 1;  // as the graph decodes
    avcodec_open2(ctx, codec, nullptr);
    AVFrame *frame = av_frame_alloc();
    double frames = 0;
    for (auto _ : state) {
        for (AVPacket *p : packets) {
            avcodec_send_packet(ctx, p);
            while (avcodec_receive_frame(ctx, frame) == 0) frames++;
        }
        avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) == 0) frames++;
        avcodec_flush_buffers(ctx);
    }
    ReportFrames(state, frames);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    for (AVPacket *p : packets) av_packet_free(&p);
    avformat_close_input(&fc);
}

// A graph over the file with the library's renderer in it; null when it does not render.
struct Graph {
    IGraphBuilder *builder = nullptr;
    IMediaControl *control = nullptr;
    IMediaSeeking *seeking = nullptr;
    MovieRenderer *renderer = nullptr;

    explicit Graph(const std::string &hostPath) {
        std::string windows;
        std::wstring wide;
        HRESULT hr = S_OK;
        if (!PlatformHostToWindowsPath(hostPath, &windows) || !PlatformUtf8ToWide(windows, &wide)) return;
        if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    (void **)&builder)))
            return;
        renderer = CreateMovieRenderer(nullptr, &hr);
        builder->AddFilter(renderer, L"MovieRenderer");
        builder->QueryInterface(IID_IMediaControl, (void **)&control);
        builder->QueryInterface(IID_IMediaSeeking, (void **)&seeking);
        if (FAILED(builder->RenderFile(wide.c_str(), nullptr))) Release();
    }
    ~Graph() { Release(); }
    void Release() {
        if (seeking) seeking->Release();
        if (control) control->Release();
        if (renderer) renderer->Release();
        if (builder) builder->Release();
        seeking = nullptr, control = nullptr, renderer = nullptr, builder = nullptr;
    }
};

void BM_GraphDecodeAndConvert(benchmark::State &state) {
    PlatformTestUseFakeClock(true);
    {
        Graph g(MovieFile((Kind)state.range(0)));
        if (!g.builder) {
            state.SkipWithError("the graph did not render the file");
            PlatformTestUseFakeClock(false);
            return;
        }
        double frames = 0;
        for (auto _ : state) {
            const long before = DShowTestDelivered();
            g.control->Run();
            PlatformTestAdvanceFakeClockMs(3600 * 1000);
            // Every picture is due: the graph hands them over as fast as it decodes and converts.
            DShowTestWaitDelivered((int)(before + kFrames));
            frames += (double)(DShowTestDelivered() - before);
            state.PauseTiming();
            g.control->Stop();  // back to the start, nothing shown until the next run
            DShowTestWaitSettled();
            state.ResumeTiming();
        }
        ReportFrames(state, frames);
    }
    PlatformTestUseFakeClock(false);
}

void BM_PlayingMovieCpuPerFrame(benchmark::State &state) {
    Graph g(MovieFile(kMpeg1WithSound));
    if (!g.builder) {
        state.SkipWithError("the graph did not render the file");
        return;
    }
    double cpu = 0, shown = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        g.control->Run();
        LONGLONG at = 0, stop = 1;
        g.seeking->GetStopPosition(&stop);
        while (at < stop) {
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            if (g.renderer->TakeFrame()) shown++;
            g.seeking->GetCurrentPosition(&at);
        }
        cpu += ProcessCpuSeconds() - cpuBefore;
        g.control->Stop();
    }
    state.counters["pictures"] = shown;
    state.counters["cpu_ms/picture"] = shown > 0 ? cpu * 1000 / shown : 0;
    state.counters["cores"] = benchmark::Counter(cpu, benchmark::Counter::kIsRate);
}

}  // namespace

// The process's CPU time: the graph's streaming thread decodes.
BENCHMARK(BM_LibavcodecDecodeOnly)
    ->DenseRange(kMpeg1, kFlatH264)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_GraphDecodeAndConvert)
    ->DenseRange(kMpeg1, kFlatH264)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PlayingMovieCpuPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv) {
    const int result = RunWithRatios(argc, argv,
                                     {{"BM_GraphDecodeAndConvert/0", "BM_LibavcodecDecodeOnly/0"},
                                      {"BM_GraphDecodeAndConvert/1", "BM_LibavcodecDecodeOnly/1"},
                                      {"BM_GraphDecodeAndConvert/2", "BM_LibavcodecDecodeOnly/2"},
                                      {"BM_GraphDecodeAndConvert/3", "BM_LibavcodecDecodeOnly/3"}});
    for (Kind kind : {kMpeg1, kH264, kFlatMpeg1, kFlatH264, kMpeg1WithSound})
        if (!MovieFile(kind).empty()) remove(MovieFile(kind).c_str());
    return result;
}
