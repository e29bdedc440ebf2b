// Pixel formats: sizes, ARGB8888 conversion and DXT block decoding. Narrow fields
// widen by bit replication and narrow with rounding to nearest.
#include "platform/d3d9/internal.h"

#include <immintrin.h>

namespace d3d9 {

namespace {

// Widens a bits-wide channel to 8 bits by copying its top bits into the low ones, so 0 stays 0 and
// the maximum becomes 255. For 5 bits, 31 gives 248 | 7 = 255 and 16 gives 132; for 3 bits, 7
// gives 224 | 28 | 3 = 255. Ten-bit channels keep their top 8 bits, and any unlisted width, such
// as 8, passes through unchanged.
inline uint32_t Widen(uint32_t v, int bits) {
    switch (bits) {
    case 1: return v ? 255u : 0u;
    case 2: return v * 85u;
    case 3: return (v << 5) | (v << 2) | (v >> 1);
    case 4: return v * 17u;
    case 5: return (v << 3) | (v >> 2);
    case 6: return (v << 2) | (v >> 4);
    case 10: return v >> 2;
    default: return v;
    }
}

// Inverse of Widen, rounding to nearest. For 5 bits, 128 gives (3968 + 127) / 255 = 16 and 255
// gives 31.
inline uint32_t Narrow(uint32_t v, int bits) {
    uint32_t max = (1u << bits) - 1;
    return (v * max + 127) / 255;
}

// Each channel must already be in 0–255, because none is masked.
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Little-endian loads and stores done byte by byte, so pixel data needs no alignment and reads the
// same on any host byte order.
inline uint16_t Load16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline uint32_t Load32(const uint8_t *p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline void Store16(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline void Store32(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// A 16-bit colour of a DXT block as 8-bit channels.
void Colour565(uint16_t c, int out[3]) {
    // Red comes from the top five bits, green from the middle six and blue from the low five.
    out[0] = (int)Widen((c >> 11) & 31, 5);
    out[1] = (int)Widen((c >> 5) & 63, 6);
    out[2] = (int)Widen(c & 31, 5);
}

}  // namespace

bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Reports bytes per pixel (for DXT formats, bytes per 4x4 block with bytes left 0) plus the alpha
// and depth flags. It returns false and leaves *info untouched for any unlisted format, including
// the video formats. info may be null just to test support.
bool GetFormatInfo(D3DFORMAT format, FormatInfo *info) {
    FormatInfo f{0, 0, false, false};
    switch (format) {
    // clang-format off
    case D3DFMT_A8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10:
        f.bytes = 4; f.alpha = true; break;
    case D3DFMT_X8R8G8B8: case D3DFMT_X8B8G8R8:
        f.bytes = 4; break;
    case D3DFMT_R8G8B8:
        f.bytes = 3; break;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_X4R4G4B4:
        f.bytes = 2; break;
    case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
        f.bytes = 2; f.alpha = true; break;
    case D3DFMT_R3G3B2:
        f.bytes = 1; break;
    case D3DFMT_A8:
        f.bytes = 1; f.alpha = true; break;
    case D3DFMT_DXT1:
        f.blockBytes = 8; f.alpha = true; break;
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        f.blockBytes = 16; f.alpha = true; break;
    // Every depth format is stored as one 32-bit float per pixel, whatever its nominal width, and
    // SettleDepth and ReadArgb rely on that.
    case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_D24X8: case D3DFMT_D24S8: case D3DFMT_D32:
    case D3DFMT_D15S1:
        f.bytes = 4; f.depth = true; break;
    default:
        return false;
        // clang-format on
    }
    if (info) *info = f;
    return true;
}

// Converts one stored pixel to A8R8G8B8. Formats without alpha read as opaque, A8 reads as black
// with its alpha, and depth, block and video formats give 0.
uint32_t DecodePixel(D3DFORMAT format, const uint8_t *p) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return Load32(p);
    case D3DFMT_X8R8G8B8: return Load32(p) | 0xFF000000u;
    case D3DFMT_A8B8G8R8: {
        uint32_t v = Load32(p);
        // Swaps the red and blue bytes and keeps alpha and green in place.
        return (v & 0xFF00FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
    }
    case D3DFMT_X8B8G8R8: {
        uint32_t v = Load32(p);
        return 0xFF000000u | (v & 0x0000FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
    }
    case D3DFMT_A2R10G10B10: {
        uint32_t v = Load32(p);
        return Pack(Widen(v >> 30, 2), Widen((v >> 20) & 1023, 10), Widen((v >> 10) & 1023, 10), Widen(v & 1023, 10));
    }
    case D3DFMT_A2B10G10R10: {
        uint32_t v = Load32(p);
        return Pack(Widen(v >> 30, 2), Widen(v & 1023, 10), Widen((v >> 10) & 1023, 10), Widen((v >> 20) & 1023, 10));
    }
    // Stored in memory as blue, green, red.
    case D3DFMT_R8G8B8: return Pack(255, p[2], p[1], p[0]);
    case D3DFMT_R5G6B5: {
        uint32_t v = Load16(p);
        return Pack(255, Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5));
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        uint32_t v = Load16(p);
        uint32_t a = format == D3DFMT_A1R5G5B5 ? Widen(v >> 15, 1) : 255u;
        return Pack(a, Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5));
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        uint32_t v = Load16(p);
        uint32_t a = format == D3DFMT_A4R4G4B4 ? Widen(v >> 12, 4) : 255u;
        return Pack(a, Widen((v >> 8) & 15, 4), Widen((v >> 4) & 15, 4), Widen(v & 15, 4));
    }
    case D3DFMT_A8R3G3B2: {
        uint32_t v = Load16(p);
        // Alpha is the whole high byte, so it is used without widening.
        return Pack(v >> 8, Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    }
    case D3DFMT_R3G3B2: {
        uint32_t v = p[0];
        return Pack(255, Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    }
    case D3DFMT_A8: return (uint32_t)p[0] << 24;
    default: return 0;
    }
}

// Inverse of DecodePixel, narrowing each channel with rounding. X formats set their unused bits to
// ones, and unlisted formats are left unwritten.
void EncodePixel(D3DFORMAT format, uint8_t *p, uint32_t argb) {
    uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    switch (format) {
    case D3DFMT_A8R8G8B8: Store32(p, argb); break;
    case D3DFMT_X8R8G8B8: Store32(p, argb | 0xFF000000u); break;
    case D3DFMT_A8B8G8R8: Store32(p, (a << 24) | (b << 16) | (g << 8) | r); break;
    case D3DFMT_X8B8G8R8: Store32(p, 0xFF000000u | (b << 16) | (g << 8) | r); break;
    case D3DFMT_A2R10G10B10:
        Store32(p, (Narrow(a, 2) << 30) | (Narrow(r, 10) << 20) | (Narrow(g, 10) << 10) | Narrow(b, 10));
        break;
    case D3DFMT_A2B10G10R10:
        Store32(p, (Narrow(a, 2) << 30) | (Narrow(b, 10) << 20) | (Narrow(g, 10) << 10) | Narrow(r, 10));
        break;
    case D3DFMT_R8G8B8:
        p[0] = (uint8_t)b;
        p[1] = (uint8_t)g;
        p[2] = (uint8_t)r;
        break;
    case D3DFMT_R5G6B5: Store16(p, (Narrow(r, 5) << 11) | (Narrow(g, 6) << 5) | Narrow(b, 5)); break;
    case D3DFMT_X1R5G5B5: Store16(p, 0x8000u | (Narrow(r, 5) << 10) | (Narrow(g, 5) << 5) | Narrow(b, 5)); break;
    case D3DFMT_A1R5G5B5:
        Store16(p, (Narrow(a, 1) << 15) | (Narrow(r, 5) << 10) | (Narrow(g, 5) << 5) | Narrow(b, 5));
        break;
    case D3DFMT_A4R4G4B4:
        Store16(p, (Narrow(a, 4) << 12) | (Narrow(r, 4) << 8) | (Narrow(g, 4) << 4) | Narrow(b, 4));
        break;
    case D3DFMT_X4R4G4B4: Store16(p, 0xF000u | (Narrow(r, 4) << 8) | (Narrow(g, 4) << 4) | Narrow(b, 4)); break;
    case D3DFMT_A8R3G3B2: Store16(p, (a << 8) | (Narrow(r, 3) << 5) | (Narrow(g, 3) << 2) | Narrow(b, 2)); break;
    case D3DFMT_R3G3B2: p[0] = (uint8_t)((Narrow(r, 3) << 5) | (Narrow(g, 3) << 2) | Narrow(b, 2)); break;
    case D3DFMT_A8: p[0] = (uint8_t)a; break;
    default: break;
    }
}

// Decodes one 4x4 block into 16 ARGB texels in row-major order. A DXT1 block is 8 bytes of colour.
// The other formats put 8 bytes of alpha first, followed by the same colour layout.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t *block, uint32_t out[16]) {
    const uint8_t *colourBlock = format == D3DFMT_DXT1 ? block : block + 8;
    uint16_t c0 = Load16(colourBlock), c1 = Load16(colourBlock + 2);
    int p[4][4];
    Colour565(c0, p[0]);
    Colour565(c1, p[1]);
    p[0][3] = p[1][3] = 255;
    // DXT1 with c0 <= c1 uses three colours plus transparent black. The other formats always use
    // four colours.
    bool fourColour = format != D3DFMT_DXT1 || c0 > c1;
    for (int k = 0; k < 3; ++k) {
        if (fourColour) {
            // For example, red endpoints of 255 and 0 give 170 and 85.
            p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
            p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
        } else {
            p[2][k] = (p[0][k] + p[1][k]) / 2;
            p[3][k] = 0;
        }
    }
    p[2][3] = 255;
    p[3][3] = fourColour ? 255 : 0;
    uint32_t indices = Load32(colourBlock + 4);
    for (int i = 0; i < 16; ++i) {
        // Each texel has two index bits, with texel 0 in the lowest bits.
        const int *c = p[(indices >> (2 * i)) & 3];
        out[i] = Pack((uint32_t)c[3], (uint32_t)c[0], (uint32_t)c[1], (uint32_t)c[2]);
    }
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            // Explicit 4-bit alpha, low nibble first, widened by 17 so that 15 becomes 255.
            uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 15;
            out[i] = (out[i] & 0x00FFFFFFu) | (a * 17u) << 24;
        }
    } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        uint32_t a[8];
        a[0] = block[0];
        a[1] = block[1];
        if (a[0] > a[1]) {
            // An eight-step ramp. With endpoints 255 and 0, entries 2–7 are 218, 182, 145, 109, 72
            // and 36.
            for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
        } else {
            // Otherwise there are four interpolated values, followed by a fixed 0 and 255.
            for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
            a[6] = 0;
            a[7] = 255;
        }
        uint64_t bits = 0;
        // Bytes 2–7 hold 48 bits of 3-bit alpha indices.
        for (int i = 0; i < 6; ++i) bits |= (uint64_t)block[2 + i] << (8 * i);
        for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | a[(bits >> (3 * i)) & 7] << 24;
    }
}

