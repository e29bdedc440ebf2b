// Whole-surface operations: Clear, ColorFill, StretchRect, UpdateSurface,
// GetRenderTargetData, and presentation with its 60 Hz pacing.
#include "platform/d3d9/internal.h"
#include "platform/kernel32/kernel32.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace d3d9 {

namespace {

// Clips r in place to clip and reports whether anything is left, with right and bottom exclusive.
// For example, {0,0,100,50} against {90,40,200,80} becomes {90,40,100,50} and returns true. r is
// changed even when the result is empty, so callers intersect a copy, as Clear does with area.
bool Intersect(RECT &r, const RECT &clip) {
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    return r.left < r.right && r.top < r.bottom;
}

// Accepts only a non-empty rectangle lying within the image, with right and bottom exclusive. On a
// 640x480 image, {0,0,640,480} passes, {10,0,10,5} fails as empty and {-1,0,5,5} fails as outside.
bool InsideImage(const RECT &r, const Image &image) {
    return r.left >= 0 && r.top >= 0 && r.right <= image.width && r.bottom <= image.height && r.left < r.right &&
           r.top < r.bottom;
}

// A copy that covers a render target or plain surface whole, pixel for pixel, in one format, is
// made late: the destination reads the source in place until either is written.
bool CopiesLate(const Surface *src, const Surface *dst, const RECT &sr, const RECT &dr) {
    const Image &si = src->image, &di = dst->image;
    // Besides a same-format, non-video pair, the destination must be unlocked and the copy must
    // cover it whole at one-to-one scale. The source rectangle may start anywhere, since its
    // corner is handed to Borrow.
    return (dst->kind == SurfaceKind::RenderTarget || dst->kind == SurfaceKind::Offscreen) && !di.locked &&
           si.format == di.format && !IsVideoFormat(di.format) && si.CanLend() && dr.left == 0 && dr.top == 0 &&
           dr.right == di.width && dr.bottom == di.height && sr.right - sr.left == di.width &&
           sr.bottom - sr.top == di.height;
}

// Bytes filled from a pixel's start with `eight`, a pixel of 2 or 4 bytes repeated over 8 bytes:
// 64 bytes a step on the vector unit, as memset stores.
void RepeatPixel(uint8_t *p, size_t n, const uint8_t (&eight)[8]) {
#if defined(__SSE2__)
    // The 8-byte pattern holds a whole number of 2- or 4-byte pixels, so broadcasting it into both
    // halves of a 16-byte register keeps every store in step with the pixel grid that starts at p.
    uint64_t word;
    memcpy(&word, eight, 8);
    const __m128i v = _mm_set1_epi64x((long long)word);
    // Unaligned stores, four per 64 bytes. For n = 100 this loop runs once, the 16-byte loop twice
    // and the 8-byte loop not at all, and the final memcpy writes the last 4 bytes.
    for (; n >= 64; n -= 64, p += 64) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 32), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 48), v);
    }
    for (; n >= 16; n -= 16, p += 16) _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
#endif
    // Without SSE2 all the work falls to this 8-byte loop.
    for (; n >= 8; n -= 8, p += 8) memcpy(p, eight, 8);
    // Fewer than 8 bytes remain here. Copying the pattern's first n bytes still ends on a pixel
    // boundary when n is a multiple of the pixel size, as it is when called from FillColour.
    memcpy(p, eight, n);
}

