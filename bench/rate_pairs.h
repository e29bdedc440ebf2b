// The benchmarks' reporting against their yardsticks. The machine is shared, so a case's wall
// time also counts the turns other programs take on its core: every verdict and ratio is taken
// from CPU time (the benchmark thread's, as Google Benchmark measures it, or the process's where
// a case asks for it), and the wall figure is printed beside it. Names are shown without the
// "BM_" prefix.
// The cases run in interleaved rounds: every round runs each case once, in turn, so that a case
// and its yardstick meet the same moment of the machine's load; a ratio is the median of the
// rounds' own ratios (one slow round moves it no more than any other), a time the median of the
// rounds' times. `--rounds=N` (or `--benchmark_repetitions=N`) sets the rounds, 5 by default.
#pragma once

#include "bench/clocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The round that runs now (0 first) and how many run.
struct BenchRounds {
    int round = 0, rounds = 1;
    bool Last() const { return round + 1 >= rounds; }
};
inline BenchRounds &Rounds() {
    static BenchRounds rounds;
    return rounds;
}

// The median of the per-round ratios a[r] / b[r], over the rounds in which both ran (a value
// of 0 or less did not run); -1 when they never met.
inline double MedianOfRoundRatios(const std::map<int, double> &a, const std::map<int, double> &b) {
    std::vector<double> ratios;
    for (const auto &[round, value] : a) {
        auto other = b.find(round);
        if (value > 0 && other != b.end() && other->second > 0) ratios.push_back(value / other->second);
    }
    return MedianOf(ratios);
}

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

// A case's time against its yardstick's: the ratio of the rounds (CPU and wall), -1 when the
// two never ran in one round.
struct RoundRatio {
    double cpu = -1, wall = -1;
    int rounds = 0;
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

// "mine 1.234 ms CPU (wall 1.301), yardstick 2.000 ms CPU (wall 2.310): ratio 0.62 (wall 0.56)";
// the ratio is the rounds' where it is given, else the medians'.
inline void PrintTimeRatio(const std::string &mine, const CaseTime &a, const std::string &yardstick, const CaseTime &b,
                           const RoundRatio &rounds = {}) {
    if (!a.Ran() || !b.Ran()) return;
    const double cpu = rounds.Ran() ? rounds.cpu : a.cpu / b.cpu, wall = rounds.Ran() ? rounds.wall : a.wall / b.wall;
    std::printf("%-28s %9.3f ms CPU (wall %9.3f)   %-24s %9.3f ms CPU (wall %9.3f)   ratio %.2f (wall %.2f)",
                ShownName(mine), a.cpu * 1e3, a.wall * 1e3, ShownName(yardstick), b.cpu * 1e3, b.wall * 1e3, cpu, wall);
    if (rounds.Ran()) std::printf(", median of %d rounds", rounds.rounds);
    std::printf("\n");
}

// The console's lines of every round, its context once and a line at each round's start.
class RoundsConsoleReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context &context) override {
        if (Rounds().round == 0) return ConsoleReporter::ReportContext(context);
        std::fprintf(stdout, "-- round %d of %d\n", Rounds().round + 1, Rounds().rounds);
        return true;
    }
};

// A console reporter that keeps, per case, each round's (and repetition's) time per iteration
// and counters, and after the last round hands itself to `finish`, which reads their medians
// and the rounds' ratios.
class TimesReporter : public RoundsConsoleReporter {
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
        if (finish_ && Rounds().Last()) finish_(*this);
    }

    // The medians of the case's rounds (and repetitions).
    CaseTime Time(const std::string &name) const {
        auto it = cases_.find(name);
        if (it == cases_.end()) return {};
        return CaseTime{Median(it->second.cpu), Median(it->second.wall)};
    }
    // The case's time against the yardstick's: the median of the rounds' ratios.
    RoundRatio Ratio(const std::string &mine, const std::string &yardstick) const {
        auto a = cases_.find(mine), b = cases_.find(yardstick);
        if (a == cases_.end() || b == cases_.end()) return {};
        RoundRatio r{MedianOfRoundRatios(a->second.cpuByRound, b->second.cpuByRound),
                     MedianOfRoundRatios(a->second.wallByRound, b->second.wallByRound), 0};
        for (const auto &[round, value] : a->second.cpuByRound) r.rounds += b->second.cpuByRound.count(round) ? 1 : 0;
        return r;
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
    // A rate counter's ratio to the yardstick's, the median of the rounds' ratios over CPU time
    // and over wall time.
    RoundRatio RateRatio(const std::string &mine, const std::string &yardstick, const std::string &counter) const {
        auto a = cases_.find(mine), b = cases_.find(yardstick);
        if (a == cases_.end() || b == cases_.end()) return {};
        auto ra = a->second.rateByRound.find(counter), rb = b->second.rateByRound.find(counter);
        if (ra == a->second.rateByRound.end() || rb == b->second.rateByRound.end()) return {};
        RoundRatio r{MedianOfRoundRatios(ra->second.first, rb->second.first),
                     MedianOfRoundRatios(ra->second.second, rb->second.second), 0};
        for (const auto &[round, value] : ra->second.first) r.rounds += rb->second.first.count(round) ? 1 : 0;
        return r;
    }
    // The time ratio of a case to its yardstick's, printed (nothing when either did not run).
    void PrintRatio(const std::string &mine, const std::string &yardstick) const {
        PrintTimeRatio(mine, Time(mine), yardstick, Time(yardstick), Ratio(mine, yardstick));
    }

private:
    struct Case {
        std::vector<double> cpu, wall, perCpu, perWall;
        std::map<std::string, std::vector<double>> counters;
        // Per round (a case's last repetition in the round stands for it).
        std::map<int, double> cpuByRound, wallByRound;
        std::map<std::string, std::pair<std::map<int, double>, std::map<int, double>>> rateByRound;
    };
    static void Keep(const Run &r, Case &c) {
        c.cpu.push_back(r.cpu_accumulated_time / (double)r.iterations);
        c.wall.push_back(r.real_accumulated_time / (double)r.iterations);
        c.cpuByRound[Rounds().round] = c.cpu.back();
        c.wallByRound[Rounds().round] = c.wall.back();
        // Rates are over the wall (or manual) time where the case measures by it.
        const std::string &type = r.run_name.time_type;
        const bool realTime =
            type.find("real_time") != std::string::npos || type.find("manual_time") != std::string::npos;
        c.perCpu.push_back(realTime && r.cpu_accumulated_time > 0 ? r.real_accumulated_time / r.cpu_accumulated_time
                                                                  : 1.0);
        c.perWall.push_back(!realTime && r.real_accumulated_time > 0 ? r.cpu_accumulated_time / r.real_accumulated_time
                                                                     : 1.0);
        for (const auto &[name, counter] : r.counters) {
            c.counters[name].push_back((double)counter);
            auto &rates = c.rateByRound[name];
            rates.first[Rounds().round] = (double)counter * c.perCpu.back();
            rates.second[Rounds().round] = (double)counter * c.perWall.back();
        }
    }
    static double Median(const std::vector<double> &v) { return MedianOf(v); }
    std::function<void(const TimesReporter &)> finish_;
    std::map<std::string, Case> cases_;
};

