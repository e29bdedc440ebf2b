// The scalar span kernels: a pixel at a time, two channels to a 32-bit word.
#include "platform/d3d9/span_kernels_families.h"

namespace d3d9 {

namespace {

// Each of r.rows rows runs r.count pixels through ScalarPixel. src and dst then move on by their
// own strides, counted in 32-bit words and not in bytes.
template <SpanBlend B, SpanTest T, bool M> void RowScalar(const SpanOps &o, const SpanRows &r) {
    const uint32_t *src = r.src;
    uint32_t *dst = r.dst;
    for (int row = 0; row < r.rows; ++row, src += r.srcStride, dst += r.dstStride)
        for (int i = 0; i < r.count; ++i) ScalarPixel<B, T, M>(o, src[i], dst + i);
}

template <SpanBlend B, SpanTest T, bool M> void PiecesScalar(const SpanOps &o, const SpanPiece *p, int n) {
    // Each piece becomes a one-row SpanRows with zero strides, so pieces of any length reuse the
    // row kernel unchanged.
    for (int i = 0; i < n; ++i) RowScalar<B, T, M>(o, SpanRows{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}

template <SpanBlend B, SpanTest T, bool M> struct Scalar { static constexpr SpanKernel run = &RowScalar<B, T, M>; };
template <SpanBlend B, SpanTest T, bool M> struct ScalarPieces {
    static constexpr SpanPieceKernel run = &PiecesScalar<B, T, M>;
};

}  // namespace

// PickRow chooses the instantiation that matches ops; the wrapper struct exposes that
// instantiation's row kernel as a constexpr pointer.
SpanKernel PickScalarRows(const SpanOps &ops) { return PickRow<Scalar>(ops); }
SpanPieceKernel PickScalarPieces(const SpanOps &ops) { return PickRow<ScalarPieces>(ops); }

}  // namespace d3d9
