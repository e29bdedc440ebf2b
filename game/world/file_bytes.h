// Bytes a whole file is read into. A new element is left unset rather than zeroed: the read fills
// every byte of a file it accepts, and a file it refuses (short, long, unreadable) is never used,
// so zeroing the buffer first would only write it twice.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <class T> struct UnsetAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U> &) noexcept {}

    // Growing the vector default-initializes: for bytes, nothing is written.
    template <class U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

using FileBytes = std::vector<uint8_t, UnsetAllocator<uint8_t>>;
