// The MPEG Layer III codec of the compression manager, over libmpg123 fed frame by frame. Frames
// of another sample rate than the format's (files of two rates joined) are resampled to it by
// libmpg123, so that all of the file plays. libmpg123 prints its lines on standard error, one
// even when asked to be quiet: while it runs they are held and go to the debugger output.
#include <mpg123.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kernel32/stderr_lines.h"
#include "platform/msacm/codec.h"

namespace {

// Layer III bit rates in kbit/s: MPEG-1, then MPEG-2 and 2.5.
const int kRates1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
const int kRates2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
const int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Bytes of the Layer III frame whose header starts at p, or 0 for no valid header.
DWORD FrameBytes(const BYTE *p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    int version = (p[1] >> 3) & 3;  // 0 = 2.5, 2 = MPEG-2, 3 = MPEG-1
    int layer = (p[1] >> 1) & 3;    // 1 = Layer III
    int rateIndex = p[2] >> 4;
    int srIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) return 0;
    bool mpeg1 = version == 3;
    int kbps = mpeg1 ? kRates1[rateIndex] : kRates2[rateIndex];
    int rate = kSampleRates[mpeg1 ? 0 : version == 2 ? 1 : 2][srIndex];
    int padding = (p[2] >> 1) & 1;
    return (DWORD)((mpeg1 ? 144000 : 72000) * kbps / rate + padding);
}

class Mp3 final : public AcmCodec {
public:
    Mp3(mpg123_handle *h, const WAVEFORMATEX &f) : h_(h), format_(f) {}
    ~Mp3() override { mpg123_delete(h_); }

    // As the system's codec does: every byte handed over is taken while there is room for its
    // PCM, a frame cut by the end of the input is held until the next call brings its rest, and
    // its PCM comes once it is whole. A frame starts only while its PCM would still fit.
    MMRESULT Convert(const BYTE *src, DWORD srcBytes, DWORD *srcUsed, BYTE *dst, DWORD dstBytes,
                     DWORD *dstUsed) override {
        PlatformStderrToDebugOutput lines;
        DWORD in = 0, out = TakePending(dst, dstBytes);
        const DWORD frameOut = (format_.nSamplesPerSec >= 32000 ? 1152 : 576) * format_.nChannels * 2;
        while (in < srcBytes && Pending() == 0) {
            if (held_.empty() && out > 0 && dstBytes - out < frameOut) break;
            if (held_.empty() && srcBytes - in >= 4) {
                // A whole frame in the input goes to the decoder from there.
                const DWORD n = FrameBytes(src + in);
                if (n != 0 && srcBytes - in >= n) {
                    out += Feed(src + in, n, dst + out, dstBytes - out);
                    in += n;
                    continue;
                }
            }
            if (held_.size() < 4) {
                Hold(src, srcBytes, &in, 4 - (DWORD)held_.size());
                continue;
            }
            const DWORD n = FrameBytes(held_.data());
            if (n == 0) {
                held_.erase(held_.begin());  // lost sync: look for the next header
                continue;
            }
            Hold(src, srcBytes, &in, n - (DWORD)held_.size());
            if (held_.size() < n) break;
            out += Feed(held_.data(), n, dst + out, dstBytes - out);
            held_.clear();
        }
        *srcUsed = in;
        *dstUsed = out;
        return MMSYSERR_NOERROR;
    }
    DWORD OutputBound(DWORD srcBytes) const override {
        // Smallest frames: 96 bytes (MPEG-1) and 24 bytes (MPEG-2 and 2.5).
        bool mpeg1 = format_.nSamplesPerSec >= 32000;
        uint64_t frames = srcBytes / (mpeg1 ? 96 : 24) + 1;
        uint64_t v = frames * (mpeg1 ? 1152 : 576) * format_.nChannels * 2;
        return v > 0xFFFFFFFFu ? 0 : (DWORD)v;
    }
    DWORD InputFor(DWORD dstBytes) const override {
        uint64_t seconds1000 = (uint64_t)dstBytes * 1000 / (format_.nSamplesPerSec * format_.nChannels * 2);
        return (DWORD)(seconds1000 * format_.nAvgBytesPerSec / 1000 + 1);
    }

private:
    // One frame decoded into dst as far as room goes (the caller's memory, so that its PCM is not
    // copied on the way); the rest is kept pending. The bytes written to dst.
    DWORD Feed(const BYTE *frame, DWORD bytes, BYTE *dst, DWORD room) {
        unsigned char buf[1152 * 2 * 2];
        size_t written = 0, done = 0;
        const BYTE *in = frame;
        int r;
        do {
            if (written < room) {
                r = mpg123_decode(h_, in, in ? bytes : 0, dst + written, room - written, &done);
                written += done;
            } else {
                r = mpg123_decode(h_, in, in ? bytes : 0, buf, sizeof buf, &done);
                pending_.insert(pending_.end(), buf, buf + done);
            }
            in = nullptr;
        } while (r == MPG123_OK || r == MPG123_NEW_FORMAT);
        return (DWORD)written;
    }
    // Up to `want` more bytes of the input into the frame being gathered.
    void Hold(const BYTE *src, DWORD srcBytes, DWORD *in, DWORD want) {
        const DWORD n = srcBytes - *in < want ? srcBytes - *in : want;
        held_.insert(held_.end(), src + *in, src + *in + n);
        *in += n;
    }
    size_t Pending() const { return pending_.size() - pendingAt_; }
    DWORD TakePending(BYTE *dst, DWORD room) {
        DWORD n = (DWORD)Pending();
        if (n > room) n = room;
        if (n == 0) return 0;
        memcpy(dst, pending_.data() + pendingAt_, n);
        pendingAt_ += n;
        if (pendingAt_ == pending_.size()) {
            pending_.clear();
            pendingAt_ = 0;
        }
        return n;
    }

    mpg123_handle *h_;
    WAVEFORMATEX format_;
    std::vector<BYTE> held_;     // the start of a frame whose rest has not come yet
    std::vector<BYTE> pending_;  // PCM decoded but not yet handed out
    size_t pendingAt_ = 0;
};

}  // namespace

AcmCodec *OpenMp3Codec(const WAVEFORMATEX *f) {
    if (f->wFormatTag != WAVE_FORMAT_MPEGLAYER3 || f->nChannels < 1 || f->nChannels > 2) return nullptr;
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    PlatformStderrToDebugOutput lines;
    int err = 0;
    mpg123_handle *h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    // Setting the flags replaces libmpg123's own, of which the resampling one is kept.
    long flags = MPG123_QUIET | MPG123_AUTO_RESAMPLE | (f->nChannels == 1 ? MPG123_FORCE_MONO : MPG123_FORCE_STEREO);
    if (mpg123_param(h, MPG123_FLAGS, flags, 0) != MPG123_OK || mpg123_format_none(h) != MPG123_OK ||
        mpg123_format(h, (long)f->nSamplesPerSec, f->nChannels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_feed(h) != MPG123_OK) {
        mpg123_delete(h);
        return nullptr;
    }
    return new Mp3(h, *f);
}
