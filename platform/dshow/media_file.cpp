#include "platform/dshow/media_file.h"

#include "platform/dshow/av_library.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/dsound/dsound.h"
#include "platform/kernel32/kernel32.h"

namespace {

constexpr int kOutRate = 44100;
constexpr REFERENCE_TIME kUnits = 10000000;  // 100 ns units a second
// The containers a movie may come in; others (images, playlists that name further files) are not
// opened as movies.
const char kContainers[] = "avi,asf,mov,mp4,m4a,3gp,3g2,mj2,mpeg,mpegts,mpegvideo,m4v,h264,hevc,matroska,webm,flv";
// One allocation of the libraries may not pass this: a damaged header must not ask for gigabytes.
constexpr size_t kMaxAllocation = 256u << 20;
// PCM timestamps closer than this to where the sound stands are taken as continuous.
constexpr int64_t kPcmSlack = kOutRate / 50;
// Longest gap in the sound filled with silence (a damaged timestamp beyond is ignored).
constexpr int64_t kPcmMaxGap = kOutRate * 2;
// Sound kept waiting at most, in frames: a file read far ahead for a picture (or one whose
// pictures do not decode) loses the oldest.
constexpr size_t kPcmLimit = kOutRate * 10;
// Packets read at most for the first picture.
constexpr int kPacketsToFirstPicture = 20000;
// The seek hints a demuxer gathers as it reads, per stream. Matroska notes every sound packet
// read, so that a long or looping play would add to them for ever; beyond this they are thinned
// (a seek then starts from a keyframe further back and decodes up to its target).
constexpr int kIndexBytes = 64 << 10;

// The libraries' own lines go where the library's log lines go: the debugger output, not the
// terminal.
void FfmpegLog(void *object, int level, const char *format, va_list args) {
    if (level > g_av.av_log_get_level()) return;
    thread_local int prefix = 1;
    char line[1024];
    g_av.av_log_format_line2(object, level, format, args, line, sizeof line, &prefix);
    OutputDebugStringA(line);
}

void SetUpLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_av.av_max_alloc(kMaxAllocation);
        g_av.av_log_set_level(AV_LOG_FATAL);  // damaged files are the caller's to report
        g_av.av_log_set_callback(FfmpegLog);
    });
}

int Interrupted(void *cancel) { return cancel && static_cast<const std::atomic<bool> *>(cancel)->load() ? 1 : 0; }

// A sound track plays at the rates a sound buffer takes; beyond them (a damaged header) the
// resampler's filter alone would take hundreds of megabytes and seconds to build.
bool RateAllowed(int rate) { return rate >= DSBFREQUENCY_MIN && rate <= DSBFREQUENCY_MAX; }

bool SizeAllowed(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMediaMaxSide && h <= kMediaMaxSide && w * h <= kMediaMaxPixels;
}

AVCodecContext *OpenDecoder(const AVStream *stream) {
    const AVCodec *codec = g_av.avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext *ctx = g_av.avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    if (g_av.avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
        g_av.avcodec_free_context(&ctx);
        return nullptr;
    }
    ctx->pkt_timebase = stream->time_base;
    // One thread: the graph's source thread is the decoder's.
    ctx->thread_count = 1;
    ctx->max_pixels = kMediaMaxPixels;
    if (g_av.avcodec_open2(ctx, codec, nullptr) < 0) g_av.avcodec_free_context(&ctx);
    return ctx;
}

}  // namespace

std::unique_ptr<MediaFile> MediaFile::Open(const std::string &hostPath) {
    if (!LoadAvLibraries()) return nullptr;
    SetUpLibraries();
    std::unique_ptr<MediaFile> file(new MediaFile());
    if (!file->OpenStreams(hostPath)) return nullptr;
    return file;
}

void MediaFile::SetCancel(const std::atomic<bool> *cancel) {
    format_->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(cancel);
}

