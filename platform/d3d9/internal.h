// Shared parts of the Direct3D 9 stand-in: pixel formats, the objects' bookkeeping,
// the device record and the rasteriser's entry points.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/present.h"
#include "platform/out_of_memory.h"
#include "platform/testing/d3d9.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace d3d9 {

// ---- small shared helpers -----------------------------------------------------------

// A float or a 32-bit word from unaligned vertex bytes.
inline float LoadF(const uint8_t *p) {
    float v;
    memcpy(&v, p, 4);
    return v;
}
inline uint32_t LoadWord(const uint8_t *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
// A render state's float, from its bits.
inline float FloatOf(DWORD d) {
    float f;
    memcpy(&f, &d, 4);
    return f;
}
inline D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// ---- formats --------------------------------------------------------------------

struct FormatInfo {
    int bytes;       // per pixel; 0 for block formats
    int blockBytes;  // per 4x4 block; 0 for pixel formats
    bool alpha;
    bool depth;
};
// False for formats this device does not store.
bool GetFormatInfo(D3DFORMAT format, FormatInfo *info);
uint32_t DecodePixel(D3DFORMAT format, const uint8_t *p);
void EncodePixel(D3DFORMAT format, uint8_t *p, uint32_t argb);
void DecodeDxtBlock(D3DFORMAT format, const uint8_t *block, uint32_t out[16]);
// A 16-bit pixel format as tables: every stored value decoded, and each 8-bit channel's field
// (blue, green, red, alpha), whose OR is the encoded pixel. `exact`: every stored value comes
// back from its decoded colour unchanged.
struct Narrow16 {
    uint32_t argb[65536];
    uint16_t field[4][256];
    bool exact;
    // R5G6B5 and X1R5G5B5 rows also go through vector code that gives the same values, both
    // ways; A1R5G5B5 and A4R4G4B4 rows when widened.
    bool vector, sixBitGreen;
    int vectorWiden;  // the vector widening's layout, 0 for the table
    uint16_t multiplier[4], weight[4], set;
    uint16_t Encode(uint32_t c) const {
        return (uint16_t)(field[0][c & 255] | field[1][(c >> 8) & 255] | field[2][(c >> 16) & 255] | field[3][c >> 24]);
    }
    void Widen(const uint16_t *src, uint32_t *dst, int count) const;
    void Narrow(const uint32_t *src, uint16_t *dst, int count) const;
};
// The tables of a 2-byte pixel format; null for any other format.
const Narrow16 *Narrow16Of(D3DFORMAT format);
bool IsBlockFormat(D3DFORMAT format);
// YV12, YUY2 and UYVY: plain surfaces only, and only while the test face allows them.
bool IsVideoFormat(D3DFORMAT format);

// An allocator whose plain resize leaves the bytes as they come: pixel memory that its owner
// writes before anything reads it is not cleared twice.
template <class T> struct LeftUnsetAllocator : HostAllocator<T> {
    LeftUnsetAllocator() = default;
    template <class U> LeftUnsetAllocator(const LeftUnsetAllocator<U> &) {}
    template <class U> struct rebind { using other = LeftUnsetAllocator<U>; };
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(static_cast<Args &&>(args)...);
    }
};

// Pixel memory comes from calloc: fresh pages are zero without being written (no memory taken
// before they are), and a reader that looks before it writes, as a new texture's clear does,
// reads defined bytes.
template <class T> struct ZeroedPixelAllocator : LeftUnsetAllocator<T> {
    ZeroedPixelAllocator() = default;
    template <class U> ZeroedPixelAllocator(const ZeroedPixelAllocator<U> &) {}
    template <class U> struct rebind { using other = ZeroedPixelAllocator<U>; };
    T *allocate(size_t count) {
        if (void *block = std::calloc(count, sizeof(T))) return static_cast<T *>(block);
        throw std::bad_alloc();
    }
};

