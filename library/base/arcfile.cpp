// The archive-aware file layer: resolution of paths to archives, the archive table and the
// open-file table, and the file operations over them. Main thread only.
#include "library/base/arcfile.h"

#include "library/base/archiveread.h"
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/path.h"
#include "library/base/pathchar.h"

#include <cstring>

// All of the layer's state lives in this one object, which starts zeroed as a static. Every table
// slot is a pointer, so null marks a free entry in both the archive and open-file tables.
static ARCHIVEMANAGER g_arc;

const ARCHIVEMANAGER *GetArchiveManager() { return &g_arc; }

// ---- the archive table --------------------------------------------------------------

static void FreeArchiveSlot(int number) {
    // This frees the slot whatever its reference count. CloseUnusedArchives calls it only at zero;
    // InitArchiveManager calls it for every slot, after closing the open files.
    ReleaseArchive(&g_arc.archives[number]->rec);
    FreeMemBlock(g_arc.archives[number]);
    g_arc.archives[number] = nullptr;
    g_arc.archiveCount--;
    // The resolution cache points at this table number. It is dropped so that a later path cannot
    // reach a freed slot, or a slot reused by another archive.
    if (g_arc.cachedPrefixLength > 0 && g_arc.cachedArchive == number) g_arc.cachedPrefixLength = 0;
}

// This is the only place, apart from InitArchiveManager, where archives leave the table. Reaching
// a count of zero does not close an archive, so an archive opened again keeps its slot and the
// cache stays valid.
void CloseUnusedArchives() {
    for (int i = 0; i < ARC_MAX_ARCHIVES; i++)
        if (g_arc.archives[i] != nullptr && g_arc.archives[i]->refCount <= 0) FreeArchiveSlot(i);
}

void ReleaseArchiveReference(int number) {
    // Numbers out of range and empty slots are ignored, so a caller can pass -1 from a failed
    // resolution without checking it first.
    if (number < 0 || number >= ARC_MAX_ARCHIVES || g_arc.archives[number] == nullptr) return;
    if (g_arc.archives[number]->refCount > 0) g_arc.archives[number]->refCount--;
}

// The record stays valid only while the caller holds a reference. A slot at count zero can be
// freed by the next CloseUnusedArchives.
ARCHIVEREC *GetArchiveRecord(int number) {
    if (number < 0 || number >= ARC_MAX_ARCHIVES || g_arc.archives[number] == nullptr) return nullptr;
    return &g_arc.archives[number]->rec;
}

// ---- damage --------------------------------------------------------------------------

static void LogDamagedArchive(const char *archivePath) {
    // Only the last damaged archive is remembered. A folder probed repeatedly logs once, but two
    // damaged archives probed in turns log every time.
    if (strcmp(g_arc.damagedArchive, archivePath) == 0) return;
    // The path fits, because OpenArchiveByPath refuses any path of ARC_PATH_SIZE bytes or more
    // before it gets here.
    strcpy(g_arc.damagedArchive, archivePath);
    WriteLogFmt("アーカイブファイル %s が壊れています\n", archivePath);
}

static void LogDamagedEntry(int archive, const char *name) {
    WriteLogFmt("アーカイブファイル %s の中のファイル %s が壊れています\n", g_arc.archives[archive]->path, name);
}

// A packed entry read asynchronously is decoded by the first operation that waits for its read:
// a failure there is logged once, by the entry's own name.
static void LogLateDamage(OPENFILESLOT *slot) {
    // The damage is logged only after the stream's failed flag is exactly 1, and only once per
    // open file.
    if (!slot->inArchive || slot->stream.failed != 1 || slot->damageLogged) return;
    slot->damageLogged = 1;
    const char *name = ArchiveEntryName(slot->stream.archive, &slot->stream.entry);
    LogDamagedEntry(slot->archive, name != nullptr ? name : "?");
}

