#include "platform/dshow/file_playback.h"

#include "platform/dshow/av_library.h"

#include <algorithm>

#include "platform/dshow/graph_registry.h"
#include "platform/dshow/picture_sample.h"
#include "platform/kernel32/clock.h"
#include "platform/kernel32/kernel32.h"
#include "platform/out_of_memory.h"

namespace {

// The streaming thread looks at the clock at least this often while the graph runs (the audio
// buffer wants feeding, and a test's clock may jump).
constexpr std::chrono::milliseconds kPoll(5);
// Decoded ahead: pictures (while they take less than the memory below; a file may put its sound
// far behind its pictures), and sound in 44.1 kHz frames (a file that puts much sound before its
// pictures loses the oldest beyond the limit).
constexpr size_t kPicturesAheadBytes = 48u << 20;
constexpr size_t kSoundAhead = 44100 / 2;
constexpr size_t kSoundLimit = 44100 * 10;
// The source fills the queue of pictures up to the second number once it runs below the first.
constexpr size_t kPicturesLow = 2, kPicturesHigh = 6;
// Packets read between looks at the requests, so that a seek or the end is seen soon.
constexpr int kReadsPerPass = 16;

uint64_t Now() { return platform::ClockNanoseconds(); }

}  // namespace

HRESULT FilePlayback::Connect(std::unique_ptr<MediaFile> file, CBaseVideoRenderer *renderer, LONG volume,
                              std::unique_ptr<FilePlayback> *out) {
    VIDEOINFOHEADER info{};
    info.AvgTimePerFrame = file->FrameTime();
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = file->Width();
    info.bmiHeader.biHeight = -file->Height();  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const int stride = (file->Width() * 3 + 3) & ~3;
    info.bmiHeader.biSizeImage = (DWORD)stride * (DWORD)file->Height();
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = info.bmiHeader.biSizeImage;
    type.cbFormat = sizeof info;
    type.pbFormat = reinterpret_cast<BYTE *>(&info);
    if (renderer->CheckMediaType(&type) != S_OK) return VFW_E_CANNOT_CONNECT;
    renderer->SetMediaType(&type);

    std::unique_ptr<FilePlayback> p(new FilePlayback());
    p->renderer_ = renderer;
    p->stride_ = stride;
    p->converter_ = std::make_shared<PictureConverter>(file->Width(), file->Height());
    p->duration_ = file->Duration();
    p->frameTime_ = file->FrameTime();
    p->stop_ = file->Duration();
    const size_t pictureBytes = (size_t)file->Width() * (size_t)file->Height() * 3 / 2;
    p->picturesAhead_ = std::clamp<size_t>(kPicturesAheadBytes / std::max<size_t>(pictureBytes, 1), 2, 64);
    if (file->HasAudio()) {
        p->audio_ = AudioOut::Create();
        if (p->audio_) p->audio_->SetVolume(volume);
    }
    p->file_ = std::move(file);
    p->file_->SetCancel(&p->cancel_);
    p->source_ = CreateThread(nullptr, 0, SourceThread, p.get(), 0, nullptr);
    p->streamer_ = p->source_ ? CreateThread(nullptr, 0, StreamThread, p.get(), 0, nullptr) : nullptr;
    if (!p->streamer_) return E_OUTOFMEMORY;
    RegisterPlayback(p.get());
    *out = std::move(p);
    return S_OK;
}

FilePlayback::~FilePlayback() {
    UnregisterPlayback(this);
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        cancel_ = true;
    }
    changed_.notify_all();
    wanted_.notify_all();
    for (HANDLE thread : {source_, streamer_}) {
        if (!thread) continue;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    DropQueues();
    audio_.reset();
}

REFERENCE_TIME FilePlayback::StreamTime(uint64_t clock) const {
    if (state_ != kRunning) return runPosition_;
    return runPosition_ + (REFERENCE_TIME)((clock - runClock_) / 100);
}

HRESULT FilePlayback::Run() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_ == kRunning) return S_OK;
        runClock_ = Now();
        state_ = kRunning;
        if (audio_ && !ended_) audio_->Start();
        streamPoked_ = true;
    }
    changed_.notify_all();
    return S_OK;
}

HRESULT FilePlayback::Pause() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        runPosition_ = StreamTime(Now());
        state_ = kPaused;
        if (audio_) audio_->Pause();
        streamPoked_ = true;
    }
    changed_.notify_all();
    return S_OK;
}

HRESULT FilePlayback::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        state_ = kStopped;
        if (audio_) audio_->Pause();
        SeekTo(0);
    }
    changed_.notify_all();
    wanted_.notify_all();
    return S_OK;
}