bool IsVideoFormat(D3DFORMAT format) { return format == D3DFMT_YV12 || format == D3DFMT_YUY2 || format == D3DFMT_UYVY; }

// Sizes and allocates the pixel buffer and resets the pending clear and depth-fill state. It
// returns false for sizes outside 1–16384 or for unsupported formats. tight drops the row padding,
// kept may supply storage left by an old image, and cleared asks for zeroed colour memory.
bool Image::Allocate(D3DFORMAT fmt, int w, int h, bool tight, bool cleared, KeptPixels *kept) {
    Unshare();
    FormatInfo info;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    if (IsVideoFormat(fmt)) return AllocateVideo(fmt, w, h);
    if (!GetFormatInfo(fmt, &info)) return false;
    format = fmt;
    width = w;
    height = h;
    bytes = info.bytes;
    blockBytes = info.blockBytes;
    depth = info.depth;
    int rows;
    if (blockBytes) {
        // Block rows, padded like pixel rows so that callers must honour the pitch.
        pitch = ((w + 3) / 4) * blockBytes + 32;
        rows = (h + 3) / 4;
    } else if (depth || tight) {
        pitch = w * bytes;
        rows = h;
    } else {
        // Rows are rounded up to 16 bytes plus 32 spare: 100 two-byte pixels give 208 + 32 = 240.
        pitch = ((w * bytes + 15) & ~15) + 32;
        rows = h;
    }
    const size_t size = (size_t)pitch * rows;
    if (kept) {
        // Reused storage is swapped in before the buffer is sized, so the sizing below can use it.
        PixelBytes reused = kept->Take(size);
        NoteSurfaceMemory(!reused.empty());
        if (!reused.empty()) bits.swap(reused);
    }
    depthFills = 0;
    clearPending = false;
    // Depth memory is not zeroed here; it is filled with the far plane later.
    if (cleared && !depth) {
        bits.assign(size, 0);
        NoteZeroedBytes(size);
    } else {
        bits.clear();
        bits.resize(size);
    }
    // A new depth buffer holds the far plane, written when depth is first read or written: a
    // program that never draws with depth never touches its memory.
    if (depth) FillDepthLater(RECT{0, 0, w, h}, 1.0f);
    // version changes on every allocation, so anything keyed on it treats this as a new image.
    ++version;
    return true;
}