void FillColour(Image &image, const RECT &r, D3DCOLOR colour) {
    // BeforeWrite runs before the first byte changes, and the version is raised only after the
    // last, so the topSetVersion test below sees the version from before this fill.
    image.BeforeWrite();
    // An X8R8G8B8 fill sets its top bytes: filled whole, or over top bytes that were all set, the
    // image is known to have them all set, so that draws read it in place without looking again.
    const bool whole = r.left == 0 && r.top == 0 && r.right == image.width && r.bottom == image.height;
    // A partial fill keeps the all-set mark only if the mark was current. After the version is
    // raised below, the mark moves to the new version so that it stays current.
    const bool topSet = image.format == D3DFMT_X8R8G8B8 && (whole || image.topSetVersion == image.version);
    // The buffer is zeroed and sized for the widest pixel this fill handles; EncodePixel writes
    // the colour in the image's own byte layout.
    uint8_t pixel[4] = {};
    EncodePixel(image.format, pixel, colour);
    const int bytes = image.bytes;
    bool sameBytes = true;
    // When every byte of the encoded pixel is equal, as with X8R8G8B8 white 0xFFFFFFFF, the fill
    // is a plain memset. A 1-byte pixel skips the loop and so always takes memset.
    for (int i = 1; i < bytes; ++i) sameBytes = sameBytes && pixel[i] == pixel[0];
    uint8_t eight[8];
    // Repeats the pixel across 8 bytes, for example b0 b1 b2 b3 b0 b1 b2 b3 for a 4-byte pixel;
    // the max keeps the modulo from dividing by a zero pixel size.
    for (int i = 0; i < 8; ++i) eight[i] = pixel[i % std::max(bytes, 1)];
    const size_t run = (size_t)(r.right - r.left) * bytes;
    // Rows that follow each other without padding are filled as one run.
    const bool oneRun = r.left == 0 && r.right == image.width && image.RowPitch() == (int)run;
    // For example, a full-width fill of 100 rows on a 640-wide X8R8G8B8 image whose pitch is 2560
    // bytes becomes one run of 256000 bytes instead of 100 runs.
    const int rows = oneRun ? 1 : r.bottom - r.top;
    const size_t n = oneRun ? run * (size_t)(r.bottom - r.top) : run;
    for (int y = 0; y < rows; ++y) {
        uint8_t *p = image.Row(r.top + y) + (size_t)r.left * bytes;
        if (sameBytes) memset(p, pixel[0], n);
        else if (bytes == 2 || bytes == 4) RepeatPixel(p, n, eight);
        else
            for (size_t at = 0; at < n; at += (size_t)bytes) memcpy(p + at, pixel, (size_t)bytes);
    }
    // Raised after every fill, so that the topSetVersion comparison and any other reader of
    // version see the change.
    ++image.version;
    if (topSet) image.topSetVersion = image.version;
}

void FillDepth(Image &image, const RECT &r, float z) {
    // The depth values are not written here but handed to FillDepthLater; the version is raised
    // all the same.
    image.FillDepthLater(r, z);
    ++image.version;
}

// The platform's own clock, so that the test face's fake clock paces presentation too.
double PacingClock() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    // Returns seconds since an arbitrary start. A zero frequency yields 0 instead of dividing by
    // zero.
    return frequency.QuadPart ? (double)count.QuadPart / (double)frequency.QuadPart : 0.0;
}

void SleepSeconds(double seconds) {
    // Rounds up to whole milliseconds so the requested wait is not cut short: 6.67 ms becomes
    // Sleep(7). Zero or negative waits return at once.
    if (seconds > 0) Sleep((DWORD)std::ceil(seconds * 1000.0));
}

// One refresh period, about 16.667 ms.
const double kRefreshPeriod = 1.0 / 60.0;

}  // namespace

void WaitForVerticalBlankStart() {
    // With pacing off there is no wait at all.
    if (!PacingOn()) return;
    double now = PacingClock();
    // The next multiple of the period strictly after now. At now = 1.01 s, floor(60.6) = 60 and
    // tick = 61/60 ≈ 1.01667 s, a wait of about 6.67 ms. Exactly on a tick, a whole period is
    // waited.
    double tick = (std::floor(now / kRefreshPeriod) + 1.0) * kRefreshPeriod;
    SleepSeconds(tick - now);
}

// The blank takes the first 45 of 525 lines of every refresh period.
bool InVerticalBlank() {
    double now = PacingClock();
    // The time into the current period is compared with 45/525 of a period, about 1.43 ms. Unlike
    // the wait above, this does not consult PacingOn.
    return now - std::floor(now / kRefreshPeriod) * kRefreshPeriod < kRefreshPeriod * 45.0 / 525.0;
}

