/*
 * Encodes data as an LZBLOCK: a head holding the input size, a 4-byte stored-size slot left 0, and
 * the escape byte, then literals and escaped match tokens. EncodeLzStream pulls input through a
 * Window that keeps up to 16 MiB behind the position plus a piece ahead. It matches greedily
 * against a table of the last position seen for each hashed 4-byte group, and passes output
 * through Tokens in 64 KiB pieces. EncodeLzBlock runs the stream over memory and fills the stored
 * size itself.
 */
#include "tools/lz/lz_encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The extension byte carries (length - 4) >> 5 up to 255, so 255 * 32 + 31 + 4 = 8195 is the
// longest match.
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 8195;
// Three distance bytes hold distance - 1 up to 0xFFFFFF, so a match reaches back at most 2^24
// bytes.
constexpr size_t kMaxDistance = size_t{1} << 24;
constexpr int kHashBits = 16;
// Bytes read at a time once the window is full; the buffer holds the window behind the position
// and a piece ahead of it.
constexpr size_t kPiece = size_t{1} << 24;
constexpr size_t kOutPiece = size_t{1} << 16;

// Loads the 4 bytes in host order and keeps the top kHashBits bits of a multiplicative hash as the
// table index.
uint32_t Hash4(const uint8_t *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// distance - 1 fits one byte up to distance 0x100 and two up to 0x10000.
size_t FormBytes(size_t distance) { return distance <= 0x100 ? 1 : distance <= 0x10000 ? 2 : 3; }

// Escape byte, token byte, the extension byte when length - 4 exceeds 31, and the distance bytes:
// length 40 at distance 300 costs 2 + 1 + 2 = 5.
size_t MatchCost(size_t length, size_t distance) { return 2 + (length > 35 ? 1 : 0) + FormBytes(distance); }

// The input seen through a buffer that slides: bytes [base, end) of the data are in memory.
class Window {
public:
    Window(uint64_t size, const LzRead &read)
        : size_(size), read_(read), buffer_((size_t)std::min<uint64_t>(size, kMaxDistance + kMaxMatch + kPiece)) {}

    // Makes the bytes from pos to min(pos + ahead, size) readable; keeps the window behind pos.
    void Reach(uint64_t pos, size_t ahead) {
        uint64_t want = std::min<uint64_t>(size_, pos + ahead);
        if (end_ >= want) return;
        // Only bytes within kMaxDistance behind pos can still be a match source, so everything
        // before keep is slid out of the buffer.
        uint64_t keep = pos > kMaxDistance ? pos - kMaxDistance : 0;
        if (keep > base_) {
            memmove(buffer_.data(), buffer_.data() + (keep - base_), (size_t)(end_ - keep));
            base_ = keep;
        }
        // read may return fewer bytes than asked, so it is called until the buffer is full or the
        // input is exhausted.
        while (end_ < size_ && end_ - base_ < buffer_.size()) {
            size_t room = (size_t)std::min<uint64_t>(buffer_.size() - (end_ - base_), size_ - end_);
            size_t got = read_(buffer_.data() + (end_ - base_), room);
            if (got == 0) throw std::runtime_error("the data ended before its size");
            end_ += got;
        }
    }
    // pos must lie in [base_, end_), which Reach guarantees for the current position and any
    // accepted candidate.
    const uint8_t *At(uint64_t pos) const { return buffer_.data() + (pos - base_); }

private:
    uint64_t size_, base_ = 0, end_ = 0;
    const LzRead &read_;
    std::vector<uint8_t> buffer_;
};

// Collects tokens and hands them on a piece at a time.
class Tokens {
public:
    explicit Tokens(const LzWrite &write) : write_(write) { piece_.reserve(kOutPiece + 16); }
    void Put(uint8_t b) { piece_.push_back(b); }
    // After each token: hands the piece on when full.
    void Flush(bool all) {
        // The reserve of 16 extra bytes covers the at most 6 bytes a token adds past kOutPiece
        // before this check.
        if (piece_.empty() || (!all && piece_.size() < kOutPiece)) return;
        write_(piece_.data(), piece_.size());
        written_ += piece_.size();
        piece_.clear();
    }
    uint64_t Size() const { return written_ + piece_.size(); }

private:
    const LzWrite &write_;
    std::vector<uint8_t> piece_;
    uint64_t written_ = 0;
};

}  // namespace

uint8_t LeastFrequentByte(const uint64_t counts[256]) {
    // Ties keep the lowest byte value, since only a strictly smaller count replaces the choice.
    int escape = 0;
    for (int b = 1; b < 256; b++)
        if (counts[b] < counts[escape]) escape = b;
    return static_cast<uint8_t>(escape);
}

