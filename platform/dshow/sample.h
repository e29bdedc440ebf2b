// A media sample over a block of memory of its own: what the stand-in's test sources hand the
// renderer.
#pragma once

#include <vector>

#include "platform/dshow/dshow.h"

class MemorySample : public ComObject<IMediaSample> {
public:
    explicit MemorySample(size_t bytes) : data(bytes) {}
    HRESULT GetPointer(BYTE **buffer) override {
        if (!buffer) return E_POINTER;
        *buffer = data.data();
        return S_OK;
    }
    LONG GetSize() override { return (LONG)data.size(); }
    LONG GetActualDataLength() override { return (LONG)data.size(); }
    std::vector<BYTE> data;
};
