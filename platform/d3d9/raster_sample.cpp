// The rasteriser's general fixed-function pipeline: texture sampling, stage combiners, fog,
// alpha test and blending, pixel by pixel.
#include "platform/d3d9/raster_internal.h"

namespace d3d9::raster {

namespace {

// Clamps to a byte channel's range, for combiner and fog results that can go below 0 or above 255.
inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The depth test (floats) and the alpha test (integers) compare alike.
template <typename T> inline bool Compare(DWORD func, T a, T b) {
    // Any function value other than the seven listed, ALWAYS included, passes, so an unrecognised
    // state never discards a pixel.
    switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < b;
    case D3DCMP_EQUAL: return a == b;
    case D3DCMP_LESSEQUAL: return a <= b;
    case D3DCMP_GREATER: return a > b;
    case D3DCMP_NOTEQUAL: return a != b;
    case D3DCMP_GREATEREQUAL: return a >= b;
    default: return true;
    }
}

// Samples level k of a stage. Point filtering floors u*w and v*h to one texel; linear filtering
// blends four neighbours with 8-bit fractional weights, one byte channel at a time. Fetch resolves
// out-of-range texel positions with the stage's U and V address modes.
uint32_t SampleLevel(const StageSetup &st, const StageLevels &lv, int k, double u, double v) {
    int w = lv.width[k], h = lv.height[k];
    const uint32_t *texels = lv.texels[k];
    if (!lv.linear) return Fetch(texels, w, h, FloorToInt(u * w), FloorToInt(v * h), st.addressU, st.addressV);
    // The half-texel shift puts texel centres on whole numbers: u*w = 2.5 lands exactly on texel 2
    // (2.0 before PinnedTexel), so the right neighbour gets no weight.
    const double fu = PinnedTexel(u * w - 0.5), fv = PinnedTexel(v * h - 0.5);
    int x0 = FloorToInt(fu), y0 = FloorToInt(fv);
    // Weights run 0..256; e.g. fu = 3.25 gives x0 = 3 and wx = 64, so the left column counts
    // 192/256 and the right 64/256.
    int wx = (int)((fu - x0) * 256.0 + 0.5), wy = (int)((fv - y0) * 256.0 + 0.5);
    uint32_t c00 = Fetch(texels, w, h, x0, y0, st.addressU, st.addressV);
    uint32_t c10 = Fetch(texels, w, h, x0 + 1, y0, st.addressU, st.addressV);
    uint32_t c01 = Fetch(texels, w, h, x0, y0 + 1, st.addressU, st.addressV);
    uint32_t c11 = Fetch(texels, w, h, x0 + 1, y0 + 1, st.addressU, st.addressV);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int top = (int)((c00 >> shift) & 255) * (256 - wx) + (int)((c10 >> shift) & 255) * wx;
        int bottom = (int)((c01 >> shift) & 255) * (256 - wx) + (int)((c11 >> shift) & 255) * wx;
        // top and bottom each reach 255*256, and weighting by wy gives at most 255*65536; the
        // +32768 rounds the >>16 back to a byte, so all-255 inputs give exactly 255.
        out |= (uint32_t)((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
    }
    return out;
}

// Trilinear step: mipWeight (0..256) is level 1's share, and at 0 the second level is never
// sampled.
uint32_t Sample(const StageSetup &st, const StageLevels &lv, double u, double v) {
    uint32_t a = SampleLevel(st, lv, 0, u, v);
    if (lv.mipWeight == 0) return a;
    uint32_t b = SampleLevel(st, lv, 1, u, v);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = (int)((a >> shift) & 255), cb = (int)((b >> shift) & 255);
        // e.g. ca = 100, cb = 200, mipWeight = 64: (100*192 + 200*64 + 128) >> 8 = 125.
        out |= (uint32_t)((ca * (256 - lv.mipWeight) + cb * lv.mipWeight + 128) >> 8) << shift;
    }
    return out;
}

// Per-pixel registers for the stage cascade: diffuse and specular are set once per pixel, texel is
// replaced by each stage, current and temp carry results between stages, and factor is set once
// per span.
struct Fragment {
    Rgba diffuse, specular, texel, current, temp, factor;
};

// Resolves one stage argument: the selector picks a register, then complement inverts every
// channel, then alpha-replicate copies the (possibly complemented) alpha into RGB. An unknown
// selector reads current.
inline Rgba Arg(const Fragment &f, DWORD arg) {
    Rgba v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = f.diffuse; break;
    case D3DTA_CURRENT: v = f.current; break;
    case D3DTA_TEXTURE: v = f.texel; break;
    case D3DTA_TFACTOR: v = f.factor; break;
    case D3DTA_SPECULAR: v = f.specular; break;
    case D3DTA_TEMP: v = f.temp; break;
    default: v = f.current; break;
    }
    if (arg & D3DTA_COMPLEMENT)
        for (int &c : v.c) c = 255 - c;
    if (arg & D3DTA_ALPHAREPLICATE) v.c[0] = v.c[1] = v.c[2] = v.c[3];
    return v;
}

