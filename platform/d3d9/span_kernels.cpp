// The span kernels' choice: the fastest family the limit and the processor allow (each family
// in its own file, span_kernels_families.h).
#include "platform/d3d9/span_kernels.h"

#include "platform/d3d9/span_kernels_families.h"

namespace d3d9 {

namespace {

#if D3D9_SPANS_X86
bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

}  // namespace

// The kernel of the fastest family at most at `limit` that this processor has.
SpanKernel PickSpanKernel(const SpanOps &ops, int limit) {
#if D3D9_SPANS_X86
    if (limit >= kRasterAvx2 && HasAvx2()) return PickAvx2Rows(ops);
    if (limit >= kRasterSse2) return PickSse2Rows(ops);
#endif
    (void)limit;
    return PickScalarRows(ops);
}

SpanPieceKernel PickSpanPieceKernel(const SpanOps &ops, int limit) {
#if D3D9_SPANS_X86
    if (limit >= kRasterAvx2 && HasAvx2()) return PickAvx2Pieces(ops);
    if (limit >= kRasterSse2) return PickSse2Pieces(ops);
#endif
    (void)limit;
    return PickScalarPieces(ops);
}

SpanKernel565 PickSpanKernel565(const SpanOps &ops, int limit) {
#if D3D9_SPANS_X86
    if (limit >= kRasterAvx2 && HasAvx2()) return PickAvx2Rgb565Rows(ops);
#endif
    (void)ops, (void)limit;
    return nullptr;
}

SpanPieceKernel565 PickSpanPieceKernel565(const SpanOps &ops, int limit) {
#if D3D9_SPANS_X86
    if (limit >= kRasterAvx2 && HasAvx2()) return PickAvx2Rgb565Pieces(ops);
#endif
    (void)ops, (void)limit;
    return nullptr;
}

}  // namespace d3d9
