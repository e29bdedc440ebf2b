/*
 * Encodes the test-pattern movie entirely in memory with libavcodec and libavformat. EncodeMovie
 * opens a video encoder through OpenVideo, and an audio encoder through OpenAudio when the spec
 * names one; both go through AddStream. The muxer's output is routed through a custom AVIO context
 * into MemoryOut. The main loop calls VideoFrame or AudioFrame for whichever track is behind, and
 * Encode writes every packet that comes out. After both encoders are drained and the trailer is
 * written, the collected bytes are the file. The MoviePattern functions define the picture that
 * both the writer draws and readers check.
 */
#include "tools/movwrite/movie_write.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

const uint32_t kPalette[6] = {0xE02020, 0x20E020, 0x2020E0, 0xE0E020, 0x20E0E0, 0xE020E0};

// The muxer writes into memory, seeking back to fill in its headers.
struct MemoryOut {
    // Grows to the furthest byte written; `at` is where the next write lands, and it can move back
    // over bytes already there.
    std::vector<uint8_t> bytes;
    int64_t at = 0;
};

int WritePacket(void *opaque, uint8_t *buf, int size) {
    MemoryOut *m = static_cast<MemoryOut *>(opaque);
    // Extends only past the end; a write after seeking back overwrites header bytes in place.
    if ((size_t)m->at + (size_t)size > m->bytes.size()) m->bytes.resize((size_t)m->at + (size_t)size);
    memcpy(m->bytes.data() + m->at, buf, (size_t)size);
    m->at += size;
    return size;
}

int64_t SeekOut(void *opaque, int64_t offset, int whence) {
    MemoryOut *m = static_cast<MemoryOut *>(opaque);
    // AVSEEK_SIZE asks for the total size without moving.
    if (whence & AVSEEK_SIZE) return (int64_t)m->bytes.size();
    whence &= ~AVSEEK_FORCE;
    // Seeking past the end is allowed; the next write's resize fills the gap with zeros.
    int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : (int64_t)m->bytes.size() + offset;
    if (to < 0) return -1;
    m->at = to;
    return to;
}

struct Encoder {
    AVCodecContext *ctx = nullptr;
    AVStream *stream = nullptr;
    ~Encoder() { avcodec_free_context(&ctx); }
};

// Sends one frame (null: flush) and writes every packet that comes out.
bool Encode(AVFormatContext *oc, Encoder &e, AVFrame *frame) {
    // A null frame puts the encoder into draining, after which receive ends with AVERROR_EOF.
    if (avcodec_send_frame(e.ctx, frame) < 0) return false;
    AVPacket *pkt = av_packet_alloc();
    bool ok = true;
    for (;;) {
        int r = avcodec_receive_packet(e.ctx, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) {
            ok = false;
            break;
        }
        av_packet_rescale_ts(pkt, e.ctx->time_base, e.stream->time_base);
        pkt->stream_index = e.stream->index;
        // A write failure is remembered, but the loop keeps pulling packets so the encoder is
        // still emptied.
        if (av_interleaved_write_frame(oc, pkt) < 0) ok = false;
    }
    av_packet_free(&pkt);
    return ok;
}

// The encoder set up in e.ctx opened, and its stream added to the file.
bool AddStream(AVFormatContext *oc, const AVCodec *codec, Encoder &e) {
    // Set before the encoder opens, so codec headers go into extradata for muxers that store them
    // once.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) e.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.ctx, codec, nullptr) < 0) return false;
    e.stream = avformat_new_stream(oc, nullptr);
    if (!e.stream) return false;
    // The muxer may replace this time base when it writes the header, which is why Encode rescales
    // each packet from the codec's time base.
    e.stream->time_base = e.ctx->time_base;
    return avcodec_parameters_from_context(e.stream->codecpar, e.ctx) >= 0;
}

