// The Direct3D 9 object and the resources a device makes: reference counting,
// surfaces, textures with mip levels, buffers, declarations and shaders.
#include "platform/d3d9/internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace d3d9 {

// ---- bookkeeping ----------------------------------------------------------------

Tracked::Tracked(Device *owner, bool public_) : device(owner), holdsDevice(public_) {
    // Each tracked object is counted as live and registered in the device's object set; public
    // ones also take a device reference for as long as they exist.
    ++LiveObjectCount();
    device->objects.insert(this);
    if (holdsDevice) device->AddRef();
}

Tracked::~Tracked() {
    // Only the count and the registration are undone here; the device reference is dropped by
    // TrackedRelease after the delete.
    --LiveObjectCount();
    device->objects.erase(this);
}

ULONG Tracked::TrackedAddRef() {
    // A count rising from zero takes a device reference again, matching the release made when it
    // last fell to zero.
    if (refs++ == 0 && holdsDevice) device->AddRef();
    return refs;
}

ULONG Tracked::TrackedRelease() {
    // Releasing an object whose count is already zero changes nothing and reports zero.
    if (refs == 0) return 0;
    ULONG left = --refs;
    if (left == 0) {
        // The owner and the flag are copied first because the delete on the next line can free
        // this object before the device is released.
        Device *owner = device;
        bool hold = holdsDevice;
        // While the object is still bound, it is kept alive with a count of zero, and Unbind
        // deletes it when the last binding goes.
        if (bindings == 0) delete this;
        if (hold) owner->Release();
    }
    return left;
}

void Tracked::Unbind() {
    // This is the other half of TrackedRelease's rule: an object is deleted only once it has
    // neither references nor bindings, whichever reaches zero last.
    if (--bindings == 0 && refs == 0) delete this;
}

namespace {

template <class T> HRESULT GiveDevice(Device *device, IDirect3DDevice9 **out) {
    // A null out pointer fails before the device reference is taken, so a failed call leaves the
    // count unchanged.
    if (!out) return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}

HRESULT NoInterface(void **out) {
    // The out pointer is cleared when it is given, so callers never keep a stale interface.
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

}  // namespace

// ---- surfaces -------------------------------------------------------------------

Surface::Surface(Device *owner, SurfaceKind k, D3DPOOL p, DWORD u, bool canLock)
    : Tracked(owner, k != SurfaceKind::BackBuffer && k != SurfaceKind::TextureLevel), kind(k), usage(u),
      lockable(canLock) {
    // Back buffers and texture levels pass false to Tracked, so they hold no device reference of
    // their own.
    pool = p;
    // A texture level's count stays at zero because AddRef and Release forward to its container;
    // the level lives exactly as long as the texture.
    if (k == SurfaceKind::TextureLevel) refs = 0;
}

// The memory goes to the next surface of its size.
Surface::~Surface() {
    // The image is unshared before its bytes move, so the memory handed on belongs to this surface
    // alone.
    image.Unshare();
    device->keptPixels.Keep(std::move(image.bits));
}

HRESULT Surface::QueryInterface(REFIID, void **out) { return NoInterface(out); }

ULONG Surface::AddRef() {
    // Counting a level counts its texture, so a level handed out keeps the whole texture alive.
    if (kind == SurfaceKind::TextureLevel) return container->AddRef();
    if (kind == SurfaceKind::BackBuffer) {
        // A back buffer keeps its own count, and each reference also holds the device.
        device->AddRef();
        return (ULONG)++extRefs;
    }
    return TrackedAddRef();
}

ULONG Surface::Release() {
    if (kind == SurfaceKind::TextureLevel) return container->Release();
    if (kind == SurfaceKind::BackBuffer) {
        // With no outstanding references, the release is ignored and the device count is left
        // alone.
        if (extRefs == 0) return 0;
        ULONG left = (ULONG)--extRefs;
        device->Release();
        return left;
    }
    return TrackedRelease();
}

Tracked *Surface::Owner() {
    // For a level, the container is the object whose lifetime matters.
    if (kind == SurfaceKind::TextureLevel) return container;
    return this;
}

HRESULT Surface::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<Surface>(device, out); }