// Every successful return adds one reference for the caller, who gives it back with
// ReleaseArchiveReference. The hint is tried first because ResolveArchivePath passes the cached
// table number.
int OpenArchiveByPath(int hint, const char *archivePath, int, int) {
    if (hint >= 0 && hint < ARC_MAX_ARCHIVES && g_arc.archives[hint] != nullptr &&
        strcmp(g_arc.archives[hint]->path, archivePath) == 0) {
        g_arc.archives[hint]->refCount++;
        return hint;
    }
    for (int i = 0; i < ARC_MAX_ARCHIVES; i++) {
        if (g_arc.archives[i] != nullptr && strcmp(g_arc.archives[i]->path, archivePath) == 0) {
            g_arc.archives[i]->refCount++;
            return i;
        }
    }
    // The path is checked only after both lookups, because a path already in the table is shorter
    // than this limit anyway.
    if (strlen(archivePath) >= ARC_PATH_SIZE) return -1;
    int number = -1;
    // The first pass looks for an empty slot. Only if none is found does the second pass free
    // every archive at count zero and look again. Unused archives therefore stay open until the
    // table is full.
    for (int pass = 0; pass < 2 && number < 0; pass++) {
        if (pass == 1) CloseUnusedArchives();
        for (int i = 0; i < ARC_MAX_ARCHIVES && number < 0; i++)
            if (g_arc.archives[i] == nullptr) number = i;
    }
    if (number < 0) return -1;
    ARCHIVESLOT *slot = (ARCHIVESLOT *)AllocMemBlockZero(sizeof(ARCHIVESLOT), __FILE__, __LINE__);
    if (slot == nullptr) return -1;
    int damaged;
    // This uses the stored key only once keyStringSet is on; otherwise it passes null.
    int opened =
        OpenArchiveFileTellingDamage(&slot->rec, archivePath, g_arc.keyStringSet ? g_arc.keyString : nullptr, &damaged);
    // A damaged archive that opens still serves its sound parts; one that does not is no archive,
    // and the path goes on to plain files.
    if (damaged) LogDamagedArchive(archivePath);
    if (opened != 0) {
        FreeMemBlock(slot);
        return -1;
    }
    // The new slot's only reference belongs to this caller.
    slot->refCount = 1;
    strcpy(slot->path, archivePath);
    g_arc.archives[number] = slot;
    g_arc.archiveCount++;
    ForgetArchiveProbes();
    return number;
}

// ---- folders known to have no archive --------------------------------------------------

void ForgetArchiveProbes() {
    // The entries are not cleared; with a count of zero, ProbedWithoutArchive reads none of them.
    // The next note starts again at entry 0.
    g_arc.noArchiveCount = 0;
    g_arc.noArchiveNext = 0;
}

// The first `length` bytes of `full` (a prefix ending before a separator) lie inside a folder
// whose every leading component was probed without finding an archive.
static bool ProbedWithoutArchive(const char *full, size_t length) {
    for (int i = 0; i < g_arc.noArchiveCount; i++) {
        const char *folder = g_arc.noArchiveFolders[i];
        // This matches a prefix that equals a recorded folder, or that ends at one of its
        // separators. With C:\GAME\DATA recorded, C:\GAME matches because the next character is a
        // separator, but C:\GA does not.
        if (strncmp(folder, full, length) == 0 && (folder[length] == '\0' || IsPathSeparator(folder[length])))
            return true;
    }
    return false;
}

static void NoteFolderWithoutArchive(const char *full, size_t length) {
    // A file with no folder in front of it gives length 0 and is not noted. A folder already
    // covered by an entry is not added twice.
    if (length == 0 || length >= ARC_PATH_SIZE || ProbedWithoutArchive(full, length)) return;
    char *entry = g_arc.noArchiveFolders[g_arc.noArchiveNext];
    memcpy(entry, full, length);
    entry[length] = '\0';
    // The list is a ring of ARC_NO_ARCHIVE_FOLDERS entries. Once it is full, each new folder
    // overwrites the oldest one.
    g_arc.noArchiveNext = (g_arc.noArchiveNext + 1) % ARC_NO_ARCHIVE_FOLDERS;
    if (g_arc.noArchiveCount < ARC_NO_ARCHIVE_FOLDERS) g_arc.noArchiveCount++;
}

// ---- resolution ---------------------------------------------------------------------

