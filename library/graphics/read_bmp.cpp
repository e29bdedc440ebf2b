// Windows bitmaps: every kind decoded here, none trusted.
#include <cstring>

#include "library/graphics/image_decode_util.h"
#include "library/graphics/image_readers.h"

namespace {

// Decodes a Windows bitmap held in memory into a BASEIMAGE, checking every header field against
// the file size before use. DecodeBmpImage reads the file and info headers and fills a BmpFile
// with the pixel data span, orientation, stored row stride and palette. It then picks a path by
// compression and depth: RLE8 and RLE4 go through DecodeRle into one palette index per byte,
// uncompressed 4-bit rows are unpacked to one index per byte, 8- and 24-bit rows are copied, and
// 1-, 16- and 32-bit and bit-field data go through DecodeToRgb24. Every path places rows through
// MemRow, so bottom-up files come out top-down. Refusals return -1, and an image already started
// for broken RLE data is freed.
enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

struct BmpFile {
    const uint8_t *data;  // from the pixel offset to the end of the file
    size_t size;
    int width, height;
    bool bottomUp;
    int bits;
    // Stored bytes per row, rounded up to a multiple of four; e.g. width 10 at 24 bits is 30
    // bytes, stored as 32.
    int64_t fileRow;
    PALETTEENTRY_BGRA palette[256];
};

// Memory row of the file's row-th row.
inline int MemRow(const BmpFile &f, int row) { return f.bottomUp ? f.height - 1 - row : row; }

// RLE8 and RLE4 into one byte per pixel; false for broken or truncated data.
bool DecodeRle(const BmpFile &f, bool four, BASEIMAGE *out) {
    const uint8_t *d = f.data;
    size_t n = f.size, pos = 0;
    int64_t x = 0, row = 0;
    // Runs are bounded by the output pitch, so a run may reach the row padding but never spill
    // into the next row.
    const int64_t limit = out->pitch;
    for (;;) {
        // Each command is two bytes; running out before an end-of-bitmap command counts as broken
        // data.
        if (pos + 2 > n) return false;
        int count = d[pos], value = d[pos + 1];
        pos += 2;
        // An encoded run repeats value count times; in RLE4 its two nibbles alternate high first,
        // e.g. count 3 and value 0x12 give 1, 2, 1.
        if (count > 0) {
            if (row >= f.height || x + count > limit) return false;
            uint8_t *dst = out->pixels + (size_t)MemRow(f, (int)row) * out->pitch + x;
            if (four) {
                for (int i = 0; i < count; ++i) dst[i] = (uint8_t)((i & 1) ? (value & 15) : (value >> 4));
            } else {
                std::memset(dst, value, (size_t)count);
            }
            x += count;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            // The delta moves right and down by the next two bytes; row may reach the height
            // because any later run checks row < height before writing.
            if (pos + 2 > n) return false;
            x += d[pos];
            row += d[pos + 1];
            pos += 2;
            if (x > limit || row > f.height) return false;
        } else {  // literal run
            // A literal carries value pixels, two per byte in RLE4, padded to an even byte count;
            // e.g. RLE4 with value 5 needs 3 bytes, padded to 4.
            size_t bytes = four ? (size_t)(value + 1) / 2 : (size_t)value;
            size_t padded = (bytes + 1) & ~(size_t)1;
            // Only the unpadded bytes must be present; padding cut off at the end of the file is
            // tolerated and pos is clamped below.
            if (pos + padded > n && pos + bytes > n) return false;
            if (row >= f.height || x + value > limit) return false;
            uint8_t *dst = out->pixels + (size_t)MemRow(f, (int)row) * out->pitch + x;
            for (int i = 0; i < value; ++i)
                dst[i] = four ? (uint8_t)((i & 1) ? (d[pos + i / 2] & 15) : (d[pos + i / 2] >> 4)) : d[pos + i];
            x += value;
            pos += padded;
            if (pos > n) pos = n;
        }
    }
}

// 1, 16 and 32 bits and bit fields, into RGB24 top-down.
void DecodeToRgb24(const BmpFile &f, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, BASEIMAGE *out) {
    // Masks become fields once, so each pixel needs only MaskChannel per channel.
    MaskField r = FieldOf(redMask), g = FieldOf(greenMask), b = FieldOf(blueMask);
    for (int row = 0; row < f.height; ++row) {
        // Rows are read in file order; MemRow chooses where each lands.
        const uint8_t *src = f.data + (size_t)row * f.fileRow;
        uint8_t *dst = out->pixels + (size_t)MemRow(f, row) * out->pitch;
        for (int x = 0; x < f.width; ++x, dst += 3) {
            if (f.bits == 1) {
                // The most significant bit is the leftmost pixel; e.g. x = 10 reads byte 1, bit 5.
                const PALETTEENTRY_BGRA &e = f.palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                dst[0] = e.blue;
                dst[1] = e.green;
                dst[2] = e.red;
                continue;
            }
            // Pixels are little-endian 16- or 32-bit values, written out blue, green, red.
            uint32_t v = f.bits == 16 ? GetU16LE(src + (size_t)x * 2) : GetU32LE(src + (size_t)x * 4);
            dst[0] = MaskChannel(v, b);
            dst[1] = MaskChannel(v, g);
            dst[2] = MaskChannel(v, r);
        }
    }
}

}  // namespace

