// A whole start of the library, one frame presented and the end, against a minimal SDL2 program
// doing the same (video and audio started, a 640 x 480 window with a software renderer, one frame cleared
// and presented, everything ended). Each start runs in a child process of its own; its CPU time
// (user and system, all threads) comes from the child's resource usage. Each round starts both
// (the order alternating), and the verdict is the median of the rounds' ratios; the peak resident
// memory of each child (its resource usage's maximum) is weighed the same way, against a goal of
// at most 1.3 times SDL2's. Without a display
// the library runs on its headless host and SDL2 on its dummy video and audio drivers;
// under an X server both open real windows and SDL2's sound device. Run it on one core (taskset -c N) on a shared machine.
//   start_bench [--rounds=N]
#include <kelmor/kelmor.h>

#include "bench/clocks.h"
#include "tests/fixtures/own_runtime_dir.h"

#include <SDL.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int KelmorStart() {
    ChangeWindowMode(1);
    if (InitLibrary() != 0) return 1;
    SetDrawTarget(BACK_PAGE);
    ClearDrawTarget();
    PresentBackScreen();
    ProcessWindowMessages();
    EndLibrary();
    return 0;
}

int Sdl2Start() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window *window = SDL_CreateWindow("Kelmor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    if (window == nullptr) return 1;
    // The software renderer, as the library draws in software too.
    SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return 1;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    while (SDL_PollEvent(&event)) {}
    if (audio != 0) SDL_CloseAudioDevice(audio);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

struct ChildCost {
    double cpu = -1;     // seconds, user and system; -1 when it failed
    double peakMb = -1;  // peak resident memory
};

ChildCost RunChild(const char *self, const char *mode, const std::filesystem::path &folder) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(2);
        execl(self, self, mode, (char *)nullptr);
        _exit(3);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return ChildCost{(double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec * 1e-6 +
                         (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec * 1e-6,
                     (double)usage.ru_maxrss / 1024.0};
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "kelmor") == 0) return KelmorStart();
    if (argc > 1 && strcmp(argv[1], "sdl2") == 0) return Sdl2Start();
    const int rounds = RoundsArgument(argc, argv, 11);
    const bool display = getenv("DISPLAY") != nullptr && getenv("DISPLAY")[0] != '\0';
    if (!display) {
        // Neither opens a sound device: the headless library follows its sink's clock.
        setenv("KELMOR_HOST", "headless", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Other checkouts' starts may run beside it on a shared machine.
        UseOwnRuntimeDir();
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmor-start-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path folder = pattern;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();

    std::vector<double> kelmor, sdl2, ratio, kelmorPeak, sdl2Peak, peakRatio;
    for (int round = 0; round < rounds; round++) {
        ChildCost k, s;
        if (round % 2 == 0) {
            k = RunChild(self.c_str(), "kelmor", folder);
            s = RunChild(self.c_str(), "sdl2", folder);
        } else {
            s = RunChild(self.c_str(), "sdl2", folder);
            k = RunChild(self.c_str(), "kelmor", folder);
        }
        if (k.cpu <= 0 || s.cpu <= 0 || k.peakMb <= 0 || s.peakMb <= 0) {
            std::fprintf(stderr, "a start failed (library %.3f, SDL2 %.3f)\n", k.cpu, s.cpu);
            return 1;
        }
        kelmor.push_back(k.cpu);
        sdl2.push_back(s.cpu);
        ratio.push_back(k.cpu / s.cpu);
        kelmorPeak.push_back(k.peakMb);
        sdl2Peak.push_back(s.peakMb);
        peakRatio.push_back(k.peakMb / s.peakMb);
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    const double r = MedianOf(ratio);
    std::printf("start, one frame and end (%s), %d rounds; CPU and peak memory of each child process, medians\n",
                display ? "under the X server" : "headless library, SDL2 on its dummy drivers", rounds);
    std::printf("  library %7.2f ms   SDL2 %7.2f ms   ratio %.2f (rounds %.2f .. %.2f)   goal <= 3: %s\n",
                MedianOf(kelmor) * 1e3, MedianOf(sdl2) * 1e3, r, *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()), r <= 3 ? "met" : "NOT MET");
    const double p = MedianOf(peakRatio);
    std::printf("  peak resident memory: library %6.1f MB   SDL2 %6.1f MB   ratio %.2f (rounds %.2f .. %.2f)   goal <= "
                "1.3: %s\n",
                MedianOf(kelmorPeak), MedianOf(sdl2Peak), p, *std::min_element(peakRatio.begin(), peakRatio.end()),
                *std::max_element(peakRatio.begin(), peakRatio.end()), p <= 1.3 ? "met" : "NOT MET");
    return 0;
}
