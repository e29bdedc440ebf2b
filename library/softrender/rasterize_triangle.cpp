// The triangle kernel: the entry checks, the vertices in 14.18 fixed point (positions with a
// half-pixel bias), the texture plane through the leftmost vertex, the two edge walkers and the
// row walk; the span loop of the call's source family, mode and settings is picked once.
// Positions convert to pixels by flooring, so a triangle reaching above row 0 or left of column
// 0 keeps its shape. Spans are half-open: two triangles sharing an edge draw its pixels once.
#include "library/softrender/rasterize_memimg.h"

#include <algorithm>
#include <utility>

#include "library/graphics/draw_area.h"
#include "library/graphics/graphics_state.h"
#include "library/softrender/triangle_spans.h"

namespace {

using softrender::TRIANGLECALL;
using softrender::TRIANGLESPAN;

constexpr int32_t kOne = 0x40000, kHalf = 0x20000;
// Coordinates and extents stay below this, so every 14.18 value and difference fits 32 bits.
constexpr int32_t kLimit = 8192;

int Pixel(int32_t v) { return v >> 18; }

// One side of the triangle: its X and step per row, the rows left in its segment, and when it
// has two segments the second one's start, step and rows.
struct EDGE {
    int32_t x, step;
    int rows;
    bool last;
    int32_t nextX, nextStep;
    int nextRows;
};

EDGE OneSegment(int32_t from, int32_t to, int rows) { return EDGE{from, (to - from) / rows, rows, true, 0, 0, 0}; }

EDGE TwoSegments(int32_t from, int32_t to, int rows, int32_t nextFrom, int32_t nextTo, int nextRows) {
    return EDGE{from, (to - from) / rows, rows, false, nextFrom, (nextTo - nextFrom) / nextRows, nextRows};
}

bool WithinLimits(const int32_t *v) {
    for (int k = 0; k < 4; ++k) {
        int32_t lo = v[k], hi = v[k];
        for (int i = 0; i < 3; ++i) {
            const int32_t c = v[4 * i + k];
            if (c <= -kLimit || c >= kLimit) return false;
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        if (hi - lo >= kLimit) return false;
    }
    return true;
}

// The flat colour after the bright colour, channel by channel through the product rows; the
// fourth byte of a 32-bit colour stays.
template <int T> uint32_t TintedColour(const softrender::COPYRULES &r, uint32_t colour, bool tint) {
    colour &= T == 1 ? 0xFFFFFFFFu : 0xFFFFu;
    if (!tint) return colour;
    int c[3];
    for (int i = 0; i < 3; ++i) c[i] = r.tint[i][softrender::Channel<T>(colour, i)];
    return softrender::PackChannels<T>(c) | (T == 1 ? colour & 0xFF000000u : 0);
}

// The vertices in 14.18 fixed point, and their orders by X and by Y (two exchange sorts).
struct CORNERS {
    int32_t X[3], Y[3];
    int ox[3], oy[3];
};

CORNERS SortCorners(const int32_t *vertices) {
    CORNERS k{};
    for (int i = 0; i < 3; ++i) {
        k.X[i] = vertices[4 * i] * kOne + kHalf;
        k.Y[i] = vertices[4 * i + 1] * kOne + kHalf;
        k.ox[i] = k.oy[i] = i;
    }
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j) {
            if (k.X[k.ox[i]] > k.X[k.ox[j]]) std::swap(k.ox[i], k.ox[j]);
            if (k.Y[k.oy[i]] > k.Y[k.oy[j]]) std::swap(k.oy[i], k.oy[j]);
        }
    return k;
}

// The texture plane through the leftmost vertex: U and V at its pixel and their steps.
struct PLANE {
    int64_t dUdx, dUdy, dVdx, dVdy;
    int xref, yref;
    int64_t uref, vref;
};

// False for a triangle of no area.
bool TexturePlane(const int32_t *vertices, const CORNERS &k, PLANE *p) {
    // Exact 14.18 gradients from the differences to the leftmost vertex.
    const int32_t *a1 = vertices + 4 * k.ox[0], *a2 = vertices + 4 * k.ox[1], *a3 = vertices + 4 * k.ox[2];
    const int64_t dx2 = a2[0] - a1[0], dy2 = a2[1] - a1[1], du2 = a2[2] - a1[2], dv2 = a2[3] - a1[3];
    const int64_t dx3 = a3[0] - a1[0], dy3 = a3[1] - a1[1], du3 = a3[2] - a1[2], dv3 = a3[3] - a1[3];
    const int64_t det = dx3 * dy2 - dx2 * dy3;
    if (det == 0) return false;
    p->dUdx = (dy2 * du3 - dy3 * du2) * kOne / det, p->dUdy = (du2 * dx3 - dx2 * du3) * kOne / det;
    p->dVdx = (dy2 * dv3 - dy3 * dv2) * kOne / det, p->dVdy = (dv2 * dx3 - dv3 * dx2) * kOne / det;
    p->xref = Pixel(k.X[k.ox[0]]), p->yref = Pixel(k.Y[k.ox[0]]);
    // A pixel takes the texel just inside its top-left corner: where the texture runs backwards
    // across the pixel (a mirrored or turned draw), a corner on a texel edge belongs to the
    // texel before that edge. One unit back moves only positions on an edge, and a mirrored
    // draw then shows every column of its half-open spans, as the unmirrored one does.
    p->uref = (int64_t)a1[2] * kOne - (p->dUdx + p->dUdy < 0 ? 1 : 0);
    p->vref = (int64_t)a1[3] * kOne - (p->dVdx + p->dVdy < 0 ? 1 : 0);
    return true;
}

// The span loop for the call and what it reads: the source (and blend graph) with its limits,
// or the flat colour. Null where there is none.
TRIANGLESPAN PrepareSpans(const softrender::COPYSETUP &setup, MEMIMG *src, MEMIMG *blend, uint32_t colour,
                          const PLANE &p, TRIANGLECALL *c) {
    using namespace softrender;
    const int type = setup.type;
    c->rules = setup.rules;
    if (!src) {
        const bool tint = (setup.flags & kTint) != 0;
        c->colour = type == MEMIMG_TYPE_RGB32 ? TintedColour<1>(c->rules, colour, tint)
                                              : TintedColour<0>(c->rules, colour, tint);
        return TriangleSpanFlat(type, setup.modeIndex);
    }
    const bool palette = (setup.flags & kPalette) != 0;
    const TRIANGLESPAN span = type == MEMIMG_TYPE_RGB32
                                  ? (palette ? TriangleSpanPalette32 : TriangleSpanRgb32)(setup.modeIndex, setup.flags)
                                  : (palette ? TriangleSpanPalette16 : TriangleSpanRgb16)(setup.modeIndex, setup.flags);
    c->src = src->pixels;
    c->srcPitch = src->base->pitch;
    int64_t w = src->width, h = src->height;
    if (setup.flags & kGraph) {
        // Texels past a smaller blend graph are left out like texels past the source.
        w = std::min<int64_t>(w, blend->width);
        h = std::min<int64_t>(h, blend->height);
        c->graph = blend->pixels;
        c->graphPitch = blend->base->pitch;
    }
    c->limitU = (uint64_t)std::max<int64_t>(w, 0) << 18;
    c->limitV = (uint64_t)std::max<int64_t>(h, 0) << 18;
    c->dUdx = p.dUdx;
    c->dVdx = p.dVdx;
    return span;
}

// The edges, by the order in Y: a flat top, a flat bottom, or the middle vertex on the side of
// two segments.
void FindEdges(const CORNERS &k, EDGE *left, EDGE *right) {
    const int32_t *X = k.X, *Y = k.Y;
    const int t = k.oy[0], m = k.oy[1], b = k.oy[2];
    if (Y[t] == Y[m]) {
        const int rows = (Y[b] - Y[t]) / kOne;
        const bool tRight = X[t] > X[m];
        *right = OneSegment(X[tRight ? t : m], X[b], rows);
        *left = OneSegment(X[tRight ? m : t], X[b], rows);
    } else if (Y[m] == Y[b]) {
        const int rows = (Y[m] - Y[t]) / kOne;
        const bool mRight = X[m] > X[b];
        *right = OneSegment(X[t], X[mRight ? m : b], rows);
        *left = OneSegment(X[t], X[mRight ? b : m], rows);
    } else {
        const int rows1 = (Y[m] - Y[t]) / kOne, rows2 = (Y[b] - Y[m]) / kOne;
        const double s1 = (double)(X[m] - X[t]) / (double)(Y[m] - Y[t]);
        const double s2 = (double)(X[b] - X[t]) / (double)(Y[b] - Y[t]);
        if (s1 < s2) {
            *left = TwoSegments(X[t], X[m], rows1, X[m], X[b], rows2);
            *right = OneSegment(X[t], X[b], rows1 + rows2);
        } else {
            *right = TwoSegments(X[t], X[m], rows1, X[m] + 1, X[b], rows2);
            *left = OneSegment(X[t], X[b], rows1 + rows2);
        }
    }
}

// Row by row down the edges, each row's span within the draw area and the destination.
void WalkRows(MEMIMG *dst, int type, const TRIANGLECALL &c, TRIANGLESPAN span, const PLANE &p, const CORNERS &k,
              EDGE left, EDGE right) {
    const int top = std::max(g_graphics.drawArea.top, 0), bottom = std::min(g_graphics.drawArea.bottom, dst->height);
    const int areaLeft = std::max(g_graphics.drawArea.left, 0),
              areaRight = std::min(g_graphics.drawArea.right, dst->width);
    const int pitch = dst->base->pitch, bytes = type == MEMIMG_TYPE_RGB32 ? 4 : 2;
    softrender::MarkMemImgWritten(dst);

    int row = Pixel(k.Y[k.oy[0]]);
    const int middleRow = Pixel(k.Y[k.oy[1]]);
    for (;;) {
        if (row >= top && row < bottom) {
            const int L = std::max(Pixel(left.x), areaLeft), R = std::min(Pixel(right.x), areaRight);
            if (L < R) {
                const int64_t u = p.uref + (L - p.xref) * p.dUdx + (row - p.yref) * p.dUdy;
                const int64_t v = p.vref + (L - p.xref) * p.dVdx + (row - p.yref) * p.dVdy;
                span(c, dst->pixels + (ptrdiff_t)row * pitch + (ptrdiff_t)L * bytes, R - L, u, v);
            }
        }
        left.x += left.step;
        right.x += right.step;
        --left.rows;
        --right.rows;
        ++row;
        if (left.rows == 0) {
            if (left.last) return;
            left = EDGE{left.nextX, left.nextStep, left.nextRows, true, 0, 0, 0};
            row = middleRow;
        }
        if (right.rows == 0) {
            if (right.last) return;
            right = EDGE{right.nextX, right.nextStep, right.nextRows, true, 0, 0, 0};
        }
    }
}

}  // namespace

void RasterizeMemImgTriangle(MEMIMG *dst, MEMIMG *src, const int32_t vertices[12], int transparent, MEMIMG *blend,
                             uint32_t colour) {
    using namespace softrender;
    COPYSETUP setup;
    if (!vertices) return;
    if (src ? !PrepareCopyRules(dst, src, blend, transparent, &setup) : !PrepareFlatRules(dst, &setup)) return;
    if (!WithinLimits(vertices)) return;

    const CORNERS k = SortCorners(vertices);
    PLANE plane;
    if (!TexturePlane(vertices, k, &plane)) return;
    TRIANGLECALL c{};
    const TRIANGLESPAN span = PrepareSpans(setup, src, blend, colour, plane, &c);
    if (!span) return;
    EDGE left, right;
    FindEdges(k, &left, &right);
    WalkRows(dst, setup.type, c, span, plane, k, left, right);
}
