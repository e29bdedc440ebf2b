#include "platform/dshow/picture_convert.h"

#include "platform/dshow/av_library.h"

#include <algorithm>
#include <cstring>

namespace {

// A strip's rows go straight to the caller's only when a row's overrun (a block of pixels at most)
// stays inside the row below it: pictures at least this wide.
constexpr int kStraightMinWidth = 64;
// Rows of a strip's end converted into the converter's own buffer, and that buffer's slack.
constexpr int kTailRows = 2;
constexpr int kTailSlack = 256;

bool FullRange(const AVFrame *f) {
    switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return f->color_range == AVCOL_RANGE_JPEG;
    }
}

int ColourSpace(const AVFrame *f) { return f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601; }

// `count` rows of `width` 32-bit pixels from `out`, opaque black.
void BlackRows(uint8_t *out, int pitch, int count, int width) {
    const uint32_t black = 0xFF000000u;
    for (int y = 0; y < count; y++)
        for (int x = 0; x < width; x++) memcpy(out + (size_t)y * pitch + (size_t)x * 4, &black, 4);
}

}  // namespace

PictureConverter::~PictureConverter() {
    FreeContexts();
    if (padded24_) g_av.av_frame_free(&padded24_);
    if (padded32_) g_av.av_frame_free(&padded32_);
}

void PictureConverter::FreeContexts() {
    for (SwsContext *c : {rgb24_, rgb32_}) g_av.sws_freeContext(c);
    for (const Strip &s : strips_) g_av.sws_freeContext(s.context);
    rgb24_ = rgb32_ = nullptr;
    strips_.clear();
    padded32Serial_ = 0;
}

void PictureConverter::TakeSettings(const AVFrame *src) {
    const int full = FullRange(src) ? 1 : 0;
    const int space = ColourSpace(src);
    if (src->format == format_ && src->width == fromWidth_ && src->height == fromHeight_ && full == fullRange_ &&
        space == space_)
        return;
    FreeContexts();
    format_ = src->format, fromWidth_ = src->width, fromHeight_ = src->height;
    fullRange_ = full, space_ = space;
}