HRESULT Device::Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        // Recorded before any check, so rejected calls appear in the record too.
        Record("Clear", count, (const void *)rects, flags, colour, z, stencil);
        // The argument checks come before the lost-device test. A bad call therefore fails even on
        // a lost device, while a good one returns D3D_OK without touching any image.
        if ((flags & D3DCLEAR_ZBUFFER) && !state.depth) return D3DERR_INVALIDCALL;
        if (count && !rects) return D3DERR_INVALIDCALL;
        if (loss != LossState::Operational) return D3D_OK;
        const D3DVIEWPORT9 &vp = state.viewport;
        // Covers viewport X..X+Width by Y..Y+Height, with right and bottom exclusive.
        RECT area{(LONG)vp.X, (LONG)vp.Y, (LONG)(vp.X + vp.Width), (LONG)(vp.Y + vp.Height)};
        // Intersect's result is not needed here: an empty area stays empty and makes every later
        // Intersect fail, so nothing is filled.
        if (state.rs[D3DRS_SCISSORTESTENABLE]) Intersect(area, state.scissor);
        // A count of 0 means one pass over the whole area. Otherwise each rectangle is clipped to
        // the area, and any that miss it are skipped.
        DWORD pieces = count ? count : 1;
        for (DWORD i = 0; i < pieces; ++i) {
            RECT r = area;
            if (count) {
                RECT piece{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2};
                if (!Intersect(r, piece)) continue;
            }
            if (flags & D3DCLEAR_TARGET) {
                Image &target = state.renderTarget->image;
                RECT t = r;
                // The viewport can reach past the target, so each piece is clipped to the target's
                // own bounds before filling.
                if (Intersect(t, RECT{0, 0, target.width, target.height})) FillColour(target, t, colour);
            }
            if (flags & D3DCLEAR_ZBUFFER) {
                Image &depth = state.depth->image;
                RECT d = r;
                // z is clamped, so 1.5 clears to 1.0 and -0.2 clears to 0.0. The depth image gets
                // its own clip because its size may differ from the target's.
                if (Intersect(d, RECT{0, 0, depth.width, depth.height})) FillDepth(depth, d, std::clamp(z, 0.0f, 1.0f));
            }
        }
        return D3D_OK;
    });
}

HRESULT Device::ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR colour) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("ColorFill", (const void *)surface, (const void *)rect, colour);
        // A scripted failure for this call name is returned before any argument is looked at.
        if (HRESULT hr = ScriptedFailure("ColorFill")) return hr;
        Surface *s = static_cast<Surface *>(surface);
        // Only render targets or plain surfaces in the default pool that hold neither depth nor
        // compressed blocks can be filled.
        if (!s || s->pool != D3DPOOL_DEFAULT || s->image.depth || s->image.blockBytes ||
            !(s->IsRenderTarget() || s->kind == SurfaceKind::Offscreen))
            return D3DERR_INVALIDCALL;
        RECT r{0, 0, s->image.width, s->image.height};
        if (rect) {
            r = *rect;
            // A given rectangle must be non-empty and inside the surface; it is checked, not
            // clipped.
            if (!InsideImage(r, s->image)) return D3DERR_INVALIDCALL;
        }
        // On a lost device a valid fill succeeds without writing.
        if (loss != LossState::Operational) return D3D_OK;
        // WillWrite is told of the area before FillColour writes it.
        s->image.WillWrite(r);
        FillColour(s->image, r, colour);
        return D3D_OK;
    });
}

