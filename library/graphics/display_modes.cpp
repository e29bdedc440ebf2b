// The display-mode list (modes of at least 16 bits, built on first use) and the device's
// dialog-box mode.
#include "library/graphics/device.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_state.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"

#include <cstring>

namespace {

// Modes of at least 16 bits among indices 0 .. until the enumeration ends; with `out`, stored.
int WalkModes(DISPLAYMODE *out, int capacity) {
    // Counts modes of at least 16 bits; with `out` null it only counts, otherwise it also stores
    // them in order of their index.
    int count = 0;
    DEVMODEA mode;
    for (DWORD i = 0;; ++i) {
        // Each index is asked with a zeroed structure, so no field from the previous mode carries
        // over.
        std::memset(&mode, 0, sizeof mode);
        mode.dmSize = 156;
        // The walk ends at the first index the call refuses, so the indices are taken to run on
        // without gaps from 0.
        if (!EnumDisplaySettingsA(nullptr, i, &mode)) break;
        if (mode.dmBitsPerPel < 16) continue;
        if (out) {
            // The display could list more on the second walk; the block holds what the first counted.
            if (count >= capacity) break;
            out[count] =
                DISPLAYMODE{static_cast<int32_t>(mode.dmPelsWidth), static_cast<int32_t>(mode.dmPelsHeight),
                            static_cast<int32_t>(mode.dmBitsPerPel), static_cast<int32_t>(mode.dmDisplayFrequency)};
        }
        // Only modes that pass the bit-depth test are counted, so the count and the stored slots
        // stay in step.
        ++count;
    }
    return count;
}

}  // namespace

// Clears the list along with its count, so the next CountDisplayModes or QueryDisplayMode builds
// it again.
void FreeDisplayModeList() {
    DEVICESTATE &d = g_graphics.deviceState;
    if (d.displayModes) HeapFree(GetProcessHeap(), 0, d.displayModes);
    d.displayModes = nullptr;
    d.displayModeCount = 0;
}

int BuildDisplayModeList() {
    DEVICESTATE &d = g_graphics.deviceState;
    // Any earlier list is released before the new one is built.
    FreeDisplayModeList();
    // The first walk counts only, to size the heap block that the second walk fills.
    int count = WalkModes(nullptr, 0);
    // With no modes no block is made, so displayModes stays null and each later query tries to
    // build the list again.
    if (count == 0) return 0;
    d.displayModes = static_cast<DISPLAYMODE *>(HeapAlloc(GetProcessHeap(), 0, sizeof(DISPLAYMODE) * count));
    if (!d.displayModes) return 0;
    // The stored count can be lower than the first count if the display lists fewer modes the
    // second time.
    d.displayModeCount = WalkModes(d.displayModes, count);
    return d.displayModeCount;
}

int CountDisplayModes() {
    if (!g_graphics.deviceState.displayModes) BuildDisplayModeList();
    return g_graphics.deviceState.displayModeCount;
}

DISPLAYMODE *QueryDisplayMode(DISPLAYMODE *out, int index) {
    if (!g_graphics.deviceState.displayModes) BuildDisplayModeList();
    // An index out of range sets all four fields to -1. For example, with 3 modes, index 3 or -1
    // gives {-1, -1, -1, -1}.
    if (index < 0 || index >= g_graphics.deviceState.displayModeCount) *out = DISPLAYMODE{-1, -1, -1, -1};
    else *out = g_graphics.deviceState.displayModes[index];
    return out;
}

int SetDeviceDialogBoxMode(int mode) {
    IDirect3DDevice9 *device = g_graphics.deviceState.device;
    if (!device) return 0;
    // Any open scene is ended before the mode is switched, and inScene is cleared to record that.
    if (g_graphics.deviceState.direct3D && g_graphics.renderState.inScene) {
        device->EndScene();
        g_graphics.renderState.inScene = 0;
    }
    device->SetDialogBoxMode(mode ? TRUE : FALSE);
    // Returns 0 whether or not the switch took effect.
    return 0;
}

int ResetDialogBoxMode(int flag) {
    IDirect3DDevice9 *device = g_graphics.deviceState.device;
    if (!g_graphics.screenSetup.direct3D || !device) return 0;
    // The mode is always turned off first; a nonzero flag then turns it back on, so it is cycled
    // rather than left as it was.
    device->SetDialogBoxMode(FALSE);
    if (flag) device->SetDialogBoxMode(TRUE);
    return 0;
}
