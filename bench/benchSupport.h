#pragma once

// What the benchmark programs share: a clock, the figures each prints after its run (ratios
// against a bound measured in the same run), and the main that runs the benchmarks and prints
// them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Seconds on the steady clock.
inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU seconds of the calling thread, for figures that other load on the machine should distort
// least.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Figures in the order first recorded; recording a name again replaces its value, so a
// benchmark run several times reports its last run.
inline std::vector<std::pair<std::string, double>>& summary() {
    static std::vector<std::pair<std::string, double>> figures;
    return figures;
}

inline void record(const std::string& name, double value) {
    for (auto& figure : summary()) {
        if (figure.first == name) {
            figure.second = value;
            return;
        }
    }
    summary().emplace_back(name, value);
}

inline void printSummary(const char* title) {
    std::size_t width = 0;
    for (const auto& figure : summary())
        width = std::max(width, figure.first.size());
    std::printf("\n%s:\n", title);
    for (const auto& figure : summary())
        std::printf("  %-*s %.2f\n", static_cast<int>(width), figure.first.c_str(), figure.second);
}

// Times a small and a large case of one operation alternately in every iteration (the large
// one is the benchmark's own time), shows both in microseconds and records the ratio of their
// totals under the name. Each callable runs the operation once and answers its seconds.
template <typename Small, typename Large>
double recordSizeRatio(benchmark::State& state, const std::string& name, Small&& timeSmall,
                       Large&& timeLarge) {
    double smallSeconds = 0.0;
    double largeSeconds = 0.0;
    for (auto _ : state) {
        smallSeconds += timeSmall();
        const double large = timeLarge();
        largeSeconds += large;
        state.SetIterationTime(large);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["small_us"] = smallSeconds / iterations * 1e6;
    state.counters["large_us"] = largeSeconds / iterations * 1e6;
    const double ratio = largeSeconds / smallSeconds;
    state.counters["large_to_small"] = ratio;
    record(name, ratio);
    return ratio;
}

// The body of every benchmark program's main.
inline int runAndSummarize(int argc, char** argv, const char* title) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!summary().empty())
        printSummary(title);
    return 0;
}

} // namespace bench
