// Draw settings: the record every 2D draw reads, its setters and defaults, the blend-mode
// list and the screen colour helpers.
#include "library/graphics/draw_params.h"

#include "library/base/library.h"
#include "library/base/pump.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/mask.h"
#include "library/graphics/render_state.h"
#include "library/graphics/screen.h"
#include "library/graphics/state3d.h"
#include "library/graphics/vertex_batch.h"

#include <cstring>

// Indexed by blend mode number. Each row gives the Direct3D destination factor, source factor,
// blend operation, enable kind and stage-setup variant. Rows 0 and 6 switch blending off, and row
// 7 is the only row with enable kind 2. Rows 10 and 11 use stage variants 2 and 1; every other row
// uses variant 0.
const BLENDMODEINFO g_blendModes[BLENDMODE_COUNT] = {
    {-1, -1, -1, 0, 0},
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 1, 0},
    {D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 1, 0},
    {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 1, 0},
    {D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 1, 0},
    {D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 1, 0},
    {-1, -1, -1, 0, 0},
    {-1, -1, -1, 2, 0},
    {D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 1, 0},
    {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 1, 0},
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 1, 2},
    {D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 1, 1},
};

namespace {

// Every function here reads and writes this one record, and it is the same record that all 2D
// draws read.
DRAWSTATE &S = g_graphics.drawState;

// Keeps a value in the channel range: 300 becomes 255 and -5 becomes 0.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The batch colour is repacked only when a render device exists. Without one, the setters change
// nothing but S.
void RecomputeBatchColour() {
    if (GetRenderDevice()) g_graphics.vertexBatch.colour = PackBatchColour();
}

}  // namespace

// Alpha is the blend parameter whenever blending is on or alphaUse is set; otherwise it is opaque
// 255. Brightness fills the low 24 bits. Example: mode 1, parameter 128 and brightness 0xFF8000
// pack to 0x80FF8000.
uint32_t PackBatchColour() {
    uint32_t alpha = (S.blendMode != BLENDMODE_NONE || S.alphaUse) ? (uint32_t)S.blendParam : 255u;
    return alpha << 24 | (S.brightness & 0xFFFFFF);
}

// Each channel is clamped before packing as 0x00RRGGBB, so (255, 300, -1) gives 0xFFFF00. While
// drawing is suppressed, or when the colour is unchanged, it returns 0 without repacking the batch
// colour.
int SetBrightnessRGB(int r, int g, int b) {
    if (S.drawingSuppressed) return 0;
    uint32_t v = (uint32_t)Clamp255(r) << 16 | (uint32_t)Clamp255(g) << 8 | (uint32_t)Clamp255(b);
    if (v == (S.brightness & 0xFFFFFF)) return 0;
    S.brightness = v;
    RecomputeBatchColour();
    return 0;
}

// Takes an already packed colour and, unlike SetBrightnessRGB, does not check drawingSuppressed.
// The blend-graph passes rely on this to switch to white and back.
void SetBrightnessColour(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (rgb == (S.brightness & 0xFFFFFF)) return;
    S.brightness = rgb;
    RecomputeBatchColour();
}

int SetBlendMode(int mode, int parameter) {
    // No mode of that number: the draws keep the one they had.
    if (mode < 0 || mode >= BLENDMODE_COUNT) return -1;
    // A suppressed call still reports success but changes nothing. This check comes after the
    // range check, so a bad mode still returns -1.
    if (S.drawingSuppressed) return 0;
    parameter = Clamp255(parameter);
    // The parameter is clamped before the comparison, so asking for 300 when 255 is already set
    // counts as no change and skips the wait.
    if (mode == S.blendMode && parameter == S.blendParam) return 0;
    WaitWhileInactive();
    S.blendMode = mode;
    S.blendParam = parameter;
    RecomputeBatchColour();
    return 0;
}

// Returns -1 with no device and leaves S untouched. Otherwise it stores the clamped parameter and
// range, then passes the texture on. The source size and its reciprocals change only for a
// non-null texture with both sides positive, so clearing the texture keeps the previous sizes.
int SetBlendGraphTextureParams(IDirect3DBaseTexture9 *texture, int width, int height, int parameter, int range) {
    if (!GetRenderDevice()) return -1;
    parameter = Clamp255(parameter);
    range = Clamp255(range);
    S.blendGraphParam = parameter;
    S.blendGraphRange = range;
    SetBlendGraphTexture(range, texture, parameter);
    VERTEXBATCH &b = g_graphics.vertexBatch;
    if (texture && width > 0 && height > 0) {
        b.sourceWidth = (float)width;
        b.sourceHeight = (float)height;
        b.sourceWidthInv = 1.0f / (float)width;
        b.sourceHeightInv = 1.0f / (float)height;
    }
    return 0;
}

