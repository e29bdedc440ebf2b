// The benchmarks' yardstick: the CPU seconds one memcpy of a 640 x 480 32-bit frame takes.
#pragma once

#include "bench/clocks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline double MemcpyFrameSeconds() {
    std::vector<uint32_t> a(640 * 480, 0x12345678u), b(640 * 480);
    const int rounds = 200;
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < rounds; ++i) {
        a[i] = (uint32_t)i;
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    return (ThreadCpuSeconds() - start) / rounds;
}
