// The draw target, its draw area, clearing it, and the screen settings as stored.
#include "library/base/library.h"
#include "library/base/pump.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/mask.h"
#include "library/graphics/memimg.h"
#include "library/graphics/render_device.h"
#include "library/graphics/render_state.h"
#include "library/graphics/screen.h"
#include "library/graphics/screen_surfaces.h"
#include "library/graphics/state3d.h"
#include "library/graphics/vertex_batch.h"
#include "platform/user32/user32.h"

#include <algorithm>
#include <cstring>

namespace {

// BACK_PAGE and FRONT_PAGE are the only handles that name the screen. Every other handle is looked
// up in the graph table.
bool IsScreenPage(int handle) { return handle == BACK_PAGE || handle == FRONT_PAGE; }

// This is the number of bytes ClearScreenSurfaceInfo zeroes, so any record passed there must be at
// least this large.
constexpr size_t kScreenSurfaceInfoBytes = 380;

}  // namespace

// Returns the first tile's surface only for a drawable hardware graph with at least one tile, and
// null otherwise, including for a null entry. Each successful call clears moviePictureHeld, so
// asking for the surface counts as drawing on it.
IDirect3DSurface9 *GraphTargetSurface(GRAPHENTRY *e) {
    if (!e || !e->source->desc.hardware || !e->source->desc.drawable || e->source->tileCount < 1) return nullptr;
    e->source->moviePictureHeld = 0;  // it may be drawn on: a movie's next picture goes across again
    return GraphTiles(e->source)[0].surface;
}

// When a sub back buffer is set, it replaces the device back buffer as the screen's surface.
IDirect3DSurface9 *ScreenSurface() {
    return g_graphics.deviceState.subBackBuffer ? g_graphics.deviceState.subBackBuffer
                                                : g_graphics.deviceState.backBuffer;
}

// Precedence runs from the mask screen surface while mask drawing is on, to the screen pages, to a
// graph's render-target surface. The result is null for a software graph or an unknown handle.
IDirect3DSurface9 *DrawTargetSurface() {
    if (g_graphics.mask.drawOn && g_graphics.mask.screenSurface) return g_graphics.mask.screenSurface;
    if (IsScreenPage(g_graphics.drawState.drawTarget)) return ScreenSurface();
    return GraphTargetSurface(GetGraphEntry(g_graphics.drawState.drawTarget));
}

// This is the software counterpart of DrawTargetSurface. It gives the software screen image for
// either page, the memory image of a software graph, and null for a hardware graph or an unknown
// handle.
MEMIMG *DrawTargetMemImg() {
    if (IsScreenPage(g_graphics.drawState.drawTarget)) return &g_graphics.softScreen.screen;
    GRAPHENTRY *e = GetGraphEntry(g_graphics.drawState.drawTarget);
    return e && !e->source->desc.hardware ? GraphMemImg(e) : nullptr;
}

