// Surfaces: locking with padded pitches, fills, copies and stretches, read-back,
// block-compressed textures.
#include "tests/platform/d3d9/d3d9_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using Surfaces = D3D9Test;

TEST_F(Surfaces, LockedPitchIsPaddedAndRectsOffsetTheBits) {
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    textures.push_back(t);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), D3D_OK);
    EXPECT_GT(whole.Pitch, 8 * 2);
    EXPECT_EQ(t->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    RECT r{2, 1, 4, 3};
    ASSERT_EQ(t->LockRect(0, &part, &r, 0), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t *>(part.pBits), static_cast<uint8_t *>(whole.pBits) + whole.Pitch + 4);
    *static_cast<uint16_t *>(part.pBits) = 0xF800;  // red at (2, 1)
    t->UnlockRect(0);
    IDirect3DSurface9 *level = nullptr;
    t->GetSurfaceLevel(0, &level);
    EXPECT_EQ(D3D9TestReadPixel(level, 2, 1), 0xFFFF0000u);
    level->Release();
    RECT outside{6, 0, 9, 1};
    EXPECT_EQ(t->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    // Default-pool textures are not lockable; render targets only when asked for.
    IDirect3DTexture9 *drawable = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &drawable, nullptr),
              D3D_OK);
    textures.push_back(drawable);
    EXPECT_EQ(drawable->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(Surfaces, ColorFillClearAndClearRespectTheViewport) {
    dev->EndScene();
    IDirect3DSurface9 *rt = nullptr;
    ASSERT_EQ(dev->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
    RECT r{1, 1, 3, 2};
    ASSERT_EQ(dev->ColorFill(rt, &r, 0x80112233u), D3D_OK);
    EXPECT_EQ(D3D9TestReadPixel(rt, 1, 1), 0x80112233u);
    EXPECT_EQ(D3D9TestReadPixel(rt, 3, 1), 0u);
    RECT bad{0, 0, 9, 1};
    EXPECT_EQ(dev->ColorFill(rt, &bad, 0), D3DERR_INVALIDCALL);
    D3DVIEWPORT9 vp{4, 4, 2, 2, 0, 1};
    ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFu);
    EXPECT_EQ(Pixel(3, 4), 0u);
    EXPECT_EQ(Pixel(6, 5), 0u);
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // no depth surface
    rt->Release();
    dev->BeginScene();
}

// Fills store many pixels at a time: every pixel of the rectangle gets the colour's bytes, whatever
// its start and width, and nothing beside it changes, in every pixel size.
TEST_F(Surfaces, FillsWriteEveryPixelOfTheirRectangleAndNoOther) {
    dev->EndScene();
    const D3DFORMAT formats[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
    const RECT rects[] = {{0, 0, 37, 9}, {0, 2, 37, 5}, {1, 1, 2, 8},  {3, 0, 36, 9},
                          {5, 4, 22, 5}, {2, 3, 11, 7}, {0, 0, 64, 9}, {17, 8, 64, 9}};
    for (const D3DFORMAT format : formats)
        for (const int width : {37, 64})
            for (const RECT &wanted : rects) {
                RECT r = wanted;
                r.right = std::min<LONG>(r.right, width);
                SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width << ", rect " << r.left
                                                << "," << r.top << "," << r.right << "," << r.bottom);
                IDirect3DSurface9 *rt = nullptr;
                ASSERT_EQ(dev->CreateRenderTarget(width, 9, format, D3DMULTISAMPLE_NONE, 0, TRUE, &rt, nullptr),
                          D3D_OK);
                // The colour's bytes as one pixel takes them, then the surface under another colour.
                const RECT one{0, 0, 1, 1};
                ASSERT_EQ(dev->ColorFill(rt, &one, 0x80C08040u), D3D_OK);
                D3DLOCKED_RECT lr;
                ASSERT_EQ(rt->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
                const int bytes = format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ? 2 : 4;
                uint8_t colour[4], under[4];
                std::memcpy(colour, lr.pBits, (size_t)bytes);
                rt->UnlockRect();
                ASSERT_EQ(dev->ColorFill(rt, nullptr, 0x00123456u), D3D_OK);
                ASSERT_EQ(rt->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
                std::memcpy(under, lr.pBits, (size_t)bytes);
                rt->UnlockRect();
                ASSERT_NE(std::memcmp(colour, under, (size_t)bytes), 0);
                ASSERT_EQ(dev->ColorFill(rt, &r, 0x80C08040u), D3D_OK);
                ASSERT_EQ(rt->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
                int wrong = 0;
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < width; ++x) {
                        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                        const uint8_t *p =
                            static_cast<const uint8_t *>(lr.pBits) + (size_t)y * lr.Pitch + (size_t)x * bytes;
                        wrong += std::memcmp(p, inside ? colour : under, (size_t)bytes) != 0;
                    }
                rt->UnlockRect();
                EXPECT_EQ(wrong, 0);
                rt->Release();
            }
    dev->BeginScene();
}

TEST_F(Surfaces, StretchRectCopiesStretchesAndRefuses) {
    dev->EndScene();
    IDirect3DSurface9 *rt = nullptr, *sub = nullptr;
    ASSERT_EQ(dev->CreateRenderTarget(4, 2, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
    ASSERT_EQ(dev->CreateRenderTarget(8, 4, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, FALSE, &sub, nullptr), D3D_OK);
    for (int x = 0; x < 4; ++x) {
        RECT px{x, 0, x + 1, 2};
        dev->ColorFill(rt, &px, D3DCOLOR_XRGB(x * 80, 0, 0));
    }
    // Point stretch 4x2 -> 8x4: each source pixel doubles.
    ASSERT_EQ(dev->StretchRect(rt, nullptr, sub, nullptr, D3DTEXF_NONE), D3D_OK);
    for (int x = 0; x < 8; ++x) {
        uint32_t expected = (x / 2) * 80;
        int narrowed = (int)((expected * 31 + 127) / 255);
        EXPECT_EQ(D3D9TestReadPixel(sub, x, 3) >> 16 & 255, (uint32_t)((narrowed << 3) | (narrowed >> 2))) << x;
    }
    // Linear 4 -> 8: pixel 1 samples 0.25 between source 0 and 1.
    RECT wide{0, 0, 8, 2};
    ASSERT_EQ(dev->StretchRect(rt, nullptr, back, &wide, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(Pixel(1, 0) >> 16, (uint32_t)((80 * 64 + 128) >> 8));
    // Same size copies keep pixels exactly; overlapping self-copies are refused.
    RECT from{0, 0, 2, 2}, to{10, 10, 12, 12};
    ASSERT_EQ(dev->StretchRect(rt, &from, back, &to, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(Pixel(11, 11), 80u << 16);
    RECT overlap{11, 11, 13, 13};
    EXPECT_EQ(dev->StretchRect(back, &to, back, &overlap, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // System-memory surfaces are no StretchRect source.
    IDirect3DSurface9 *sys = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 2, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    EXPECT_EQ(dev->StretchRect(sys, nullptr, rt, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // Read-back of the render target into it.
    ASSERT_EQ(dev->GetRenderTargetData(rt, sys), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + lr.Pitch)[3] & 0xFFFFFF, 240u << 16);
    sys->UnlockRect();
    EXPECT_EQ(dev->GetRenderTargetData(sub, sys), D3DERR_INVALIDCALL);  // size and format differ
    sys->Release();
    sub->Release();
    rt->Release();
    dev->BeginScene();
}

// A released render target's or plain surface's memory serves the next of its size, which still
// reads as zeros (its rows' padding too) wherever it is read before it is written, however it is
// first touched; a copy that covers it whole writes no zeros first (and reads the source in
// place, its padding what lies beside the rectangle there).
TEST_F(Surfaces, ReusedSurfaceMemoryReadsAsZerosUntilWritten) {
    dev->EndScene();
    constexpr UINT w = 20, h = 6;
    IDirect3DSurface9 *rt = nullptr, *sys = nullptr;
    auto make = [&] {
        ASSERT_EQ(dev->CreateRenderTarget(w, h, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
        ASSERT_EQ(dev->CreateOffscreenPlainSurface(w, h, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    };
    auto release = [&] {
        rt->Release();
        sys->Release();
    };
    // Every byte of the system surface, padding and all, through a lock; `expected` per pixel.
    auto expectSystemBytes = [&](const char *name, const std::function<uint32_t(int, int)> &expected,
                                 bool zeroPadding = true) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < h; ++y) {
            const uint8_t *row = static_cast<const uint8_t *>(lr.pBits) + (size_t)y * lr.Pitch;
            for (UINT x = 0; x < w; ++x) {
                uint32_t v;
                memcpy(&v, row + x * 4, 4);
                EXPECT_EQ(v & 0xFFFFFF, expected((int)x, (int)y)) << name << " " << x << "," << y;
            }
            for (int b = (int)w * 4; zeroPadding && b < lr.Pitch; ++b)
                EXPECT_EQ(row[b], 0) << name << " padding " << b << "," << y;
        }
        sys->UnlockRect();
    };
    // Memory of that size with other bytes in it, every one.
    auto leaveDirtyMemory = [&] {
        make();
        ASSERT_EQ(dev->ColorFill(rt, nullptr, 0xFFABCDEFu), D3D_OK);
        ASSERT_EQ(dev->GetRenderTargetData(rt, sys), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(sys->LockRect(&lr, nullptr, 0), D3D_OK);
        memset(lr.pBits, 0x5A, (size_t)lr.Pitch * h);
        sys->UnlockRect();
        release();
        D3D9TestTakeSurfaceMemory();
    };

    leaveDirtyMemory();
    make();
    expectSystemBytes("locked first", [](int, int) { return 0u; });
    release();

    ASSERT_EQ(dev->ColorFill(back, nullptr, 0xFF00FF00u), D3D_OK);
    struct Case {
        const char *name;
        std::function<void()> touch;
        RECT written;
        uint32_t colour;
    } cases[] = {
        {"read at once", [] {}, RECT{}, 0},
        {"partly filled",
         [&] {
             RECT r{2, 1, 5, 3};
             ASSERT_EQ(dev->ColorFill(rt, &r, 0xFFFF0000u), D3D_OK);
         },
         RECT{2, 1, 5, 3}, 0xFF0000},
        {"partly copied",
         [&] {
             RECT from{0, 0, 3, 2}, to{4, 2, 7, 4};
             ASSERT_EQ(dev->StretchRect(back, &from, rt, &to, D3DTEXF_NONE), D3D_OK);
         },
         RECT{4, 2, 7, 4}, 0x00FF00},
        {"cleared in part as the render target",
         [&] {
             ASSERT_EQ(dev->SetRenderTarget(0, rt), D3D_OK);
             D3DVIEWPORT9 vp{1, 1, 3, 2, 0, 1};
             ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
             ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
             ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
         },
         RECT{1, 1, 4, 3}, 0x0000FF},
    };
    for (const Case &c : cases) {
        leaveDirtyMemory();
        make();
        c.touch();
        ASSERT_EQ(dev->GetRenderTargetData(rt, sys), D3D_OK);
        expectSystemBytes(c.name, [&](int x, int y) {
            return x >= c.written.left && x < c.written.right && y >= c.written.top && y < c.written.bottom ? c.colour
                                                                                                            : 0u;
        });
        release();
        const D3D9TestSurfaceMemory memory = D3D9TestTakeSurfaceMemory();
        EXPECT_EQ(memory.allocated, 0) << c.name;
        EXPECT_EQ(memory.reused, 2) << c.name;
    }

    // Covered whole by a copy, then read back whole: no byte is written as zero first.
    leaveDirtyMemory();
    make();
    RECT from{0, 0, (LONG)w, (LONG)h};
    ASSERT_EQ(dev->StretchRect(back, &from, rt, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(dev->GetRenderTargetData(rt, sys), D3D_OK);
    expectSystemBytes(
        "copied whole", [](int, int) { return 0x00FF00u; }, false);
    const D3D9TestSurfaceMemory copied = D3D9TestTakeSurfaceMemory();
    EXPECT_EQ(copied.zeroedBytes, 0);
    EXPECT_EQ(copied.copiedBytes, 0);
    release();
    dev->BeginScene();
}

// A same-size copy over a whole render target or system-memory surface reads its source in place
// until one side is written: whichever is written first, by whatever call, every surface still
// reads as if each copy had been made at once, and so do read-only locks held meanwhile.
TEST_F(Surfaces, LateCopiesReadAsCopiesMadeAtOnceWhateverIsWrittenFirst) {
    dev->EndScene();
    constexpr int sw = 32, sh = 8, w = 8, h = 4, cx = 4, cy = 2;
    constexpr uint32_t kNew = 0x00C0FFEEu;
    auto pattern = [](int x, int y) { return (uint32_t)(x * 7 << 16 | y * 29 << 8 | 0x55); };
    IDirect3DSurface9 *src = nullptr, *rt = nullptr, *sys = nullptr, *other = nullptr;
    auto fill = [](IDirect3DSurface9 *s, int width, int height, const std::function<uint32_t(int, int)> &fn) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t v = 0xFF000000u | fn(x, y);
                memcpy(static_cast<uint8_t *>(lr.pBits) + (size_t)y * lr.Pitch + x * 4, &v, 4);
            }
        ASSERT_EQ(s->UnlockRect(), D3D_OK);
    };
    // What a read-only lock of `s` shows.
    auto lockedPixel = [](const D3DLOCKED_RECT &lr, int x, int y) {
        uint32_t v;
        memcpy(&v, static_cast<const uint8_t *>(lr.pBits) + (size_t)y * lr.Pitch + x * 4, 4);
        return v & 0xFFFFFF;
    };
    auto expectPixels = [](IDirect3DSurface9 *s, int width, int height, const std::function<uint32_t(int, int)> &fn,
                           const std::string &what) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(D3D9TestReadPixel(s, x, y) & 0xFFFFFF, fn(x, y)) << what << " " << x << "," << y;
    };
    auto drawInto = [&](IDirect3DSurface9 *target, float width, float height) {
        ASSERT_EQ(dev->SetRenderTarget(0, target), D3D_OK);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        ASSERT_EQ(ColourQuad(0, 0, width, height, 0xFF000000u | kNew), D3D_OK);
        ASSERT_EQ(dev->EndScene(), D3D_OK);
        ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
    };
    enum Written { kNone = 0, kSource = 1, kTarget = 2, kSystem = 4 };
    struct Case {
        const char *name;
        std::function<void()> write;
        int written;  // which surfaces now read kNew
        int released;
    } cases[] = {
        {"source filled", [&] { ASSERT_EQ(dev->ColorFill(src, nullptr, kNew), D3D_OK); }, kSource, kNone},
        {"source cleared as the target",
         [&] {
             ASSERT_EQ(dev->SetRenderTarget(0, src), D3D_OK);
             ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, kNew, 1.0f, 0), D3D_OK);
             ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
         },
         kSource, kNone},
        {"source drawn into", [&] { drawInto(src, sw, sh); }, kSource, kNone},
        {"source locked and written", [&] { fill(src, sw, sh, [](int, int) { return kNew; }); }, kSource, kNone},
        {"source copied over", [&] { ASSERT_EQ(dev->StretchRect(other, nullptr, src, nullptr, D3DTEXF_NONE), D3D_OK); },
         kSource, kNone},
        {"render target filled", [&] { ASSERT_EQ(dev->ColorFill(rt, nullptr, kNew), D3D_OK); }, kTarget, kNone},
        {"render target drawn into", [&] { drawInto(rt, w, h); }, kTarget, kNone},
        {"system surface locked and written", [&] { fill(sys, w, h, [](int, int) { return kNew; }); }, kSystem, kNone},
        {"system surface read back anew",
         [&] {
             RECT part{0, 0, w, h};
             ASSERT_EQ(dev->StretchRect(other, &part, rt, nullptr, D3DTEXF_NONE), D3D_OK);
             ASSERT_EQ(dev->GetRenderTargetData(rt, sys), D3D_OK);
         },
         kTarget | kSystem, kNone},
        {"source released", [&] { src->Release(); }, kNone, kSource},
        {"render target released", [&] { rt->Release(); }, kNone, kTarget},
        {"source filled while the system surface is locked to read",
         [&] {
             D3DLOCKED_RECT lr;
             ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
             ASSERT_EQ(dev->ColorFill(src, nullptr, kNew), D3D_OK);
             for (int y = 0; y < h; ++y)
                 for (int x = 0; x < w; ++x) ASSERT_EQ(lockedPixel(lr, x, y), pattern(x + cx, y + cy)) << x << "," << y;
             ASSERT_EQ(sys->UnlockRect(), D3D_OK);
         },
         kSource, kNone},
    };
    auto make = [&] {
        ASSERT_EQ(dev->CreateRenderTarget(sw, sh, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &src, nullptr),
                  D3D_OK);
        ASSERT_EQ(dev->CreateRenderTarget(sw, sh, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &other, nullptr),
                  D3D_OK);
        ASSERT_EQ(dev->CreateRenderTarget(w, h, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &rt, nullptr), D3D_OK);
        ASSERT_EQ(dev->CreateOffscreenPlainSurface(w, h, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
        fill(src, sw, sh, pattern);
        fill(other, sw, sh, [](int, int) { return kNew; });
        RECT from{cx, cy, cx + w, cy + h};
        ASSERT_EQ(dev->StretchRect(src, &from, rt, nullptr, D3DTEXF_NONE), D3D_OK);
        ASSERT_EQ(dev->GetRenderTargetData(rt, sys), D3D_OK);
    };
    using PixelFn = std::function<uint32_t(int, int)>;
    const PixelFn copied = [&](int x, int y) { return pattern(x + cx, y + cy); };
    const PixelFn fresh = [](int, int) { return kNew; };
    for (const Case &c : cases) {
        make();
        D3D9TestTakeSurfaceMemory();
        c.write();
        if (!(c.released & kSource)) expectPixels(src, sw, sh, c.written & kSource ? fresh : PixelFn(pattern), c.name);
        if (!(c.released & kTarget)) expectPixels(rt, w, h, (c.written & kTarget) ? fresh : copied, c.name);
        expectPixels(sys, w, h, (c.written & kSystem) ? fresh : copied, c.name);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(lockedPixel(lr, x, y), (c.written & kSystem) ? kNew : copied(x, y)) << c.name;
        sys->UnlockRect();
        // Nothing is copied while nothing is written and the source lives.
        if (c.written == kNone && !(c.released & kSource)) {
            EXPECT_EQ(D3D9TestTakeSurfaceMemory().copiedBytes, 0) << c.name;
        }
        if (!(c.released & kSource)) src->Release();
        if (!(c.released & kTarget)) rt->Release();
        sys->Release();
        other->Release();
    }

    // Both locked to read, the source written: the source's lock shows the write, the copy's does not,
    // whichever was locked first.
    for (bool sourceFirst : {true, false}) {
        make();
        D3DLOCKED_RECT a, b;
        if (sourceFirst) { ASSERT_EQ(src->LockRect(&a, nullptr, D3DLOCK_READONLY), D3D_OK); }
        ASSERT_EQ(sys->LockRect(&b, nullptr, D3DLOCK_READONLY), D3D_OK);
        if (!sourceFirst) { ASSERT_EQ(src->LockRect(&a, nullptr, D3DLOCK_READONLY), D3D_OK); }
        ASSERT_EQ(dev->ColorFill(src, nullptr, kNew), D3D_OK);
        EXPECT_EQ(lockedPixel(a, cx + 1, cy + 1), kNew) << sourceFirst;
        EXPECT_EQ(lockedPixel(b, 1, 1), copied(1, 1)) << sourceFirst;
        src->UnlockRect();
        sys->UnlockRect();
        expectPixels(sys, w, h, copied, "after both locks");
        src->Release();
        rt->Release();
        sys->Release();
        other->Release();
    }
    dev->BeginScene();
}

TEST_F(Surfaces, UpdateSurfaceFillsADrawableTexture) {
    dev->EndScene();
    IDirect3DSurface9 *staging = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(staging->LockRect(&lr, nullptr, D3DLOCK_DISCARD), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch)[x] =
                0xFF000000u | (y * 4 + x);
    staging->UnlockRect();
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr),
              D3D_OK);
    textures.push_back(t);
    IDirect3DSurface9 *level = nullptr;
    t->GetSurfaceLevel(0, &level);
    RECT src{1, 1, 3, 3};
    POINT at{5, 6};
    ASSERT_EQ(dev->UpdateSurface(staging, &src, level, &at), D3D_OK);
    EXPECT_EQ(D3D9TestReadPixel(level, 5, 6), 0xFF000005u);
    EXPECT_EQ(D3D9TestReadPixel(level, 6, 7), 0xFF00000Au);
    POINT tooFar{7, 7};
    EXPECT_EQ(dev->UpdateSurface(staging, &src, level, &tooFar), D3DERR_INVALIDCALL);
    // Video formats are refused, so movies take their RGB path.
    IDirect3DSurface9 *yuv = nullptr;
    EXPECT_EQ(dev->CreateOffscreenPlainSurface(16, 16, D3DFMT_YV12, D3DPOOL_DEFAULT, &yuv, nullptr),
              D3DERR_INVALIDCALL);
    level->Release();
    staging->Release();
    dev->BeginScene();
}

// A drawable X8R8G8B8 texture is drawn from its own pixels: its unused top bytes read as opaque
// whatever they hold, after a whole update with them set and after a later part without, and
// after a fill of a part over top bytes that were not set.
TEST_F(Surfaces, DrawableX8TextureReadsOpaqueWhateverItsTopBytesHold) {
    dev->EndScene();
    IDirect3DSurface9 *staging = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
    auto fill = [&](uint32_t top) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(staging->LockRect(&lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch)[x] =
                    top | (uint32_t)(0x40 + x * 32) << 16 | (uint32_t)(0x20 + y * 40) << 8 | 0x99u;
        staging->UnlockRect();
    };
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr),
              D3D_OK);
    textures.push_back(t);
    IDirect3DSurface9 *level = nullptr;
    t->GetSurfaceLevel(0, &level);
    dev->BeginScene();
    SetupTexturedStage(t);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The pixels drawn that are not the pattern's (or the colour filled over `filled`).
    auto drawnOpaque = [&](RECT filled = RECT{}, uint32_t colour = 0) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        EXPECT_EQ(Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFFu), D3D_OK);
        int wrong = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool in = x >= filled.left && x < filled.right && y >= filled.top && y < filled.bottom;
                wrong += Pixel(x, y) !=
                         (in ? colour : (uint32_t)(0x40 + x * 32) << 16 | (uint32_t)(0x20 + y * 40) << 8 | 0x99u);
            }
        return wrong;
    };
    const uint32_t tops[] = {0x00000000u, 0xFF000000u};
    for (uint32_t top : tops) {
        SCOPED_TRACE(top);
        dev->EndScene();
        fill(top);
        ASSERT_EQ(dev->UpdateSurface(staging, nullptr, level, nullptr), D3D_OK);
        dev->BeginScene();
        EXPECT_EQ(drawnOpaque(), 0);
    }
    // One pixel without its top byte over a texture whose top bytes were all set.
    dev->EndScene();
    fill(0);
    RECT one{1, 2, 2, 3};
    POINT at{1, 2};
    ASSERT_EQ(dev->UpdateSurface(staging, &one, level, &at), D3D_OK);
    dev->BeginScene();
    EXPECT_EQ(drawnOpaque(), 0);
    // A colour filled over a part of a texture whose top bytes are not all set.
    dev->EndScene();
    ASSERT_EQ(dev->UpdateSurface(staging, nullptr, level, nullptr), D3D_OK);
    RECT part{0, 0, 2, 2};
    ASSERT_EQ(dev->ColorFill(level, &part, 0x00123456u), D3D_OK);
    dev->BeginScene();
    EXPECT_EQ(drawnOpaque(part, 0x123456u), 0);
    level->Release();
    staging->Release();
}

TEST_F(Surfaces, DxtBlocksDecodeWhenSampled) {
    // One DXT1 block: colours red (0xF800) and blue (0x001F), c0 > c1, so four colours;
    // indices row 0: 0 1 2 3.
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    textures.push_back(t);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    memcpy(lr.pBits, block, 8);
    t->UnlockRect(0);
    SetupTexturedStage(t);
    ASSERT_EQ(Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(1, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(2, 0), (uint32_t)((2 * 255 + 0) / 3) << 16 | (uint32_t)(255 / 3));
    EXPECT_EQ(Pixel(3, 0), (uint32_t)(255 / 3) << 16 | (uint32_t)((2 * 255) / 3));
    EXPECT_EQ(Pixel(0, 1), 0xFF0000u);  // index 0 for the other rows
}

// A 16-bit texture is drawn from an ARGB copy of its texels: PreLoad makes the copy at once,
// so that its first draw decodes nothing; without it the first draw makes it, once.
TEST_F(Surfaces, PreLoadDecodesSixteenBitTexelsBeforeTheirFirstDraw) {
    auto halves = [](int x, int) { return x < 16 ? 0xFFFF0000u : 0xFF0000FFu; };
    IDirect3DTexture9 *loaded = MakeTexture(32, 32, halves, D3DFMT_A1R5G5B5);
    IDirect3DTexture9 *plain = MakeTexture(32, 32, halves, D3DFMT_A1R5G5B5);
    EXPECT_EQ(D3D9TestDecodedTexels(), 0);
    loaded->PreLoad();
    EXPECT_EQ(D3D9TestDecodedTexels(), 32 * 32);
    SetupTexturedStage(loaded);
    ASSERT_EQ(Quad(0, 0, 32, 32, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(D3D9TestDecodedTexels(), 32 * 32);
    EXPECT_EQ(Pixel(3, 3), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 3), 0x0000FFu);
    SetupTexturedStage(plain);
    ASSERT_EQ(Quad(32, 0, 64, 32, 0xFFFFFFFFu), D3D_OK);
    ASSERT_EQ(Quad(32, 0, 64, 32, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(D3D9TestDecodedTexels(), 2 * 32 * 32);
    EXPECT_EQ(Pixel(35, 3), 0xFF0000u);
    // Written again, the preloaded one is decoded again at its next draw or preload.
    D3DLOCKED_RECT lr;
    ASSERT_EQ(loaded->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const uint16_t green = 0x8000 | 31 << 5;
    memcpy(lr.pBits, &green, 2);
    ASSERT_EQ(loaded->UnlockRect(0), D3D_OK);
    loaded->PreLoad();
    EXPECT_EQ(D3D9TestDecodedTexels(), 3 * 32 * 32);
    SetupTexturedStage(loaded);
    ASSERT_EQ(Quad(0, 0, 32, 32, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(D3D9TestDecodedTexels(), 3 * 32 * 32);
}

// A draw decodes the rows it samples, in bands of 16: a sprite drawn from one part of a sheet
// leaves the rest of it undecoded (and out of memory), and near an edge, where a wrapping
// address reaches the other end, that end's band comes too. Whatever the part, the filter and
// the addressing, the pixels are those of the sheet decoded whole.
TEST_F(Surfaces, ADrawDecodesTheRowsItSamples) {
    struct Case {
        const char *what;
        float v0, v1;
        DWORD filter, address;
        long long decoded;  // texels of the 32 x 128 sheet's first draw
    } cases[] = {
        {"the middle, point", 0.5f, 0.625f, D3DTEXF_POINT, D3DTADDRESS_CLAMP, 3 * 16 * 32},
        {"the top, wrapping", 0.0f, 0.1f, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 2 * 16 * 32},
        {"the bottom, wrapping", 0.9f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 2 * 16 * 32},
        {"a few rows magnified", 0.3f, 0.32f, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 16 * 32},
        {"beyond the sheet", -0.2f, 0.3f, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 128 * 32},
    };
    int seed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++seed;
        auto pattern = [seed](int x, int y) {
            return 0xFF000000u | (uint32_t)((x * 8 + seed * 40) & 255) << 16 | (uint32_t)((y * 2 + seed) & 255) << 8 |
                   (uint32_t)(y * 7 & 255);
        };
        IDirect3DTexture9 *sheet = MakeTexture(32, 128, pattern, D3DFMT_A1R5G5B5);
        IDirect3DTexture9 *whole = MakeTexture(32, 128, pattern, D3DFMT_A1R5G5B5);
        whole->PreLoad();
        std::vector<uint32_t> want, got;
        for (IDirect3DTexture9 *t : {whole, sheet}) {
            dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            SetupTexturedStage(t);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
            dev->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
            const long long before = D3D9TestDecodedTexels();
            ASSERT_EQ(Quad(0, 0, 32, 40, 0xFFFFFFFFu, 0, c.v0, 1, c.v1), D3D_OK);
            if (t == sheet) { EXPECT_EQ(D3D9TestDecodedTexels() - before, c.decoded); }
            std::vector<uint32_t> &pixels = t == whole ? want : got;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 32; ++x) pixels.push_back(Pixel(x, y));
        }
        EXPECT_EQ(got, want);
    }
}

// A draw decodes the columns it samples too: a band's decoded columns grow as other parts are
// drawn, a wrapping address near the left or right edge takes the whole width, and a screen
// capture in the corner of a larger texture (a 320 x 240 graph's 512 x 256 texture) decodes
// its corner. The pixels are those of the texture decoded whole.
TEST_F(Surfaces, ADrawDecodesTheColumnsItSamples) {
    auto pattern = [](int x, int y) {
        return 0xFF000000u | (uint32_t)(x * 3 & 255) << 16 | (uint32_t)(y * 5 & 255) << 8 | (uint32_t)((x + y) & 255);
    };
    struct Step {
        const char *what;
        int width, height;
        float u0, u1, v1;
        DWORD address;
        long long decoded;
    } steps[] = {
        {"a quarter of the sheet", 128, 64, 0.25f, 0.5f, 1.0f, D3DTADDRESS_CLAMP, 64 * 36},
        {"the next quarter", 128, 64, 0.5f, 0.75f, 1.0f, D3DTADDRESS_CLAMP, 64 * 32},
        {"the right edge, wrapping", 128, 64, 0.9f, 1.0f, 1.0f, D3DTADDRESS_WRAP, 64 * 60},
        {"the whole sheet", 128, 64, 0.0f, 1.0f, 1.0f, D3DTADDRESS_CLAMP, 0},
        {"a capture's corner", 512, 256, 0.0f, 0.625f, 0.9375f, D3DTADDRESS_CLAMP, 256 * 322},
    };
    IDirect3DTexture9 *sheet = nullptr, *whole = nullptr;
    for (const Step &c : steps) {
        SCOPED_TRACE(c.what);
        if (!sheet || c.width != 128) {
            sheet = MakeTexture(c.width, c.height, pattern, D3DFMT_R5G6B5);
            whole = MakeTexture(c.width, c.height, pattern, D3DFMT_R5G6B5);
            whole->PreLoad();
        }
        std::vector<uint32_t> want, got;
        for (IDirect3DTexture9 *t : {whole, sheet}) {
            dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            SetupTexturedStage(t);
            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
            const long long before = D3D9TestDecodedTexels();
            ASSERT_EQ(Quad(0, 0, 64, 48, 0xFFFFFFFFu, c.u0, 0, c.u1, c.v1), D3D_OK);
            if (t == sheet) { EXPECT_EQ(D3D9TestDecodedTexels() - before, c.decoded); }
            std::vector<uint32_t> &pixels = t == whole ? want : got;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) pixels.push_back(Pixel(x, y));
        }
        EXPECT_EQ(got, want);
    }
}

// A texture's first draw decodes its rows into pages written ahead of it (a fresh page costs a
// trap and a clear at its first write), and rows decoded later, in bands beside ones decoded
// before whose pages they share, leave those bands' texels as they were.
// Bands decoded in turn, each beside others decoded before, give the pixels of the texture
// decoded whole.
TEST_F(Surfaces, BandsDecodedBesideEarlierOnesGiveTheWholeDecodesPixels) {
    auto pattern = [](int x, int y) {
        return 0xFF000000u | (uint32_t)(x * 5 & 255) << 16 | (uint32_t)(y * 3 & 255) << 8 | (uint32_t)((x ^ y) & 255);
    };
    // 96 texels wide: a band of 16 rows is a page and a half.
    IDirect3DTexture9 *sheet = MakeTexture(96, 128, pattern, D3DFMT_A1R5G5B5);
    IDirect3DTexture9 *whole = MakeTexture(96, 128, pattern, D3DFMT_A1R5G5B5);
    whole->PreLoad();
    const float parts[][2] = {{0.5f, 0.6f}, {0.25f, 0.3f}, {0.8f, 0.9f}, {0.0f, 1.0f}};
    for (const auto &part : parts) {
        std::vector<uint32_t> want, got;
        for (IDirect3DTexture9 *t : {whole, sheet}) {
            dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            SetupTexturedStage(t);
            ASSERT_EQ(Quad(0, 0, 64, 48, 0xFFFFFFFFu, 0, part[0], 1, part[1]), D3D_OK);
            std::vector<uint32_t> &pixels = t == whole ? want : got;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) pixels.push_back(Pixel(x, y));
        }
        EXPECT_EQ(got, want) << part[0];
    }
}

// A 16-bit texture written a rectangle at a time between draws (as a glyph cache is) samples
// every write: the rectangles alone, more of them than are kept apart, and mixed with a whole
// lock and a read-only one.
TEST_F(Surfaces, RectanglesLockedBetweenDrawsAllShow) {
    const uint16_t kRed = 0xFC00, kGreen = 0x83E0, kBlue = 0x801F;  // opaque A1R5G5B5
    IDirect3DTexture9 *t = MakeTexture(
        32, 16, [](int, int) { return 0xFF000000u; }, D3DFMT_A1R5G5B5);
    SetupTexturedStage(t);
    auto fill = [&](int x0, int y0, int x1, int y1, uint16_t v, DWORD flags = 0) {
        RECT r{x0, y0, x1, y1};
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, &r, flags), D3D_OK);
        for (int y = 0; y < y1 - y0; ++y)
            for (int x = 0; x < x1 - x0; ++x) memcpy(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch + x * 2, &v, 2);
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    };
    // The texture's 32 x 16 texels 1:1 at the back buffer's corner, read back texel by texel.
    auto drawn = [&] {
        EXPECT_EQ(Quad(-0.5f, -0.5f, 31.5f, 15.5f, 0xFFFFFFFFu), D3D_OK);
        std::string rows;
        for (int y = 0; y < 16; y += 4) {
            for (int x = 0; x < 32; x += 4) {
                const uint32_t p = Pixel(x, y);
                rows += p == 0xFF0000u ? 'r' : p == 0x00FF00u ? 'g' : p == 0x0000FFu ? 'b' : p == 0 ? '.' : '?';
            }
            rows += '\n';
        }
        return rows;
    };
    EXPECT_EQ(drawn(), "........\n........\n........\n........\n");
    fill(0, 0, 4, 4, kRed);
    fill(28, 12, 32, 16, kGreen);
    EXPECT_EQ(drawn(), "r.......\n........\n........\n.......g\n");
    for (int i = 0; i < 6; ++i) fill(4 * i, 4, 4 * i + 4, 8, kBlue);
    EXPECT_EQ(drawn(), "r.......\nbbbbbb..\n........\n.......g\n");
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    fill(0, 8, 4, 12, kGreen);
    EXPECT_EQ(drawn(), "r.......\nbbbbbb..\ng.......\n.......g\n");
    fill(0, 0, 32, 16, kRed);
    fill(4, 12, 8, 16, kBlue);
    EXPECT_EQ(drawn(), "rrrrrrrr\nrrrrrrrr\nrrrrrrrr\nrbrrrrrr\n");
}

}  // namespace
