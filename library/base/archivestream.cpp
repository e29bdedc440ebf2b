// Reading one archive entry: stored entries straight from the archive, packed ones decoded whole.
#include "library/base/archive.h"

#include "library/base/archiveread.h"
#include "library/base/lz.h"
#include "library/base/memory.h"

#include <cstring>

// Entry offsets count from the head's data start; the sum is taken in 64 bits.
static uint64_t EntryStart(const ENTRYSTREAM *stream) {
    return (uint64_t)stream->archive->head.dataOffset + stream->entry.dataOffset;
}

static bool IsPacked(const ENTRYSTREAM *stream) {
    // Archives before version 2 hold only stored entries; in later ones ARCHIVE_STORED marks an
    // entry kept unpacked.
    return stream->archive->head.version >= 2 && stream->entry.packedSize != ARCHIVE_STORED;
}

// The entry's bytes must lie inside the archive, and its size must fit the int positions.
static bool EntryIsSound(const ENTRYSTREAM *stream) {
    uint64_t start = EntryStart(stream);
    uint64_t size = stream->archive->imageSize;
    uint64_t stored = IsPacked(stream) ? stream->entry.packedSize : stream->entry.size;
    // Positions are int32_t, so larger entries are refused.
    if (stream->entry.size > 0x7FFFFFFFu) return false;
    if (IsPacked(stream) && stored < LZBLOCK_HEAD_BYTES) return false;
    // start <= size is tested first so size - start cannot wrap. For example, image 1000, start
    // 900, stored 200: 200 > 100 is refused.
    return start <= size && stored <= size - start;
}

// Decodes a packed block into a new buffer of exactly the entry's size; on -1 *damaged tells a
// block that does not decode from memory that ran short.
static int DecodeEntry(ENTRYSTREAM *stream, const uint8_t *block, int *damaged) {
    uint32_t size = stream->entry.size;
    *damaged = 1;
    // A first pass with no destination gives the decoded length, which must equal the entry's size
    // exactly or the block counts as damaged.
    if (DecodeLzBlock(block, stream->entry.packedSize, nullptr, 0) != (int32_t)size) return -1;
    // A zero-size entry still gets a one-byte buffer, so decoded stays non-null and marks the
    // entry as decoded.
    uint8_t *decoded = (uint8_t *)AllocMemBlock(size > 0 ? size : 1, __FILE__, __LINE__);
    if (decoded == nullptr) {
        *damaged = 0;
        return -1;
    }
    if (DecodeLzBlock(block, stream->entry.packedSize, decoded, size) != (int32_t)size) {
        FreeMemBlock(decoded);
        return -1;
    }
    stream->decoded = decoded;
    *damaged = 0;
    return 0;
}

static void FreeBuffers(ENTRYSTREAM *stream) {
    if (stream->decoded != nullptr) FreeMemBlock(stream->decoded);
    if (stream->packedBuffer != nullptr) FreeMemBlock(stream->packedBuffer);
    stream->decoded = stream->packedBuffer = nullptr;
}

// Zeroing leaves archive null, so a later CloseArchiveStream does not wait on the stream.
static int FailStream(ENTRYSTREAM *stream, int *damaged, int isDamaged) {
    FreeBuffers(stream);
    memset(stream, 0, sizeof *stream);
    *damaged = isDamaged;
    return -1;
}

// 0 on success. On -1, *damaged is 1 when the entry's bytes do not hold together or do not decode,
// and 0 when the entry is not found or memory runs short. A stored entry opens with no buffer. A
// packed one is decoded from the memory image, read now, or read asynchronously and decoded later
// by PollArchiveStream.
int OpenArchiveStreamTellingDamage(ENTRYSTREAM *stream, ARCHIVEREC *rec, const char *path, int async, int *damaged) {
    *damaged = 0;
    memset(stream, 0, sizeof *stream);
    if (FindArchiveEntry(rec, path, &stream->entry) != 0) return -1;
    stream->archive = rec;
    stream->async = async != 0;
    if (!EntryIsSound(stream)) return FailStream(stream, damaged, 1);
    if (!IsPacked(stream)) return 0;

    uint64_t start = EntryStart(stream);
    if (rec->memoryImage) {
        int bad;
        if (DecodeEntry(stream, rec->image + start, &bad) != 0) return FailStream(stream, damaged, bad);
        return 0;
    }
    stream->packedBuffer = (uint8_t *)AllocMemBlock(stream->entry.packedSize, __FILE__, __LINE__);
    if (stream->packedBuffer == nullptr) return FailStream(stream, damaged, 0);
    if (stream->async) {
        if (DiskFileSeek(rec->file, (int)start, 0) != 0 ||
            (uint32_t)DiskFileRead(stream->packedBuffer, 1, stream->entry.packedSize, rec->file) !=
                stream->entry.packedSize)
            return FailStream(stream, damaged, 1);
        // pending 1 marks a whole packed block in flight, and 2 marks a stored read; readPosition
        // keeps the archive position its key index depends on.
        stream->pending = 1;
        stream->readPosition = start;
        return 0;
    }
    // A failed read counts as damage, because bad starts at 1.
    int bad = 1;
    int result = ReadArchiveData((int64_t)start, rec->file, stream->packedBuffer, stream->entry.packedSize, rec->key);
    if (result == 0) result = DecodeEntry(stream, stream->packedBuffer, &bad);
    FreeMemBlock(stream->packedBuffer);
    stream->packedBuffer = nullptr;
    if (result != 0) return FailStream(stream, damaged, bad);
    return 0;
}

