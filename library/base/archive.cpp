// Opening and closing KLA archives, names, folders and entry lookup.
#include "library/base/archive.h"

#include "library/base/archiveread.h"
#include "library/base/memory.h"
#include "library/base/pathchar.h"

#include <cstring>

// ---- checked records -------------------------------------------------------------

static uint32_t EntryStride(const ARCHIVEREC *rec) {
    // Records from versions below 2 use the shorter V1 entry size. Every walk over the file table
    // steps by this stride.
    return rec->head.version < 2 ? ARCHIVE_ENTRY_SIZE_V1 : ARCHIVE_ENTRY_SIZE;
}

bool ArchiveBlockHas(const ARCHIVEREC *rec, uint64_t offset, uint64_t length) {
    uint64_t size = rec->head.headerBlockSize;
    // The test is written so that nothing wraps around: offset is compared first, so size - offset
    // cannot underflow. With a 100-byte block, offset 96 and length 4 pass, but length 5 fails.
    return offset <= size && length <= size - offset;
}

bool ReadArchiveDirRecord(const ARCHIVEREC *rec, uint32_t dirOffset, ARCHIVEDIR *out) {
    // The sum is taken in 64 bits, so that a large table offset plus a large folder offset cannot
    // wrap into a range inside the block.
    uint64_t at = (uint64_t)rec->head.dirTableOffset + dirOffset;
    if (!ArchiveBlockHas(rec, at, ARCHIVE_DIR_SIZE)) return false;
    memcpy(out, rec->headerBlock + at, ARCHIVE_DIR_SIZE);
    // The folder's entries must lie in the block, so that walking them stays inside it.
    uint64_t first = (uint64_t)rec->head.fileTableOffset + out->firstEntry;
    return ArchiveBlockHas(rec, first, (uint64_t)out->entryCount * EntryStride(rec));
}

bool ReadArchiveEntryAt(const ARCHIVEREC *rec, const ARCHIVEDIR *dir, uint32_t index, ARCHIVEENTRY *out) {
    if (index >= dir->entryCount) return false;
    uint32_t stride = EntryStride(rec);
    // The stride is applied in 64 bits, so a large index cannot wrap into a valid-looking offset.
    uint64_t at = (uint64_t)rec->head.fileTableOffset + dir->firstEntry + (uint64_t)index * stride;
    if (!ArchiveBlockHas(rec, at, stride)) return false;
    // A V1 record is shorter than ARCHIVEENTRY. The memset leaves the fields it lacks at zero, and
    // the next line marks its data as stored.
    memset(out, 0, sizeof *out);
    memcpy(out, rec->headerBlock + at, stride);
    if (rec->head.version < 2) out->packedSize = ARCHIVE_STORED;
    return true;
}

// A name record is a little-endian count of 4-byte words, a little-endian byte sum, then that many
// words of packed name. The whole record is checked against the block before any pointer to it is
// returned.
const uint8_t *ArchiveNameRecord(const ARCHIVEREC *rec, const ARCHIVEENTRY *entry, uint16_t *words, uint16_t *sum) {
    uint64_t at = entry->nameOffset;
    if (!ArchiveBlockHas(rec, at, 4)) return nullptr;
    const uint8_t *p = rec->headerBlock + at;
    *words = (uint16_t)(p[0] | p[1] << 8);
    *sum = (uint16_t)(p[2] | p[3] << 8);
    if (!ArchiveBlockHas(rec, at + 4, (uint64_t)*words * 4)) return nullptr;
    return p;
}

const char *ArchiveEntryPackedName(const ARCHIVEREC *rec, const ARCHIVEENTRY *entry, uint32_t *length) {
    uint16_t words, sum;
    const uint8_t *p = ArchiveNameRecord(rec, entry, &words, &sum);
    if (p == nullptr || words == 0) return nullptr;
    // The packed name always ends in at least one zero byte.
    const char *name = (const char *)p + 4;
    // This requires the padding's zero byte to be present, so strlen stops inside the record.
    if (name[words * 4 - 1] != '\0') return nullptr;
    *length = (uint32_t)strlen(name);
    return name;
}

