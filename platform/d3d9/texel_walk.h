// The texels of turned spans under clamped addressing, as the general pipeline finds them: each
// span's coordinates start at its first pixel and add their steps once a pixel in double
// precision, and each pixel takes the texel under coordinate x side, held to the texture. The
// vector path walks eight spans side by side, one a lane, and a lane that ends its span takes the
// next: every lane does its span's own double arithmetic, so the texels are the same.
#pragma once

#include <cstdint>

namespace d3d9 {

constexpr int kWalkSpans = 16;  // spans walked together at most

struct TexelWalk {
    const uint32_t *texels;
    int width, height;
    double du, dv;  // steps per pixel, the same on every span
    int limit;      // the fastest raster path to use
};

struct WalkSpan {
    double u, v;    // coordinates at the first pixel
    int count;      // pixels
    uint32_t *out;  // room for its texels
};

// Walks spans 0..n-1 (n at most kWalkSpans) into their texels. Every |u * width| and |v * height|
// a span meets must stay below 2^30.
void WalkTexelSpans(const TexelWalk &walk, const WalkSpan *spans, int n);

}  // namespace d3d9
