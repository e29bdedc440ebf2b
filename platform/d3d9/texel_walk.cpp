// The turned spans' texel walk (see texel_walk.h).
#include "platform/d3d9/texel_walk.h"

#include "platform/d3d9/span_kernels.h"

#include <algorithm>

#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#define D3D9_TEXEL_WALK_X86 1
#endif

namespace d3d9 {

namespace {

constexpr int kSteps = 128;  // steps of the lanes staged at once

void WalkScalar(const TexelWalk &w, const WalkSpan *spans, int n) {
    const int lastX = w.width - 1, lastY = w.height - 1;
    for (int s = 0; s < n; ++s) {
        double a = spans[s].u, b = spans[s].v;
        for (int k = 0; k < spans[s].count; ++k, a += w.du, b += w.dv) {
            const double fu = a * w.width, fv = b * w.height;
            int x = (int)fu, y = (int)fv;
            x -= fu < (double)x;
            y -= fv < (double)y;
            x = x < 0 ? 0 : x > lastX ? lastX : x;
            y = y < 0 ? 0 : y > lastY ? lastY : y;
            spans[s].out[k] = w.texels[(size_t)y * w.width + x];
        }
    }
}

#if D3D9_TEXEL_WALK_X86

constexpr int kLanes = 8;
static_assert(kWalkSpans <= 2 * kLanes, "a lane walks two spans at most");

// Which lane walks which span from which step: the eight longest spans first, one a lane, then
// the others, the longest of them after the shortest of those, so that the lanes end close
// together. Segments come in order of their first step.
struct Schedule {
    struct Segment {
        int span, lane, start;
    };
    Segment segments[kWalkSpans];
    int count = 0, steps = 0;
};

Schedule Plan(const WalkSpan *spans, int n) {
    int order[kWalkSpans], sorted = 0;
    for (int s = 0; s < n; ++s) {
        if (spans[s].count <= 0) continue;
        int at = sorted++;
        for (; at > 0 && spans[order[at - 1]].count < spans[s].count; --at) order[at] = order[at - 1];
        order[at] = s;
    }
    Schedule plan;
    const int first = std::min(sorted, kLanes);
    for (int lane = 0; lane < first; ++lane) plan.segments[plan.count++] = Schedule::Segment{order[lane], lane, 0};
    for (int i = first; i < sorted; ++i) {
        const int lane = first - 1 - (i - first);
        plan.segments[plan.count++] = Schedule::Segment{order[i], lane, spans[order[lane]].count};
    }
    for (int i = 0; i < plan.count; ++i)
        plan.steps = std::max(plan.steps, plan.segments[i].start + spans[plan.segments[i].span].count);
    return plan;
}

#pragma GCC push_options
#pragma GCC target("avx2")
// Four lanes' texel indices: floor(coordinate x side) held to 0..last on each axis, then
// row x width + column. Below 0 floor and truncation differ only where both are held to 0, so
// the truncating conversion serves.
inline __m128i Indices(__m256d u, __m256d v, __m256d width, __m256d height, __m128i lastX, __m128i lastY,
                       __m128i pitch) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(u, width)), zero), lastX);
    const __m128i y = _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(v, height)), zero), lastY);
    return _mm_add_epi32(_mm_mullo_epi32(y, pitch), x);
}

// Eight lanes a step. A lane between spans, or past its last, walks on unread (its texels are
// held to the texture whatever its coordinates).
void WalkAvx2(const TexelWalk &w, const WalkSpan *spans, int n) {
    const Schedule plan = Plan(spans, n);
    alignas(32) double uu[kLanes] = {}, vv[kLanes] = {};
    __m256d u0 = _mm256_setzero_pd(), u1 = u0, v0 = u0, v1 = u0;
    const __m256d du = _mm256_set1_pd(w.du), dv = _mm256_set1_pd(w.dv);
    const __m256d width = _mm256_set1_pd((double)w.width), height = _mm256_set1_pd((double)w.height);
    const __m128i lastX = _mm_set1_epi32(w.width - 1), lastY = _mm_set1_epi32(w.height - 1),
                  pitch = _mm_set1_epi32(w.width);
    int next = 0;  // the next segment to start
    // Lanes taking up new spans at this step start from the spans' own coordinates.
    auto start = [&](int step) {
        _mm256_store_pd(uu, u0);
        _mm256_store_pd(uu + 4, u1);
        _mm256_store_pd(vv, v0);
        _mm256_store_pd(vv + 4, v1);
        for (; next < plan.count && plan.segments[next].start == step; ++next) {
            const Schedule::Segment &g = plan.segments[next];
            uu[g.lane] = spans[g.span].u;
            vv[g.lane] = spans[g.span].v;
        }
        u0 = _mm256_load_pd(uu);
        u1 = _mm256_load_pd(uu + 4);
        v0 = _mm256_load_pd(vv);
        v1 = _mm256_load_pd(vv + 4);
    };
    alignas(32) uint32_t stage[kSteps][kLanes];  // texel indices, step by step
    for (int k0 = 0; k0 < plan.steps; k0 += kSteps) {
        const int m = std::min(kSteps, plan.steps - k0);
        for (int k = 0; k < m; ++k) {
            if (next < plan.count && plan.segments[next].start == k0 + k) start(k0 + k);
            _mm_store_si128(reinterpret_cast<__m128i *>(stage[k]), Indices(u0, v0, width, height, lastX, lastY, pitch));
            _mm_store_si128(reinterpret_cast<__m128i *>(stage[k] + 4),
                            Indices(u1, v1, width, height, lastX, lastY, pitch));
            u0 = _mm256_add_pd(u0, du);
            u1 = _mm256_add_pd(u1, du);
            v0 = _mm256_add_pd(v0, dv);
            v1 = _mm256_add_pd(v1, dv);
        }
        // Each segment's part of these steps, its texels one at a time (plain loads beat a gather).
        for (int i = 0; i < plan.count; ++i) {
            const Schedule::Segment &g = plan.segments[i];
            const int from = std::max(g.start, k0), to = std::min(g.start + spans[g.span].count, k0 + m);
            if (from >= to) continue;
            uint32_t *out = spans[g.span].out - g.start;
            const uint32_t *at = &stage[from - k0][g.lane];
            int k = from;
            for (; k + 4 <= to; k += 4, at += 4 * kLanes) {
                const uint32_t t0 = w.texels[at[0]], t1 = w.texels[at[kLanes]], t2 = w.texels[at[2 * kLanes]],
                               t3 = w.texels[at[3 * kLanes]];
                out[k] = t0;
                out[k + 1] = t1;
                out[k + 2] = t2;
                out[k + 3] = t3;
            }
            for (; k < to; ++k, at += kLanes) out[k] = w.texels[*at];
        }
    }
}
#pragma GCC pop_options
#endif

}  // namespace

void WalkTexelSpans(const TexelWalk &walk, const WalkSpan *spans, int n) {
#if D3D9_TEXEL_WALK_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && walk.limit >= kRasterAvx2) {
        WalkAvx2(walk, spans, n);
        return;
    }
#endif
    WalkScalar(walk, spans, n);
}

}  // namespace d3d9
