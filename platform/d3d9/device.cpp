// The device: creation, reference counting, device loss and Reset, resource
// creation and every state setter.
#include "platform/d3d9/internal.h"

namespace d3d9 {

namespace {

// Float render states live in DWORD slots as their raw bit pattern. memcpy copies the four bytes
// without breaking aliasing rules, so 1.0f becomes the DWORD with the same bits.
inline DWORD FloatBits(float f) {
    DWORD d;
    memcpy(&d, &f, 4);
    return d;
}

// A bound object handed out with a reference of its own (none when nothing is bound).
template <class T, class Interface> HRESULT GiveBound(T *bound, Interface **out) {
    // A null out gives D3DERR_INVALIDCALL. When nothing is bound, *out is null and the call still
    // returns D3D_OK.
    if (!out) return D3DERR_INVALIDCALL;
    *out = bound;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

}  // namespace

// Takes a reference on the owning Direct3D9, which the destructor gives back, and registers the
// device in LiveDevices. A back-buffer failure is kept in made instead of being thrown, and states
// are only set up when the back buffer exists.
Device::Device(Direct3D9 *owner, HWND win, DWORD flags, const D3DPRESENT_PARAMETERS &pp)
    : d3d(owner), window(win), behaviour(flags), params(pp) {
    d3d->AddRef();
    ++LiveObjectCount();
    LiveDevices().insert(this);
    swapChain = new SwapChain(this);
    made = CreateBackBuffer();
    if (SUCCEEDED(made)) ResetStates();
    // Room for a large batch's vertices, written now: the first such batch would otherwise
    // grow the scratch onto fresh pages in whatever frame it comes (an area's first one).
    FailedAllocationAs(false, [&] {
        // A failed resize is absorbed and its result ignored, so the device is still built and the
        // scratch simply starts smaller.
        scratchVertices.resize(kScratchVertices);
        return true;
    });
}

Device::~Device() {
    // Bindings go first, because Rebind may free objects that were released while still bound.
    Rebind(state.renderTarget, (Surface *)nullptr);
    Rebind(state.depth, (Surface *)nullptr);
    for (Texture *&t : state.textures) Rebind(t, (Texture *)nullptr);
    UnbindPipeline();
    delete backBuffer;
    delete swapChain;
    // Anything left was released but not yet freed; levels go with their texture.
    std::vector<Tracked *> left;
    // Collected into left before any delete, so objects is not walked while deletions may change
    // it. Texture levels are skipped because each one goes with its texture, and deleting it here
    // as well would delete it twice.
    for (Tracked *object : objects) {
        Surface *surface = dynamic_cast<Surface *>(object);
        if (!surface || surface->kind != SurfaceKind::TextureLevel) left.push_back(object);
    }
    for (Tracked *object : left) delete object;
    --LiveObjectCount();
    LiveDevices().erase(this);
    // The owner is released last, after every object of this device is gone.
    d3d->Release();
}

// In windowed mode a zero width or height becomes 640 or 480, and D3DFMT_UNKNOWN takes the desktop
// format. A count of 0 becomes 1 in either mode. These defaults are written into params, and Reset
// copies params back to the caller.
HRESULT Device::CreateBackBuffer() {
    D3DDISPLAYMODE desktop = DesktopMode();
    if (params.Windowed) {
        if (params.BackBufferWidth == 0) params.BackBufferWidth = 640;
        if (params.BackBufferHeight == 0) params.BackBufferHeight = 480;
        if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = desktop.Format;
    }
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    // An unsupported format is refused before anything is allocated.
    if (!BackBufferFormatSupported(params.BackBufferFormat)) return D3DERR_INVALIDCALL;
    // Nothing here may leave by an exception: Reset puts the old back buffer back on a failure.
    Surface *surface = FailedAllocationAs<Surface *>(nullptr, [&] {
        return new Surface(this, SurfaceKind::BackBuffer, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                           (params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    });
    if (!surface) return E_OUTOFMEMORY;
    // Same argument order as texture levels: the back buffer is not tight and is cleared.
    const HRESULT hr = AllocateImage(surface->image, params.BackBufferFormat, (int)params.BackBufferWidth,
                                     (int)params.BackBufferHeight, false, true, &keptPixels);
    // backBuffer is only set on success, so a failure here leaves it as the caller left it.
    if (FAILED(hr)) {
        delete surface;
        return hr;
    }
    backBuffer = surface;
    return D3D_OK;
}

// Shared by the destructor and ResetStates. Each slot goes through Rebind, so released objects
// held only by the binding can be freed.
void Device::UnbindPipeline() {
    Rebind(state.decl, (VertexDeclaration *)nullptr);
    Rebind(state.vs, (VertexShader *)nullptr);
    Rebind(state.ps, (PixelShader *)nullptr);
    Rebind(state.stream, (VertexBuffer *)nullptr);
    Rebind(state.indices, (IndexBuffer *)nullptr);
}

// Restores every render, stage and sampler state to the values below. It also unbinds textures,
// depth and pipeline, makes the back buffer the render target, and sizes viewport and scissor to
// the back buffer. Transforms, lights, material and all shader constants are cleared, and any open
// scene is ended. It expects backBuffer to be set.
void Device::ResetStates() {
    DeviceState &s = state;
    memset(s.rs, 0, sizeof s.rs);
    // Depth testing is on only when an automatic depth stencil was requested.
    s.rs[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    s.rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    s.rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    s.rs[D3DRS_ZWRITEENABLE] = TRUE;
    s.rs[D3DRS_LASTPIXEL] = TRUE;
    s.rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    s.rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    s.rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    s.rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    s.rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Fog end and density are float states, so their slots get the bits of 1.0f.
    s.rs[D3DRS_FOGEND] = FloatBits(1.0f);
    s.rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    s.rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    s.rs[D3DRS_CLIPPING] = TRUE;
    s.rs[D3DRS_LIGHTING] = TRUE;
    s.rs[D3DRS_COLORVERTEX] = TRUE;
    s.rs[D3DRS_LOCALVIEWER] = TRUE;
    s.rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    s.rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    s.rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    s.rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    s.rs[D3DRS_COLORWRITEENABLE] = 0xF;
    s.rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    s.rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    s.rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    s.rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    // Eight stages, matching the limit of 8 that every stage and sampler setter checks.
    for (DWORD i = 0; i < 8; ++i) {
        DWORD *t = s.tss[i];
        memset(t, 0, sizeof s.tss[i]);
        // Only stage 0 is active: it modulates its texture by the current colour and takes alpha
        // from the texture. Stages 1 to 7 are disabled.
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Stage i reads texture coordinate set i.
        t[D3DTSS_TEXCOORDINDEX] = i;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        DWORD *p = s.ss[i];
        memset(p, 0, sizeof s.ss[i]);
        // Samplers wrap on all three axes and use point filtering without mipmap filtering.
        p[D3DSAMP_ADDRESSU] = p[D3DSAMP_ADDRESSV] = p[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        p[D3DSAMP_MAGFILTER] = p[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        p[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        p[D3DSAMP_MAXANISOTROPY] = 1;
        Rebind(s.textures[i], (Texture *)nullptr);
    }
    // After a failed Reset this rebinds the restored old back buffer.
    Rebind(s.renderTarget, backBuffer);
    Rebind(s.depth, (Surface *)nullptr);
    UnbindPipeline();
    // Full back buffer, depth 0 to 1. For example, an 800×600 back buffer gives an 800×600
    // viewport and scissor at 0,0.
    s.viewport = D3DVIEWPORT9{0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
    s.scissor = RECT{0, 0, (LONG)params.BackBufferWidth, (LONG)params.BackBufferHeight};
    // With no entries, GetTransform reports identity for every type.
    s.transforms.clear();
    s.material = D3DMATERIAL9{};
    s.lights.clear();
    s.fvf = 0;
    std::fill(s.vsConstF.begin(), s.vsConstF.end(), 0.0f);
    std::fill(s.psConstF.begin(), s.psConstF.end(), 0.0f);
    memset(s.vsConstB, 0, sizeof s.vsConstB);
    memset(s.psConstB, 0, sizeof s.psConstB);
    s.streamOffset = s.streamStride = 0;
    // Cleared so BeginScene works again after a Reset.
    inScene = false;
}

// The device answers no interface query. out is nulled when it is given.
HRESULT Device::QueryInterface(REFIID, void **out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Device::Release() {
    // Releasing at a count of zero does nothing and returns 0, so an extra Release cannot delete
    // the device twice.
    if (refs == 0) return 0;
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

// ---- cooperative level and Reset ---------------------------------------------------

HRESULT Device::TestCooperativeLevel() {
    Record("TestCooperativeLevel");
    // NotReset is what a failed Reset leaves behind, and only a successful Reset returns to
    // Operational. Reset itself refuses while the state is Lost.
    if (loss == LossState::Lost) return D3DERR_DEVICELOST;
    if (loss == LossState::NotReset) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

// A fixed figure of 256 << 20 = 268,435,456 bytes, whatever is allocated.
UINT Device::GetAvailableTextureMem() { return 256u << 20; }

HRESULT Device::GetDirect3D(IDirect3D9 **out) {
    if (!out) return D3DERR_INVALIDCALL;
    // The caller gets its own reference and must release it.
    d3d->AddRef();
    *out = d3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9 *caps) {
    Record("Device::GetDeviceCaps");
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = CurrentCaps();
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT, D3DDISPLAYMODE *mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    // Windowed devices report the desktop mode. Full screen reports the back buffer size and
    // format, and a refresh rate of 0 is reported as 60.
    if (params.Windowed) {
        *mode = DesktopMode();
    } else {
        *mode = D3DDISPLAYMODE{params.BackBufferWidth, params.BackBufferHeight,
                               params.FullScreen_RefreshRateInHz ? params.FullScreen_RefreshRateInHz : 60,
                               params.BackBufferFormat};
    }
    return D3D_OK;
}

HRESULT Device::GetSwapChain(UINT index, IDirect3DSwapChain9 **out) {
    Record("GetSwapChain", index);
    // There is one swap chain, so only index 0 is accepted.
    if (!out || index != 0) return D3DERR_INVALIDCALL;
    swapChain->AddRef();
    *out = swapChain;
    return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS *pp) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("Reset", (const void *)pp);
        if (!pp) return D3DERR_INVALIDCALL;
        if (HRESULT hr = ScriptedFailure("Reset")) return hr;
        // Checked before the reference checks, so a lost device fails with D3DERR_DEVICELOST
        // whatever is still held.
        if (loss == LossState::Lost) return D3DERR_DEVICELOST;
        // As on the platform: every default-pool resource and every reference to the
        // back buffer or swap chain must be gone first.
        if (backBuffer->extRefs > 0 || swapChain->extRefs > 0) return D3DERR_INVALIDCALL;
        // Back-buffer surfaces are skipped because the extRefs check above covers them. Texture
        // levels are not counted on their own. Every other default-pool object that still has
        // references blocks the Reset, while managed and system-memory objects may stay alive.
        for (Tracked *object : objects) {
            Surface *surface = dynamic_cast<Surface *>(object);
            if (surface && (surface->kind == SurfaceKind::BackBuffer || surface->kind == SurfaceKind::TextureLevel))
                continue;
            if (object->pool == D3DPOOL_DEFAULT && object->refs > 0) return D3DERR_INVALIDCALL;
        }
        // Drop the bindings (which frees released objects) before the back buffer goes.
        Rebind(state.renderTarget, (Surface *)nullptr);
        // The old parameters and back buffer are kept so a failed CreateBackBuffer can be undone
        // completely.
        D3DPRESENT_PARAMETERS old = params;
        Surface *oldBack = backBuffer;
        backBuffer = nullptr;
        params = *pp;
        // On failure the old parameters and back buffer come back and states are reset onto them.
        // The device is marked NotReset, so TestCooperativeLevel reports D3DERR_DEVICENOTRESET
        // until a Reset succeeds.
        if (HRESULT hr = CreateBackBuffer(); FAILED(hr)) {
            params = old;
            backBuffer = oldBack;
            ResetStates();
            loss = LossState::NotReset;
            return hr;
        }
        // Deleted only once its replacement exists.
        delete oldBack;
        ResetStates();
        *pp = params;
        loss = LossState::Operational;
        return D3D_OK;
    });
}

HRESULT Device::GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **out) {
    Record("GetBackBuffer", chain, index, type);
    // Only chain 0, index 0 and a mono back buffer are served.
    if (!out || chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
    backBuffer->AddRef();
    *out = backBuffer;
    return D3D_OK;
}

void Device::SetDialogBoxMode(BOOL enable) {
    Record("SetDialogBoxMode", enable);
    // Only stored; nothing in this file reads it.
    dialogBoxMode = enable;
}

// ---- resources ------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9 **out, HANDLE *) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("CreateTexture", width, height, levels, usage, format, pool);
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (HRESULT hr = ScriptedFailure("CreateTexture")) return hr;
        const D3DCAPS9 &caps = CurrentCaps();
        // A zero size, or one above the current caps maximum in either dimension, is refused.
        if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
            return D3DERR_INVALIDCALL;
        // Render-target textures must be in the default pool.
        if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
        if (!FormatSupported(usage, format)) return D3DERR_INVALIDCALL;
        // full counts the levels of a complete mip chain, growing while either dimension shifted
        // right is still nonzero. For 256×64, 256 >> 8 is 1 and both shifts by 9 are 0, so full is
        // 9 (256 down to 1). A levels value of 0, or one above full, gives the whole chain.
        UINT full = 1;
        while ((width >> full) || (height >> full)) ++full;
        if (levels == 0 || levels > full) levels = full;
        // Made before its levels. If a level fails, releasing the texture also disposes of the
        // levels pushed so far.
        Texture *texture = new Texture(this, usage, pool);
        for (UINT i = 0; i < levels; ++i) {
            // Managed, system-memory and dynamic textures can be locked; default-pool ones cannot.
            bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
            Surface *level = new Surface(this, SurfaceKind::TextureLevel, pool, usage, lockable);
            level->container = texture;
            // Each level halves, clamped at 1. Level 8 of 256×64 is 1×1, because 64 >> 8 is 0 and
            // becomes 1.
            int w = (int)std::max(1u, width >> i), h = (int)std::max(1u, height >> i);
            // A level no lock reaches keeps its 32-bit rows tight, so that draws read its texels in place.
            const bool tight = !lockable && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8);
            // A managed texture's owner fills or clears it through a lock before drawing from it; a
            // new texture's contents are not promised, so its memory is not cleared here. Block
            // formats stay cleared: nothing clears them before their first transfer.
            const bool cleared = pool != D3DPOOL_MANAGED || IsBlockFormat(format);
            if (HRESULT hr = AllocateImage(level->image, format, w, h, tight, cleared, &keptPixels); FAILED(hr)) {
                delete level;
                texture->Release();
                return hr;
            }
            // A non-negative NewTextureFill value is written into every byte of an uncleared
            // level. A negative value leaves the memory as AllocateImage gave it.
            if (!cleared && NewTextureFill() >= 0)
                std::memset(level->image.bits.data(), NewTextureFill(), level->image.bits.size());
            texture->levels.push_back(level);
        }
        // One cache entry per level.
        texture->caches.resize(levels);
        *out = texture;
        return D3D_OK;
    });
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **out,
                                   HANDLE *) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("CreateVertexBuffer", length, usage, fvf, pool);
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (HRESULT hr = ScriptedFailure("CreateVertexBuffer")) return hr;
        // Lengths from 1 byte up to 64 << 20 = 67,108,864 bytes are accepted.
        if (length == 0 || length > (64u << 20)) return D3DERR_INVALIDCALL;
        *out = new VertexBuffer(this, length, usage, fvf, pool);
        return D3D_OK;
    });
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9 **out,
                                  HANDLE *) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("CreateIndexBuffer", length, usage, format, pool);
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (HRESULT hr = ScriptedFailure("CreateIndexBuffer")) return hr;
        // Same length range as vertex buffers, and only 16-bit or 32-bit index formats.
        if (length == 0 || length > (64u << 20) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
            return D3DERR_INVALIDCALL;
        *out = new IndexBuffer(this, length, usage, format, pool);
        return D3D_OK;
    });
}

