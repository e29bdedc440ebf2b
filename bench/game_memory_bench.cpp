// The game's peak resident memory as a player's game reaches it: the game started in a demo data
// set with its full-length music, NEW GAME chosen on the title, the new-game room's talk read and
// twenty seconds of walking and jumping, then Escape. Each round runs the game (the brisgal
// program itself) in a child process on the headless host with a key script and takes its peak
// from the child's resource usage, with its CPU time beside. The music is decoded whole as the
// game loads it (37 MB of the peak); the goal is at most 100 MB, where the code before the round
// that made every loaded picture's drawing copy at once peaked at 93 MB here.
//   game_memory_bench [--rounds=N]
#include "bench/clocks.h"
#include "tests/fixtures/own_runtime_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kGoalMb = 100.0;

// DirectInput key codes: X chooses and reads on, Z jumps, the arrows walk, Escape ends.
const char *const kKeys[] = {
    "# frame event key", "120 down 45", "122 up 45",  // NEW GAME
    "300 down 45",       "302 up 45",   "360 down 45",   "362 up 45",   "420 down 45",  "422 up 45",
    "480 down 45",       "482 up 45",   "540 down 45",   "542 up 45",   "640 down 205", "1000 up 205",
    "1000 down 44",      "1020 up 44",  "1040 down 203", "1300 up 203", "1300 down 44", "1320 up 44",
    "1320 down 205",     "1560 up 205", "1800 down 1",   "1802 up 1",
};

struct Peak {
    double mb = -1, cpu = -1;
};

Peak RunGame(const std::filesystem::path &data, const std::filesystem::path &keys) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(data.c_str()) != 0) _exit(2);
        setenv("KELMOR_HOST", "headless", 1);
        setenv("KELMOR_KEY_SCRIPT", keys.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(2);
        execl(KELMOR_BRISGAL, KELMOR_BRISGAL, (char *)nullptr);
        _exit(3);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return Peak{(double)usage.ru_maxrss / 1024.0, (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                                                      (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6};
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = RoundsArgument(argc, argv, 3);
    // Other checkouts' games may run beside it on a shared machine.
    UseOwnRuntimeDir();
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmor-game-memory-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path folder = pattern, data = folder / "data", keys = folder / "keys.txt";
    const std::string make = std::string(KELMOR_DEMO_DATA_GEN) + " " + data.string() + " > /dev/null";
    bool ready = std::system(make.c_str()) == 0;
    {
        std::ofstream out(keys);
        for (const char *line : kKeys) out << line << "\n";
        ready = ready && out.good();
    }
    std::vector<double> peaks, cpu;
    for (int round = 0; ready && round < rounds; ++round) {
        const Peak p = RunGame(data, keys);
        if (p.mb <= 0) {
            std::fprintf(stderr, "the game did not run to its end\n");
            ready = false;
            break;
        }
        peaks.push_back(p.mb);
        cpu.push_back(p.cpu);
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (!ready) return 1;
    const double peak = MedianOf(peaks);
    std::printf("the game's peak resident memory over its start, NEW GAME and 20 s of play (headless), %d rounds\n",
                rounds);
    std::printf("  peak %.1f MB (rounds %.1f .. %.1f), CPU %.2f s   goal <= %.0f MB: %s\n", peak,
                *std::min_element(peaks.begin(), peaks.end()), *std::max_element(peaks.begin(), peaks.end()),
                MedianOf(cpu), kGoalMb, peak <= kGoalMb ? "met" : "NOT MET");
    return 0;
}
