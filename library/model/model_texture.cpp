/*
 * Loads model textures from a colour file and an optional alpha file, substituting a built-in
 * white image when a file is missing or unreadable, and turns them into graphs.
 * ComposeModelTextureImages decodes the bytes into base images, makes a white colour image when
 * only alpha exists, converts a height image into a normal map when bump is set, and fits both to
 * power-of-two sides within the device limit. LoadModelTexture hands the raw file bytes and
 * relative path copies to the caller, so RebuildAllModelTextures can later recompose every base
 * and instance texture into its existing graph. ModelWhiteTexture keeps one shared white graph in
 * the model system.
 */
#include "library/model/model_texture.h"

#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/path.h"
#include "library/base/stream.h"
#include "library/base/strings.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/image_load.h"
#include "library/graphics/pixel_convert.h"
#include "library/graphics/render_state.h"
#include "library/graphics/screen.h"

#include <cmath>
#include <cstring>

// clang-format off
const uint8_t FallbackTextureImage[FALLBACK_TEXTURE_BYTES] = {
    // Header: run-length true colour, 8 x 8, 32 bits, 8 alpha bits, rows bottom-up.
    0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 32, 0x08,
    // Eight runs of eight opaque white pixels.
    0x87, 0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0xFF, 0xFF, 0xFF, 0xFF,
    0x87, 0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0xFF, 0xFF, 0xFF, 0xFF,
    0x87, 0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0xFF, 0xFF, 0xFF, 0xFF,
    // Footer: no extension area, no developer area, the signature.
    0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};

namespace {

// Largest texture side a model texture may have: one graph is one texture.
int MaxTextureSide() {
    // A device limit that is unknown or zero counts as 256. A positive user maximum overrides the
    // device one, even when it is larger.
    const int device = g_graphics.graphBridge.maxTextureSize > 0 ? g_graphics.graphBridge.maxTextureSize : 256;
    return g_graphics.graphs.userMaxTexture > 0 ? g_graphics.graphs.userMaxTexture : device;
}
// clang-format on

int TextureSide(int length) {
    // Rounds up to a power of two, then caps it. For example, 300 gives 512, or 256 under a limit
    // of 256. Lengths of 0 or 1 give 1.
    int side = 1;
    while (side < length) side <<= 1;
    const int most = MaxTextureSide();
    return side > most ? most : side;
}

// A graph's texture is 8 pixels a side at least, and a model's texture coordinates span the whole
// texture: a smaller picture would fill only its corner.
constexpr int kLeastTextureSide = 8;

// Returns 0 without work when the size already matches. On success the old pixels are freed and
// image takes the new ones. On failure image is unchanged.
int StretchTo(BASEIMAGE *image, int w, int h, int bilinear) {
    if (w == image->width && h == image->height) return 0;
    BASEIMAGE fitted{};
    if (AllocBaseImage(w, h, &image->colourFormat, &fitted) != 0) return -1;
    StretchBaseImage(0, 0, image->width, image->height, image, 0, 0, w, h, &fitted, bilinear);
    FreeBaseImage(image);
    *image = fitted;
    return 0;
}

// Stretches the image to power-of-two sides within the device's maximum, when it is not so, then
// repeats each pixel up to the least side, so that point filtering still shows the pixels.
int FitTextureSize(BASEIMAGE *image) {
    // For example, 3 x 3 stretches bilinearly to 4 x 4, then by point sampling to 8 x 8. A 5 x 300
    // image becomes 8 x 512 under a 1024 limit, and the second stretch does nothing.
    const int w = TextureSide(image->width), h = TextureSide(image->height);
    if (StretchTo(image, w, h, 1) != 0) return -1;
    return StretchTo(image, w < kLeastTextureSide ? kLeastTextureSide : w,
                     h < kLeastTextureSide ? kLeastTextureSide : h, 0);
}

// The height image's red channel turned into normals: (-h dx, -h dy, h h) per pixel.
int BumpToNormalMap(BASEIMAGE *image, float height) {
    // The floor, which also lifts negative heights, keeps the z component positive, so the vector
    // to normalise is never zero.
    if (height < 0.000001f) height = 0.000001f;
    BASEIMAGE normals{};
    if (AllocBaseImageXRGB8(image->width, image->height, &normals) != 0) return -1;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            int c = 0, cr = 0, cb = 0;
            ReadBaseImagePixel(image, x, y, &c, nullptr, nullptr, nullptr);
            // The right and lower neighbours wrap to column or row 0 at the edges, so the map
            // tiles.
            ReadBaseImagePixel(image, x + 1 < image->width ? x + 1 : 0, y, &cr, nullptr, nullptr, nullptr);
            ReadBaseImagePixel(image, x, y + 1 < image->height ? y + 1 : 0, &cb, nullptr, nullptr, nullptr);
            const float dx = (float)(cr - c) / 255.0f, dy = (float)(cb - c) / 255.0f;
            VEC3 n{-height * dx, -height * dy, height * height};
            NormalizeVector(&n, &n);
            // Each component maps from -1..1 to 0..255. A flat area gives (0, 0, 1), written as
            // 127, 127, 255.
            WriteBaseImagePixel(&normals, x, y, (int)((n.x + 1.0f) * 127.5f), (int)((n.y + 1.0f) * 127.5f),
                                (int)((n.z + 1.0f) * 127.5f), 0);
        }
    FreeBaseImage(image);
    *image = normals;
    return 0;
}

