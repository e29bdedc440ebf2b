// The class locks: one file a class, "kelmor-window-<class>.lock", in $XDG_RUNTIME_DIR, or where
// that is unset or cannot be used, in a folder of the user's own, "<TMPDIR or /tmp>/kelmor-<uid>".
// Either folder is used only when it is a directory of the user's that no one else may write in,
// so that no one can have put a link where the file is made; without one, only this process's
// windows are seen. The files stay (taking one that is being removed would race); each holds the
// id of the process that last took it.
#include "platform/user32/class_locks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace wm {
namespace {

std::mutex g_mu;
std::map<std::string, int> g_held;  // lock file name -> its descriptor, locked

// Class names compare ignoring ASCII case: the file name is folded the same way. Bytes other than
// letters, digits, "-" and "_" are written as "%XX"; a long name is cut and a hash of it added.
std::string LockFileName(const std::string &className) {
    std::string folded;
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : className) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        hash = (hash ^ c) * 1099511628211ull;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            folded += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            folded += escaped;
        }
    }
    const size_t kNameMax = 160;
    if (folded.size() > kNameMax) {
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
        folded = folded.substr(0, kNameMax) + tail;
    }
    return "kelmor-window-" + folded + ".lock";
}

// The folder, opened, when it is a directory of this user's that no one else may write in.
int OpenOwnFolder(const std::string &path, int flags) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenIn(int folder, const std::string &name) {
    if (folder < 0) return -1;
    int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(folder);
    return fd;
}

// The class's lock file, made when missing; -1 when no folder serves. Close-on-exec: a program
// this one starts does not hold the class after it.
int OpenLockFile(const std::string &name) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        int fd = OpenIn(OpenOwnFolder(runtime, 0), name);
        if (fd >= 0) return fd;
    }
    // The temporary folder is everyone's: the user's folder in it is made private, and one that
    // is a link or someone else's is not used.
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    folder += "/kelmor-" + std::to_string(geteuid());
    mkdir(folder.c_str(), 0700);
    return OpenIn(OpenOwnFolder(folder, O_NOFOLLOW), name);
}

// The lock taken: the file tells the holder's id to a process that finds the class taken (the
// lock alone decides).
void Hold(const std::string &name, int fd) {
    char id[16];
    int n = std::snprintf(id, sizeof id, "%ld\n", static_cast<long>(getpid()));
    ssize_t written = ftruncate(fd, 0) == 0 ? pwrite(fd, id, static_cast<size_t>(n), 0) : -1;
    (void)written;
    g_held[name] = fd;
}

DWORD ReadHolder(int fd) {
    char id[16] = {};
    if (pread(fd, id, sizeof id - 1, 0) <= 0) return 0;
    return static_cast<DWORD>(std::strtoul(id, nullptr, 10));
}

}  // namespace

bool ClassTakenElsewhere(const std::string &className, DWORD *holder) {
    *holder = 0;
    std::lock_guard<std::mutex> guard(g_mu);
    const std::string name = LockFileName(className);
    if (g_held.count(name)) return false;
    int fd = OpenLockFile(name);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        Hold(name, fd);
        return false;
    }
    const bool taken = errno == EWOULDBLOCK;
    if (taken) *holder = ReadHolder(fd);
    close(fd);
    return taken;
}

void TakeClass(const std::string &className) {
    std::lock_guard<std::mutex> guard(g_mu);
    const std::string name = LockFileName(className);
    if (g_held.count(name)) return;
    int fd = OpenLockFile(name);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) Hold(name, fd);
    else close(fd);
}

void LetClassGo(const std::string &className) {
    std::lock_guard<std::mutex> guard(g_mu);
    auto it = g_held.find(LockFileName(className));
    if (it == g_held.end()) return;
    close(it->second);
    g_held.erase(it);
}

void LetEveryClassGo() {
    std::lock_guard<std::mutex> guard(g_mu);
    for (auto &[name, fd] : g_held) close(fd);
    g_held.clear();
}

}  // namespace wm
