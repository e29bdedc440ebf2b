// A JPEG file loaded into a graph on the Direct3D stand-in (a 32-bit screen, so an X8R8G8B8
// texture), against libjpeg-turbo decoding the same file straight into that layout (JCS_EXT_BGRA
// into a block of its own), on a 1024 x 1024 picture with gradients and detail. The last line
// gives the graph load's time against the yardstick's, from the medians of the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/standin_graphics.h"
#include "library/graphics/graph.h"
#include "library/graphics/image_load.h"
#include "tools/imagewrite/image_write.h"

namespace {

// The picture is 1024 x 1024 pixels, 3 bytes each before encoding.
constexpr int kSide = 1024;

const std::vector<uint8_t> &JpegFile() {
    // The file is encoded once at quality 90 on the first call and kept for the process, so
    // encoding stays out of every timed loop; blue is ((x * y) >> 8) ^ (x + y) cut to its low
    // byte.
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgb((size_t)kSide * kSide * 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t *p = &rgb[((size_t)y * kSide + x) * 3];
                p[0] = (uint8_t)(x / 4);
                p[1] = (uint8_t)(y / 4);
                p[2] = (uint8_t)((x * y) >> 8 ^ (x + y));
            }
        return EncodeJpeg(kSide, kSide, 3, rgb.data(), 90);
    }();
    return file;
}

void BM_JpegToGraph(benchmark::State &state) {
    if (!StartStandInGraphics(640, 480)) {
        state.SkipWithError("no graphics");
        return;
    }
    const std::vector<uint8_t> &file = JpegFile();
    for (auto _ : state) {
        // Each round makes and destroys the graph, so texture creation and release are inside the
        // timing; -1 ends the case.
        const int graph = MakeGraphFromMemory(file.data(), (int)file.size(), nullptr, 0, 0, 0);
        if (graph == -1) {
            state.SkipWithError("the graph was not made");
            break;
        }
        DestroyGraph(graph);
    }
    EndStandInGraphics();
}

// The reader alone: the file into the library's image.
void BM_JpegToImage(benchmark::State &state) {
    const std::vector<uint8_t> &file = JpegFile();
    for (auto _ : state) {
        BASEIMAGE im;
        // A nonzero return marks the case failed, and freeing the image each round keeps its
        // allocation inside the timing.
        if (LoadImageToBaseImage(nullptr, file.data(), (int)file.size(), 1, &im, 0) != 0) state.SkipWithError("load");
        benchmark::DoNotOptimize(im.pixels);
        FreeBaseImage(&im);
    }
}

// libjpeg-turbo from memory into a block of the layout asked for, one row at a time.
void DecodeDirect(benchmark::State &state, J_COLOR_SPACE space, int bytes) {
    const std::vector<uint8_t> &file = JpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr err;
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        // out_color_space must be set after the header is read and before decompression starts.
        jpeg_read_header(&info, TRUE);
        info.out_color_space = space;
        jpeg_start_decompress(&info);
        const size_t row = (size_t)info.output_width * bytes;
        std::vector<uint8_t> pixels(row * info.output_height);
        // Each jpeg_read_scanlines call writes one row and advances output_scanline, which also
        // places the next row.
        while (info.output_scanline < info.output_height) {
            JSAMPROW p = pixels.data() + row * info.output_scanline;
            jpeg_read_scanlines(&info, &p, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_LibjpegToBgra(benchmark::State &state) { DecodeDirect(state, JCS_EXT_BGRA, 4); }
void BM_LibjpegToBgr(benchmark::State &state) { DecodeDirect(state, JCS_EXT_BGR, 3); }

// Prints the usual console output, gathers each run's CPU time by name and, at the end, prints
// each case beside its yardstick.
class TimeRatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only plain iteration runs without errors and skips aggregate rows, so with repetitions
    // each repetition adds one time, in the case's unit (milliseconds here).
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.run_name.str()].push_back(r.GetAdjustedCPUTime());
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto median = [this](const char *name) {
            std::vector<double> v = times_[name];
            // -1 marks a case with no times, which the positivity check in the loop below then
            // skips.
            if (v.empty()) return -1.0;
            std::sort(v.begin(), v.end());
            // Takes the middle element after sorting; for an even count this is the upper of the
            // two middle values (four times give index 2).
            return v[v.size() / 2];
        };
        const struct {
            const char *mine, *yardstick;
        } pairs[] = {{"BM_JpegToGraph", "BM_LibjpegToBgra"}, {"BM_JpegToImage", "BM_LibjpegToBgr"}};
        for (const auto &p : pairs) {
            // Both medians must be positive to print, and the names are printed past their first
            // three characters, which drops the BM_ prefix.
            const double a = median(p.mine), b = median(p.yardstick);
            if (a > 0 && b > 0)
                std::printf("%-16s %.3f ms   %-18s %.3f ms   ratio %.2f\n", p.mine + 3, a, p.yardstick + 3, b, a / b);
        }
    }

private:
    // Per-iteration CPU times keyed by run name, filled by ReportRuns and read by Finalize.
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

BENCHMARK(BM_JpegToGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegToBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegToImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegToBgr)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown leftover flags end the program with status 1 before any case runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimeRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