// Takes the rounds out of the arguments: "--rounds=N" or "--benchmark_repetitions=N" (the cases
// then run once a round), `fallback` when neither is given.
inline int TakeRounds(int &argc, char **argv, int fallback = 5) {
    int rounds = fallback, kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool taken = false;
        for (const char *flag : {"--rounds=", "--benchmark_repetitions="})
            if (a.compare(0, std::strlen(flag), flag) == 0) {
                rounds = std::max(1, std::atoi(a.c_str() + std::strlen(flag)));
                taken = true;
            }
        if (!taken) argv[kept++] = argv[i];
    }
    argc = kept;
    return rounds;
}

// Runs the benchmarks with a reporter in interleaved rounds; main's body.
inline int RunWithReporter(int argc, char **argv, benchmark::BenchmarkReporter &reporter) {
    const int rounds = TakeRounds(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Rounds().rounds = rounds;
    for (Rounds().round = 0; Rounds().round < rounds; ++Rounds().round) benchmark::RunSpecifiedBenchmarks(&reporter);
    Rounds().round = rounds - 1;
    benchmark::Shutdown();
    return 0;
}

// Runs the benchmarks and ends with each pair's Mpix/s and rate ratio (case against yardstick,
// the median of the rounds' ratios), from CPU time with the wall figures beside; main's body.
inline int RunWithRatios(int argc, char **argv, std::vector<std::pair<std::string, std::string>> pairs) {
    TimesReporter reporter([&pairs](const TimesReporter &r) {
        for (const auto &[mine, yardstick] : pairs) {
            const auto a = r.Rate(mine, "Mpix/s"), b = r.Rate(yardstick, "Mpix/s");
            const RoundRatio ratio = r.RateRatio(mine, yardstick, "Mpix/s");
            if (a.first <= 0 || b.first <= 0 || a.second <= 0 || b.second <= 0 || !ratio.Ran()) continue;
            std::printf("%-24s %9.1f Mpix/s CPU (wall %7.1f)   %-24s %9.1f Mpix/s CPU (wall %7.1f)   ratio %.2f "
                        "(wall %.2f), median of %d rounds\n",
                        ShownName(mine), a.first, a.second, ShownName(yardstick), b.first, b.second, ratio.cpu,
                        ratio.wall, ratio.rounds);
        }
    });
    return RunWithReporter(argc, argv, reporter);
}

// A console reporter that keeps, per case, one value of each round (a counter's, or the CPU
// time when the counter is empty) and after the last round hands their medians to `finish`;
// the medians of the case's other counters are there too, named "counter@case". Cases are named
// in full here ("BM_Play/0/iterations:1/real_time"). `Ratio` gives the median of the rounds'
// ratios of two such values.
class MedianReporter : public RoundsConsoleReporter {
public:
    using Median = std::function<double(const std::string &name)>;  // -1 when the case did not run
    MedianReporter(std::string counter, std::function<void(const Median &)> finish)
        : counter_(std::move(counter)), finish_(std::move(finish)) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto it = r.counters.find(counter_);
            if (counter_.empty()) Keep(r.run_name.str(), r.GetAdjustedCPUTime());
            else if (it != r.counters.end()) Keep(r.run_name.str(), (double)it->second);
            for (const auto &[name, value] : r.counters) Keep(name + "@" + r.run_name.str(), (double)value);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!Rounds().Last()) return;
        finish_([this](const std::string &name) {
            auto it = values_.find(name);
            return it == values_.end() ? -1.0 : MedianOf(it->second);
        });
    }
    // The median of the rounds' ratios of two values, -1 when they never ran in one round.
    double Ratio(const std::string &mine, const std::string &yardstick) const {
        auto a = byRound_.find(mine), b = byRound_.find(yardstick);
        return a == byRound_.end() || b == byRound_.end() ? -1 : MedianOfRoundRatios(a->second, b->second);
    }

private:
    void Keep(const std::string &name, double value) {
        values_[name].push_back(value);
        byRound_[name][Rounds().round] = value;
    }
    std::string counter_;
    std::function<void(const Median &)> finish_;
    std::map<std::string, std::vector<double>> values_;
    std::map<std::string, std::map<int, double>> byRound_;
};
