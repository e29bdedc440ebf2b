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
    if (!sws_) {
        memset(out, 0, (size_t)stride * (size_t)height_);
        return;
    }
    uint8_t *dst[4] = {out, nullptr, nullptr, nullptr};
    const int dstStride[4] = {stride, 0, 0, 0};
    g_av.sws_scale(sws_, src->data, src->linesize, 0, src->height, dst, dstStride);
}
