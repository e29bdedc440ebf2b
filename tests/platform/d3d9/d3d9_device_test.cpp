// The Direct3D 9 object and device: loading, scripted answers, reference counts,
// device loss and Reset, recorded calls, presentation.
#include "platform/d3d9/present.h"
#include "platform/kernel32/libloaderapi.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

// The signature of Direct3DCreate9 as taken from GetProcAddress: it takes the SDK version and
// returns the Direct3D object or null.
typedef IDirect3D9 *(*CreateFn)(UINT);

// Each test starts from the reset scripted state with present pacing off, and teardown expects no
// live objects, so every object a test makes must be released before it ends.
class D3D9Object : public ::testing::Test {
protected:
    void SetUp() override {
        D3D9TestReset();
        D3D9TestSetPacing(false);
    }
    void TearDown() override { EXPECT_EQ(D3D9TestLiveObjects(), 0); }
};

// The module is found by its name, and only Direct3DCreate9 is resolved from it; the Ex entry
// point is absent.
TEST_F(D3D9Object, ModuleLoadingResolvesTheEntryPoint) {
    HMODULE module = LoadLibraryA("D3D9.DLL");
    ASSERT_NE(module, nullptr);
    CreateFn create = reinterpret_cast<CreateFn>(reinterpret_cast<void *>(GetProcAddress(module, "Direct3DCreate9")));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(GetProcAddress(module, "Direct3DCreate9Ex"), nullptr);
    IDirect3D9 *d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // The created object holds one reference, so a single Release frees it, which the live-object
    // check in teardown also needs.
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadLibraryA("nothere.dll"), nullptr);

    // With the entry point hidden, the module still goes through LoadLibraryA but the lookup gives
    // null.
    D3D9TestHideEntryPoint(true);
    module = LoadLibraryA("d3d9.dll");
    EXPECT_EQ(GetProcAddress(module, "Direct3DCreate9"), nullptr);
    FreeLibrary(module);
    // The scripted failure is keyed by the call's name, with the module name after a colon for
    // LoadLibraryA; a count of 1 fails just the next such call.
    D3D9TestFailCall("LoadLibraryA:d3d9.dll", 1);
    EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
    D3D9TestFailCall("Direct3DCreate9", 1);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    // The one scripted failure was used up on the line before, so this null comes from the version
    // alone: 31 is not D3D_SDK_VERSION.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(D3D9Object, ScriptedFormatAnswersCapsAndModes) {
    IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Texture support on the HAL device of adapter 0 over an X8R8G8B8 display, for the given usage
    // and format.
    auto check = [&](DWORD usage, D3DFORMAT f) {
        return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, D3DRTYPE_TEXTURE, f);
    };
    for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8,
                        D3DFMT_A1R5G5B5, D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
        EXPECT_EQ(check(0, f), D3D_OK) << f;
    // DXT1 is supported as a texture but not as a render target.
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DFMT_DXT1), D3DERR_NOTAVAILABLE);
    // Support is switched off per usage: turning off plain use of A4R4G4B4 leaves its
    // render-target answer at D3D_OK until that usage is turned off too.
    D3D9TestSetFormatSupport(0, D3DFMT_A4R4G4B4, false);
    EXPECT_EQ(check(0, D3DFMT_A4R4G4B4), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4), D3D_OK);
    D3D9TestSetFormatSupport(D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4, false);
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4), D3DERR_NOTAVAILABLE);

    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), D3D_OK);
    D3D9TestSetDepthMatch(D3DFMT_D16, false);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16),
              D3DERR_NOTAVAILABLE);

    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The default caps report vertex and pixel shader versions below 2.0 in their low 16 bits.
    EXPECT_LT(caps.VertexShaderVersion & 0xFFFF, 0x0200u);
    EXPECT_LT(caps.PixelShaderVersion & 0xFFFF, 0x0200u);
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP);
    // D3D9TestCaps gives the scripted caps by reference, so a write here is what the next
    // GetDeviceCaps returns.
    D3D9TestCaps().PixelShaderVersion = D3DPS_VERSION(2, 0);
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));

    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // The scripted desktop sets width, height, format and refresh rate, and GetAdapterDisplayMode
    // reports it.
    D3D9TestSetDesktop(800, 600, D3DFMT_R5G6B5, 75);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_GT(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 0u);
    // Once 16-bit modes are listed as X1R5G5B5, none are counted under R5G6B5.
    D3D9TestSetSixteenBitModeFormat(D3DFMT_X1R5G5B5);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 0u);

    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_GT(strlen(id.Driver), 0u);
    EXPECT_GT(strlen(id.Description), 0u);
    d3d->Release();
}