int SetTextureFilterMode(int mode) {
    // 0 nearest, 1 bilinear, 2 anisotropic: any other number would reach no filter of the device.
    if (mode < 0 || mode > 2) return -1;
    // Setting the mode that is already active returns 0 without touching the device.
    if (S.drawingSuppressed || mode == S.filterMode) return 0;
    S.filterMode = mode;
    // Without a device only S records the mode.
    if (GetRenderDevice()) ApplyTextureFilterMode(mode);
    return 0;
}

int GetTextureFilterMode() { return S.filterMode; }

int SetVSyncWait(int flag) {
    // Only a flag of exactly 1 turns waiting on; 0, 2 or any other value switches it off.
    S.vsyncWaitOff = flag == 1 ? 0 : 1;
    return 0;
}

int GetVSyncWait() { return S.vsyncWaitOff ? 0 : 1; }

int SetEmulation320(int flag) {
    S.emulation320 = flag ? 1 : 0;
    return 0;
}

int SetTextureMipLevels(int useFlag, int count) {
    // The count is kept only when useFlag is exactly 1; any other flag stores 0.
    S.mipLevels = useFlag == 1 ? count : 0;
    return 0;
}

int SelectHardwareRendering(int flag) {
    // Once the library is initialised the choice is refused with -1. A flag of 0 selects
    // software-only, and any other value clears it.
    if (g_library.initialised) return -1;
    g_graphics.screenSetup.softwareOnly = flag == 0 ? 1 : 0;
    return 0;
}

