// The graph's audio renderer: a DirectSound device of its own with one looping secondary buffer,
// kept filled a little ahead of its play cursor with the movie's PCM (44.1 kHz 16-bit stereo), so
// that the sound stand-in's mixer plays it. Start, Pause and the volume may come from any thread;
// Feed and Flush only from the streaming thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dsound/dsound.h"

// Where the sound comes from: PCM frames taken (null out: dropped), and whether more will come.
class PcmSource {
public:
    virtual size_t TakePcm(int16_t *out, size_t frames) = 0;
    virtual bool PcmEnded() const = 0;  // none waiting and none to come

protected:
    ~PcmSource() = default;
};

class AudioOut {
public:
    // Null when no sound device can be made (the movie then plays silent).
    static std::unique_ptr<AudioOut> Create();
    ~AudioOut();

    void Start();
    void Pause();
    HRESULT SetVolume(LONG volume);

    // Moves the PCM into the buffer up to the lead ahead of what has played; silence once the
    // source has ended. When the cursor overtook what was written, that much of the source's
    // sound is skipped, so that the sound keeps its time.
    void Feed(PcmSource &source);
    // Empties the buffer and starts its count again at the cursor (a seek).
    void Flush();
    // The next frames of the source's sound are dropped, not played.
    void Skip(uint64_t frames) { skip_ += frames; }
    // Everything the source gave has played.
    bool Drained(const PcmSource &source) const;

private:
    AudioOut() = default;
    void Write(const int16_t *pcm, uint64_t frames);  // null: silence

    IDirectSound *device_ = nullptr;
    IDirectSoundBuffer *buffer_ = nullptr;
    // Streaming thread only: bytes played and written since the last flush, the last cursor.
    uint64_t played_ = 0, written_ = 0, soundEnd_ = 0;
    uint64_t skip_ = 0;  // frames
    DWORD lastCursor_ = 0;
};