int DecodeBmpImage(const uint8_t *file, size_t fileSize, BASEIMAGE *out) {
    std::memset(out, 0, sizeof(*out));
    // 54 bytes cover the 14-byte file header and the smallest 40-byte info header read here.
    if (fileSize < 54 || file[0] != 'B' || file[1] != 'M') return -1;
    uint32_t offBits = GetU32LE(file + 10);
    uint32_t infoSize = GetU32LE(file + 14);
    // Core headers (12 bytes) are not read; the palette follows the header whatever its size.
    if (infoSize < 40 || infoSize > fileSize - 14) return -1;
    int32_t width = (int32_t)GetU32LE(file + 18);
    int32_t height = (int32_t)GetU32LE(file + 22);
    int bits = (int)GetU16LE(file + 28);
    uint32_t compression = GetU32LE(file + 30);
    uint32_t colourUsed = GetU32LE(file + 46);
    // A negative height marks a top-down file, so the size check uses its magnitude.
    if (!ImageSizeAllowed(width, height < 0 ? -(int64_t)height : height)) return -1;
    // Pixel data must start after the headers and inside the file, which keeps bmp.size from
    // underflowing.
    if (offBits < 14 + infoSize || offBits > fileSize) return -1;

    BmpFile bmp{};
    bmp.data = file + offBits;
    bmp.size = fileSize - offBits;
    bmp.width = width;
    bmp.bottomUp = height > 0;
    bmp.height = height > 0 ? height : -height;
    bmp.bits = bits;
    bmp.fileRow = (((int64_t)width * bits + 7) / 8 + 3) & ~(int64_t)3;

    int paletteEntries = 0;
    // Only 1 to 8 bits use a palette; colourUsed can shorten it but never lengthen it.
    if (bits <= 8 && bits > 0) {
        paletteEntries = 1 << bits;
        if (colourUsed > 0 && colourUsed < (uint32_t)paletteEntries) paletteEntries = (int)colourUsed;
        size_t at = 14 + (size_t)infoSize;
        // Entries are stored blue, green, red, reserved; reading stops at the end of the file,
        // leaving the remaining entries zero from bmp{}.
        for (int i = 0; i < paletteEntries && at + 4 <= fileSize; ++i, at += 4)
            bmp.palette[i] = {file[at], file[at + 1], file[at + 2], 0};
    }

    COLOURFORMAT format{};
    int h = bmp.height;
    bool ok = false;
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        bool four = compression == BI_RLE4;
        // The RLE kind must match the depth.
        if (bits != (four ? 4 : 8)) return -1;
        MakeColourFormatPalette8(&format);
        std::memcpy(format.palette, bmp.palette, sizeof(format.palette));
        // The output holds one byte per pixel with the row rounded up to four bytes; for RLE8 that
        // is fileRow.
        int64_t pitch = four ? ((int64_t)width + 3) & ~(int64_t)3 : bmp.fileRow;
        if (StartReaderImage(out, &format, width, h, pitch, true) != 0) return -1;
        // A false result leads to FreeBaseImage below.
        ok = DecodeRle(bmp, four, out);
    } else if (compression == BI_RGB || compression == BI_BITFIELDS) {
        bool fields = compression == BI_BITFIELDS;
        if (fields && bits != 16 && bits != 32) return -1;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;
        // The last row may go without its padding.
        int64_t need = bmp.fileRow * (h - 1) + ((int64_t)width * bits + 7) / 8;
        // E.g. width 10 at 24 bits over 3 rows needs 32 * 2 + 30 = 94 bytes.
        if (need > (int64_t)bmp.size) return -1;
        if (bits == 4) {
            MakeColourFormatPalette8(&format);
            std::memcpy(format.palette, bmp.palette, sizeof(format.palette));
            if (StartReaderImage(out, &format, width, h, ((int64_t)width + 3) & ~(int64_t)3, true) != 0) return -1;
            for (int row = 0; row < h; ++row) {
                const uint8_t *src = bmp.data + (size_t)row * bmp.fileRow;
                uint8_t *dst = out->pixels + (size_t)MemRow(bmp, row) * out->pitch;
                // Each byte holds two pixels, high nibble first.
                for (int x = 0; x < width; ++x) dst[x] = (uint8_t)((x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4));
            }
            ok = true;
        } else if (bits == 8 || bits == 24) {
            if (bits == 8) {
                MakeColourFormatPalette8(&format);
                std::memcpy(format.palette, bmp.palette, sizeof(format.palette));
            } else {
                MakeColourFormatRGB24(&format);
            }
            if (StartReaderImage(out, &format, width, h, bmp.fileRow, false) != 0) return -1;
            // The pixel bytes are copied and the rest of the pitch is zeroed.
            size_t rowBytes = (size_t)width * (bits / 8);
            for (int row = 0; row < h; ++row) {
                uint8_t *dst = out->pixels + (size_t)MemRow(bmp, row) * out->pitch;
                std::memcpy(dst, bmp.data + (size_t)row * bmp.fileRow, rowBytes);
                std::memset(dst + rowBytes, 0, (size_t)out->pitch - rowBytes);
            }
            ok = true;
        } else {
            uint32_t r = 0, g = 0, b = 0;
            if (fields) {
                // Bit-field masks follow a 40-byte info header at offsets 54, 58 and 62.
                if (fileSize < 66) return -1;
                r = GetU32LE(file + 54);
                g = GetU32LE(file + 58);
                b = GetU32LE(file + 62);
            } else if (bits == 16) {
                // Without bit fields, 16 bits are 5-5-5 and 32 bits hold 8-bit channels in the low
                // three bytes; 1 bit keeps zero masks because it reads the palette.
                r = 0x7C00, g = 0x03E0, b = 0x001F;
            } else if (bits == 32) {
                r = 0xFF0000, g = 0xFF00, b = 0xFF;
            }
            MakeColourFormatRGB24(&format);
            // RGB24 output rows are three bytes per pixel, rounded up to four.
            if (StartReaderImage(out, &format, width, h, ((int64_t)width * 3 + 3) & ~(int64_t)3, true) != 0) return -1;
            DecodeToRgb24(bmp, r, g, b, out);
            ok = true;
        }
    }
    if (!ok) {
        FreeBaseImage(out);
        return -1;
    }
    return 0;
}
