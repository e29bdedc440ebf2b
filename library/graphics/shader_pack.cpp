// Unpacking the shader pack and creating its shaders on demand.
#include "library/graphics/shader_pack.h"

#include "library/base/lz.h"
#include "library/base/memory.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_state.h"
#include "library/graphics/vertex_batch.h"

#include <cstring>

namespace {

// Every function in this file works on the one shader-pack state inside g_graphics.
SHADERPACKSTATE &P = g_graphics.shaderPack;

// Decoding takes two passes. The first call, with no output buffer, measures the decoded size, and
// the second decodes into a buffer of exactly that size; a size mismatch frees the buffer. On
// failure it returns null and leaves decodedBytes unwritten. The caller owns the buffer.
uint8_t *DecodeBlock(const void *block, size_t blockBytes, size_t *decodedBytes) {
    int32_t size = DecodeLzBlock(block, blockBytes, nullptr, 0);
    if (size <= 0) return nullptr;
    auto *out = static_cast<uint8_t *>(MEM_ALLOC((size_t)size));
    if (!out) return nullptr;
    if (DecodeLzBlock(block, blockBytes, out, (size_t)size) != size) {
        MEM_FREE(out);
        return nullptr;
    }
    *decodedBytes = (size_t)size;
    return out;
}

// Each buffer pointer is reset after freeing. The code tables are wiped only if WalkSizeTables
// wrote them. Shader objects are released by ReleaseShaderObjects, not here.
void CloseImages() {
    CloseArchiveRecord(&P.archive);
    MEM_FREE(P.archiveImage);
    P.archiveImage = nullptr;
    MEM_FREE(P.pack);
    P.pack = nullptr;
    P.packBytes = 0;
    if (P.codeTablesSet) {
        std::memset(P.vertexCode, 0, sizeof P.vertexCode);
        std::memset(P.pixelCode, 0, sizeof P.pixelCode);
        P.codeTablesSet = 0;
    }
}

// Reads a 16-bit little-endian size.
uint16_t SizeAt(const uint8_t *pack, size_t offset) { return (uint16_t)(pack[offset] | pack[offset + 1] << 8); }

// Code pointers from the size tables; false when the code runs past the pack or a size is not
// whole tokens (shader code is a sequence of 32-bit tokens).
bool WalkSizeTables() {
    // The vertex size table takes 98304 × 2 = 196,608 bytes from offset 0. The pixel table takes
    // 27648 × 2 = 55,296 bytes after it, so both end at 251,904, which is SHADERPACK_CODE_AT.
    if (P.packBytes < SHADERPACK_CODE_AT) return false;
    // The flag is set before walking, so CloseImages also wipes tables left partly filled by a
    // failed walk.
    P.codeTablesSet = 1;
    // Code blocks follow one another in table order, vertex code first. Each code pointer
    // therefore lies past all earlier nonzero sizes.
    size_t cursor = SHADERPACK_CODE_AT;
    auto take = [&](size_t tableAt, int count, const uint8_t **code) {
        for (int n = 0; n < count; ++n) {
            size_t size = SizeAt(P.pack, tableAt + (size_t)n * 2);
            // A zero size leaves the entry null, meaning there is no shader for that number.
            if (!size) continue;
            // The cursor never passes packBytes, so the subtraction cannot wrap. For example, with
            // 100 bytes left a size of 104 is refused, and a size of 6 is refused for not being
            // whole 4-byte tokens.
            if (size % 4 != 0 || size > P.packBytes - cursor) return false;
            code[n] = P.pack + cursor;
            cursor += size;
        }
        return true;
    };
    return take(0, SHADERPACK_VERTEX_COUNT, P.vertexCode) &&
           take(SHADERPACK_PIXEL_SIZES_AT, SHADERPACK_PIXEL_COUNT, P.pixelCode);
}

}  // namespace

// Only the pointer and size are stored. Nothing is decoded until LoadShaderPack runs.
void SetEmbeddedShaderPack(const void *block, size_t bytes) {
    P.embeddedBlock = block;
    P.embeddedBytes = bytes;
}

// The embedded block is decoded into an archive image, the named entry is located, and that entry
// is decoded into the pack, whose code is then indexed. Any failure undoes this through
// CloseImages and returns 0. A pack that is already loaded returns 1 at once.
int LoadShaderPack() {
    if (P.pack) return 1;
    ClearArchive(&P.archive);
    if (!P.embeddedBlock) return 0;
    size_t imageBytes = 0;
    P.archiveImage = DecodeBlock(P.embeddedBlock, P.embeddedBytes, &imageBytes);
    if (!P.archiveImage) return 0;
    uint64_t position = 0;
    uint32_t entrySize = 0;
    if (OpenArchiveImage(&P.archive, P.archiveImage, imageBytes, nullptr) != 0 ||
        LocateArchiveEntry(&P.archive, SHADERPACK_ENTRY_NAME, &position, &entrySize) != 0 || position >= imageBytes) {
        CloseImages();
        return 0;
    }
    // The entry is cut to the bytes actually in the image. For example, an entry at 1000 in a
    // 1500-byte image that claims 800 bytes is decoded from 500.
    size_t available = imageBytes - (size_t)position;
    if (entrySize < available) available = entrySize;
    P.pack = DecodeBlock(P.archiveImage + position, available, &P.packBytes);
    if (!P.pack || !WalkSizeTables()) {
        CloseImages();
        return 0;
    }
    return 1;
}