bool MediaFile::OpenStreams(const std::string &hostPath) {
    format_ = g_av.avformat_alloc_context();
    packet_ = g_av.av_packet_alloc();
    decoded_ = g_av.av_frame_alloc();
    if (!format_ || !packet_ || !decoded_) return false;
    format_->interrupt_callback.callback = Interrupted;
    AVDictionary *options = nullptr;
    g_av.av_dict_set(&options, "format_whitelist", kContainers, 0);
    g_av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    g_av.av_dict_set(&options, "indexmem", std::to_string(kIndexBytes).c_str(), 0);
    // The "file:" prefix keeps a name with a colon from being read as another protocol.
    const int opened = g_av.avformat_open_input(&format_, ("file:" + hostPath).c_str(), nullptr, &options);
    g_av.av_dict_free(&options);
    if (opened < 0) {
        format_ = nullptr;  // freed by the failed open
        return false;
    }
    if (g_av.avformat_find_stream_info(format_, nullptr) < 0) return false;

    videoStream_ = g_av.av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream_ < 0) return false;
    const AVStream *vs = format_->streams[videoStream_];
    const AVCodecParameters *par = vs->codecpar;
    if ((par->width || par->height) && !SizeAllowed(par->width, par->height)) return false;
    video_ = OpenDecoder(vs);
    if (!video_) return false;
    for (unsigned i = 0; i < format_->nb_streams; i++) {
        if (format_->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        // The first sound track decides: one whose header names a rate no buffer plays leaves the
        // pictures silent (one that names none is judged by its decoded frames).
        const int rate = format_->streams[i]->codecpar->sample_rate;
        if (rate != 0 && !RateAllowed(rate)) break;
        audioStream_ = (int)i;
        audio_ = OpenDecoder(format_->streams[i]);
        if (!audio_) audioStream_ = -1;
        break;
    }
    for (unsigned i = 0; i < format_->nb_streams; i++)
        if ((int)i != videoStream_ && (int)i != audioStream_) format_->streams[i]->discard = AVDISCARD_ALL;

    const AVRational rate =
        vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    frameTime_ = rate.num > 0 && rate.den > 0 ? g_av.av_rescale(kUnits, rate.den, rate.num) : kUnits / 25;
    if (frameTime_ <= 0 || frameTime_ > kUnits * 10) frameTime_ = kUnits / 25;
    startOffset_ =
        format_->start_time != AV_NOPTS_VALUE ? g_av.av_rescale(format_->start_time, kUnits, AV_TIME_BASE) : 0;
    if (format_->duration > 0 && format_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        duration_ = g_av.av_rescale(format_->duration, kUnits, AV_TIME_BASE);
        // Read from the timestamps at both ends, it stops where the last picture starts.
        if (format_->duration_estimation_method == AVFMT_DURATION_FROM_PTS) duration_ += frameTime_;
    } else if (vs->duration > 0) {
        duration_ = g_av.av_rescale_q(vs->duration, vs->time_base, AVRational{1, (int)kUnits});
    }

    // The first picture gives the size the renderer is offered; none near the start means the
    // file does not play.
    for (int packets = 0; frames_.empty() && packets < kPacketsToFirstPicture && ReadPacket(); packets++) {}
    if (frames_.empty()) return false;
    firstPicture_ = firstAfterSeek_;
    width_ = frames_.front().frame->width;
    height_ = frames_.front().frame->height;
    if (duration_ <= 0) {
        // Neither the container nor the stream knows (a guess from the bit rate is no help): the
        // last picture's timestamp says.
        REFERENCE_TIME last = frames_.back().start;
        while (g_av.av_read_frame(format_, packet_) >= 0) {
            if (packet_->stream_index == videoStream_ && packet_->pts != AV_NOPTS_VALUE)
                last = std::max(last, ToTime(packet_->pts, videoStream_));
            g_av.av_packet_unref(packet_);
        }
        duration_ = last + frameTime_;
    }
    // A sound track that outlasts the pictures: where it has no duration of its own (PCM in AVI)
    // the container's is the pictures', and only the track's length in its header tells.
    if (audioStream_ >= 0) {
        const AVStream *as = format_->streams[audioStream_];
        if (as->duration == AV_NOPTS_VALUE && as->nb_frames > 0)
            duration_ =
                std::max(duration_, g_av.av_rescale_q(as->nb_frames, as->time_base, AVRational{1, (int)kUnits}));
    }
    Seek(0);
    return true;
}

MediaFile::~MediaFile() {
    ClearQueues();
    g_av.swr_free(&swr_);
    g_av.avcodec_free_context(&video_);
    g_av.avcodec_free_context(&audio_);
    g_av.av_frame_free(&decoded_);
    g_av.av_packet_free(&packet_);
    g_av.avformat_close_input(&format_);
}

REFERENCE_TIME MediaFile::ToTime(int64_t ts, int stream) const {
    return g_av.av_rescale_q(ts, format_->streams[stream]->time_base, AVRational{1, (int)kUnits}) - startOffset_;
}