using PixelBytes = std::vector<uint8_t, ZeroedPixelAllocator<uint8_t>>;
using TexelWords = std::vector<uint32_t, LeftUnsetAllocator<uint32_t>>;

// Memory of released surfaces (or textures' texel copies), kept for the next one of the same
// size: a surface made and released every frame then costs no allocation (nor the page faults
// of fresh memory).
template <class Memory> class KeptMemory {
public:
    // Memory of exactly `count` elements (as the last owner left them), or none.
    Memory Take(size_t count) {
        for (size_t i = kept_.size(); i-- > 0;) {
            if (kept_[i].size() != count) continue;
            Memory out = std::move(kept_[i]);
            kept_.erase(kept_.begin() + (ptrdiff_t)i);
            bytes_ -= Bytes(out);
            return out;
        }
        return {};
    }
    void Keep(Memory &&memory) {
        if (memory.empty() || Bytes(memory) > kMaxBytes) return;
        bytes_ += Bytes(memory);
        kept_.push_back(std::move(memory));
        // The oldest go first.
        while (kept_.size() > kMaxKept || bytes_ > kMaxBytes) {
            bytes_ -= Bytes(kept_.front());
            kept_.erase(kept_.begin());
        }
    }

private:
    static constexpr size_t kMaxKept = 8, kMaxBytes = 32u << 20;
    static size_t Bytes(const Memory &m) { return m.size() * sizeof(typename Memory::value_type); }
    std::vector<Memory> kept_;
    size_t bytes_ = 0;
};
using KeptPixels = KeptMemory<PixelBytes>;

// Pixel memory of one surface. Depth surfaces hold one float per pixel.
struct Image {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    int width = 0;
    int height = 0;
    int bytes = 0;       // per pixel (4 for depth), 0 for block formats
    int blockBytes = 0;  // per block
    bool depth = false;
    int pitch = 0;  // bytes per row (per block row for block formats), padded
    PixelBytes bits;
    uint32_t version = 1;        // bumped on every change; texture caches compare it
    uint32_t topSetVersion = 0;  // the version at which every top byte was known to be 0xFF
    // Writes through rectangle locks alone, from version `areaFrom` to version `areaTo`, changed
    // no pixel outside `areas`: a texture cache of version `areaFrom` takes only those rectangles.
    static constexpr int kAreas = 4;
    uint32_t areaFrom = 0, areaTo = 0;
    int areaCount = 0;
    RECT areas[kAreas]{};

    // `tight`: rows of exactly the pixels, where nothing outside the device sees the pitch.
    // `cleared`: zero bytes; else the contents are undefined, as a device's new texture's are. A depth
    // image holds the far plane either way.
    // `kept`: memory of released surfaces to take from (and counted for the test face).
    bool Allocate(D3DFORMAT fmt, int w, int h, bool tight = false, bool cleared = true, KeptPixels *kept = nullptr);
    bool AllocateVideo(D3DFORMAT fmt, int w, int h);
    uint32_t ReadVideoArgb(int x, int y) const;
    uint8_t *Row(int y) { return view ? view + (ptrdiff_t)y * viewPitch : bits.data() + (size_t)y * pitch; }
    const uint8_t *Row(int y) const { return view ? view + (ptrdiff_t)y * viewPitch : bits.data() + (size_t)y * pitch; }
    // Bytes from one row to the next as Row gives them (what a lock reports).
    int RowPitch() const { return view ? viewPitch : pitch; }
    // Depth clears wait until a depth value is read or written: a frame that clears depth but
    // draws without it then never touches the depth memory. They are kept in order (a clear
    // drops those it covers); past a few, all are written.
    struct DepthFill {
        RECT rect;
        float z;
    };
    static constexpr int kMostDepthFills = 4;
    mutable int depthFills = 0;
    DepthFill depthFill[kMostDepthFills]{};
    void SettleDepth() const;
    void FillDepthLater(const RECT &r, float z);
    // A new render target or plain surface reads as zeros, but the zeros are written only when
    // something reads it or writes part of it first: a copy that covers it whole (the usual next
    // step) writes it once. Every way into its bytes settles or covers it.
    bool clearPending = false;
    void SettleClear();
    // `r` is written next, with nothing read before: a pending clear that `r` covers is dropped.
    void WillWrite(const RECT &r);

