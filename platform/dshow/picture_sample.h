// A movie file's video sample: the decoder's picture, handed to the renderer unconverted. It is
// converted to the connected 24-bit type when the renderer first reads the sample's bytes, or rows
// of it straight into the renderer's 32-bit pixels (IMediaPicture). The sample owns the picture and
// shares the playback's converter, so it may outlive the graph in the renderer's hands.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow/dshow.h"

struct AVFrame;
class PictureConverter;

class PictureSample : public IMediaSample, public IMediaPicture {
public:
    // Takes the picture; `stride` is the connected type's row length in bytes; `serial` tells it
    // from the playback's other pictures (from 1).
    PictureSample(AVFrame *picture, std::shared_ptr<PictureConverter> converter, int stride, uint64_t serial);

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetPointer(BYTE **buffer) override;
    LONG GetSize() override;
    LONG GetActualDataLength() override;
    HRESULT ConvertRows(LONG first, LONG count, BYTE *bits, LONG pitch) override;

private:
    ~PictureSample();

    std::atomic<ULONG> refs_{1};
    AVFrame *picture_;
    std::shared_ptr<PictureConverter> converter_;
    int stride_;
    uint64_t serial_;
    size_t bytes_;
    // The 24-bit rows, made at the first read, with guard bytes after them: a converter inside an
    // uninstrumented library that writes past them is caught there (the sanitizers do not see such
    // writes).
    std::once_flag converted_;
    std::vector<BYTE> data_;
};