namespace {

// Callers have already checked out and nulled it, so it is written only on success. The image is
// allocated neither tight nor cleared, and a failure releases the half-built surface.
HRESULT MakeSurface(Device *device, SurfaceKind kind, D3DPOOL pool, DWORD usage, bool lockable, UINT width, UINT height,
                    D3DFORMAT format, IDirect3DSurface9 **out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Surface *surface = new Surface(device, kind, pool, usage, lockable);
        // Depth surfaces hold the far plane and the others read as zeros, each written when first used.
        const bool depth = kind == SurfaceKind::Depth;
        if (HRESULT hr =
                AllocateImage(surface->image, format, (int)width, (int)height, false, false, &device->keptPixels);
            FAILED(hr)) {
            surface->Release();
            return hr;
        }
        // Non-depth formats other than video formats are marked so zeros are written on first use.
        // Video-format surfaces get no pending clear.
        surface->image.clearPending = !depth && !IsVideoFormat(format);
        *out = surface;
        return D3D_OK;
    });
}

}  // namespace

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   DWORD quality, BOOL lockable, IDirect3DSurface9 **out, HANDLE *) {
    Record("CreateRenderTarget", width, height, format, multiSample, quality, lockable);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (HRESULT hr = ScriptedFailure("CreateRenderTarget")) return hr;
    // Multisampling is never accepted, and lockable is passed through as asked.
    if (multiSample != D3DMULTISAMPLE_NONE || !FormatSupported(D3DUSAGE_RENDERTARGET, format))
        return D3DERR_INVALIDCALL;
    return MakeSurface(this, SurfaceKind::RenderTarget, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, lockable != 0, width,
                       height, format, out);
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          DWORD quality, BOOL discard, IDirect3DSurface9 **out, HANDLE *) {
    Record("CreateDepthStencilSurface", width, height, format, multiSample, quality, discard);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (HRESULT hr = ScriptedFailure("CreateDepthStencilSurface")) return hr;
    FormatInfo info;
    // The format must be known, carry depth, and be supported for depth stencil use. The surface
    // is never lockable, and discard is only recorded.
    if (multiSample != D3DMULTISAMPLE_NONE || !GetFormatInfo(format, &info) || !info.depth ||
        !FormatSupported(D3DUSAGE_DEPTHSTENCIL, format))
        return D3DERR_INVALIDCALL;
    return MakeSurface(this, SurfaceKind::Depth, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, false, width, height, format,
                       out);
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9 **out, HANDLE *) {
    Record("CreateOffscreenPlainSurface", width, height, format, pool);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (HRESULT hr = ScriptedFailure("CreateOffscreenPlainSurface")) return hr;
    // Video formats (YV12, YUY2, UYVY) are refused unless the test face allows them: callers take
    // their RGB path.
    FormatInfo info;
    const bool video = IsVideoFormat(format) && VideoSurfacesAllowed();
    // The managed pool is always refused. Non-video formats must be known and not depth. Surfaces
    // made here are always lockable, with usage 0.
    if (pool == D3DPOOL_MANAGED || (!video && (!GetFormatInfo(format, &info) || info.depth))) return D3DERR_INVALIDCALL;
    return MakeSurface(this, SurfaceKind::Offscreen, pool, 0, true, width, height, format, out);
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("SetRenderTarget", index, (const void *)surface);
        // There is one render target, and null is refused, so one is always bound after a success.
        if (index != 0 || !surface) return D3DERR_INVALIDCALL;
        Surface *s = static_cast<Surface *>(surface);
        if (!s->IsRenderTarget() || s->image.depth) return D3DERR_INVALIDCALL;
        // Draws write parts of it and blend with what is there.
        s->image.SettleClear();
        Rebind(state.renderTarget, s);
        // The viewport and scissor are reset to the whole new target, because the old ones may be
        // larger than it.
        state.viewport = D3DVIEWPORT9{0, 0, (DWORD)s->image.width, (DWORD)s->image.height, 0.0f, 1.0f};
        state.scissor = RECT{0, 0, s->image.width, s->image.height};
        return D3D_OK;
    });
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9 **out) {
    if (!out || index != 0) return D3DERR_INVALIDCALL;
    *out = state.renderTarget;
    // With nothing bound, *out stays null and no reference is taken.
    if (!*out) return D3DERR_NOTFOUND;
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9 *surface) {
    Record("SetDepthStencilSurface", (const void *)surface);
    Surface *s = static_cast<Surface *>(surface);
    // Null unbinds the depth surface. A surface without a depth format is refused.
    if (s && !s->image.depth) return D3DERR_INVALIDCALL;
    Rebind(state.depth, s);
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9 **out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = state.depth;
    if (!*out) return D3DERR_NOTFOUND;
    (*out)->AddRef();
    return D3D_OK;
}