// Computes one channel: a1, a2, a0 are that channel of the three arguments, while the blend ops
// take their alpha from the fragment or stageTexAlpha. Unknown ops select argument 1.
inline int Combine(DWORD op, int a1, int a2, int a0, const Fragment &f, int stageTexAlpha) {
    switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return Mul(a1, a2);
    // e.g. a1 = a2 = 200: Div255(80000) is well over 255, so the result clamps to 255.
    case D3DTOP_MODULATE2X: return std::min(255, Div255(2 * a1 * a2));
    case D3DTOP_MODULATE4X: return std::min(255, Div255(4 * a1 * a2));
    case D3DTOP_ADD: return std::min(255, a1 + a2);
    // 128 acts as zero: a1 = 100, a2 = 60 gives 32.
    case D3DTOP_ADDSIGNED: return Clamp255(a1 + a2 - 128);
    case D3DTOP_ADDSIGNED2X: return Clamp255((a1 + a2 - 128) * 2);
    case D3DTOP_SUBTRACT: return std::max(0, a1 - a2);
    case D3DTOP_ADDSMOOTH: return std::min(255, a1 + a2 - Mul(a1, a2));
    case D3DTOP_BLENDDIFFUSEALPHA: {
        int al = f.diffuse.c[3];
        return Div255(a1 * al + a2 * (255 - al));
    }
    case D3DTOP_BLENDTEXTUREALPHA: {
        int al = stageTexAlpha;
        return Div255(a1 * al + a2 * (255 - al));
    }
    case D3DTOP_BLENDFACTORALPHA: {
        int al = f.factor.c[3];
        return Div255(a1 * al + a2 * (255 - al));
    }
    case D3DTOP_BLENDCURRENTALPHA: {
        int al = f.current.c[3];
        return Div255(a1 * al + a2 * (255 - al));
    }
    case 25:  // MULTIPLYADD
        return std::min(255, a0 + Mul(a1, a2));
    case 26:  // LERP
        // a0 is the interpolant: 255 selects a1, 0 selects a2.
        return Div255(a0 * a1 + (255 - a0) * a2);
    default: return a1;
    }
}

// Returns the 0..255 weight for channel k. src tells the source side from the destination; only
// the BOTH factors and the fallback use it, so an unknown source factor acts as ONE and an unknown
// destination factor as ZERO.
inline int Factor(DWORD factor, int k, const Rgba &s, const Rgba &d, bool src) {
    switch (factor) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return s.c[k];
    case D3DBLEND_INVSRCCOLOR: return 255 - s.c[k];
    case D3DBLEND_SRCALPHA: return s.c[3];
    case D3DBLEND_INVSRCALPHA: return 255 - s.c[3];
    case D3DBLEND_DESTALPHA: return d.c[3];
    case D3DBLEND_INVDESTALPHA: return 255 - d.c[3];
    case D3DBLEND_DESTCOLOR: return d.c[k];
    case D3DBLEND_INVDESTCOLOR: return 255 - d.c[k];
    // Saturated source alpha: min(As, 1 - Ad) on RGB, full weight on alpha.
    case D3DBLEND_SRCALPHASAT: return k == 3 ? 255 : std::min(s.c[3], 255 - d.c[3]);
    // Whichever side names it, the source side gets As and the destination side 1 - As.
    case 12: return src ? s.c[3] : 255 - s.c[3];  // BOTHSRCALPHA
    case 13: return src ? 255 - s.c[3] : s.c[3];  // BOTHINVSRCALPHA
    default: return src ? 255 : 0;
    }
}