// A copy of the path relative to the model folder, or null after a failed allocation.
char *RelativePathCopy(const char *path, const char *folder) {
    char relative[PATH_BUFFER_SIZE];
    // When no relative path can be built, the path is kept as given, truncated to the buffer.
    if (BuildRelativePath(path, folder, relative) != 0) CopyStringN(relative, path, PATH_BUFFER_SIZE - 1);
    const size_t length = std::strlen(relative);
    auto *copy = static_cast<char *>(AllocMemBlock(length + 1, nullptr, -1));
    if (copy) std::memcpy(copy, relative, length + 1);
    return copy;
}

// A copy of the fall-back image in `image`; -1 after logging when it cannot be allocated.
int TakeFallback(void **image, int *size) {
    *image = AllocMemBlock(FALLBACK_TEXTURE_BYTES, nullptr, -1);
    if (!*image) {
        WriteLog("Load Texture Error : エラー回避用テクスチャを格納する領域の確保に失敗しました");
        return -1;
    }
    std::memcpy(*image, FallbackTextureImage, FALLBACK_TEXTURE_BYTES);
    *size = FALLBACK_TEXTURE_BYTES;
    return 0;
}

// The file's bytes, or the fall-back image after logging `message` with its name.
int LoadOrFallback(const char *name, void **image, int *size, const char *message) {
    // Only a failed read is logged and replaced. Bytes that were read are not checked here.
    if (LoadWholeFile(name, image, size) == 0) return 0;
    WriteLogFmt(message, name);
    return TakeFallback(image, size);
}

// Why a texture file that was read is no picture the readers take, by what its first bytes say
// it is.
const char *UnreadableImageReason(const uint8_t *file, int size, const char *name) {
    // Size is checked first, so a short file is never compared past its end.
    auto starts = [&](const char *magic, int bytes) {
        return size >= bytes && std::memcmp(file, magic, (size_t)bytes) == 0;
    };
    if (size == 0) return "空のファイルです";
    if (starts("\x89PNG", 4)) return "PNG ですが途中で切れているか壊れています";
    if (starts("\xFF\xD8", 2)) return "JPEG ですが CMYK など読めない種類か、途中で切れているか壊れています";
    if (starts("BM", 2)) return "BMP ですが読めない種類か壊れています";
    if (starts("DDS ", 4)) return "DDS ですが読めない種類か壊れています";
    const char *dot = std::strrchr(name, '.');
    // With no leading signature tested for TGA, only the name's extension identifies it.
    if (dot && CompareStringsNoCase(dot, ".tga") == 0) return "TGA ですがグレースケールなど読めない種類か壊れています";
    return "読める画像形式 ( BMP / JPEG / PNG / TGA / DDS ) のどれでもありません";
}

