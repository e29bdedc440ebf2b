// Memory pages written ahead of need and moved under a texture's texel copy where a draw first
// decodes its rows: a fresh page costs the kernel a trap and a clear at its first write, a
// microsecond or more each, and the frame that first draws an area's pictures would otherwise
// pay that for every page of rows it decodes. The reserve is filled a little at each present (a
// start that presents once takes next to nothing).
#include "platform/d3d9/internal.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace d3d9 {

namespace {

size_t PageBytes() {
    static const size_t bytes = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? (size_t)n : (size_t)4096;
    }();
    return bytes;
}

}  // namespace

PageReserve::~PageReserve() {
    for (const Run &run : runs_) munmap(run.at, run.pages * PageBytes());
}

size_t PageReserve::Cover(void *begin, void *end) {
    const size_t page = PageBytes();
    uintptr_t from = ((uintptr_t)begin + page - 1) & ~(uintptr_t)(page - 1);
    const uintptr_t to = (uintptr_t)end & ~(uintptr_t)(page - 1);
    size_t moved = 0;
    // A move costs a system call and a flush of the pages' old addresses, about what a dozen
    // faults do: fewer pages fault as they come.
    if (from >= to || (size_t)(to - from) / page < kMinPages) return 0;
    while (from < to && !runs_.empty()) {
        Run &run = runs_.back();
        const size_t pages = std::min(run.pages, (size_t)(to - from) / page);
        uint8_t *source = run.at + (run.pages - pages) * page;
        // The pages at `from` were never written: the ones moved there take their place.
        if (mremap(source, pages * page, pages * page, MREMAP_MAYMOVE | MREMAP_FIXED, (void *)from) == MAP_FAILED)
            break;
        run.pages -= pages;
        held_ -= pages;
        moved += pages;
        from += pages * page;
        if (run.pages == 0) runs_.pop_back();
    }
    return moved;
}

void PageReserve::Refill(size_t pages) {
    pages = std::min(pages, kPages - std::min(held_, kPages));
    if (pages == 0) return;
    const size_t page = PageBytes();
    void *at = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return;
    // Every page written now: by the kernel where it can, else a byte each.
    if (madvise(at, pages * page, MADV_POPULATE_WRITE) != 0)
        for (size_t i = 0; i < pages; ++i) static_cast<volatile uint8_t *>(at)[i * page] = 0;
    runs_.push_back(Run{static_cast<uint8_t *>(at), pages});
    held_ += pages;
}

}  // namespace d3d9
