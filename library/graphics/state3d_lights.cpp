// The light table: handles over 4096 slots, the default light, and the refresh that gives the
// enabled lights consecutive device indices.
#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_state.h"
#include "library/graphics/state3d.h"

namespace {

// All light functions share the light table in state3D.
STATE3D &T = g_graphics.state3D;

// The handle layout is: bits 0–15 hold the slot, bits 16–26 the check id, and bits 27–30 the type.
int SlotOf(int handle) { return handle & 0xFFFF; }
int CheckIdOf(int handle) { return (handle >> 16) & 0x7FF; }
int TypeOf(int handle) { return (handle >> 27) & 0xF; }

}  // namespace

// Rejects negative handles, other types, out-of-range or empty slots, and check ids that differ
// from the current light's. A handle of a deleted light whose slot was reused therefore fails.
LIGHTREC *GetLightRec(int handle) {
    if (handle < 0 || TypeOf(handle) != HTYPE_LIGHT) return nullptr;
    int slot = SlotOf(handle);
    if (slot >= LIGHT_SLOTS) return nullptr;
    LIGHTREC *l = T.lights[slot];
    if (!l || l->checkId != CheckIdOf(handle)) return nullptr;
    return l;
}

// Slots are taken upward from lightUsedEnd. Lower freed slots are searched only once the end
// reaches 4096.
int CreateLight() {
    // Outside a run nothing would free the light, and its handle would name it in the next run.
    // There is no log then either: refused without a line, as graphs and fonts are.
    if (!g_graphics.graphBridge.started) return -1;
    int slot = -1;
    if (T.lightUsedEnd < LIGHT_SLOTS) {
        slot = T.lightUsedEnd;
    } else {
        for (int i = 0; i < LIGHT_SLOTS; ++i)
            if (!T.lights[i]) {
                slot = i;
                break;
            }
    }
    // When all 4096 slots are taken, the result of WriteLogFmt is returned.
    if (slot < 0) return WriteLogFmt("作成できるライトハンドル数 %d の限界を超えました in CreateLight", LIGHT_SLOTS);
    auto *l = static_cast<LIGHTREC *>(MEM_ALLOC_ZERO(sizeof(LIGHTREC)));
    if (!l) return WriteLog("ライト用のメモリの確保に失敗しました\n");
    l->light.Type = D3DLIGHT_DIRECTIONAL;
    l->light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    l->light.Specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    l->light.Ambient = D3DCOLORVALUE{0.33f, 0.33f, 0.33f, 0.33f};
    l->light.Falloff = 1.0f;
    l->light.Attenuation0 = 0.1f;
    l->deviceIndex = -1;
    l->enabled = 1;
    l->changed = 1;
    l->checkId = T.lightCheckId;
    // Check ids cycle through 2048 values, wrapping from 2047 back to 0.
    T.lightCheckId = (T.lightCheckId + 1) % LIGHT_CHECK_IDS;
    // For example, slot 5 with check id 3 gives ((3 | 12 << 11) << 16) | 5 = 1,610,809,349. Bit 31
    // stays clear, so the handle is positive.
    l->handle = slot | (l->checkId | HTYPE_LIGHT << 11) << 16;
    T.lights[slot] = l;
    ++T.lightCount;
    if (slot == T.lightUsedEnd) T.lightUsedEnd = slot + 1;
    g_graphics.drawState.lightsChanged = 1;
    return l->handle;
}

// Returns -1 for a null direction or a failed creation. The stored direction is normalised.
int CreateDirectionalLight(const VEC3 *direction) {
    if (!direction) return -1;
    int handle = CreateLight();
    LIGHTREC *l = GetLightRec(handle);
    if (!l) return -1;
    VEC3 n;
    NormalizeVector(&n, direction);
    l->light.Type = D3DLIGHT_DIRECTIONAL;
    l->light.Direction = D3DVECTOR{n.x, n.y, n.z};
    return handle;
}

