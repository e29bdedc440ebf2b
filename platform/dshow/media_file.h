// A movie file read through libavformat and decoded through libavcodec: the stand-in's source and
// decoder filters. Its video stream comes out as decoded pictures with their start times; its first
// audio stream as 44.1 kHz 16-bit stereo PCM laid out from the last seek on, silence filling gaps.
// One thread at a time uses an open file.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/dshow.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// The largest frame the stand-in decodes: beyond this a header is taken as damaged.
constexpr int kMediaMaxSide = 8192;
constexpr int64_t kMediaMaxPixels = 3840 * 2176;

class MediaFile {
public:
    // The file at a host path; null when the libraries cannot open it, it has no video stream
    // they decode, its frames are beyond the size limit, or no frame decodes from its start.
    static std::unique_ptr<MediaFile> Open(const std::string &hostPath);
    ~MediaFile();
    // From here a read in progress gives up (as at the file's end) while the flag is true.
    void SetCancel(const std::atomic<bool> *cancel);

    int Width() const { return width_; }
    int Height() const { return height_; }
    REFERENCE_TIME FrameTime() const { return frameTime_; }
    REFERENCE_TIME Duration() const { return duration_; }
    bool HasAudio() const { return audio_ != nullptr; }
    // The most seek hints one stream has held (read from any thread).
    int MostIndexEntries() const { return mostIndexEntries_; }

    // Reads and decodes one packet; false when the file has ended (the decoders are then drained).
    bool ReadPacket();
    bool Ended() const { return ended_; }

    // Decoded video frames waiting, in presentation order.
    size_t VideoQueued() const { return frames_.size(); }
    REFERENCE_TIME NextVideoTime() const { return frames_.front().start; }
    // The first picture waiting, the caller's to free (av_frame_free), and its start time.
    AVFrame *TakeVideo(REFERENCE_TIME *start);

    // PCM frames (four bytes each) waiting, and taking them (null out: dropped).
    size_t AudioQueued() const { return pcm_.size() / 2; }
    size_t TakeAudio(int16_t *out, size_t frames);

    // Goes to a position: the next video frame is the one shown there, the next PCM frame the
    // one played there.
    void Seek(REFERENCE_TIME position);

private:
    struct Frame {
        AVFrame *frame;
        REFERENCE_TIME start;
    };

    MediaFile() = default;
    bool OpenStreams(const std::string &hostPath);
    void DecodeVideo(const AVPacket *packet);
    void DecodeAudio(const AVPacket *packet);
    void TakeVideoFrames();
    void AddPcm(const AVFrame *frame);
    REFERENCE_TIME ToTime(int64_t ts, int stream) const;
    void ClearQueues();
    void SeekFrom(REFERENCE_TIME from, REFERENCE_TIME target);
    // Seeks from `from` and reads to the first picture: true when it starts no later than `wanted`.
    bool SeekPass(REFERENCE_TIME from, REFERENCE_TIME target, REFERENCE_TIME wanted);
    bool Cancelled() const;

    AVFormatContext *format_ = nullptr;
    AVCodecContext *video_ = nullptr;
    AVCodecContext *audio_ = nullptr;
    int videoStream_ = -1, audioStream_ = -1;
    AVPacket *packet_ = nullptr;
    AVFrame *decoded_ = nullptr;
    SwrContext *swr_ = nullptr;
    int swrFormat_ = -1, swrRate_ = 0, swrChannels_ = 0;

    int width_ = 0, height_ = 0;
    REFERENCE_TIME frameTime_ = 0, duration_ = 0, startOffset_ = 0;
    bool ended_ = false;

    std::deque<Frame> frames_;
    REFERENCE_TIME seekTarget_ = 0;  // frames ending before it are dropped
    REFERENCE_TIME lastVideo_ = -1;
    REFERENCE_TIME firstAfterSeek_ = -1;  // the first picture's time since the seek, dropped or not
    REFERENCE_TIME firstPicture_ = 0;     // the file's first picture's time, read from its start at open
    std::deque<int16_t> pcm_;
    int64_t pcmNext_ = 0;
    std::atomic<int> mostIndexEntries_{0};  // the next PCM frame's place, in 44.1 kHz frames from position 0
};
