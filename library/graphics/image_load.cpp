/*
 * Loads an image from a file or a memory block by offering one stream to each reader in turn, and
 * can also load a companion alpha image. LoadImageToBaseImage wraps the source in a stream
 * reference, runs the reader chain and closes the stream. The chain rewinds the stream and clears
 * the record before each reader, so the first reader that accepts decides the image.
 * LoadImageWithAlphaFile loads the colour image first, then the alpha image, either from a file
 * named with "_a" before the extension or from memory.
 */
#include "library/graphics/image_load.h"

#include <cstring>

#include "library/base/log.h"
#include "library/base/stream.h"
#include "library/graphics/image_readers.h"

namespace {

typedef int (*ImageReader)(STREAMREF *stream, BASEIMAGE *out);

// The order is the order of trial: a reader earlier in the list sees every stream before the ones
// after it.
const ImageReader kImageReaders[] = {ReadBmpImage,  ReadJpegImage, ReadPngImage,
                                     ReadBgraImage, ReadTgaImage,  ReadDdsImage};

}  // namespace

int ReadImageByReaders(STREAMREF *stream, BASEIMAGE *out) {
    for (ImageReader reader : kImageReaders) {
        // Each reader expects the stream at 0 and `out` zeroed, and a refusing reader may have
        // moved the stream.
        stream->Seek(stream->handle, 0, 0);
        std::memset(out, 0, sizeof(*out));
        if (reader(stream, out) == 0) return 0;
    }
    std::memset(out, 0, sizeof(*out));
    return -1;
}

int LoadImageToBaseImage(const char *fileName, const void *memImage, int memSize, int fromMemory, BASEIMAGE *out, int) {
    std::memset(out, 0, sizeof(*out));
    STREAMREF ref;
    if (fromMemory) {
        if (memImage == nullptr || memSize < 0) return -1;
        BUFSTREAM *stream = OpenMemStream(memImage, memSize);
        if (stream == nullptr) return -1;
        MakeStreamRef(&ref, GetMemStreamFuncs(), (uintptr_t)stream);
    } else {
        if (fileName == nullptr) return -1;
        uintptr_t file = OpenDataFile(fileName, 0, 0, 0);
        if (file == 0) return -1;
        MakeStreamRef(&ref, GetFileStreamFuncs(), file);
    }
    // The result goes into a local record and is copied to `out` only on success, so a failure
    // leaves `out` zeroed.
    BASEIMAGE image;
    int result = ReadImageByReaders(&ref, &image);
    ref.Close(ref.handle);
    if (result == 0) *out = image;
    return result;
}

int MakeAlphaFileName(const char *fileName, char *out, int size) {
    size_t length = std::strlen(fileName);
    // Room is needed for the name, "_a" and the terminator: "pic.bmp" (7 bytes) needs a size of at
    // least 10 and gives "pic_a.bmp".
    if (length + 3 > (size_t)size) return -1;
    const char *dot = std::strrchr(fileName, '.');
    size_t stem = dot ? (size_t)(dot - fileName) : length;
    std::memcpy(out, fileName, stem);
    std::memcpy(out + stem, "_a", 2);
    std::memcpy(out + stem + 2, fileName + stem, length - stem + 1);
    return 0;
}

int LoadImageWithAlphaFile(const char *fileName, const void *memImage, int memSize, int fromMemory,
                           const void *alphaMemImage, int alphaMemSize, int alphaMode, BASEIMAGE *out,
                           BASEIMAGE *alphaOut, int convertFlag) {
    std::memset(alphaOut, 0, sizeof(*alphaOut));
    if (LoadImageToBaseImage(fileName, memImage, memSize, fromMemory, out, convertFlag) != 0) return -1;
    int loaded = -1;
    if (alphaMode == 0 && fileName != nullptr) {
        char alphaName[1024];
        if (MakeAlphaFileName(fileName, alphaName, (int)sizeof(alphaName)) == 0) {
            loaded = LoadImageToBaseImage(alphaName, nullptr, 0, 0, alphaOut, convertFlag);
            // A companion that is there but does not read would be lost without a word.
            if (loaded != 0) {
                uintptr_t probe = OpenDataFile(alphaName, 0, 0, 0);
                if (probe != 0) {
                    CloseDataFile(probe);
                    WriteLogFmt("アルファチャンネル用画像ファイル %s が読み込めませんでした", alphaName);
                }
            }
        }
    } else if (alphaMode == 1 && alphaMemImage != nullptr) {
        loaded = LoadImageToBaseImage(nullptr, alphaMemImage, alphaMemSize, 1, alphaOut, convertFlag);
        if (loaded != 0) WriteLog("メモリ上のアルファチャンネル用画像が読み込めませんでした\n");
    }
    // 0 when an alpha image loaded; 1 when the colour image loaded but no alpha image did or none
    // was asked for; -1 only when the colour image failed.
    return loaded == 0 ? 0 : 1;
}