int OpenArchiveStream(ENTRYSTREAM *stream, ARCHIVEREC *rec, const char *path, int async) {
    int damaged;
    return OpenArchiveStreamTellingDamage(stream, rec, path, async, &damaged);
}

// 1 when nothing is pending or the pending read has just been finished, 0 while the file is still
// busy. A finished read is unscrambled here.
int PollArchiveStream(ENTRYSTREAM *stream) {
    if (!stream->async || stream->pending == 0) return 1;
    DISKFILE *file = stream->archive->file;
    if (!DiskFileIsIdle(file)) return 0;
    // The file is shared by every stream of the archive, so its last read count may be another
    // stream's: a short read is told by the zeros the file leaves for what it could not read.
    if (stream->pending == 1) {
        XorArchiveData(stream->entry.packedSize, stream->packedBuffer, stream->readPosition, stream->archive->key);
        int damaged;
        // failed becomes 1 for damage and 2 for short memory. Either way ReadArchiveStream then
        // gives no bytes.
        if (DecodeEntry(stream, stream->packedBuffer, &damaged) != 0) stream->failed = damaged ? 1 : 2;
        FreeMemBlock(stream->packedBuffer);
        stream->packedBuffer = nullptr;
    } else {
        XorArchiveData(stream->pendingSize, stream->pendingDest, stream->readPosition, stream->archive->key);
    }
    stream->pending = 0;
    return 1;
}

static void WaitArchiveStream(ENTRYSTREAM *stream) {
    while (PollArchiveStream(stream) == 0) Sleep(1);
}

// Copies from the decoded buffer, the memory image or the file. Once nothing is left, or the
// stream failed, endFlag is set and 0 is returned.
size_t ReadArchiveStream(ENTRYSTREAM *stream, void *dest, size_t count) {
    WaitArchiveStream(stream);
    if (stream->endFlag) return 0;
    uint32_t remaining = stream->failed ? 0 : stream->entry.size - (uint32_t)stream->position;
    if (remaining == 0) {
        stream->endFlag = 1;
        return 0;
    }
    // For example, size 100, position 90, count 64 gives n = 10.
    uint32_t n = count < remaining ? (uint32_t)count : remaining;
    ARCHIVEREC *rec = stream->archive;
    if (stream->decoded != nullptr) {
        memcpy(dest, stream->decoded + stream->position, n);
    } else if (rec->memoryImage) {
        memcpy(dest, rec->image + EntryStart(stream) + stream->position, n);
    } else {
        uint64_t at = EntryStart(stream) + (uint32_t)stream->position;
        // The disk file is shared by every stream of the archive, so its position is checked and
        // seeks only when another read moved it.
        if ((uint64_t)DiskFileTell(rec->file) != at && DiskFileSeek(rec->file, (int)at, 0) != 0) return 0;
        if (stream->async) {
            // The count is returned before the bytes arrive. dest stays scrambled until the next
            // call on the stream waits, and must stay valid until then.
            if ((uint32_t)DiskFileRead(dest, 1, n, rec->file) != n) return 0;
            stream->pending = 2;
            stream->readPosition = at;
            stream->pendingDest = dest;
            stream->pendingSize = n;
        } else if (ReadArchiveData(-1, rec->file, dest, n, rec->key) != 0) {
            return 0;
        }
    }
    // Position moves only after a successful read; a failure returns 0 and leaves it.
    stream->position += (int32_t)n;
    stream->endFlag = 0;
    return n;
}

// origin 0 counts from the start, 1 from the position, 2 from the end. The target is clamped to
// 0..size: at 90 of 100, +50 from 1 gives 100. Always 0.
int SeekArchiveStream(ENTRYSTREAM *stream, int offset, int origin) {
    WaitArchiveStream(stream);
    int64_t target = offset;
    if (origin == 1) target += stream->position;
    else if (origin == 2) target += stream->entry.size;
    if (target < 0) target = 0;
    if (target > stream->entry.size) target = stream->entry.size;
    stream->position = (int32_t)target;
    stream->endFlag = 0;
    return 0;
}

int TellArchiveStream(ENTRYSTREAM *stream) {
    WaitArchiveStream(stream);
    return stream->position;
}

int EofArchiveStream(ENTRYSTREAM *stream) {
    WaitArchiveStream(stream);
    return stream->endFlag ? -1 : 0;
}

int CloseArchiveStream(ENTRYSTREAM *stream) {
    // A pending read is finished before its buffers are freed.
    if (stream->archive != nullptr) WaitArchiveStream(stream);
    FreeBuffers(stream);
    memset(stream, 0, sizeof *stream);
    return 0;
}
