// Bringing the display device up and taking it down: d3d9.dll, the DirectDraw object, the
// Direct3D object and device, the depth buffer, and the display-mode change of the software path.
#include "library/base/log.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/device_links.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_state.h"
#include "library/graphics/shader_pack.h"
#include "platform/com/com.h"
#include "platform/kernel32/libloaderapi.h"
#include "platform/user32/user32.h"

#include <cstring>

namespace {

// Releases a COM interface and nulls the slot, so a second call, or a call on an empty slot, does
// nothing.
template <class T> void ReleaseSlot(T *&slot) {
    if (slot) slot->Release();
    slot = nullptr;
}

// Bits for the screen formats known here. 0 for any other format, which CreateDirect3DDevice takes
// as "leave the screen bits unchanged".
int BitsOfFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8: return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 16;
    default: return 0;
    }
}

// At least `side`; 1 for nothing.
int PowerOfTwoAtLeast(int side) {
    // Doubles from 1 until the value reaches `side`: 640 gives 1024, 480 gives 512, 512 stays 512,
    // and 0 or a negative side gives 1.
    int p = 1;
    while (p < side) p <<= 1;
    return p;
}

// Surfaces are released before the swap chain, device and Direct3D object that made them. The
// DirectDraw object and the d3d9 module are left alone.
void ReleaseDirect3DParts() {
    ReleaseSlot(g_graphics.deviceState.depthSurface);
    ReleaseSlot(g_graphics.deviceState.subBackBuffer);
    ReleaseSlot(g_graphics.deviceState.backBuffer);
    ReleaseSlot(g_graphics.deviceState.swapChain);
    ReleaseSlot(g_graphics.deviceState.device);
    ReleaseSlot(g_graphics.deviceState.direct3D);
}

// The software path in full screen: the display itself changes mode.
int ChangeDisplayModeForSoftware() {
    // Up to three attempts are made, in order: full screen with the refresh rate, then without the
    // rate, then 640 x 480 when 320 x 240 was asked for. Colour depths other than 16 and 32 are
    // refused before any attempt.
    SCREENSETUP &s = g_graphics.screenSetup;
    int desktopWidth, desktopHeight, desktopBits;
    GetDesktopSize(&desktopWidth, &desktopHeight, &desktopBits);
    WriteLogFmt("画面モードの変更処理を開始します %u x %u  %u bit ", (unsigned)s.width, (unsigned)s.height,
                (unsigned)s.bits);
    // This return comes before RaiseLogIndent, so there is no indent to undo.
    if (s.bits != 16 && s.bits != 32) return -1;
    RaiseLogIndent();
    WriteLog("画面解像度を変更します... ");

    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = 156;
    mode.dmBitsPerPel = s.bits;
    mode.dmPelsWidth = s.width;
    mode.dmPelsHeight = s.height;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // A refresh of 0 means the driver default, so the frequency field is sent only when a rate is
    // set.
    if (s.refresh != 0) {
        mode.dmFields |= DM_DISPLAYFREQUENCY;
        mode.dmDisplayFrequency = s.refresh;
    }
    LONG result = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        // The second attempt drops the rate and passes no CDS_FULLSCREEN flag. It also stores 0 in
        // screenSetup, so later code sees the default rate.
        mode.dmFields &= ~DM_DISPLAYFREQUENCY;
        mode.dmDisplayFrequency = 0;
        s.refresh = 0;
        result = ChangeDisplaySettingsA(&mode, 0);
    }
    // Example: 320 x 240 at 60 Hz tries 60 Hz, then the default rate, then 640 x 480. The setup
    // size and emulation320 are changed before the third result is known, so they stay changed
    // even if it fails.
    if (result != DISP_CHANGE_SUCCESSFUL && s.width == 320 && s.height == 240) {
        // A display without 320 x 240 shows it doubled on 640 x 480.
        s.width = 640;
        s.height = 480;
        g_graphics.drawState.emulation320 = 1;
        mode.dmPelsWidth = 640;
        mode.dmPelsHeight = 480;
        result = ChangeDisplaySettingsA(&mode, 0);
        // The window style is reapplied only when the doubled mode was actually set.
        if (result == DISP_CHANGE_SUCCESSFUL) ApplyWindowStyle();
    }
    // Every exit after RaiseLogIndent lowers the indent again.
    if (result != DISP_CHANGE_SUCCESSFUL) {
        WriteLog("画面モードの変更に失敗しました\n");
        LowerLogIndent();
        return -1;
    }
    WriteLog("成功しました\n");
    LowerLogIndent();
    return 0;
}

}  // namespace

