// SDL2 audio device for the mix: 44.1 kHz, 16-bit, stereo, pulled from SDL's audio thread.
#include "platform/host/sdl2/sound_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/kernel32/kernel32.h"

namespace {

struct SDLSOUND {
    SDL_AudioDeviceID device = 0;
    SOUND_PULL pull = nullptr;
    char name[160] = "SDL2";
};
SDLSOUND g_sdl;

// alsa-lib's error lines go to the debugger output, as the library's own log lines do, instead
// of straight to the terminal: a machine without a sound card would get a screenful at every
// start while SDL tries the default device.
void AlsaError(const char *file, int line, const char *function, int, const char *format, ...) {
    char text[512];
    int n = snprintf(text, sizeof text, "ALSA lib %s:%d:(%s) ", file ? file : "", line, function ? function : "");
    if (n < 0 || n >= (int)sizeof text - 2) n = 0;
    va_list args;
    va_start(args, format);
    vsnprintf(text + n, sizeof text - 1 - n, format ? format : "", args);
    va_end(args);
    const size_t end = strnlen(text, sizeof text - 2);
    text[end] = '\n';
    text[end + 1] = '\0';
    OutputDebugStringA(text);
}

// SDL's ALSA driver loads alsa-lib (or links it): its error handler is set where it is loaded.
void QuietAlsa() {
    void *alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(AlsaError);
    dlclose(alsa);
}

bool InitAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    QuietAlsa();
    return true;
}

void Callback(void *, Uint8 *stream, int bytes) {
    g_sdl.pull(reinterpret_cast<int16_t *>(stream), (uint32_t)bytes / 4);
}

bool OpenDevice() {
    SDL_AudioSpec want{}, have{};
    want.freq = SOUND_OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = SOUND_OUTPUT_CHANNELS;
    want.samples = 1024;
    want.callback = Callback;
    g_sdl.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return g_sdl.device != 0;
}

int Open(SOUND_PULL pull) {
    g_sdl.pull = pull;
    // What SDL's own choice answered (its text names its driver), for the name when it cannot play.
    char refused[96] = "";
    if (!InitAudio()) {
        snprintf(refused, sizeof refused, " (%s)", SDL_GetError());
    } else if (!OpenDevice()) {
        snprintf(refused, sizeof refused, " (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (refused[0]) {
        // No usable sound card: SDL's dummy driver still runs the mix in real time.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!InitAudio()) return -1;
        if (!OpenDevice()) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return -1;
        }
    }
    const char *driver = SDL_GetCurrentAudioDriver();
    snprintf(g_sdl.name, sizeof g_sdl.name, "SDL2 %s%s%s", driver ? driver : "", refused[0] ? ", no sound device" : "",
             refused);
    SDL_PauseAudioDevice(g_sdl.device, 0);
    return 0;
}

void Close() {
    if (!g_sdl.device) return;
    SDL_CloseAudioDevice(g_sdl.device);
    g_sdl.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const SOUND_OUTPUT kOutput = {g_sdl.name, Open, Close};

}  // namespace

const SOUND_OUTPUT *SdlSoundOutput() { return &kOutput; }