// A screen page's size comes from the screen setup, and a graph's size from the graph table. It
// returns -1 only when GetGraphSize fails, and then neither output is written; either output
// pointer may be null.
int GetGraphExtent(int handle, int *width, int *height) {
    int w, h;
    if (IsScreenPage(handle)) {
        w = g_graphics.screenSetup.width;
        h = g_graphics.screenSetup.height;
    } else if (GetGraphSize(handle, &w, &h) != 0) {
        return -1;
    }
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

int GetDrawTarget() { return g_graphics.drawState.drawTarget; }

// The handle is checked before anything changes, so a refused call leaves all state as it was.
// Mask drawing is switched off around the change, batched vertices are flushed before the device
// target moves, and the front-screen timer is armed or killed. Camera and clip rectangle are
// rebuilt last, for the new size.
int SetDrawTarget(int handle) {
    if (!g_library.initialised) return -1;
    if (!g_window.active) WaitWhileInactive();
    if (!IsScreenPage(handle)) {
        GRAPHENTRY *e = GetGraphEntry(handle);
        if (!e) return -1;
        // A software graph can always be drawn on; a hardware one needs its render-target surface.
        if (e->source->desc.hardware && !GraphTargetSurface(e)) return -1;
    }
    // Mask drawing is switched back on at the end only if it was on here.
    const int maskWas = IsMaskDrawOn();
    if (maskWas) SetMaskDraw(0);

    const int oldWidth = g_graphics.drawState.drawTargetWidth, oldHeight = g_graphics.drawState.drawTargetHeight;
    g_graphics.drawState.drawTarget = handle;
    if (GetRenderDevice()) {
        // Vertices already batched belong to the old target, so they must be drawn before the
        // render target changes.
        FlushVertexBatch();
        LeaveDeviceScene();
        // The bound texture is dropped and blending is marked dirty, so the next draw sets both
        // again on the new target. forceAll does the same even when no texture is bound.
        if (g_graphics.renderState.drawTexture || g_graphics.renderState.forceAll) {
            FlushVertexBatch();
            g_graphics.renderState.blendDirty = 1;
            g_graphics.renderState.drawTexture = nullptr;
        }
        // With no surface, the device keeps its previous render target.
        if (IDirect3DSurface9 *surface = DrawTargetSurface()) SetDeviceRenderTarget(surface);
    } else if (!g_graphics.screenSetup.direct3D) {
        g_graphics.softScreen.drawTarget = DrawTargetMemImg();
    }
    if (handle != FRONT_PAGE && g_graphics.screenState.frontTimerArmed) {
        // Leaving the front screen: its timer has no frame left to show.
        KillTimer(g_window.window, kFrontScreenTimer);
        g_graphics.screenState.frontTimerArmed = 0;
    }
    // Choosing the front page again re-arms the timer each time. SetTimer with the same id
    // replaces the running timer.
    if (handle == FRONT_PAGE) {
        SetTimer(g_window.window, kFrontScreenTimer, kFrontScreenTimerMs, FrontScreenTimerProc);
        g_graphics.screenState.frontTimerArmed = 1;
    }

    int width = 0, height = 0;
    // The result is ignored. If the lookup fails, width and height stay 0, which gives an empty
    // clip rectangle.
    GetGraphExtent(handle, &width, &height);
    g_graphics.drawState.drawTargetWidth = width;
    g_graphics.drawState.drawTargetHeight = height;
    // The camera first: a kept draw area then cuts its picture instead of squeezing it.
    ResetTargetCamera(width, height);
    // A new size resets the clip to the whole target, for example 640×480 to 800×600 gives
    // (0,0,800,600). With the same size, the current draw area is applied again so viewport and
    // scissor match the reset camera.
    if (width != oldWidth || height != oldHeight) SetDrawClipRect(0, 0, width, height);
    else
        SetDrawClipRect(g_graphics.drawArea.left, g_graphics.drawArea.top, g_graphics.drawArea.right,
                        g_graphics.drawArea.bottom);

    if (maskWas) SetMaskDraw(1);
    return 0;
}

// The rectangle is stored as asked in screenState.requested, then its corners are ordered and
// clamped to the target. For example, (700,-10,100,50) on a 640×480 target becomes (100,0,640,50).
// In Direct3D mode, viewport, scissor and the draw-area viewport matrix then follow the rectangle.
int SetDrawClipRect(int x1, int y1, int x2, int y2) {
    // Outside a run there is no target to cut, on either renderer.
    if (!g_graphics.graphBridge.started) return -1;
    // While drawing is suppressed, the call reports success without storing anything.
    if (g_graphics.drawState.drawingSuppressed) return 0;
    int width, height;
    if (GetGraphExtent(g_graphics.drawState.drawTarget, &width, &height) != 0) return -1;
    g_graphics.screenState.requested[0] = x1;
    g_graphics.screenState.requested[1] = y1;
    g_graphics.screenState.requested[2] = x2;
    g_graphics.screenState.requested[3] = y2;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::clamp(x1, 0, width);
    x2 = std::clamp(x2, 0, width);
    y1 = std::clamp(y1, 0, height);
    y2 = std::clamp(y2, 0, height);
    g_graphics.drawArea = MakeDrawArea(x1, y1, x2, y2);
    // For example, (300,10,300,90) has zero width: it is only marked empty, and the device
    // viewport and scissor stay as they were.
    if (x1 == x2 || y1 == y2) {
        g_graphics.drawState.emptyArea = 1;
        return 0;
    }
    g_graphics.drawState.emptyArea = 0;
    // The software renderer needs only the stored draw area.
    if (!g_graphics.screenSetup.direct3D) return 0;
    if (!GetRenderDevice()) return -1;
    SetViewportRect(x1, y1, x2, y2);
    const RECT scissor{x1, y1, x2, y2};
    SetScissorCached(&scissor);
    // This call takes width and height rather than corners, unlike the two calls above.
    SetDrawAreaViewport(x1, y1, x2 - x1, y2 - y1);
    return 0;
}

// Fills the whole draw target, not just the draw area, with the window background colour.
int ClearDrawTarget() {
    if (!g_graphics.graphBridge.started) return -1;
    // Only the 0xRRGGBB bits are kept.
    const int rgb = GetWindowBackgroundColour() & 0xFFFFFF;
    if (!g_graphics.screenSetup.direct3D) {
        MEMIMG *target = DrawTargetMemImg();
        // The colour is converted to the target's pixel format with full alpha. A missing or
        // invalid image is skipped, and the call still returns 0.
        if (target && IsMemImgValid(target))
            FillMemImg(
                target, nullptr,
                MakeColourCode(target->base->colourFormat, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255));
        return 0;
    }
    IDirect3DDevice9 *d = GetRenderDevice();
    if (!d) return 0;
    // Pending vertices are drawn now, so the fill covers them instead of them landing on top of
    // the cleared target.
    FlushVertexBatch();
    LeaveDeviceScene();
    IDirect3DSurface9 *surface = DrawTargetSurface();
    // A null rectangle fills the whole surface. As a D3DCOLOR, rgb has an alpha byte of 0.
    if (surface) d->ColorFill(surface, nullptr, static_cast<D3DCOLOR>(rgb));
    // Clear affects only the current viewport. The viewport is widened to the full target for the
    // depth clear to 1.0 and then set back to the draw area.
    if (g_graphics.deviceState.depthSurface) {
        SetViewportRect(0, 0, g_graphics.drawState.drawTargetWidth, g_graphics.drawState.drawTargetHeight);
        d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        SetViewportRect(g_graphics.drawArea.left, g_graphics.drawArea.top, g_graphics.drawArea.right,
                        g_graphics.drawArea.bottom);
    }
    return 0;
}

int ClearScreen() { return ClearDrawTarget(); }

// A null callback installs RestoreGraphsFromFiles, so the callback is never null after this call.
int SetRestoreCallback(void (*callback)()) {
    g_graphics.drawState.restoreCallback = callback ? callback : RestoreGraphsFromFiles;
    return 0;
}

int HasRestoreCallback() { return g_graphics.drawState.restoreCallback != nullptr; }

int GetScreenSettings(int *width, int *height, int *bits) {
    if (width) *width = g_graphics.screenSetup.width;
    if (height) *height = g_graphics.screenSetup.height;
    if (bits) *bits = g_graphics.screenSetup.bits;
    return 0;
}

// Unlike GetScreenSettings, this falls back to 640×480 when no size has been set.
int GetScreenExtent(int *width, int *height) {
    if (width) *width = g_graphics.screenSetup.width ? g_graphics.screenSetup.width : 640;
    if (height) *height = g_graphics.screenSetup.height ? g_graphics.screenSetup.height : 480;
    return 0;
}

// Gives 16 when no colour depth has been set.
int GetScreenColourBits() { return g_graphics.screenSetup.bits ? g_graphics.screenSetup.bits : 16; }

int IsFullScreen() { return !IsWindowMode(); }

int IsHardwareRenderingSelected() { return !g_graphics.screenSetup.softwareOnly; }

IDirectDraw7 *GetDirectDrawObject() { return g_graphics.deviceState.directDraw; }

// A null record is returned untouched.
void *ClearScreenSurfaceInfo(void *record) {
    if (record) std::memset(record, 0, kScreenSurfaceInfoBytes);
    return record;
}

void *GetNullSurface() { return nullptr; }
