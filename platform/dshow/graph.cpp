// The filter graph: one object behind the graph builder, media control, media seeking and basic
// audio interfaces. RenderFile connects the graph's video renderer to a movie file's source and
// decoders (file_playback.h), or to a test source, whose streaming thread hands it numbered
// frames while the graph runs, as the test allows.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dshow/av_library.h"
#include "platform/dshow/dshow.h"
#include "platform/dshow/file_playback.h"
#include "platform/dshow/graph_registry.h"
#include "platform/dshow/sample.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/paths.h"
#include "platform/out_of_memory.h"
#include "platform/testing/dshow.h"

namespace {

// The test face's state, shared by every graph; its lock also guards each graph's stream state.
struct DSHOWSTATE {
    std::mutex lock;
    // Notified when a graph's run state or quit flag changes, when the frame allowance grows and
    // after each delivery, so that streaming threads and DShowTestWaitDelivered re-check their
    // conditions.
    std::condition_variable changed;
    std::vector<DShowTestSource> sources;
    // Indexed by DSHOW_FAILPOINT and all false at first, so nothing fails until DShowTestFail sets
    // a point.
    bool fail[DSHOWFAIL_COUNT] = {};
    std::vector<DShowTestRenderCall> renderCalls;
    // Frames that test sources may still hand over, one pool for all graphs: DShowTestAllowFrames
    // adds to it and each test frame delivered takes one away.
    long allowance = 0;
    // Counts test-source frames and file-playback pictures alike, because NotePlaybackDelivery
    // adds to it too.
    long delivered = 0;
    long overruns = 0;
    long conversions = 0;
    int liveGraphs = 0;
    // Raw pointers, held only between RegisterPlayback and UnregisterPlayback; Settled and
    // MostIndexEntries are called on them with this lock held.
    std::vector<FilePlayback *> playbacks;
};

// A function-local static, built on the first call, so every graph and test call shares one
// instance.
DSHOWSTATE &State() {
    static DSHOWSTATE state;
    return state;
}

// Takes the state's lock itself, so it must not be called with that lock already held (std::mutex
// is not recursive).
bool Failing(DSHOW_FAILPOINT point) {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().fail[point];
}

// Keeps what follows the last backslash, slash or colon: "C:\dir\a.avi" and "C:a.avi" both give
// "a.avi", and a path with none of them comes back whole.
std::string FileName(const std::string &path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// -1 when the path does not map to a host path or its size cannot be read; the error_code overload
// reports failure without throwing.
long long HostFileSize(const std::string &windowsPath) {
    std::string host;
    std::error_code ec;
    if (!PlatformMapPath(windowsPath.c_str(), &host)) return -1;
    auto size = std::filesystem::file_size(host, ec);
    return ec ? -1 : (long long)size;
}

class FilterGraph : public IGraphBuilder, public IMediaControl, public IMediaSeeking, public IBasicAudio {
public:
    FilterGraph() {
        std::lock_guard<std::mutex> hold(State().lock);
        State().liveGraphs++;
    }
    // The order matters: the streaming thread is told to quit and joined, and the playback is
    // destroyed, before the filters (the renderer among them) are released.
    ~FilterGraph() {
        {
            std::lock_guard<std::mutex> hold(State().lock);
            quit_ = true;
        }
        State().changed.notify_all();
        if (streamer_) {
            WaitForSingleObject(streamer_, INFINITE);
            CloseHandle(streamer_);
        }
        playback_.reset();  // its thread ends before the renderer goes
        for (IBaseFilter *f : filters_) f->Release();
        std::lock_guard<std::mutex> hold(State().lock);
        State().liveGraphs--;
    }

    HRESULT QueryInterface(REFIID iid, void **out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown is answered with the IGraphBuilder pointer. A set fail point makes its
        // interface report E_NOINTERFACE, with *out left null.
        if (iid == IID_IGraphBuilder || iid == kIID_IUnknown) *out = static_cast<IGraphBuilder *>(this);
        else if (iid == IID_IMediaControl && !Failing(DSHOWFAIL_MEDIACONTROL))
            *out = static_cast<IMediaControl *>(this);
        else if (iid == IID_IMediaSeeking && !Failing(DSHOWFAIL_MEDIASEEKING))
            *out = static_cast<IMediaSeeking *>(this);
        else if (iid == IID_IBasicAudio && !Failing(DSHOWFAIL_BASICAUDIO)) *out = static_cast<IBasicAudio *>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // ---- graph builder
    HRESULT AddFilter(IBaseFilter *filter, LPCWSTR) override {
        return OutOfMemoryAsResult([&]() -> HRESULT {
            if (!filter) return E_POINTER;
            if (Failing(DSHOWFAIL_ADDFILTER)) return E_FAIL;
            // Each added filter is held by one reference until the destructor; adding the same
            // filter twice holds it twice.
            filter->AddRef();
            filters_.push_back(filter);
            return S_OK;
        });
    }

    HRESULT RenderFile(LPCWSTR file, LPCWSTR) override {
        return OutOfMemoryAsResult([&]() -> HRESULT {
            if (!file) return E_POINTER;
            std::string path;
            // The first call, with no buffer, returns the length including the terminator; the
            // second converts into the buffer. Trimming to strlen drops the terminator. If the
            // length call fails, path stays empty.
            int bytes = WideCharToMultiByte(CP_ACP, 0, file, -1, nullptr, 0, nullptr, nullptr);
            if (bytes > 0) {
                path.resize((size_t)bytes);
                WideCharToMultiByte(CP_ACP, 0, file, -1, path.data(), bytes, nullptr, nullptr);
                path.resize(strlen(path.c_str()));
            }
            {
                std::lock_guard<std::mutex> hold(State().lock);
                // Every call is recorded, including ones that fail, with size -1 when the file
                // cannot be found.
                State().renderCalls.push_back({path, HostFileSize(path)});
                if (renderer_ || playback_) return VFW_E_CANNOT_RENDER;  // already connected
                // Test sources are matched on the file name alone, ignoring case, and the first
                // match wins; Connect runs with the lock still held.
                for (const DShowTestSource &s : State().sources)
                    if (PlatformSameNameIgnoringCase(FileName(path), s.name)) return Connect(s);
            }
            // Movie files are opened and connected after the lock has been released.
            return RenderMovieFile(path);
        });
    }

    // ---- media control
    HRESULT Run() override {
        return OutOfMemoryAsResult([&]() -> HRESULT {
            // Once a movie file is connected, all media control and seeking calls go to its
            // playback.
            if (playback_) return playback_->Run();
            if (!renderer_) return VFW_E_NOT_CONNECTED;
            {
                std::lock_guard<std::mutex> hold(State().lock);
                running_ = true;
            }
            State().changed.notify_all();
            // The thread is started by the first Run only; after that, Pause and Stop just clear
            // running_, and the thread waits in Stream.
            if (!streamer_) streamer_ = CreateThread(nullptr, 0, StreamThread, this, 0, nullptr);
            return S_OK;
        });
    }
    HRESULT Pause() override {
        // Unlike Run, Pause and Stop return S_OK even when nothing is connected.
        if (playback_) return playback_->Pause();
        std::lock_guard<std::mutex> hold(State().lock);
        running_ = false;
        return S_OK;
    }
    HRESULT Stop() override {
        if (playback_) return playback_->Stop();
        std::lock_guard<std::mutex> hold(State().lock);
        running_ = false;
        next_ = 0;
        position_ = 0;
        return S_OK;
    }

    // ---- media seeking
    HRESULT GetDuration(LONGLONG *duration) override {
        if (!duration) return E_POINTER;
        if (playback_) {
            *duration = playback_->Duration();
            return S_OK;
        }
        *duration = source_.duration >= 0 ? source_.duration : source_.frames * source_.frameTime;
        return S_OK;
    }
    HRESULT GetStopPosition(LONGLONG *stop) override {
        if (!stop) return E_POINTER;
        if (playback_) {
            *stop = playback_->StopPosition();
            return S_OK;
        }
        std::lock_guard<std::mutex> hold(State().lock);
        *stop = stop_;
        return S_OK;
    }
    HRESULT GetCurrentPosition(LONGLONG *current) override {
        if (!current) return E_POINTER;
        if (playback_) {
            *current = playback_->CurrentPosition();
            return S_OK;
        }
        std::lock_guard<std::mutex> hold(State().lock);
        *current = position_;
        return S_OK;
    }
    HRESULT SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) override {
        if (playback_) return playback_->SetPositions(current, currentFlags, stop, stopFlags);
        std::lock_guard<std::mutex> hold(State().lock);
        // Only absolute positioning is applied; other flags are accepted and ignored. next_
        // becomes the frame that holds the position: 1000000 with a frame time of 400000 gives
        // frame 2.
        if ((currentFlags & AM_SEEKING_AbsolutePositioning) && current) {
            position_ = std::max<LONGLONG>(0, *current);
            next_ = source_.frameTime > 0 ? (int)(position_ / source_.frameTime) : 0;
        }
        // Unlike the current position, the stop position is not clamped.
        if ((stopFlags & AM_SEEKING_AbsolutePositioning) && stop) stop_ = *stop;
        return S_OK;
    }

    // ---- basic audio
    HRESULT put_Volume(LONG volume) override {
        // Accepts -10000 to 0, IBasicAudio's range. The value is kept even before a file is
        // connected, and RenderMovieFile passes it on to the playback.
        if (volume < -10000 || volume > 0) return E_INVALIDARG;
        volume_ = volume;
        return playback_ ? playback_->SetVolume(volume) : S_OK;
    }
    HRESULT get_Volume(LONG *volume) override {
        if (!volume) return E_POINTER;
        *volume = volume_;
        return S_OK;
    }

private:
    CBaseVideoRenderer *VideoRenderer() const {
        // The first filter, in the order added, that is a CBaseVideoRenderer.
        for (IBaseFilter *f : filters_)
            if (auto *renderer = dynamic_cast<CBaseVideoRenderer *>(f)) return renderer;
        return nullptr;
    }

    // A movie file through the decoding libraries, to the first video renderer added.
    HRESULT RenderMovieFile(const std::string &path) {
        std::string host;
        std::error_code ec;
        // A path that does not map, or that names a directory or other non-regular file, is
        // reported as not found.
        if (!PlatformMapPath(path.c_str(), &host) || !std::filesystem::is_regular_file(host, ec))
            return VFW_E_NOT_FOUND;
        CBaseVideoRenderer *renderer = VideoRenderer();
        if (!renderer) return VFW_E_CANNOT_RENDER;
        std::unique_ptr<MediaFile> file = MediaFile::Open(host);
        if (!file) return VFW_E_UNSUPPORTED_STREAM;
        return FilePlayback::Connect(std::move(file), renderer, volume_, &playback_);
    }

    // Lock held. The source's type to the first video renderer added.
    HRESULT Connect(const DShowTestSource &s) {
        CBaseVideoRenderer *renderer = VideoRenderer();
        if (!renderer) return VFW_E_CANNOT_RENDER;
        VIDEOINFOHEADER info{};
        info.AvgTimePerFrame = s.frameTime;
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = s.width;
        // A negative height marks top-down rows: a 4-row top-down source gets -4.
        info.bmiHeader.biHeight = s.topDown ? -s.height : s.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        CMediaType type;
        type.majortype = MEDIATYPE_Video;
        type.subtype = s.subtype;
        type.formattype = FORMAT_VideoInfo;
        type.bFixedSizeSamples = TRUE;
        type.cbFormat = sizeof info;
        type.pbFormat = reinterpret_cast<BYTE *>(&info);
        // Only S_OK counts as acceptance, so S_FALSE also refuses the connection.
        if (renderer->CheckMediaType(&type) != S_OK) return VFW_E_CANNOT_CONNECT;
        renderer->SetMediaType(&type);
        renderer_ = renderer;
        source_ = s;
        // The stop position is the end of the last frame: 10 frames of 400000 give 4000000.
        stop_ = (LONGLONG)s.frames * s.frameTime;
        return S_OK;
    }

    // Frame n as the source lays it out.
    std::vector<BYTE> Frame(int n) const {
        // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
        const int stride = (source_.width * 3 + 3) & ~3;
        std::vector<BYTE> bytes((size_t)stride * source_.height);
        for (int y = 0; y < source_.height; y++) {
            // Bottom-up sources store picture row y in buffer row height-1-y: with height 4, row 0
            // goes last.
            BYTE *row = bytes.data() + (size_t)(source_.topDown ? y : source_.height - 1 - y) * stride;
            for (int x = 0; x < source_.width; x++) {
                uint32_t p = DShowTestPixel(n, x, y);
                // The pixel value is stored low byte first, three bytes per pixel.
                row[x * 3] = (BYTE)p, row[x * 3 + 1] = (BYTE)(p >> 8), row[x * 3 + 2] = (BYTE)(p >> 16);
            }
        }
        return bytes;
    }

    static DWORD StreamThread(LPVOID self) {
        static_cast<FilterGraph *>(self)->Stream();
        return 0;
    }

    // The streaming thread.
    void Stream() {
        DSHOWSTATE &st = State();
        for (;;) {
            int n;
            {
                std::unique_lock<std::mutex> hold(st.lock);
                // The allowance is shared, so whichever graph's thread wakes first takes the next
                // unit.
                st.changed.wait(hold,
                                [&] { return quit_ || (running_ && next_ < source_.frames && st.allowance > 0); });
                if (quit_) return;
                // The frame number and the allowance unit are both taken under the lock, so no two
                // threads spend one unit and no frame number is handed out twice within a graph.
                n = next_++;
                st.allowance--;
            }
            std::vector<BYTE> frame = Frame(n);
            MemorySample *sample =
                new MemorySample(source_.sampleBytes >= 0 ? (size_t)source_.sampleBytes : frame.size());
            memcpy(sample->data.data(), frame.data(), std::min(frame.size(), (size_t)sample->GetSize()));
            renderer_->DoRenderSample(sample);
            sample->Release();
            {
                std::lock_guard<std::mutex> hold(st.lock);
                // Position moves to the end of the frame delivered, capped at the stop: frame 2 at
                // a frame time of 400000 gives 1200000.
                position_ = std::min<LONGLONG>((LONGLONG)(n + 1) * source_.frameTime, stop_);
                st.delivered++;
            }
            st.changed.notify_all();
        }
    }

    // Starts at 1 for the creator's reference, which CreateFilterGraph drops after QueryInterface.
    std::atomic<ULONG> refs_{1};
    std::vector<IBaseFilter *> filters_;
    std::unique_ptr<FilePlayback> playback_;
    CBaseVideoRenderer *renderer_ = nullptr;  // a test source's
    DShowTestSource source_;
    LONG volume_ = 0;
    HANDLE streamer_ = nullptr;
    // Under the state's lock:
    bool running_ = false;
    bool quit_ = false;
    int next_ = 0;
    LONGLONG position_ = 0;
    LONGLONG stop_ = 0;
};

HRESULT CreateFilterGraph(REFIID iid, void **out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        if (Failing(DSHOWFAIL_CREATE)) return E_FAIL;
        // The class's libraries are loaded with it.
        if (!LoadAvLibraries()) return E_FAIL;
        FilterGraph *graph = new FilterGraph();
        HRESULT hr = graph->QueryInterface(iid, out);
        // On success the interface's reference keeps the graph alive; if QueryInterface failed,
        // this Release deletes it.
        graph->Release();
        return hr;
    });
}

}  // namespace