// Per channel, each side is the channel times its factor (up to 65025), joined by the blend op and
// brought back to a byte; MIN and MAX ignore the factors.
inline Rgba Blend(const Pipeline &p, const Rgba &s, const Rgba &d) {
    Rgba out;
    for (int k = 0; k < 4; ++k) {
        int sv = s.c[k] * Factor(p.srcBlend, k, s, d, true);
        int dv = d.c[k] * Factor(p.dstBlend, k, s, d, false);
        int v;
        switch (p.blendOp) {
        // Subtraction floors at zero before dividing, so results clamp at black instead of
        // wrapping.
        case D3DBLENDOP_SUBTRACT: v = Div255(std::max(0, sv - dv)); break;
        case D3DBLENDOP_REVSUBTRACT: v = Div255(std::max(0, dv - sv)); break;
        case D3DBLENDOP_MIN: v = std::min(s.c[k], d.c[k]); break;
        case D3DBLENDOP_MAX: v = std::max(s.c[k], d.c[k]); break;
        // ADD and any unknown op add both sides, capped at 255.
        default: v = std::min(255, Div255(sv + dv)); break;
        }
        out.c[k] = v;
    }
    return out;
}

}  // namespace

// Shades pixels x0 up to but not including x1 of row y. Each used slot starts at its plane's value
// at (x0, y) and steps by the plane's dx, so only slots in usedList hold valid values.
void GeneralSpan(const Pipeline &p, const Triangle &t, int y, int x0, int x1) {
    double values[kSlots], steps[kSlots];
    for (int i = 0; i < t.usedCount; ++i) {
        int slot = t.usedList[i];
        values[slot] = t.planes[slot].At(x0, y);
        steps[slot] = t.planes[slot].dx;
    }
    Image &target = *p.target;
    uint8_t *row = target.Row(y);
    float *depthRow = p.depth ? p.depth->DepthRow(y) : nullptr;
    Fragment f;
    f.factor = Unpack(p.textureFactor);
    for (int x = x0; x < x1; ++x) {
        // In perspective the interpolated attributes were multiplied by rhw; dividing by the
        // interpolated rhw recovers them. A zero rhw leaves them unscaled.
        double w = t.perspective ? values[kRhw] : 1.0;
        double invW = t.perspective && w != 0 ? 1.0 / w : 1.0;
        // The bias is added before the range check and the depth compare, and the biased value is
        // what gets written.
        float z = t.used[kZ] ? (float)values[kZ] + p.depthBias : 0.0f;
        bool visible = true;
        // With a depth buffer, a fragment whose depth lies outside 0..1 is dropped before the
        // test.
        if (t.used[kZ] && (z < 0.0f || z > 1.0f) && p.depth) visible = false;
        if (visible && p.zTest && !Compare(p.zFunc, z, depthRow[x])) visible = false;
        if (visible) {
            if (t.used[kDiffuse]) {
                for (int k = 0; k < 4; ++k) f.diffuse.c[k] = RoundedChannel(values[kDiffuse + k] * invW);
            } else {
                f.diffuse = t.flatDiffuse;
            }
            if (t.used[kSpecular]) {
                for (int k = 0; k < 4; ++k) f.specular.c[k] = RoundedChannel(values[kSpecular + k] * invW);
            } else {
                f.specular = t.flatSpecular;
            }
            // The first stage's CURRENT argument reads the diffuse colour; temp restarts at zero
            // for each pixel.
            f.current = f.diffuse;
            f.temp = Rgba{{0, 0, 0, 0}};
            for (int i = 0; i < p.stageCount; ++i) {
                const StageSetup &st = p.stages[i];
                if (st.sampled) {
                    // Coordinates come from the set the stage selects, each set owning two
                    // consecutive slots from kTex.
                    double u = values[kTex + 2 * st.set] * invW, v = values[kTex + 2 * st.set + 1] * invW;
                    f.texel = Unpack(Sample(st, t.levels[i], u, v));
                } else {
                    // No texture: the stage reads opaque white.
                    f.texel = Rgba{{255, 255, 255, 255}};
                }
                Rgba c1 = Arg(f, st.colourArg1), c2 = Arg(f, st.colourArg2), c0 = Arg(f, st.colourArg0);
                Rgba a1 = Arg(f, st.alphaArg1), a2 = Arg(f, st.alphaArg2), a0 = Arg(f, st.alphaArg0);
                Rgba out;
                // The colour op runs on RGB only, given this stage's texel alpha for
                // BLENDTEXTUREALPHA.
                for (int k = 0; k < 3; ++k) out.c[k] = Combine(st.colourOp, c1.c[k], c2.c[k], c0.c[k], f, f.texel.c[3]);
                // A disabled alpha op carries the previous alpha through unchanged.
                out.c[3] = st.alphaOp == D3DTOP_DISABLE
                               ? f.current.c[3]
                               : Combine(st.alphaOp, a1.c[3], a2.c[3], a0.c[3], f, f.texel.c[3]);
                // The result lands in temp or current as the result argument says; later stages
                // read whichever register they name.
                if (st.result == D3DTA_TEMP) f.temp = out;
                else f.current = out;
            }
            // Only current reaches the pixel, so a result written to temp matters only if a later
            // stage reads temp.
            Rgba colour = f.current;
            if (p.specularAdd)
                for (int k = 0; k < 3; ++k) colour.c[k] = std::min(255, colour.c[k] + f.specular.c[k]);
            if (p.fog) {
                int fogFactor;
                if (p.fogTable == D3DFOG_NONE) {
                    // Without table fog the per-vertex fog value is taken from specular alpha.
                    fogFactor = f.specular.c[3];
                } else {
                    // Table fog uses the biased interpolated depth as distance.
                    double d = z, ff;
                    // e.g. start 0.2, end 0.8, z 0.5 gives 0.5 and a factor of 128; equal start
                    // and end give 1.0, no fog.
                    if (p.fogTable == D3DFOG_LINEAR)
                        ff = p.fogEnd != p.fogStart ? (p.fogEnd - d) / (p.fogEnd - p.fogStart) : 1.0;
                    else if (p.fogTable == D3DFOG_EXP) ff = std::exp(-d * p.fogDensity);
                    else ff = std::exp(-(d * p.fogDensity) * (d * p.fogDensity));
                    fogFactor = Clamp255((int)std::lround(ff * 255.0));
                }
                Rgba fc = Unpack(p.fogColour);
                // fogFactor weighs the fragment colour and the rest weighs the fog colour; alpha
                // is left alone.
                for (int k = 0; k < 3; ++k) colour.c[k] = Div255(colour.c[k] * fogFactor + fc.c[k] * (255 - fogFactor));
            }
            // The alpha test sees the final alpha, after the stages, specular add and fog.
            if (p.alphaTest && !Compare(p.alphaFunc, colour.c[3], p.alphaRef)) visible = false;
            if (visible) {
                uint8_t *pixel = row + (size_t)x * target.bytes;
                if (p.blend) {
                    // Blending reads the destination back through the target format's decoder.
                    Rgba dest = Unpack(DecodePixel(target.format, pixel));
                    colour = Blend(p, colour, dest);
                }
                EncodePixel(target.format, pixel, Pack(colour));
                // Depth is written only for fragments that passed both the depth and alpha tests.
                if (p.zWrite) depthRow[x] = z;
            }
        }
        // Every used slot steps even for rejected pixels, so the next pixel's values stay on their
        // planes.
        for (int i = 0; i < t.usedCount; ++i) values[t.usedList[i]] += steps[t.usedList[i]];
    }
}

}  // namespace d3d9::raster