// Wraps Allocate as an HRESULT, turning false into D3DERR_INVALIDCALL. On E_OUTOFMEMORY the buffer
// is released so no partly sized storage stays behind.
HRESULT AllocateImage(Image &image, D3DFORMAT fmt, int w, int h, bool tight, bool cleared, KeptPixels *kept) {
    const HRESULT hr = OutOfMemoryAsResult(
        [&]() -> HRESULT { return image.Allocate(fmt, w, h, tight, cleared, kept) ? D3D_OK : D3DERR_INVALIDCALL; });
    if (hr == E_OUTOFMEMORY) PixelBytes().swap(image.bits);
    return hr;
}

// Packed 4:2:2 (YUY2, UYVY): two bytes a pixel. YV12: one byte of luma a pixel, then the V and
// the U plane, each at half the pitch and half the rows.
bool Image::AllocateVideo(D3DFORMAT fmt, int w, int h) {
    format = fmt;
    width = w;
    height = h;
    blockBytes = 0;
    depth = false;
    bytes = fmt == D3DFMT_YV12 ? 1 : 2;
    pitch = ((w * bytes + 15) & ~15) + 32;
    // Example: YV12 at 64x48 has a pitch of 96 and chroma of 2 * 48 * 24 = 2304 bytes, for 4608 +
    // 2304 = 6912 bytes in all.
    const size_t chroma = fmt == D3DFMT_YV12 ? 2 * (size_t)(pitch / 2) * (size_t)((h + 1) / 2) : 0;
    // Video images take no tight, cleared or kept arguments and always start zeroed.
    bits.assign((size_t)pitch * h + chroma, 0);
    ++version;
    return true;
}

