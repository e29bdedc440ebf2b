// A movie file playing in a filter graph: its streaming thread reads and decodes ahead, hands
// each picture to the renderer at its presentation time against the graph's clock (the stand-in's
// clock, running while the graph runs) and keeps the audio renderer fed. The graph's control and
// seeking calls land here from the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/dshow/audio_out.h"
#include "platform/dshow/dshow.h"
#include "platform/dshow/media_file.h"

class MemorySample;

class FilePlayback {
public:
    // Offers the renderer the file's pictures as 24-bit RGB, top row first, and starts the
    // streaming thread with the graph stopped. VFW_E_CANNOT_CONNECT when the renderer refuses.
    static HRESULT Connect(std::unique_ptr<MediaFile> file, CBaseVideoRenderer *renderer, LONG volume,
                           std::unique_ptr<FilePlayback> *out);
    // Ends the streaming thread.
    ~FilePlayback();

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();  // and back to the start

    LONGLONG Duration() const { return file_->Duration(); }
    LONGLONG StopPosition();
    // Where the graph stands: the clock's time, but never past the picture last handed over while
    // more are to come; the stop position once everything has played.
    LONGLONG CurrentPosition();
    HRESULT SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags);
    HRESULT SetVolume(LONG volume);

    // The streaming thread has done everything due at the clock's present reading and waits.
    bool Settled();

private:
    enum State { kStopped, kPaused, kRunning };

    FilePlayback() = default;
    static DWORD StreamThread(LPVOID self);
    void Stream();
    void Fill();
    void Seek(std::unique_lock<std::mutex> &hold);
    REFERENCE_TIME StreamTime(uint64_t clock) const;  // lock held
    void SeekTo(REFERENCE_TIME position);             // lock held

    std::unique_ptr<MediaFile> file_;  // the streaming thread's once it runs
    std::unique_ptr<AudioOut> audio_;
    CBaseVideoRenderer *renderer_ = nullptr;
    MemorySample *sample_ = nullptr;
    int stride_ = 0;
    size_t framesAhead_ = 2;
    HANDLE thread_ = nullptr;
    std::atomic<bool> cancel_{false};  // a read in progress gives up (a seek or the end)

    std::mutex lock_;
    std::condition_variable changed_;
    // Under the lock:
    State state_ = kStopped;
    bool quit_ = false;
    bool seekPending_ = false;
    REFERENCE_TIME seekTarget_ = 0;
    REFERENCE_TIME runPosition_ = 0;  // the stream time at runClock_ (or where it stands still)
    uint64_t runClock_ = 0;           // clock nanoseconds
    REFERENCE_TIME stop_ = 0;
    REFERENCE_TIME shownEnd_ = 0;  // where the picture last handed over ends
    bool preroll_ = true;          // the next picture goes at once (after a start or a seek)
    bool videoDone_ = false;
    bool ended_ = false;
    bool idle_ = false;
    uint64_t idleClock_ = 0;
};