// BackBufferFormat is left zero, that is D3DFMT_UNKNOWN, so the device takes the desktop's format,
// as the next test checks.
D3DPRESENT_PARAMETERS WindowParams() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 16;
    pp.BackBufferCount = 1;
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return pp;
}

TEST_F(D3D9Object, CreateDeviceFailsAsScriptedAndTakesTheDesktopFormat) {
    IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3D9TestRecordCalls(true);
    D3D9TestFailCall("CreateDevice", 1, D3DERR_NOTAVAILABLE);
    D3DPRESENT_PARAMETERS pp = WindowParams();
    IDirect3DDevice9 *dev = nullptr;
    // The scripted failure returns the given HRESULT and leaves the device pointer null.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(dev, nullptr);
    // The desktop becomes R5G6B5 before the second CreateDevice, so the back buffer is created in
    // that format.
    D3D9TestSetDesktop(1024, 768, D3DFMT_R5G6B5, 60);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    std::vector<std::string> calls = D3D9TestTakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Recorded calls print numbers: device type 1 is HAL, behaviour flag 128 is mixed vertex
    // processing and 32 is software.
    EXPECT_EQ(calls[0], "CreateDevice(0, 1, null, 128)");
    EXPECT_EQ(calls[1], "CreateDevice(0, 1, null, 32)");
    IDirect3DSurface9 *bb = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DSURFACE_DESC desc;
    bb->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(desc.Width, 32u);
    bb->Release();
    EXPECT_EQ(dev->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3D9Object, ReferenceCountsKeepObjectsAndDeviceAlive) {
    IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = WindowParams();
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    IDirect3DDevice9 *dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    // Zero levels asks for the whole chain: 16, 8, 4, 2 and 1 give five.
    EXPECT_EQ(t->GetLevelCount(), 5u);
    IDirect3DSurface9 *level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(2, &level), D3D_OK);
    // The caller's reference and the level's reference make two, so AddRef gives 3.
    EXPECT_EQ(t->AddRef(), 3u);  // the level counts on its texture
    EXPECT_EQ(t->Release(), 2u);
    dev->SetTexture(0, t);
    // Released by the caller but still bound: alive until unbound.
    level->Release();
    // The caller's count reaches 0, yet the binding keeps the texture among the live objects until
    // SetTexture unbinds it.
    EXPECT_EQ(t->Release(), 0u);
    int bound = D3D9TestLiveObjects();
    dev->SetTexture(0, nullptr);
    EXPECT_LT(D3D9TestLiveObjects(), bound);
    // A resource keeps its device: releasing the device first leaves both alive.
    IDirect3DVertexBuffer9 *vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    // The vertex buffer holds a reference to its device, so the device's own Release leaves 1.
    EXPECT_EQ(dev->Release(), 1u);
    IDirect3DDevice9 *again = nullptr;
    // GetDevice returns the same device with a reference added, which is dropped at once.
    ASSERT_EQ(vb->GetDevice(&again), D3D_OK);
    EXPECT_EQ(again, dev);
    again->Release();
    EXPECT_EQ(vb->Release(), 0u);  // frees the buffer and then the device
    EXPECT_EQ(d3d->Release(), 0u);
}

// Tests on this fixture start inside a scene with the fixture's device and back-buffer surface,
// and end by calling BeginScene so they leave it that way.
class Device : public D3D9Test {
protected:
    // Outside the scene: the device reset to a windowed back buffer of this size and format.
    void ResetBackBuffer(UINT width, UINT height, D3DFORMAT format, UINT interval) {
        // The scene is ended first, and the back buffer released, because Reset refuses while a
        // reference to the back buffer is held; back is fetched again afterwards so the fixture's
        // pointer stays valid.
        dev->EndScene();
        D3DPRESENT_PARAMETERS pp = WindowedParameters(width, height, format);
        pp.PresentationInterval = interval;
        back->Release();
        ASSERT_EQ(dev->Reset(&pp), D3D_OK);
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    }
};

