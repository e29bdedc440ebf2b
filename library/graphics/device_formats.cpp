// The formats the device is asked for at creation: each field takes the first candidate the
// device accepts, and writes one log line naming it.
#include "library/base/log.h"
#include "library/graphics/device.h"
#include "library/graphics/graphics_state.h"

namespace {

// A format paired with the text its log line prints. The same format can print different text in
// different tables: X1R5G5B5 shows as "D3DFMT_R5G5B5" in one draw-target list and as
// "D_D3DFMT_R5G5B5" in the other.
struct CANDIDATE {
    D3DFORMAT format;
    const char *name;  // as the log prints it
};

// True when the default HAL adapter, running in the screen format, accepts `format` as a texture
// with `usage`. Usage is 0 for a plain texture and D3DUSAGE_RENDERTARGET for a draw target. It
// reads deviceFormats.screen, so it only gives the right answer once CreateDirect3DDevice has
// stored the back-buffer format.
bool TextureOk(D3DFORMAT format, DWORD usage) {
    return SUCCEEDED(g_graphics.deviceState.direct3D->CheckDeviceFormat(
        D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_graphics.deviceFormats.screen, usage, D3DRTYPE_TEXTURE, format));
}

// A depth format must pass two checks: it must be usable as a depth-stencil surface, and it must
// match the screen format used as both adapter and render-target format. Failing either check
// rejects it.
bool DepthOk(D3DFORMAT format) {
    IDirect3D9 *d3d = g_graphics.deviceState.direct3D;
    D3DFORMAT screen = g_graphics.deviceFormats.screen;
    return SUCCEEDED(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, screen, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_SURFACE, format)) &&
           SUCCEEDED(d3d->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, screen, screen, format));
}

// The first accepted candidate, or null.
const CANDIDATE *FirstAccepted(const CANDIDATE *list, int count, DWORD usage) {
    // Candidates are tried in table order, so each table's order is its preference. A count of 0
    // gives null.
    for (int i = 0; i < count; ++i)
        if (TextureOk(list[i].format, usage)) return &list[i];
    return nullptr;
}

// A field the device cannot do without: its name line, or its failure line and false.
bool Required(D3DFORMAT *field, const CANDIDATE *list, int count, const char *nameLine, const char *missing) {
    // Required formats are checked as plain textures, with usage 0.
    const CANDIDATE *c = FirstAccepted(list, count, 0);
    if (!c) {
        *field = D3DFMT_UNKNOWN;
        WriteLog(missing);
        return false;
    }
    *field = c->format;
    WriteLogFmt(nameLine, c->name);
    return true;
}

// A draw-target field: 0 and only its failure line when nothing is accepted.
void DrawTarget(D3DFORMAT *field, const CANDIDATE *list, int count, const char *nameLine, const char *missing) {
    // Draw targets are checked with render-target usage, unlike the required fields.
    const CANDIDATE *c = FirstAccepted(list, count, D3DUSAGE_RENDERTARGET);
    if (!c) {
        *field = D3DFMT_UNKNOWN;
        WriteLog(missing);
        // Unlike Required, nothing is returned: a missing draw target is only logged and does not
        // stop ChooseDeviceFormats.
        return;
    }
    *field = c->format;
    WriteLogFmt(nameLine, c->name);
}

// The log name for the 32-bit colour line, which can hold X8R8G8B8 or the 16-bit format that stood
// in for it. Any format outside this switch gets the empty string.
const char *TextureName(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5: return "D_D3DFMT_R5G6B5";
    case D3DFMT_X1R5G5B5: return "D_D3DFMT_X1R5G5B5";
    case D3DFMT_X8R8G8B8: return "D_D3DFMT_X8R8G8B8";
    case D3DFMT_A4R4G4B4: return "D_D3DFMT_A4R4G4B4";
    case D3DFMT_A8R8G8B8: return "D_D3DFMT_A8R8G8B8";
    case D3DFMT_A1R5G5B5: return "D_D3DFMT_A1R5G5B5";
    default: return "";
    }
}

}  // namespace