namespace {

uint8_t Clamp8(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Integer conversion with BT.601 limited-range coefficients and 8 fractional bits. With neutral
// chroma (128), luma 16 gives black and 235 gives 255. Each channel is clamped to 0–255.
uint32_t VideoToArgb(int y, int u, int v) {
    const int c = 298 * (y - 16), d = u - 128, e = v - 128;
    return 0xFF000000u | (uint32_t)Clamp8((c + 409 * e + 128) >> 8) << 16 |
           (uint32_t)Clamp8((c - 100 * d - 208 * e + 128) >> 8) << 8 | Clamp8((c + 516 * d + 128) >> 8);
}

}  // namespace

// YV12 shares one chroma sample among each 2x2 block of pixels. The packed formats share one U and
// one V between each horizontal pair.
uint32_t Image::ReadVideoArgb(int x, int y) const {
    if (format == D3DFMT_YV12) {
        const int chromaPitch = pitch / 2, chromaRows = (height + 1) / 2;
        const uint8_t *vPlane = bits.data() + (size_t)pitch * height;
        // The U plane follows the V plane.
        const uint8_t *uPlane = vPlane + (size_t)chromaPitch * chromaRows;
        const size_t at = (size_t)(y / 2) * chromaPitch + (size_t)(x / 2);
        return VideoToArgb(Row(y)[x], uPlane[at], vPlane[at]);
    }
    // For example, x = 5 uses the pair starting at byte 8 of the row. YUY2 stores Y0 U Y1 V, and
    // UYVY stores U Y0 V Y1.
    const uint8_t *pair = Row(y) + (size_t)(x & ~1) * 2;
    if (format == D3DFMT_YUY2) return VideoToArgb(pair[(x & 1) * 2], pair[1], pair[3]);
    return VideoToArgb(pair[1 + (x & 1) * 2], pair[0], pair[2]);
}

namespace {

// Every top byte of the words is 0xFF; eight words a step on AVX2.
__attribute__((target("avx2"))) size_t TopBytesSetAvx2(const uint8_t *bits, size_t words, bool *set) {
    // ANDs together every full group of eight 32-bit words. The test is true only if every
    // 0xFF000000 bit survives. Returns how many words it covered and leaves the rest to the
    // caller.
    __m256i all = _mm256_set1_epi32(-1);
    size_t i = 0;
    for (; i + 8 <= words; i += 8) all = _mm256_and_si256(all, _mm256_loadu_si256((const __m256i *)(bits + i * 4)));
    const __m256i top = _mm256_set1_epi32((int)0xFF000000u);
    *set = _mm256_testc_si256(all, top) != 0;
    return i;
}

}  // namespace

// Returns true when every 32-bit word has a top byte of 0xFF; an empty range gives true. AVX2
// support is checked once, on the first call.
bool TopBytesSet(const uint8_t *bits, size_t words) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    uint64_t all = ~0ull;
    size_t i = 0;
    if (avx2) {
        bool set = true;
        i = TopBytesSetAvx2(bits, words, &set);
        if (!set) return false;
    }
    // Reads two words at a time through memcpy, so bits needs no alignment.
    for (; i + 2 <= words; i += 2) {
        uint64_t pair;
        memcpy(&pair, bits + i * 4, 8);
        all &= pair;
    }
    if (i < words) {
        uint32_t one;
        memcpy(&one, bits + i * 4, 4);
        // A lone last word fills the other half with ones so that half cannot fail the check.
        all &= 0xFFFFFFFF00000000ull | one;
    }
    return (all & 0xFF000000FF000000ull) == 0xFF000000FF000000ull;
}

