// The name index of an open archive. A folder's walk compares names one entry after another, so
// a lookup in a folder of 10,000 files compared thousands of names; the index finds the same
// entry with about one compare. Its results are the walk's: an item per (folder, kind, packed
// name), the first such entry in table order, and a folder the index does not hold is walked.
#include "library/base/archive.h"

#include "library/base/archiveread.h"
#include "library/base/memory.h"

#include <cstring>

#define INDEX_EMPTY 0u
#define INDEX_FOLDER 0xFFFFFFFFu  // the item that marks a folder as indexed
#define INDEX_FIRST_SLOTS 64u

struct ARCHIVEINDEXSLOT {
    uint32_t hash;
    uint32_t folder;  // ARCHIVEDIR offset
    uint32_t item;    // the entry's offset in the header block + 1, INDEX_FOLDER, or INDEX_EMPTY
};

struct ARCHIVEINDEX {
    uint32_t mask;  // slots - 1; slots a power of two
    uint32_t used;
    ARCHIVEINDEXSLOT slots[1];
};

static uint32_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return (uint32_t)h;
}

static uint32_t NameHash(uint32_t folder, bool directory, const uint8_t *packed, uint16_t words) {
    uint64_t h = ((uint64_t)folder << 1 | (directory ? 1u : 0u)) * 0x9E3779B97F4A7C15ull;
    for (uint16_t i = 0; i < words; i++) {
        uint32_t w;
        memcpy(&w, packed + (size_t)i * 4, 4);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    return Mix(h);
}

static uint32_t FolderHash(uint32_t folder) { return Mix(((uint64_t)folder << 1 | 1u) ^ 0xC2B2AE3D27D4EB4Full); }

static size_t IndexBytes(uint32_t slots) {
    return sizeof(ARCHIVEINDEX) + (size_t)(slots - 1) * sizeof(ARCHIVEINDEXSLOT);
}

static ARCHIVEINDEX *NewIndex(uint32_t slots) {
    ARCHIVEINDEX *index = (ARCHIVEINDEX *)AllocMemBlockZero(IndexBytes(slots), __FILE__, __LINE__);
    if (index != nullptr) index->mask = slots - 1;
    return index;
}

// The entry an item stands for (its place in the block was checked when it was indexed).
static void EntryAt(const ARCHIVEREC *rec, uint32_t item, ARCHIVEENTRY *out) {
    uint32_t stride = rec->head.version < 2 ? ARCHIVE_ENTRY_SIZE_V1 : ARCHIVE_ENTRY_SIZE;
    memset(out, 0, sizeof *out);
    memcpy(out, rec->headerBlock + (item - 1), stride);
    if (rec->head.version < 2) out->packedSize = ARCHIVE_STORED;
}

static bool IsDirectory(const ARCHIVEENTRY *entry) { return (entry->attributes & ARCHIVE_ATTR_DIRECTORY) != 0; }

// Doubles the slots; false when memory is short.
static bool Grow(ARCHIVEINDEX **index) {
    ARCHIVEINDEX *old = *index;
    uint32_t slots = (old->mask + 1) * 2;
    ARCHIVEINDEX *grown = NewIndex(slots);
    if (grown == nullptr) return false;
    for (uint32_t i = 0; i <= old->mask; i++) {
        const ARCHIVEINDEXSLOT &s = old->slots[i];
        if (s.item == INDEX_EMPTY) continue;
        uint32_t at = s.hash & grown->mask;
        while (grown->slots[at].item != INDEX_EMPTY) at = (at + 1) & grown->mask;
        grown->slots[at] = s;
    }
    grown->used = old->used;
    FreeMemBlock(old);
    *index = grown;
    return true;
}

// Room for one more item (the slots at most half full); false when memory is short.
static bool MakeRoom(ARCHIVEINDEX **index) { return ((*index)->used + 1) * 2 <= (*index)->mask + 1 || Grow(index); }

static bool HasFolder(const ARCHIVEINDEX *index, uint32_t folder) {
    uint32_t hash = FolderHash(folder);
    for (uint32_t at = hash & index->mask; index->slots[at].item != INDEX_EMPTY; at = (at + 1) & index->mask) {
        const ARCHIVEINDEXSLOT &s = index->slots[at];
        if (s.item == INDEX_FOLDER && s.folder == folder) return true;
    }
    return false;
}

static void Place(ARCHIVEINDEX *index, uint32_t at, uint32_t hash, uint32_t folder, uint32_t item) {
    index->slots[at] = {hash, folder, item};
    index->used++;
}

static bool AddFolder(ARCHIVEINDEX **index, uint32_t folder) {
    if (!MakeRoom(index)) return false;
    uint32_t hash = FolderHash(folder);
    uint32_t at = hash & (*index)->mask;
    while ((*index)->slots[at].item != INDEX_EMPTY) at = (at + 1) & (*index)->mask;
    Place(*index, at, hash, folder, INDEX_FOLDER);
    return true;
}

// One entry of a folder, unless an earlier entry of the folder already has its kind and name.
static bool AddEntry(const ARCHIVEREC *rec, ARCHIVEINDEX **index, uint32_t folder, uint32_t item,
                     const ARCHIVEENTRY *entry) {
    uint16_t words, sum;
    const uint8_t *packed = ArchiveNameRecord(rec, entry, &words, &sum);
    // A name no key can equal (no record, no words, longer than a key holds) is never found.
    if (packed == nullptr || words == 0 || words > ARCHIVE_NAME_ROOM / 4) return true;
    if (!MakeRoom(index)) return false;
    const bool directory = IsDirectory(entry);
    uint32_t hash = NameHash(folder, directory, packed + 4, words);
    uint32_t at = hash & (*index)->mask;
    for (; (*index)->slots[at].item != INDEX_EMPTY; at = (at + 1) & (*index)->mask) {
        const ARCHIVEINDEXSLOT &s = (*index)->slots[at];
        if (s.hash != hash || s.folder != folder || s.item == INDEX_FOLDER) continue;
        ARCHIVEENTRY other;
        uint16_t otherWords, otherSum;
        EntryAt(rec, s.item, &other);
        const uint8_t *otherPacked = ArchiveNameRecord(rec, &other, &otherWords, &otherSum);
        if (IsDirectory(&other) == directory && otherWords == words && otherSum == sum &&
            memcmp(otherPacked + 4, packed + 4, (size_t)words * 4) == 0)
            return true;
    }
    Place(*index, at, hash, folder, item);
    return true;
}

void FreeArchiveIndex(ARCHIVEREC *rec) {
    if (rec->index != nullptr) FreeMemBlock(rec->index);
    rec->index = nullptr;
}

// Folders breadth first from the root, each once, their entries in table order.
int BuildArchiveIndex(ARCHIVEREC *rec) {
    FreeArchiveIndex(rec);
    // A sound archive has one entry per file or folder and one record per folder, each at least
    // 16 bytes of the block; visiting more means folders that share entries, which are left to
    // the walk rather than indexed over and over.
    uint32_t budget = rec->head.headerBlockSize / ARCHIVE_DIR_SIZE + 1;
    bool damaged = false;
    ARCHIVEINDEX *index = NewIndex(INDEX_FIRST_SLOTS);
    uint32_t queueRoom = 16, queued = 0, next = 0;
    uint32_t *queue = (uint32_t *)AllocMemBlock(queueRoom * sizeof(uint32_t), __FILE__, __LINE__);
    bool whole = index != nullptr && queue != nullptr && AddFolder(&index, 0);
    if (whole) queue[queued++] = 0;
    const uint32_t stride = rec->head.version < 2 ? ARCHIVE_ENTRY_SIZE_V1 : ARCHIVE_ENTRY_SIZE;
    while (whole && next < queued) {
        uint32_t folder = queue[next++];
        ARCHIVEDIR dir;
        if (!ReadArchiveDirRecord(rec, folder, &dir)) continue;  // checked before it was queued
        for (uint32_t i = 0; i < dir.entryCount && whole; i++) {
            if (budget-- == 0) {
                damaged = true;
                whole = false;
                break;
            }
            ARCHIVEENTRY entry;
            ReadArchiveEntryAt(rec, &dir, i, &entry);
            uint32_t item = rec->head.fileTableOffset + dir.firstEntry + i * stride + 1;
            uint16_t words, sum;
            if (ArchiveNameRecord(rec, &entry, &words, &sum) == nullptr || words == 0 ||
                ArchiveEntryName(rec, &entry) == nullptr)
                damaged = true;
            whole = AddEntry(rec, &index, folder, item, &entry);
            if (!whole || !IsDirectory(&entry)) continue;
            ARCHIVEDIR child;
            // A folder reached twice (a loop) or whose record lies outside the block.
            if (HasFolder(index, entry.dataOffset) || !ReadArchiveDirRecord(rec, entry.dataOffset, &child)) {
                damaged = true;
                continue;
            }
            if (queued == queueRoom) {
                uint32_t *grown =
                    (uint32_t *)ReallocMemBlock(queue, queueRoom * 2 * sizeof(uint32_t), __FILE__, __LINE__);
                if (grown == nullptr) {
                    whole = false;
                    break;
                }
                queue = grown;
                queueRoom *= 2;
            }
            whole = AddFolder(&index, entry.dataOffset);
            queue[queued++] = entry.dataOffset;
        }
    }
    if (queue != nullptr) FreeMemBlock(queue);
    if (!whole && index != nullptr) {
        FreeMemBlock(index);
        index = nullptr;
    }
    rec->index = index;
    return damaged ? -1 : 0;
}

int LookUpArchiveIndex(ARCHIVEREC *rec, uint32_t dirOffset, const ARCHIVENAMEKEY *key, bool wantDir,
                       ARCHIVEENTRY *out) {
    const ARCHIVEINDEX *index = rec->index;
    if (index == nullptr || !HasFolder(index, dirOffset)) return ARCHIVE_NOT_INDEXED;
    if (key->words == 0) return -1;
    uint32_t hash = NameHash(dirOffset, wantDir, key->packed, key->words);
    for (uint32_t at = hash & index->mask; index->slots[at].item != INDEX_EMPTY; at = (at + 1) & index->mask) {
        const ARCHIVEINDEXSLOT &s = index->slots[at];
        if (s.hash != hash || s.folder != dirOffset || s.item == INDEX_FOLDER) continue;
        ARCHIVEENTRY entry;
        EntryAt(rec, s.item, &entry);
        if (IsDirectory(&entry) == wantDir && ArchiveEntryNameIs(rec, &entry, key)) {
            *out = entry;
            return 0;
        }
    }
    return -1;
}