// On the first call it builds one COLOURFORMAT per row into static storage, so the returned
// pointers stay valid for the program's lifetime. A code with no row gives null.
const COLOURFORMAT *GetStandardColourFormat(int code) {
    struct Row {
        int code, bits;
        uint32_t r, g, b, a;
    };
    static const Row kRows[] = {
        {20, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
        {21, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},
        {22, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0},
        {23, 16, 0xF800, 0x07E0, 0x001F, 0},
        {24, 16, 0x7C00, 0x03E0, 0x001F, 0},
        {25, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {26, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {27, 8, 0xE0, 0x1C, 0x03, 0},
        {29, 16, 0xE0, 0x1C, 0x03, 0xFF00},
        {30, 16, 0x0F00, 0x00F0, 0x000F, 0},
        {31, 32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000},
        {32, 32, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000},
        {33, 32, 0x0000FF, 0x00FF00, 0xFF0000, 0},
        {35, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
    };
    constexpr int kCount = sizeof kRows / sizeof kRows[0];
    static COLOURFORMAT formats[kCount];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < kCount; ++i)
            MakeColourFormatFromMasks(&formats[i], kRows[i].bits, kRows[i].r, kRows[i].g, kRows[i].b, kRows[i].a);
        built = true;
    }
    // A linear search over the fixed rows; codes with no row, such as 28 or 34, fall through to
    // null.
    for (int i = 0; i < kCount; ++i)
        if (kRows[i].code == code) return &formats[i];
    return nullptr;
}

namespace {
// 16-bit screens use row 23 (masks 0xF800, 0x07E0, 0x001F); every other depth uses row 22, the
// 32-bit row without alpha.
const COLOURFORMAT *ScreenFormat() { return GetStandardColourFormat(RenderScreenBits() == 16 ? 23 : 22); }
}  // namespace

// Each clamped channel keeps its top `width` bits and is moved to its shift, then freeMask is ORed
// in. With a 5-bit red field at shift 11, r = 255 becomes 31 << 11 = 0xF800.
uint32_t MakeScreenColour(int r, int g, int b) {
    const COLOURFORMAT *f = ScreenFormat();
    auto field = [](int v, int width, int shift) { return ((uint32_t)Clamp255(v) >> (8 - width)) << shift; };
    return field(r, f->redWidth, f->redShift) | field(g, f->greenWidth, f->greenShift) |
           field(b, f->blueWidth, f->blueShift) | f->freeMask;
}

int SplitScreenColour(uint32_t code, int *r, int *g, int *b) {
    const COLOURFORMAT *f = ScreenFormat();
    auto channel = [code](uint32_t mask, int shift, int width) {
        uint32_t max = (1u << width) - 1;
        // Scales a field back to 0..255 with integer division: a 5-bit 31 gives 255, and 16 gives
        // 4080 / 31 = 131.
        return (int)(((code & mask) >> shift) * 255 / max);
    };
    // Null output pointers are skipped, so a caller can ask for one channel only.
    if (r) *r = channel(f->redMask, f->redShift, f->redWidth);
    if (g) *g = channel(f->greenMask, f->greenShift, f->greenWidth);
    if (b) *b = channel(f->blueMask, f->blueShift, f->blueWidth);
    return 0;
}

D3DCOLORVALUE *MakeFloatColour(D3DCOLORVALUE *out, float r, float g, float b, float a) {
    out->r = r;
    out->g = g;
    out->b = b;
    out->a = a;
    return out;
}

int ResetDrawSettings() {
    // The 320 emulation, vsync choice, suppression flag and restore callback survive the reset.
    // Every other field is zeroed and then given its default below.
    DRAWSTATE kept = S;
    S = DRAWSTATE{};
    S.emulation320 = kept.emulation320;
    S.vsyncWaitOff = kept.vsyncWaitOff;
    S.drawingSuppressed = kept.drawingSuppressed;
    S.restoreCallback = kept.restoreCallback;

    S.blendGraph = -1;
    for (int i = 0; i < 8; ++i) S.addressU[i] = S.addressV[i] = D3DTADDRESS_CLAMP;
    S.depth2D = 0.2f;
    S.depth2DSet = DEPTHSET{0, 0, D3DCMP_LESSEQUAL, 0.0f};
    S.depth3DSet = DEPTHSET{0, 0, D3DCMP_LESSEQUAL, 0.0f};
    S.lightsChanged = 1;
    S.filterMode = 0;
    S.maxAnisotropy = 1;
    S.blendMode = 0;
    S.brightness = 0xFFFFFF;
    S.cullMode = 0;
    // Fog through its setters, so that a device holds it too.
    SetFogMode2D(3);
    SetFogColour(255, 255, 255);
    SetFogRangeSetting(0.0f, 1500.0f);
    g_graphics.mask.drawOn = 0;
    // Suppression is cleared here, after the fog setters have run and before the 3D, target and
    // light calls.
    S.drawingSuppressed = 0;
    // Projection settings and world before the target: the target's camera is what stays.
    ResetState3D();
    MAT44 identity;
    MakeIdentityMatrix(&identity);
    SetWorldMatrix(&identity);
    // The stored target is first set to BACK_PAGE, which differs from the FRONT_PAGE asked for
    // next.
    S.drawTarget = BACK_PAGE;
    SetDrawTarget(FRONT_PAGE);
    int width = 0, height = 0;
    GetGraphExtent(S.drawTarget, &width, &height);
    // The clip rectangle is set to the target's whole extent as read back from the graph.
    SetDrawClipRect(0, 0, width, height);
    CreateDefaultLight();
    S.material.Diffuse = D3DCOLORVALUE{0.8f, 0.8f, 0.8f, 1.0f};
    S.material.Ambient = D3DCOLORVALUE{0, 0, 0, 0};
    S.material.Specular = D3DCOLORVALUE{0.8f, 0.8f, 0.8f, 0};
    S.material.Emissive = D3DCOLORVALUE{0, 0, 0, 0};
    S.material.Power = 20.0f;
    // Marks the new material to be sent before the next lit draw.
    S.materialPending = 1;
    RecomputeBatchColour();
    return 0;
}

namespace {
// Fills the area with white in subtract mode at parameter 255 and full brightness. It then
// restores the brightness and sets modeAfter with the saved parameter. The pre-pass therefore
// leaves ADD_PASS active for the draw, and the post-pass leaves SUB.
int BlendGraphPass(int x1, int y1, int x2, int y2, int modeAfter) {
    int parameter = S.blendParam;
    uint32_t brightness = S.brightness & 0xFFFFFF;
    // Brightness changes only when it is not already white. SetBrightnessColour ignores
    // suppression, so this switch happens even while drawing is suppressed.
    if (brightness != 0xFFFFFF) SetBrightnessColour(0xFFFFFF);
    // The switch is skipped when drawing is suppressed or when subtract at 255 is already set.
    if (!S.drawingSuppressed && !(S.blendMode == BLENDMODE_SUB && S.blendParam == 255)) {
        WaitWhileInactive();
        SetBlendMode(BLENDMODE_SUB, 255);
    }
    FillRectBatched(x1, y1, x2, y2, 0xFFFFFF, 1);
    SetBrightnessColour(brightness);
    // While suppressed, SetBlendMode leaves the blend mode as it was before the pass.
    SetBlendMode(modeAfter, parameter);
    return 0;
}
}  // namespace

int BlendGraphPrePass(int x1, int y1, int x2, int y2) { return BlendGraphPass(x1, y1, x2, y2, BLENDMODE_ADD_PASS); }
int BlendGraphPostPass(int x1, int y1, int x2, int y2) { return BlendGraphPass(x1, y1, x2, y2, BLENDMODE_SUB); }
