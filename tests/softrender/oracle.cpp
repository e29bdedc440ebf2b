// The reference model. Deliberately plain: no tables, no word tricks, every case a branch.
#include "oracle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/base/system_info.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"

namespace softtest {

namespace {

// Rounds the quotient toward minus infinity for b > 0, where C++ division truncates toward zero:
// FloorDiv(-1, 256) is -((1 + 255) / 256) = -1, while -1 / 256 is 0. The blends rely on this so
// that darkening steps always land on the lower value.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Channel i occupies width[i] bits starting at bit shift[i], and channel 0 is the lowest. Max(i)
// is the channel's largest value. Pack ORs each value into place without masking it, so every c[i]
// must already lie within 0..Max(i), or its bits spill into the next channel.
struct FORMAT {
    bool wide;  // 32-bit
    int width[3], shift[3];
    int Max(int i) const { return (1 << width[i]) - 1; }
    int Get(uint32_t v, int i) const { return (int)(v >> shift[i]) & Max(i); }
    uint32_t Pack(const int64_t c[3]) const {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) v |= (uint32_t)c[i] << shift[i];
        return v;
    }
};
// The 16-bit layout is 5-6-5, with channel 0 in bits 0-4, channel 1 in bits 5-10 and channel 2 in
// bits 11-15. The 32-bit layout uses three bytes; its fourth byte is never a channel, and each
// caller decides it.
const FORMAT kFormat16{false, {5, 6, 5}, {0, 5, 11}};
const FORMAT kFormat32{true, {8, 8, 8}, {0, 8, 16}};

// The packed add, channel by channel: blue saturates exactly; green and red add their upper
// bits, saturate on a carry out of them, and otherwise take as lowest bit the carry from the
// channel below, or'd (general form) with both lowest bits. *carry: red's carry.
uint32_t AddChannels(const FORMAT &f, const int64_t d[3], const int64_t t[3], bool orLow, int *carry) {
    // For example, on 16 bits with d blue 20, t blue 15, d green 40 and t green 30: blue 35
    // exceeds 31, so out blue is 31 and below becomes 1. Green's upper bits sum to 70, which
    // exceeds 63, so out green is 62 | low.
    int64_t out[3];
    const int64_t b = d[0] + t[0];
    int below = b > f.Max(0);
    out[0] = std::min<int64_t>(b, f.Max(0));
    for (int i = 1; i < 3; ++i) {
        // Clearing each operand's lowest bit keeps h even, so that bit is free for low; a carry
        // out of these upper bits is what counts as overflow.
        const int64_t h = (d[i] & ~1) + (t[i] & ~1);
        const int low = below | (orLow ? (int)((d[i] | t[i]) & 1) : 0);
        const bool over = h > f.Max(i);
        if (over) out[i] = f.wide || i == 2 ? f.Max(i) : (f.Max(i) - 1) | low;  // 16-bit green keeps its low bit
        else out[i] = h | low;
        below = over;
    }
    // Only the 32-bit callers use this: they place red's carry in the fourth byte.
    if (carry) *carry = below;
    return f.Pack(out);
}

// The packed subtract: blue stops at 0; green and red subtract their upper bits, become 0 when
// those go below 0, and otherwise take as lowest bit whether the channel below stayed whole
// (16-bit green's lowest bit is always 0).
uint32_t SubChannels(const FORMAT &f, const int64_t d[3], const int64_t t[3]) {
    // A borrow is the channel below going negative. Blue has no channel below it, so it stops at 0
    // directly.
    int64_t out[3];
    int borrow = d[0] < t[0];
    out[0] = borrow ? 0 : d[0] - t[0];
    for (int i = 1; i < 3; ++i) {
        // Halving drops each lowest bit before subtracting. For example, red 20 minus 7 gives 10 -
        // 3 = 7, shifted back to 14 and ORed with low.
        const int64_t hd = d[i] >> 1, ht = t[i] >> 1;
        const int under = hd < ht;
        const int low = (!f.wide && i == 1) ? 0 : 1 - borrow;
        out[i] = under ? 0 : ((hd - ht) << 1) | low;
        borrow = under;
    }
    return f.Pack(out);
}

// Only modes 0-4, 10 and 11 draw. Every caller returns the destination unchanged for any other
// mode.
bool DrawingMode(int mode) { return (mode >= 0 && mode <= 4) || mode == 10 || mode == 11; }

// The blend graph's byte at (x, y): its one byte, or a colour image's blue widened to 8 bits.
int GraphByte(const MEMIMG &g, int x, int y) {
    // The palette and CHAN8 cases take the low byte, CHAN16 takes its upper byte, and RGB32 takes
    // blue. A 16-bit colour's 5-bit blue is widened by repeating its top bits: blue 31 gives 248 |
    // 7 = 255, and blue 16 gives 128 | 4 = 132.
    const MEMIMGBASE *b = g.base;
    const uint32_t v = ReadPixel(g, x, y);
    if (b->paletteFlag || b->pixelType == MEMIMG_TYPE_CHAN8) return (int)(v & 0xFF);
    if (b->pixelType == MEMIMG_TYPE_CHAN16) return (int)(v >> 8 & 0xFF);
    if (b->pixelType == MEMIMG_TYPE_RGB32) return (int)(v & 0xFF);
    return (int)((v & 31) << 3 | (v & 31) >> 2);
}

// One flat colour c (its channels, tinted; top: a 32-bit colour's fourth byte) onto d.
uint32_t FlatPixel(const FORMAT &f, const int64_t c[3], uint32_t top, int mode, int p, uint32_t d) {
    // The 32-bit results keep the destination's fourth byte, except for mode 0, which uses the
    // colour's own top byte, and mode 2, which stores red's carry there.
    const bool wide = f.wide;
    const uint32_t fourth = wide ? d & 0xFF000000u : 0;
    int64_t dc[3], out[3];
    for (int i = 0; i < 3; ++i) dc[i] = f.Get(d, i);
    if (mode == 0) return f.Pack(c) | (wide ? top : 0);
    if (mode == 2 || mode == 3) {
        int64_t t[3];
        // The add and subtract first scale the colour by p / 255, truncating: c 255 at p 128 gives
        // 128.
        for (int i = 0; i < 3; ++i) t[i] = c[i] * p / 255;
        int carry = 0;
        return mode == 2 ? AddChannels(f, dc, t, true, &carry) | (wide ? (uint32_t)carry << 24 : 0)
                         : SubChannels(f, dc, t);
    }
    for (int i = 0; i < 3; ++i) {
        int64_t target = c[i];
        if (mode == 4) {
            // Multiply ignores p: 16-bit red 31 over 31 gives 961 / 32 = 30.
            out[i] = dc[i] * c[i] / (f.Max(i) + 1);
            continue;
        }
        if (mode == 10) target = f.Max(i) - c[i];
        if (mode == 11) target = dc[i] * c[i] / (f.Max(i) + 1);
        // This moves from dc toward target by p. On 32 bits, dc 100 toward 0 at p 128 is
        // FloorDiv(25600 - 12800, 256) = 50. On 16 bits the division truncates: dc 20 toward 0 at
        // p 128 is 20 + (-2560 / 255 = -10) = 10.
        out[i] = wide ? FloorDiv(dc[i] * 256 + (target - dc[i]) * p, 256) : dc[i] + (target - dc[i]) * p / 255;
    }
    return f.Pack(out) | fourth;
}

}  // namespace

