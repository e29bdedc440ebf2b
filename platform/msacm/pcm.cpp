// The PCM converter of the compression manager: plain PCM, and WAVE_FORMAT_EXTENSIBLE whose
// sub-format is PCM (what writers store above 48 kHz), into plain PCM of the same shape.
#include <cstring>

#include "platform/msacm/codec.h"

namespace {

// The extensible block: valid bits (2), channel mask (4), sub-format (16).
constexpr WORD kExtensibleExtra = 22;
// The rates a sound buffer plays.
constexpr DWORD kMinRate = 100, kMaxRate = 200000;

class PcmCodec : public AcmCodec {
public:
    explicit PcmCodec(WORD blockAlign) : block_(blockAlign) {}

    MMRESULT Convert(const BYTE *src, DWORD srcBytes, DWORD *srcUsed, BYTE *dst, DWORD dstBytes,
                     DWORD *dstUsed) override {
        const DWORD n = (srcBytes < dstBytes ? srcBytes : dstBytes) / block_ * block_;
        memcpy(dst, src, n);
        *srcUsed = n;
        *dstUsed = n;
        return MMSYSERR_NOERROR;
    }
    DWORD OutputBound(DWORD srcBytes) const override { return srcBytes / block_ * block_; }
    DWORD InputFor(DWORD dstBytes) const override {
        const uint64_t v = ((uint64_t)dstBytes + block_ - 1) / block_ * block_;
        return v > 0xFFFFFFFFu ? 0 : (DWORD)v;
    }

private:
    const DWORD block_;
};

}  // namespace

bool PcmConverterTakes(const WAVEFORMATEX *f) {
    if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        if (f->cbSize < kExtensibleExtra) return false;
        const BYTE *extra = reinterpret_cast<const BYTE *>(f) + sizeof(WAVEFORMATEX);
        WORD validBits;
        memcpy(&validBits, extra, 2);
        if (memcmp(extra + 6, KSDATAFORMAT_SUBTYPE_PCM_BYTES, sizeof KSDATAFORMAT_SUBTYPE_PCM_BYTES) != 0 ||
            validBits > f->wBitsPerSample)
            return false;
    } else if (f->wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    return (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) && (f->nChannels == 1 || f->nChannels == 2) &&
           f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 && f->nSamplesPerSec >= kMinRate &&
           f->nSamplesPerSec <= kMaxRate;
}

AcmCodec *OpenPcmCodec(const WAVEFORMATEX *format) {
    return PcmConverterTakes(format) ? new PcmCodec(format->nBlockAlign) : nullptr;
}
