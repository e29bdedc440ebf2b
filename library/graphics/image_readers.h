// The six image readers and the byte-span decoders under the four simple ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/graphics/base_image.h"

// Each decodes a whole file held in memory into `out` (zeroed first): 0, or -1 with nothing
// left allocated.
int DecodeBmpImage(const uint8_t *file, size_t size, BASEIMAGE *out);
int DecodeTgaImage(const uint8_t *file, size_t size, BASEIMAGE *out);
int DecodeDdsImage(const uint8_t *file, size_t size, BASEIMAGE *out);
int DecodeBgraImage(const uint8_t *file, size_t size, BASEIMAGE *out);

struct STREAMREF;

// The readers of the reader chain: each looks at the stream (positioned at 0, `out` zeroed) and
// either accepts it (0, the record filled) or refuses it (-1, nothing left allocated).
int ReadBmpImage(STREAMREF *stream, BASEIMAGE *out);
int ReadJpegImage(STREAMREF *stream, BASEIMAGE *out);
int ReadPngImage(STREAMREF *stream, BASEIMAGE *out);
int ReadBgraImage(STREAMREF *stream, BASEIMAGE *out);
int ReadTgaImage(STREAMREF *stream, BASEIMAGE *out);
int ReadDdsImage(STREAMREF *stream, BASEIMAGE *out);

// The JPEG reader a run of rows at a time, for callers that use each run while it is still in the
// cache. OpenJpegRows looks at the stream as ReadJpegImage does: null when it refuses it, else
// `header` holds the size, pitch and colour format of the image the reader gives (pixels null).
// ReadJpegRows decodes the next `rows` rows into `to`, `pitch` bytes apart: 0, or -1 when the
// data fails (the rest of the image is then lost). CloseJpegRows ends it at any point.
struct JPEGROWS;
JPEGROWS *OpenJpegRows(STREAMREF *stream, BASEIMAGE *header);
int ReadJpegRows(JPEGROWS *jpeg, uint8_t *to, int pitch, int rows);
void CloseJpegRows(JPEGROWS *jpeg);