void PlatformRegisterDirectShow() { PlatformRegisterComClass(CLSID_FilterGraph, CreateFilterGraph); }

// The playback must be unregistered before it is destroyed, because test waits call into it under
// the lock.
void RegisterPlayback(FilePlayback *playback) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().playbacks.push_back(playback);
}

void UnregisterPlayback(FilePlayback *playback) {
    std::lock_guard<std::mutex> hold(State().lock);
    auto &all = State().playbacks;
    // The erase-remove idiom takes out every copy of the pointer.
    all.erase(std::remove(all.begin(), all.end(), playback), all.end());
}

void NotePlaybackDelivery() {
    {
        std::lock_guard<std::mutex> hold(State().lock);
        State().delivered++;
    }
    State().changed.notify_all();
}

void NotePlaybackConversion(bool overran) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().conversions++;
    if (overran) State().overruns++;
}

// Polls every 200 microseconds. With no playbacks registered it returns true at once; it returns
// false after 60 seconds.
bool DShowTestWaitSettled() {
    // Real time: the kernel's Sleep would move a fake clock on.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(State().lock);
            bool all = true;
            // The && stops at the first unsettled playback, so the ones after it are not asked on
            // that pass.
            for (FilePlayback *p : State().playbacks) all = all && p->Settled();
            if (all) return true;
        }
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

