// Where presented frames go: the host (SDL2 window or headless) installs a hook; the
// device hands it every presented back buffer, as 32-bit XRGB pixels on the host's asking.
#pragma once

#include "platform/windef.h"

#include <cstdint>

struct D3D9PresentedFrame {
    // XRGB8888, top row first; null for a back buffer of another format, whose source area
    // D3D9FramePixels converts on the first ask (a frame the host does not show costs none).
    const uint32_t *pixels;
    int width;
    int height;
    int pitchPixels;
    HWND window;   // the window named in Present, else the device window
    RECT source;   // the part of the back buffer to show
    RECT dest;     // where in the window's client area (the host scales)
    bool hasDest;  // false: the whole client area
    void *device;  // whose back buffer it is
};

// The frame's pixels as XRGB8888 (`pitchPixels` a row): converted at the first call where
// the back buffer has another format.
const uint32_t *D3D9FramePixels(const D3D9PresentedFrame &frame);

// Returns false when the frame could not be shown (Present then fails).
typedef bool (*D3D9PresentHook)(const D3D9PresentedFrame &frame);
void D3D9SetPresentHook(D3D9PresentHook hook);
