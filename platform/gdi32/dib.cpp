// Device-independent bitmaps drawn on a window's context: the pixels go into a picture of
// the window's client area, which is handed to the host after every call.
#include "platform/gdi32/gdi32.h"
#include "platform/host/host.h"
#include "platform/out_of_memory.h"
#include "platform/testing.h"
#include "platform/user32/user32.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct CLIENTPICTURE {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // XRGB8888, top row first
};

struct DibState {
    std::mutex mu;
    std::map<HWND, CLIENTPICTURE> windows;
    int draws = 0;
};

DibState &S() {
    static DibState state;
    return state;
}

// A window's context is its handle with the low bit set; the screen's has no window.
HWND WindowOfDc(HDC dc) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(dc);
    if (!(value & 1) || value == 0x40001) return nullptr;
    HWND hwnd = reinterpret_cast<HWND>(value & ~static_cast<uintptr_t>(1));
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// One channel of a mask, widened to 8 bits.
struct CHANNEL {
    uint32_t mask;
    int shift, width;
    uint32_t Take(uint32_t v) const {
        if (!width) return 0;
        const uint32_t c = (v & mask) >> shift;
        return width >= 8 ? c >> (width - 8) : c * 255 / ((1u << width) - 1);
    }
};

CHANNEL MakeChannel(uint32_t mask) {
    CHANNEL c{mask, 0, 0};
    if (!mask) return c;
    while (!(mask & 1)) mask >>= 1, ++c.shift;
    while (mask & 1) mask >>= 1, ++c.width;
    return c;
}

// What the header says about the source rows.
struct SOURCE {
    const uint8_t *bits;
    int width, height;  // height > 0
    bool topDown;
    int bytes;          // per pixel
    size_t stride;
    CHANNEL r, g, b;

    const uint8_t *Row(int rowFromTop) const {
        return bits + (size_t)(topDown ? rowFromTop : height - 1 - rowFromTop) * stride;
    }

    uint32_t Pixel(int x, int rowFromTop) const {
        const uint8_t *p = Row(rowFromTop) + (size_t)x * bytes;
        uint32_t v = bytes == 2 ? (uint32_t)(p[0] | p[1] << 8)
                                : bytes == 3 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16)
                                             : (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24);
        return r.Take(v) << 16 | g.Take(v) << 8 | b.Take(v);
    }
};

bool ReadHeader(const void *bits, const BITMAPINFO *info, UINT colourUse, SOURCE *out) {
    if (!bits || !info || colourUse != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0) return false;
    const int bpp = h.biBitCount;
    uint32_t masks[3];
    if (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        std::memcpy(masks, reinterpret_cast<const uint8_t *>(info) + h.biSize, sizeof masks);
    } else if (h.biCompression == BI_RGB && bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (h.biCompression == BI_RGB && (bpp == 24 || bpp == 32)) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    } else {
        return false;
    }
    out->bits = static_cast<const uint8_t *>(bits);
    out->width = h.biWidth;
    out->topDown = h.biHeight < 0;
    out->height = out->topDown ? -h.biHeight : h.biHeight;
    out->bytes = bpp / 8;
    out->stride = (((size_t)h.biWidth * bpp + 31) / 32) * 4;
    out->r = MakeChannel(masks[0]);
    out->g = MakeChannel(masks[1]);
    out->b = MakeChannel(masks[2]);
    return true;
}

// A source row in the screen's own layout (32 bits, red, green and blue bytes) needs only its
// fourth byte cleared: 4 pixels at a time where the vector unit allows.
void CopyXrgbRow(const uint8_t *in, uint32_t *out, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + (size_t)x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_and_si128(v, mask));
    }
#endif
    for (; x < n; ++x) {
        uint32_t v;
        std::memcpy(&v, in + (size_t)x * 4, 4);
        out[x] = v & 0x00FFFFFFu;
    }
}

