// The rasteriser. Triangles are walked row by row with exact integer edge tracking
// (8 sub-pixel bits, pixel centres at integer coordinates, top-left fill rule) and
// clipped to viewport, scissor rectangle and target. Each span runs either a fast
// loop specialised for the common sprite states (one texture stage, point sampling,
// flat colour, 32-bit or 16-bit target) or the general fixed-function pipeline. A turned
// sprite's spans find their texels several side by side (texel_walk.h) and go through the
// kernel together. This file walks the rows and takes the draws; the other steps have files of
// their own, raster_internal.h names them.
#include "platform/d3d9/raster_internal.h"
#include "platform/d3d9/texel_walk.h"

#include <cstring>
#include <limits>
#include <vector>

namespace d3d9 {

namespace raster {

namespace {

struct EdgeWalk {
    // Per edge, the bound for the current row as an incremental floor division.
    int kind;  // 1: left bound (a > 0), -1: right bound (a < 0), 0: horizontal
    int64_t q, r, divisor, dq, dr;
    int64_t k;  // horizontal edges: the row's value
    int64_t step;
};

inline int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    constexpr int64_t kExact = int64_t(1) << 52;
    if (n > -kExact && n < kExact && d < kExact) {
        // A double quotient is at most one off here; the remainder puts it right (cheaper than
        // a 64-bit integer division).
        int64_t q = (int64_t)std::floor((double)n / (double)d);
        const int64_t r = n - q * d;
        if (r < 0) --q;
        else if (r >= d) ++q;
        return q;
    }
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

void StartEdge(const Edge &e, int y, EdgeWalk &w) {
    int64_t k = e.b * y + e.k0;
    if (e.a > 0) {
        // x >= ceil((1 - k) / a) = floor((1 - k + a - 1) / a); the numerator falls by b per row.
        w.kind = 1;
        w.divisor = e.a;
        int64_t n = -k + e.a;
        w.q = FloorDiv(n, e.a);
        w.r = n - w.q * e.a;
        w.dq = FloorDiv(-e.b, e.a);
        w.dr = -e.b - w.dq * e.a;
    } else if (e.a < 0) {
        // x < floor((k - 1) / -a) + 1; the numerator rises by b per row.
        w.kind = -1;
        w.divisor = -e.a;
        int64_t n = k - 1;
        w.q = FloorDiv(n, w.divisor);
        w.r = n - w.q * w.divisor;
        w.dq = FloorDiv(e.b, w.divisor);
        w.dr = e.b - w.dq * w.divisor;
    } else {
        w.kind = 0;
        w.k = k;
        w.step = e.b;
    }
}

// Every row's columns [left, right) in a block of rows from the edges, one edge at a time (so
// that each edge's walk stays in registers); a row that a horizontal edge leaves out is empty.
void RowBounds(EdgeWalk (&walks)[3], int64_t clipLeft, int64_t clipRight, int rows, int64_t *left, int64_t *right) {
    std::fill(left, left + rows, clipLeft);
    std::fill(right, right + rows, clipRight);
    for (EdgeWalk &w : walks) {
        if (w.kind == 0) {
            int64_t k = w.k;
            for (int i = 0; i < rows; ++i, k += w.step)
                if (k < 1) right[i] = std::numeric_limits<int64_t>::min();
            w.k = k;
            continue;
        }
        int64_t q = w.q, r = w.r;
        const int64_t dq = w.dq, dr = w.dr, divisor = w.divisor;
        if (w.kind == 1) {
            for (int i = 0; i < rows; ++i) {
                left[i] = std::max(left[i], q);
                q += dq;
                r += dr;
                const bool carry = r >= divisor;
                q += carry;
                r -= carry ? divisor : 0;
            }
        } else {
            for (int i = 0; i < rows; ++i) {
                right[i] = std::min(right[i], q + 1);
                q += dq;
                r += dr;
                const bool carry = r >= divisor;
                q += carry;
                r -= carry ? divisor : 0;
            }
        }
        w.q = q;
        w.r = r;
    }
}

// Whether every row of the triangle fits the texel walk: the coordinates are largest at a corner
// of the triangle's box, and no span is wider than the box.
bool TriangleFitsWalk(const FastSetup &s, const Triangle &t) {
    const double x0 = (double)FloorPixel(std::min({t.X[0], t.X[1], t.X[2]})) - 1,
                 x1 = (double)FloorPixel(std::max({t.X[0], t.X[1], t.X[2]})) + 2;
    const double y0 = t.top, y1 = t.bottom;
    double u = 0, v = 0;
    for (double x : {x0, x1})
        for (double y : {y0, y1}) {
            u = std::max(u, std::fabs(s.pu->At(x, y) * s.width));
            v = std::max(v, std::fabs(s.pv->At(x, y) * s.height));
        }
    // Far inside FitsWalk's bound, so that rounding here cannot matter.
    return u + (x1 - x0) * std::fabs(s.pu->dx * s.width) < 5e8 && v + (x1 - x0) * std::fabs(s.pv->dx * s.height) < 5e8;
}

// Rows top..bottom of a triangle, bounded by its edges; or, with `rect`, the columns
// rect[0]..rect[1] of every row (two triangles merged into one rectangle).
void WalkTriangle(const Pipeline &p, const Triangle &t, const DepthSpan *depthSpan, const int *rect = nullptr) {
    FastSetup fast;
    const bool fastFn = ChooseFast(p, t, fast);
    const bool depthFn = !fastFn && depthSpan && DepthSpanFits(*depthSpan, t);
    EdgeWalk walks[3];
    if (!rect)
        for (int i = 0; i < 3; ++i) StartEdge(t.edges[i], t.top, walks[i]);
    if (fastFn && rect) {
        const int x0 = std::max(p.clipLeft, rect[0]), x1 = std::min(p.clipRight, rect[1]);
        if (x0 >= x1 || FastRectangle(p, t, fast, x0, x1)) return;
    }
    // Turned rows wait to be walked several at a time (a triangle's rows never share a pixel).
    const bool turned = fastFn && WalksTurned(fast);
    const bool allFit = turned && TriangleFitsWalk(fast, t);
    SpanAt waiting[kWalkSpans];
    int waitingRows = 0;
    constexpr int kRowBlock = 64;
    int64_t lefts[kRowBlock], rights[kRowBlock];
    for (int top = t.top; top < t.bottom; top += kRowBlock) {
        const int rows = std::min(kRowBlock, t.bottom - top);
        if (rect) {
            std::fill(lefts, lefts + rows, std::max<int64_t>(p.clipLeft, rect[0]));
            std::fill(rights, rights + rows, std::min<int64_t>(p.clipRight, rect[1]));
        } else {
            RowBounds(walks, p.clipLeft, p.clipRight, rows, lefts, rights);
        }
        for (int i = 0; i < rows; ++i) {
            if (lefts[i] >= rights[i]) continue;
            const int y = top + i, x0 = (int)lefts[i], x1 = (int)rights[i];
            if (turned && x1 - x0 <= kChunk && (allFit || FitsWalk(fast, y, x0, x1 - x0))) {
                waiting[waitingRows++] = SpanAt{y, x0, x1 - x0};
                if (waitingRows == kWalkSpans) TurnedRows(fast, waiting, waitingRows), waitingRows = 0;
            } else if (fastFn) {
                FastSpan(fast, p.target->Row(y) + (ptrdiff_t)x0 * fast.bytes, y, x0, x1 - x0);
            } else if (depthFn) {
                DepthTestedSpan(p, t, *depthSpan, y, x0, x1);
            } else {
                GeneralSpan(p, t, y, x0, x1);
            }
        }
    }
    if (waitingRows) TurnedRows(fast, waiting, waitingRows);
}

// Two triangles that split an axis-aligned rectangle along its diagonal and carry the same
// attribute planes cover exactly the rectangle's pixels with the same values: drawn as one,
// each row is one span. Fills rect with the columns and returns the rows in top / bottom.
bool MergeRectangle(const Pipeline &p, const Triangle &a, const Triangle &b, int rect[2], int &top, int &bottom) {
    int64_t xs[2] = {a.X[0], a.X[0]}, ys[2] = {a.Y[0], a.Y[0]};
    auto corner = [&](int64_t x, int64_t y) {
        if (x != xs[0] && xs[1] == xs[0]) xs[1] = x;
        if (y != ys[0] && ys[1] == ys[0]) ys[1] = y;
        return (x == xs[0] || x == xs[1]) && (y == ys[0] || y == ys[1]);
    };
    for (int i = 0; i < 3; ++i)
        if (!corner(a.X[i], a.Y[i]) || !corner(b.X[i], b.Y[i])) return false;
    if (xs[0] == xs[1] || ys[0] == ys[1]) return false;
    // Shared corners: exactly two, and they must be opposite.
    int shared = 0;
    int64_t sx[2] = {}, sy[2] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.X[i] == b.X[j] && a.Y[i] == b.Y[j]) {
                if (shared == 2) return false;
                sx[shared] = a.X[i];
                sy[shared++] = a.Y[i];
            }
    if (shared != 2 || sx[0] == sx[1] || sy[0] == sy[1]) return false;
    if (a.perspective || b.perspective || a.usedCount != b.usedCount) return false;
    if (Pack(a.flatDiffuse) != Pack(b.flatDiffuse) || Pack(a.flatSpecular) != Pack(b.flatSpecular)) return false;
    for (int k = 0; k < a.usedCount; ++k) {
        int slot = a.usedList[k];
        if (b.usedList[k] != slot || std::memcmp(&a.planes[slot], &b.planes[slot], sizeof(Plane)) != 0) return false;
    }
    for (int i = 0; i < p.stageCount; ++i) {
        if (!p.stages[i].sampled) continue;
        const StageLevels &la = a.levels[i], &lb = b.levels[i];
        for (int k = 0; k < 2; ++k)
            if (la.texels[k] != lb.texels[k] || la.width[k] != lb.width[k] || la.height[k] != lb.height[k])
                return false;
        if (la.linear != lb.linear || la.mipWeight != lb.mipWeight) return false;
        // Merged rows start at the rectangle's left edge, the second triangle's at the diagonal:
        // stepping from either start meets the same texels when the step is a short binary
        // fraction (whole in 16.16), which the steps add without rounding.
        const Plane &pu = a.planes[kTex + 2 * p.stages[i].set], &pv = a.planes[kTex + 2 * p.stages[i].set + 1];
        if ((RoundToInt64(pu.dx * la.width[0] * 4294967296.0) & 0xFFFF) != 0 ||
            (RoundToInt64(pv.dx * la.height[0] * 4294967296.0) & 0xFFFF) != 0)
            return false;
    }
    int64_t l = std::min(xs[0], xs[1]), r = std::max(xs[0], xs[1]);
    int64_t t = std::min(ys[0], ys[1]), bt = std::max(ys[0], ys[1]);
    // Top and left edges are inside, bottom and right edges outside.
    rect[0] = (int)FloorPixel(l + 255);
    rect[1] = (int)FloorPixel(r - 1) + 1;
    top = std::max(p.clipTop, (int)FloorPixel(t + 255));
    bottom = std::min(p.clipBottom, (int)FloorPixel(bt - 1) + 1);
    return true;
}

}  // namespace

}  // namespace raster

