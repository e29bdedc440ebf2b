// File handles over POSIX descriptors, and the directory and attribute calls.
// Paths go through the one mapping of paths.h. Sharing modes are accepted and ignored:
// the stand-in never reports a sharing violation.
#include "platform/kernel32/fileinfo.h"
#include "platform/kernel32/kernel32.h"
#include "platform/out_of_memory.h"
#include "platform/kernel32/objects.h"
#include "platform/kernel32/paths.h"
#include "platform/testing.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A regular file's pointer is kept here, and reads and writes go to it by position: moving the
// pointer then costs no system call, and a reader that seeks before every read (a shared archive)
// pays one call a read. Anything else (a device, a pipe) keeps the descriptor's own offset.
struct FileObject : KernelObject {
    FileObject(int f, std::string p, bool w, bool r)
        : KernelObject(ObjectKind::File), fd(f), path(std::move(p)), writable(w), regular(r) {}
    ~FileObject() override { close(fd); }
    const int fd;
    const std::string path;  // the host path it was opened by
    const bool writable;
    const bool regular;
    std::mutex lock;  // over the pointer: a handle's calls are one at a time, as on the platform
    int64_t pointer = 0;
};

std::atomic<int> g_readFileCalls{0};
// WriteFile calls still to come that write only half of their bytes (a full disk).
std::atomic<int> g_shortWrites{0};
std::atomic<void (*)(const char *)> g_onWrite{nullptr};
// Flushes still to come that pass, then those that fail (a disk error), and the record of what
// reached the disk.
std::atomic<int> g_passedFlushes{0}, g_failedFlushes{0};
std::mutex g_diskLock;
bool g_recordDisk = false;
std::vector<PlatformTestDiskStep> g_diskSteps;

bool TakeOne(std::atomic<int> &count) {
    int left = count.load();
    while (left > 0 && !count.compare_exchange_weak(left, left - 1)) {}
    return left > 0;
}

void RecordDiskStep(const char *what, const std::string &path) {
    std::lock_guard<std::mutex> hold(g_diskLock);
    if (g_recordDisk) g_diskSteps.push_back({what, path});
}