const char *ArchiveEntryName(const ARCHIVEREC *rec, const ARCHIVEENTRY *entry) {
    uint16_t words, sum;
    const uint8_t *p = ArchiveNameRecord(rec, entry, &words, &sum);
    if (p == nullptr) return nullptr;
    // The plain name starts after the packed words. Since ArchiveNameRecord checked exactly up to
    // this point, at is at most the block size, and room cannot underflow.
    uint64_t at = (uint64_t)entry->nameOffset + 4 + (uint64_t)words * 4;
    uint64_t room = rec->head.headerBlockSize - at;
    const char *name = (const char *)rec->headerBlock + at;
    // A name with no terminator before the end of the block is refused.
    if (memchr(name, '\0', room) == nullptr) return nullptr;
    return name;
}

bool ArchiveEntryNameIs(ARCHIVEREC *rec, const ARCHIVEENTRY *entry, const ARCHIVENAMEKEY *key) {
    // This counts every comparison, including ones that fail on a bad record.
    rec->namesCompared++;
    uint16_t words, sum;
    const uint8_t *p = ArchiveNameRecord(rec, entry, &words, &sum);
    // The word count and byte sum reject most names before the byte comparison. A key with 0
    // words, made from a component too long to pack, never matches.
    return p != nullptr && key->words != 0 && words == key->words && sum == key->sum &&
           memcmp(p + 4, key->packed, (size_t)words * 4) == 0;
}

// ---- names ------------------------------------------------------------------------

// Packs one component (up to the next separator or the end); returns the bytes it took.
static size_t PackComponent(const char *s, ARCHIVENAMEKEY *key) {
    size_t in = 0, out = 0;
    bool fits = true;
    uint16_t sum = 0;
    while (s[in] != '\0' && !IsPathSeparator(s[in])) {
        int length = PathCharLength(s + in);
        // Once a character would reach ARCHIVE_NAME_ROOM, packing stops but reading goes on. The
        // return value therefore still covers the whole component, so the caller can skip past it.
        if (out + length >= ARCHIVE_NAME_ROOM) fits = false;
        for (int i = 0; i < length; i++, in++) {
            uint8_t c = (uint8_t)s[in];
            if (length == 1 && c >= 'a' && c <= 'z') c = (uint8_t)(c - 'a' + 'A');
            if (fits) {
                key->packed[out++] = c;
                sum = (uint16_t)(sum + c);
            }
        }
    }
    if (!fits) {
        key->words = 0;
        key->sum = 0;
        return in;
    }
    // There is always at least one zero byte after the name. AB packs to AB followed by two zeros
    // (1 word, sum 65 + 66 = 131), and ABCD packs to ABCD followed by four zeros (2 words).
    size_t words = out / 4 + 1;
    memset(key->packed + out, 0, words * 4 - out);
    key->words = (uint16_t)words;
    key->sum = sum;
    return in;
}

void PackArchiveName(const char *component, ARCHIVENAMEKEY *key) { PackComponent(component, key); }

// ---- folders ----------------------------------------------------------------------

static int FindInCurrentDir(ARCHIVEREC *rec, const ARCHIVENAMEKEY *key, bool wantDir, ARCHIVEENTRY *out) {
    // The index answers when it covers this folder. Otherwise the entries are scanned one by one.
    int found = LookUpArchiveIndex(rec, rec->currentDir, key, wantDir, out);
    if (found != ARCHIVE_NOT_INDEXED) return found;
    ARCHIVEDIR dir;
    if (!ReadArchiveDirRecord(rec, rec->currentDir, &dir)) return -1;
    for (uint32_t i = 0; i < dir.entryCount; i++) {
        ARCHIVEENTRY entry;
        if (!ReadArchiveEntryAt(rec, &dir, i, &entry)) return -1;
        // Folders and files are looked up separately, so a file and a folder with the same name in
        // one folder each find only their own kind.
        bool isDir = (entry.attributes & ARCHIVE_ATTR_DIRECTORY) != 0;
        if (isDir == wantDir && ArchiveEntryNameIs(rec, &entry, key)) {
            *out = entry;
            return 0;
        }
    }
    return -1;
}

int EnterArchiveDir(ARCHIVEREC *rec, const ARCHIVENAMEKEY *key) {
    ARCHIVEENTRY entry;
    ARCHIVEDIR dir;
    if (FindInCurrentDir(rec, key, true, &entry) != 0) return -1;
    // The target folder's record is checked before currentDir changes. A failed enter leaves the
    // current folder as it was.
    if (!ReadArchiveDirRecord(rec, entry.dataOffset, &dir)) return -1;
    rec->currentDir = entry.dataOffset;
    return 0;
}