void RasterTriangles(Device &device, const RasterVertex *vertices, const uint32_t *indices, size_t triangles, bool) {
    using namespace raster;
    Pipeline p;
    if (!BuildPipeline(device, p)) return;
    DepthSpan depthSpan;
    const DepthSpan *depth = ChooseDepthSpan(p, depthSpan) ? &depthSpan : nullptr;
    DWORD cull = device.state.rs[D3DRS_CULLMODE];
    auto culled = [&](const RasterVertex *const v[3]) {
        if (cull == D3DCULL_NONE) return false;
        double cross = ((double)v[1]->x - v[0]->x) * ((double)v[2]->y - v[0]->y) -
                       ((double)v[1]->y - v[0]->y) * ((double)v[2]->x - v[0]->x);
        // On screen (y down) a positive cross product is clockwise.
        return (cull == D3DCULL_CCW && cross < 0) || (cull == D3DCULL_CW && cross > 0);
    };
    auto setup = [&](size_t i, Triangle &t) {
        const RasterVertex *v[3] = {&vertices[indices[3 * i]], &vertices[indices[3 * i + 1]],
                                    &vertices[indices[3 * i + 2]]};
        return !culled(v) && SetupTriangle(p, v, t);
    };
    Triangle slots[2];
    Triangle *t = &slots[0], *next = &slots[1];
    bool ready = false;  // *t holds triangle i already set up
    for (size_t i = 0; i < triangles; ++i) {
        if (!ready && !setup(i, *t)) continue;
        ready = false;
        if (i + 1 < triangles && setup(i + 1, *next)) {
            int rect[2], top, bottom;
            if (MergeRectangle(p, *t, *next, rect, top, bottom)) {
                t->top = top;
                t->bottom = bottom;
                if (top < bottom) WalkTriangle(p, *t, depth, rect);
                ++i;
                continue;
            }
            WalkTriangle(p, *t, depth);
            std::swap(t, next);
            ready = true;
            continue;
        }
        WalkTriangle(p, *t, depth);
        if (i + 1 < triangles) ++i;  // the next one was culled or empty
    }
    ++p.target->version;
    if (p.zWrite) ++p.depth->version;
}

