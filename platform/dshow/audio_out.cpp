/*
 * Keeps a one-second looping DirectSound buffer of 44.1 kHz 16-bit stereo PCM filled a quarter
 * second ahead of its play cursor. Feed adds how far the cursor moved since its last call to
 * played_, and if the cursor overtook written_ it turns the gap into frames to skip from the
 * source. It then drops those frames and pulls enough new ones to bring written_ to played_ plus
 * the lead. Write puts frames into the ring at written_ modulo the buffer size, and Flush zeroes
 * the buffer and restarts every count at cursor 0.
 */
#include "platform/dshow/audio_out.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kRate = 44100;
// Two channels of two bytes each.
constexpr DWORD kFrameBytes = 4;
constexpr DWORD kBufferBytes = kRate * kFrameBytes;  // one second
// How far ahead of the cursor the buffer is kept filled: the host output pulls in blocks of its
// own, and the streaming thread may be busy with a picture meanwhile.
constexpr uint64_t kLeadBytes = kRate * kFrameBytes / 4;

}  // namespace

std::unique_ptr<AudioOut> AudioOut::Create() {
    std::unique_ptr<AudioOut> out(new AudioOut());
    if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                                (void **)&out->device_))) {
        out->device_ = nullptr;
        return nullptr;
    }
    // Returning here drops out, whose destructor releases device_.
    if (FAILED(out->device_->Initialize(nullptr)) || FAILED(out->device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY)))
        return nullptr;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = kFrameBytes;
    format.nAvgBytesPerSec = kRate * kFrameBytes;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = kBufferBytes;
    desc.lpwfxFormat = &format;
    if (FAILED(out->device_->CreateSoundBuffer(&desc, &out->buffer_, nullptr))) {
        out->buffer_ = nullptr;
        return nullptr;
    }
    return out;
}

AudioOut::~AudioOut() {
    if (buffer_) {
        buffer_->Stop();
        buffer_->Release();
    }
    if (device_) device_->Release();
}

void AudioOut::Start() { buffer_->Play(0, 0, DSBPLAY_LOOPING); }

void AudioOut::Pause() { buffer_->Stop(); }

HRESULT AudioOut::SetVolume(LONG volume) { return buffer_->SetVolume(volume); }

void AudioOut::Write(const int16_t *pcm, uint64_t frames) {
    const DWORD bytes = (DWORD)(frames * kFrameBytes);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Writing starts at written_ modulo the buffer size, and Lock splits a write that crosses the
    // end into two regions: with written_ at 176000 and bytes 800, 400 bytes go to the end
    // (176400) and 400 to the start.
    if (bytes == 0 || FAILED(buffer_->Lock((DWORD)(written_ % kBufferBytes), bytes, &p1, &n1, &p2, &n2, 0))) return;
    if (pcm) {
        memcpy(p1, pcm, n1);
        if (p2) memcpy(p2, reinterpret_cast<const uint8_t *>(pcm) + n1, n2);
    } else {
        memset(p1, 0, n1);
        if (p2) memset(p2, 0, n2);
    }
    buffer_->Unlock(p1, n1, p2, n2);
    written_ += bytes;
}

void AudioOut::Feed(PcmSource &source) {
    DWORD cursor = 0;
    if (FAILED(buffer_->GetCurrentPosition(&cursor, nullptr))) return;
    // The difference modulo the buffer size survives the cursor's wrap: last 176000, now 400 gives
    // (400 + 176400 - 176000) % 176400 = 800. A whole lap between two calls would count as zero,
    // so Feed must run well within a second.
    played_ += (cursor + kBufferBytes - lastCursor_) % kBufferBytes;
    lastCursor_ = cursor;
    if (written_ < played_) {
        // The cursor ran past the sound written: as much of the file's sound is dropped.
        skip_ += (played_ - written_) / kFrameBytes;
        written_ = played_;
    }
    // A null TakePcm drops frames; only what it actually dropped is subtracted, and the rest of
    // skip_ waits for later calls.
    skip_ -= source.TakePcm(nullptr, (size_t)skip_);
    // Right after a flush, played_ and written_ are 0, so want is 44100 bytes, or 11025 frames.
    const uint64_t want = (played_ + kLeadBytes - written_) / kFrameBytes;
    if (want == 0) return;
    std::vector<int16_t> pcm((size_t)want * 2);
    const size_t got = source.TakePcm(pcm.data(), (size_t)want);
    Write(pcm.data(), got);
    // soundEnd_ marks the end of real sound, so the silence written below never counts toward
    // Drained.
    if (got) soundEnd_ = written_;
    // Nothing more comes: silence, so that the loop of the buffer does not play old sound again.
    if (got < want && source.PcmEnded()) Write(nullptr, want - got);
}

void AudioOut::Flush() {
    buffer_->Stop();
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // With DSBLOCK_ENTIREBUFFER the whole buffer comes back as the first region, so only p1 is
    // cleared.
    if (SUCCEEDED(buffer_->Lock(0, kBufferBytes, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER))) {
        memset(p1, 0, n1);
        buffer_->Unlock(p1, n1, p2, n2);
    }
    buffer_->SetCurrentPosition(0);
    played_ = written_ = soundEnd_ = skip_ = 0;
    lastCursor_ = 0;
}

// Drained needs the source to be finished and the cursor's count to have reached the last real
// sound.
bool AudioOut::Drained(const PcmSource &source) const { return source.PcmEnded() && played_ >= soundEnd_; }