    // A same-size copy of another image's rectangle into a whole render target or plain surface
    // is not made at once: the copy reads the lender's pixels in place (`view`, rows `viewPitch`
    // apart) until either side is written, and the side written first copies them then. Every
    // way into the bytes that writes calls BeforeWrite first; reads go through Row.
    Image *lender = nullptr;
    uint8_t *view = nullptr;
    int viewPitch = 0;
    std::vector<Image *> borrowers;
    // The lender's memory as it was, kept for a read-only lock that points into it when the
    // lender is written while that lock lasts (the lender takes a copy).
    std::shared_ptr<PixelBytes> held;
    bool locked = false;
    bool readThrough = false;  // locked read-only while reading another's memory
    Image() = default;
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;
    ~Image() { Unshare(); }
    // Whether another image may take this one's pixels in place of a copy now.
    bool CanLend() const;
    // This image (of `from`'s format) reads `from`'s pixels from (x, y) on: a copy over the
    // whole of it, deferred.
    void Borrow(Image &from, int x, int y);
    // Before a change of the bytes: this image's own copy of what it reads, and every borrower
    // its own copy of what this image held.
    void BeforeWrite() {
        if (view) Materialise();
        if (!borrowers.empty()) ReleaseBorrowers();
    }
    // A read-only lock begins or ends.
    void LockForReading();
    void UnlockAfterReading();
    // The image ends or takes new memory: nothing reads it in place, nor it another.
    void Unshare();
    void Materialise();
    void ReleaseBorrowers();
    void Detach();

    uint32_t ReadArgb(int x, int y) const;  // decodes blocks too
    void WriteArgb(int x, int y, uint32_t argb);
    float *DepthRow(int y) {
        if (depthFills) SettleDepth();
        return reinterpret_cast<float *>(Row(y));
    }
    // The whole image as ARGB8888, tight.
    void ToArgb(std::vector<uint32_t> &out) const;
    // The same into a buffer of width x height words.
    void ToArgb(uint32_t *out) const;
    // The pixels of `r` into `out`, a buffer of width x height words (not for block formats).
    void ToArgbArea(uint32_t *out, const RECT &r) const;
};

// Image::Allocate as a device call answers it: D3DERR_INVALIDCALL for an image that cannot be,
// E_OUTOFMEMORY when its memory cannot be had (the image then holds no pixels).
HRESULT AllocateImage(Image &image, D3DFORMAT fmt, int w, int h, bool tight, bool cleared, KeptPixels *kept);

// ---- the test face's state ---------------------------------------------------------