// ---- scene and fixed-function state ---------------------------------------------------

HRESULT Device::BeginScene() {
    Record("BeginScene");
    // Scenes do not nest: BeginScene inside a scene and EndScene outside one both fail.
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    Record("EndScene");
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX *matrix) {
    Record("SetTransform", type);
    if (!matrix) return D3DERR_INVALIDCALL;
    // Kept in a map by type. Types never set read back as identity through GetTransform.
    state.transforms[type] = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX *matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    auto it = state.transforms.find(type);
    *matrix = it == state.transforms.end() ? IdentityMatrix() : it->second;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9 *vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    Record("SetViewport", vp->X, vp->Y, vp->Width, vp->Height, vp->MinZ, vp->MaxZ);
    if (HRESULT hr = ScriptedFailure("SetViewport")) return hr;
    // Reads the bound render target's size, so one must be bound when this is called.
    const Image &target = state.renderTarget->image;
    // Summed in 64 bits so X + Width cannot wrap. With X = 0xFFFFFFFF and Width = 2, 32-bit sums
    // would give 1 and pass.
    if ((uint64_t)vp->X + vp->Width > (uint64_t)target.width ||
        (uint64_t)vp->Y + vp->Height > (uint64_t)target.height || vp->MinZ < 0.0f || vp->MaxZ > 1.0f ||
        vp->MinZ > vp->MaxZ)
        return D3DERR_INVALIDCALL;
    state.viewport = *vp;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9 *vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = state.viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9 *material) {
    Record("SetMaterial", (const void *)material);
    if (!material) return D3DERR_INVALIDCALL;
    state.material = *material;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9 *material) {
    if (!material) return D3DERR_INVALIDCALL;
    *material = state.material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9 *light) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("SetLight", index, light ? light->Type : 0u);
        // Only light types from point to directional are accepted.
        if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
        // operator[] makes an unset slot, and only its light is written, so an existing slot keeps
        // its enabled flag.
        state.lights[index].light = *light;
        return D3D_OK;
    });
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9 *light) {
    auto it = state.lights.find(index);
    // An index that was never set or enabled is refused.
    if (!light || it == state.lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("LightEnable", index, enable);
        auto it = state.lights.find(index);
        if (it == state.lights.end()) {
            // As on the platform: enabling an unset light gives it the default light.
            LightSlot slot;
            slot.light.Type = D3DLIGHT_DIRECTIONAL;
            slot.light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
            slot.light.Direction = D3DVECTOR{0, 0, 1};
            it = state.lights.emplace(index, slot).first;
        }
        // Any nonzero enable is stored as TRUE.
        it->second.enabled = enable ? TRUE : FALSE;
        return D3D_OK;
    });
}

