// Screens: the draw target and its area, clearing, showing a frame, copying the screen into
// a graph, the screen-mode change and the rebuild after a lost device.
#pragma once

#include <kelmor/kelmor.h>

#include <cstdint>

#include "platform/d3d9/ddraw.h"
#include "platform/windef.h"

constexpr UINT_PTR kFrontScreenTimer = 0x7FFF;
constexpr UINT kFrontScreenTimerMs = 32;

// What the screen code calls in modules that may be missing from a program: the models.
// A null slot has nothing to do.
struct SCREENLINKS {
    void (*rebuildModelTextures)();
    void (*createModelVertexBuffers)();
};

struct SCREENSTATE {
    int32_t requested[4];  // the draw area as last asked for, before ordering and clamping
    int32_t deviceLost;    // a present failed: the next frame show rebuilds the device
    int32_t frontTimerArmed;
    SCREENLINKS links;
};

// Software path: waits for the start of the next vertical blank unless one is in progress.
int WaitVerticalBlank();
void FrontScreenTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
int UseSubBackBuffer();
int HasRestoreCallback();
int RecoverLostDevice();

// Queries without side effects.
int GetScreenExtent(int *width, int *height);  // 640 x 480 where unset
int GetScreenColourBits();                     // 16 where unset
IDirectDraw7 *GetDirectDrawObject();
// Zeroes the caller's 380-byte surface record and returns it.
void *ClearScreenSurfaceInfo(void *record);
void *GetNullSurface();  // always null