// Points cover the pixel square around them; lines step along their major axis.
void RasterPoints(Device &device, const RasterVertex *vertices, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const RasterVertex &c = vertices[i];
        RasterVertex quad[4];
        const float dx[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, dy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (int k = 0; k < 4; ++k) {
            quad[k] = c;
            quad[k].x = c.x + dx[k];
            quad[k].y = c.y + dy[k];
        }
        const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
        DWORD cull = device.state.rs[D3DRS_CULLMODE];
        device.state.rs[D3DRS_CULLMODE] = D3DCULL_NONE;
        RasterTriangles(device, quad, order, 2, true);
        device.state.rs[D3DRS_CULLMODE] = cull;
    }
}

void RasterLines(Device &device, const RasterVertex *vertices, const uint32_t *indices, size_t lines) {
    for (size_t i = 0; i < lines; ++i) {
        const RasterVertex &a = vertices[indices[2 * i]], &b = vertices[indices[2 * i + 1]];
        double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
        // A line longer than the steps allow, or with an end that is not a number, is not drawn.
        const double length = std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
        if (!(length > 0 && length <= 65536 && std::isfinite(dx) && std::isfinite(dy))) continue;
        const int steps = (int)length;
        std::vector<RasterVertex> points;
        for (int s = 0; s < steps; ++s) {
            RasterVertex v = a;
            v.x = (float)(a.x + dx * s / steps);
            v.y = (float)(a.y + dy * s / steps);
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
            points.push_back(v);
        }
        RasterPoints(device, points.data(), points.size());
    }
}

}  // namespace d3d9