HRESULT Device::GetLightEnable(DWORD index, BOOL *enable) {
    auto it = state.lights.find(index);
    if (!enable || it == state.lights.end()) return D3DERR_INVALIDCALL;
    *enable = it->second.enabled;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE type, DWORD value) {
    Record("SetRenderState", type, value);
    if (HRESULT hr = ScriptedFailure("SetRenderState")) return hr;
    // The value is stored raw, with no check per state.
    if (type >= D3D9_RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
    state.rs[type] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE type, DWORD *value) {
    if (!value || type >= D3D9_RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
    *value = state.rs[type];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) {
    Record("SetTexture", stage, (const void *)texture);
    if (stage >= 8) return D3DERR_INVALIDCALL;
    // Null unbinds the stage's texture.
    Rebind(state.textures[stage], static_cast<Texture *>(texture));
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9 **out) {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    return GiveBound(state.textures[stage], out);
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    Record("SetTextureStageState", stage, type, value);
    if (stage >= 8 || type >= D3D9_STAGE_STATE_COUNT) return D3DERR_INVALIDCALL;
    state.tss[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) {
    if (!value || stage >= 8 || type >= D3D9_STAGE_STATE_COUNT) return D3DERR_INVALIDCALL;
    *value = state.tss[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    Record("SetSamplerState", sampler, type, value);
    if (sampler >= 8 || type >= D3D9_SAMPLER_STATE_COUNT) return D3DERR_INVALIDCALL;
    state.ss[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value) {
    if (!value || sampler >= 8 || type >= D3D9_SAMPLER_STATE_COUNT) return D3DERR_INVALIDCALL;
    *value = state.ss[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT *rect) {
    if (!rect) return D3DERR_INVALIDCALL;
    Record("SetScissorRect", rect->left, rect->top, rect->right, rect->bottom);
    // Empty rectangles, where left equals right, are accepted. The rectangle is not clipped to the
    // render target.
    if (rect->left > rect->right || rect->top > rect->bottom) return D3DERR_INVALIDCALL;
    state.scissor = *rect;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT *rect) {
    if (!rect) return D3DERR_INVALIDCALL;
    *rect = state.scissor;
    return D3D_OK;
}

// ---- declarations, shaders, streams ----------------------------------------------------

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("CreateVertexDeclaration", (const void *)elements);
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (!elements) return D3DERR_INVALIDCALL;
        if (HRESULT hr = ScriptedFailure("CreateVertexDeclaration")) return hr;
        // At most 64 elements are scanned for the end marker, which is Stream 0xFF. Three elements
        // followed by the marker break at i = 3, and a list without the marker in its first 64
        // elements is refused.
        for (int i = 0;; ++i) {
            if (i >= 64) return D3DERR_INVALIDCALL;
            if (elements[i].Stream == 0xFF) break;
            if (elements[i].Type >= D3DDECLTYPE_UNUSED) return D3DERR_INVALIDCALL;
        }
        *out = new VertexDeclaration(this, elements);
        return D3D_OK;
    });
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl) {
    Record("SetVertexDeclaration", (const void *)decl);
    Rebind(state.decl, static_cast<VertexDeclaration *>(decl));
    // A declaration and an FVF exclude each other: a non-null declaration zeroes the FVF, and a
    // nonzero FVF unbinds the declaration. Null or zero leaves the other as it is.
    if (decl) state.fvf = 0;
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9 **out) { return GiveBound(state.decl, out); }

HRESULT Device::SetFVF(DWORD fvf) {
    Record("SetFVF", fvf);
    state.fvf = fvf;
    if (fvf) Rebind(state.decl, (VertexDeclaration *)nullptr);
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD *fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = state.fvf;
    return D3D_OK;
}

namespace {

// Shader byte code: a version token, then tokens up to the end token 0x0000FFFF.
size_t ShaderWords(const DWORD *code, DWORD versionTop) {
    // The top half of the first token must equal versionTop. The scan looks for the end token
    // within the first 2^20 tokens, and the count includes both the version and end tokens:
    // {version, a, b, end} gives 4. A result of 0 means the code is refused.
    if (!code || (code[0] & 0xFFFF0000u) != versionTop) return 0;
    for (size_t i = 1; i < (1u << 20); ++i)
        if (code[i] == 0x0000FFFFu) return i + 1;
    return 0;
}

// Both shader kinds: checked byte code of their own version makes the object.
template <class Shader, class Interface>
HRESULT CreateShader(Device *device, const char *call, const DWORD *function, DWORD versionTop, Interface **out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record(call, (const void *)function);
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (HRESULT hr = ScriptedFailure(call)) return hr;
        size_t words = ShaderWords(function, versionTop);
        // This covers null byte code too, since ShaderWords returns 0 for it.
        if (!words) return D3DERR_INVALIDCALL;
        *out = new Shader(device, function, words);
        return D3D_OK;
    });
}

// Constant registers of `width` values each; `slots` registers in all.
template <class T> HRESULT CopyConstants(T *registers, UINT slots, UINT width, UINT start, const T *data, UINT count) {
    // start + count is summed in 64 bits so a huge count cannot wrap past slots. With width 4,
    // start 2 and count 3, twelve values are copied starting at value 8.
    if (!data || (uint64_t)start + count > slots) return D3DERR_INVALIDCALL;
    memcpy(registers + (size_t)start * width, data, (size_t)count * width * sizeof(T));
    return D3D_OK;
}

}  // namespace

HRESULT Device::CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **out) {
    return CreateShader<VertexShader>(this, "CreateVertexShader", function, 0xFFFE0000u, out);
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9 *shader) {
    Record("SetVertexShader", (const void *)shader);
    Rebind(state.vs, static_cast<VertexShader *>(shader));
    return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9 **out) { return GiveBound(state.vs, out); }

