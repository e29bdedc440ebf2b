#include "platform/dshow/picture_convert.h"

#include "platform/dshow/av_library.h"

#include <cstring>

namespace {

bool FullRange(const AVFrame *f) {
    switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return f->color_range == AVCOL_RANGE_JPEG;
    }
}

}  // namespace

PictureConverter::~PictureConverter() {
    if (sws_) g_av.sws_freeContext(sws_);
    if (rgb_) g_av.av_frame_free(&rgb_);
}

void PictureConverter::Convert(const AVFrame *src, uint8_t *out, int stride) {
    const int full = FullRange(src) ? 1 : 0;
    const int space = src->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    if (!sws_ || src->format != format_ || src->width != fromWidth_ || src->height != fromHeight_ ||
        full != fullRange_ || space != space_) {
        g_av.sws_freeContext(sws_);
        sws_ = g_av.sws_getContext(src->width, src->height, (AVPixelFormat)src->format, width_, height_,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        format_ = src->format, fromWidth_ = src->width, fromHeight_ = src->height;
        fullRange_ = full, space_ = space;
        if (sws_) {
            const int *table = g_av.sws_getCoefficients(space);
            g_av.sws_setColorspaceDetails(sws_, table, full, table, 1, 0, 1 << 16, 1 << 16);
        }
    }
    if (sws_ && !rgb_) {
        // The library's own frame layout: rows aligned and padded to 64 pixels, the height to 32
        // rows, and a tail past the last.
        rgb_ = g_av.av_frame_alloc();
        if (rgb_) {
            rgb_->format = AV_PIX_FMT_BGR24;
            rgb_->width = width_;
            rgb_->height = height_;
            if (g_av.av_frame_get_buffer(rgb_, 64) < 0) g_av.av_frame_free(&rgb_);
        }
    }
    if (!sws_ || !rgb_) {
        memset(out, 0, (size_t)stride * (size_t)height_);
        return;
    }
    g_av.sws_scale(sws_, src->data, src->linesize, 0, src->height, rgb_->data, rgb_->linesize);
    const size_t row = (size_t)width_ * 3;
    for (int y = 0; y < height_; y++) memcpy(out + (size_t)y * stride, rgb_->data[0] + (size_t)y * rgb_->linesize[0], row);
}