// Draws source (x, y-from-bottom, w, h) scaled onto the client rectangle (dx, dy, dw, dh),
// clipped to both, then shows the client picture. Returns the source lines used.
int DrawOnWindow(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const SOURCE &src) {
    HWND hwnd = WindowOfDc(dc);
    if (!hwnd || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;
    RECT client{};
    GetClientRect(hwnd, &client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    const int top = src.height - (sy + sh);  // the source rectangle's top row, counted from the top
    std::lock_guard<std::mutex> lock(S().mu);
    CLIENTPICTURE &pic = S().windows[hwnd];
    if (pic.width != cw || pic.height != ch) {
        // The size is taken once its pixels are had: memory that runs out leaves the old picture.
        const int width = cw > 0 ? cw : 0, height = ch > 0 ? ch : 0;
        pic.pixels.assign((size_t)width * height, 0);
        pic.width = width;
        pic.height = height;
    }
    // Source columns grow with x, so the x that stay inside both the client area and the source
    // are one run [xBegin, xEnd); each one's column is found once for all rows.
    auto column = [&](int x) { return sx + (int)((int64_t)x * sw / dw); };
    auto inside = [&](int x) {
        const int tx = dx + x, c = column(x);
        return tx >= 0 && tx < pic.width && c >= 0 && c < src.width;
    };
    int xBegin = 0, xEnd = dw;
    while (xBegin < xEnd && !inside(xBegin)) ++xBegin;
    while (xEnd > xBegin && !inside(xEnd - 1)) --xEnd;
    const int n = xEnd - xBegin;
    std::vector<int> columns((size_t)n);
    for (int x = xBegin; x < xEnd; ++x) columns[(size_t)(x - xBegin)] = column(x);
    const bool xrgb = src.bytes == 4 && src.r.mask == 0xFF0000 && src.g.mask == 0xFF00 && src.b.mask == 0xFF;
    const uint32_t *previous = nullptr;
    int previousRow = -1;
    for (int y = 0; y < dh && n > 0; ++y) {
        const int ty = dy + y;
        const int row = top + (int)((int64_t)y * sh / dh);
        if (ty < 0 || ty >= pic.height || row < 0 || row >= src.height) continue;
        uint32_t *out = pic.pixels.data() + (size_t)ty * pic.width + dx + xBegin;
        if (row == previousRow) {
            // A stretched source row shown again.
            std::memcpy(out, previous, (size_t)n * 4);
            continue;
        }
        if (xrgb && sw == dw) {
            CopyXrgbRow(src.Row(row) + (size_t)columns[0] * 4, out, n);
        } else if (xrgb) {
            const uint8_t *line = src.Row(row);
            for (int i = 0; i < n; ++i) {
                uint32_t v;
                std::memcpy(&v, line + (size_t)columns[(size_t)i] * 4, 4);
                out[i] = v & 0x00FFFFFFu;
            }
        } else {
            for (int i = 0; i < n; ++i) out[i] = src.Pixel(columns[(size_t)i], row);
        }
        previous = out;
        previousRow = row;
    }
    ++S().draws;
    // Shown under the lock: the picture is handed over without a copy.
    if (pic.width > 0 && pic.height > 0)
        host::Current().PresentFrame(reinterpret_cast<uintptr_t>(hwnd), pic.pixels.data(), pic.width, pic.height,
                                     pic.width * 4, nullptr);
    return sh;
}

}  // namespace

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void *bits, const BITMAPINFO *info, UINT colourUse) {
    return FailedAllocationAs<int>(0, [&]() -> int {
        SOURCE src;
        if (!ReadHeader(bits, info, colourUse, &src)) return 0;
        // Only whole images are passed: the bits hold every scan line.
        if (startScan != 0 || lines < (UINT)src.height) return 0;
        return DrawOnWindow(dc, xDest, yDest, (int)width, (int)height, xSrc, ySrc, (int)width, (int)height, src);
    });
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void *bits, const BITMAPINFO *info, UINT colourUse, DWORD rop) {
    return FailedAllocationAs<int>(0, [&]() -> int {
        SOURCE src;
        if (rop != SRCCOPY || !ReadHeader(bits, info, colourUse, &src)) return 0;
        return DrawOnWindow(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, src);
    });
}

std::vector<uint32_t> PlatformTestWindowPicture(HWND hwnd, int *width, int *height) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto it = S().windows.find(hwnd);
    if (it == S().windows.end()) {
        if (width) *width = 0;
        if (height) *height = 0;
        return {};
    }
    if (width) *width = it->second.width;
    if (height) *height = it->second.height;
    return it->second.pixels;
}

int PlatformTestDibDrawCount() {
    std::lock_guard<std::mutex> lock(S().mu);
    return S().draws;
}

void PlatformTestResetDibs() {
    std::lock_guard<std::mutex> lock(S().mu);
    S().windows.clear();
    S().draws = 0;
}
