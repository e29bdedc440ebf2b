// The programmable-shader trial of a new device and the model vertex declarations.
#include "library/base/log.h"
#include "library/graphics/device.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_state.h"
#include "library/graphics/shader_pack.h"

namespace {

// The shader numbers selected once as a trial. If either one cannot be selected, programmable
// shaders are turned off.
constexpr int kTrialVertexShader = 32774;
constexpr int kTrialPixelShader = 2454;

// One element of a base layout. The stream and method are added by Element.
struct LAYOUTPART {
    WORD offset;
    BYTE type;
    BYTE usage;
    BYTE usageIndex;
};

constexpr BYTE F3 = D3DDECLTYPE_FLOAT3, F4 = D3DDECLTYPE_FLOAT4, U4 = D3DDECLTYPE_UBYTE4, COL = D3DDECLTYPE_D3DCOLOR;
constexpr BYTE POS = D3DDECLUSAGE_POSITION, NRM = D3DDECLUSAGE_NORMAL, CLR = D3DDECLUSAGE_COLOR,
               BI = D3DDECLUSAGE_BLENDINDICES, BW = D3DDECLUSAGE_BLENDWEIGHT;

// The six base layouts: their elements and their size before the texture coordinates.
struct BASELAYOUT {
    // count is the number of parts in use. size is the byte offset where the texture coordinates
    // begin.
    int count;
    LAYOUTPART parts[10];
    int size;
};

// clang-format off
const BASELAYOUT kLayouts[VERTEX_DECL_LAYOUTS] = {
    {4, {{0, F3, POS, 0}, {12, F3, NRM, 0}, {24, COL, CLR, 0}, {28, COL, CLR, 1}}, 32},
    {6, {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, F4, BW, 0}, {32, F3, NRM, 0}, {44, COL, CLR, 0}, {48, COL, CLR, 1}},
     52},
    {8,
     {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, U4, BI, 1}, {20, F4, BW, 0}, {36, F4, BW, 1}, {52, F3, NRM, 0},
      {64, COL, CLR, 0}, {68, COL, CLR, 1}},
     72},
    {6, {{0, F3, POS, 0}, {12, F3, NRM, 0}, {24, F3, NRM, 1}, {36, F3, NRM, 2}, {48, COL, CLR, 0}, {52, COL, CLR, 1}},
     56},
    {8,
     {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, F4, BW, 0}, {32, F3, NRM, 0}, {44, F3, NRM, 1}, {56, F3, NRM, 2},
      {68, COL, CLR, 0}, {72, COL, CLR, 1}},
     76},
    {10,
     {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, U4, BI, 1}, {20, F4, BW, 0}, {36, F4, BW, 1}, {52, F3, NRM, 0},
      {64, F3, NRM, 1}, {76, F3, NRM, 2}, {88, COL, CLR, 0}, {92, COL, CLR, 1}},
     96},
};
// clang-format on

const BASELAYOUT kSingles[3] = {
    {1, {{0, F3, POS, 0}}, 12},
    {3, {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, F4, BW, 0}}, 32},
    {5, {{0, F3, POS, 0}, {12, U4, BI, 0}, {16, U4, BI, 1}, {20, F4, BW, 0}, {36, F4, BW, 1}}, 52},
};

// Every element uses stream 0 and the default method.
D3DVERTEXELEMENT9 Element(WORD offset, BYTE type, BYTE usage, BYTE usageIndex) {
    return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

// The layout's elements, `coords` four-float texture coordinates and the end mark.
int BuildElements(const BASELAYOUT &layout, int coords, D3DVERTEXELEMENT9 *out) {
    // Returns the number of elements written, including the end mark. Example: layout 0 with 2
    // coordinates gives 4 parts, texture coordinates at 32 and 48, and the end mark, 7 in all. The
    // largest case is 10 parts, 8 coordinates and the end mark, 19 in all.
    int n = 0;
    for (int i = 0; i < layout.count; ++i) {
        const LAYOUTPART &p = layout.parts[i];
        out[n++] = Element(p.offset, p.type, p.usage, p.usageIndex);
    }
    for (int k = 0; k < coords; ++k)
        out[n++] = Element(static_cast<WORD>(layout.size + 16 * k), F4, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(k));
    out[n++] = D3DDECL_END();
    return n;
}

}  // namespace