static bool HasSeparator(const char *path) {
    for (const char *p = path; *p != '\0'; p += PathCharLength(p))
        if (IsPathSeparator(*p)) return true;
    return false;
}

int WalkArchiveDirs(ARCHIVEREC *rec, const char *path, ARCHIVENAMEKEY *stopKey, int *stopIsLast) {
    *stopIsLast = 0;
    // ., \, / and .. are recognised only as the whole path. Inside a longer path they are packed
    // as ordinary names.
    if (strcmp(path, ".") == 0) return 0;
    if (strcmp(path, "\\") == 0 || strcmp(path, "/") == 0) {
        rec->currentDir = 0;
        return 0;
    }
    if (strcmp(path, "..") == 0) {
        ARCHIVEDIR dir, parent;
        // The root's parent is ARCHIVE_NO_PARENT, so .. at the root fails and the current folder
        // stays put.
        if (!ReadArchiveDirRecord(rec, rec->currentDir, &dir) || dir.parent == ARCHIVE_NO_PARENT) return -1;
        if (!ReadArchiveDirRecord(rec, dir.parent, &parent)) return -1;
        rec->currentDir = dir.parent;
        return 0;
    }
    if (!HasSeparator(path)) {
        // With a single component, stopIsLast is 1 whether or not the enter succeeds.
        PackComponent(path, stopKey);
        *stopIsLast = 1;
        return EnterArchiveDir(rec, stopKey);
    }
    const char *p = path;
    // A leading separator starts the walk from the root. Otherwise it starts from the current
    // folder.
    if (IsPathSeparator(*p)) {
        rec->currentDir = 0;
        p++;
    }
    while (*p != '\0') {
        const char *end = p + PackComponent(p, stopKey);
        // A component counts as last when the path ends after it, or when only one trailing
        // separator follows.
        bool last = *end == '\0' || end[1] == '\0';
        // A failure leaves currentDir at the last folder entered, and stopKey holds the key of the
        // component that failed.
        if (EnterArchiveDir(rec, stopKey) != 0) {
            *stopIsLast = last;
            return -1;
        }
        if (*end == '\0') break;
        p = end + 1;
    }
    return 0;
}

int ChangeArchiveDir(ARCHIVEREC *rec, const char *path) {
    ARCHIVENAMEKEY key;
    int last;
    if (rec->headerBlock == nullptr || path == nullptr) return -1;
    // Unlike a lookup, this keeps whatever folder the walk reached, even when it fails partway.
    return WalkArchiveDirs(rec, path, &key, &last);
}

int FindArchiveEntry(ARCHIVEREC *rec, const char *path, ARCHIVEENTRY *out) {
    if (rec->headerBlock == nullptr || path == nullptr) return -1;
    uint32_t saved = rec->currentDir;
    ARCHIVENAMEKEY key;
    int result;
    if (!HasSeparator(path)) {
        PackComponent(path, &key);
        result = FindInCurrentDir(rec, &key, false, out);
    } else {
        int last;
        // Only the last component may name the file: "A.PNG\X" names nothing.
        if (WalkArchiveDirs(rec, path, &key, &last) == 0 || !last) result = -1;
        else result = FindInCurrentDir(rec, &key, false, out);
    }
    // The caller's current folder is restored on every outcome, so lookups never move it.
    rec->currentDir = saved;
    return result;
}

int LocateArchiveEntry(ARCHIVEREC *rec, const char *path, uint64_t *position, uint32_t *size) {
    ARCHIVEENTRY entry;
    if (FindArchiveEntry(rec, path, &entry) != 0) return -1;
    // The position is absolute in the archive: the data area's offset plus the entry's offset
    // within it.
    if (position != nullptr) *position = (uint64_t)rec->head.dataOffset + entry.dataOffset;
    if (size != nullptr) *size = entry.size;
    return 0;
}

// ---- opening and closing ------------------------------------------------------------

int ClearArchive(ARCHIVEREC *rec) {
    // This also clears the key, the pointers and the ownership flags. It does not free the header
    // block or close the file; ReleaseArchive and FailFileOpen do those first.
    memset(rec, 0, sizeof *rec);
    return 0;
}