bool Recording();
void RecordText(std::string text);
// Returns the scripted failure for this call, or S_OK.
HRESULT ScriptedFailure(const char *call);
bool FormatSupported(DWORD usage, D3DFORMAT format);
// Display formats a back buffer can have; scripted format answers do not change them.
bool BackBufferFormatSupported(D3DFORMAT format);
bool DepthMatches(D3DFORMAT format);
const D3DCAPS9 &CurrentCaps();
D3DDISPLAYMODE DesktopMode();
D3DFORMAT SixteenBitModeFormat();
bool EntryPointHidden();
bool PacingOn();
bool VideoSurfacesAllowed();
// The byte the test face fills new uncleared textures with; -1 when none.
int NewTextureFill();
// The fastest rasteriser path the test face allows (a RasterPath).
int RasterPathLimit();
// Every top byte of `count` words is 0xFF.
bool TopBytesSet(const uint8_t *bits, size_t count);
// Sets the top (alpha) byte of `count` words to 0xFF, two words a step.
inline void SetTopBytes(uint32_t *words, size_t count) {
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t pair;
        memcpy(&pair, words + i, 8);
        pair |= 0xFF000000FF000000ull;
        memcpy(words + i, &pair, 8);
    }
    if (i < count) words[i] |= 0xFF000000u;
}
// Keeps the frame for the test face; `opaque`: the top bytes read as 0xFF (an X8R8G8B8 buffer).
// `converted`, the tight buffer the frame's pixels are in, is swapped in instead of copied.
void NotePresented(const D3D9PresentedFrame &frame, bool opaque, std::vector<uint32_t> *converted = nullptr);
// Whether the test face keeps the presented pixels.
bool PresentedPixelsKept();
// Texels decoded into a texture's ARGB copy (D3D9TestDecodedTexels counts them).
void NoteTexelsDecoded(size_t count);
// A surface's pixel memory: newly allocated or taken from a released surface; bytes written as zeros.
void NoteSurfaceMemory(bool reused);
void NoteZeroedBytes(size_t count);
// Pixel bytes copied from one surface to another.
void NoteCopiedBytes(size_t count);
// The emulated 60 Hz display, on the platform clock (pacing off: no waiting).
void WaitForVerticalBlankStart();
bool InVerticalBlank();
D3D9PresentHook PresentHook();
int &LiveObjectCount();
class Device;
std::set<Device *> &LiveDevices();

inline std::string ArgText(int v) { return std::to_string(v); }
inline std::string ArgText(unsigned v) { return std::to_string(v); }
inline std::string ArgText(long v) { return std::to_string(v); }
inline std::string ArgText(unsigned long v) { return std::to_string(v); }
inline std::string ArgText(long long v) { return std::to_string(v); }
inline std::string ArgText(unsigned long long v) { return std::to_string(v); }
inline std::string ArgText(float v) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)v);
    return b;
}
inline std::string ArgText(double v) { return ArgText((float)v); }
inline std::string ArgText(const void *p) { return p ? "ptr" : "null"; }

template <typename... Args> void Record(const char *name, Args... args) {
    if (!Recording()) return;
    std::string text = name;
    text += '(';
    bool first = true;
    ((text += (first ? "" : ", "), text += ArgText(args), first = false), ...);
    text += ')';
    RecordText(std::move(text));
}

// ---- objects --------------------------------------------------------------------

class Device;

// Bookkeeping of every object a device makes: the public reference count, the
// device's own bindings (SetTexture, SetRenderTarget, ...), which keep an object alive
// without keeping the device alive, and the pool that Reset cares about.
struct Tracked {
    Device *device;
    ULONG refs = 1;
    int bindings = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;

    // `public_` objects hold a device reference while their count is above zero; the
    // back buffer, owned by the device, does not.
    Tracked(Device *owner, bool public_);
    virtual ~Tracked();
    bool holdsDevice;
    ULONG TrackedAddRef();
    ULONG TrackedRelease();
    void Bind() { ++bindings; }
    void Unbind();
};

class Texture;

enum class SurfaceKind { BackBuffer, RenderTarget, Depth, Offscreen, TextureLevel };

class Surface final : public IDirect3DSurface9, public Tracked {
public:
    Surface(Device *owner, SurfaceKind kind, D3DPOOL pool, DWORD usage, bool lockable);
    ~Surface() override;
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetContainer(REFIID iid, void **container) override;
    HRESULT GetDesc(D3DSURFACE_DESC *desc) override;
    HRESULT LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // What the device binds when this surface is bound: the texture for a level.
    Tracked *Owner();
    bool IsRenderTarget() const {
        return kind == SurfaceKind::BackBuffer || kind == SurfaceKind::RenderTarget || (usage & D3DUSAGE_RENDERTARGET);
    }

    SurfaceKind kind;
    DWORD usage;
    bool lockable;
    bool lockedForWriting = false;
    Texture *container = nullptr;
    int extRefs = 0;  // back buffer only
    Image image;
};

