// A movie file playing in a filter graph. The source's thread reads and decodes ahead into queues
// of pictures and sound; the streaming thread hands each picture to the renderer at its
// presentation time against the graph's clock (the stand-in's clock, running while the graph
// runs), in a sample that converts it to RGB when the renderer reads it (picture_sample.h), and
// keeps the audio renderer fed. The graph's control and seeking calls land here from the main
// thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/dshow/audio_out.h"
#include "platform/dshow/dshow.h"
#include "platform/dshow/media_file.h"
#include "platform/dshow/picture_convert.h"

struct AVFrame;

class FilePlayback : private PcmSource {
public:
    // Offers the renderer the file's pictures as 24-bit RGB, top row first, and starts the
    // threads with the graph stopped. VFW_E_CANNOT_CONNECT when the renderer refuses.
    static HRESULT Connect(std::unique_ptr<MediaFile> file, CBaseVideoRenderer *renderer, LONG volume,
                           std::unique_ptr<FilePlayback> *out);
    // Ends both threads.
    ~FilePlayback();

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();  // and back to the start

    LONGLONG Duration() const { return duration_; }
    LONGLONG StopPosition();
    // Where the graph stands: the clock's time, but never past the picture last handed over while
    // more are to come; the stop position once everything has played.
    LONGLONG CurrentPosition();
    HRESULT SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags);
    HRESULT SetVolume(LONG volume);

    // Both threads have done everything due at the clock's present reading and wait.
    bool Settled();
    int MostIndexEntries() const { return file_->MostIndexEntries(); }

private:
    enum State { kStopped, kPaused, kRunning };
    struct Picture {
        AVFrame *frame;
        REFERENCE_TIME start;
    };

    FilePlayback() = default;
    static DWORD SourceThread(LPVOID self);
    static DWORD StreamThread(LPVOID self);
    void Source();
    void SourceRanOutOfMemory();
    void Stream();
    void Deliver(std::unique_lock<std::mutex> &hold);
    bool SourceWants();                               // lock held
    REFERENCE_TIME StreamTime(uint64_t clock) const;  // lock held
    void SeekTo(REFERENCE_TIME position);             // lock held
    void DropQueues();                                // lock held
    // The sound queue, for the audio renderer (lock held).
    size_t TakePcm(int16_t *out, size_t frames) override;
    bool PcmEnded() const override;

    std::unique_ptr<MediaFile> file_;  // the source thread's once it runs
    REFERENCE_TIME duration_ = 0, frameTime_ = 0;
    std::unique_ptr<AudioOut> audio_;
    CBaseVideoRenderer *renderer_ = nullptr;
    std::shared_ptr<PictureConverter> converter_;  // shared with the samples handed over
    int stride_ = 0;
    uint64_t serial_ = 0;  // pictures handed over (the streaming thread's)
    size_t picturesAhead_ = 2;
    HANDLE source_ = nullptr, streamer_ = nullptr;
    std::atomic<bool> cancel_{false};  // a read in progress gives up (a seek or the end)

    std::mutex lock_;
    std::condition_variable changed_;  // for the streaming thread
    std::condition_variable wanted_;   // for the source thread
    // Under the lock:
    State state_ = kStopped;
    bool quit_ = false;
    uint64_t generation_ = 0;  // counts seeks
    bool sourceSeek_ = false;  // the source thread is to seek to seekTarget_
    REFERENCE_TIME seekTarget_ = 0;
    std::deque<Picture> pictures_;  // decoded, from the current position on
    bool refilling_ = false;        // the source thread fills the queue up
    std::deque<int16_t> pcm_;
    bool sourceEnded_ = false;        // nothing more comes into the queues
    REFERENCE_TIME runPosition_ = 0;  // the stream time at runClock_ (or where it stands still)
    uint64_t runClock_ = 0;           // clock nanoseconds
    REFERENCE_TIME stop_ = 0;
    REFERENCE_TIME shownEnd_ = 0;    // where the picture last handed over ends
    uint64_t streamGeneration_ = 0;  // the seek the streaming thread last took in
    bool preroll_ = true;            // the next picture goes at once (after a start or a seek)
    bool videoDone_ = false;
    bool ended_ = false;
    bool streamIdle_ = false, sourceIdle_ = false;
    // Something for the thread to look at came since its pass began (for Settled).
    bool streamPoked_ = false, sourcePoked_ = false;
    uint64_t idleClock_ = 0;
};
