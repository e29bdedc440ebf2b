// The AVX2 span-list kernels over an R5G6B5 target.
#include "platform/d3d9/span_kernels_rgb565.h"

#if D3D9_SPANS_X86

namespace d3d9 {

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")
// A list of spans in one call: its constants are made once (the row kernel is inlined here).
template <SpanBlend B, SpanTest T, bool M> void PiecesAvx2Rgb565(const SpanOps &o, const SpanPiece565 *p, int n) {
    for (int i = 0; i < n; ++i) RowAvx2Rgb565<B, T, M>(o, SpanRows565{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}
#pragma GCC pop_options

template <SpanBlend B, SpanTest T, bool M> struct Avx2Rgb565Pieces {
    static constexpr SpanPieceKernel565 run = &PiecesAvx2Rgb565<B, T, M>;
};

}  // namespace

SpanPieceKernel565 PickAvx2Rgb565Pieces(const SpanOps &ops) { return PickRow<Avx2Rgb565Pieces>(ops); }

}  // namespace d3d9

#endif
