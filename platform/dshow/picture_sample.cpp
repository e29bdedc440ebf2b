/*
 * Wraps a decoded picture as a reference-counted sample that converts only on demand through the
 * shared converter. GetPointer converts the whole picture to 24-bit rows once, into a buffer
 * followed by guard bytes, and reports whether any guard byte changed. ConvertRows checks the rows
 * and pitch, then hands them to the converter with the sample's serial.
 */
#include "platform/dshow/picture_sample.h"

#include <algorithm>

#include "platform/dshow/av_library.h"
#include "platform/dshow/graph_registry.h"
#include "platform/dshow/picture_convert.h"
#include "platform/out_of_memory.h"

namespace {

// Bytes after the picture's rows, all set to kGuard before converting, so a write past the rows
// shows up as a changed byte.
constexpr size_t kGuardBytes = 256;
constexpr BYTE kGuard = 0xA5;

}  // namespace

PictureSample::PictureSample(AVFrame *picture, std::shared_ptr<PictureConverter> converter, int stride, uint64_t serial)
    : picture_(picture), converter_(std::move(converter)), stride_(stride), serial_(serial),
      bytes_((size_t)stride * (size_t)converter_->Height()) {}

PictureSample::~PictureSample() { g_av.av_frame_free(&picture_); }

HRESULT PictureSample::QueryInterface(REFIID iid, void **out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IMediaPicture)) *out = static_cast<IMediaPicture *>(this);
    else if (IsEqualGUID(iid, kIID_IUnknown)) *out = static_cast<IMediaSample *>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG PictureSample::AddRef() { return ++refs_; }

ULONG PictureSample::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT PictureSample::GetPointer(BYTE **buffer) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        if (!buffer) return E_POINTER;
        // call_once makes concurrent first readers wait for a single conversion; every later call
        // returns the same buffer.
        std::call_once(converted_, [this] {
            data_.assign(bytes_ + kGuardBytes, kGuard);
            converter_->Convert(picture_, data_.data(), stride_);
            NotePlaybackConversion(
                !std::all_of(data_.begin() + (ptrdiff_t)bytes_, data_.end(), [](BYTE b) { return b == kGuard; }));
        });
        *buffer = data_.data();
        return S_OK;
    });
}

LONG PictureSample::GetSize() { return (LONG)bytes_; }
LONG PictureSample::GetActualDataLength() { return (LONG)bytes_; }

HRESULT PictureSample::ConvertRows(LONG first, LONG count, BYTE *bits, LONG pitch) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        if (!bits) return E_POINTER;
        // For a 480-row picture, first 470 with count 20 reaches row 490 and is rejected.
        if (first < 0 || count <= 0 || first + count > converter_->Height() || pitch < converter_->Width() * 4)
            return E_INVALIDARG;
        converter_->ConvertRows(picture_, serial_, (int)first, (int)count, bits, (int)pitch);
        return S_OK;
    });
}
