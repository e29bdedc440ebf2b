// Decoded pictures into RGB of one size: the stand-in's colour converter between the decoder and
// the renderer, as 24-bit rows (blue first, top row first) of the whole picture or as 32-bit rows
// (blue, green, red, 0xFF) of a strip of it. A picture of another size (a stream that changes it)
// is scaled to this one.
//
// The converter library's vector paths write whole blocks of pixels past a row's end. The 24-bit
// picture is written into a picture of its own with padded rows and spare rows below, and exactly
// the picture is copied out. A strip of 32-bit rows goes straight into the caller's rows where that
// is safe: the overrun of one row lands in the next row of the strip, which is written after it,
// so only the strip's last two rows go through a padded buffer of the converter's own.
//
// One object serves the streaming thread and the renderer's reader alike: every call holds its lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

struct AVFrame;
struct SwsContext;

class PictureConverter {
public:
    PictureConverter(int width, int height) : width_(width), height_(height) {}
    ~PictureConverter();
    PictureConverter(const PictureConverter &) = delete;
    PictureConverter &operator=(const PictureConverter &) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The picture as 24-bit rows of `stride` bytes; black when its format cannot be converted.
    void Convert(const AVFrame *picture, uint8_t *out, int stride);
    // Rows [first, first + count) of the picture (inside it) as 32-bit pixels into rows of `pitch`
    // bytes (at least width x 4) from `out`; no byte outside those rows' pixels is written. Black
    // when the format cannot be converted. `serial` tells pictures apart: a picture converted
    // whole for its strips (one that is scaled, or of a format whose rows are not converted one by
    // one) is converted once for all of its strips.
    void ConvertRows(const AVFrame *picture, uint64_t serial, int first, int count, uint8_t *out, int pitch);

private:
    // The converter library's settings for the picture's format, size, range and colours; when
    // they changed since the last picture, every context is made again.
    void TakeSettings(const AVFrame *picture);
    SwsContext *Context(int fromWidth, int fromHeight, int toHeight, int toFormat);
    SwsContext *StripContext(int rows);
    bool RowByRow(const AVFrame *picture, int first, int count) const;
    void ConvertStrip(const AVFrame *picture, int first, int count, uint8_t *out, int pitch);
    AVFrame *Padded(AVFrame *&frame, int format);
    void FreeContexts();

    std::mutex lock_;
    int width_, height_;
    int format_ = -1, fromWidth_ = 0, fromHeight_ = 0, fullRange_ = -1, space_ = -1;
    SwsContext *rgb24_ = nullptr;  // the whole picture, 24-bit
    SwsContext *rgb32_ = nullptr;  // the whole picture, 32-bit
    struct Strip {
        int rows;
        SwsContext *context;
    };
    std::vector<Strip> strips_;  // strips of so many rows taken as pictures of their own, 32-bit
    AVFrame *padded24_ = nullptr, *padded32_ = nullptr;  // padded pictures the converter writes
    uint64_t padded32Serial_ = 0;                        // the picture padded32_ holds (0: none)
    std::vector<uint8_t> tail_;                          // the padded rows of a strip's end
};