void MediaFile::ClearQueues() {
    for (Frame &f : frames_) g_av.av_frame_free(&f.frame);
    frames_.clear();
    pcm_.clear();
}

bool MediaFile::ReadPacket() {
    if (ended_) return false;
    const int r = g_av.av_read_frame(format_, packet_);
    if (r == AVERROR(EAGAIN)) return true;
    if (r < 0) {
        // The end (or an unreadable rest): what the decoders still hold comes out.
        DecodeVideo(nullptr);
        if (audio_) DecodeAudio(nullptr);
        ended_ = true;
        return false;
    }
    const int stream = packet_->stream_index;
    if (stream == videoStream_) DecodeVideo(packet_);
    else if (stream == audioStream_) DecodeAudio(packet_);
    g_av.av_packet_unref(packet_);
    if (stream >= 0 && (unsigned)stream < format_->nb_streams) {
        const int entries = g_av.avformat_index_get_entries_count(format_->streams[stream]);
        if (entries > mostIndexEntries_) mostIndexEntries_ = entries;
    }
    return true;
}

void MediaFile::DecodeVideo(const AVPacket *packet) {
    // A packet the decoder refuses is skipped: a damaged file plays on as far as it decodes.
    if (g_av.avcodec_send_packet(video_, packet) < 0 && packet) return;
    TakeVideoFrames();
}

void MediaFile::TakeVideoFrames() {
    while (g_av.avcodec_receive_frame(video_, decoded_) == 0) {
        REFERENCE_TIME start = decoded_->best_effort_timestamp != AV_NOPTS_VALUE
                                   ? ToTime(decoded_->best_effort_timestamp, videoStream_)
                                   : (lastVideo_ >= 0 ? lastVideo_ + frameTime_ : seekTarget_);
        if (lastVideo_ >= 0 && start <= lastVideo_) start = lastVideo_ + 1;  // times only go forward
        if (firstAfterSeek_ < 0) firstAfterSeek_ = start;
        if (!SizeAllowed(decoded_->width, decoded_->height) || decoded_->format < 0 ||
            start + frameTime_ <= seekTarget_) {
            g_av.av_frame_unref(decoded_);
            continue;
        }
        lastVideo_ = start;
        frames_.push_back({g_av.av_frame_clone(decoded_), start});
        g_av.av_frame_unref(decoded_);
        if (!frames_.back().frame) frames_.pop_back();
    }
}

AVFrame *MediaFile::TakeVideo(REFERENCE_TIME *start) {
    Frame f = frames_.front();
    frames_.pop_front();
    if (start) *start = f.start;
    return f.frame;
}

void MediaFile::DecodeAudio(const AVPacket *packet) {
    if (g_av.avcodec_send_packet(audio_, packet) < 0 && packet) return;
    while (g_av.avcodec_receive_frame(audio_, decoded_) == 0) {
        AddPcm(decoded_);
        g_av.av_frame_unref(decoded_);
    }
}

void MediaFile::AddPcm(const AVFrame *f) {
    const int channels = f->ch_layout.nb_channels;
    if (f->nb_samples <= 0 || channels <= 0 || !RateAllowed(f->sample_rate)) return;
    // Built once per format: a seek only empties it.
    if (!swr_ || f->format != swrFormat_ || f->sample_rate != swrRate_ || channels != swrChannels_) {
        g_av.swr_free(&swr_);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in;
        g_av.av_channel_layout_default(&in, channels);
        if (g_av.swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &in, (AVSampleFormat)f->format,
                                     f->sample_rate, 0, nullptr) < 0 ||
            g_av.swr_init(swr_) < 0)
            g_av.swr_free(&swr_);
        g_av.av_channel_layout_uninit(&in);
        swrFormat_ = f->format, swrRate_ = f->sample_rate, swrChannels_ = channels;
        if (!swr_) return;
    }
    const int room = g_av.swr_get_out_samples(swr_, f->nb_samples);
    if (room <= 0) return;
    std::vector<int16_t> out((size_t)room * 2);
    uint8_t *dst[1] = {reinterpret_cast<uint8_t *>(out.data())};
    const int got = g_av.swr_convert(swr_, dst, room, (const uint8_t **)f->extended_data, f->nb_samples);
    if (got <= 0) return;
    size_t skip = 0;
    if (f->best_effort_timestamp != AV_NOPTS_VALUE) {
        const int64_t at = g_av.av_rescale(ToTime(f->best_effort_timestamp, audioStream_), kOutRate, kUnits);
        if (at > pcmNext_ + kPcmSlack && at - pcmNext_ <= kPcmMaxGap) {
            pcm_.insert(pcm_.end(), (size_t)(at - pcmNext_) * 2, 0);  // a gap: silence
            pcmNext_ = at;
        } else if (at < pcmNext_ - kPcmSlack) {
            skip = (size_t)std::min<int64_t>(pcmNext_ - at, got);  // before the seek target
        }
    }
    pcm_.insert(pcm_.end(), out.begin() + (ptrdiff_t)skip * 2, out.begin() + (ptrdiff_t)got * 2);
    pcmNext_ += got - (int64_t)skip;
    if (pcm_.size() > kPcmLimit * 2) pcm_.erase(pcm_.begin(), pcm_.end() - (ptrdiff_t)kPcmLimit * 2);
}

