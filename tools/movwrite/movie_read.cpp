/*
 * Decodes a movie's first picture with libavcodec. ReadFirstMoviePicture opens the file, picks its
 * best video stream and feeds that stream's packets, in file order, to a decoder until one frame
 * comes out. ToRgb then converts that frame to 0xRRGGBB with libswscale. The picture's time is the
 * frame's best-effort timestamp in seconds, less the file's start time. Every libav object is
 * freed on every path before returning.
 */
#include "tools/movwrite/movie_read.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

bool ToRgb(const AVFrame *frame, MoviePicture *out) {
    SwsContext *sws = sws_getContext(frame->width, frame->height, (AVPixelFormat)frame->format, frame->width,
                                     frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return false;
    // The converter's vector paths write whole blocks past a row's end: a spare row and more.
    const int stride = frame->width * 3 + 64;
    // At width 160 a row takes 480 + 64 = 544 bytes, and the buffer holds one row more than the
    // picture.
    std::vector<uint8_t> rgb((size_t)stride * (size_t)(frame->height + 1));
    uint8_t *dst[1] = {rgb.data()};
    const int dstStride[1] = {stride};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    out->width = frame->width;
    out->height = frame->height;
    out->rgb.resize((size_t)frame->width * (size_t)frame->height);
    for (int y = 0; y < frame->height; y++)
        for (int x = 0; x < frame->width; x++) {
            const uint8_t *p = &rgb[(size_t)y * (size_t)stride + (size_t)x * 3];
            out->rgb[(size_t)y * (size_t)frame->width + (size_t)x] = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
        }
    return true;
}

}  // namespace

bool ReadFirstMoviePicture(const std::string &path, MoviePicture *out) {
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    AVCodecContext *ctx = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool got = false;
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                           : -1;
    if (stream >= 0) {
        const AVStream *st = format->streams[stream];
        const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
        ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (ctx && avcodec_parameters_to_context(ctx, st->codecpar) >= 0) {
            ctx->pkt_timebase = st->time_base;
            // A decoder that does not open leaves ctx null, so no packet is read below.
            if (avcodec_open2(ctx, codec, nullptr) < 0) avcodec_free_context(&ctx);
        } else {
            avcodec_free_context(&ctx);
        }
        bool more = ctx != nullptr;
        while (more && !got) {
            more = av_read_frame(format, packet) >= 0;
            if (more && packet->stream_index != stream) {
                av_packet_unref(packet);
                continue;
            }
            // At end of file a null packet starts draining, so a picture the decoder still holds,
            // as after B-frames, can come out. Once drained, `more` is false and the loop ends.
            avcodec_send_packet(ctx, more ? packet : nullptr);
            av_packet_unref(packet);
            if (avcodec_receive_frame(ctx, frame) == 0) {
                const int64_t start = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
                const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : 0;
                // A timestamp of 1 in a 1/25 time base, with start time 0, gives 0.04 seconds.
                out->seconds = (double)av_rescale_q(ts, st->time_base, AVRational{1, AV_TIME_BASE}) / AV_TIME_BASE -
                               (double)start / AV_TIME_BASE;
                got = ToRgb(frame, out);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return got;
}