HRESULT Surface::GetContainer(REFIID, void **out) {
    if (!out) return D3DERR_INVALIDCALL;
    // Only texture levels have a container; any other surface reports no interface.
    if (kind == SurfaceKind::TextureLevel) {
        container->AddRef();
        *out = static_cast<IDirect3DTexture9 *>(container);
        return D3D_OK;
    }
    return NoInterface(out);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC *desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = image.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    // Multisampling is never reported, which matches CreateDevice refusing any multisample type.
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = (UINT)image.width;
    desc->Height = (UINT)image.height;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT *out, const RECT *rect, DWORD flags) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("Surface::LockRect", (const void *)rect, flags);
        if (HRESULT hr = ScriptedFailure("LockRect")) return hr;
        // The call fails on a null out pointer, a second lock, a surface created unlockable, or a
        // depth image.
        if (!out || image.locked || !lockable || image.depth) return D3DERR_INVALIDCALL;
        RECT r{0, 0, image.width, image.height};
        if (rect) {
            r = *rect;
            // A rectangle must be non-empty and lie wholly inside the image; right and bottom are
            // exclusive.
            if (r.left < 0 || r.top < 0 || r.right > image.width || r.bottom > image.height || r.left >= r.right ||
                r.top >= r.bottom)
                return D3DERR_INVALIDCALL;
            // Block-compressed images lock whole 4×4 blocks, so left and top must be multiples of
            // 4.
            if (image.blockBytes && ((r.left & 3) || (r.top & 3))) return D3DERR_INVALIDCALL;
        }
        // A write lock prepares the bytes for change; a read-only lock takes the reading path, and
        // UnlockRect undoes it.
        lockedForWriting = !(flags & D3DLOCK_READONLY);
        if (lockedForWriting) image.BeforeWrite();
        else image.LockForReading();
        image.SettleClear();
        out->Pitch = image.RowPitch();
        // For blocks the pointer moves by block rows and columns: with left 8, top 4 and 8 bytes
        // per block it is Row(1) plus 16.
        if (image.blockBytes) out->pBits = image.Row(r.top / 4) + (size_t)(r.left / 4) * image.blockBytes;
        else out->pBits = image.Row(r.top) + (size_t)r.left * image.bytes;
        image.locked = true;
        if (lockedForWriting) {
            // Rectangles written one after another add up (the last ones into one); any other
            // change starts anew.
            if (image.areaTo == 0 || image.version != image.areaTo) {
                image.areaFrom = image.version;
                image.areaCount = 0;
            }
            // Up to kAreas rectangles are kept separately; any further one is merged into the
            // bounding box of the last slot.
            if (image.areaCount < Image::kAreas) {
                image.areas[image.areaCount++] = r;
            } else {
                RECT &a = image.areas[Image::kAreas - 1];
                a = RECT{std::min(a.left, r.left), std::min(a.top, r.top), std::max(a.right, r.right),
                         std::max(a.bottom, r.bottom)};
            }
            // The version moves at a write lock and again at unlock, so Texels sees the lock as a
            // change.
            ++image.version;
        }
        return D3D_OK;
    });
}

HRESULT Surface::UnlockRect() {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("Surface::UnlockRect");
        if (!image.locked) return D3DERR_INVALIDCALL;
        image.locked = false;
        if (!lockedForWriting) image.UnlockAfterReading();
        // Each unlock advances the version; after a write, areaTo marks this version so the next
        // write lock extends the same list, while a read unlock sets it to zero.
        ++image.version;
        image.areaTo = lockedForWriting ? image.version : 0;
        return D3D_OK;
    });
}

// ---- textures -------------------------------------------------------------------

Texture::Texture(Device *owner, DWORD u, D3DPOOL p) : Tracked(owner, true), usage(u) { pool = p; }

Texture::~Texture() {
    // Levels are deleted directly because their reference counts live in the texture.
    for (Surface *level : levels) delete level;
    // Each level's decoded copy is handed to the device for reuse by later caches of the same
    // size.
    for (Cache &cache : caches) device->keptTexels.Keep(std::move(cache.argb));
}

HRESULT Texture::QueryInterface(REFIID, void **out) { return NoInterface(out); }
HRESULT Texture::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<Texture>(device, out); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) {
    // An index past the last level fails instead of reading outside levels.
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9 **out) {
    if (!out || level >= levels.size()) return D3DERR_INVALIDCALL;
    // The texture is counted, not the level, because a level's references are its container's.
    AddRef();
    *out = levels[level];
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("Texture::LockRect", level, (const void *)rect, flags);
        // Index checks happen here; the level's own LockRect applies the rectangle and flag rules.
        if (level >= levels.size()) return D3DERR_INVALIDCALL;
        return levels[level]->LockRect(locked, rect, flags);
    });
}

