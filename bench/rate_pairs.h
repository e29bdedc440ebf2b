// The benchmarks' reporting against their yardsticks. The machine is shared, so a case's wall
// time also counts the turns other programs take on its core: every verdict and ratio is taken
// from CPU time (the benchmark thread's, as Google Benchmark measures it, or the process's where
// a case asks for it), and the wall figure is printed beside it. Names are shown without the
// "BM_" prefix.
#pragma once

#include "bench/clocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

inline void ReportPixels(benchmark::State &state, double pixelsPerFrame) {
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] =
        benchmark::Counter((double)state.iterations() * pixelsPerFrame / 1e6, benchmark::Counter::kIsRate);
}

// One iteration of a case, in seconds: CPU time and wall time (a case's manual time, where it
// keeps one, stands for its wall time). -1 when the case did not run.
struct CaseTime {
    double cpu = -1, wall = -1;
    bool Ran() const { return cpu > 0 && wall > 0; }
};

// A case's name without the suffixes of its options: "BM_Frame/0/32" (cases can be looked up by
// their full names too, "BM_Frame/0/32/real_time").
inline std::string CaseName(const benchmark::BenchmarkReporter::Run &r) {
    return r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + r.run_name.args;
}

inline const char *ShownName(const std::string &name) {
    return name.compare(0, 3, "BM_") == 0 ? name.c_str() + 3 : name.c_str();
}

// "mine 1.234 ms CPU (wall 1.301), yardstick 2.000 ms CPU (wall 2.310): ratio 0.62 (wall 0.56)".
inline void PrintTimeRatio(const std::string &mine, const CaseTime &a, const std::string &yardstick,
                           const CaseTime &b) {
    if (!a.Ran() || !b.Ran()) return;
    std::printf("%-28s %9.3f ms CPU (wall %9.3f)   %-24s %9.3f ms CPU (wall %9.3f)   ratio %.2f (wall %.2f)\n",
                ShownName(mine), a.cpu * 1e3, a.wall * 1e3, ShownName(yardstick), b.cpu * 1e3, b.wall * 1e3,
                a.cpu / b.cpu, a.wall / b.wall);
}

// A console reporter that keeps, per case, each repetition's time per iteration and counters,
// and at the end hands itself to `finish`, which reads their medians.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    explicit TimesReporter(std::function<void(const TimesReporter &)> finish) : finish_(std::move(finish)) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0) continue;
            Keep(r, cases_[CaseName(r)]);
            if (r.run_name.str() != CaseName(r)) Keep(r, cases_[r.run_name.str()]);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (finish_) finish_(*this);
    }

    // The medians of the case's repetitions.
    CaseTime Time(const std::string &name) const {
        auto it = cases_.find(name);
        if (it == cases_.end()) return {};
        return CaseTime{Median(it->second.cpu), Median(it->second.wall)};
    }
    // A counter's median, -1 when the case has none.
    double Counter(const std::string &name, const std::string &counter) const {
        auto it = cases_.find(name);
        if (it == cases_.end()) return -1;
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? -1 : Median(c->second);
    }
    // A rate counter's median over CPU time and over wall time (Google Benchmark divides by the
    // one the case measures by).
    std::pair<double, double> Rate(const std::string &name, const std::string &counter) const {
        auto it = cases_.find(name);
        if (it == cases_.end()) return {-1, -1};
        auto c = it->second.counters.find(counter);
        if (c == it->second.counters.end()) return {-1, -1};
        std::vector<double> cpu, wall;
        for (size_t i = 0; i < c->second.size(); ++i) {
            cpu.push_back(c->second[i] * it->second.perCpu[i]);
            wall.push_back(c->second[i] * it->second.perWall[i]);
        }
        return {Median(cpu), Median(wall)};
    }
    // The time ratio of a case to its yardstick's, printed (nothing when either did not run).
    void PrintRatio(const std::string &mine, const std::string &yardstick) const {
        PrintTimeRatio(mine, Time(mine), yardstick, Time(yardstick));
    }

private:
    struct Case {
        std::vector<double> cpu, wall, perCpu, perWall;
        std::map<std::string, std::vector<double>> counters;
    };
    static void Keep(const Run &r, Case &c) {
        c.cpu.push_back(r.cpu_accumulated_time / (double)r.iterations);
        c.wall.push_back(r.real_accumulated_time / (double)r.iterations);
        // Rates are over the wall (or manual) time where the case measures by it.
        const std::string &type = r.run_name.time_type;
        const bool realTime = type.find("real_time") != std::string::npos || type.find("manual_time") != std::string::npos;
        c.perCpu.push_back(realTime && r.cpu_accumulated_time > 0 ? r.real_accumulated_time / r.cpu_accumulated_time
                                                                  : 1.0);
        c.perWall.push_back(!realTime && r.real_accumulated_time > 0
                                ? r.cpu_accumulated_time / r.real_accumulated_time
                                : 1.0);
        for (const auto &[name, counter] : r.counters) c.counters[name].push_back((double)counter);
    }
    static double Median(std::vector<double> v) {
        if (v.empty()) return -1;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::function<void(const TimesReporter &)> finish_;
    std::map<std::string, Case> cases_;
};

// Runs the benchmarks with a reporter; main's body.
inline int RunWithReporter(int argc, char **argv, benchmark::BenchmarkReporter &reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Runs the benchmarks and ends with each pair's Mpix/s and rate ratio (case against yardstick),
// from CPU time with the wall figures beside; main's body.
inline int RunWithRatios(int argc, char **argv, std::vector<std::pair<std::string, std::string>> pairs) {
    TimesReporter reporter([&pairs](const TimesReporter &r) {
        for (const auto &[mine, yardstick] : pairs) {
            const auto a = r.Rate(mine, "Mpix/s"), b = r.Rate(yardstick, "Mpix/s");
            if (a.first <= 0 || b.first <= 0 || a.second <= 0 || b.second <= 0) continue;
            std::printf("%-24s %9.1f Mpix/s CPU (wall %7.1f)   %-24s %9.1f Mpix/s CPU (wall %7.1f)   ratio %.2f "
                        "(wall %.2f)\n",
                        ShownName(mine), a.first, a.second, ShownName(yardstick), b.first, b.second, a.first / b.first,
                        a.second / b.second);
        }
    });
    return RunWithReporter(argc, argv, reporter);
}

// A console reporter that keeps, per case, one value of each repetition (a counter's, or the CPU
// time when the counter is empty) and at the end hands their medians to `finish`; the medians of
// the case's other counters are there too, named "counter@case". Cases are named in full here
// ("BM_Play/0/iterations:1/real_time").
class MedianReporter : public benchmark::ConsoleReporter {
public:
    using Median = std::function<double(const std::string &name)>;  // -1 when the case did not run
    MedianReporter(std::string counter, std::function<void(const Median &)> finish)
        : counter_(std::move(counter)), finish_(std::move(finish)) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto it = r.counters.find(counter_);
            if (counter_.empty()) values_[r.run_name.str()].push_back(r.GetAdjustedCPUTime());
            else if (it != r.counters.end()) values_[r.run_name.str()].push_back((double)it->second);
            for (const auto &[name, value] : r.counters) values_[name + "@" + r.run_name.str()].push_back((double)value);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        finish_([this](const std::string &name) {
            std::vector<double> v = values_[name];
            if (v.empty()) return -1.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        });
    }

private:
    std::string counter_;
    std::function<void(const Median &)> finish_;
    std::map<std::string, std::vector<double>> values_;
};