class Texture final : public IDirect3DTexture9, public Tracked {
public:
    Texture(Device *owner, DWORD usage, D3DPOOL pool);
    ~Texture() override;
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return TrackedAddRef(); }
    ULONG Release() override { return TrackedRelease(); }
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return (DWORD)levels.size(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9 **surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // Level pixels as ARGB8888, tight; a tight 32-bit level whose texels already read so (and
    // that is not being drawn to) is read in place. Rows top to bottom and columns left to right
    // (exclusive) are decoded where they changed, in bands of kTexelBand rows: a draw decodes
    // the part it samples, and a sheet's rows that are never drawn never take memory. The other
    // texels are left as they are.
    const uint32_t *Texels(int level, int top = 0, int bottom = INT_MAX, int left = 0, int right = INT_MAX);
    // The level's ARGB copy when every row of it is decoded and nothing was written since (what
    // most draws find), else null.
    const uint32_t *DecodedTexels(int level) const {
        const Cache &cache = caches[level];
        const Image &image = levels[level]->image;
        return cache.version == image.version && !cache.inPlace && cache.decoded == cache.bands.size() &&
                       cache.decoded > 0 && !image.locked && image.areaCount == 0
                   ? cache.argb.data()
                   : nullptr;
    }
    // Every level's texels decoded now, rather than at its first draw in a later frame.
    void PreLoad() override;

    static constexpr int kTexelBand = 16;
    DWORD usage;
    std::vector<Surface *> levels;
    // Columns left to right (exclusive); none where right is not past left.
    struct Columns {
        int left = 0, right = 0;
    };
    struct Cache {
        TexelWords argb;  // a band is written whole before it is read
        uint32_t version = 0;
        bool inPlace = false;        // the level's own pixels serve
        std::vector<Columns> bands;  // the columns of each band that hold the level's texels of `version`
        size_t decoded = 0;          // bands whose every column does
    };
    std::vector<Cache> caches;
};

// The bytes of a vertex or index buffer and their one lock.
struct BufferBytes {
    explicit BufferBytes(UINT length) : data(length) {}
    HRESULT LockBytes(UINT offset, UINT size, void **out);
    HRESULT UnlockBytes();

    bool locked = false;
    std::vector<uint8_t> data;
};

class VertexBuffer final : public IDirect3DVertexBuffer9, public Tracked, public BufferBytes {
public:
    VertexBuffer(Device *owner, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return TrackedAddRef(); }
    ULONG Release() override { return TrackedRelease(); }
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    // Discarding is for dynamic buffers only.
    HRESULT Lock(UINT offset, UINT size, void **out, DWORD flags) override {
        if ((flags & D3DLOCK_DISCARD) && !(usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
        return LockBytes(offset, size, out);
    }
    HRESULT Unlock() override { return UnlockBytes(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC *desc) override;

    DWORD usage, fvf;
};

class IndexBuffer final : public IDirect3DIndexBuffer9, public Tracked, public BufferBytes {
public:
    IndexBuffer(Device *owner, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return TrackedAddRef(); }
    ULONG Release() override { return TrackedRelease(); }
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void **out, DWORD) override { return LockBytes(offset, size, out); }
    HRESULT Unlock() override { return UnlockBytes(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC *desc) override;

    DWORD usage;
    D3DFORMAT format;
};

class VertexDeclaration final : public IDirect3DVertexDeclaration9, public Tracked {
public:
    VertexDeclaration(Device *owner, const D3DVERTEXELEMENT9 *elements);
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return TrackedAddRef(); }
    ULONG Release() override { return TrackedRelease(); }
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 *elements, UINT *count) override;

    std::vector<D3DVERTEXELEMENT9> elements;  // with the end marker
};

class VertexShader final : public IDirect3DVertexShader9, public Tracked {
public:
    VertexShader(Device *owner, const DWORD *code, size_t words);
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return TrackedAddRef(); }
    ULONG Release() override { return TrackedRelease(); }
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    HRESULT GetFunction(void *data, UINT *size) override;
    std::vector<DWORD> code;
};