HRESULT Texture::UnlockRect(UINT level) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("Texture::UnlockRect", level);
        if (level >= levels.size()) return D3DERR_INVALIDCALL;
        return levels[level]->UnlockRect();
    });
}

const uint32_t *Texture::Texels(int level, int top, int bottom, int left, int right) {
    // Texels returns ARGB8888 rows for a level, either the image's own bytes or a decoded copy
    // that is filled only where asked and kept up to date by version.
    Cache &cache = caches[level];
    Surface *surface = levels[level];
    Image &image = surface->image;
    // Read in place unless the level is the target of this very draw (it would read its own writes).
    const bool tight = image.pitch == image.width * 4 && !image.blockBytes &&
                       (image.format == D3DFMT_A8R8G8B8 || image.format == D3DFMT_X8R8G8B8) &&
                       device->state.renderTarget != surface;
    // The rows are split into bands of kTexelBand; for example, a height of 100 with bands of 16
    // gives 7 bands, and the last band is short.
    const int bandCount = (image.height + kTexelBand - 1) / kTexelBand;
    // Part of the level's texels into the copy, counted.
    auto decode = [&](const RECT &part) {
        image.ToArgbArea(cache.argb.data(), part);
        NoteTexelsDecoded((size_t)std::max(0L, (long)(part.right - part.left)) *
                          (size_t)std::max(0L, (long)(part.bottom - part.top)));
    };
    // The partial update applies only when the copy was current at areaFrom, nothing but write
    // locks changed the image since, and the format decodes by area with the buffers still the
    // right size.
    if (!tight && !cache.inPlace && cache.version != image.version && cache.version == image.areaFrom &&
        image.version == image.areaTo && !image.blockBytes && !IsVideoFormat(image.format) &&
        cache.argb.size() == (size_t)image.width * image.height && cache.bands.size() == (size_t)bandCount) {
        // Only these rectangles were written since the cache was made: their part of the bands'
        // columns decoded so far (the others are decoded when drawn).
        for (int i = 0; i < image.areaCount; ++i) {
            const RECT &a = image.areas[i];
            const int from = std::max(0, (int)a.top), to = std::min(image.height, (int)a.bottom);
            // Each rectangle's rows are walked band by band, and only the columns a band has
            // already decoded are redone.
            for (int band = from / kTexelBand; from < to && band <= (to - 1) / kTexelBand; ++band) {
                const Columns done = cache.bands[(size_t)band];
                const RECT part{std::max((int)a.left, done.left), std::max(from, band * kTexelBand),
                                std::min((int)a.right, done.right), std::min(to, (band + 1) * kTexelBand)};
                if (part.left < part.right) decode(part);
            }
        }
        // Once the written parts are redone, the copy matches this version, so the rebuild below
        // is skipped.
        cache.version = image.version;
    }
    // A full rebuild happens on any other change, or when the image can no longer be read in
    // place, such as when it became this draw's render target.
    if (cache.version != image.version || (cache.inPlace && !tight)) {
        // X8R8G8B8 is read in place only if the top byte of every texel is known to be set, either
        // recorded for this version or checked now.
        cache.inPlace = tight && (image.format == D3DFMT_A8R8G8B8 || image.topSetVersion == image.version ||
                                  TopBytesSet(image.bits.data(), (size_t)image.width * image.height));
        if (cache.inPlace) {
            // Swapping with an empty vector frees the copy's memory instead of only clearing it.
            decltype(cache.argb)().swap(cache.argb);
            cache.bands.clear();
            cache.decoded = 0;
        } else {
            const size_t texels = (size_t)image.width * image.height;
            // A copy of another size is replaced by one from the device's kept buffers, and resize
            // then fixes its exact length.
            if (cache.argb.size() != texels) cache.argb = device->keptTexels.Take(texels);
            cache.argb.resize(texels);
            // Every band starts with an empty span, so all texels are decoded again on demand.
            cache.bands.assign((size_t)bandCount, Columns{});
            cache.decoded = 0;
        }
        cache.version = image.version;
    }
    if (!cache.inPlace) {
        // Blocks and packed video pixels are decoded whole.
        if (image.blockBytes || IsVideoFormat(image.format)) {
            // The request is widened to the whole level for these formats.
            top = left = 0;
            bottom = image.height;
            right = image.width;
        }
        top = std::max(top, 0);
        bottom = std::min(bottom, image.height);
        left = std::max(left, 0);
        right = std::min(right, image.width);
        // An empty column range makes the row range empty too, so no band is touched.
        if (left >= right) bottom = top;
        // With no rows, last is first minus one and the band loop below does not run.
        const int first = top / kTexelBand, last = bottom > top ? (bottom - 1) / kTexelBand : first - 1;
        // Nothing decoded yet and every texel wanted: one pass over the level.
        bool all = bottom > top && first == 0 && last == bandCount - 1 && left == 0 && right == image.width;
        // The single pass is taken only if no band in range has decoded anything, so no decoded
        // work is repeated.
        for (int band = first; all && band <= last; ++band) all = cache.bands[(size_t)band].right == 0;
        if (all) {
            image.ToArgb(cache.argb.data());
            NoteTexelsDecoded(cache.argb.size());
            // After a full decode, every band records the full width as done.
            std::fill(cache.bands.begin(), cache.bands.end(), Columns{0, image.width});
            cache.decoded = cache.bands.size();
        } else {
            auto holds = [&](int band) {
                const Columns &done = cache.bands[(size_t)band];
                return done.left <= left && right <= done.right;
            };
            for (int band = first; band <= last; ++band) {
                if (holds(band)) continue;
                Columns &done = cache.bands[(size_t)band];
                // A band's decoded columns stay one span: the gap to the new ones is decoded too.
                const int rowsTop = band * kTexelBand, rowsBottom = std::min(image.height, rowsTop + kTexelBand);
                // An empty band decodes just the asked columns.
                if (done.right <= done.left) {
                    decode(RECT{left, rowsTop, right, rowsBottom});
                    done = Columns{left, right};
                } else {
                    // A band's decoded columns are kept as one span. For example, with 10 to 20
                    // done and 30 to 40 wanted, columns 20 to 40 are decoded and the span becomes
                    // 10 to 40.
                    if (left < done.left) decode(RECT{left, rowsTop, done.left, rowsBottom});
                    if (right > done.right) decode(RECT{done.right, rowsTop, right, rowsBottom});
                    done = Columns{std::min(left, done.left), std::max(right, done.right)};
                }
                // cache.decoded counts bands that now cover the full width.
                if (done.left == 0 && done.right == image.width) ++cache.decoded;
            }
        }
    }
    // The cache holds every write so far: rectangles written from here on are its only news.
    if (!surface->image.locked) {
        // Clearing the list here means the next partial update covers only writes made after this
        // read.
        image.areaFrom = image.areaTo = image.version;
        image.areaCount = 0;
    }
    // In place, the image bytes are returned as texels; otherwise the decoded copy is returned.
    return cache.inPlace ? reinterpret_cast<const uint32_t *>(image.bits.data()) : cache.argb.data();
}