// fsync of a descriptor, unless a scripted failure stands for a disk error.
bool SyncToDisk(int fd) {
    if (!TakeOne(g_passedFlushes) && TakeOne(g_failedFlushes)) return false;
    while (fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

// The folder that holds a host path, flushed so that a rename in it is on the disk.
bool SyncFolderOf(const std::string &hostPath) {
    const size_t slash = hostPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = SyncToDisk(fd);
    close(fd);
    if (synced) RecordDiskStep("folder", folder);
    return synced;
}

std::shared_ptr<FileObject> LookupFile(HANDLE handle) { return LookupObjectAs<FileObject>(handle, ObjectKind::File); }

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, void *, DWORD disposition, DWORD, HANDLE) {
    return FailedAllocationAs<HANDLE>(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        // A file that is to exist is opened as written first: the usual case, where the mapping's
        // look-up of the name would only repeat the open's. A name not found so is mapped in full
        // (its components matched ignoring case) and opened again.
        const bool mustExist = disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING;
        std::string host;
        if (!(mustExist ? PlatformMapPathAsWritten(path, &host) : PlatformMapPath(path, &host)))
            return INVALID_HANDLE_VALUE;
        int flags = O_CLOEXEC;
        bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
        flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
        switch (disposition) {
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING:
            if (!write) return INVALID_HANDLE_VALUE;
            flags |= O_TRUNC;
            break;
        default: return INVALID_HANDLE_VALUE;
        }
        int fd = open(host.c_str(), flags, 0666);
        if (fd < 0 && mustExist && (errno == ENOENT || errno == ENOTDIR)) {
            std::string mapped;
            if (PlatformMapPath(path, &mapped) && mapped != host) fd = open(mapped.c_str(), flags, 0666);
            host = std::move(mapped);
        }
        if (fd < 0) return INVALID_HANDLE_VALUE;
        struct stat st;
        if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            close(fd);
            return INVALID_HANDLE_VALUE;
        }
        return RegisterObject(std::make_shared<FileObject>(fd, host, write, S_ISREG(st.st_mode)));
    });
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, DWORD *bytesRead, OVERLAPPED *overlapped) {
    g_readFileCalls.fetch_add(1);
    if (bytesRead) *bytesRead = 0;
    auto file = LookupFile(handle);
    if (!file || (!buffer && bytes)) return FALSE;
    std::unique_lock<std::mutex> hold(file->lock, std::defer_lock);
    if (file->regular) hold.lock();
    // A device or a pipe reads where it stands, with or without an offset.
    if (overlapped != nullptr && file->regular)
        file->pointer = static_cast<int64_t>(static_cast<uint64_t>(overlapped->OffsetHigh) << 32 | overlapped->Offset);
    DWORD done = 0;
    BOOL result = TRUE;
    while (done < bytes) {
        char *at = static_cast<char *>(buffer) + done;
        ssize_t n =
            file->regular ? pread(file->fd, at, bytes - done, file->pointer + done) : read(file->fd, at, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = FALSE;
            break;
        }
        if (n == 0) break;  // end of file: a short count, not a failure
        done += static_cast<DWORD>(n);
    }
    if (file->regular) file->pointer += done;
    if (bytesRead) *bytesRead = done;
    if (overlapped != nullptr) {
        overlapped->Internal = result ? 0 : static_cast<ULONG_PTR>(errno);
        overlapped->InternalHigh = done;
    }
    return result;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, DWORD *bytesWritten, void *) {
    if (bytesWritten) *bytesWritten = 0;
    auto file = LookupFile(handle);
    if (!file || (!buffer && bytes)) return FALSE;
    if (auto hook = g_onWrite.load()) hook(file->path.c_str());
    std::unique_lock<std::mutex> hold(file->lock, std::defer_lock);
    if (file->regular) hold.lock();
    DWORD done = 0;
    BOOL result = TRUE;
    if (TakeOne(g_shortWrites)) bytes /= 2;
    while (done < bytes) {
        const char *from = static_cast<const char *>(buffer) + done;
        ssize_t n = file->regular ? pwrite(file->fd, from, bytes - done, file->pointer + done)
                                  : write(file->fd, from, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = FALSE;
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (file->regular) file->pointer += done;
    if (bytesWritten) *bytesWritten = done;
    return result;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = LookupFile(handle);
    if (!file || !file->writable || !SyncToDisk(file->fd)) return FALSE;
    RecordDiskStep("flush", file->path);
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG *distanceHigh, DWORD method) {
    auto file = LookupFile(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    // Without the high part the distance is a signed 32-bit value.
    int64_t move = distanceHigh
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                              static_cast<uint32_t>(distance))
                       : static_cast<int64_t>(distance);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) return INVALID_SET_FILE_POINTER;
    int64_t position;
    if (file->regular) {
        std::lock_guard<std::mutex> hold(file->lock);
        struct stat st;
        int64_t base = 0;
        if (whence == SEEK_CUR) base = file->pointer;
        if (whence == SEEK_END) {
            if (fstat(file->fd, &st) != 0) return INVALID_SET_FILE_POINTER;
            base = st.st_size;
        }
        // Before the start refuses, as lseek does; past the end is allowed.
        if ((move < 0 && base + move < 0) || (move > 0 && base > INT64_MAX - move)) return INVALID_SET_FILE_POINTER;
        position = file->pointer = base + move;
    } else {
        position = lseek(file->fd, static_cast<off_t>(move), whence);
        if (position < 0) return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE handle, DWORD *sizeHigh) {
    auto file = LookupFile(handle);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) return INVALID_FILE_SIZE;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL DeleteFileA(LPCSTR path) {
    return FailedAllocationAs<BOOL>(FALSE, [&]() -> BOOL {
        std::string host;
        struct stat st;
        if (!PlatformMapPath(path, &host) || lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
        return unlink(host.c_str()) == 0 ? TRUE : FALSE;
    });
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    return FailedAllocationAs<BOOL>(FALSE, [&]() -> BOOL {
        std::string hostFrom, hostTo;
        struct stat st;
        if (!PlatformMapPath(from, &hostFrom) || !PlatformMapPath(to, &hostTo) || lstat(hostFrom.c_str(), &st) != 0)
            return FALSE;
        // rename(2) replaces silently; without the flag an existing target refuses, as on the platform.
        if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(hostTo.c_str(), &st) == 0) return FALSE;
        if (rename(hostFrom.c_str(), hostTo.c_str()) != 0) return FALSE;
        RecordDiskStep("move", hostTo);
        return !(flags & MOVEFILE_WRITE_THROUGH) || SyncFolderOf(hostTo) ? TRUE : FALSE;
    });
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    // The archive layer asks at every open: the folder's Windows name (a conversion of each
    // component) is made again only when the host folder is not the one this thread saw last. The
    // host folder is asked every time, since anything in the process may change it.
    struct Seen {
        std::string host, windows;
    };
    thread_local Seen seen;
    char now[4096];
    if (getcwd(now, sizeof now) == nullptr) {
        // A folder name too long for the buffer takes the long way.
        std::string host;
        seen.host.clear();
        if (!PlatformMapPath(".", &host) || !PlatformHostToWindowsPath(host, &seen.windows)) return 0;
    } else if (seen.host != now) {
        seen.host.clear();
        if (!PlatformHostToWindowsPath(now, &seen.windows)) return 0;
        seen.host = now;
    }
    const std::string &windows = seen.windows;
    // Too small: nothing is written and the size needed (with the terminator) comes back.
    if (!buffer || size <= windows.size()) return static_cast<DWORD>(windows.size() + 1);
    windows.copy(buffer, windows.size());
    buffer[windows.size()] = '\0';
    return static_cast<DWORD>(windows.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    return FailedAllocationAs<BOOL>(FALSE, [&]() -> BOOL {
        std::string host;
        if (!PlatformMapPath(path, &host)) return FALSE;
        return chdir(host.c_str()) == 0 ? TRUE : FALSE;
    });
}

DWORD GetFileAttributesA(LPCSTR path) {
    return FailedAllocationAs<DWORD>(INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
        std::string host;
        struct stat st;
        if (!PlatformMapPath(path, &host)) return INVALID_FILE_ATTRIBUTES;
        if (stat(host.c_str(), &st) == 0) return FileAttributesFromMode(st.st_mode);
        // A link that leads nowhere still takes its name, as a link does on Windows: a caller telling
        // a missing file from one it cannot open must see it.
        if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
        return INVALID_FILE_ATTRIBUTES;
    });
}

int PlatformTestReadFileCount() { return g_readFileCalls.load(); }

void PlatformTestResetReadFileCount() { g_readFileCalls.store(0); }

void PlatformTestShortWrites(int count) { g_shortWrites.store(count); }

void PlatformTestOnWrite(void (*hook)(const char *hostPath)) { g_onWrite.store(hook); }

void PlatformTestFailFlushes(int pass, int count) {
    g_passedFlushes.store(count > 0 ? pass : 0);
    g_failedFlushes.store(count);
}

void PlatformTestRecordDiskSteps(bool on) {
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_recordDisk = on;
    g_diskSteps.clear();
}

std::vector<PlatformTestDiskStep> PlatformTestTakeDiskSteps() {
    std::lock_guard<std::mutex> hold(g_diskLock);
    std::vector<PlatformTestDiskStep> steps;
    steps.swap(g_diskSteps);
    return steps;
}