TEST_F(Device, LossAndResetFollowThePlatformRules) {
    dev->EndScene();
    IDirect3DSurface9 *rt = nullptr;
    ASSERT_EQ(dev->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
    IDirect3DTexture9 *managed = MakeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    // While lost, TestCooperativeLevel, Present and Reset all report DEVICELOST; only once
    // resettable does the device report DEVICENOTRESET.
    D3D9TestLoseDevice();
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = WindowedParameters(16, 16, D3DFMT_X8R8G8B8);
    EXPECT_EQ(dev->Reset(&pp), D3DERR_DEVICELOST);
    D3D9TestMakeDeviceResettable();
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Default-pool surfaces and references to the back buffer must go first.
    EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
    rt->Release();
    // Releasing the render target is not enough: the fixture's back-buffer reference still blocks
    // Reset.
    EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
    back->Release();
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // The new back buffer has the width given to Reset, 16.
    EXPECT_EQ(desc.Width, 16u);
    // Managed resources survive; states are back at their defaults.
    EXPECT_EQ(managed->GetLevelCount(), 1u);
    DWORD cull = 0;
    dev->GetRenderState(D3DRS_CULLMODE, &cull);
    // Render states return to their defaults after Reset, so the cull mode reads counterclockwise.
    EXPECT_EQ(cull, D3DCULL_CCW);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
}

TEST_F(Device, RecordsCallsAndScriptsFailures) {
    D3D9TestRecordCalls(true);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTexture(0, nullptr);
    std::vector<std::string> calls = D3D9TestTakeCalls();
    ASSERT_EQ(calls.size(), 4u);
    // Arguments are printed as their numeric values: ZENABLE is 7, COLOROP 1, MODULATE 4, ADDRESSU
    // 1 and CLAMP 3.
    EXPECT_EQ(calls[0], "SetRenderState(7, 1)");
    EXPECT_EQ(calls[1], "SetTextureStageState(1, 1, 4)");
    EXPECT_EQ(calls[2], "SetSamplerState(0, 1, 3)");
    EXPECT_EQ(calls[3], "SetTexture(0, null)");
    // A scripted failure given no HRESULT returns D3DERR_INVALIDCALL.
    D3D9TestFailCall("StretchRect", 1);
    dev->EndScene();
    EXPECT_EQ(dev->StretchRect(back, nullptr, back, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // A count of -1 keeps failing each call, two Presents here, until a count of 0 clears the
    // script.
    D3D9TestFailCall("Present", -1, D3DERR_DEVICELOST);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3D9TestFailCall("Present", 0);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    dev->BeginScene();
}

TEST_F(Device, DrawingNeedsAScene) {
    dev->EndScene();
    // ColourQuad reports the draw's HRESULT; outside a scene the draw is refused, and so are a
    // second EndScene and a second BeginScene.
    EXPECT_EQ(ColourQuad(0, 0, 4, 4, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    EXPECT_EQ(dev->BeginScene(), D3DERR_INVALIDCALL);
}

TEST_F(Device, PresentHandsTheFrameToTheHostAndReadBack) {
    // The hook captures nothing and reports through these statics; hooked is zeroed since statics
    // outlive each run.
    static int hooked = 0;
    static uint32_t firstPixel = 0;
    hooked = 0;
    D3D9SetPresentHook([](const D3D9PresentedFrame &f) {
        ++hooked;
        firstPixel = D3D9FramePixels(f)[0];
        return true;
    });
    ColourQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFF123456u);
    dev->EndScene();
    // A 32 x 24 source stretched to 64 x 48: the recorded frame keeps the source rectangle and
    // marks a destination, while its width stays the back buffer's.
    RECT src{0, 0, 32, 24}, dst{0, 0, 64, 48};
    ASSERT_EQ(dev->Present(&src, &dst, nullptr, nullptr), D3D_OK);
    D3D9SetPresentHook(nullptr);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(firstPixel & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(D3D9TestPresentCount(), 1);
    D3D9TestFrame frame = D3D9TestLastFrame();
    EXPECT_EQ(frame.width, (int)kWidth);
    EXPECT_EQ(frame.source.right, 32);
    EXPECT_TRUE(frame.hasDest);
    EXPECT_TRUE(frame.pixels.empty()) << "the pixels are copied only for a test that asks";
    D3D9TestKeepPresentedPixels(true);
    ASSERT_EQ(dev->Present(&src, &dst, nullptr, nullptr), D3D_OK);
    frame = D3D9TestLastFrame();
    // With kept pixels on, the whole kWidth x kHeight back buffer is copied.
    ASSERT_EQ(frame.pixels.size(), (size_t)kWidth * kHeight);
    EXPECT_EQ(frame.pixels[0] & 0xFFFFFF, 0x123456u);
    // The swap chain presents the same way.
    IDirect3DSwapChain9 *chain = nullptr;
    ASSERT_EQ(dev->GetSwapChain(0, &chain), D3D_OK);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    // Two device presents and one through the swap chain make three.
    EXPECT_EQ(D3D9TestPresentCount(), 3);
    chain->Release();
    dev->BeginScene();
}

// A 16-bit back buffer is converted where the host asks for its pixels; the test face keeps each
// present's own pixels, and a fill reaches every pixel of its rectangle and no other.
TEST_F(Device, SixteenBitBackBufferPresentsEachFrame) {
    static uint32_t hookedPixel = 0;
    D3D9SetPresentHook([](const D3D9PresentedFrame &f) {
        // pitchPixels is the row stride in pixels, so this reads (2, 1), a pixel inside the inner
        // fill each time.
        hookedPixel = D3D9FramePixels(f)[f.pitchPixels + 2];
        return true;
    });
    // A width of 7 gives rows whose stride need not match their width.
    ResetBackBuffer(7, 3, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_IMMEDIATE);
    D3D9TestKeepPresentedPixels(true);
    const RECT all{0, 0, 7, 3}, inner{1, 1, 6, 2};
    // The fills use only full or empty channels, and each is expected back exactly after the
    // 16-bit store.
    for (D3DCOLOR fill : {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u}) {
        ASSERT_EQ(dev->ColorFill(back, &all, 0xFF000000u), D3D_OK);
        ASSERT_EQ(dev->ColorFill(back, &inner, fill), D3D_OK);
        ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(hookedPixel, fill);
        D3D9TestFrame frame = D3D9TestLastFrame();
        // The kept pixels are packed seven to a row: 21 in all, with no stride padding.
        ASSERT_EQ(frame.pixels.size(), 21u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                // The inner rectangle's right and bottom edges are exclusive, so only x 1 to 5 on
                // row 1 take the fill.
                const bool in = x >= 1 && x < 6 && y == 1;
                EXPECT_EQ(frame.pixels[y * 7 + x], in ? fill : 0xFF000000u) << x << "," << y;
            }
    }
    D3D9SetPresentHook(nullptr);
    dev->BeginScene();
}

TEST_F(Device, PacedPresentWaitsForTheNextTick) {
    ResetBackBuffer(8, 8, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_ONE);
    D3D9TestSetPacing(true);
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    // With pacing on and interval one, three presents must span more than two ticks at 60 per
    // second; the first may wait less than a full tick.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    clock_gettime(CLOCK_MONOTONIC, &b);
    double elapsed = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9;
    EXPECT_GT(elapsed, 2.0 / 60.0);
    D3D9TestSetPacing(false);
    dev->BeginScene();
}

}  // namespace

namespace {

TEST_F(D3D9Object, AdapterModeFollowsTheVirtualDisplay) {
    // The platform desktop's bit depth picks the adapter format: 16 bits gives R5G6B5 and 32 gives
    // X8R8G8B8.
    PlatformTestSetDesktop(800, 600, 16);
    IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Height, 600u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    PlatformTestSetDesktop(640, 480, 32);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    d3d->Release();
    // The window manager is put back so later tests do not find this test's 640 x 480 desktop.
    PlatformTestResetWindowManager();
}

}  // namespace