// Shader objects from an earlier device are released first. Shaders are used only if both kinds
// are usable, the pack loads and both trial shaders can be selected. Every outcome returns 0; a
// failure only clears programmableShaders.
int SetupProgrammableShaders() {
    DEVICESTATE &d = g_graphics.deviceState;
    ReleaseShaderObjects();
    d.programmableShaders = d.vertexShaderUsable && d.pixelShaderUsable;
    if (!d.programmableShaders) {
        WriteLog("プログラマブルシェーダーを使用しません\n");
        return 0;
    }
    if (!LoadShaderPack()) {
        WriteLog("シェーダーコードを展開するメモリ領域の確保に失敗しました\n");
        WriteLog("プログラマブルシェーダーを使用しません\n");
        d.programmableShaders = 0;
        return 0;
    }
    // A failure selecting the vertex shader writes no log line here.
    if (!SelectVertexShader(kTrialVertexShader)) {
        d.programmableShaders = 0;
    } else if (!SelectPixelShader(kTrialPixelShader)) {
        d.programmableShaders = 0;
        WriteLog("プログラマブルシェーダーを使用しません\n");
    }
    if (d.programmableShaders) {
        WriteLog("プログラマブルシェーダーを使用します\n");
        static const float kVertexZeroOne[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        static const float kPixelSteps[4] = {0.0f, 0.5f, 1.0f, 2.0f};
        // Each call fills constant register 0 of its shader stage.
        d.device->SetVertexShaderConstantF(0, kVertexZeroOne, 1);
        d.device->SetPixelShaderConstantF(0, kPixelSteps, 1);
    }
    return 0;
}

// Shaders are unset on the device, when there is one, and renderState's cached pointers are
// cleared before the declarations are released, so no cached pointer names a released object.
int ReleaseVertexDeclarations() {
    DEVICESTATE &d = g_graphics.deviceState;
    if (d.device) {
        d.device->SetVertexShader(nullptr);
        d.device->SetPixelShader(nullptr);
    }
    g_graphics.renderState.vertexShader = nullptr;
    g_graphics.renderState.pixelShader = nullptr;
    g_graphics.renderState.vertexDecl = nullptr;
    for (IDirect3DVertexDeclaration9 *&decl : d.vertexDecls) {
        if (decl) decl->Release();
        decl = nullptr;
    }
    return 0;
}

// Slot index is layout × 9 + coords, so layout 2 with 3 coordinates goes to slot 21, and the
// single declarations fill slots 54 to 56. A failed creation leaves its slot null and still
// returns 0; the result is -1 only without a device.
int CreateVertexDeclarations() {
    DEVICESTATE &d = g_graphics.deviceState;
    ReleaseVertexDeclarations();
    if (!d.device) return -1;
    D3DVERTEXELEMENT9 elements[24];
    for (int layout = 0; layout < VERTEX_DECL_LAYOUTS; ++layout)
        for (int coords = 0; coords < VERTEX_DECL_COORD_COUNTS; ++coords) {
            BuildElements(kLayouts[layout], coords, elements);
            IDirect3DVertexDeclaration9 *&slot = d.vertexDecls[layout * VERTEX_DECL_COORD_COUNTS + coords];
            if (FAILED(d.device->CreateVertexDeclaration(elements, &slot))) slot = nullptr;
        }
    for (int i = 0; i < 3; ++i) {
        BuildElements(kSingles[i], 0, elements);
        IDirect3DVertexDeclaration9 *&slot = d.vertexDecls[VERTEX_DECL_SINGLE + i];
        if (FAILED(d.device->CreateVertexDeclaration(elements, &slot))) slot = nullptr;
    }
    return 0;
}