// Freeing the top slot lowers lightUsedEnd past empty slots below it. For example, with slots 0
// and 3 used, deleting 3 leaves the end at 1.
int DeleteLight(int handle) {
    LIGHTREC *l = GetLightRec(handle);
    if (!l) return -1;
    int slot = SlotOf(handle);
    if (l->deviceIndex >= 0) g_graphics.drawState.lightsChanged = 1;
    --T.lightCount;
    T.lights[slot] = nullptr;
    if (slot == T.lightUsedEnd - 1) {
        int end = slot;
        while (end > 0 && !T.lights[end - 1]) --end;
        T.lightUsedEnd = end;
    }
    // Deleting the default light through its own handle also clears the default.
    if (handle == T.defaultLight) T.defaultLight = 0;
    MEM_FREE(l);
    g_graphics.drawState.lightsChanged = 1;
    return 0;
}

// The default light survives. Deletions can lower lightUsedEnd and end the loop early, but only
// empty slots lie beyond it.
int DeleteAllLights() {
    for (int i = 0; i < T.lightUsedEnd; ++i) {
        LIGHTREC *l = T.lights[i];
        if (l && l->handle != T.defaultLight) DeleteLight(l->handle);
    }
    return 0;
}

int DeleteDefaultLight() {
    if (GetLightRec(T.defaultLight)) DeleteLight(T.defaultLight);
    T.defaultLight = 0;
    return 0;
}

// An existing default is returned as it is. Otherwise a light along the normalised (1,-1,1) is
// made; on failure the default stays 0 and -1 is returned.
int CreateDefaultLight() {
    if (GetLightRec(T.defaultLight)) return T.defaultLight;
    const VEC3 direction{1.0f, -1.0f, 1.0f};
    int handle = CreateDirectionalLight(&direction);
    T.defaultLight = handle < 0 ? 0 : handle;
    return handle;
}

// Slots are freed directly, not through DeleteLight, so lightsChanged is not touched.
void ShutdownState3D() {
    for (int i = 0; i < LIGHT_SLOTS; ++i)
        if (T.lights[i]) {
            MEM_FREE(T.lights[i]);
            T.lights[i] = nullptr;
        }
    T.lightCount = 0;
    T.lightUsedEnd = 0;
    T.defaultLight = 0;
    T.deviceLightEnd = 0;
    T.lightsForce = 0;
}

// lightsForce makes the next refresh send every enabled light again, even unchanged ones.
void MarkLightsChanged() {
    g_graphics.drawState.lightsChanged = 1;
    T.lightsForce = 1;
}

// Enabled lights get device indices 0, 1, 2, … in slot order. A light is sent only when its index
// moved, it changed, or sending is forced. For example, with slots 0, 2 and 5 used and slot 2
// disabled, slots 0 and 5 get indices 0 and 1. Indices from there up to the old deviceLightEnd are
// switched off.
void RefreshLights() {
    EnableLightingState(!g_graphics.drawState.lightingOff);
    if (!GetRenderDevice()) return;
    if (!g_graphics.drawState.lightsChanged && !T.lightsForce) return;
    int next = 0;
    for (int i = 0; i < T.lightUsedEnd; ++i) {
        LIGHTREC *l = T.lights[i];
        if (!l) continue;
        if (!l->enabled) {
            l->deviceIndex = -1;
            continue;
        }
        int index = next++;
        if (index != l->deviceIndex || l->changed || T.lightsForce) {
            SetLightState(index, &l->light);
            EnableLightState(index, 1);
            l->changed = 0;
        }
        l->deviceIndex = index;
    }
    for (int i = next; i < T.deviceLightEnd; ++i) EnableLightState(i, 0);
    T.deviceLightEnd = next;
    g_graphics.drawState.lightsChanged = 0;
    T.lightsForce = 0;
    // Shader selection depends on the enabled lights, so it is recomputed after each refresh that
    // did work.
    ComputeShaderSelection();
}

// Any nonzero flag turns lighting on. An unchanged setting returns early without touching the
// device or the shader selection.
int EnableLighting(int flag) {
    int off = flag == 0;
    if (off == g_graphics.drawState.lightingOff) return 0;
    g_graphics.drawState.lightingOff = off;
    EnableLightingState(flag);
    ComputeShaderSelection();
    return 0;
}