void Texture::PreLoad() {
    // Only ahead of the draws: memory that runs out leaves the decoding to them.
    FailedAllocationAs(false, [&] {
        for (size_t level = 0; level < levels.size(); ++level)
            if (!levels[level]->IsRenderTarget()) Texels((int)level);
        return true;
    });
}

// ---- buffers, declarations, shaders ---------------------------------------------------

HRESULT BufferBytes::LockBytes(UINT offset, UINT size, void **out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        // The size check subtracts instead of adding, so offset plus size cannot wrap: with 100
        // bytes, offset 90 and size 20 is refused because 20 exceeds 10.
        if (!out || locked || offset > data.size() || size > data.size() - offset) return D3DERR_INVALIDCALL;
        // One lock at a time; UnlockBytes refuses an unlocked buffer.
        locked = true;
        *out = data.data() + offset;
        return D3D_OK;
    });
}

HRESULT BufferBytes::UnlockBytes() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

VertexBuffer::VertexBuffer(Device *owner, UINT length, DWORD u, DWORD f, D3DPOOL p)
    : Tracked(owner, true), BufferBytes(length), usage(u), fvf(f) {
    pool = p;
}
HRESULT VertexBuffer::QueryInterface(REFIID, void **out) { return NoInterface(out); }
HRESULT VertexBuffer::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<VertexBuffer>(device, out); }

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC *desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, (UINT)data.size(), fvf};
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device *owner, UINT length, DWORD u, D3DFORMAT f, D3DPOOL p)
    : Tracked(owner, true), BufferBytes(length), usage(u), format(f) {
    pool = p;
}
HRESULT IndexBuffer::QueryInterface(REFIID, void **out) { return NoInterface(out); }
HRESULT IndexBuffer::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<IndexBuffer>(device, out); }

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC *desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, (UINT)data.size()};
    return D3D_OK;
}

