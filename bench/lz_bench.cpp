// LZ block decoding against zlib's inflate on the same content; prints how many times as fast
// the block decoder is, from CPU time (the wall time beside).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/rate_pairs.h"
#include "library/base/lz.h"
#include "tools/lz/lz_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// About 4 MB of game-like data: Shift-JIS/ASCII script text, 16-bit image rows with runs and
// gradients, and little-endian tables of small numbers.
const Bytes &Content() {
    // Built once on first call from the fixed seed 1234, so every run and both benchmarks see the
    // same bytes: text up to 1 MiB, then 512 rows of 1024 two-byte pixels (1 MiB), then tables up
    // to 4 MiB.
    static const Bytes content = [] {
        std::mt19937 rng(1234);
        Bytes b;
        const char *words[] = {"ソフト", "表示", "の",  "を",     "しました", "attack ", "defense ", "\r\n",
                               "ITEM_",  "0012", "map", "enemy ", "。",       "、",      "「",       "」"};
        // The loop stops at the first word that reaches 1 << 20, so the text can run past 1 MiB by
        // part of one word, and the image section starts wherever the text ended.
        while (b.size() < (1u << 20)) {
            std::string w = words[rng() % 16];
            b.insert(b.end(), w.begin(), w.end());
        }
        for (int y = 0; y < 512; y++) {
            uint16_t colour = static_cast<uint16_t>(rng());
            for (int x = 0; x < 1024; x++) {
                // About one pixel in 16 raises the colour by 0 to 4, wrapping at 16 bits, so each
                // row is made of runs with small steps between them.
                if (rng() % 16 == 0) colour = static_cast<uint16_t>(colour + (rng() % 5));
                b.push_back(static_cast<uint8_t>(colour));
                b.push_back(static_cast<uint8_t>(colour >> 8));
            }
        }
        // Values below 1000 need only the two low bytes, so the upper two bytes of each four-byte
        // entry are zero; whole entries are added, so the end can pass 4 MiB by up to three bytes.
        while (b.size() < (4u << 20)) {
            uint32_t v = rng() % 1000;
            for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return b;
    }();
    return content;
}

const Bytes &LzPacked() {
    // Encoded once, on first use, so the encoding is never inside a timed loop.
    static const Bytes packed = EncodeLzBlock(Content().data(), Content().size());
    return packed;
}

const Bytes &ZlibPacked() {
    static const Bytes packed = [] {
        // compressBound gives the largest output compress2 can need; compress2 then sets `size` to
        // the real length, which the resize keeps.
        uLongf size = compressBound(Content().size());
        Bytes out(size);
        if (compress2(out.data(), &size, Content().data(), Content().size(), Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("compress2 failed");
        out.resize(size);
        return out;
    }();
    return packed;
}

void BM_DecodeLzBlock(benchmark::State &state) {
    const Bytes &in = LzPacked();
    // Sized to exactly the content, so a complete decode must return that same count.
    Bytes out(Content().size());
    for (auto _ : state) {
        int32_t n = DecodeLzBlock(in.data(), in.size(), out.data(), out.size());
        // SkipWithError marks the run as failed, but the loop still runs to its end.
        if (n != static_cast<int32_t>(out.size())) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Compared after the loop, so this checks the buffer the last iteration left.
    if (out != Content()) state.SkipWithError("decoded data differs");
    // Counts decoded bytes, so the reported rate is output throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    // Packed size as a share of the content: for example, 1 MiB packed from 4 MiB gives 25.
    state.counters["packed_percent"] = 100.0 * static_cast<double>(in.size()) / static_cast<double>(out.size());
}
BENCHMARK(BM_DecodeLzBlock)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State &state) {
    const Bytes &in = ZlibPacked();
    Bytes out(Content().size());
    // Zeroing leaves zalloc, zfree and opaque null, which tells zlib to use its default allocator.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        state.SkipWithError("inflateInit failed");
        return;
    }
    for (auto _ : state) {
        // Resetting reuses the state that inflateInit allocated, so that allocation stays out of
        // the timed loop.
        inflateReset(&zs);
        zs.next_in = const_cast<Bytef *>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        // The whole input and an output exactly the content's size go in together, so one Z_FINISH
        // call has to reach the stream end.
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    inflateEnd(&zs);
    if (out != Content()) state.SkipWithError("inflated data differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    state.counters["packed_percent"] = 100.0 * static_cast<double>(in.size()) / static_cast<double>(out.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Runs after the benchmarks, with zlib's name first, and prints its result as how many times
    // as fast the LZ decoder is; it prints nothing when `Ran()` is false.
    TimesReporter reporter([](const TimesReporter &r) {
        const RoundRatio ratio = r.Ratio("BM_ZlibInflate", "BM_DecodeLzBlock");
        if (!ratio.Ran()) return;
        printf("content %zu bytes; LZ block %zu bytes, zlib %zu bytes\n", Content().size(), LzPacked().size(),
               ZlibPacked().size());
        printf("LZ block decoding is %.2f times as fast as zlib inflate (CPU time, the median of %d rounds; wall "
               "%.2f)\n",
               ratio.cpu, ratio.rounds, ratio.wall);
    });
    return RunWithReporter(argc, argv, reporter);
}