class PixelShader final : public IDirect3DPixelShader9, public Tracked {
public:
    PixelShader(Device *owner, const DWORD *code, size_t words);
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return TrackedAddRef(); }
    ULONG Release() override { return TrackedRelease(); }
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    HRESULT GetFunction(void *data, UINT *size) override;
    std::vector<DWORD> code;
};

class SwapChain final : public IDirect3DSwapChain9 {
public:
    explicit SwapChain(Device *owner) : device(owner) {}
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Present(const RECT *src, const RECT *dst, HWND window, const RGNDATA *dirty, DWORD flags) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface) override;
    HRESULT GetDevice(IDirect3DDevice9 **out) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS *params) override;

    Device *device;
    int extRefs = 0;
};

class Direct3D9 final : public IDirect3D9 {
public:
    Direct3D9();
    ~Direct3D9() override;
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 *id) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device) override;

    ULONG refs = 1;
};

// ---- the device -------------------------------------------------------------------

// Where a flexible vertex format puts each attribute (-1: absent).
struct FvfLayout {
    bool pretransformed = false;
    int position = 0;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    int tex[8] = {};
    int size = 0;
};
bool ParseFvf(DWORD fvf, FvfLayout &out);
// Triangles (three vertex numbers each) of a list, strip or fan; false for other types.
bool AssembleTriangles(D3DPRIMITIVETYPE type, UINT count, const uint32_t *order, std::vector<uint32_t> &list);

// Fixed-function vertex after fetch, in screen space.
struct RasterVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float tex[8][2];
};

struct LightSlot {
    D3DLIGHT9 light{};
    BOOL enabled = FALSE;
};

struct DeviceState {
    DWORD rs[D3D9_RENDER_STATE_COUNT];
    DWORD tss[8][D3D9_STAGE_STATE_COUNT];
    DWORD ss[8][D3D9_SAMPLER_STATE_COUNT];
    Texture *textures[8] = {};
    Surface *renderTarget = nullptr;
    Surface *depth = nullptr;
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    std::map<DWORD, D3DMATRIX> transforms;
    D3DMATERIAL9 material{};
    std::map<DWORD, LightSlot> lights;
    DWORD fvf = 0;
    VertexDeclaration *decl = nullptr;
    VertexShader *vs = nullptr;
    PixelShader *ps = nullptr;
    std::vector<float> vsConstF = std::vector<float>(256 * 4);
    std::vector<float> psConstF = std::vector<float>(32 * 4);
    BOOL vsConstB[16] = {};
    BOOL psConstB[16] = {};
    VertexBuffer *stream = nullptr;
    UINT streamOffset = 0;
    UINT streamStride = 0;
    IndexBuffer *indices = nullptr;
};

enum class LossState { Operational, Lost, NotReset };

