// ParallelVertexRange2::run over 1,000,000 vertices, against the same task function over the
// whole range on the calling thread (run_sync) in the same iteration, for an interval range and
// an indexed one. Two bodies:
//   compute: a few transcendental functions per vertex into a per-vertex output. The figure is
//            the speed-up (one-thread time / parallel time; higher is better).
//   store:   one float store per vertex, where the region's overhead and memory bandwidth decide.
//            The figure is parallel time / one-thread time (lower is better): splitting must not
//            make such light walks slower.
// Each iteration times both runs back to back; the ratio uses the fastest run of each, so that
// other load on the machine during one run distorts it least; still, the speed-up can only show
// while the other cores are free. A summary is printed at the end.

#include "core/threading2.h"

#include <maya/MThreadPool.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned int NUM_VERTS = 1000000;

struct Ranges {
    VertexRange interval;
    VertexRange indexed;

    Ranges() {
        interval.setToAllVerts(NUM_VERTS);
        // Inserted in random order, as a large selection arrives; the walk uses the sorted cache.
        std::vector<unsigned int> order(NUM_VERTS);
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), std::mt19937(4321));
        for (const unsigned int v : order)
            indexed.addVertex(v);
        indexed.rebuildSortedCache();
    }
};

Ranges& ranges() {
    static Ranges instance;
    return instance;
}

void computeBody(const VertexSubrange& subrange, std::vector<float>& out) {
    float* values = out.data();
    subrange.forEach([values](unsigned int v) {
        const double x = v * 1e-6;
        values[v] = static_cast<float>(std::sin(x * 3.0) * std::exp(-x) + std::log1p(x) +
                                       std::cos(x * 7.0) * std::sqrt(x + 1.0));
    });
}

void storeBody(const VertexSubrange& subrange, std::vector<float>& out) {
    float* values = out.data();
    subrange.forEach([values](unsigned int v) { values[v] = 1.0f; });
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double serialSeconds;
    double parallelSeconds;
};

std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> instance;
    return instance;
}

template <typename Body>
void compare(benchmark::State& state, const std::string& name, const VertexRange& range,
             Body body) {
    std::vector<float> out(NUM_VERTS, 0.0f);
    // Wakes the pool's threads and touches the output before anything is timed.
    ParallelVertexRange2::run(body, range, out);
    double bestSerial = std::numeric_limits<double>::max();
    double bestParallel = std::numeric_limits<double>::max();
    for (auto _ : state) {
        auto start = Clock::now();
        ParallelVertexRange2::run_sync(body, range, out);
        benchmark::ClobberMemory();
        bestSerial = std::min(bestSerial, secondsSince(start));

        start = Clock::now();
        ParallelVertexRange2::run(body, range, out);
        benchmark::ClobberMemory();
        const double parallel = secondsSince(start);
        bestParallel = std::min(bestParallel, parallel);
        state.SetIterationTime(parallel);
    }
    benchmark::DoNotOptimize(out.data());
    state.counters["serial_ms"] = bestSerial * 1e3;
    state.counters["parallel_ms"] = bestParallel * 1e3;
    state.counters["speedup"] = bestSerial / bestParallel;
    figures()[name] = Figures{bestSerial, bestParallel};
}

void BM_compute_interval(benchmark::State& state) {
    compare(state, "compute interval", ranges().interval, &computeBody);
}
void BM_store_interval(benchmark::State& state) {
    compare(state, "store interval", ranges().interval, &storeBody);
}
void BM_compute_indexed(benchmark::State& state) {
    compare(state, "compute indexed", ranges().indexed, &computeBody);
}
void BM_store_indexed(benchmark::State& state) {
    compare(state, "store indexed", ranges().indexed, &storeBody);
}

BENCHMARK(BM_compute_interval)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_store_interval)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_compute_indexed)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_store_indexed)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printSpeedup(const char* name, double atLeast) {
    const auto found = figures().find(name);
    if (found == figures().end())
        return;
    const double speedup = found->second.serialSeconds / found->second.parallelSeconds;
    std::printf(
        "  %-16s one thread %.3f ms, parallel %.3f ms: speed-up %.2f (target >= %.2f: %s)\n", name,
        found->second.serialSeconds * 1e3, found->second.parallelSeconds * 1e3, speedup, atLeast,
        speedup >= atLeast ? "met" : "MISSED");
}

void printSlowdown(const char* name, double atMost) {
    const auto found = figures().find(name);
    if (found == figures().end())
        return;
    const double ratio = found->second.parallelSeconds / found->second.serialSeconds;
    std::printf(
        "  %-16s one thread %.3f ms, parallel %.3f ms: parallel/serial %.2f (target <= %.2f: %s)\n",
        name, found->second.serialSeconds * 1e3, found->second.parallelSeconds * 1e3, ratio, atMost,
        ratio <= atMost ? "met" : "MISSED");
}

void printSummary() {
    std::printf("\nParallelVertexRange2 over %u vertices, %u tasks, %u hardware threads:\n",
                NUM_VERTS, ParallelVertexRange2::NUM_TASKS, std::thread::hardware_concurrency());
    // The speed-up target assumes two cores.
    printSpeedup("compute interval", 1.7);
    printSlowdown("store interval", 1.1);
    printSpeedup("compute indexed", 1.7);
    printSlowdown("store indexed", 1.1);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MThreadPool::init();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    MThreadPool::release();
    return 0;
}