uint64_t EncodeLzStream(uint64_t size, uint8_t esc, const LzRead &read, const LzWrite &write, uint64_t giveUpAt) {
    if (size > 0x7FFFFFFFu) throw std::length_error("LZBLOCK input above 2 GiB");
    Window in(size, read);
    Tokens out(write);
    for (int i = 0; i < 4; i++) out.Put(static_cast<uint8_t>(size >> (8 * i)));
    for (int i = 0; i < 4; i++) out.Put(0);
    out.Put(esc);

    std::vector<int64_t> table(size_t{1} << kHashBits, -1);
    uint64_t pos = 0;
    while (pos < size) {
        // Checked per token, so the output may pass giveUpAt by one token; the caller discards it.
        if (out.Size() >= giveUpAt) return giveUpAt;
        in.Reach(pos, kMaxMatch + kMinMatch);
        const uint8_t *here = in.At(pos);
        size_t length = 0, distance = 0;
        if (pos + kMinMatch <= size) {
            uint32_t h = Hash4(here);
            int64_t candidate = table[h];
            // Only the latest position per hash is kept; a collision is caught by the byte
            // comparison below.
            table[h] = static_cast<int64_t>(pos);
            if (candidate >= 0 && pos - static_cast<uint64_t>(candidate) <= kMaxDistance) {
                const uint8_t *from = in.At(static_cast<uint64_t>(candidate));
                size_t limit = (size_t)std::min<uint64_t>(size - pos, kMaxMatch);
                size_t n = 0;
                while (n < limit && from[n] == here[n]) n++;
                // A match is taken only when its length beats its token cost, e.g. length 5 at
                // distance 300 costs 4 and is kept.
                if (n >= kMinMatch && n > MatchCost(n, pos - static_cast<uint64_t>(candidate))) {
                    length = n;
                    distance = (size_t)(pos - static_cast<uint64_t>(candidate));
                }
            }
        }
        if (length == 0) {
            out.Put(*here);
            // A literal equal to the escape is doubled so it cannot start a match token.
            if (*here == esc) out.Put(esc);
            pos++;
            out.Flush(false);
            continue;
        }
        const size_t bits = length - 4;
        const size_t form = FormBytes(distance) - 1;
        const bool extended = bits > 31;
        // Bits 3-7 hold the low 5 bits of length - 4, bit 2 flags the extension byte, bits 0-1 the
        // distance form; at most 254, so adding one below never overflows and keeps the token byte
        // off the escape. Length 40, distance 300 gives k = 37.
        const unsigned k = static_cast<unsigned>(((bits & 31) << 3) | (extended ? 4u : 0u) | form);
        out.Put(esc);
        out.Put(static_cast<uint8_t>(k >= esc ? k + 1 : k));
        if (extended) out.Put(static_cast<uint8_t>(bits >> 5));
        const size_t v = distance - 1;
        for (size_t i = 0; i <= form; i++) out.Put(static_cast<uint8_t>(v >> (8 * i)));
        // Seed the hash inside the match sparsely; a long run needs no more.
        for (uint64_t i = pos + 1; i < pos + length && i + kMinMatch <= size && i < pos + 64; i++)
            table[Hash4(in.At(i))] = static_cast<int64_t>(i);
        pos += length;
        out.Flush(false);
    }
    if (out.Size() >= giveUpAt) return giveUpAt;
    // The stored size is written into a 4-byte field.
    if (out.Size() > 0xFFFFFFFFu) throw std::length_error("LZBLOCK above 4 GiB");
    uint64_t stored = out.Size();
    out.Flush(true);
    return stored;
}

std::vector<uint8_t> EncodeLzBlock(const void *data, size_t size, int escape) {
    if (size > 0x7FFFFFFFu) throw std::length_error("LZBLOCK input above 2 GiB");
    const uint8_t *src = static_cast<const uint8_t *>(data);
    if (escape < 0 || escape > 255) {
        uint64_t counts[256] = {};
        for (size_t i = 0; i < size; i++) counts[src[i]]++;
        escape = LeastFrequentByte(counts);
    }
    std::vector<uint8_t> block;
    block.reserve(size / 2 + 16);
    size_t taken = 0;
    uint64_t stored = EncodeLzStream(
        size, static_cast<uint8_t>(escape),
        [&](uint8_t *buffer, size_t n) {
            n = std::min(n, size - taken);
            memcpy(buffer, src + taken, n);
            taken += n;
            return n;
        },
        [&](const uint8_t *bytes, size_t n) { block.insert(block.end(), bytes, bytes + n); });
    // The stream leaves bytes 4-7 zero; here the finished size goes in.
    for (int i = 0; i < 4; i++) block[4 + i] = static_cast<uint8_t>(stored >> (8 * i));
    return block;
}