// The blend-graph weight for graph byte i is 256 * i / (range + 1) + (256 - k), clamped to 0..255.
// For example, with border 128 and range 255: q = 256, k = 512 * 128 / 256 = 256 and base = 0, so
// weight i is i. range must not be -1.
ORACLESETTINGS OracleSettings(int transparent, const MEMIMG *graph, int border, int range) {
    ORACLESETTINGS s{};
    s.mode = g_graphics.drawState.blendMode;
    s.p = std::clamp(g_graphics.drawState.blendParam, 0, 255);
    // Masking to 24 bits lets callers test full brightness by comparing with 0xFFFFFF.
    s.bright = g_graphics.drawState.brightness & 0xFFFFFF;
    s.mmx = g_systemInfo.mmx;
    s.transparent = transparent;
    s.graph = graph;
    const int q = 65536 / (range + 1), k = (q + 256) * border / 256, base = 256 - k;
    for (int i = 0; i < 256; ++i) s.weights[i] = std::clamp(256 * i / (range + 1) + base, 0, 255);
    return s;
}

// The copy fills only the low bytes-per-pixel bytes of a zeroed word, so a 16-bit pixel reads back
// with its upper half 0. Rows are pitch bytes apart, counted from the view's first pixel.
uint32_t ReadPixel(const MEMIMG &m, int x, int y) {
    const int bytes = MemImgBytesPerPixel(m.base);
    uint32_t v = 0;
    std::memcpy(&v, m.pixels + (size_t)y * m.base->pitch + (size_t)x * bytes, bytes);
    return v;
}

