// The rasteriser's fast path: one-stage flat-coloured sprites through the span kernels.
#include "platform/d3d9/raster_internal.h"
#include "platform/d3d9/texel_walk.h"

namespace d3d9::raster {

namespace {

// Where a fast span takes colour and alpha from.
enum Src { kFromTexture = 0, kFromProduct = 1, kFromDiffuse = 2, kFromOther = 3 };

// `rows` rows of `count` pixels from src (a stride of 0 repeats one row) to the target at dst
// (`pitch` bytes a row) through the kernel.
void RunKernel(const FastSetup &s, const uint32_t *src, ptrdiff_t srcStride, uint8_t *dst, ptrdiff_t pitch, int count,
               int rows) {
    if (!s.narrow) {
        s.kernel(s.ops, SpanRows{src, srcStride, reinterpret_cast<uint32_t *>(dst), pitch / 4, count, rows});
        return;
    }
    if (s.kernel565) {
        s.kernel565(s.ops, SpanRows565{src, srcStride, reinterpret_cast<uint16_t *>(dst), pitch / 2, count, rows});
        return;
    }
    const Narrow16 &n = *s.narrow;
    if (count <= kChunk && rows > 1) {
        // A sprite's rows a block at a time: all widened, one kernel call, all narrowed, so the
        // target's rows are read one after another rather than between kernel calls.
        constexpr int kBlock = 32 * kChunk;
        uint32_t block[kBlock];
        const int per = kBlock / count;
        for (int row = 0; row < rows; row += per) {
            const int k = std::min(per, rows - row);
            uint8_t *d = dst + (ptrdiff_t)row * pitch;
            if (s.readsTarget)
                for (int r = 0; r < k; ++r)
                    n.Widen(reinterpret_cast<uint16_t *>(d + r * pitch), block + r * count, count);
            s.kernel(s.ops, SpanRows{src + row * srcStride, srcStride, block, count, count, k});
            for (int r = 0; r < k; ++r) n.Narrow(block + r * count, reinterpret_cast<uint16_t *>(d + r * pitch), count);
        }
        return;
    }
    uint32_t wide[kChunk];
    for (int row = 0; row < rows; ++row, src += srcStride, dst += pitch) {
        uint16_t *out = reinterpret_cast<uint16_t *>(dst);
        for (int i = 0; i < count; i += kChunk) {
            const int m = std::min(kChunk, count - i);
            if (s.readsTarget) n.Widen(out + i, wide, m);
            s.kernel(s.ops, SpanRows{src + i, 0, wide, 0, m, 1});
            n.Narrow(wide, out + i, m);
        }
    }
}

// Untextured: the flat colour, `kChunk` columns at a time.
void FastFill(const FastSetup &s, uint8_t *dst, ptrdiff_t pitch, int count, int rows) {
    for (int i = 0; i < count; i += kChunk)
        RunKernel(s, s.fill, 0, dst + (ptrdiff_t)i * s.bytes, pitch, std::min(kChunk, count - i), rows);
}

// Texel positions this close to a texel edge are left to the exact walk; further in, the
// rounding of stepping in double (far below this over any row) cannot change the texel.
constexpr double kEdgeMargin = 1.0 / 4096;

// Whether position f (in texels), stepping `step` texels per pixel for n pixels, meets texel
// k + i at pixel i: a step of one texel and a start well inside a texel.
bool StepsTexelByTexel(double f, double step, int n) {
    if (!(std::fabs(f) < 1048576.0) || n > 65536) return false;
    double frac = f - std::floor(f);
    return frac >= kEdgeMargin && frac <= 1.0 - kEdgeMargin && std::fabs(step - 1.0) * n < kEdgeMargin / 2;
}

// The column FastSpan's gather reads for texel x of a row.
inline int TexelColumn(const FastSetup &s, int x) {
    if (s.addressU == D3DTADDRESS_WRAP || s.addressU == D3DTADDRESS_MIRROR) return Address(x, s.width, s.addressU);
    return x < 0 ? 0 : x >= s.width ? s.width - 1 : x;
}

// A stretched rectangle (texel columns that do not step one a pixel), with the texels FastSpan
// would read: u is the same at the start of every row, so the columns are found once; rows
// that meet the same texel row (a vertical stretch) go through the kernel together.
bool GatheredRectangle(const Pipeline &p, const Triangle &t, const FastSetup &s, int x0, int x1) {
    constexpr int kMaxColumns = 4096;
    const int count = x1 - x0;
    const int w = s.width, h = s.height;
    double u = s.pu->At(x0, t.top);
    const double du = s.pu->dx;
    if (count > kMaxColumns || !(std::fabs(u * w) + count * std::fabs(du * w) + 2.0 < 1e9)) return false;
    thread_local int columns[kMaxColumns];
    thread_local uint32_t gathered[kMaxColumns];
    for (int k = 0; k < count; ++k, u += du) {
        const double f = u * w;
        const int x = (int)f;
        columns[k] = TexelColumn(s, x - (f < (double)x));
    }
    const ptrdiff_t pitch = p.target->pitch;
    uint8_t *const dst = p.target->Row(t.top) + (ptrdiff_t)x0 * s.bytes;
    auto texelRow = [&](int y) { return Address(FloorToInt(s.pv->At(x0, y) * h), h, s.addressV); };
    for (int y = t.top; y < t.bottom;) {
        const int ty = texelRow(y);
        int run = 1;
        while (y + run < t.bottom && texelRow(y + run) == ty) ++run;
        const uint32_t *texels = s.texels + (size_t)ty * w;
        for (int k = 0; k < count; ++k) gathered[k] = texels[columns[k]];
        RunKernel(s, gathered, 0, dst + (ptrdiff_t)(y - t.top) * pitch, pitch, count, run);
        y += run;
    }
    return true;
}

// What one stage's operation reads, for the fast spans: texture (T), diffuse (D) or
// the white of a missing texture (W).
int StageSource(DWORD op, DWORD arg1, DWORD arg2, bool textured) {
    auto kind = [&](DWORD a) -> char {
        if (a & ~D3DTA_SELECTMASK) return '?';
        DWORD sel = a & D3DTA_SELECTMASK;
        if (sel == D3DTA_TEXTURE) return textured ? 'T' : 'W';
        if (sel == D3DTA_DIFFUSE || sel == D3DTA_CURRENT) return 'D';
        return '?';
    };
    char k1 = kind(arg1), k2 = kind(arg2);
    if (op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2) {
        char k = op == D3DTOP_SELECTARG1 ? k1 : k2;
        return k == 'T' ? kFromTexture : k == 'D' ? kFromDiffuse : kFromOther;
    }
    if (op == D3DTOP_MODULATE) {
        if ((k1 == 'T' && k2 == 'D') || (k1 == 'D' && k2 == 'T')) return kFromProduct;
        if ((k1 == 'W' && k2 == 'D') || (k1 == 'D' && k2 == 'W')) return kFromDiffuse;
    }
    return kFromOther;
}

}  // namespace

// The spans' texels by the walk, then all of them through the kernel.
void TurnedRows(const FastSetup &s, const SpanAt *spans, int n) {
    const TexelWalk walk{s.texels, s.width, s.height, s.pu->dx, s.pv->dx, s.limit};
    uint32_t texels[kWalkSpans * kChunk];  // each span at most a chunk
    WalkSpan walked[kWalkSpans] = {};
    SpanPiece pieces[kWalkSpans];
    uint32_t *out = texels;
    for (int r = 0; r < n; out += spans[r++].count) {
        const SpanAt &at = spans[r];
        walked[r] = WalkSpan{s.pu->At(at.x0, at.y), s.pv->At(at.x0, at.y), at.count, out};
        pieces[r] =
            SpanPiece{out, reinterpret_cast<uint32_t *>(s.target->Row(at.y) + (ptrdiff_t)at.x0 * s.bytes), at.count};
    }
    WalkTexelSpans(walk, walked, n);
    if (!s.narrow) {
        s.pieces(s.ops, pieces, n);
        return;
    }
    if (s.pieces565) {
        SpanPiece565 narrow[kWalkSpans];
        for (int r = 0; r < n; ++r)
            narrow[r] = SpanPiece565{pieces[r].src, reinterpret_cast<uint16_t *>(pieces[r].dst), pieces[r].count};
        s.pieces565(s.ops, narrow, n);
        return;
    }
    for (int r = 0; r < n; ++r)
        RunKernel(s, pieces[r].src, 0, reinterpret_cast<uint8_t *>(pieces[r].dst), 0, pieces[r].count, 1);
}

void FastSpan(const FastSetup &s, uint8_t *dst, int y, int x0, int count) {
    if (!s.textured) {
        FastFill(s, dst, 0, count, 1);
        return;
    }
    const int w = s.width, h = s.height;
    double u = s.pu->At(x0, y), v = s.pv->At(x0, y);
    if (s.pv->dx == 0.0) {
        // Along one texel row; one texel per pixel inside the texture: the kernel reads the row.
        double fu = u * w;
        if (StepsTexelByTexel(fu, s.pu->dx * w, count)) {
            int tx = (int)std::floor(fu);
            if (tx >= 0 && tx + count <= w) {
                int ty = Address(FloorToInt(v * h), h, s.addressV);
                RunKernel(s, s.texels + (size_t)ty * w + tx, 0, dst, 0, count, 1);
                return;
            }
        }
    }
    const double du = s.pu->dx, dv = s.pv->dx;
    uint32_t row[kChunk];
    if (dv == 0.0 && std::fabs(u * w) + count * std::fabs(du * w) + 2.0 < 1e9) {
        // Along one texel row, within FloorToInt's range: the column alone per pixel.
        const uint32_t *texels = s.texels + (size_t)Address(FloorToInt(v * h), h, s.addressV) * w;
        auto gather = [&](auto column) {
            for (int i = 0; i < count; i += kChunk) {
                const int n = std::min(kChunk, count - i);
                for (int k = 0; k < n; ++k, u += du) {
                    const double f = u * w;
                    const int x = (int)f;
                    row[k] = texels[column(x - (f < (double)x))];
                }
                RunKernel(s, row, 0, dst + (ptrdiff_t)i * s.bytes, 0, n, 1);
            }
        };
        const int last = w - 1;
        const bool pow2 = (w & last) == 0;
        if (s.addressU == D3DTADDRESS_WRAP && pow2) gather([last](int x) { return x & last; });
        else if (s.addressU == D3DTADDRESS_MIRROR && pow2)
            gather([w, last](int x) {
                x &= 2 * w - 1;
                return x <= last ? x : 2 * w - 1 - x;
            });
        else if (s.addressU == D3DTADDRESS_WRAP || s.addressU == D3DTADDRESS_MIRROR)
            gather([w, &s](int x) { return Address(x, w, s.addressU); });
        else gather([last](int x) { return x < 0 ? 0 : x > last ? last : x; });
        return;
    }
    auto clamped = [](DWORD mode) { return mode != D3DTADDRESS_WRAP && mode != D3DTADDRESS_MIRROR; };
    if (clamped(s.addressU) && clamped(s.addressV) && std::fabs(u * w) + count * std::fabs(du * w) + 2.0 < 1e9 &&
        std::fabs(v * h) + count * std::fabs(dv * h) + 2.0 < 1e9) {
        // A turned sprite's row, clamped and within FloorToInt's range: the texel per pixel
        // without the general addressing.
        const int lastX = w - 1, lastY = h - 1;
        for (int i = 0; i < count; i += kChunk) {
            const int n = std::min(kChunk, count - i);
            for (int k = 0; k < n; ++k, u += du, v += dv) {
                const double fu = u * w, fv = v * h;
                int x = (int)fu, y = (int)fv;
                x -= fu < (double)x;
                y -= fv < (double)y;
                x = x < 0 ? 0 : x > lastX ? lastX : x;
                y = y < 0 ? 0 : y > lastY ? lastY : y;
                row[k] = s.texels[(size_t)y * w + x];
            }
            RunKernel(s, row, 0, dst + (ptrdiff_t)i * s.bytes, 0, n, 1);
        }
        return;
    }
    for (int i = 0; i < count; i += kChunk) {
        const int n = std::min(kChunk, count - i);
        for (int k = 0; k < n; ++k, u += du, v += dv)
            row[k] = Fetch(s.texels, w, h, FloorToInt(u * w), FloorToInt(v * h), s.addressU, s.addressV);
        RunKernel(s, row, 0, dst + (ptrdiff_t)i * s.bytes, 0, n, 1);
    }
}

// A whole rectangle in one kernel call where its rows are untextured, or are texel rows one
// after the other read one texel per pixel inside the texture, or one stretched texture row
// after another; false where it is not.
bool FastRectangle(const Pipeline &p, const Triangle &t, const FastSetup &s, int x0, int x1) {
    const int rows = t.bottom - t.top;
    if (p.target->pitch % s.bytes != 0) return false;
    uint8_t *dst = p.target->Row(t.top) + (ptrdiff_t)x0 * s.bytes;
    const ptrdiff_t pitch = p.target->pitch;
    if (!s.textured) {
        FastFill(s, dst, pitch, x1 - x0, rows);
        return true;
    }
    const int w = s.width, h = s.height;
    // u the same on every row, v constant along each.
    if (s.pu->dy != 0.0 || s.pv->dx != 0.0) return false;
    double fu = s.pu->At(x0, t.top) * w, fv = s.pv->At(x0, t.top) * h;
    if (!StepsTexelByTexel(fu, s.pu->dx * w, x1 - x0) || !StepsTexelByTexel(fv, s.pv->dy * h, rows))
        return GatheredRectangle(p, t, s, x0, x1);
    int tx = (int)std::floor(fu), ty = (int)std::floor(fv);
    if (tx < 0 || tx + (x1 - x0) > w || ty < 0 || ty + rows > h) return GatheredRectangle(p, t, s, x0, x1);
    RunKernel(s, s.texels + (size_t)ty * w + tx, w, dst, pitch, x1 - x0, rows);
    return true;
}

// Sets up the fast path for this triangle; false sends it down the general pipeline.
bool ChooseFast(const Pipeline &p, const Triangle &t, FastSetup &s) {
    const int limit = RasterPathLimit();
    if (limit == kRasterGeneral) return false;
    if (!(p.fastTarget || p.narrow) || p.stageCount != 1 || p.zTest || p.zWrite || p.fog || t.perspective) return false;
    if (t.used[kDiffuse]) return false;
    const StageSetup &st = p.stages[0];
    if (st.result == D3DTA_TEMP) return false;
    bool textured = st.sampled;
    if (p.specularAdd && (t.flatSpecular.c[0] | t.flatSpecular.c[1] | t.flatSpecular.c[2])) return false;
    int colour = StageSource(st.colourOp, st.colourArg1, st.colourArg2, textured);
    int alpha = StageSource(st.alphaOp, st.alphaArg1, st.alphaArg2, textured);
    if (colour == kFromOther || alpha == kFromOther) return false;
    SpanOps &o = s.ops;
    o = SpanOps{};
    if (p.blend) {
        // The factor pairs the library's blend modes set.
        const DWORD src = p.srcBlend, dst = p.dstBlend;
        if (p.blendOp == D3DBLENDOP_REVSUBTRACT && src == D3DBLEND_SRCALPHA && dst == D3DBLEND_ONE)
            o.blend = SpanBlend::SubScaled;
        else if (p.blendOp != D3DBLENDOP_ADD) return false;
        else if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) o.blend = SpanBlend::AlphaInvAlpha;
        else if (src == D3DBLEND_ONE && dst == D3DBLEND_ONE) o.blend = SpanBlend::Additive;
        else if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_ONE) o.blend = SpanBlend::AddScaled;
        else if ((src == D3DBLEND_ZERO && dst == D3DBLEND_SRCCOLOR) ||
                 (src == D3DBLEND_DESTCOLOR && dst == D3DBLEND_ZERO))
            o.blend = SpanBlend::Multiply;
        else if (src == D3DBLEND_INVDESTCOLOR && dst == D3DBLEND_ZERO) o.blend = SpanBlend::Invert;
        else if (!(src == D3DBLEND_ONE && dst == D3DBLEND_ZERO)) return false;
    }
    const Rgba &diffuse = t.flatDiffuse;
    s.textured = colour != kFromDiffuse || alpha != kFromDiffuse;
    if (s.textured) {
        // Channels from the diffuse are forced to 255 in the texel and then multiplied by it.
        if (colour == kFromDiffuse) o.force |= 0x00FFFFFFu;
        if (alpha == kFromDiffuse) o.force |= 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            if (colour != kFromTexture) o.mul[k] = (uint16_t)diffuse.c[k];
        if (alpha != kFromTexture) o.mul[3] = (uint16_t)diffuse.c[3];
        const StageLevels &lv = t.levels[0];
        if (lv.linear || lv.mipWeight) return false;
        s.texels = lv.texels[0];
        s.width = lv.width[0];
        s.height = lv.height[0];
        s.addressU = st.addressU;
        s.addressV = st.addressV;
        s.pu = &t.planes[kTex + 2 * st.set];
        s.pv = &t.planes[kTex + 2 * st.set + 1];
    } else {
        std::fill(s.fill, s.fill + kChunk, Pack(diffuse));
    }
    if (p.alphaTest) {
        const int ref = p.alphaRef;
        auto range = [&](int low, int high, bool invert = false) {
            o.test = SpanTest::Range;
            o.low = low;
            o.high = high;
            o.invert = invert;
        };
        switch (p.alphaFunc) {
        case D3DCMP_NEVER: range(1, 0); break;
        case D3DCMP_LESS: range(0, ref - 1); break;
        case D3DCMP_EQUAL: range(ref, ref); break;
        case D3DCMP_LESSEQUAL: range(0, ref); break;
        case D3DCMP_GREATER: range(ref + 1, 255); break;
        case D3DCMP_NOTEQUAL: range(ref, ref, true); break;
        case D3DCMP_GREATEREQUAL:
            o.test = SpanTest::GreaterEqual;
            o.low = ref;
            break;
        default: break;  // ALWAYS
        }
    }
    o.keep = p.targetAlpha ? 0u : 0xFF000000u;
    s.narrow = p.narrow;
    s.bytes = p.target->bytes;
    s.readsTarget = o.blend != SpanBlend::None || o.test != SpanTest::None;
    // Pixels the kernel leaves go back through the tables: only where that keeps them as they are.
    if (s.narrow && s.readsTarget && !s.narrow->exact) return false;
    // The R5G6B5 kernels widen and narrow as the tables do where the tables' vector rows do;
    // the 32-bit ones are picked only where those are not taken (a pick is paid per triangle).
    const bool rgb565 = s.narrow && s.narrow->vector && s.narrow->sixBitGreen;
    s.kernel565 = rgb565 ? PickSpanKernel565(o, limit) : nullptr;
    s.pieces565 = s.kernel565 ? PickSpanPieceKernel565(o, limit) : nullptr;
    s.kernel = s.kernel565 ? nullptr : PickSpanKernel(o, limit);
    s.pieces = s.kernel565 ? nullptr : PickSpanPieceKernel(o, limit);
    s.limit = limit;
    s.target = p.target;
    return true;
}

}  // namespace d3d9::raster