VertexDeclaration::VertexDeclaration(Device *owner, const D3DVERTEXELEMENT9 *e) : Tracked(owner, true) {
    // Elements are copied up to and including the terminator whose Stream is 0xFF, so the stored
    // list and its count include that end marker.
    for (;; ++e) {
        elements.push_back(*e);
        if (e->Stream == 0xFF) break;
    }
}
HRESULT VertexDeclaration::QueryInterface(REFIID, void **out) { return NoInterface(out); }
HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<VertexDeclaration>(device, out); }

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9 *out, UINT *count) {
    if (!count) return D3DERR_INVALIDCALL;
    // With a null out pointer, only the count is written, so callers can size their array first.
    if (out) memcpy(out, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
    *count = (UINT)elements.size();
    return D3D_OK;
}

VertexShader::VertexShader(Device *owner, const DWORD *c, size_t words) : Tracked(owner, true), code(c, c + words) {}
HRESULT VertexShader::QueryInterface(REFIID, void **out) { return NoInterface(out); }
HRESULT VertexShader::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<VertexShader>(device, out); }
HRESULT VertexShader::GetFunction(void *data, UINT *size) {
    if (!size) return D3DERR_INVALIDCALL;
    // Sizes are in bytes, four per stored word, both for the copy and for the reported size.
    if (data) memcpy(data, code.data(), code.size() * 4);
    *size = (UINT)(code.size() * 4);
    return D3D_OK;
}

PixelShader::PixelShader(Device *owner, const DWORD *c, size_t words) : Tracked(owner, true), code(c, c + words) {}
HRESULT PixelShader::QueryInterface(REFIID, void **out) { return NoInterface(out); }
HRESULT PixelShader::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<PixelShader>(device, out); }
HRESULT PixelShader::GetFunction(void *data, UINT *size) {
    if (!size) return D3DERR_INVALIDCALL;
    if (data) memcpy(data, code.data(), code.size() * 4);
    *size = (UINT)(code.size() * 4);
    return D3D_OK;
}

// ---- the swap chain -------------------------------------------------------------

HRESULT SwapChain::QueryInterface(REFIID, void **out) { return NoInterface(out); }

ULONG SwapChain::AddRef() {
    // Like a back buffer, each swap chain reference also holds the device.
    device->AddRef();
    return (ULONG)++extRefs;
}

ULONG SwapChain::Release() {
    // A release with no outstanding references does nothing.
    if (extRefs == 0) return 0;
    ULONG left = (ULONG)--extRefs;
    device->Release();
    return left;
}

HRESULT SwapChain::Present(const RECT *src, const RECT *dst, HWND window, const RGNDATA *, DWORD flags) {
    Record("SwapChain::Present", (const void *)src, (const void *)dst, (const void *)window, flags);
    // The dirty region and flags are recorded or ignored; only the rectangles and window go to the
    // device.
    return device->PresentFrame(src, dst, window);
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **out) {
    // The request always goes to the device's swap chain 0.
    return device->GetBackBuffer(0, index, type, out);
}

HRESULT SwapChain::GetDevice(IDirect3DDevice9 **out) { return GiveDevice<SwapChain>(device, out); }

HRESULT SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS *params) {
    if (!params) return D3DERR_INVALIDCALL;
    *params = device->params;
    return D3D_OK;
}

// ---- the Direct3D 9 object --------------------------------------------------------

namespace {

struct AdapterMode {
    UINT width, height, bits;
};
// The table has four sizes, each at 16 and at 32 bits; a 16-bit mode reports whatever
// SixteenBitModeFormat gives.
const AdapterMode kAdapterModes[] = {
    {320, 240, 16}, {640, 480, 16}, {800, 600, 16}, {1024, 768, 16},
    {320, 240, 32}, {640, 480, 32}, {800, 600, 32}, {1024, 768, 32},
};

D3DFORMAT ModeFormat(const AdapterMode &m) { return m.bits == 16 ? SixteenBitModeFormat() : D3DFMT_X8R8G8B8; }

}  // namespace

Direct3D9::Direct3D9() { ++LiveObjectCount(); }
Direct3D9::~Direct3D9() { --LiveObjectCount(); }

HRESULT Direct3D9::QueryInterface(REFIID, void **out) { return NoInterface(out); }