// For example, number 10240 gives (5 % 2) * 3 + (1 % 3) = 4, and 4 * 9 + 1 = 37. The six layouts
// map to indices 1, 10, …, 46.
int ShaderDeclarationIndex(int number) {
    int layout = ((number / 2048) % 2) * 3 + (number / 8192) % 3;
    return layout * 9 + 1;
}

namespace {

// A shader object is made from the pack's code the first time it is selected.
template <class Shader>
Shader *ShaderOnFirstUse(IDirect3DDevice9 *d, HRESULT (IDirect3DDevice9::*create)(const DWORD *, Shader **),
                         Shader *&slot, const uint8_t *code) {
    // A failed creation leaves the slot null, so the next selection tries again. shadersMade
    // counts only successful creations.
    if (!slot && code) {
        if (FAILED((d->*create)(reinterpret_cast<const DWORD *>(code), &slot))) slot = nullptr;
        else ++P.shadersMade;
    }
    return slot;
}

}  // namespace

int SelectVertexShader(int number) {
    IDirect3DDevice9 *d = GetRenderDevice();
    // Returns 0 without a device, without programmable shaders, or before the pack is loaded.
    if (!d || !RenderDeviceUsesShaders() || !P.pack) return 0;
    if (number < 0 || number >= SHADERPACK_VERTEX_COUNT) return 0;
    IDirect3DVertexShader9 *shader =
        ShaderOnFirstUse(d, &IDirect3DDevice9::CreateVertexShader, P.vertexShaders[number], P.vertexCode[number]);
    if (!shader) return 0;
    RENDERSTATECACHE &c = g_graphics.renderState;
    // Batched vertices are drawn with the old shader first. The cache skips the device call when
    // the shader is already current.
    if (shader != c.vertexShader) {
        FlushVertexBatch();
        d->SetVertexShader(shader);
        c.vertexShader = shader;
    }
    // A declaration replaces the device FVF, so the cached fvf is reset and the next
    // fixed-function draw sets its FVF again.
    IDirect3DVertexDeclaration9 *decl = RenderVertexDeclaration(ShaderDeclarationIndex(number));
    if (decl != c.vertexDecl) {
        FlushVertexBatch();
        d->SetVertexDeclaration(decl);
        c.vertexDecl = decl;
        c.fvf = 0;
    }
    return 1;
}

// Works like SelectVertexShader but sets no declaration.
int SelectPixelShader(int number) {
    IDirect3DDevice9 *d = GetRenderDevice();
    if (!d || !RenderDeviceUsesShaders() || !P.pack) return 0;
    if (number < 0 || number >= SHADERPACK_PIXEL_COUNT) return 0;
    IDirect3DPixelShader9 *shader =
        ShaderOnFirstUse(d, &IDirect3DDevice9::CreatePixelShader, P.pixelShaders[number], P.pixelCode[number]);
    if (!shader) return 0;
    RENDERSTATECACHE &c = g_graphics.renderState;
    if (shader != c.pixelShader) {
        FlushVertexBatch();
        d->SetPixelShader(shader);
        c.pixelShader = shader;
    }
    return 1;
}

// The device and the cache always lose their shaders here, but objects are released only when
// shadersMade is nonzero. The code tables stay, so a later selection creates the objects again
// from the same code.
int ReleaseShaderObjects() {
    IDirect3DDevice9 *d = GetRenderDevice();
    if (d) {
        FlushVertexBatch();
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
    }
    g_graphics.renderState.vertexShader = nullptr;
    g_graphics.renderState.pixelShader = nullptr;
    if (!P.shadersMade) return 0;
    P.shadersMade = 0;
    for (IDirect3DVertexShader9 *&s : P.vertexShaders)
        if (s) {
            s->Release();
            s = nullptr;
        }
    for (IDirect3DPixelShader9 *&s : P.pixelShaders)
        if (s) {
            s->Release();
            s = nullptr;
        }
    return 0;
}

// Shader objects are released before the buffers their code came from are freed.
int FreeShaderPack() {
    ReleaseShaderObjects();
    CloseImages();
    return 0;
}