bool OpenVideo(AVFormatContext *oc, const MovieSpec &spec, Encoder &e) {
    const AVCodec *codec = avcodec_find_encoder_by_name(spec.videoCodec.c_str());
    if (!codec) return false;
    e.ctx = avcodec_alloc_context3(codec);
    e.ctx->width = spec.width;
    e.ctx->height = spec.height;
    e.ctx->time_base = AVRational{1, spec.fps};
    e.ctx->framerate = AVRational{spec.fps, 1};
    e.ctx->gop_size = spec.gop;
    e.ctx->max_b_frames = spec.bFrames;
    // MJPEG takes full-range YUV; EncodeMovie sets its converter to full range to match.
    e.ctx->pix_fmt = spec.videoCodec == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    e.ctx->thread_count = 1;
    if (spec.videoBitRate > 0) {
        e.ctx->bit_rate = spec.videoBitRate;
        if (spec.videoCodec == "libx264") av_opt_set(e.ctx->priv_data, "preset", "veryfast", 0);
    } else if (spec.videoCodec == "libx264") {
        av_opt_set(e.ctx->priv_data, "preset", "veryfast", 0);
        av_opt_set(e.ctx->priv_data, "crf", std::to_string(spec.h264Quality).c_str(), 0);
    } else {
        // A fixed, fine quantiser: the pattern's colours survive.
        e.ctx->flags |= AV_CODEC_FLAG_QSCALE;
        // Quantiser 2 in lambda units; VideoFrame passes it to each frame as that frame's quality.
        e.ctx->global_quality = FF_QP2LAMBDA * 2;
        e.ctx->bit_rate = 8000000;
    }
    if (!AddStream(oc, codec, e)) return false;
    e.stream->avg_frame_rate = e.ctx->framerate;
    return true;
}

bool OpenAudio(AVFormatContext *oc, const MovieSpec &spec, Encoder &e) {
    const AVCodec *codec = avcodec_find_encoder_by_name(spec.audioCodec.c_str());
    if (!codec || !codec->sample_fmts) return false;
    e.ctx = avcodec_alloc_context3(codec);
    // The encoder's first listed sample format. AudioFrame fills only the 16-bit and float
    // families and leaves other formats' samples as the buffer had them.
    e.ctx->sample_fmt = codec->sample_fmts[0];
    e.ctx->sample_rate = spec.audioRate;
    av_channel_layout_default(&e.ctx->ch_layout, spec.audioChannels);
    e.ctx->time_base = AVRational{1, spec.audioRate};
    e.ctx->bit_rate = 192000;
    return AddStream(oc, codec, e);
}