// A file that was read but is no picture is logged with its name and why, and replaced by the
// fall-back image as a missing one is. 1 when it was replaced, 0 when it reads, -1 when the
// fall-back cannot be allocated.
int FallbackIfUnreadable(const char *name, void **image, int *size, const char *message) {
    BASEIMAGE probe{};
    // Decodes only to test the bytes. The probe image is freed at once.
    if (LoadImageToBaseImage(nullptr, *image, *size, 1, &probe, 0) == 0) {
        FreeBaseImage(&probe);
        return 0;
    }
    WriteLogFmt(message, name, UnreadableImageReason(static_cast<const uint8_t *>(*image), *size, name));
    // The unreadable bytes are released before the fall-back copy takes their place.
    FreeMemBlock(*image);
    *image = nullptr;
    *size = 0;
    return TakeFallback(image, size) == 0 ? 1 : -1;
}

// Recomposes the texture from the kept file bytes into the same graph. A failed composition leaves
// the graph as it was.
void ReloadTexture(int graph, const MV1TEXTUREFILES &f, int bump, float bumpHeight) {
    BASEIMAGE c{}, a{};
    if (ComposeModelTextureImages(&c, &a, f.colourImage, f.colourImageSize, f.alphaImage, f.alphaImageSize, bump,
                                  bumpHeight) != 0)
        return;
    ReloadGraphFromBaseImage(&c, f.alphaImage ? &a : nullptr, graph, 1, 0, 1);
    FreeBaseImage(&c);
    if (f.alphaImage) FreeBaseImage(&a);
}

}  // namespace

int LoadWholeFile(const char *path, void **block, int *size) {
    // If the path cannot be opened, the name SplitFilePath takes from it is tried instead.
    uintptr_t file = OpenDataFile(path, 0, 0, 0);
    if (!file) {
        char name[PATH_BUFFER_SIZE];
        SplitFilePath(path, name, nullptr);
        file = OpenDataFile(name, 0, 0, 0);
        if (!file) return -1;
    }
    // Seeking to the end yields the length. The allocation adds one byte, but size reports only
    // the length.
    SeekDataFile(file, 0, 2);
    const int length = TellDataFile(file);
    SeekDataFile(file, 0, 0);
    void *data = length >= 0 ? AllocMemBlock((size_t)length + 1, nullptr, -1) : nullptr;
    if (!data) {
        CloseDataFile(file);
        return -1;
    }
    // A zero-length file reads nothing and succeeds. With a null block the data is read and then
    // freed.
    const int read = length > 0 ? ReadDataFile(data, (size_t)length, 1, file) : 1;
    CloseDataFile(file);
    if (read != 1) {
        FreeMemBlock(data);
        return -1;
    }
    if (block) *block = data;
    else FreeMemBlock(data);
    if (size) *size = length;
    return 0;
}

const char *ModelTexturePath(const char *name, const char *folder, char *full) {
    // Returns full when the name resolves against the folder. Otherwise it returns the name
    // unchanged, and a null name stays null.
    if (name && BuildFullPath(name, full, folder) == 0) return full;
    return name;
}

int ComposeModelTextureImages(BASEIMAGE *colour, BASEIMAGE *alpha, const void *colourFile, int colourSize,
                              const void *alphaFile, int alphaSize, int bump, float bumpHeight) {
    *colour = BASEIMAGE{};
    *alpha = BASEIMAGE{};
    // Both outputs were emptied first, so a failure frees only what was made. Any decode,
    // allocation or resize failure returns -1.
    if (colourFile && LoadImageToBaseImage(nullptr, colourFile, colourSize, 1, colour, 0) != 0) return -1;
    if (alphaFile && LoadImageToBaseImage(nullptr, alphaFile, alphaSize, 1, alpha, 0) != 0) {
        FreeBaseImage(colour);
        return -1;
    }
    auto fail = [&]() {
        FreeBaseImage(colour);
        FreeBaseImage(alpha);
        return -1;
    };
    // The alpha takes its final size first, so that a white colour image made for it matches.
    if (alphaFile && FitTextureSize(alpha) != 0) return fail();
    if (!colourFile) {
        // Having neither file, or failing to allocate, is a failure. The white image takes the
        // alpha's already fitted size.
        if (!alphaFile || AllocBaseImageXRGB8(alpha->width, alpha->height, colour) != 0) return fail();
        std::memset(colour->pixels, 0xFF, (size_t)colour->pitch * colour->height);
    }
    // The bump conversion runs before the resize, so the gradients come from the decoded pixels.
    if (bump && BumpToNormalMap(colour, bumpHeight) != 0) return fail();
    if (colourFile && FitTextureSize(colour) != 0) return fail();
    return 0;
}