// Writes the recorded depth fills into memory in the order they were recorded, later over earlier,
// then empties the list. It is const because readers call it, and it writes to the buffer through
// const_cast.
void Image::SettleDepth() const {
    const int n = depthFills;
    depthFills = 0;
    for (int i = 0; i < n; ++i) {
        const RECT &r = depthFill[i].rect;
        for (int y = r.top; y < r.bottom; ++y) {
            float *row = reinterpret_cast<float *>(const_cast<uint8_t *>(bits.data()) + (size_t)y * pitch);
            std::fill(row + r.left, row + r.right, depthFill[i].z);
        }
    }
}

// Carries out a deferred whole-image clear, padding included.
void Image::SettleClear() {
    if (!clearPending) return;
    clearPending = false;
    std::memset(bits.data(), 0, bits.size());
    NoteZeroedBytes(bits.size());
}

// Called before writing rect r. A pending clear is done in full unless r covers the whole image.
// Block images always settle in full, because their rows are block rows.
void Image::WillWrite(const RECT &r) {
    if (!clearPending) return;
    if (r.left > 0 || r.top > 0 || r.right < width || r.bottom < height || blockBytes) {
        SettleClear();
        return;
    }
    // Covered whole: only the rows' padding, which a lock shows, is cleared.
    clearPending = false;
    const size_t used = (size_t)width * bytes;
    // For example, a pitch of 240 with 100 two-byte pixels leaves 40 padding bytes per row.
    for (int y = 0; y < height; ++y) std::memset(Row(y) + used, 0, (size_t)pitch - used);
}

// Records a depth fill of r with z instead of writing it. The list is written out when it fills up
// or when depth is read.
void Image::FillDepthLater(const RECT &r, float z) {
    // A pending clear inside the new one is overwritten by it.
    int kept = 0;
    for (int i = 0; i < depthFills; ++i) {
        const RECT &p = depthFill[i].rect;
        if (!(r.left <= p.left && r.top <= p.top && r.right >= p.right && r.bottom >= p.bottom))
            depthFill[kept++] = depthFill[i];
    }
    // Compaction keeps the surviving fills in order, which matters where partial fills overlap.
    depthFills = kept;
    // When the list is full, every pending fill is written out first, which empties it.
    if (depthFills == kMostDepthFills) SettleDepth();
    depthFill[depthFills++] = DepthFill{r, z};
}

