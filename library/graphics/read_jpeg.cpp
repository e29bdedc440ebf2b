// JPEG through libjpeg, reading from the stream (a memory stream's block in place); libjpeg errors
// come back here as a refusal.
#include <cstdio>  // jpeglib.h needs FILE
#include <csetjmp>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "library/base/memory.h"
#include "library/base/stream.h"
#include "library/graphics/image_readers.h"

namespace {

// libjpeg decodes Huffman data on its fast path only while a few kilobytes of input lie ahead in
// the buffer, so file streams are read in long runs and memory streams are handed over whole.
constexpr size_t kJpegBufferBytes = 64 * 1024;
constexpr uint8_t kStartOfImage = 0xD8;  // after 0xFF

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

struct JpegStreamSource {
    jpeg_source_mgr pub;
    JOCTET *buffer;     // file streams only
    BUFSTREAM *memory;  // a memory stream's block, read in place
    JOCTET endMarker[2];
    bool startOfFile;
    STREAMREF *stream;
    int64_t size;
    int64_t position;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    longjmp(((JpegErrorManager *)info->err)->jump, 1);
}

// The messages have no reader here.
void JpegOutputMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr info) { ((JpegStreamSource *)info->src)->startOfFile = true; }

boolean JpegFillInput(j_decompress_ptr info) {
    JpegStreamSource *s = (JpegStreamSource *)info->src;
    int64_t left = s->size - s->position;
    if (left < 0) left = 0;
    const JOCTET *bytes = s->buffer;
    size_t n;
    if (s->memory) {
        bytes = (const JOCTET *)s->memory->data + s->memory->position;
        n = (size_t)left;
        s->memory->position += (int)n;
    } else {
        n = left < (int64_t)kJpegBufferBytes ? (size_t)left : kJpegBufferBytes;
        if (n > 0) n = (size_t)s->stream->Read(s->buffer, 1, n, s->stream->handle);
    }
    if (n == 0) {
        if (s->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        // Premature end: hand over an end-of-image marker and let libjpeg finish what it has.
        WARNMS(info, JWRN_JPEG_EOF);
        s->endMarker[0] = (JOCTET)0xFF;
        s->endMarker[1] = (JOCTET)JPEG_EOI;
        bytes = s->endMarker;
        n = 2;
    } else {
        s->position += (int64_t)n;
    }
    s->pub.next_input_byte = bytes;
    s->pub.bytes_in_buffer = n;
    s->startOfFile = false;
    return TRUE;
}

void JpegSkipInput(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr *src = info->src;
    while ((size_t)count > src->bytes_in_buffer) {
        count -= (long)src->bytes_in_buffer;
        JpegFillInput(info);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= (size_t)count;
}

void JpegTermSource(j_decompress_ptr) {}

// Rows handed to libjpeg per call: one call per upsampled row group.
constexpr int kRowsPerCall = 16;

}  // namespace

struct JPEGROWS {
    jpeg_decompress_struct info;
    JpegErrorManager err;
    JpegStreamSource source;
};

void CloseJpegRows(JPEGROWS *jpeg) {
    if (!jpeg) return;
    // Safe on a decompressor never created: its memory manager is still null.
    jpeg_destroy_decompress(&jpeg->info);
    MEM_FREE(jpeg->source.buffer);
    MEM_FREE(jpeg);
}

JPEGROWS *OpenJpegRows(STREAMREF *stream, BASEIMAGE *header) {
    std::memset(header, 0, sizeof(*header));
    int start = stream->Tell(stream->handle);
    if (start < 0) return nullptr;
    // Anything that does not open with a start-of-image marker is refused before a buffer is made.
    uint8_t soi[2];
    if (stream->Read(soi, 1, 2, stream->handle) != 2 || soi[0] != 0xFF || soi[1] != kStartOfImage) return nullptr;
    if (stream->Seek(stream->handle, 0, 2) != 0) return nullptr;
    const int64_t size = (int64_t)stream->Tell(stream->handle) - start;
    if (stream->Seek(stream->handle, start, 0) != 0) return nullptr;
    auto *jpeg = (JPEGROWS *)MEM_ALLOC_ZERO(sizeof(JPEGROWS));
    if (!jpeg) return nullptr;
    JpegStreamSource &source = jpeg->source;
    source.stream = stream;
    source.size = size;
    source.pub.init_source = JpegInitSource;
    source.pub.fill_input_buffer = JpegFillInput;
    source.pub.skip_input_data = JpegSkipInput;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = JpegTermSource;
    if (stream->Read == BufStreamRead) {
        source.memory = (BUFSTREAM *)stream->handle;
    } else {
        source.buffer = (JOCTET *)MEM_ALLOC(kJpegBufferBytes);
        if (!source.buffer) {
            MEM_FREE(jpeg);
            return nullptr;
        }
    }
    jpeg_decompress_struct &info = jpeg->info;
    info.err = jpeg_std_error(&jpeg->err.pub);
    jpeg->err.pub.error_exit = JpegErrorExit;
    jpeg->err.pub.output_message = JpegOutputMessage;
    if (setjmp(jpeg->err.jump)) {
        CloseJpegRows(jpeg);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    info.src = &source.pub;
    jpeg_read_header(&info, TRUE);
    if (!ImageSizeAllowed(info.image_width, info.image_height)) {
        CloseJpegRows(jpeg);
        return nullptr;
    }
    // Grey or colour only: four-component (CMYK) data has no copy rule.
    if (info.num_components == 1) {
        info.out_color_space = JCS_GRAYSCALE;
    } else if (info.num_components == 3) {
#ifdef JCS_EXTENSIONS
        info.out_color_space = JCS_EXT_BGR;  // blue, green, red straight from the decoder
#else
        info.out_color_space = JCS_RGB;
#endif
    } else {
        CloseJpegRows(jpeg);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    const int64_t rowBytes = (int64_t)info.output_width * info.output_components;
    if (ImageBlockBytes(rowBytes, info.output_height) < 0 || info.output_width > (JDIMENSION)kMaxImageSide) {
        CloseJpegRows(jpeg);
        return nullptr;
    }
    if (info.output_components == 1) MakeColourFormatGray8(&header->colourFormat);
    else MakeColourFormatRGB24(&header->colourFormat);
    header->width = (int32_t)info.output_width;
    header->height = (int32_t)info.output_height;
    header->pitch = (int32_t)rowBytes;
    return jpeg;
}

int ReadJpegRows(JPEGROWS *jpeg, uint8_t *to, int pitch, int rows) {
    jpeg_decompress_struct &info = jpeg->info;
    if (rows < 0 || (int64_t)info.output_scanline + rows > (int64_t)info.output_height) return -1;
    if (setjmp(jpeg->err.jump)) return -1;
    for (int done = 0; done < rows;) {
        JSAMPROW pointers[kRowsPerCall];
        const int asked = rows - done < kRowsPerCall ? rows - done : kRowsPerCall;
        for (int i = 0; i < asked; ++i) pointers[i] = to + (size_t)(done + i) * pitch;
        const int got = (int)jpeg_read_scanlines(&info, pointers, (JDIMENSION)asked);
        if (got <= 0) return -1;
#ifndef JCS_EXTENSIONS
        if (info.output_components == 3)
            for (int i = 0; i < got; ++i)
                for (JDIMENSION x = 0; x < info.output_width * 3; x += 3) {
                    JSAMPLE t = pointers[i][x];
                    pointers[i][x] = pointers[i][x + 2];
                    pointers[i][x + 2] = t;
                }
#endif
        done += got;
    }
    if (info.output_scanline == info.output_height) jpeg_finish_decompress(&info);
    return 0;
}

int ReadJpegImage(STREAMREF *stream, BASEIMAGE *out) {
    JPEGROWS *jpeg = OpenJpegRows(stream, out);
    if (!jpeg) return -1;
    auto *block = (uint8_t *)MEM_ALLOC((size_t)out->pitch * (size_t)out->height);
    if (!block || ReadJpegRows(jpeg, block, out->pitch, out->height) != 0) {
        MEM_FREE(block);
        CloseJpegRows(jpeg);
        std::memset(out, 0, sizeof(*out));
        return -1;
    }
    CloseJpegRows(jpeg);
    out->pixels = block;
    return 0;
}