HRESULT Device::StretchRect(IDirect3DSurface9 *source, const RECT *srcRect, IDirect3DSurface9 *dest,
                            const RECT *dstRect, D3DTEXTUREFILTERTYPE filter) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("StretchRect", (const void *)source, (const void *)srcRect, (const void *)dest, (const void *)dstRect,
               filter);
        if (HRESULT hr = ScriptedFailure("StretchRect")) return hr;
        Surface *src = static_cast<Surface *>(source);
        Surface *dst = static_cast<Surface *>(dest);
        // Both surfaces must be default-pool colour surfaces that are not block-compressed, and
        // the call is refused while inScene is set.
        if (!src || !dst || src->pool != D3DPOOL_DEFAULT || dst->pool != D3DPOOL_DEFAULT || src->image.depth ||
            dst->image.depth || src->image.blockBytes || dst->image.blockBytes || inScene)
            return D3DERR_INVALIDCALL;
        if (!dst->IsRenderTarget() && dst->kind != SurfaceKind::Offscreen) return D3DERR_INVALIDCALL;
        RECT sr = srcRect ? *srcRect : RECT{0, 0, src->image.width, src->image.height};
        RECT dr = dstRect ? *dstRect : RECT{0, 0, dst->image.width, dst->image.height};
        // Null rectangles mean whole surfaces; given rectangles are checked, not clipped.
        if (!InsideImage(sr, src->image) || !InsideImage(dr, dst->image)) return D3DERR_INVALIDCALL;
        int sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
        // Plain surfaces cannot be stretched, and a surface cannot be copied onto itself.
        if (dst->kind == SurfaceKind::Offscreen && (sw != dw || sh != dh)) return D3DERR_INVALIDCALL;
        if (src == dst) {
            RECT overlap = sr;
            // A copy within one surface is refused only when the rectangles overlap. {0,0,10,10}
            // and {10,0,20,10} merely touch, so they are allowed.
            if (Intersect(overlap, dr)) return D3DERR_INVALIDCALL;
        }
        if (loss != LossState::Operational) return D3D_OK;
        Image &si = src->image;
        Image &di = dst->image;
        // Settled before the source is lent or read.
        si.SettleClear();
        if (CopiesLate(src, dst, sr, dr)) {
            // The destination borrows the source pixels from the source rectangle's corner instead
            // of copying them, so no bytes are moved or counted.
            di.Borrow(si, sr.left, sr.top);
            return D3D_OK;
        }
        di.BeforeWrite();
        di.WillWrite(dr);
        // Counts destination bytes, whichever path follows.
        NoteCopiedBytes((size_t)dw * dh * di.bytes);
        // When the sizes are equal, rows are copied with memcpy if the formats match; otherwise
        // each pixel goes through 32-bit ARGB.
        if (sw == dw && sh == dh) {
            for (int y = 0; y < dh; ++y) {
                if (si.format == di.format) {
                    memcpy(di.Row(dr.top + y) + (size_t)dr.left * di.bytes,
                           si.Row(sr.top + y) + (size_t)sr.left * si.bytes, (size_t)dw * di.bytes);
                } else {
                    for (int x = 0; x < dw; ++x)
                        di.WriteArgb(dr.left + x, dr.top + y, si.ReadArgb(sr.left + x, sr.top + y));
                }
            }
        } else if (filter == D3DTEXF_LINEAR) {
            for (int y = 0; y < dh; ++y) {
                // Maps the destination pixel centre into source pixels. With sh = 2 and dh = 4, y
                // = 0 gives fy = -0.25 (y0 = -1, wy = 192) and y = 1 gives fy = 0.25 (y0 = 0, wy =
                // 64). Rows outside the source are clamped to its edge.
                double fy = (y + 0.5) * sh / dh - 0.5;
                int y0 = (int)std::floor(fy);
                int wy = (int)std::lround((fy - y0) * 256.0);
                int ya = std::clamp(y0, 0, sh - 1) + sr.top, yb = std::clamp(y0 + 1, 0, sh - 1) + sr.top;
                for (int x = 0; x < dw; ++x) {
                    double fx = (x + 0.5) * sw / dw - 0.5;
                    int x0 = (int)std::floor(fx);
                    int wx = (int)std::lround((fx - x0) * 256.0);
                    int xa = std::clamp(x0, 0, sw - 1) + sr.left, xb = std::clamp(x0 + 1, 0, sw - 1) + sr.left;
                    uint32_t c[4] = {si.ReadArgb(xa, ya), si.ReadArgb(xb, ya), si.ReadArgb(xa, yb),
                                     si.ReadArgb(xb, yb)};
                    uint32_t out = 0;
                    // Blends each 8-bit channel with 8-bit fixed-point weights whose products sum
                    // to 65536; adding 32768 before the shift rounds to nearest. Halfway between 0
                    // and 255 with wy = 0 gives 255 * 128 * 256 + 32768 = 2^23, which shifts down
                    // to 128.
                    for (int shift = 0; shift < 32; shift += 8) {
                        int top = (int)((c[0] >> shift) & 255) * (256 - wx) + (int)((c[1] >> shift) & 255) * wx;
                        int bottom = (int)((c[2] >> shift) & 255) * (256 - wx) + (int)((c[3] >> shift) & 255) * wx;
                        out |= (uint32_t)((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
                    }
                    di.WriteArgb(dr.left + x, dr.top + y, out);
                }
            }
        } else if (si.format == di.format && (di.bytes == 4 || di.bytes == 2)) {
            // The source columns for nearest sampling are worked out once and reused for every
            // row.
            std::vector<int> columns(dw);
            // (2x + 1) * sw / (2 * dw) picks, in integers, the source pixel under the destination
            // pixel centre: sw = 3 and dw = 2 give columns 0 and 2. The 64-bit product keeps large
            // sizes from overflowing.
            for (int x = 0; x < dw; ++x) columns[x] = sr.left + (int)(((int64_t)x * 2 + 1) * sw / (2 * (int64_t)dw));
            for (int y = 0; y < dh; ++y) {
                int sy = sr.top + (int)(((int64_t)y * 2 + 1) * sh / (2 * (int64_t)dh));
                // Source and destination share a format here, so pixels move as whole 32- or
                // 16-bit words with no conversion.
                if (di.bytes == 4) {
                    const uint32_t *from = reinterpret_cast<const uint32_t *>(si.Row(sy));
                    uint32_t *to = reinterpret_cast<uint32_t *>(di.Row(dr.top + y)) + dr.left;
                    for (int x = 0; x < dw; ++x) to[x] = from[columns[x]];
                } else {
                    const uint16_t *from = reinterpret_cast<const uint16_t *>(si.Row(sy));
                    uint16_t *to = reinterpret_cast<uint16_t *>(di.Row(dr.top + y)) + dr.left;
                    for (int x = 0; x < dw; ++x) to[x] = from[columns[x]];
                }
            }
        } else {
            // Any other stretch samples the nearest pixel and converts it through ARGB, one pixel
            // at a time.
            for (int y = 0; y < dh; ++y) {
                int sy = sr.top + (int)(((int64_t)y * 2 + 1) * sh / (2 * (int64_t)dh));
                for (int x = 0; x < dw; ++x) {
                    int sx = sr.left + (int)(((int64_t)x * 2 + 1) * sw / (2 * (int64_t)dw));
                    di.WriteArgb(dr.left + x, dr.top + y, si.ReadArgb(sx, sy));
                }
            }
        }
        ++di.version;
        return D3D_OK;
    });
}

