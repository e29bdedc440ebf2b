// Copies made late: a render target or plain surface that a same-size copy covers whole reads its
// lender's pixels in place until one of the two is written. The screen capture's temporary
// surfaces (screen -> render target -> system memory -> lock) then copy nothing.
#include "platform/d3d9/internal.h"

#include <algorithm>

namespace d3d9 {

bool Image::CanLend() const {
    if (depth || blockBytes || IsVideoFormat(format) || locked || clearPending) return false;
    // A lock that reads memory this image no longer shares with anyone cannot be followed.
    if (view && !lender) return false;
    return !lender || !lender->locked;
}

void Image::Borrow(Image &from, int x, int y) {
    Detach();
    // What this image held goes to those who read it, before it reads anything else.
    ReleaseBorrowers();
    clearPending = false;
    Image *owner = from.lender ? from.lender : &from;
    // Listed first: memory that runs out here leaves this image reading its own pixels.
    owner->borrowers.push_back(this);
    view = from.Row(y) + (size_t)x * bytes;
    viewPitch = from.RowPitch();
    lender = owner;
    ++version;
}

void Image::Detach() {
    if (lender) {
        auto &list = lender->borrowers;
        list.erase(std::find(list.begin(), list.end(), this));
        lender = nullptr;
    }
    view = nullptr;
    held.reset();
}

void Image::Materialise() {
    if (!view) return;
    const uint8_t *from = view;
    const int fromPitch = viewPitch;
    // Held memory must outlive the copy out of it.
    const std::shared_ptr<PixelBytes> keep = std::move(held);
    Detach();
    const size_t used = (size_t)width * bytes;
    for (int y = 0; y < height; ++y) {
        uint8_t *to = bits.data() + (size_t)y * pitch;
        memcpy(to, from + (ptrdiff_t)y * fromPitch, used);
        // The rows' padding, which a lock shows, reads as zeros as on a surface written whole.
        std::memset(to + used, 0, (size_t)pitch - used);
    }
    NoteCopiedBytes(used * (size_t)height);
}

void Image::ReleaseBorrowers() {
    if (borrowers.empty()) return;
    // A borrower whose lock points into this memory keeps it, and this image goes on in a copy,
    // made before anything changes: memory that runs out leaves every image as it was.
    std::shared_ptr<PixelBytes> old;
    if (std::any_of(borrowers.begin(), borrowers.end(), [](const Image *b) { return b->readThrough; })) {
        PixelBytes copy(bits.size());
        memcpy(copy.data(), bits.data(), bits.size());
        old = std::make_shared<PixelBytes>();
        old->swap(bits);
        bits.swap(copy);
    }
    std::vector<Image *> list;
    list.swap(borrowers);
    for (Image *b : list) {
        b->lender = nullptr;
        if (b->readThrough) b->held = old;
        else b->Materialise();
    }
}

void Image::LockForReading() {
    // The lender's lock would read the same memory: the copy is made now.
    if (view && lender && lender->locked) Materialise();
    readThrough = view != nullptr;
    // A borrower's lock reads this memory: this lock takes memory of its own, so that a later
    // write here shows through it and not through the borrower's.
    for (Image *b : borrowers)
        if (b->readThrough) {
            ReleaseBorrowers();
            break;
        }
}

void Image::UnlockAfterReading() {
    readThrough = false;
    // Memory the lender left behind serves no one after this lock.
    if (view && !lender) Materialise();
}

void Image::Unshare() {
    Detach();
    ReleaseBorrowers();
    readThrough = false;
}

}  // namespace d3d9
