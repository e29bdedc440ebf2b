// Standard input, output and error held open from the start.
#include "platform/kernel32/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<bool> g_done{false};
}  // namespace

void PlatformOpenClosedStandardDescriptors() {
    if (g_done.exchange(true)) return;
    // In ascending order, so that the lowest free descriptor open() hands out is the one closed.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

namespace {
// Before any static initialiser of the program (the default priority is the last), so that none
// of them opens a file onto a standard descriptor.
__attribute__((constructor(101))) void OpenAtStart() { PlatformOpenClosedStandardDescriptors(); }
}  // namespace