// Reads one pixel as ARGB8888 whatever the format. Coordinates are not checked.
uint32_t Image::ReadArgb(int x, int y) const {
    if (IsVideoFormat(format)) return ReadVideoArgb(x, y);
    if (depth) {
        SettleDepth();
        float z = reinterpret_cast<const float *>(Row(y))[x];
        // Depth reads as grey: z is clamped to 0–1 and scaled, so 0.5 reads as 0xFF808080.
        uint32_t v = (uint32_t)(z < 0 ? 0 : z > 1 ? 255 : (int)(z * 255.0f + 0.5f));
        return 0xFF000000u | v * 0x010101u;
    }
    if (blockBytes) {
        uint32_t block[16];
        // The whole 4x4 block containing the pixel is decoded to read one texel.
        DecodeDxtBlock(format, Row(y / 4) + (size_t)(x / 4) * blockBytes, block);
        return block[(y & 3) * 4 + (x & 3)];
    }
    return DecodePixel(format, Row(y) + (size_t)x * bytes);
}

void Image::WriteArgb(int x, int y, uint32_t argb) {
    // Block and depth images, and video formats through EncodePixel's default case, are left
    // unchanged.
    if (!blockBytes && !depth) EncodePixel(format, Row(y) + (size_t)x * bytes, argb);
}

// Converts the part of r that lies inside the image. out is laid out as a whole image, width words
// per row, and only the rect is written. Block formats write nothing here.
void Image::ToArgbArea(uint32_t *out, const RECT &r) const {
    const int left = std::max(0, (int)r.left), top = std::max(0, (int)r.top);
    const int right = std::min(width, (int)r.right), bottom = std::min(height, (int)r.bottom);
    if (left >= right || top >= bottom || blockBytes) return;
    // Fast path for two-byte formats that Narrow16Of provides, taken only when the pitch is even
    // so each row is read as whole 16-bit values.
    const Narrow16 *narrow = bytes == 2 && pitch % 2 == 0 ? Narrow16Of(format) : nullptr;
    for (int y = top; y < bottom; ++y) {
        uint32_t *dst = out + (size_t)y * width + left;
        const uint8_t *src = Row(y) + (size_t)left * bytes;
        const int n = right - left;
        if (format == D3DFMT_A8R8G8B8) {
            memcpy(dst, src, (size_t)n * 4);
        } else if (format == D3DFMT_X8R8G8B8) {
            memcpy(dst, src, (size_t)n * 4);
            // X8R8G8B8 is copied as is, then its alpha bytes are forced to 0xFF.
            SetTopBytes(dst, (size_t)n);
        } else if (narrow) {
            narrow->Widen(reinterpret_cast<const uint16_t *>(src), dst, n);
        } else {
            // All other formats, depth included, go through ReadArgb one pixel at a time.
            for (int x = left; x < right; ++x) dst[x - left] = ReadArgb(x, y);
        }
    }
}

// Sizes out to width * height before filling it.
void Image::ToArgb(std::vector<uint32_t> &out) const {
    out.resize((size_t)width * height);
    ToArgb(out.data());
}

// Writes the whole image as width-by-height ARGB8888 rows with no padding. For block formats each
// block is decoded once and clipped at the image edges.
void Image::ToArgb(uint32_t *out) const {
    if (blockBytes) {
        uint32_t block[16];
        for (int by = 0; by < (height + 3) / 4; ++by) {
            for (int bx = 0; bx < (width + 3) / 4; ++bx) {
                DecodeDxtBlock(format, Row(by) + (size_t)bx * blockBytes, block);
                for (int j = 0; j < 4; ++j) {
                    int y = by * 4 + j;
                    if (y >= height) break;
                    for (int i = 0; i < 4; ++i) {
                        // For example, a width of 6 gives 2 block columns, and the second column
                        // writes only the first two texels of each row.
                        int x = bx * 4 + i;
                        if (x < width) out[(size_t)y * width + x] = block[j * 4 + i];
                    }
                }
            }
        }
        return;
    }
    const Narrow16 *narrow = bytes == 2 && pitch % 2 == 0 ? Narrow16Of(format) : nullptr;
    for (int y = 0; y < height; ++y) {
        uint32_t *dst = out + (size_t)y * width;
        if (format == D3DFMT_A8R8G8B8) {
            memcpy(dst, Row(y), (size_t)width * 4);
        } else if (format == D3DFMT_X8R8G8B8) {
            memcpy(dst, Row(y), (size_t)width * 4);
            SetTopBytes(dst, (size_t)width);
        } else if (narrow) {
            narrow->Widen(reinterpret_cast<const uint16_t *>(Row(y)), dst, width);
        } else {
            for (int x = 0; x < width; ++x) dst[x] = ReadArgb(x, y);
        }
    }
}

}  // namespace d3d9
