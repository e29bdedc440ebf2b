#include "library/movie/movie_renderer.h"

#include <cstring>
#include <new>

#include "library/base/memory.h"

namespace {

// {71771540-2017-11CF-AE26-0020AFD79767}
const CLSID kRendererClass = {0x71771540, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

// Frame sides a media type may ask for.
constexpr int32_t kMaxSide = 16384;

const VIDEOINFOHEADER *VideoInfo(const CMediaType *type) {
    if (!type->Format() || type->FormatLength() < sizeof(VIDEOINFOHEADER)) return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER *>(type->Format());
}

// A sample's rows into a top-down frame: bottom-up, source row i lands in row height - 1 - i;
// top-down, one copy of the whole frame.
void CopyFrame(uint8_t *to, const uint8_t *from, int32_t rows, int32_t rowBytes, int32_t flip) {
    if (flip) {
        for (int32_t i = 0; i < rows; i++)
            memcpy(to + (size_t)(rows - 1 - i) * rowBytes, from + (size_t)i * rowBytes, (size_t)rowBytes);
    } else {
        memcpy(to, from, (size_t)rowBytes * (size_t)rows);
    }
}

}  // namespace

void *MovieRenderer::operator new(size_t bytes) {
    void *block = MEM_ALLOC(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void MovieRenderer::operator delete(void *block) { MEM_FREE(block); }

MovieRenderer::MovieRenderer(LPUNKNOWN outer, HRESULT *result)
    : CBaseVideoRenderer(kRendererClass, "MovieRenderer", outer, result) {}

MovieRenderer::~MovieRenderer() { FreeBuffers(); }

void MovieRenderer::Drop(FRAMESLOT &slot) {
    if (slot.picture) slot.picture->Release();
    if (slot.sample) slot.sample->Release();
    slot.picture = nullptr;
    slot.sample = nullptr;
}

void MovieRenderer::FreeBuffers() {
    for (FRAMESLOT *slot : {&back_, &ready_, &front_}) {
        Drop(*slot);
        MEM_FREE(slot->pixels);
        *slot = FRAMESLOT{};
    }
}

HRESULT MovieRenderer::CheckMediaType(const CMediaType *type) {
    if (!type) return E_POINTER;
    if (*type->FormatType() != FORMAT_VideoInfo) return E_INVALIDARG;
    if (*type->Type() != MEDIATYPE_Video) return E_FAIL;
    if (*type->Subtype() != MEDIASUBTYPE_RGB24) return E_FAIL;
    // A format block too short to be one, or a size no frame can have, is refused too.
    const VIDEOINFOHEADER *info = VideoInfo(type);
    if (!info) return E_INVALIDARG;
    const LONG w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
    if (w <= 0 || w > kMaxSide || h == 0 || h < -kMaxSide || h > kMaxSide) return E_FAIL;
    return S_OK;
}

HRESULT MovieRenderer::SetMediaType(const CMediaType *type) {
    const VIDEOINFOHEADER *info = type ? VideoInfo(type) : nullptr;
    std::lock_guard<std::mutex> hold(lock_);
    FreeBuffers();
    frameReady = 0;
    width = height = stride = 0;
    if (!info) return 0;
    width = info->bmiHeader.biWidth;
    bottomUp = info->bmiHeader.biHeight < 0 ? 0 : 1;
    height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    stride = (width * 3 + 3) & ~3;
    const size_t bytes = (size_t)stride * (size_t)height;
    for (FRAMESLOT *slot : {&back_, &ready_, &front_}) slot->pixels = (uint8_t *)MEM_ALLOC(bytes);
    if (!back_.pixels || !ready_.pixels || !front_.pixels) FreeBuffers();  // no buffer: samples are dropped
    return 0;
}

HRESULT MovieRenderer::DoRenderSample(IMediaSample *sample) {
    if (!sample) return E_POINTER;
    uint8_t *back;
    int32_t rows, rowBytes, flip;
    {
        std::lock_guard<std::mutex> hold(lock_);
        back = back_.pixels;
        rows = height;
        rowBytes = stride;
        flip = bottomUp;
    }
    if (!back) return S_OK;
    // A sample shorter than a frame is dropped; a longer one is read no further than a frame.
    const size_t frameBytes = (size_t)rowBytes * (size_t)rows;
    const LONG length = sample->GetActualDataLength();
    if (length < 0 || (size_t)length < frameBytes) return S_OK;
    IMediaPicture *picture = nullptr;
    if (FAILED(sample->QueryInterface(IID_IMediaPicture, (void **)&picture))) picture = nullptr;
    if (picture) {
        sample->AddRef();
        back_.sample = sample;
        back_.picture = picture;
        back_.copied = 0;
    } else {
        BYTE *data = nullptr;
        if (FAILED(sample->GetPointer(&data)) || !data) return S_OK;
        CopyFrame(back, data, rows, rowBytes, flip);
        back_.copied = 1;
    }
    back_.filled = 1;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The type changed meanwhile: this frame is of the old one. Else it becomes the ready one.
        if (back_.pixels == back) {
            std::swap(back_, ready_);
            frameReady = 1;
        }
    }
    // What comes back (a frame the movie layer never took, or one it is done with) lets its sample go.
    Drop(back_);
    back_.filled = 0;
    return S_OK;
}

bool MovieRenderer::TakeFrame() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!frameReady || !front_.pixels) return false;
    std::swap(ready_, front_);
    frameReady = 0;
    return true;
}

const uint8_t *MovieRenderer::FrameBytes() {
    if (!front_.filled || !front_.pixels) return nullptr;
    if (!front_.copied && front_.sample) {
        BYTE *data = nullptr;
        if (SUCCEEDED(front_.sample->GetPointer(&data)) && data)
            CopyFrame(front_.pixels, data, height, stride, bottomUp);
        front_.copied = 1;
    }
    return front_.pixels;
}

IMediaPicture *MovieRenderer::FramePicture() const { return front_.filled ? front_.picture : nullptr; }

MovieRenderer *CreateMovieRenderer(LPUNKNOWN outer, HRESULT *result) {
    if (result) *result = S_OK;
    try {
        return new MovieRenderer(outer, result);
    } catch (const std::bad_alloc &) {
        if (result) *result = E_OUTOFMEMORY;
        return nullptr;
    }
}
