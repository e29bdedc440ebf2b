// A media sample over a block of memory of its own: what the stand-in's sources hand the renderer.
// Guard bytes follow the block: a converter inside an uninstrumented library that writes past it
// is caught there (the sanitizers do not see such writes).
#pragma once

#include <algorithm>
#include <vector>

#include "platform/dshow/dshow.h"

class MemorySample : public ComObject<IMediaSample> {
public:
    explicit MemorySample(size_t bytes) : data(bytes + kGuardBytes), bytes_(bytes) {
        std::fill(data.begin() + (ptrdiff_t)bytes_, data.end(), kGuard);
    }
    HRESULT GetPointer(BYTE **buffer) override {
        if (!buffer) return E_POINTER;
        *buffer = data.data();
        return S_OK;
    }
    LONG GetSize() override { return (LONG)bytes_; }
    LONG GetActualDataLength() override { return (LONG)bytes_; }
    // The guard bytes are as they were made (they are made so again).
    bool GuardIntact() {
        const bool intact = std::all_of(data.begin() + (ptrdiff_t)bytes_, data.end(), [](BYTE b) { return b == kGuard; });
        if (!intact) std::fill(data.begin() + (ptrdiff_t)bytes_, data.end(), kGuard);
        return intact;
    }
    std::vector<BYTE> data;

private:
    static constexpr size_t kGuardBytes = 256;
    static constexpr BYTE kGuard = 0xA5;
    size_t bytes_;
};
