// The state cache's view of the display device.
#include "library/graphics/render_device.h"

#include "library/graphics/device.h"
#include "library/graphics/graphics_state.h"

// A null device means nothing can be sent. Every setter in the state cache checks for this before
// it touches the device.
IDirect3DDevice9 *GetRenderDevice() {
    return g_graphics.screenSetup.direct3D ? g_graphics.deviceState.device : nullptr;
}
int RenderDeviceHasBlendOp() { return g_graphics.deviceState.separateAlphaBlend; }
int RenderDeviceUsesShaders() { return g_graphics.deviceState.programmableShaders; }
IDirect3DSurface9 *RenderDeviceBackBuffer() { return g_graphics.deviceState.backBuffer; }
int RenderScreenBits() { return g_graphics.screenSetup.bits; }
// An index outside the declaration table gives null instead of reading past the array.
IDirect3DVertexDeclaration9 *RenderVertexDeclaration(int index) {
    return index >= 0 && index < VERTEX_DECL_COUNT ? g_graphics.deviceState.vertexDecls[index] : nullptr;
}