uint32_t OracleCopyPixel(ORACLEPOLICY policy, const ORACLESETTINGS &s, const MEMIMG &src, int sx, int sy, uint32_t d) {
    const MEMIMGBASE *b = src.base;
    const bool wide = b->pixelType == MEMIMG_TYPE_RGB32;
    const FORMAT &f = wide ? kFormat32 : kFormat16;
    int mode = s.mode;
    if (!DrawingMode(mode)) return d;
    // A full-strength mode 1 draws exactly like the plain copy, so it takes mode 0's rules,
    // including the return of the untouched source colour.
    if (mode == 1 && s.p == 255) mode = 0;
    // At p 0, the mode 1, 2 and 3 blends change nothing, so the source pixel is not even read for
    // transparency.
    if ((mode == 1 || mode == 2 || mode == 3) && s.p == 0) return d;
    const int p = s.p;

    // The source pixel: skip test, palette fetch, alpha factor (-1: none).
    const bool palette = b->paletteFlag != 0, alphaSource = b->alphaFlag != 0 && !palette;
    const uint32_t raw = ReadPixel(src, sx, sy);
    uint32_t colour;
    int a = -1;
    if (palette) {
        // A palette image's transparency is tested on the index, before the lookup.
        if (s.transparent && raw == b->transparentCode) return d;
        colour = 0;
        std::memcpy(&colour, b->palette + raw * (wide ? 4 : 2), wide ? 4 : 2);
    } else if (alphaSource) {
        // With the transparent flag set, alpha 0 skips the pixel and alpha 255 adds no factor (a
        // stays -1). Without the flag, every alpha, 0 and 255 included, is a factor. In both cases
        // alphaSource stays true, which rules out the fast paths below.
        const int alpha = wide ? (int)(raw >> 24) : (int)(raw >> 16 & 0xFF);
        colour = wide ? raw : raw & 0xFFFF;
        if (s.transparent) {
            if (alpha == 0) return d;
            if (alpha != 255) a = alpha;
        } else {
            a = alpha;
        }
    } else {
        colour = raw;
        if (s.transparent && colour == b->transparentCode) return d;
    }
    const bool tint = s.bright != 0xFFFFFF;
    const bool graph = s.graph != nullptr;
    const bool noFactors = !graph && !tint && !alphaSource;
    // The 1:1 kernel's plain copy ignores an alpha source's alpha when the flag is off.
    if ((policy == POLICY_BLIT || policy == POLICY_BLIT_RUNS) && mode == 0 && alphaSource && !s.transparent && !graph &&
        !tint)
        return wide ? raw : raw & 0xFFFF;

    // There are at most two factors (graph weight and alpha), so k is 0, 1 or 2. Each factor is
    // out of 256. For example, weight 128 and alpha 64 give W = 8192 over unit 65536, an effective
    // weight of one eighth.
    std::vector<int64_t> factors;
    if (graph) factors.push_back(s.weights[GraphByte(*s.graph, sx, sy)]);
    if (a >= 0) factors.push_back(a);
    const int k = (int)factors.size();
    int64_t W = 1;
    for (int64_t x : factors) W *= x;
    int64_t unit = 1;  // 256^k
    for (int i = 0; i < k; ++i) unit *= 256;

    int64_t sc[3], dc[3], out[3];
    for (int i = 0; i < 3; ++i) {
        sc[i] = f.Get(colour, i);
        dc[i] = f.Get(d, i);
        if (mode == 10) sc[i] = f.Max(i) - sc[i];
        // The tint divides by 255, so a bright channel of 255 leaves the source channel as it is.
        if (tint) sc[i] = sc[i] * (int64_t)(s.bright >> 8 * i & 0xFF) / 255;
    }
    const uint32_t fourth = wide ? d & 0xFF000000u : 0;
    // Only POLICY_BLIT has the fast paths, and only when neither a graph, a tint nor an alpha
    // source is involved.
    const bool fastPaths = policy == POLICY_BLIT && noFactors;
    const bool shape = policy == POLICY_ROTATED || policy == POLICY_TRIANGLE;
    switch (mode) {
    case 0:
        // The untouched source word is returned, including a 32-bit colour's fourth byte. Any
        // factor or tint instead keeps the destination's fourth byte.
        if (k == 0 && !tint) return wide ? colour : colour & 0xFFFF;
        // With a factor, this moves from dc toward sc by W / unit, floored. For example, dc 0, sc
        // 255 and weight 128: FloorDiv(255 * 128, 256) = 127.
        for (int i = 0; i < 3; ++i) out[i] = k == 0 ? sc[i] : FloorDiv(dc[i] * unit + (sc[i] - dc[i]) * W, unit);
        return f.Pack(out) | fourth;
    case 1:
    case 10:
    case 11:
        for (int i = 0; i < 3; ++i) {
            int64_t target = sc[i];
            if (mode == 11) target = sc[i] * dc[i] / (f.Max(i) + 1);
            // Each half is truncated before the sum, so 255 over 255 at p 128 gives 127 + 127 =
            // 254.
            if (mode == 1 && fastPaths && p == 128) out[i] = target / 2 + dc[i] / 2;
            else if (mode == 1 && fastPaths && !wide) out[i] = (target * (p / 4) + dc[i] * (63 - p / 4)) / 63;
            else if (!wide && k == 0) out[i] = dc[i] + (target - dc[i]) * p / 255;  // C++ division truncates
            else out[i] = FloorDiv(dc[i] * unit * 256 + (target - dc[i]) * W * p, unit * 256);
        }
        // The triangle kernel's 16-bit mode 11 with the alpha as only weight at full brightness:
        // green's product keeps five fraction bits.
        if (policy == POLICY_TRIANGLE && !wide && mode == 11 && !graph && !tint && a >= 0) {
            // product32 is dc times the raw 6-bit green over 2, which is 32 times the 64-based
            // product. The 2097152 divisor is 32 * 256 * 256, covering those fraction bits, the
            // alpha and p.
            const int64_t product32 = dc[1] * f.Get(colour, 1) / 2;
            out[1] = FloorDiv(dc[1] * 2097152 + (product32 - 32 * dc[1]) * a * p, 2097152);
        }
        return f.Pack(out) | fourth;
    case 2:
    case 3: {
        // At p 255 without factors, the add and subtract use the colour unscaled: in POLICY_BLIT
        // for both modes, and in POLICY_STRETCH only for the subtract.
        const bool p255Path =
            p == 255 && noFactors && ((policy == POLICY_BLIT) || (policy == POLICY_STRETCH && mode == 3));
        if (p255Path && wide && s.mmx) {
            // Here each 32-bit channel simply saturates to 0..255, with no lowest-bit rule.
            for (int i = 0; i < 3; ++i) out[i] = std::clamp<int64_t>(mode == 2 ? dc[i] + sc[i] : dc[i] - sc[i], 0, 255);
            return f.Pack(out) | fourth;
        }
        int64_t t[3];
        for (int i = 0; i < 3; ++i) {
            const int64_t bright = s.bright >> 8 * i & 0xFF;
            if (p255Path) t[i] = sc[i];
            else if (wide) t[i] = k == 0 ? sc[i] * p / 255 : sc[i] * W * p / (unit * 256);
            // The shape kernels weigh a 16-bit texel by its alpha alone before the tint.
            else if (shape && !graph && a >= 0 && tint) t[i] = (f.Get(colour, i) * a / 256) * bright / 255 * p / 255;
            else t[i] = sc[i] * W / unit * p / 255;
        }
        int carry = 0;
        // The p 255 path passes orLow false, so a channel's lowest bit is only the carry from
        // below.
        const uint32_t r = mode == 2 ? AddChannels(f, dc, t, !p255Path, &carry) : SubChannels(f, dc, t);
        // The shape kernels write the whole word: red's carry, or 0, in the fourth byte.
        if (shape) return wide && mode == 2 ? r | (uint32_t)carry << 24 : r;
        return r | fourth;
    }
    default:  // 4
        for (int i = 0; i < 3; ++i) out[i] = dc[i] * sc[i] * W / ((f.Max(i) + 1) * unit);
        return f.Pack(out) | fourth;
    }
}