HRESULT Device::UpdateSurface(IDirect3DSurface9 *source, const RECT *srcRect, IDirect3DSurface9 *dest,
                              const POINT *dstPoint) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("UpdateSurface", (const void *)source, (const void *)srcRect, (const void *)dest,
               (const void *)dstPoint);
        if (HRESULT hr = ScriptedFailure("UpdateSurface")) return hr;
        Surface *src = static_cast<Surface *>(source);
        Surface *dst = static_cast<Surface *>(dest);
        // The source must be a system-memory surface and the destination a default-pool surface of
        // the same format. Depth sources are refused.
        if (!src || !dst || src->pool != D3DPOOL_SYSTEMMEM || dst->pool != D3DPOOL_DEFAULT ||
            src->image.format != dst->image.format || src->image.depth)
            return D3DERR_INVALIDCALL;
        Image &si = src->image;
        Image &di = dst->image;
        RECT sr = srcRect ? *srcRect : RECT{0, 0, si.width, si.height};
        POINT dp = dstPoint ? *dstPoint : POINT{0, 0};
        // The destination area has the source rectangle's size, placed at dstPoint (the origin
        // when null). Both rectangles are checked, not clipped.
        RECT dr{dp.x, dp.y, dp.x + (sr.right - sr.left), dp.y + (sr.bottom - sr.top)};
        if (!InsideImage(sr, si) || !InsideImage(dr, di)) return D3DERR_INVALIDCALL;
        si.SettleClear();
        di.BeforeWrite();
        di.WillWrite(dr);
        if (si.blockBytes) {
            // Block-compressed copies must start on 4-pixel block edges in both surfaces. OR-ing
            // the four coordinates tests all their low two bits at once, so a left of 6 (6 & 3 =
            // 2) is refused.
            if ((sr.left | sr.top | dr.left | dr.top) & 3) return D3DERR_INVALIDCALL;
            // Block rows and bytes per row round up to whole 4x4 blocks, so a 10x6 area with
            // 8-byte blocks copies 2 block rows of 24 bytes each. Rows here are addressed by block
            // row, hence the divisions by 4.
            int rows = (sr.bottom - sr.top + 3) / 4, bytes = (sr.right - sr.left + 3) / 4 * si.blockBytes;
            for (int y = 0; y < rows; ++y)
                memcpy(di.Row(dr.top / 4 + y) + (size_t)(dr.left / 4) * di.blockBytes,
                       si.Row(sr.top / 4 + y) + (size_t)(sr.left / 4) * si.blockBytes, (size_t)bytes);
        } else {
            // An X8R8G8B8 target notes whether its top bytes all read 0xFF after the copy (each row is
            // looked at while it is still in the cache), so that draws need not look again.
            const bool x8 = di.format == D3DFMT_X8R8G8B8;
            const bool whole = dr.left == 0 && dr.top == 0 && dr.right == di.width && dr.bottom == di.height;
            // As in FillColour, a partial copy keeps the mark only if it was current.
            bool topSet = x8 && (whole || di.topSetVersion == di.version);
            const size_t width = (size_t)(sr.right - sr.left);
            NoteCopiedBytes(width * (size_t)(sr.bottom - sr.top) * si.bytes);
            for (int y = 0; y < sr.bottom - sr.top; ++y) {
                const uint8_t *from = si.Row(sr.top + y) + (size_t)sr.left * si.bytes;
                memcpy(di.Row(dr.top + y) + (size_t)dr.left * di.bytes, from, width * si.bytes);
                // Once one row fails the check, the remaining rows are not examined. The source
                // row is checked because the formats match, so its bytes are exactly what landed.
                if (topSet) topSet = TopBytesSet(from, width);
            }
            ++di.version;
            if (topSet) di.topSetVersion = di.version;
            return D3D_OK;
        }
        ++di.version;
        return D3D_OK;
    });
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("GetRenderTargetData", (const void *)renderTarget, (const void *)dest);
        if (HRESULT hr = ScriptedFailure("GetRenderTargetData")) return hr;
        Surface *src = static_cast<Surface *>(renderTarget);
        Surface *dst = static_cast<Surface *>(dest);
        // The source must be a render target and the destination a system-memory surface of the
        // same format and size.
        if (!src || !dst || !src->IsRenderTarget() || dst->pool != D3DPOOL_SYSTEMMEM ||
            src->image.format != dst->image.format || src->image.width != dst->image.width ||
            src->image.height != dst->image.height)
            return D3DERR_INVALIDCALL;
        // Unlike the blits above, a lost device makes this call fail.
        if (loss != LossState::Operational) return D3DERR_DEVICELOST;
        src->image.SettleClear();
        const RECT whole{0, 0, dst->image.width, dst->image.height};
        // CopiesLate also needs the destination to be a render target or plain surface, unlocked
        // and not in a video format; otherwise the rows are copied.
        if (CopiesLate(src, dst, whole, whole)) {
            dst->image.Borrow(src->image, 0, 0);
            return D3D_OK;
        }
        dst->image.BeforeWrite();
        dst->image.WillWrite(whole);
        NoteCopiedBytes((size_t)src->image.width * src->image.height * src->image.bytes);
        // Copied row by row, since the two images' pitches may differ.
        for (int y = 0; y < src->image.height; ++y)
            memcpy(dst->image.Row(y), src->image.Row(y), (size_t)src->image.width * src->image.bytes);
        ++dst->image.version;
        return D3D_OK;
    });
}