long DShowTestDelivered() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().delivered;
}

int DShowTestMostIndexEntries() {
    std::lock_guard<std::mutex> hold(State().lock);
    int most = 0;
    for (FilePlayback *p : State().playbacks) most = std::max(most, p->MostIndexEntries());
    return most;
}

long DShowTestSampleOverruns() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().overruns;
}

long DShowTestRgb24Conversions() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().conversions;
}

void DShowTestAddSource(const DShowTestSource &source) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().sources.push_back(source);
}

void DShowTestFail(DSHOW_FAILPOINT point, bool fail) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().fail[point] = fail;
}

std::vector<DShowTestRenderCall> DShowTestRenderCalls() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().renderCalls;
}

void DShowTestAllowFrames(int count) {
    {
        std::lock_guard<std::mutex> hold(State().lock);
        State().allowance += count;
    }
    State().changed.notify_all();
}

bool DShowTestWaitDelivered(int total) {
    std::unique_lock<std::mutex> hold(State().lock);
    // Returns false if 60 seconds pass first; the predicate is checked under the lock.
    return State().changed.wait_for(hold, std::chrono::seconds(60), [&] { return State().delivered >= total; });
}

int DShowTestLiveGraphs() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().liveGraphs;
}

void DShowTestReset() {
    // Registered playbacks and the live-graph count are left as they are, so graphs can outlive a
    // reset; connected graphs keep their own copy of their source.
    std::lock_guard<std::mutex> hold(State().lock);
    State().sources.clear();
    for (bool &f : State().fail) f = false;
    State().renderCalls.clear();
    State().allowance = 0;
    State().delivered = 0;
    State().overruns = 0;
    State().conversions = 0;
}