bool VideoFrame(const MovieSpec &spec, Encoder &e, SwsContext *sws, AVFrame *frame, int n) {
    // The converter's vector paths read whole blocks past a row's end: a spare row and more.
    std::vector<uint8_t> rgb((size_t)spec.width * (spec.height + 1) * 3 + 64);
    for (int y = 0; y < spec.height; y++)
        for (int x = 0; x < spec.width; x++) {
            const uint32_t p = MoviePatternPixel(spec.width, spec.height, n, x, y);
            int grain = 0;
            if (spec.grain) {
                // Noise that drifts with the frame number, so that motion search finds little.
                uint32_t h = (uint32_t)(x + 3 * n) * 73856093u ^ (uint32_t)(y + 2 * n) * 19349663u;
                h ^= h >> 13;
                h *= 0x5BD1E995u;
                // The low four bits of the top byte, less 8, give an offset from -8 to 7 that is
                // added to all three channels and clamped to 0..255.
                grain = (int)((h >> 24) & 15) - 8;
            }
            uint8_t *o = &rgb[((size_t)y * spec.width + x) * 3];
            for (int c = 0; c < 3; c++) {
                const int v = (int)(p >> (16 - 8 * c) & 255) + grain;
                o[c] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    // The encoder may still hold the previous frame's buffers; this gives the frame buffers of its
    // own before they are overwritten.
    if (av_frame_make_writable(frame) < 0) return false;
    const uint8_t *src[1] = {rgb.data()};
    const int srcStride[1] = {spec.width * 3};
    sws_scale(sws, src, srcStride, 0, spec.height, frame->data, frame->linesize);
    // Times count frames, since the time base is 1/fps; AudioFrame's times likewise count samples
    // against 1/audioRate.
    frame->pts = n;
    frame->quality = e.ctx->global_quality;
    return true;
}

// The tone's samples from sample `first` on, in the encoder's sample format, taken `ahead` samples
// later in the tone.
void AudioFrame(const MovieSpec &spec, Encoder &e, AVFrame *frame, int64_t first, int ahead) {
    av_frame_make_writable(frame);
    const int channels = e.ctx->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(e.ctx->sample_fmt);
    for (int i = 0; i < frame->nb_samples; i++) {
        // With ahead 1024 at 44,100 Hz, sample 0 takes the tone at about 0.0232 s.
        const double t = (double)(first + i + ahead) / spec.audioRate;
        const double v = t < spec.toneStart ? 0.0 : spec.toneLevel * std::sin(2.0 * M_PI * spec.toneHz * t);
        for (int c = 0; c < channels; c++) {
            // Planar formats keep one plane per channel; packed formats interleave the channels in
            // plane 0.
            const int at = planar ? i : i * channels + c;
            uint8_t *plane = frame->data[planar ? c : 0];
            switch (e.ctx->sample_fmt) {
            case AV_SAMPLE_FMT_S16:
            case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t *>(plane)[at] = (int16_t)std::lround(v * 32767.0); break;
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float *>(plane)[at] = (float)v; break;
            default: break;
            }
        }
    }
    frame->pts = first;
}

}  // namespace

bool MovieEncoderAvailable(const std::string &codec, const std::string &container) {
    if (!avcodec_find_encoder_by_name(codec.c_str())) return false;
    // An empty container checks the encoder alone.
    return container.empty() || av_guess_format(container.c_str(), nullptr, nullptr) != nullptr;
}

std::vector<uint8_t> EncodeMovie(const MovieSpec &spec) {
    // Only lowers the process-wide log level; a level already quieter is kept.
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, spec.container.c_str(), nullptr) < 0 || !oc) return {};
    MemoryOut out;
    const int ioSize = 1 << 16;
    uint8_t *ioBuffer = (uint8_t *)av_malloc(ioSize);
    // A write-only context (flag 1) with no read callback. MemoryOut lives on this stack frame
    // until the context is freed below.
    oc->pb = avio_alloc_context(ioBuffer, ioSize, 1, &out, nullptr, WritePacket, SeekOut);
    Encoder video, audio;
    SwsContext *sws = nullptr;
    AVFrame *vframe = av_frame_alloc(), *aframe = av_frame_alloc();
    bool ok = OpenVideo(oc, spec, video) && (spec.audioCodec.empty() || OpenAudio(oc, spec, audio));
    if (ok) {
        vframe->format = video.ctx->pix_fmt;
        vframe->width = spec.width;
        vframe->height = spec.height;
        ok = av_frame_get_buffer(vframe, 0) >= 0;
        sws = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height, video.ctx->pix_fmt,
                             SWS_BICUBIC, nullptr, nullptr, nullptr);
        ok = ok && sws;
        if (sws && spec.videoCodec == "mjpeg") {
            // The JPEG planes are full range.
            const int *coefficients = sws_getCoefficients(SWS_CS_ITU601);
            // Full range on both sides, brightness 0, and contrast and saturation of 1.0 in 16.16
            // fixed point.
            sws_setColorspaceDetails(sws, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
        }
    }
    if (ok && audio.ctx) {
        aframe->format = audio.ctx->sample_fmt;
        av_channel_layout_copy(&aframe->ch_layout, &audio.ctx->ch_layout);
        aframe->sample_rate = spec.audioRate;
        // Encoders with a variable frame size report 0 and get 1,024 samples per frame.
        aframe->nb_samples = audio.ctx->frame_size > 0 ? audio.ctx->frame_size : 1024;
        ok = av_frame_get_buffer(aframe, 0) >= 0;
    }
    // Written only after every stream exists; this is where the muxer settles the streams' time
    // bases.
    ok = ok && avformat_write_header(oc, nullptr) >= 0;
    const double seconds = spec.audioSeconds > 0 ? spec.audioSeconds : (double)spec.frames / spec.fps;
    // 2 seconds at 44,100 Hz give 88,200 samples; the last audio frame may run past that.
    const int64_t audioTotal = (int64_t)std::llround(seconds * spec.audioRate);
    int n = 0;
    int64_t sample = 0;
    while (ok && (n < spec.frames || (audio.ctx && sample < audioTotal))) {
        // Whichever track is behind goes next, so that the file interleaves as a player reads it.
        const double videoAt = (double)n / spec.fps, audioAt = (double)sample / spec.audioRate;
        // At 25 fps with 1,024-sample frames at 44,100 Hz, the order is video 0 (a tie goes to
        // video), audio to 1,024, audio to 2,048 (0.0464 s), then video 1 at 0.04 s.
        if (n < spec.frames && (!audio.ctx || sample >= audioTotal || videoAt <= audioAt)) {
            ok = VideoFrame(spec, video, sws, vframe, n) && Encode(oc, video, vframe);
            n++;
        } else {
            // The encoder's delay gives the first packets negative times. A container that cannot
            // store them would move the whole file, pictures too: there the packets start at 0
            // and the tone is taken as much earlier, so that it still sounds at its time.
            const int delay = spec.container == "mp4" ? 0 : audio.ctx->initial_padding;
            AudioFrame(spec, audio, aframe, sample, delay);
            // The timestamps move forward by the same number of samples the tone was taken ahead,
            // so each sample keeps its place in the tone's time.
            aframe->pts += delay;
            ok = Encode(oc, audio, aframe);
            sample += aframe->nb_samples;
        }
    }
    // Video drains before audio; a failed video flush skips the audio one.
    ok = ok && Encode(oc, video, nullptr) && (!audio.ctx || Encode(oc, audio, nullptr));
    ok = ok && av_write_trailer(oc) >= 0;
    av_frame_free(&vframe);
    av_frame_free(&aframe);
    sws_freeContext(sws);
    // Pushes the buffered bytes into MemoryOut. The buffer is then freed through the context,
    // because avio may have replaced the one allocated above.
    avio_flush(oc->pb);
    av_freep(&oc->pb->buffer);
    avio_context_free(&oc->pb);
    avformat_free_context(oc);
    return ok ? out.bytes : std::vector<uint8_t>{};
}

// Block centres: at width 160, bit 0 is at x = 10 and bit 7 at x = 150; y is a quarter of the way
// down.
void MoviePatternPoint(int width, int height, int bit, int *x, int *y) {
    *x = (2 * bit + 1) * width / (2 * kMoviePatternBits);
    *y = height / 4;
}

// The double modulo keeps negative numbers in range: -1 takes entry 5.
uint32_t MoviePatternColour(int n) { return kPalette[((n % 6) + 6) % 6]; }

void MoviePatternColourPoint(int width, int height, int *x, int *y) {
    *x = width / 2;
    *y = height * 3 / 4;
}

uint32_t MoviePatternPixel(int width, int height, int n, int x, int y) {
    if (y >= height / 2) return MoviePatternColour(n);
    const int bit = x * kMoviePatternBits / width;
    // Only the low eight bits show, so frame 256 looks like frame 0. At width 160, x = 25 is bit
    // 1, which reads n shifted right by 6.
    return (n >> (kMoviePatternBits - 1 - bit) & 1) ? 0xFFFFFF : 0x000000;
}