HRESULT Device::SetVertexShaderConstantF(UINT start, const float *data, UINT count) {
    Record("SetVertexShaderConstantF", start, count);
    // 256 vertex float registers of four floats each, against 32 for pixel shaders and 16 boolean
    // registers for each kind.
    return CopyConstants(state.vsConstF.data(), 256, 4, start, data, count);
}

HRESULT Device::SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count) {
    Record("SetVertexShaderConstantB", start, count);
    return CopyConstants(state.vsConstB, 16, 1, start, data, count);
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) {
    Record("SetStreamSource", stream, (const void *)buffer, offset, stride);
    // Only stream 0 is kept, and the offset and stride are stored without checks.
    if (stream != 0) return D3DERR_INVALIDCALL;
    Rebind(state.stream, static_cast<VertexBuffer *>(buffer));
    state.streamOffset = offset;
    state.streamStride = stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9 *buffer) {
    Record("SetIndices", (const void *)buffer);
    Rebind(state.indices, static_cast<IndexBuffer *>(buffer));
    return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **out) {
    return CreateShader<PixelShader>(this, "CreatePixelShader", function, 0xFFFF0000u, out);
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9 *shader) {
    Record("SetPixelShader", (const void *)shader);
    Rebind(state.ps, static_cast<PixelShader *>(shader));
    return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9 **out) { return GiveBound(state.ps, out); }

HRESULT Device::SetPixelShaderConstantF(UINT start, const float *data, UINT count) {
    Record("SetPixelShaderConstantF", start, count);
    return CopyConstants(state.psConstF.data(), 32, 4, start, data, count);
}

HRESULT Device::SetPixelShaderConstantB(UINT start, const BOOL *data, UINT count) {
    Record("SetPixelShaderConstantB", start, count);
    return CopyConstants(state.psConstB, 16, 1, start, data, count);
}

}  // namespace d3d9