namespace {

// The whole base image, not just the view, is copied, so offsets into it must add the view's
// start, as WritePixel does.
std::vector<uint8_t> BodyBytes(const MEMIMG &m) {
    return std::vector<uint8_t>(m.base->pixels, m.base->pixels + (size_t)m.base->pitch * m.base->height);
}

void WritePixel(std::vector<uint8_t> &body, const MEMIMG &m, int x, int y, uint32_t v) {
    const int bytes = MemImgBytesPerPixel(m.base);
    const size_t at = (size_t)(m.pixels - m.base->pixels) + (size_t)y * m.base->pitch + (size_t)x * bytes;
    std::memcpy(body.data() + at, &v, bytes);
}

// Both pixel types must be the same, and the destination must be plain RGB16 or RGB32 with neither
// a palette nor alpha. The source's palette and alpha flags are allowed.
bool Refused(const MEMIMG &dst, const MEMIMG &src) {
    const MEMIMGBASE *d = dst.base, *s = src.base;
    return s->pixelType != d->pixelType || d->paletteFlag || d->alphaFlag ||
           (d->pixelType != MEMIMG_TYPE_RGB16 && d->pixelType != MEMIMG_TYPE_RGB32);
}

// The draw area within the destination view.
RECT Area(const MEMIMG &dst) {
    // When the draw area misses the view, left >= right or top >= bottom, and the callers' loops
    // draw nothing.
    return RECT{std::max(0, g_graphics.drawArea.left), std::max(0, g_graphics.drawArea.top),
                std::min(dst.width, g_graphics.drawArea.right), std::min(dst.height, g_graphics.drawArea.bottom)};
}

}  // namespace