ULONG Direct3D9::Release() {
    // Releasing with a count of zero does nothing; the last release deletes the object.
    if (refs == 0) return 0;
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT Direct3D9::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 *id) {
    Record("GetAdapterIdentifier", adapter, flags);
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    // The identifier is zeroed first, so every field not set below reads as zero.
    memset(id, 0, sizeof *id);
    snprintf(id->Driver, sizeof id->Driver, "kelmor_d3d9.dll");
    snprintf(id->Description, sizeof id->Description, "Kelmor software device");
    snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY1");
    id->DriverVersion.QuadPart = 0x0009000000000001LL;
    return D3D_OK;
}

UINT Direct3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    Record("GetAdapterModeCount", adapter, format);
    if (adapter != 0) return 0;
    UINT count = 0;
    // Only modes whose format equals the asked one are counted, matching what EnumAdapterModes can
    // list.
    for (const AdapterMode &m : kAdapterModes)
        if (ModeFormat(m) == format) ++count;
    return count;
}

HRESULT Direct3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE *out) {
    Record("EnumAdapterModes", adapter, format, index);
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    for (const AdapterMode &m : kAdapterModes) {
        if (ModeFormat(m) != format) continue;
        // The index counts only matching modes in table order, so index 1 gives the second match;
        // a refresh rate of 60 is always reported.
        if (index-- == 0) {
            *out = D3DDISPLAYMODE{m.width, m.height, 60, format};
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *mode) {
    Record("GetAdapterDisplayMode", adapter);
    if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
    *mode = DesktopMode();
    return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                   BOOL) {
    Record("CheckDeviceType", adapter, adapterFormat, backBufferFormat);
    if (adapter != 0) return D3DERR_INVALIDCALL;
    return BackBufferFormatSupported(backBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    Record("CheckDeviceFormat", adapter, type, adapterFormat, usage, resourceType, checkFormat);
    if (adapter != 0) return D3DERR_INVALIDCALL;
    // A scripted failure can stand in for any format answer before support is checked.
    if (HRESULT hr = ScriptedFailure("CheckDeviceFormat")) return hr;
    return FormatSupported(usage, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) {
    Record("CheckDepthStencilMatch", adapter, type, adapterFormat, renderTargetFormat, depthFormat);
    if (adapter != 0) return D3DERR_INVALIDCALL;
    // Only the depth format decides the answer; the render-target format is recorded but not
    // compared.
    return DepthMatches(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps) {
    Record("GetDeviceCaps", adapter, type);
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    *caps = CurrentCaps();
    // The caps report whichever device type was asked for.
    caps->DeviceType = type;
    return D3D_OK;
}

HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        Record("CreateDevice", adapter, type, (const void *)focusWindow, behaviour);
        // The out pointer is cleared before any check, so every failure leaves it null.
        if (out) *out = nullptr;
        if (adapter != 0 || !params || !out) return D3DERR_INVALIDCALL;
        if (HRESULT hr = ScriptedFailure("CreateDevice")) return hr;
        // Env KELMOR_NO_3D=1 stands for a machine without 3D hardware: no device can be made, so
        // the library takes its software path.
        if (const char *no3d = std::getenv("KELMOR_NO_3D"); no3d && std::strcmp(no3d, "1") == 0)
            return D3DERR_NOTAVAILABLE;
        // More than three back buffers, or any multisampling, is refused before a device is built.
        if (params->BackBufferCount > 3 || params->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
        // The device window is used when given; otherwise the focus window is used.
        Device *device =
            new Device(this, params->hDeviceWindow ? params->hDeviceWindow : focusWindow, behaviour, *params);
        // A device that failed to set up reports its result in made, and the release destroys it.
        if (!device->Valid()) {
            const HRESULT hr = device->made;
            device->Release();
            return hr;
        }
        *params = device->params;
        *out = device;
        return D3D_OK;
    });
}

}  // namespace d3d9

IDirect3D9 *Direct3DCreate9(UINT sdkVersion) {
    d3d9::Record("Direct3DCreate9", sdkVersion);
    // Only the exact SDK version is accepted; anything else gets null, as does a scripted failure.
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    if (d3d9::ScriptedFailure("Direct3DCreate9")) return nullptr;
    // An allocation failure while creating the object also returns null instead of throwing.
    return FailedAllocationAs<IDirect3D9 *>(nullptr, [] { return new d3d9::Direct3D9(); });
}