LONGLONG FilePlayback::StopPosition() {
    std::lock_guard<std::mutex> hold(lock_);
    return stop_;
}

LONGLONG FilePlayback::CurrentPosition() {
    std::lock_guard<std::mutex> hold(lock_);
    if (ended_) return stop_;
    REFERENCE_TIME at = StreamTime(Now());
    if (!videoDone_) at = std::min(at, shownEnd_);
    return std::clamp<REFERENCE_TIME>(at, 0, std::max<REFERENCE_TIME>(stop_, 0));
}

void FilePlayback::DropQueues() {
    for (Picture &p : pictures_) g_av.av_frame_free(&p.frame);
    pictures_.clear();
    pcm_.clear();
}

void FilePlayback::SeekTo(REFERENCE_TIME position) {
    seekTarget_ = std::clamp<REFERENCE_TIME>(position, 0, std::max<REFERENCE_TIME>(duration_, 0));
    sourceSeek_ = true;
    cancel_ = true;
    generation_++;
    DropQueues();
    sourceEnded_ = false;
    // Reported at once, before the threads get there.
    runPosition_ = seekTarget_;
    runClock_ = Now();
    shownEnd_ = seekTarget_;
    videoDone_ = false;
    ended_ = false;
    streamPoked_ = sourcePoked_ = true;
}

HRESULT FilePlayback::SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if ((stopFlags & AM_SEEKING_AbsolutePositioning) && stop) stop_ = std::max<LONGLONG>(0, *stop);
        if ((currentFlags & AM_SEEKING_AbsolutePositioning) && current) SeekTo(*current);
    }
    changed_.notify_all();
    wanted_.notify_all();
    return S_OK;
}

HRESULT FilePlayback::SetVolume(LONG volume) { return audio_ ? audio_->SetVolume(volume) : S_OK; }

bool FilePlayback::Settled() {
    std::lock_guard<std::mutex> hold(lock_);
    return streamIdle_ && sourceIdle_ && !streamPoked_ && !sourcePoked_ && !sourceSeek_ &&
           streamGeneration_ == generation_ && (state_ != kRunning || ended_ || idleClock_ == Now());
}

size_t FilePlayback::TakePcm(int16_t *out, size_t frames) {
    frames = std::min(frames, pcm_.size() / 2);
    if (out) std::copy(pcm_.begin(), pcm_.begin() + (ptrdiff_t)frames * 2, out);
    pcm_.erase(pcm_.begin(), pcm_.begin() + (ptrdiff_t)frames * 2);
    // The source reads on for sound once it runs short.
    if (frames && pcm_.size() / 2 < kSoundAhead && !sourceEnded_) {
        sourcePoked_ = true;
        wanted_.notify_one();
    }
    return frames;
}

bool FilePlayback::PcmEnded() const { return sourceEnded_ && pcm_.empty(); }

DWORD FilePlayback::SourceThread(LPVOID self) {
    auto *playback = static_cast<FilePlayback *>(self);
    if (!FailedAllocationAs(false, [playback] {
            playback->Source();
            return true;
        }))
        playback->SourceRanOutOfMemory();
    return 0;
}

void FilePlayback::SourceRanOutOfMemory() {
    // The reading ends where it is, as at the file's end: what was read plays, and the thread
    // waits for the playback's end as an idle reader does.
    std::unique_lock<std::mutex> hold(lock_);
    sourceEnded_ = true;
    sourceSeek_ = false;
    streamPoked_ = true;
    changed_.notify_all();
    sourceIdle_ = true;
    while (!quit_) wanted_.wait(hold);
}

DWORD FilePlayback::StreamThread(LPVOID self) {
    static_cast<FilePlayback *>(self)->Stream();
    return 0;
}

bool FilePlayback::SourceWants() {
    if (sourceEnded_) return false;
    // A few pictures waiting, decoded in runs: once the queue runs low it is filled up again, so
    // that the decoder works several pictures in a row with its memory still in the cache rather
    // than one each time the renderer takes one. More while the sound is short.
    if (pictures_.size() < kPicturesLow) refilling_ = true;
    if (pictures_.size() >= std::min(kPicturesHigh, picturesAhead_)) refilling_ = false;
    if (refilling_) return true;
    return audio_ && pcm_.size() / 2 < kSoundAhead && pictures_.size() < picturesAhead_;
}