std::vector<uint8_t> OracleBlit(const MEMIMG &dst, const MEMIMG &src, int x, int y, const ORACLESETTINGS &s) {
    std::vector<uint8_t> body = BodyBytes(dst);
    if (Refused(dst, src)) return body;
    const RECT area = Area(dst);
    const int left = std::max<int>(x, area.left), right = std::min<int>(x + src.width, area.right);
    const int top = std::max<int>(y, area.top), bottom = std::min<int>(y + src.height, area.bottom);
    const MEMIMGBASE *b = src.base;
    // The run-table policy applies only with the transparent flag exactly 1, a valid table, an
    // unclipped draw of the whole source, and a source view that is its entire base image.
    const bool runs = s.transparent == 1 && b->runTableValid && b->runTable && left == x && top == y &&
                      right - left == src.width && bottom - top == src.height && src.width == b->width &&
                      src.height == b->height;
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            const int sx = px - x, sy = py - y;
            // The graph is read at the source position, so a graph smaller than the source leaves
            // the pixels past it alone.
            if (s.graph && (sx >= s.graph->width || sy >= s.graph->height)) continue;
            const uint32_t d = ReadPixel(dst, px, py);
            WritePixel(body, dst, px, py, OracleCopyPixel(runs ? POLICY_BLIT_RUNS : POLICY_BLIT, s, src, sx, sy, d));
        }
    return body;
}

int StretchSourceColumn(int m, int dstSize, int srcSize, bool mirrored) {
    // coverage is the destination size per source pixel in 16.16. For example, with dstSize 10 and
    // srcSize 4, coverage is 163840, so m = 9 gives 589824 / 163840 = 3, or 0 when mirrored.
    const int64_t coverage = (int64_t)dstSize * 65536 / srcSize;
    const int c = (int)((int64_t)m * 65536 / coverage);
    return mirrored ? srcSize - 1 - c : c;
}

std::vector<uint8_t> OracleStretch(const MEMIMG &dst, const MEMIMG &src, const RECT &rect, const ORACLESETTINGS &s) {
    const int left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    // A rectangle given right-to-left or bottom-to-top mirrors that axis.
    const bool mx = rect.left > rect.right, my = rect.top > rect.bottom;
    // An unmirrored draw at the source's own size is a 1:1 blit, with the blit policy's fast
    // paths.
    if (right - left == src.width && bottom - top == src.height && !mx && !my)
        return OracleBlit(dst, src, left, top, s);
    std::vector<uint8_t> body = BodyBytes(dst);
    if (Refused(dst, src) || left == right || top == bottom) return body;
    const RECT area = Area(dst);
    for (int py = std::max(top, (int)area.top); py < std::min(bottom, (int)area.bottom); ++py)
        for (int px = std::max(left, (int)area.left); px < std::min(right, (int)area.right); ++px) {
            // m counts from the rectangle's unclipped edge, so clipping does not shift which
            // column is shown.
            const int sx = StretchSourceColumn(px - left, right - left, src.width, mx);
            const int sy = StretchSourceColumn(py - top, bottom - top, src.height, my);
            if (s.graph && (sx >= s.graph->width || sy >= s.graph->height)) continue;
            WritePixel(body, dst, px, py, OracleCopyPixel(POLICY_STRETCH, s, src, sx, sy, ReadPixel(dst, px, py)));
        }
    return body;
}