int LoadModelTexture(void **colourImage, int *colourSize, void **alphaImage, int *alphaSize, int *graph, int *usesAlpha,
                     char **colourPathCopy, char **alphaPathCopy, const char *colourName, const char *alphaName,
                     const char *modelFolder, int bump, float bumpHeight) {
    // On any failure every output is reset, everything allocated here is freed, and -1 is
    // returned.
    if (colourPathCopy) *colourPathCopy = nullptr;
    if (alphaPathCopy) *alphaPathCopy = nullptr;
    *colourImage = *alphaImage = nullptr;
    *colourSize = *alphaSize = 0;
    *graph = -1;
    BASEIMAGE colour{}, alpha{};
    auto fail = [&]() {
        if (colourPathCopy) FreeMemBlock(*colourPathCopy), *colourPathCopy = nullptr;
        if (alphaPathCopy) FreeMemBlock(*alphaPathCopy), *alphaPathCopy = nullptr;
        if (*graph != -1) DestroyGraph(*graph);
        *graph = -1;
        FreeMemBlock(*colourImage);
        FreeMemBlock(*alphaImage);
        *colourImage = *alphaImage = nullptr;
        return -1;
    };
    if (colourName && colourPathCopy) {
        *colourPathCopy = RelativePathCopy(colourName, modelFolder);
        if (!*colourPathCopy) {
            WriteLog(
                "Load Texture Error : テクスチャ用のカラー画像ファイルパスを保存するメモリ領域の確保に失敗しました\n");
            return fail();
        }
    }
    if (alphaName && alphaPathCopy) {
        *alphaPathCopy = RelativePathCopy(alphaName, modelFolder);
        if (!*alphaPathCopy) return fail();
    }
    // A missing file is replaced by the white fall-back image. Only a failure to allocate that
    // copy fails the load.
    if (colourName &&
        LoadOrFallback(colourName, colourImage, colourSize,
                       "Load Texture Error : カラーチャンネル画像ファイル %s の読み込みに失敗しました\n") != 0)
        return fail();
    if (alphaName &&
        LoadOrFallback(alphaName, alphaImage, alphaSize,
                       "Load Texture Error : アルファチャンネル用テクスチャファイル %s の読み込みに失敗しました\n") !=
            0)
        return fail();
    auto compose = [&]() {
        return ComposeModelTextureImages(&colour, &alpha, *colourImage, *colourSize, *alphaImage, *alphaSize, bump,
                                         bumpHeight);
    };
    // Composition is retried only when at least one file was swapped for the fall-back. Otherwise
    // the first failure stands.
    int composed = compose();
    if (composed != 0) {
        // A file that is there but reads as no picture draws white, as a missing one does.
        const int colourSwapped =
            colourName
                ? FallbackIfUnreadable(
                      colourName, colourImage, colourSize,
                      "Load Texture Error : カラーチャンネル画像ファイル %s は画像として読み込めませんでした ( %s )")
                : 0;
        const int alphaSwapped =
            alphaName
                ? FallbackIfUnreadable(
                      alphaName, alphaImage, alphaSize,
                      "Load Texture Error : アルファチャンネル用テクスチャファイル %s は画像として読み込めませんでした ( %s )")
                : 0;
        // -1 from either swap means the fall-back could not be allocated.
        if (colourSwapped < 0 || alphaSwapped < 0) return fail();
        if (colourSwapped || alphaSwapped) composed = compose();
    }
    if (composed != 0) {
        WriteLog("Load Texture Error : テクスチャ用の BASEIMAGE の作成に失敗しました\n");
        return fail();
    }
    // The mip-level setting is switched to 1 only around this graph's creation, then back to 0.
    SetTextureMipLevels(1, -1);
    *graph = MakeGraphFromBaseImage(&colour, *alphaImage ? &alpha : nullptr, 1, 0, 1);
    SetTextureMipLevels(0, -1);
    if (*graph < 0) {
        *graph = -1;
        FreeBaseImage(&colour);
        FreeBaseImage(&alpha);
        return fail();
    }
    int found = 0;
    // usesAlpha is 1 when an alpha file exists. Otherwise it is 1 when the colour format has alpha
    // bits and some pixel is not fully opaque, and the scan stops at the first such pixel.
    if (*alphaImage) {
        found = 1;
    } else if (colour.colourFormat.alphaWidth != 0) {
        for (int y = 0; y < colour.height && !found; ++y)
            for (int x = 0; x < colour.width; ++x) {
                int a = 255;
                ReadBaseImagePixel(&colour, x, y, nullptr, nullptr, nullptr, &a);
                if (a != 255) {
                    found = 1;
                    break;
                }
            }
    }
    *usesAlpha = found;
    FreeBaseImage(&colour);
    FreeBaseImage(&alpha);
    return 0;
}