static bool IsOpen(const ARCHIVEREC *rec) { return rec->file != nullptr || rec->image != nullptr; }

static bool HasMagic(const ARCHIVEHEAD *head) {
    return head->magic[0] == ARCHIVE_MAGIC0 && head->magic[1] == ARCHIVE_MAGIC1;
}

// The head's own ranges against the archive's size; the root folder must exist.
static bool HeadIsSound(const ARCHIVEHEAD *head, uint64_t archiveSize) {
    uint64_t block = head->headerBlockSize;
    // Each subtraction comes after the comparison that keeps it from going below zero, and the
    // root folder's record must fit in the block.
    return head->version <= ARCHIVE_MAX_VERSION && head->headerBlockOffset <= archiveSize &&
           block <= archiveSize - head->headerBlockOffset && head->dataOffset <= archiveSize &&
           head->fileTableOffset <= block && head->dirTableOffset <= block &&
           ARCHIVE_DIR_SIZE <= block - head->dirTableOffset;
}

static bool RootIsSound(const ARCHIVEREC *rec) {
    ARCHIVEDIR root;
    return ReadArchiveDirRecord(rec, 0, &root);
}

int OpenArchiveImage(ARCHIVEREC *rec, void *image, size_t imageSize, const char *keyString) {
    if (IsOpen(rec) || image == nullptr || imageSize < ARCHIVE_HEAD_SIZE) return -1;
    uint8_t *bytes = (uint8_t *)image;
    BuildArchiveKey(keyString, rec->key);
    // The head is unscrambled from a copy, so the caller's image stays untouched until a key has
    // produced the magic.
    memcpy(&rec->head, bytes, ARCHIVE_HEAD_SIZE);
    XorArchiveData(ARCHIVE_HEAD_SIZE, &rec->head, 0, rec->key);
    if (!HasMagic(&rec->head)) {
        // The second key replaces the first one in rec->key, and the head is copied from the image
        // again before the retry.
        BuildArchiveSecondKey(rec->key);
        memcpy(&rec->head, bytes, ARCHIVE_HEAD_SIZE);
        XorArchiveData(ARCHIVE_HEAD_SIZE, &rec->head, 0, rec->key);
        if (!HasMagic(&rec->head)) {
            ClearArchive(rec);
            return -1;
        }
    }
    // From here on, the image is unscrambled in place and belongs to the record until
    // ReleaseArchive. The head is copied again from the unscrambled bytes.
    XorArchiveData(imageSize, bytes, 0, rec->key);
    memcpy(&rec->head, bytes, ARCHIVE_HEAD_SIZE);
    rec->headerBlock = bytes + rec->head.headerBlockOffset;
    rec->imageSize = imageSize;
    if (!HeadIsSound(&rec->head, imageSize) || !RootIsSound(rec)) {
        // Refused: the caller gets its bytes back as they were.
        XorArchiveData(imageSize, bytes, 0, rec->key);
        ClearArchive(rec);
        return -1;
    }
    // The image is set only after the checks, because IsOpen tests it and a refused image must
    // leave the record closed.
    rec->image = bytes;
    rec->currentDir = 0;
    rec->memoryImage = 1;
    rec->callerOwnedImage = 1;
    BuildArchiveIndex(rec);
    return 0;
}

// One system read and unscramble pass: as large as a read can be while what it wrote stays close
// enough for the pass to find it.
constexpr uint32_t kArchiveReadPiece = 65536;

int ReadArchiveData(int64_t position, DISKFILE *file, void *dest, uint32_t count, const uint8_t key[ARCHIVE_KEY_SIZE]) {
    if (position >= 0) {
        // A non-negative position seeks, and only offsets that fit an int are allowed. A negative
        // position reads from where the file already stands, and uses that place as the key
        // offset.
        if (position > 0x7FFFFFFF || DiskFileSeek(file, (int)position, 0) != 0) return -1;
    } else {
        position = DiskFileTell(file);
    }
    if (count > 0x7FFFFFFFu) return -1;
    // A piece at a time, each unscrambled while the processor's nearest cache still holds what
    // the read left there.
    uint8_t *out = (uint8_t *)dest;
    for (uint32_t done = 0; done < count;) {
        // For example, 150000 bytes are read as 65536, 65536 and 18928.
        const uint32_t piece = count - done < kArchiveReadPiece ? count - done : kArchiveReadPiece;
        if ((uint32_t)DiskFileReadWait(out + done, (int)piece, file) != piece) return -1;
        // Each piece is unscrambled at its own offset in the archive, so the key stream matches
        // the bytes wherever the read starts.
        XorArchiveData(piece, out + done, (uint64_t)position + done, key);
        done += piece;
    }
    return 0;
}

