// What the rasteriser's files share: the draw's and the triangle's records, the small helpers
// the per-pixel loops inline, and each file's steps that the others call.
#pragma once

#include "platform/d3d9/internal.h"
#include "platform/d3d9/span_kernels.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace d3d9::raster {

inline int Div255(int x) { return (x + 127) / 255; }
inline int Mul(int a, int b) { return Div255(a * b); }
// A colour channel from its interpolated value: rounded and held to 0..255 before it becomes an
// integer; one that is not a number (from an rhw that is none) is 0, as a device converts it.
inline int RoundedChannel(double v) { return (int)std::min(std::max(0.0, std::floor(v + 0.5)), 255.0); }

inline int Address(int i, int n, DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_WRAP:
        if ((n & (n - 1)) == 0) return i & (n - 1);  // power-of-two sides: a mask is the modulo
        i %= n;
        return i < 0 ? i + n : i;
    case D3DTADDRESS_MIRROR: {
        int period = 2 * n;
        i %= period;
        if (i < 0) i += period;
        return i < n ? i : period - 1 - i;
    }
    default: return i < 0 ? 0 : i >= n ? n - 1 : i;
    }
}

// llrint (current rounding mode) without the library call.
inline int64_t RoundToInt64(double v) {
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::llrint(v);
#endif
}

// Texel coordinates are pinned to +-1e9, far past any texture (addressing then reads the
// texture's edge or its repeat, as a device whose precision has run out), and one that is not
// a number is 0.
inline double PinnedTexel(double v) { return v >= -1e9 ? (v <= 1e9 ? v : 1e9) : v < 0 ? -1e9 : 0.0; }

inline int FloorToInt(double v) {
    v = PinnedTexel(v);
    int i = (int)v;  // towards zero, then down for negative fractions
    return i - (v < (double)i);
}

// Channels in the byte order of ARGB8888: 0 blue, 1 green, 2 red, 3 alpha.
struct Rgba {
    int c[4];
};

inline Rgba Unpack(uint32_t v) {
    return Rgba{{(int)(v & 255), (int)((v >> 8) & 255), (int)((v >> 16) & 255), (int)(v >> 24)}};
}

inline uint32_t Pack(const Rgba &v) {
    return (uint32_t)v.c[0] | ((uint32_t)v.c[1] << 8) | ((uint32_t)v.c[2] << 16) | ((uint32_t)v.c[3] << 24);
}

// The draw's states, gathered once (raster_setup.cpp).

struct StageSetup {
    DWORD colourOp, colourArg1, colourArg2, colourArg0;
    DWORD alphaOp, alphaArg1, alphaArg2, alphaArg0;
    DWORD result;
    int set;
    bool sampled;
    Texture *texture;
    DWORD addressU, addressV, mag, min, mip;
    int maxMip;
    float lodBias;
};

// Per triangle and stage: the chosen level(s) and filter.
struct StageLevels {
    const uint32_t *texels[2];
    int width[2], height[2];
    bool linear;
    int mipWeight;  // 0..256 towards the second level; 0 = one level
};

struct Pipeline {
    Image *target;
    Image *depth;
    int clipLeft, clipTop, clipRight, clipBottom;
    int stageCount;
    StageSetup stages[8];
    uint32_t textureFactor;
    bool alphaTest;
    DWORD alphaFunc;
    int alphaRef;
    bool blend;
    DWORD srcBlend, dstBlend, blendOp;
    bool zTest, zWrite;
    DWORD zFunc;
    float depthBias;
    bool fog;
    DWORD fogTable;
    float fogStart, fogEnd, fogDensity;
    uint32_t fogColour;
    bool specularAdd;
    bool specularRead;  // the specular colour reaches the pixel (added, fogged or a stage argument)
    bool gouraud;
    bool targetAlpha;
    bool fastTarget;         // A8R8G8B8 or X8R8G8B8
    const Narrow16 *narrow;  // a 16-bit target's tables (the fast spans take these too)
};

// A triangle's snapped edges and attribute planes (raster_triangle.cpp).

// Attribute slots: 0 z, 1 rhw, 2-5 diffuse, 6-9 specular, 10 + 2 set (+1) texture coordinates.
constexpr int kZ = 0, kRhw = 1, kDiffuse = 2, kSpecular = 6, kTex = 10, kSlots = 26;

struct Plane {
    double origin, dx, dy;  // value = origin + dx * x + dy * y
    double At(double x, double y) const { return origin + dx * x + dy * y; }
};

struct Edge {
    int64_t a, b, k0;  // e(x, y) = a x + b y + k0 (with the fill-rule bias)
};