void FilePlayback::Source() {
    MediaFile &f = *file_;
    std::vector<int16_t> pcm;
    std::unique_lock<std::mutex> hold(lock_);
    while (!quit_) {
        if (sourceSeek_) {
            sourceSeek_ = false;
            cancel_ = false;
            const REFERENCE_TIME to = seekTarget_;
            hold.unlock();
            f.Seek(to);
            hold.lock();
            continue;
        }
        // What the file decoded joins the queues.
        const bool added = f.VideoQueued() > 0 || f.AudioQueued() > 0 || f.Ended() != sourceEnded_;
        while (f.VideoQueued() > 0) {
            Picture p;
            p.frame = f.TakeVideo(&p.start);
            pictures_.push_back(p);
        }
        if (const size_t n = f.AudioQueued()) {
            pcm.resize(n * 2);
            f.TakeAudio(pcm.data(), n);
            pcm_.insert(pcm_.end(), pcm.begin(), pcm.end());
            if (pictures_.empty() && pcm_.size() / 2 > kSoundLimit)
                pcm_.erase(pcm_.begin(), pcm_.begin() + (ptrdiff_t)(pcm_.size() - kSoundLimit * 2));
        }
        sourceEnded_ = f.Ended();
        if (added) {
            streamPoked_ = true;
            changed_.notify_all();
        }
        sourcePoked_ = false;
        if (!SourceWants()) {
            sourceIdle_ = true;
            wanted_.wait(hold);
            sourceIdle_ = false;
            continue;
        }
        hold.unlock();
        const size_t sound = f.AudioQueued();
        for (int reads = 0; reads < kReadsPerPass && !cancel_ && f.VideoQueued() == 0 &&
                            f.AudioQueued() - sound < kSoundAhead / 8 && f.ReadPacket();
             reads++) {}
        hold.lock();
        // Read for an old position: the seek waiting clears it.
        if (sourceSeek_) continue;
    }
}

// Lock held on entry and on return.
void FilePlayback::Deliver(std::unique_lock<std::mutex> &hold) {
    Picture p = pictures_.front();
    pictures_.pop_front();
    const uint64_t generation = generation_;
    // The source wakes when the queue runs low, not for every picture taken.
    if (SourceWants()) {
        sourcePoked_ = true;
        wanted_.notify_one();
    }
    hold.unlock();
    // A picture whose sample cannot be had is skipped.
    PictureSample *sample = FailedAllocationAs<PictureSample *>(
        nullptr, [&] { return new PictureSample(p.frame, converter_, stride_, ++serial_); });
    if (sample) {
        renderer_->DoRenderSample(sample);
        sample->Release();
    } else {
        g_av.av_frame_free(&p.frame);
    }
    NotePlaybackDelivery();
    hold.lock();
    if (generation_ == generation) {
        shownEnd_ = p.start + frameTime_;
        preroll_ = false;
    }
}

void FilePlayback::Stream() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!quit_) {
        streamPoked_ = false;
        if (streamGeneration_ != generation_) {
            // A seek: the sound starts again from an empty buffer; the cursor's run until the new
            // sound comes is skipped in it, so that it keeps its time.
            streamGeneration_ = generation_;
            preroll_ = true;
            if (audio_) {
                audio_->Flush();
                if (state_ == kRunning && !ended_) audio_->Start();
            }
        }
        if (audio_) audio_->Feed(*this);
        const uint64_t clock = Now();
        const REFERENCE_TIME now = StreamTime(clock);
        if (!videoDone_ && pictures_.empty() && sourceEnded_ && !sourceSeek_) videoDone_ = true;
        if (!videoDone_ && !pictures_.empty() && pictures_.front().start >= stop_) videoDone_ = true;
        const bool due =
            !videoDone_ && !pictures_.empty() &&
            ((state_ == kRunning && (preroll_ || pictures_.front().start <= now)) || (state_ == kPaused && preroll_));
        if (due) {
            Deliver(hold);
            continue;
        }
        // Done: the last picture's time is over and the sound has played (or the stop position,
        // set short of the end, is reached).
        if (!ended_ && videoDone_ && state_ == kRunning && now >= shownEnd_ &&
            (!audio_ || audio_->Drained(*this) || now >= stop_)) {
            ended_ = true;
            if (audio_) audio_->Pause();  // the buffer would loop over what it played
        }
        // Wait for a request, a picture, the next picture's time, or the next look at the clock.
        auto wait = std::chrono::nanoseconds(kPoll);
        if (!videoDone_ && state_ == kRunning && !pictures_.empty())
            wait = std::min(wait, std::chrono::nanoseconds((pictures_.front().start - now) * 100));
        streamIdle_ = true;
        idleClock_ = clock;
        if (state_ == kRunning && !ended_) changed_.wait_for(hold, wait);
        else changed_.wait(hold);  // stopped, paused or ended: until a request or a picture
        streamIdle_ = false;
    }
}