int ModelWhiteTexture() {
    MODELSYSTEM &S = g_modelSystem;
    // Reuses the cached graph while it still reports an extent. Otherwise it is made again from
    // the fall-back image. A value of 0 means none exists.
    if (S.whiteTexture > 0 && GetGraphExtent(S.whiteTexture, nullptr, nullptr) == 0) return S.whiteTexture;
    S.whiteTexture = MakeGraphFromMemory(FallbackTextureImage, FALLBACK_TEXTURE_BYTES, nullptr, 0, 1, 0);
    if (S.whiteTexture < 0) {
        S.whiteTexture = 0;
        return -1;
    }
    EnterDeviceScene();
    return S.whiteTexture;
}

int ModelTextureGraph(const MV1TEXTURESTATE *t) {
    // Order of precedence: the instance's replacement, then the instance's own graph, then the
    // base's replacement, then the base's graph.
    if (t->replaced) return t->replacementGraph;
    if (t->ownTexture) return t->ownGraph;
    if (t->base->replaced) return t->base->replacementGraph;
    return t->base->graph;
}

int RebuildAllModelTextures() {
    // Reloads the shared white graph, every base texture, and each instance texture that has its
    // own graph, all from their kept file bytes. Always returns 0.
    MODELSYSTEM &S = g_modelSystem;
    if (S.whiteTexture > 0)
        ReloadGraphFromMemory(FallbackTextureImage, FALLBACK_TEXTURE_BYTES, S.whiteTexture, nullptr, 0, 1, 0);
    for (int i = 0; i < S.bases.capacity; ++i) {
        // Slots at or below MODEL_SLOT_RESERVED hold no object and are skipped.
        if (S.bases.entries[i] <= MODEL_SLOT_RESERVED) continue;
        const MV1BASE *base = reinterpret_cast<const MV1BASE *>(S.bases.entries[i]);
        for (int t = 0; t < base->textureCount; ++t) {
            const MV1TEXTURE &e = base->textures[t];
            ReloadTexture(e.graph, e.files, e.bump, e.bumpHeight);
        }
    }
    for (int i = 0; i < S.models.capacity; ++i) {
        if (S.models.entries[i] <= MODEL_SLOT_RESERVED) continue;
        const MV1INSTANCE *model = reinterpret_cast<const MV1INSTANCE *>(S.models.entries[i]);
        for (int t = 0; t < model->base->textureCount; ++t) {
            const MV1TEXTURESTATE &e = model->textures[t];
            if (!e.ownTexture) continue;
            ReloadTexture(e.ownGraph, e.files, e.bump, e.bumpHeight);
        }
    }
    return 0;
}