// A file that opened but is no sound archive: damaged, unless only memory ran short.
static int FailFileOpen(ARCHIVEREC *rec, DISKFILE *file, int *damaged, int isDamaged) {
    // The header block may not be allocated yet; FailFileOpen serves failures both before and
    // after the allocation.
    if (rec->headerBlock != nullptr) FreeMemBlock(rec->headerBlock);
    DiskFileClose(file);
    ClearArchive(rec);
    *damaged = isDamaged;
    return -1;
}

int OpenArchiveFileTellingDamage(ARCHIVEREC *rec, const char *path, const char *keyString, int *damaged) {
    *damaged = 0;
    if (IsOpen(rec)) return -1;
    DISKFILE *file = DiskFileOpen(path, 0, 0, 1);
    if (file == nullptr) return -1;
    rec->imageSize = (uint64_t)file->size;
    // A file shorter than the head, a head no key decodes and a bad range all count as damage,
    // while a failed DiskFileOpen does not.
    if (rec->imageSize < ARCHIVE_HEAD_SIZE) return FailFileOpen(rec, file, damaged, 1);
    BuildArchiveKey(keyString, rec->key);
    if (ReadArchiveData(0, file, &rec->head, ARCHIVE_HEAD_SIZE, rec->key) != 0)
        return FailFileOpen(rec, file, damaged, 1);
    if (!HasMagic(&rec->head)) {
        BuildArchiveSecondKey(rec->key);
        // The retry reads the head from the file again, because the first read left it unscrambled
        // with the wrong key.
        if (ReadArchiveData(0, file, &rec->head, ARCHIVE_HEAD_SIZE, rec->key) != 0 || !HasMagic(&rec->head))
            return FailFileOpen(rec, file, damaged, 1);
    }
    if (!HeadIsSound(&rec->head, rec->imageSize)) return FailFileOpen(rec, file, damaged, 1);
    rec->headerBlock = (uint8_t *)AllocMemBlock(rec->head.headerBlockSize, __FILE__, __LINE__);
    // Only a memory shortage fails the open without marking the file damaged.
    if (rec->headerBlock == nullptr) return FailFileOpen(rec, file, damaged, 0);
    if (ReadArchiveData(rec->head.headerBlockOffset, file, rec->headerBlock, rec->head.headerBlockSize, rec->key) !=
            0 ||
        !RootIsSound(rec))
        return FailFileOpen(rec, file, damaged, 1);
    rec->file = file;
    rec->currentDir = 0;
    rec->memoryImage = 0;
    rec->callerOwnedImage = 0;
    *damaged = BuildArchiveIndex(rec) != 0;
    return 0;
}

int OpenArchiveFile(ARCHIVEREC *rec, const char *path, const char *keyString) {
    int damaged;
    return OpenArchiveFileTellingDamage(rec, path, keyString, &damaged);
}

int ReleaseArchive(ARCHIVEREC *rec) {
    if (!IsOpen(rec)) return 0;
    // The index is freed while the header block and image it may point into still exist.
    FreeArchiveIndex(rec);
    if (rec->file != nullptr) {
        DiskFileClose(rec->file);
        FreeMemBlock(rec->headerBlock);
    } else if (rec->callerOwnedImage) {
        // The caller's image is scrambled again with the same key, so the caller gets its bytes
        // back as they were given.
        XorArchiveData(rec->imageSize, rec->image, 0, rec->key);
    }
    ClearArchive(rec);
    return 0;
}

int CloseArchiveRecord(ARCHIVEREC *rec) {
    ReleaseArchive(rec);
    // ReleaseArchive already clears an open record; the second clear also zeroes a record that was
    // never open.
    return ClearArchive(rec);
}

// Only an archive opened from memory has an image. A file-backed one returns null.
void *WaitArchiveImage(ARCHIVEREC *rec) { return rec->memoryImage ? rec->image : nullptr; }