size_t MediaFile::TakeAudio(int16_t *out, size_t frames) {
    frames = std::min(frames, AudioQueued());
    if (out) std::copy(pcm_.begin(), pcm_.begin() + (ptrdiff_t)frames * 2, out);
    pcm_.erase(pcm_.begin(), pcm_.begin() + (ptrdiff_t)frames * 2);
    return frames;
}

void MediaFile::Seek(REFERENCE_TIME position) {
    // A container's seek may land past the keyframe before the target (MPEG streams search by
    // timestamps) or yield no picture at all: the first picture tells, and the seek is made again
    // from further back, at last from the first byte. A file whose first picture starts after 0
    // has none at or before an early target: there its first picture is the right one.
    const REFERENCE_TIME wanted = std::max(position, firstPicture_);
    const REFERENCE_TIME froms[] = {position, position - kUnits, position - 4 * kUnits, 0};
    REFERENCE_TIME tried = -1, best = -1, bestFirst = -1;
    for (REFERENCE_TIME from : froms) {
        if (from < 0 || (tried >= 0 && from >= tried)) continue;
        tried = from;
        if (SeekPass(from, position, wanted)) return;
        if (Cancelled()) return;
        if (firstAfterSeek_ >= 0 && (bestFirst < 0 || firstAfterSeek_ < bestFirst))
            best = from, bestFirst = firstAfterSeek_;
    }
    // Some containers cannot start again at their first byte (Matroska finds nothing there, ASF
    // its second packet): then the pass that came nearest is made once more.
    if (SeekPass(-1, position, wanted) || Cancelled() || best < 0) return;
    if (firstAfterSeek_ < 0 || firstAfterSeek_ > bestFirst) SeekPass(best, position, wanted);
}

bool MediaFile::SeekPass(REFERENCE_TIME from, REFERENCE_TIME target, REFERENCE_TIME wanted) {
    SeekFrom(from, target);
    while (firstAfterSeek_ < 0 && ReadPacket()) {}
    return firstAfterSeek_ >= 0 && firstAfterSeek_ <= wanted;
}

bool MediaFile::Cancelled() const { return Interrupted(format_->interrupt_callback.opaque) != 0; }

// From the keyframe at or before `from`, or from the first byte when `from` is negative.
void MediaFile::SeekFrom(REFERENCE_TIME from, REFERENCE_TIME target) {
    ClearQueues();
    const AVStream *vs = format_->streams[videoStream_];
    if (from < 0) {
        if (g_av.av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0) from = 0;
    }
    if (from >= 0) {
        const int64_t ts = g_av.av_rescale_q(from + startOffset_, AVRational{1, (int)kUnits}, vs->time_base);
        if (g_av.av_seek_frame(format_, videoStream_, ts, AVSEEK_FLAG_BACKWARD) < 0)
            g_av.av_seek_frame(format_, -1, g_av.av_rescale(from + startOffset_, AV_TIME_BASE, kUnits),
                               AVSEEK_FLAG_BACKWARD);
    }
    g_av.avcodec_flush_buffers(video_);
    if (audio_) g_av.avcodec_flush_buffers(audio_);
    // What the resampler holds belongs to the old position; swr_init keeps its filter when the
    // rates stay.
    if (swr_ && g_av.swr_init(swr_) < 0) g_av.swr_free(&swr_);
    ended_ = false;
    seekTarget_ = target;
    firstAfterSeek_ = -1;
    lastVideo_ = -1;
    pcmNext_ = g_av.av_rescale(target, kOutRate, kUnits);
}