SwsContext *PictureConverter::Context(int fromWidth, int fromHeight, int toHeight, int toFormat) {
    SwsContext *c = g_av.sws_getContext(fromWidth, fromHeight, (AVPixelFormat)format_, width_, toHeight,
                                        (AVPixelFormat)toFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (c) {
        const int *table = g_av.sws_getCoefficients(space_);
        g_av.sws_setColorspaceDetails(c, table, fullRange_, table, 1, 0, 1 << 16, 1 << 16);
    }
    return c;
}

SwsContext *PictureConverter::StripContext(int rows) {
    for (const Strip &s : strips_)
        if (s.rows == rows) return s.context;
    SwsContext *c = Context(width_, rows, rows, AV_PIX_FMT_BGRA);
    if (c) strips_.push_back(Strip{rows, c});
    return c;
}

AVFrame *PictureConverter::Padded(AVFrame *&frame, int format) {
    if (!frame) {
        // The library's own frame layout: rows aligned and padded to 64 pixels, the height to 32
        // rows, and a tail past the last.
        frame = g_av.av_frame_alloc();
        if (frame) {
            frame->format = format;
            frame->width = width_;
            frame->height = height_;
            if (g_av.av_frame_get_buffer(frame, 64) < 0) g_av.av_frame_free(&frame);
        }
    }
    return frame;
}

void PictureConverter::Convert(const AVFrame *src, uint8_t *out, int stride) {
    std::lock_guard<std::mutex> hold(lock_);
    TakeSettings(src);
    if (!rgb24_) rgb24_ = Context(src->width, src->height, height_, AV_PIX_FMT_BGR24);
    AVFrame *rgb = rgb24_ ? Padded(padded24_, AV_PIX_FMT_BGR24) : nullptr;
    if (!rgb) {
        memset(out, 0, (size_t)stride * (size_t)height_);
        return;
    }
    g_av.sws_scale(rgb24_, src->data, src->linesize, 0, src->height, rgb->data, rgb->linesize);
    const size_t row = (size_t)width_ * 3;
    for (int y = 0; y < height_; y++)
        memcpy(out + (size_t)y * stride, rgb->data[0] + (size_t)y * rgb->linesize[0], row);
}

// Rows of 4:2:0 and 4:2:2 pictures of the converter's size, in pairs from an even row, convert one
// by one (each row from its own chroma row): a strip taken as a picture of its own comes out as
// the same rows of the whole. An odd height, scaling or another format takes the whole picture.
bool PictureConverter::RowByRow(const AVFrame *src, int first, int count) const {
    switch (src->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P: break;
    default: return false;
    }
    return src->width == width_ && src->height == height_ && height_ % 2 == 0 && first % 2 == 0 && count % 2 == 0;
}

// Rows [first, first + count) as a picture of their own: the top ones straight into `out`, the last
// ones (or all of a narrow picture) through the padded tail.
void PictureConverter::ConvertStrip(const AVFrame *src, int first, int count, uint8_t *out, int pitch) {
    const int chromaShift = src->format == AV_PIX_FMT_YUV420P || src->format == AV_PIX_FMT_YUVJ420P ? 1 : 0;
    const int tail = width_ < kStraightMinWidth ? count : std::min(kTailRows, count);
    const int rowBytes = width_ * 4;
    auto planesFrom = [&](int row, const uint8_t *planes[4]) {
        planes[0] = src->data[0] + (size_t)row * src->linesize[0];
        planes[1] = src->data[1] + (size_t)(row >> chromaShift) * src->linesize[1];
        planes[2] = src->data[2] + (size_t)(row >> chromaShift) * src->linesize[2];
        planes[3] = nullptr;
    };
    const int straight = count - tail;
    if (straight > 0) {
        SwsContext *c = StripContext(straight);
        const uint8_t *planes[4];
        planesFrom(first, planes);
        uint8_t *to[4] = {out, nullptr, nullptr, nullptr};
        const int pitches[4] = {pitch, 0, 0, 0};
        if (c) g_av.sws_scale(c, planes, src->linesize, 0, straight, to, pitches);
        else BlackRows(out, pitch, straight, width_);
    }
    const int tailPitch = ((rowBytes + 63) & ~63) + kTailSlack;
    tail_.resize((size_t)tailPitch * (size_t)(tail + 1));
    SwsContext *c = StripContext(tail);
    uint8_t *tailOut = out + (size_t)straight * pitch;
    if (!c) {
        BlackRows(tailOut, pitch, tail, width_);
        return;
    }
    const uint8_t *planes[4];
    planesFrom(first + straight, planes);
    uint8_t *to[4] = {tail_.data(), nullptr, nullptr, nullptr};
    const int pitches[4] = {tailPitch, 0, 0, 0};
    g_av.sws_scale(c, planes, src->linesize, 0, tail, to, pitches);
    for (int y = 0; y < tail; y++)
        memcpy(tailOut + (size_t)y * pitch, tail_.data() + (size_t)y * tailPitch, (size_t)rowBytes);
}

void PictureConverter::ConvertRows(const AVFrame *src, uint64_t serial, int first, int count, uint8_t *out, int pitch) {
    std::lock_guard<std::mutex> hold(lock_);
    TakeSettings(src);
    if (RowByRow(src, first, count)) {
        ConvertStrip(src, first, count, out, pitch);
        return;
    }
    if (!rgb32_) rgb32_ = Context(src->width, src->height, height_, AV_PIX_FMT_BGRA);
    AVFrame *rgb = rgb32_ ? Padded(padded32_, AV_PIX_FMT_BGRA) : nullptr;
    if (!rgb) {
        BlackRows(out, pitch, count, width_);
        return;
    }
    if (serial == 0 || serial != padded32Serial_) {
        g_av.sws_scale(rgb32_, src->data, src->linesize, 0, src->height, rgb->data, rgb->linesize);
        padded32Serial_ = serial;
    }
    for (int y = 0; y < count; y++)
        memcpy(out + (size_t)y * pitch, rgb->data[0] + (size_t)(first + y) * rgb->linesize[0], (size_t)width_ * 4);
}
