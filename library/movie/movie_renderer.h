// The library's video renderer filter for movies played through DirectShow: it takes only
// uncompressed 24-bit RGB, keeps each sample as a top-down frame of its own and raises a
// frame-ready flag that the movie layer polls from the main thread.
//
// DoRenderSample runs on the graph's streaming thread. It fills a back slot that only it touches,
// then swaps it with the ready one under the lock; the movie layer takes the ready frame by
// swapping it with its own front slot under the same lock, so neither side reads memory the other
// writes. A sample that still holds the decoder's picture (IMediaPicture) is kept as it is rather
// than copied: its rows are converted when the movie layer asks, 24-bit into the frame's buffer or
// 32-bit straight into the caller's pixels.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/dshow/dshow.h"

class MovieRenderer : public CBaseVideoRenderer {
public:
    MovieRenderer(LPUNKNOWN outer, HRESULT *result);
    ~MovieRenderer() override;

    HRESULT SetMediaType(const CMediaType *type) override;
    HRESULT DoRenderSample(IMediaSample *sample) override;
    HRESULT CheckMediaType(const CMediaType *type) override;

    // Takes the newest frame when one came since the last take: true, and the frame stays the
    // caller's until the next take; false, and the frame taken before stays.
    bool TakeFrame();
    // The taken frame's pixels, top row first (stride bytes a row); a frame kept as a picture is
    // converted at the first call. Null before the first take (or without buffers).
    const uint8_t *FrameBytes();
    // The taken frame's picture when its sample keeps one; null when it came as bytes.
    IMediaPicture *FramePicture() const;

    // Objects of this class live in the library's memory blocks.
    static void *operator new(size_t bytes);
    static void operator delete(void *block);

    std::atomic<int32_t> frameReady{0};
    int32_t bottomUp = 0;
    int32_t width = 0;
    int32_t height = 0;  // positive
    int32_t stride = 0;  // width x 3 rounded up to 4 bytes

private:
    // A frame: its 24-bit pixels, and the sample and picture it came in while they are kept.
    struct FRAMESLOT {
        uint8_t *pixels = nullptr;
        IMediaSample *sample = nullptr;
        IMediaPicture *picture = nullptr;
        int32_t filled = 0;  // holds a frame
        int32_t copied = 0;  // the pixels hold it (a kept picture is copied at the first read)
    };
    static void Drop(FRAMESLOT &slot);  // lets the kept sample go
    void FreeBuffers();

    std::mutex lock_;
    FRAMESLOT back_;   // the streaming thread's
    FRAMESLOT ready_;  // the newest whole frame, under the lock
    FRAMESLOT front_;  // the movie layer's
};

// Null when it cannot be made; *result 0 then as well as on success (the record is all the
// caller checks).
MovieRenderer *CreateMovieRenderer(LPUNKNOWN outer, HRESULT *result);