struct Triangle {
    Plane planes[kSlots];
    bool used[kSlots];
    int usedList[kSlots];
    int usedCount;
    bool perspective;
    Edge edges[3];
    int top, bottom;
    int64_t X[3], Y[3];  // snapped positions, 8 sub-pixel bits
    Rgba flatDiffuse, flatSpecular;
    StageLevels levels[8];
};

// Whole pixels below a position with 8 sub-pixel bits (an arithmetic shift floors).
inline int64_t FloorPixel(int64_t n) { return n >> 8; }

inline uint32_t Fetch(const uint32_t *texels, int w, int h, int x, int y, DWORD au, DWORD av) {
    return texels[(size_t)Address(y, h, av) * w + Address(x, w, au)];
}

// What a depth-tested 3D draw mostly is: one stage that takes the vertex colour, the texel or
// their product for colour and alpha, a 32-bit target, no blending, alpha test, fog or specular.
// The same arithmetic as the general pipeline, without its per-pixel switches.
struct DepthSpan {
    enum Source { kDiffuse, kTexel, kProduct };
    Source colour, alpha;
    bool sampled;
    bool lessEqual;
};

constexpr int kChunk = 128;  // texels gathered per kernel call

// One stage over a 32-bit or 16-bit target with flat colour, point sampling and no depth or
// fog: each span is a row of texels (or of the flat colour) run through a span kernel. Texels
// are addressed exactly as the general pipeline does: coordinates from the planes at the
// span's start, stepped per pixel in double. A 16-bit target's pixels are widened for the
// kernel and narrowed back with the same tables as the general pipeline's conversions, or, on
// R5G6B5, by a kernel that does the same in registers.
struct FastSetup {
    SpanOps ops;
    SpanKernel kernel;
    SpanPieceKernel pieces;   // the same over a list of spans
    SpanKernel565 kernel565;  // an R5G6B5 target's, where there is one
    SpanPieceKernel565 pieces565;
    int limit;  // the fastest path allowed
    Image *target;
    const Narrow16 *narrow;  // null: a 32-bit target
    int bytes;               // per target pixel
    bool readsTarget;        // the kernel keeps or blends with pixels already there
    bool textured;
    const uint32_t *texels;
    int width, height;
    DWORD addressU, addressV;
    const Plane *pu, *pv;
    uint32_t fill[kChunk];  // untextured: the flat diffuse
};

// One span of a triangle: its row, first column and pixels.
struct SpanAt {
    int y, x0, count;
};

// Turned spans (the texel row changes along them) under clamped addressing, of a chunk at most,
// wait to be walked side by side.
inline bool WalksTurned(const FastSetup &s) {
    auto clamped = [](DWORD mode) { return mode != D3DTADDRESS_WRAP && mode != D3DTADDRESS_MIRROR; };
    return s.textured && s.pv->dx != 0.0 && clamped(s.addressU) && clamped(s.addressV);
}

// Whether the span's texel coordinates stay within FloorToInt's range, as FastSpan's turned rows
// must: there no coordinate needs the pin.
inline bool FitsWalk(const FastSetup &s, int y, int x0, int count) {
    const double u = s.pu->At(x0, y) * s.width, v = s.pv->At(x0, y) * s.height;
    return std::fabs(u) + count * std::fabs(s.pu->dx * s.width) + 2.0 < 1e9 &&
           std::fabs(v) + count * std::fabs(s.pv->dx * s.height) + 2.0 < 1e9;
}

// raster_setup.cpp: false where the draw has nothing to draw on.
bool BuildPipeline(Device &device, Pipeline &p);
// raster_triangle.cpp: false where the triangle covers no row.
bool SetupTriangle(const Pipeline &p, const RasterVertex *in[3], Triangle &t);
// raster_sample.cpp
void GeneralSpan(const Pipeline &p, const Triangle &t, int y, int x0, int x1);
// raster_depth.cpp
bool ChooseDepthSpan(const Pipeline &p, DepthSpan &d);
bool DepthSpanFits(const DepthSpan &d, const Triangle &t);
void DepthTestedSpan(const Pipeline &p, const Triangle &t, const DepthSpan &d, int y, int x0, int x1);
// raster_fast.cpp
bool ChooseFast(const Pipeline &p, const Triangle &t, FastSetup &s);
bool FastRectangle(const Pipeline &p, const Triangle &t, const FastSetup &s, int x0, int x1);
void TurnedRows(const FastSetup &s, const SpanAt *spans, int n);
void FastSpan(const FastSetup &s, uint8_t *dst, int y, int x0, int count);

}  // namespace d3d9::raster
