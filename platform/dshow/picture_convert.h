// Decoded pictures into 24-bit RGB rows (blue first, top row first) of one size: the stand-in's
// colour converter between the decoder and the renderer. A picture of another size (a stream
// that changes it) is scaled to this one. The converter library's vector paths write whole
// blocks of pixels past a row's end, so it writes into a picture of its own with padded rows and
// spare rows below, and exactly the picture is copied out.
#pragma once

#include <cstdint>

struct AVFrame;
struct SwsContext;

class PictureConverter {
public:
    PictureConverter(int width, int height) : width_(width), height_(height) {}
    ~PictureConverter();
    PictureConverter(const PictureConverter &) = delete;
    PictureConverter &operator=(const PictureConverter &) = delete;

    // Rows of `stride` bytes; black when the picture's format cannot be converted.
    void Convert(const AVFrame *picture, uint8_t *out, int stride);

private:
    int width_, height_;
    SwsContext *sws_ = nullptr;
    AVFrame *rgb_ = nullptr;  // the padded picture the converter writes
    int format_ = -1, fromWidth_ = 0, fromHeight_ = 0, fullRange_ = -1, space_ = -1;
};