// Steps run in order: the module, then DirectDraw, then Direct3D unless softwareOnly is set. The
// result is -1 only if the module, DirectDraw or the software mode change fails. Any Direct3D
// failure falls back to the software path, which needs no mode change in window mode.
int SetupDisplayDevice() {
    DEVICESTATE &d = g_graphics.deviceState;
    d.d3d9Module = LoadLibraryA("d3d9.dll");
    if (!d.d3d9Module) {
        WriteLog("d3d9.dll の読み込みに失敗しました\n");
        return -1;
    }
    // The module is freed on DirectDraw failure, so no module handle stays loaded.
    if (CreateDirectDrawObject() < 0) {
        FreeLibrary(d.d3d9Module);
        d.d3d9Module = nullptr;
        return -1;
    }

    if (!g_graphics.screenSetup.softwareOnly) {
        g_graphics.screenSetup.direct3D = 0;
        // Each step runs only if the one before returned 0. CreateDirect3DDevice also runs
        // ChooseDeviceFormats, so a missing required format drops to the software path as well.
        if (CreateDirect3DObject() == 0 && CreateDirect3DDevice() == 0 && CreateDepthBuffer() == 0) {
            g_graphics.screenSetup.direct3D = 1;
            // Its result is not checked. Vertex declarations are created only if programmable
            // shaders survived the trial.
            SetupProgrammableShaders();
            if (d.programmableShaders) CreateVertexDeclarations();
            return 0;
        }
        // The back buffer and swap chain go too, or the device would outlive this.
        ReleaseDirect3DParts();
    }
    g_graphics.screenSetup.direct3D = 0;

    if (IsWindowMode()) return 0;
    return ChangeDisplayModeForSoftware();
}

// The old object is released first, so a repeated call replaces it. The result of the normal
// cooperative level is not checked.
int CreateDirectDrawObject() {
    DEVICESTATE &d = g_graphics.deviceState;
    ReleaseSlot(d.directDraw);
    WriteLog("DirectDraw オブジェクトの取得を行います....  ");
    void *object = nullptr;
    // Fails on an error HRESULT and also on a success that still returned no object.
    if (FAILED(CoCreateInstance(CLSID_DirectDraw7, nullptr, 7, IID_IDirectDraw7, &object)) || !object) {
        WriteLog("オブジェクトの取得に失敗しました\n");
        return -1;
    }
    d.directDraw = static_cast<IDirectDraw7 *>(object);
    WriteLog("成功\n");
    WriteLog("引き続き初期化処理... ");
    if (FAILED(d.directDraw->Initialize(nullptr))) {
        WriteLog("DirectDrawオブジェクトの初期化に失敗しました\n");
        ReleaseSlot(d.directDraw);
        return -1;
    }
    WriteLog("初期化に成功しました\n");
    d.directDraw->SetCooperativeLevel(GetMainWindow(), DDSCL_NORMAL);
    return 0;
}

int CreateDirect3DObject() {
    DEVICESTATE &d = g_graphics.deviceState;
    ReleaseSlot(d.direct3D);
    WriteLog("IDirect3D9 オブジェクトを取得します.... ");
    typedef IDirect3D9 *(*CREATE9)(UINT);
    // Direct3DCreate9 is looked up in the module loaded by SetupDisplayDevice, so that module must
    // already be loaded.
    FARPROC entry = GetProcAddress(d.d3d9Module, "Direct3DCreate9");
    CREATE9 create = reinterpret_cast<CREATE9>(reinterpret_cast<void *>(entry));
    if (!create) {
        WriteLog("Direct3DCreate9 APIのアドレス取得に失敗しました\n");
        return -1;
    }
    // The runtime returns null when it does not accept this SDK version.
    d.direct3D = create(D3D_SDK_VERSION);
    if (!d.direct3D) {
        WriteLog("IDirect3D9 オブジェクトの取得に失敗しました\n");
        return -1;
    }
    WriteLog("成功\n");
    return 0;
}