int BuildArchiveFullPath(char *out, const char *path) {
    char dir[FILE_DIR_BUFFER];
    DWORD length = GetCurrentDirectoryA(FILE_DIR_BUFFER, dir);
    // A working folder that does not fit the buffer fails the whole resolution, rather than
    // building a path from a cut-off folder.
    if (length == 0 || length >= FILE_DIR_BUFFER) return -1;
    if (BuildFullPathUnc(path, out, dir) != 0) return -1;
    for (char *p = out; *p != '\0';) {
        // The path is stepped a whole character at a time. Only single-byte a–z are raised to
        // upper case, so the trailing bytes of a double-byte character are never changed. Archive
        // paths and cached prefixes are compared in this upper-case form.
        int step = PathCharLength(p);
        if (step == 1 && *p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
        p += step;
    }
    return 0;
}

static int ArchivePathOf(const char *full, size_t prefixLength, char *archivePath) {
    const char *extension = g_arc.extensionLength > 0 ? g_arc.extension : "KLA";
    // The check keeps one byte for the terminator. A 250-byte prefix with the default three-letter
    // extension needs 250 + 1 + 3 = 254 bytes, which is below 256 and allowed.
    if (prefixLength + 1 + strlen(extension) >= ARC_PATH_SIZE) return -1;
    memcpy(archivePath, full, prefixLength);
    archivePath[prefixLength] = '.';
    strcpy(archivePath + prefixLength + 1, extension);
    return 0;
}

static void CopyOut(char *out, const char *text) {
    if (out == nullptr) return;
    // The output is cut at PATH_BUFFER_SIZE - 1 bytes, so out must hold PATH_BUFFER_SIZE bytes. A
    // null out skips the copy; the callers shown pass null for archivePath.
    size_t length = strnlen(text, PATH_BUFFER_SIZE - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}

int ResolveArchivePath(const char *path, int *archive, char *archivePath, char *innerPath) {
    char full[PATH_BUFFER_SIZE];
    if (BuildArchiveFullPath(full, path) != 0) return -1;

    size_t cached = (size_t)g_arc.cachedPrefixLength;
    // A cache hit needs the path to continue with a separator right after the cached prefix.
    // C:\GAME\DATA\A.PNG therefore hits a cached C:\GAME\DATA, but C:\GAME\DATA2\A.PNG does not.
    if (cached > 0 && strncmp(full, g_arc.cachedPath, cached) == 0 && IsPathSeparator(full[cached])) {
        // Opening through the cache still adds a reference, as the probing path below does, so
        // callers release in the same way either way.
        int number = OpenArchiveByPath(g_arc.cachedArchive, g_arc.cachedPath, 0, 0);
        if (number < 0) return -1;
        *archive = number;
        CopyOut(archivePath, g_arc.cachedPath);
        CopyOut(innerPath, full + cached + 1);
        return 0;
    }

    // The leading components, shortest first; the last one (the file name) is never tried.
    size_t start = (IsPathSeparator(full[0]) && IsPathSeparator(full[1])) ? 2 : 0;
    size_t folderEnd = 0;
    for (size_t end = start;;) {
        while (full[end] != '\0' && !IsPathSeparator(full[end])) end += (size_t)PathCharLength(full + end);
        if (full[end] == '\0') {
            // For example, with full path C:\GAME\DATA\A.PNG, this probes C:.KLA, then
            // C:\GAME.KLA, then C:\GAME\DATA.KLA. If none opens, it records C:\GAME\DATA, which is
            // the folderEnd of the last component tried.
            NoteFolderWithoutArchive(full, folderEnd);
            return -1;
        }
        if (end == start) return -1;  // an empty component
        folderEnd = end;
        char candidate[ARC_PATH_SIZE];
        // Folders recorded as having no archive skip the open entirely. A candidate too long for
        // ARC_PATH_SIZE is also skipped, and the walk goes on to longer prefixes.
        if (!ProbedWithoutArchive(full, end) && ArchivePathOf(full, end, candidate) == 0) {
            int number = OpenArchiveByPath(-1, candidate, 0, 0);
            if (number >= 0) {
                // The candidate is below ARC_PATH_SIZE, which ArchivePathOf checked, so it fits
                // the cache.
                strcpy(g_arc.cachedPath, candidate);
                g_arc.cachedPrefixLength = (int)end;
                g_arc.cachedArchive = number;
                *archive = number;
                CopyOut(archivePath, candidate);
                CopyOut(innerPath, full + end + 1);
                return 0;
            }
        }
        start = ++end;
    }
}

// ---- open files ---------------------------------------------------------------------

static OPENFILESLOT *SlotOf(uintptr_t handle) {
    // A valid handle has exactly the flag in its top four bits and a table index in the low 28
    // bits: 0xF0000003 is slot 3. The value 0, which ArcFileOpen returns on failure, never passes.
    if ((handle & ~(uintptr_t)ARC_HANDLE_SLOT) != ARC_HANDLE_FLAG) return nullptr;
    uintptr_t slot = handle & ARC_HANDLE_SLOT;
    return slot < ARC_MAX_FILES ? g_arc.files[slot] : nullptr;
}

uintptr_t ArcFileOpen(const char *path, int useCache, int, int async) {
    if (path == nullptr) return 0;
    if (g_arc.fileCount >= ARC_MAX_FILES) {
        WriteLog("同時に開けるファイルの数が限界を超えました\n");
        return 0;
    }
    int number = 0;
    while (g_arc.files[number] != nullptr) number++;
    OPENFILESLOT *slot = (OPENFILESLOT *)AllocMemBlockZero(sizeof(OPENFILESLOT), __FILE__, __LINE__);
    if (slot == nullptr) {
        WriteLog("ファイルの情報を格納するメモリの確保に失敗しました\n");
        return 0;
    }
    char inner[PATH_BUFFER_SIZE];
    int archive = -1;
    bool opened;
    // The reference that a successful resolution takes is kept by the slot until ArcFileClose, and
    // is given back here only when the entry fails to open.
    if (ResolveArchivePath(path, &archive, nullptr, inner) != 0) {
        slot->inArchive = 0;
        slot->file = DiskFileOpen(path, useCache, 1, async);
        opened = slot->file != nullptr;
    } else {
        // A file missing from an archive that opened is not looked for on disk.
        slot->inArchive = 1;
        slot->archive = archive;
        int damaged;
        opened =
            OpenArchiveStreamTellingDamage(&slot->stream, &g_arc.archives[archive]->rec, inner, async, &damaged) == 0;
        if (damaged) LogDamagedEntry(archive, inner);
        if (!opened) ReleaseArchiveReference(archive);
    }
    if (!opened) {
        FreeMemBlock(slot);
        return 0;
    }
    g_arc.files[number] = slot;
    g_arc.fileCount++;
    // For example, table entry 5 returns 0xF0000005.
    return (uintptr_t)number | ARC_HANDLE_FLAG;
}

int ArcFileClose(uintptr_t handle) {
    OPENFILESLOT *slot = SlotOf(handle);
    if (slot == nullptr) return -1;
    if (slot->inArchive) {
        ReleaseArchiveReference(slot->archive);
        CloseArchiveStream(&slot->stream);
    } else {
        DiskFileClose(slot->file);
    }
    FreeMemBlock(slot);
    // The index comes from the handle, because SlotOf has already confirmed that its low bits are
    // an index in range.
    g_arc.files[handle & ARC_HANDLE_SLOT] = nullptr;
    g_arc.fileCount--;
    return 0;
}

int ArcFileTell(uintptr_t handle) {
    OPENFILESLOT *slot = SlotOf(handle);
    if (slot == nullptr) return -1;
    if (!slot->inArchive) return DiskFileTell(slot->file);
    int position = TellArchiveStream(&slot->stream);
    LogLateDamage(slot);
    return position;
}

int ArcFileSeek(uintptr_t handle, int offset, int origin) {
    OPENFILESLOT *slot = SlotOf(handle);
    if (slot == nullptr) return -1;
    if (!slot->inArchive) return DiskFileSeek(slot->file, offset, origin);
    int result = SeekArchiveStream(&slot->stream, offset, origin);
    LogLateDamage(slot);
    return result;
}

int ArcFileRead(void *buffer, size_t elemSize, size_t count, uintptr_t handle) {
    OPENFILESLOT *slot = SlotOf(handle);
    if (slot == nullptr) return -1;
    if (!slot->inArchive) return DiskFileRead(buffer, elemSize, count, slot->file);
    if (elemSize == 0) return 0;
    // Whole elements, so that a reader sees the same counts from an archive as from a disk file.
    ENTRYSTREAM *stream = &slot->stream;
    // This is the number of bytes between the stream's position and the end of the entry.
    size_t remaining = (size_t)(stream->entry.size - (uint32_t)TellArchiveStream(stream));
    LogLateDamage(slot);
    if (stream->failed) remaining = 0;
    // Only whole elements are read. With 10 bytes in the entry, position 8 and elemSize 4,
    // remaining is 2 and n is 0: the end flag is set and 0 is returned. With elemSize 2, one
    // element of 2 bytes is read.
    size_t n = count < remaining / elemSize ? count : remaining / elemSize;
    if (remaining > 0 && n == 0) {
        stream->endFlag = 1;
        return 0;
    }
    // The flag an element too large for the rest set leaves those bytes readable, as on disk.
    if (n > 0) stream->endFlag = 0;
    // A short read returns the number of whole elements actually copied; a trailing partial
    // element is not counted.
    return (int)(ReadArchiveStream(stream, buffer, n * elemSize) / elemSize);
}

int ArcFileEof(uintptr_t handle) {
    OPENFILESLOT *slot = SlotOf(handle);
    if (slot == nullptr) return -1;
    if (!slot->inArchive) return DiskFileEof(slot->file);
    int result = EofArchiveStream(&slot->stream);
    LogLateDamage(slot);
    return result;
}

int ArcFileIsIdle(uintptr_t handle) {
    OPENFILESLOT *slot = SlotOf(handle);
    if (slot == nullptr) return -1;
    if (!slot->inArchive) return DiskFileIsIdle(slot->file);
    int result = PollArchiveStream(&slot->stream);
    LogLateDamage(slot);
    return result;
}

int ArcChangeDir(const char *path) {
    // A failed change keeps the probe list, because the folder has not moved.
    if (!SetCurrentDirectoryA(path)) return -1;
    ForgetArchiveProbes();
    return 0;
}

int ArcGetDir(char *buffer) {
    // This fails when the folder does not fit FILE_DIR_BUFFER, which includes its terminator. It
    // does not give back a cut-off path.
    DWORD length = GetCurrentDirectoryA(FILE_DIR_BUFFER, buffer);
    return (length == 0 || length >= FILE_DIR_BUFFER) ? -1 : 0;
}

// ---- life -----------------------------------------------------------------------------

void InitArchiveManager() {
    // On a first start the static tables are all null and these loops do nothing. On a restart,
    // files are closed before archives are freed, so that each file's stream is closed while its
    // archive still exists.
    for (int i = 0; i < ARC_MAX_FILES; i++)
        if (g_arc.files[i] != nullptr) ArcFileClose((uintptr_t)i | ARC_HANDLE_FLAG);
    for (int i = 0; i < ARC_MAX_ARCHIVES; i++)
        if (g_arc.archives[i] != nullptr) FreeArchiveSlot(i);
    // This also clears the archive extension and the key string, so both fall back to their
    // defaults: KLA, and no key.
    memset(&g_arc, 0, sizeof g_arc);
}

int ShutdownArchives() {
    // The files a program left open go first, and with them their archives' references.
    for (int i = 0; i < ARC_MAX_FILES; i++)
        if (g_arc.files[i] != nullptr) ArcFileClose((uintptr_t)i | ARC_HANDLE_FLAG);
    // Archives still held by an open search keep a reference above zero and stay open.
    CloseUnusedArchives();
    return 0;
}

// The order of the entries must follow the FILEFUNCS layout. The last three route searches to
// arcfind.cpp.
static const FILEFUNCS g_archiveFileFuncs = {ArcFileOpen, ArcFileClose, ArcFileTell,   ArcFileSeek,
                                             ArcFileRead, ArcFileEof,   ArcFileIsIdle, ArcChangeDir,
                                             ArcGetDir,   ArcFindFirst, ArcFindNext,   ArcFindClose};

const FILEFUNCS *GetArchiveFileFuncs() { return &g_archiveFileFuncs; }
