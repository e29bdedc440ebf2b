// The benchmarks' clocks: CPU time, which counts only the work of this process (the machine is
// shared), and wall time.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

// CPU seconds used so far by the calling thread, and by the whole process.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

inline double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Both clocks at once: the difference of two readings times a stretch of code in CPU seconds (the
// calling thread's, or the process's where other threads work for it) and in wall seconds.
struct Clocks {
    double cpu = 0, wall = 0;
    static Clocks Now(bool process = false) {
        return Clocks{process ? ProcessCpuSeconds() : ThreadCpuSeconds(), WallSeconds()};
    }
    Clocks operator-(const Clocks &o) const { return Clocks{cpu - o.cpu, wall - o.wall}; }
    Clocks &operator+=(const Clocks &o) {
        cpu += o.cpu;
        wall += o.wall;
        return *this;
    }
};

// The median of the values (the upper one of an even count), -1 for none.
inline double MedianOf(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Interleaved rounds for a benchmark that times its own sides (a case and its yardstick, or
// several): every round runs each side once, the first side of a round one further on each
// round, so that every side meets the machine's load alike; each side's time of each round is
// kept. The verdict is the median of the rounds' ratios (RoundsTimes::Ratio): one slow round
// moves it no more than any other.
struct RoundsTimes {
    std::vector<std::vector<Clocks>> times;  // [side][round]

    // The median of a side's rounds.
    Clocks Median(size_t side) const {
        std::vector<double> cpu, wall;
        for (const Clocks &c : times[side]) {
            cpu.push_back(c.cpu);
            wall.push_back(c.wall);
        }
        return Clocks{MedianOf(cpu), MedianOf(wall)};
    }
    // The median of the rounds' ratios side a / side b, CPU and wall.
    Clocks Ratio(size_t a, size_t b) const {
        std::vector<double> cpu, wall;
        for (size_t r = 0; r < times[a].size() && r < times[b].size(); ++r) {
            if (times[b][r].cpu > 0) cpu.push_back(times[a][r].cpu / times[b][r].cpu);
            if (times[b][r].wall > 0) wall.push_back(times[a][r].wall / times[b][r].wall);
        }
        return Clocks{MedianOf(cpu), MedianOf(wall)};
    }
};

// Runs `rounds` rounds of the sides; a side's time is the calling thread's CPU time, or the
// process's where `process` is set (other threads work for it).
inline RoundsTimes InterleavedRounds(int rounds, const std::vector<std::function<void()>> &sides,
                                     bool process = false) {
    RoundsTimes t;
    t.times.assign(sides.size(), std::vector<Clocks>((size_t)std::max(rounds, 0)));
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t side = (k + (size_t)r) % sides.size();
            const Clocks start = Clocks::Now(process);
            sides[side]();
            t.times[side][(size_t)r] = Clocks::Now(process) - start;
        }
    return t;
}

// The rounds a program that times its own sides is asked for: "--rounds=N" or a bare N among
// its arguments, `fallback` when neither is given.
inline int RoundsArgument(int argc, char **argv, int fallback) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strncmp(a, "--rounds=", 9) == 0) a += 9;
        if (std::atoi(a) > 0) return std::atoi(a);
    }
    return fallback;
}