std::vector<uint8_t> OracleRotated(const MEMIMG &dst, const MEMIMG &src, int x, int y, int cosine, int sine,
                                   double scale, const ORACLESETTINGS &s) {
    std::vector<uint8_t> body = BodyBytes(dst);
    if (Refused(dst, src)) return body;
    const RECT area = Area(dst);
    // Texels past the source, or past a smaller blend graph, are left out.
    const int w = s.graph ? std::min(src.width, s.graph->width) : src.width;
    const int h = s.graph ? std::min(src.height, s.graph->height) : src.height;
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px) {
            const int dx = px - x, dy = py - y;
            // This is the inverse map about the source's centre. For example, at a quarter turn
            // (cosine 0, sine 1) with centre (15, 11) and a 7x4 source, pixel (16, 11) has dx 1
            // and dy 0, giving u = 0 + 3 = 3 and v = floor(-1) + 2 = 1.
            const int u = (int)std::floor((dx * cosine + dy * sine) / scale) + (src.width >> 1);
            const int v = (int)std::floor((dy * cosine - dx * sine) / scale) + (src.height >> 1);
            if (u < 0 || u >= w || v < 0 || v >= h) continue;
            WritePixel(body, dst, px, py, OracleCopyPixel(POLICY_ROTATED, s, src, u, v, ReadPixel(dst, px, py)));
        }
    return body;
}

std::vector<uint8_t> OracleFill(const MEMIMG &dst, const RECT *rect, uint32_t colour) {
    std::vector<uint8_t> body = BodyBytes(dst);
    const MEMIMGBASE *b = dst.base;
    // A fill refuses palette and alpha destinations just as the copies do, but it has no source to
    // compare types with.
    if (b->paletteFlag || b->alphaFlag) return body;
    if (b->pixelType != MEMIMG_TYPE_RGB16 && b->pixelType != MEMIMG_TYPE_RGB32) return body;
    const bool wide = b->pixelType == MEMIMG_TYPE_RGB32;
    const FORMAT &f = wide ? kFormat32 : kFormat16;
    int mode = g_graphics.drawState.blendMode;
    const int p = std::clamp(g_graphics.drawState.blendParam, 0, 255);
    if (!DrawingMode(mode)) return body;
    if (mode == 1 && p == 255) mode = 0;
    if ((mode == 1 || mode == 2 || mode == 3) && p == 0) return body;
    // A null rect fills the whole view. A reversed one is put in order without mirroring, since a
    // fill has nothing to mirror.
    RECT r = rect ? RECT{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                         std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)}
                  : RECT{0, 0, dst.width, dst.height};
    const RECT area = Area(dst);
    r = RECT{std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
             std::min(r.bottom, area.bottom)};
    // The colour's channels after the bright colour: (c x b) >> 8, the fill's own rule.
    const uint32_t bright = g_graphics.drawState.brightness & 0xFFFFFF;
    int64_t c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = f.Get(colour, i);
        // Here a bright channel of 128 on 255 gives 127, where the copies' division by 255 would
        // give 128.
        if (bright != 0xFFFFFF) c[i] = c[i] * (int64_t)(bright >> 8 * i & 0xFF) / 256;
    }
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // The colour's top byte is used only by 32-bit mode 0.
            const uint32_t v = FlatPixel(f, c, colour & 0xFF000000u, mode, p, ReadPixel(dst, x, y));
            WritePixel(body, dst, x, y, v);
        }
    return body;
}

// This applies the same mode gating as OracleCopyPixel, but the tint divides by 255, unlike
// OracleFill's.
uint32_t OracleFlatPixel(const ORACLESETTINGS &s, bool wide, uint32_t colour, uint32_t d) {
    int mode = s.mode;
    if (!DrawingMode(mode)) return d;
    if (mode == 1 && s.p == 255) mode = 0;
    if ((mode == 1 || mode == 2 || mode == 3) && s.p == 0) return d;
    const FORMAT &f = wide ? kFormat32 : kFormat16;
    // A 16-bit colour's upper half is dropped, so its top byte is 0 and never reaches the pixel.
    if (!wide) colour &= 0xFFFF;
    int64_t c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = f.Get(colour, i);
        if (s.bright != 0xFFFFFF) c[i] = c[i] * (int64_t)(s.bright >> 8 * i & 0xFF) / 255;
    }
    return FlatPixel(f, c, colour & 0xFF000000u, mode, s.p, d);
}

}  // namespace softtest
