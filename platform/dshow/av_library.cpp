/*
 * Loads FFmpeg's five shared libraries by their major-version sonames, at most once per process,
 * and fills g_av with every call in KELMOR_AV_CALLS found by dlsym.
 */
#include "platform/dshow/av_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

#include "platform/kernel32/kernel32.h"

AVLIBRARY g_av;

namespace {

// If LIBAVUTIL_VERSION_MAJOR is N, KELMOR_SONAME(avutil, ...) gives "libavutil.so.N".
#define KELMOR_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
const char *const kLibraries[] = {
    KELMOR_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),     KELMOR_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    KELMOR_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),   KELMOR_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    KELMOR_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
#undef KELMOR_SONAME

// On the debugger output, as the libraries' own lines: the terminal stays quiet.
void Say(const char *format, const char *what, const char *why) {
    char line[512];
    std::snprintf(line, sizeof line, format, what, why);
    OutputDebugStringA(line);
}

bool Load() {
    void *handles[sizeof kLibraries / sizeof kLibraries[0]];
    int count = 0;
    for (const char *name : kLibraries) {
        // RTLD_NOW resolves each library's symbols at load, so a broken one fails here; RTLD_LOCAL
        // keeps them out of the global symbol namespace.
        handles[count] = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!handles[count]) {
            Say("FFmpeg's %s does not load (%s): movies other than Ogg Theora do not open\n", name, dlerror());
            return false;
        }
        ++count;
    }
    // Each call from whichever library holds it; the libraries stay loaded to the end.
    auto find = [&](const char *call) -> void * {
        for (int i = 0; i < count; ++i)
            if (void *p = dlsym(handles[i], call)) return p;
        Say("FFmpeg's libraries lack %s: movies other than Ogg Theora do not open\n", call, "");
        return nullptr;
    };
    bool ok = true;
// The assignment comes before && ok, so every call is looked up and every missing one is reported,
// even after an earlier miss.
#define KELMOR_AV_BIND(name) ok = (g_av.name = reinterpret_cast<decltype(g_av.name)>(find(#name))) && ok;
    KELMOR_AV_CALLS(KELMOR_AV_BIND)
#undef KELMOR_AV_BIND
    return ok;
}

}  // namespace

bool LoadAvLibraries() {
    static std::once_flag once;
    static bool loaded = false;
    // call_once runs Load a single time; later calls return its first result without retrying,
    // even when it was false.
    std::call_once(once, [] { loaded = Load(); });
    return loaded;
}