class Device final : public IDirect3DDevice9 {
public:
    Device(Direct3D9 *d3d, HWND window, DWORD behaviour, const D3DPRESENT_PARAMETERS &params);
    ~Device() override;
    bool Valid() const { return backBuffer != nullptr; }
    HRESULT made = D3D_OK;  // why the constructor made no back buffer

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9 **out) override;
    HRESULT GetDeviceCaps(D3DCAPS9 *caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE *mode) override;
    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9 **out) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS *params) override;
    HRESULT Present(const RECT *src, const RECT *dst, HWND window, const RGNDATA *dirty) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **out) override;
    void SetDialogBoxMode(BOOL enable) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9 **out, HANDLE *shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **out,
                               HANDLE *shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9 **out,
                              HANDLE *shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9 **out, HANDLE *shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9 **out, HANDLE *shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9 **out, HANDLE *shared) override;
    HRESULT UpdateSurface(IDirect3DSurface9 *src, const RECT *srcRect, IDirect3DSurface9 *dst,
                          const POINT *dstPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dst) override;
    HRESULT StretchRect(IDirect3DSurface9 *src, const RECT *srcRect, IDirect3DSurface9 *dst, const RECT *dstRect,
                        D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR colour) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9 **out) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9 *surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9 **out) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9 *viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9 *viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9 *material) override;
    HRESULT GetMaterial(D3DMATERIAL9 *material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9 *light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9 *light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL *enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9 **out) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value) override;
    HRESULT SetScissorRect(const RECT *rect) override;
    HRESULT GetScissorRect(RECT *rect) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                   const void *indices, D3DFORMAT indexFormat, const void *vertices,
                                   UINT stride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **out) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9 **out) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD *fvf) override;
    HRESULT CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **out) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9 *shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9 **out) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float *data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9 *buffer) override;
    HRESULT CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **out) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9 *shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9 **out) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float *data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL *data, UINT count) override;

    // The shared presentation step of the device and its swap chain.
    HRESULT PresentFrame(const RECT *src, const RECT *dst, HWND window);
    void ResetStates();
    // Drops the declaration, shaders and streams (Reset and the device's end).
    void UnbindPipeline();
    HRESULT CreateBackBuffer();
    // Binding helpers: the previous object is unbound after the new one is bound.
    template <class T> void Rebind(T *&slot, T *value) {
        if (slot == value) return;
        if (value) OwnerOf(value)->Bind();
        T *old = slot;
        slot = value;
        if (old) OwnerOf(old)->Unbind();
    }
    static Tracked *OwnerOf(Surface *s) { return s->Owner(); }
    static Tracked *OwnerOf(Tracked *t) { return t; }
    // Draws through the rasteriser; vertices in the current FVF from vertex 0 at `vertices`, of
    // which only [first, first + vertexCount) may be named (and are read).
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t *vertices, UINT first, UINT vertexCount,
                 UINT stride, const void *indices, D3DFORMAT indexFormat, INT baseVertex);

    ULONG refs = 1;
    Direct3D9 *d3d;
    HWND window;
    DWORD behaviour;
    D3DPRESENT_PARAMETERS params;
    LossState loss = LossState::Operational;
    Surface *backBuffer = nullptr;
    SwapChain *swapChain = nullptr;
    DeviceState state;
    bool inScene = false;
    BOOL dialogBoxMode = FALSE;
    std::set<Tracked *> objects;        // every live object the device made
    KeptPixels keptPixels;              // of its released surfaces
    KeptMemory<TexelWords> keptTexels;  // of its released textures' texel copies
    std::vector<uint32_t> frame;        // presented pixels
    bool frameConverted = false;        // `frame` holds this present's source area
    // This present's source area as XRGB8888 in `frame`, converted at the first call.
    const uint32_t *ConvertedFrame(const RECT &source);
    // Draw-call scratch, reused from call to call.
    static constexpr size_t kScratchVertices = 4096;
    std::vector<RasterVertex> scratchVertices;
    std::vector<uint32_t> scratchOrder, scratchList;
};

// Untransformed vertices: the range's vertices transformed, lit and fogged, the primitives
// assembled from `order` (indices into the range), clipped against the near and far planes and
// rasterised.
void TransformAndRaster(Device &device, D3DPRIMITIVETYPE type, UINT count, const FvfLayout &layout,
                        const uint8_t *vertices, UINT vertexCount, UINT stride, const uint32_t *order);

// The last draw's processed vertices, kept where the test face reads them.
using ProcessedVertex = D3D9TestProcessedVertex;
std::vector<ProcessedVertex> &ProcessedVertexStore();

// Texture coordinates through each stage's texture transform, where one is enabled.
void ApplyTextureTransforms(const DeviceState &s, RasterVertex *v, size_t count);

// Draws triangles (three vertices each) with the device's current state.
void RasterTriangles(Device &device, const RasterVertex *vertices, const uint32_t *indices, size_t triangles,
                     bool flatFirstVertex);
void RasterPoints(Device &device, const RasterVertex *vertices, size_t count);
void RasterLines(Device &device, const RasterVertex *vertices, const uint32_t *indices, size_t lines);

}  // namespace d3d9