// ---- presentation ---------------------------------------------------------------

const uint32_t *Device::ConvertedFrame(const RECT &source) {
    // Converts at most once per presented frame, because PresentFrame clears frameConverted. frame
    // is sized for the whole image, but ToArgbArea fills only the source area.
    if (!frameConverted) {
        const Image &image = backBuffer->image;
        frame.resize((size_t)image.width * image.height);
        image.ToArgbArea(frame.data(), source);
        frameConverted = true;
    }
    return frame.data();
}

HRESULT Device::Present(const RECT *src, const RECT *dst, HWND win, const RGNDATA *) {
    Record("Present", (const void *)src, (const void *)dst, (const void *)win);
    return PresentFrame(src, dst, win);
}

HRESULT Device::PresentFrame(const RECT *src, const RECT *dst, HWND win) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        if (HRESULT hr = ScriptedFailure("Present")) return hr;
        if (loss != LossState::Operational) return D3DERR_DEVICELOST;
        Image &image = backBuffer->image;
        RECT source{0, 0, image.width, image.height};
        // Source and destination rectangles are accepted only with the copy swap effect, and this
        // is checked before the source rectangle itself.
        if ((src || dst) && params.SwapEffect != D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
        if (src) {
            source = *src;
            if (!InsideImage(source, image)) return D3DERR_INVALIDCALL;
        }
        // A 32-bit back buffer is already XRGB8888 (the host ignores the top byte): it is handed over
        // as it stands; other formats are converted where the host asks for the pixels.
        const bool direct =
            (image.format == D3DFMT_X8R8G8B8 || image.format == D3DFMT_A8R8G8B8) && image.pitch % 4 == 0;
        // Cleared before the hook runs, so a hook that calls D3D9FramePixels converts this frame
        // rather than a stale one.
        frameConverted = false;
        // For a converted frame, pixels is null and the stride equals the width. A null window
        // falls back to the device's window, and a null destination becomes an empty rectangle
        // with its flag false.
        D3D9PresentedFrame presented{direct ? reinterpret_cast<const uint32_t *>(image.Row(0)) : nullptr,
                                     image.width,
                                     image.height,
                                     direct ? image.pitch / 4 : image.width,
                                     win ? win : window,
                                     source,
                                     dst ? *dst : RECT{0, 0, 0, 0},
                                     dst != nullptr,
                                     this};
        if (D3D9PresentHook hook = PresentHook()) {
            // A refusing hook fails the call before any pacing wait.
            if (!hook(presented)) return D3DERR_DRIVERINTERNALERROR;
        }
        // When pixels are kept, the whole image is converted into frame, not just the source area.
        if (!direct && PresentedPixelsKept()) {
            // The test face keeps the whole frame.
            image.ToArgb(frame);
            presented.pixels = frame.data();
        }
        NotePresented(presented, image.format == D3DFMT_X8R8G8B8, direct ? nullptr : &frame);
        UINT interval = params.PresentationInterval;
        // The default interval and interval one wait for the next refresh tick; other intervals
        // return at once.
        if (interval == D3DPRESENT_INTERVAL_ONE || interval == D3DPRESENT_INTERVAL_DEFAULT) WaitForVerticalBlankStart();
        return D3D_OK;
    });
}

}  // namespace d3d9

const uint32_t *D3D9FramePixels(const D3D9PresentedFrame &frame) {
    // Direct or kept frames carry their own pixels. Otherwise the device that presented converts
    // its back buffer on demand, so frame.device must be that Device.
    return frame.pixels ? frame.pixels : static_cast<d3d9::Device *>(frame.device)->ConvertedFrame(frame.source);
}
