// The AVX2 row kernels over an R5G6B5 target.
#include "platform/d3d9/span_kernels_rgb565.h"

#if D3D9_SPANS_X86

namespace d3d9 {

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")
// This is an addressable out-of-line instance of the inlined R5G6B5 row kernel, compiled for AVX2.
template <SpanBlend B, SpanTest T, bool M> void RowAvx2Rgb565Call(const SpanOps &o, const SpanRows565 &r) {
    RowAvx2Rgb565<B, T, M>(o, r);
}
#pragma GCC pop_options

template <SpanBlend B, SpanTest T, bool M> struct Avx2Rgb565 {
    static constexpr SpanKernel565 run = &RowAvx2Rgb565Call<B, T, M>;
};

}  // namespace

// Picks the instance matching the blend, the test, and whether any channel multiplier is not 255.
SpanKernel565 PickAvx2Rgb565Rows(const SpanOps &ops) { return PickRow<Avx2Rgb565>(ops); }

}  // namespace d3d9

#endif
