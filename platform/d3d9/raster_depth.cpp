// The rasteriser's depth-tested span: the common 3D draw without the general pipeline's switches.
#include "platform/d3d9/raster_internal.h"

namespace d3d9::raster {

namespace {

// Maps one stage operation and its two arguments to the span's source for a channel. It returns
// false for anything else, which sends the draw to the general pipeline. The out value is written
// only when the mapping succeeds.
bool SourceOf(DWORD op, DWORD arg1, DWORD arg2, DepthSpan::Source &out) {
    auto plain = [](DWORD a) { return (a & ~D3DTA_SELECTMASK) == 0; };
    // An argument with bits outside D3DTA_SELECTMASK (a modifier) is refused.
    if (!plain(arg1) || !plain(arg2)) return false;
    const DWORD a1 = arg1 & D3DTA_SELECTMASK, a2 = arg2 & D3DTA_SELECTMASK;
    // On the only stage, CURRENT reads the diffuse. MODULATE accepts texture and diffuse in either
    // order.
    if (op == D3DTOP_SELECTARG1 && (a1 == D3DTA_DIFFUSE || a1 == D3DTA_CURRENT)) out = DepthSpan::kDiffuse;
    else if (op == D3DTOP_SELECTARG1 && a1 == D3DTA_TEXTURE) out = DepthSpan::kTexel;
    else if (op == D3DTOP_MODULATE &&
             ((a1 == D3DTA_TEXTURE && a2 == D3DTA_DIFFUSE) || (a1 == D3DTA_DIFFUSE && a2 == D3DTA_TEXTURE)))
        out = DepthSpan::kProduct;
    else return false;
    return true;
}

// There is one instantiation per combination, so the per-pixel loop does not branch on
// perspective, Gouraud or sampling.
template <bool Perspective, bool Gouraud, bool Sampled>
void DepthTestedSpanOf(const Pipeline &p, const Triangle &t, const DepthSpan &d, int y, int x0, int x1) {
    // The planes' values at the span's start and their steps, in locals.
    auto start = [&](int slot, double &value, double &step) {
        value = t.planes[slot].At(x0, y);
        step = t.planes[slot].dx;
    };
    // w starts at 1, so without perspective invW is 1 and values are used as they are.
    double z = 0, dz = 0, w = 1, dw = 0, c[4] = {}, dc[4] = {}, u = 0, du = 0, v = 0, dv = 0;
    const bool depthValues = t.used[kZ];
    if (depthValues) start(kZ, z, dz);
    if (Perspective) start(kRhw, w, dw);
    if (Gouraud)
        for (int k = 0; k < 4; ++k) start(kDiffuse + k, c[k], dc[k]);
    const StageSetup &st = p.stages[0];
    const StageLevels &lv = t.levels[0];
    if (Sampled) {
        start(kTex + 2 * st.set, u, du);
        start(kTex + 2 * st.set + 1, v, dv);
    }
    uint32_t *row = reinterpret_cast<uint32_t *>(p.target->Row(y));
    float *depthRow = p.depth ? p.depth->DepthRow(y) : nullptr;
    // Any target other than A8R8G8B8 gets 0xFF in its top byte.
    const uint32_t alphaFill = p.target->format == D3DFMT_A8R8G8B8 ? 0u : 0xFF000000u;
    const bool clipDepth = depthValues && p.depth, test = p.zTest, write = p.zWrite, lessEqual = d.lessEqual;
    const Rgba flat = t.flatDiffuse;
    const float bias = p.depthBias;
    // Every attribute steps on every pixel, including ones skipped by continue, so later pixels
    // stay in step.
    for (int x = x0; x < x1; ++x, z += dz, w += dw, u += du, v += dv) {
        // The first pixel uses the start values, and each later pixel adds one step.
        if (Gouraud)
            for (int k = 0; k < 4; ++k) c[k] += x > x0 ? dc[k] : 0.0;
        // The bias is added after narrowing to float. A triangle without a z plane tests at 0.
        const float zf = depthValues ? (float)z + bias : 0.0f;
        // With a depth buffer, a biased depth outside 0..1 drops the pixel.
        if (clipDepth && (zf < 0.0f || zf > 1.0f)) continue;
        // An equal depth passes only under LESSEQUAL. For example, 0.5 against a stored 0.5 is
        // kept with LESSEQUAL and dropped with LESS.
        if (test && !(lessEqual ? zf <= depthRow[x] : zf < depthRow[x])) continue;
        // Under perspective, colour and texture coordinates are divided by the interpolated rhw.
        // An rhw of 0 leaves them undivided.
        const double invW = Perspective && w != 0 ? 1.0 / w : 1.0;
        Rgba diffuse;
        if (Gouraud) {
            for (int k = 0; k < 4; ++k) diffuse.c[k] = RoundedChannel(c[k] * invW);
        } else {
            diffuse = flat;
        }
        // An unsampled stage reads white, so a product equals the diffuse: Mul(255, d) = (255d +
        // 127) / 255 = d.
        Rgba texel{{255, 255, 255, 255}};
        // Point sampling of level 0 only; DepthSpanFits rules out filtering and mip blends.
        if (Sampled)
            texel = Unpack(Fetch(lv.texels[0], lv.width[0], lv.height[0], FloorToInt(u * invW * lv.width[0]),
                                 FloorToInt(v * invW * lv.height[0]), st.addressU, st.addressV));
        Rgba out;
        for (int k = 0; k < 4; ++k) {
            // Channel 3 takes the alpha source, and channels 0 to 2 take the colour source.
            const DepthSpan::Source s = k == 3 ? d.alpha : d.colour;
            // Mul rounds, so 128 times 128 gives (16384 + 127) / 255 = 64.
            out.c[k] = s == DepthSpan::kDiffuse ? diffuse.c[k]
                       : s == DepthSpan::kTexel ? texel.c[k]
                                                : Mul(texel.c[k], diffuse.c[k]);
        }
        row[x] = Pack(out) | alphaFill;
        // The depth stored is the biased value, written only for pixels that passed both tests.
        if (write) depthRow[x] = zf;
    }
}

}  // namespace

// Whether the draw's state suits the span; a triangle then needs one point-sampled level.
bool ChooseDepthSpan(const Pipeline &p, DepthSpan &d) {
    // The kRasterGeneral limit sends every draw to the general pipeline.
    if (RasterPathLimit() == kRasterGeneral) return false;
    if (!p.fastTarget || p.stageCount != 1 || p.alphaTest || p.blend || p.fog || p.specularRead) return false;
    if (p.zTest && p.zFunc != D3DCMP_LESSEQUAL && p.zFunc != D3DCMP_LESS) return false;
    const StageSetup &st = p.stages[0];
    if (st.result != D3DTA_CURRENT) return false;
    // On any false return, d may be partly filled.
    if (!SourceOf(st.colourOp, st.colourArg1, st.colourArg2, d.colour)) return false;
    if (!SourceOf(st.alphaOp, st.alphaArg1, st.alphaArg2, d.alpha)) return false;
    d.sampled = st.sampled;
    d.lessEqual = p.zFunc == D3DCMP_LESSEQUAL;
    return true;
}

bool DepthSpanFits(const DepthSpan &d, const Triangle &t) {
    // Unsampled draws always fit. A sampled one fits only when it uses a single point-sampled
    // level.
    return !d.sampled || (!t.levels[0].linear && t.levels[0].mipWeight == 0);
}

void DepthTestedSpan(const Pipeline &p, const Triangle &t, const DepthSpan &d, int y, int x0, int x1) {
    // Without a diffuse plane, the triangle's flat diffuse is used.
    const bool gouraud = t.used[kDiffuse];
    // Picks one of the eight instantiations from perspective, Gouraud and d.sampled.
    if (t.perspective) {
        if (gouraud)
            d.sampled ? DepthTestedSpanOf<true, true, true>(p, t, d, y, x0, x1)
                      : DepthTestedSpanOf<true, true, false>(p, t, d, y, x0, x1);
        else
            d.sampled ? DepthTestedSpanOf<true, false, true>(p, t, d, y, x0, x1)
                      : DepthTestedSpanOf<true, false, false>(p, t, d, y, x0, x1);
    } else {
        if (gouraud)
            d.sampled ? DepthTestedSpanOf<false, true, true>(p, t, d, y, x0, x1)
                      : DepthTestedSpanOf<false, true, false>(p, t, d, y, x0, x1);
        else
            d.sampled ? DepthTestedSpanOf<false, false, true>(p, t, d, y, x0, x1)
                      : DepthTestedSpanOf<false, false, false>(p, t, d, y, x0, x1);
    }
}

}  // namespace d3d9::raster
