#include "platform/dshow/file_playback.h"

#include <algorithm>

#include "platform/dshow/graph_registry.h"
#include "platform/dshow/sample.h"
#include "platform/kernel32/clock.h"
#include "platform/kernel32/kernel32.h"

namespace {

// The streaming thread looks at the clock at least this often while the graph runs (the audio
// buffer wants feeding, and a test's clock may jump).
constexpr std::chrono::milliseconds kPoll(5);
// Decoded ahead: pictures (while they take less than the memory below; a file may put its sound
// far behind its pictures), and sound in 44.1 kHz frames (a file that puts much sound before its
// pictures loses the oldest beyond the limit).
constexpr size_t kPicturesAheadBytes = 48u << 20;
constexpr size_t kSoundAhead = 44100 / 2;
constexpr size_t kSoundLimit = 44100 * 8;
// Packets read in one pass, so that a seek or the end is seen soon.
constexpr int kReadsPerPass = 64;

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
    p->sample_ = new MemorySample((size_t)stride * (size_t)file->Height());
    p->stop_ = file->Duration();
    const size_t frameBytes = (size_t)file->Width() * (size_t)file->Height() * 3 / 2;
    p->framesAhead_ = std::clamp<size_t>(kPicturesAheadBytes / std::max<size_t>(frameBytes, 1), 2, 64);
    if (file->HasAudio()) {
        p->audio_ = AudioOut::Create();
        if (p->audio_) p->audio_->SetVolume(volume);
    }
    p->file_ = std::move(file);
    p->thread_ = CreateThread(nullptr, 0, StreamThread, p.get(), 0, nullptr);
    if (!p->thread_) return E_OUTOFMEMORY;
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
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    audio_.reset();
    if (sample_) sample_->Release();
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

void FilePlayback::SeekTo(REFERENCE_TIME position) {
    seekTarget_ = std::clamp<REFERENCE_TIME>(position, 0, std::max<REFERENCE_TIME>(Duration(), 0));
    seekPending_ = true;
    cancel_ = true;
    // Reported at once, before the streaming thread gets there.
    runPosition_ = seekTarget_;
    runClock_ = Now();
    shownEnd_ = seekTarget_;
    videoDone_ = false;
    ended_ = false;
}

HRESULT FilePlayback::SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if ((stopFlags & AM_SEEKING_AbsolutePositioning) && stop) stop_ = std::max<LONGLONG>(0, *stop);
        if ((currentFlags & AM_SEEKING_AbsolutePositioning) && current) SeekTo(*current);
    }
    changed_.notify_all();
    return S_OK;
}

HRESULT FilePlayback::SetVolume(LONG volume) { return audio_ ? audio_->SetVolume(volume) : S_OK; }

bool FilePlayback::Settled() {
    std::lock_guard<std::mutex> hold(lock_);
    return idle_ && !seekPending_ && (state_ != kRunning || ended_ || idleClock_ == Now());
}

DWORD FilePlayback::StreamThread(LPVOID self) {
    static_cast<FilePlayback *>(self)->Stream();
    return 0;
}

void FilePlayback::Fill() {
    MediaFile &f = *file_;
    for (int reads = 0; reads < kReadsPerPass && !cancel_ && !f.Ended(); reads++) {
        const bool wantPicture = f.VideoQueued() == 0;
        const bool wantSound = f.HasAudio() && f.AudioQueued() < kSoundAhead && f.VideoQueued() < framesAhead_;
        if (!wantPicture && !wantSound) return;
        if (wantPicture && f.AudioQueued() > kSoundLimit) f.TakeAudio(nullptr, f.AudioQueued() - kSoundLimit);
        f.ReadPacket();
    }
}

// Lock held on entry and on return.
void FilePlayback::Seek(std::unique_lock<std::mutex> &hold) {
    const REFERENCE_TIME to = seekTarget_;
    seekPending_ = false;
    cancel_ = false;
    if (audio_) audio_->Flush();
    hold.unlock();
    file_->Seek(to);
    hold.lock();
    if (seekPending_ || quit_) return;  // a newer request came meanwhile
    preroll_ = true;
    if (audio_ && state_ == kRunning) {
        // The clock went on while the file was sought: the sound starts as far in.
        audio_->Skip((uint64_t)std::max<REFERENCE_TIME>(StreamTime(Now()) - to, 0) * 441 / 100000);
        audio_->Start();
    }
}

void FilePlayback::Stream() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!quit_) {
        if (seekPending_) {
            Seek(hold);
            continue;
        }
        hold.unlock();
        Fill();
        if (audio_) audio_->Feed(*file_);
        hold.lock();
        if (quit_ || seekPending_) continue;

        const uint64_t clock = Now();
        const REFERENCE_TIME now = StreamTime(clock);
        MediaFile &f = *file_;
        if (!videoDone_ && f.VideoQueued() == 0 && f.Ended()) videoDone_ = true;
        if (!videoDone_ && f.VideoQueued() > 0 && f.NextVideoTime() >= stop_) videoDone_ = true;
        const bool due = !videoDone_ && f.VideoQueued() > 0 &&
                         ((state_ == kRunning && (preroll_ || f.NextVideoTime() <= now)) ||
                          (state_ == kPaused && preroll_));
        if (due) {
            const REFERENCE_TIME start = f.NextVideoTime();
            hold.unlock();
            BYTE *bytes = nullptr;
            sample_->GetPointer(&bytes);
            f.TakeVideo(bytes, stride_);
            renderer_->DoRenderSample(sample_);
            NotePlaybackDelivery();
            hold.lock();
            if (!seekPending_) {
                shownEnd_ = start + f.FrameTime();
                preroll_ = false;
            }
            continue;
        }
        if (!ended_ && videoDone_ && state_ == kRunning && now >= shownEnd_ &&
            (!audio_ || audio_->Drained(f))) {
            ended_ = true;
            if (audio_) audio_->Pause();  // the buffer would loop over what it played
        }
        // A pass that stopped reading before a picture came goes on at once.
        if (!f.Ended() && !cancel_ && f.VideoQueued() == 0) continue;
        // Wait for a request, the next picture's time, or the next look at the clock.
        auto wait = std::chrono::nanoseconds(kPoll);
        if (!videoDone_ && state_ == kRunning && f.VideoQueued() > 0)
            wait = std::min(wait, std::chrono::nanoseconds((f.NextVideoTime() - now) * 100));
        idle_ = true;
        idleClock_ = clock;
        const bool moreAhead = !f.Ended() && !cancel_ && f.VideoQueued() < framesAhead_ &&
                               (f.VideoQueued() == 0 || (f.HasAudio() && f.AudioQueued() < kSoundAhead));
        if (state_ == kRunning && !ended_) changed_.wait_for(hold, wait);
        else if (!moreAhead) changed_.wait(hold);  // stopped, paused or ended: until a request
        idle_ = false;
    }
}
