// The benchmarks' clocks: CPU time, which counts only the work of this process (the machine is
// shared), and wall time.
#pragma once

#include <ctime>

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