// Needs the Direct3D object. Only the back buffer, swap chain and device are released here;
// CreateDepthBuffer and CreateSubBackBuffer release their own slots.
int CreateDirect3DDevice() {
    DEVICESTATE &d = g_graphics.deviceState;
    SCREENSETUP &s = g_graphics.screenSetup;
    if (!d.direct3D) return -1;
    ReleaseSlot(d.backBuffer);
    ReleaseSlot(d.swapChain);
    ReleaseSlot(d.device);
    WriteLog("IDirect3DDevice9 オブジェクトを取得します.... ");

    HWND window = GetMainWindow();
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = s.width;
    pp.BackBufferHeight = s.height;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.hDeviceWindow = window;
    pp.EnableAutoDepthStencil = FALSE;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.PresentationInterval =
        g_graphics.drawState.vsyncWaitOff ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;
    // In window mode the back buffer takes the desktop format. The screen bits follow it when
    // BitsOfFormat knows the format, so an X8R8G8B8 desktop sets bits to 32, and
    // ChooseDeviceFormats then picks the 32-bit draw target.
    if (IsWindowMode()) {
        D3DDISPLAYMODE desktop{};
        d.direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
        pp.BackBufferFormat = desktop.Format;
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        if (int bits = BitsOfFormat(desktop.Format)) s.bits = bits;
    } else {
        // 16-bit full screen takes R5G6B5 when the adapter lists at least one mode in it.
        // Otherwise it takes X1R5G5B5 without checking that format.
        if (s.bits == 16) {
            pp.BackBufferFormat = d.direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_R5G6B5) >= 1
                                      ? D3DFMT_R5G6B5
                                      : D3DFMT_X1R5G5B5;
        } else if (s.bits == 32) {
            pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        } else {
            WriteLog("非対応のバックバッファービット深度が指定されました\n");
            return -1;
        }
        pp.Windowed = FALSE;
        pp.FullScreen_RefreshRateInHz = s.refresh;
        // The copy swap effect is used while emulation320 is set, that is after the software mode
        // change doubled 320 x 240.
        pp.SwapEffect = g_graphics.drawState.emulation320 ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    }

    D3DCAPS9 caps{};
    d.direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    // The low word of a shader version holds major and minor, so 0x0200 is 2.0. Both vertex and
    // pixel shaders must reach it for mixed vertex processing.
    d.shaderCapable = (caps.VertexShaderVersion & 0xFFFF) >= 0x0200 && (caps.PixelShaderVersion & 0xFFFF) >= 0x0200;
    DWORD behaviour = d.shaderCapable ? D3DCREATE_MIXED_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // CreateDevice can rewrite the parameters it is given, so it gets a copy, and the copy is
    // reset from pp before the retry.
    D3DPRESENT_PARAMETERS tried = pp;
    if (SUCCEEDED(d.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, &tried, &d.device))) {
        WriteLog("ハードウエア頂点演算を使用します\n");
    } else {
        // Clearing shaderCapable here makes both shader flags 0 further down, so programmable
        // shaders stay off.
        d.shaderCapable = 0;
        d.device = nullptr;
        tried = pp;
        if (FAILED(d.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &tried, &d.device))) {
            d.device = nullptr;
            WriteLog("Direct3DDevice9 の作成に失敗しました\n");
            return -1;
        }
        WriteLog("ソフトウエア頂点演算を使用します\n");
    }

    ClearRenderStateShaderWords();
    IDirect3DDevice9 *dev = d.device;
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Only the low 24 bits of the window colour are kept, so the clear colour has alpha 0.
    D3DCOLOR background = static_cast<D3DCOLOR>(GetWindowBackgroundColour()) & 0xFFFFFFu;
    // The buffer is cleared four times and presented after the first three, so the window shows
    // the background and the back buffer is left cleared for the first drawn frame.
    for (int i = 0; i < 4; ++i) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        if (i < 3) dev->Present(nullptr, nullptr, window, nullptr);
    }
    // These results are not checked. backBuffer can stay null, and the surface description below
    // allows for that.
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &d.backBuffer);
    dev->GetSwapChain(0, &d.swapChain);
    WriteLog("成功\n");

    dev->GetDeviceCaps(&d.caps);
    d.vertexShaderUsable = d.shaderCapable && (d.caps.VertexShaderVersion & 0xFFFF) >= 0x0200;
    d.pixelShaderUsable = d.shaderCapable && (d.caps.PixelShaderVersion & 0xFFFF) >= 0x0200;
    d.separateAlphaBlend = (d.caps.PrimitiveMiscCaps & 0x800) != 0;
    // A reported maximum of 0 counts as 256. Example: 4096 wide and 2048 high gives a
    // maxTextureSize of 2048.
    int maxWidth = d.caps.MaxTextureWidth ? static_cast<int>(d.caps.MaxTextureWidth) : 256;
    int maxHeight = d.caps.MaxTextureHeight ? static_cast<int>(d.caps.MaxTextureHeight) : 256;
    d.maxTextureSize = maxWidth < maxHeight ? maxWidth : maxHeight;
    // A value no setter stores, so the next setter call reaches the device.
    g_graphics.renderState.diffuseSource = 255;
    g_graphics.renderState.specularSource = 255;

    D3DADAPTER_IDENTIFIER9 id;
    std::memset(&id, 0, sizeof id);
    d.direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id);
    WriteLogFmt("Driver:%s  Description:%s", id.Driver, id.Description);

    // desc is zero-initialised, so with no back buffer the screen format stays 0 and takes the
    // unsupported-format log line.
    D3DSURFACE_DESC desc{};
    if (d.backBuffer) d.backBuffer->GetDesc(&desc);
    g_graphics.deviceFormats.screen = desc.Format;
    switch (desc.Format) {
    case D3DFMT_X8R8G8B8: WriteLogFmt("画面のフォーマットは %s です", "D3DFMT_X8R8G8B8"); break;
    case D3DFMT_R5G6B5: WriteLogFmt("画面のフォーマットは %s です", "D3DFMT_R5G6B5"); break;
    case D3DFMT_X1R5G5B5: WriteLogFmt("画面のフォーマットは %s です", "D3DFMT_X1R5G5B5"); break;
    default: WriteLogFmt("バックバッファが対応していないフォーマット %d です", static_cast<int>(desc.Format)); break;
    }
    // A -1 from the format choice leaves the device created; SetupDisplayDevice then releases it
    // through ReleaseDirect3DParts.
    return ChooseDeviceFormats();
}