// The order of steps matters. The DXT fallbacks read alphaTest16 and alpha32, and the last step
// picks the in-use pair by screen bits. The function returns -1 at the first missing required
// format, leaving every later field as it was, and 0 otherwise, even when draw targets are
// missing.
int ChooseDeviceFormats() {
    DEVICEFORMATS &f = g_graphics.deviceFormats;

    // The smallest depth format comes first, so D16 wins whenever the device takes it.
    static const CANDIDATE kDepth[] = {
        {D3DFMT_D16, "D3DFMT_D16"}, {D3DFMT_D24X8, "D3DFMT_D24X8"}, {D3DFMT_D32, "D3DFMT_D32"}};
    f.depth = D3DFMT_UNKNOWN;
    for (const CANDIDATE &c : kDepth)
        if (DepthOk(c.format)) {
            f.depth = c.format;
            WriteLogFmt("Ｚバッファのフォーマットは %s です", c.name);
            break;
        }
    // Without a depth format no depth buffer can be created, so device creation stops here.
    if (f.depth == D3DFMT_UNKNOWN) {
        WriteLog("使用できる Zバッファフォーマットが見つかりませんでした\n");
        return -1;
    }

    // R5G6B5 is preferred, and X1R5G5B5 is used only when the device refuses it.
    static const CANDIDATE kColour16[] = {{D3DFMT_R5G6B5, "D_D3DFMT_R5G6B5"}, {D3DFMT_X1R5G5B5, "D_D3DFMT_X1R5G5B5"}};
    if (!Required(&f.colour16, kColour16, 2, "16bit カラーフォーマットは %s です",
                  "使用できる 16bit カラーフォーマットが見つかりませんでした\n"))
        return -1;

    // No 32-bit colour texture: the 16-bit one stands in, under its own name.
    f.colour32 = TextureOk(D3DFMT_X8R8G8B8, 0) ? D3DFMT_X8R8G8B8 : f.colour16;
    // Example: a device without X8R8G8B8 textures but with R5G6B5 gets colour32 = R5G6B5, and its
    // log line names R5G6B5.
    WriteLogFmt("32bit カラーフォーマットは %s です", TextureName(f.colour32));

    // The 16-bit alpha format prefers 4444. A8R8G8B8 is the fallback, so alpha16 can end up a
    // 32-bit format.
    static const CANDIDATE kAlpha16[] = {{D3DFMT_A4R4G4B4, "D_D3DFMT_A4R4G4B4"},
                                         {D3DFMT_A8R8G8B8, "D_D3DFMT_A8R8G8B8"}};
    if (!Required(&f.alpha16, kAlpha16, 2, "アルファ付き 16bit カラーフォーマットは %s です",
                  "使用できるアルファ付き 16bit カラーフォーマットが見つかりませんでした\n"))
        return -1;
    // The same two candidates as the 16-bit list, in reverse order.
    static const CANDIDATE kAlpha32[] = {{D3DFMT_A8R8G8B8, "D_D3DFMT_A8R8G8B8"},
                                         {D3DFMT_A4R4G4B4, "D_D3DFMT_A4R4G4B4"}};
    if (!Required(&f.alpha32, kAlpha32, 2, "アルファ付き 32bit カラーフォーマットは %s です",
                  "使用できるアルファ付き 32bit カラーフォーマットが見つかりませんでした\n"))
        return -1;
    // Alpha-test formats prefer one-bit alpha at 16 bits and eight-bit alpha at 32 bits, with the
    // other alpha formats after.
    static const CANDIDATE kAlphaTest16[] = {{D3DFMT_A1R5G5B5, "D_D3DFMT_A1R5G5B5"},
                                             {D3DFMT_A8R8G8B8, "D_D3DFMT_A8R8G8B8"},
                                             {D3DFMT_A4R4G4B4, "D_D3DFMT_A4R4G4B4"}};
    if (!Required(&f.alphaTest16, kAlphaTest16, 3, "アルファテスト用 16bit カラーフォーマットは %s です",
                  "使用できるアルファテスト用 16bit カラーフォーマットが見つかりませんでした\n"))
        return -1;
    static const CANDIDATE kAlphaTest32[] = {{D3DFMT_A8R8G8B8, "D_D3DFMT_A8R8G8B8"},
                                             {D3DFMT_A1R5G5B5, "D_D3DFMT_A1R5G5B5"},
                                             {D3DFMT_A4R4G4B4, "D_D3DFMT_A4R4G4B4"}};
    if (!Required(&f.alphaTest32, kAlphaTest32, 3, "アルファテスト用 32bit カラーフォーマットは %s です",
                  "使用できるアルファテスト用 32bit カラーフォーマットが見つかりませんでした\n"))
        return -1;

    // Block formats the device lacks are stored plain: DXT1 as the 16-bit alpha-test format
    // (its one-bit alpha), the others as the 32-bit alpha format.
    static const D3DFORMAT kDxt[5] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    static const char *const kDxtLine[5] = {"ＤＸＴ１テクスチャフォーマットは%s", "ＤＸＴ２テクスチャフォーマットは%s",
                                            "ＤＸＴ３テクスチャフォーマットは%s", "ＤＸＴ４テクスチャフォーマットは%s",
                                            "ＤＸＴ５テクスチャフォーマットは%s"};
    static const char *const kDxtName[5] = {" D_D3DFMT_DXT1 です", " D_D3DFMT_DXT2 です", " D_D3DFMT_DXT3 です",
                                            " D_D3DFMT_DXT4 です", " D_D3DFMT_DXT5 です"};
    // Each pass writes exactly one log line. Example: a device without DXT3 gets dxt[2] = alpha32
    // and the "unusable" line; a device without DXT1 gets dxt[0] = alphaTest16.
    for (int i = 0; i < 5; ++i) {
        bool ok = TextureOk(kDxt[i], 0);
        // Index 0 is DXT1, the only one whose fallback is the alpha-test format.
        f.dxt[i] = ok ? kDxt[i] : (i == 0 ? f.alphaTest16 : f.alpha32);
        WriteLogFmt(kDxtLine[i], ok ? kDxtName[i] : "使えません");
    }

    // The first candidate of the 16-bit draw target follows the screen; each format prints
    // one name on the first try and another on the second.
    // clang-format off
    const CANDIDATE kTarget16Screen565[] = {{D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},
                                            {D3DFMT_X1R5G5B5, "D3DFMT_R5G5B5"},
                                            {D3DFMT_X8R8G8B8, "D_D3DFMT_X8R8G8B8"}};
    // These tables are built on each call and chosen by the screen format. A screen in X1R5G5B5,
    // or in any format other than R5G6B5, tries X1R5G5B5 first. The X8R8G8B8 fallback lets the
    // 16-bit draw target end up 32-bit.
    const CANDIDATE kTarget16Other[] = {{D3DFMT_X1R5G5B5, "D_D3DFMT_R5G5B5"},
                                        {D3DFMT_R5G6B5, "D_D3DFMT_R5G6B5"},
                                        {D3DFMT_X8R8G8B8, "D_D3DFMT_X8R8G8B8"}};
    // clang-format on
    DrawTarget(&f.drawTarget16, f.screen == D3DFMT_R5G6B5 ? kTarget16Screen565 : kTarget16Other, 3,
               "描画用 16bit カラーフォーマットは %s です",
               "使用できる描画用 16bit カラーフォーマットがありませんでした\n");
    // clang-format off
    static const CANDIDATE kTarget32[] = {{D3DFMT_X8R8G8B8, "D_D3DFMT_X8R8G8B8"},
                                          {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},
                                          {D3DFMT_X1R5G5B5, "D3DFMT_R5G5B5"}};
    // clang-format on
    DrawTarget(&f.drawTarget32, kTarget32, 3, "描画用 32bit カラーフォーマットは %s です",
               "使用できる描画用 32bit カラーフォーマットがありませんでした\n");
    // An alpha draw target falls back to 4444 when 8888 is refused.
    static const CANDIDATE kAlphaTarget32[] = {{D3DFMT_A8R8G8B8, "D_D3DFMT_A8R8G8B8"},
                                               {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4"}};
    DrawTarget(&f.alphaDrawTarget32, kAlphaTarget32, 2, "描画用アルファ付き 32bit カラーフォーマットは %s です",
               "使用できる描画用アルファ付き 32bit カラーフォーマットがありませんでした\n");

    // Any screen bits other than 32 pick the 16-bit pair. drawTarget can be D3DFMT_UNKNOWN when
    // DrawTarget found nothing.
    bool screen32 = g_graphics.screenSetup.bits == 32;
    f.drawTarget = screen32 ? f.drawTarget32 : f.drawTarget16;
    f.alphaTest = screen32 ? f.alphaTest32 : f.alphaTest16;
    return 0;
}
