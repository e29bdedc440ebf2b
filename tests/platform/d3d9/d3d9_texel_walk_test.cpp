// The turned spans' texel walk against the general pipeline's per-pixel walk (coordinates stepped
// in double precision, floored, held to the texture), on every path: random batches of spans of
// every length up to past a block of lanes' steps, and the starts and steps where stepping rounds
// onto a texel's edge (tenths of a texel from a texel's edge, coordinates crossing zero).
#include "platform/d3d9/span_kernels.h"
#include "platform/d3d9/texel_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using d3d9::TexelWalk;
using d3d9::WalkSpan;

struct Span {
    double u, v;
    int count;
};

// The general pipeline's texel for each pixel of the span.
std::vector<uint32_t> PerPixel(const std::vector<uint32_t> &texels, int w, int h, double du, double dv, Span s) {
    std::vector<uint32_t> out;
    double u = s.u, v = s.v;
    for (int k = 0; k < s.count; ++k, u += du, v += dv) {
        const int x = (int)std::floor(u * w), y = (int)std::floor(v * h);
        out.push_back(texels[(size_t)(y < 0 ? 0 : y >= h ? h - 1 : y) * w + (x < 0 ? 0 : x >= w ? w - 1 : x)]);
    }
    return out;
}

// Batches of spans on every path; the number of spans whose texels differ.
int Mismatches(int w, int h, double du, double dv, const std::vector<std::vector<Span>> &batches) {
    std::vector<uint32_t> texels((size_t)w * h);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (uint32_t)i * 2654435761u;
    int bad = 0;
    for (const auto &batch : batches)
        for (int limit : {d3d9::kRasterScalar, d3d9::kRasterSse2, d3d9::kRasterAvx2}) {
            std::vector<std::vector<uint32_t>> got(batch.size());
            std::vector<WalkSpan> spans;
            for (size_t s = 0; s < batch.size(); ++s) {
                got[s].assign((size_t)batch[s].count + 1, 0xDEADBEEFu);
                spans.push_back(WalkSpan{batch[s].u, batch[s].v, batch[s].count, got[s].data()});
            }
            d3d9::WalkTexelSpans(TexelWalk{texels.data(), w, h, du, dv, limit}, spans.data(), (int)spans.size());
            for (size_t s = 0; s < batch.size(); ++s) {
                std::vector<uint32_t> want = PerPixel(texels, w, h, du, dv, batch[s]);
                want.push_back(0xDEADBEEFu);  // nothing written past the span
                if (got[s] != want && bad++ < 5)
                    ADD_FAILURE() << "path " << limit << ", span " << s << " of " << batch.size() << ": u "
                                  << batch[s].u << " v " << batch[s].v << " count " << batch[s].count;
            }
        }
    return bad;
}

TEST(TexelWalk, RandomBatchesGiveEachPixelsTexel) {
    std::mt19937_64 rng(57);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 << (rng() % 8), h = 1 << (rng() % 8);
        const double du = unit(rng) * 3.0 / w, dv = unit(rng) * 3.0 / h;
        std::vector<std::vector<Span>> batches;
        for (int b = 0; b < 30; ++b) {
            std::vector<Span> batch;
            const int n = 1 + (int)(rng() % d3d9::kWalkSpans);
            for (int s = 0; s < n; ++s) {
                // Mostly sprite rows; now and then an empty span or one past a block of steps.
                const int count = rng() % 9 == 0 ? (int)(rng() % 300) : (int)(rng() % 48);
                batch.push_back(Span{0.5 + 0.8 * unit(rng), 0.5 + 0.8 * unit(rng), count});
            }
            batches.push_back(batch);
        }
        EXPECT_EQ(Mismatches(w, h, du, dv, batches), 0) << "texture " << w << " x " << h;
    }
}

TEST(TexelWalk, StepsThatRoundOntoTexelEdges) {
    // A tenth, a third and a seventh of a texel a pixel from texel edges, from zero and across it:
    // summed in double precision these land just short of or on a texel's edge, where any other
    // arithmetic picks the neighbouring texel.
    for (int w : {1, 8, 32, 256})
        for (double step : {0.1, -0.1, 1.0 / 3, -1.0 / 7, 0.01}) {
            std::vector<std::vector<Span>> batches;
            std::vector<Span> batch;
            for (double start : {0.0, -0.0, 0.3, 1.0, -0.5, 0.7, 2.0 / w, 0.9999999999999999})
                batch.push_back(Span{start, 1.0 - start, 200});
            batches.push_back(batch);
            EXPECT_EQ(Mismatches(w, 16, step / w, -step / 16, batches), 0) << w << " " << step;
        }
}

}  // namespace