// Needs a device and the depth format chosen by ChooseDeviceFormats. Each side is rounded up to a
// power of two, so an 800 x 600 screen gets a 1024 x 1024 depth surface.
int CreateDepthBuffer() {
    DEVICESTATE &d = g_graphics.deviceState;
    if (!d.device) return -1;
    ReleaseSlot(d.depthSurface);
    WriteLog("Ｚバッファを作成します.... ");
    d.depthWidth = PowerOfTwoAtLeast(g_graphics.screenSetup.width);
    d.depthHeight = PowerOfTwoAtLeast(g_graphics.screenSetup.height);
    if (FAILED(d.device->CreateDepthStencilSurface(d.depthWidth, d.depthHeight, g_graphics.deviceFormats.depth,
                                                   D3DMULTISAMPLE_NONE, 0, TRUE, &d.depthSurface, nullptr))) {
        d.depthSurface = nullptr;
        WriteLog("Ｚバッファの作成に失敗しました\n");
        return -1;
    }
    d.device->SetDepthStencilSurface(d.depthSurface);
    // The new depth surface is cleared to 1.0, the far value.
    d.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    WriteLog("成功\n");
    return 0;
}

// The slot is released before the device check, so with no device it ends null. The new target has
// the size and format of the screen.
int CreateSubBackBuffer() {
    DEVICESTATE &d = g_graphics.deviceState;
    ReleaseSlot(d.subBackBuffer);
    if (!d.device) return -1;
    if (FAILED(d.device->CreateRenderTarget(g_graphics.screenSetup.width, g_graphics.screenSetup.height,
                                            g_graphics.deviceFormats.screen, D3DMULTISAMPLE_NONE, 0, FALSE,
                                            &d.subBackBuffer, nullptr))) {
        d.subBackBuffer = nullptr;
        WriteLog("サブバックバッファの作成に失敗しました\n");
        return -1;
    }
    return 0;
}

// Model buffers, vertex declarations and shaders go first, while the device still exists. Then the
// software path's display mode is restored, by passing null to ChangeDisplaySettingsA, before the
// Direct3D parts, DirectDraw, the module and the mode list are released. It returns 0 in every
// case.
int ReleaseDisplayDevice() {
    DEVICESTATE &d = g_graphics.deviceState;
    ReleaseAllModelDeviceResources();
    ReleaseVertexDeclarations();
    ReleaseShaderObjects();
    if (!g_graphics.screenSetup.direct3D) ChangeDisplaySettingsA(nullptr, 0);
    ReleaseDirect3DParts();
    ReleaseSlot(d.directDraw);
    if (d.d3d9Module) FreeLibrary(d.d3d9Module);
    d.d3d9Module = nullptr;
    FreeDisplayModeList();
    return 0;
}
