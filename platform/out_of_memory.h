// When the host's memory runs out inside a stand-in call: the call answers with its failure value,
// as the platform's own calls do (E_OUTOFMEMORY for the COM-shaped ones), and no exception reaches
// the library, which is written for return values alone.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/windef.h"

// `body`'s result, or `failure` when an allocation inside it fails. What the body made before the
// failure is its own to release (its objects' destructors run as the exception leaves them).
template <class Result, class Body> Result FailedAllocationAs(Result failure, Body &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) { return failure; }
}

// The COM calls' form.
template <class Body> HRESULT OutOfMemoryAsResult(Body &&body) noexcept {
    return FailedAllocationAs<HRESULT>(E_OUTOFMEMORY, static_cast<Body &&>(body));
}

// The allocator of the stand-in's large buffers (pixels, samples): malloc underneath, and
// std::bad_alloc thrown here when it gives nothing. A sanitizer build's operator new ends the
// process when memory runs out instead of throwing; through this allocator both builds fail alike.
template <class T> struct HostAllocator {
    using value_type = T;
    HostAllocator() = default;
    template <class U> HostAllocator(const HostAllocator<U> &) {}
    T *allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        if (void *block = std::malloc(count * sizeof(T))) return static_cast<T *>(block);
        throw std::bad_alloc();
    }
    void deallocate(T *block, size_t) noexcept { std::free(block); }
    template <class U> bool operator==(const HostAllocator<U> &) const { return true; }
    template <class U> bool operator!=(const HostAllocator<U> &) const { return false; }
};
