// Row operations over a 1,000,000 x 16 influence weights map on one thread: capping,
// normalizing, pruning and limiting to 4 influences. Every iteration first restores the map
// from a pristine copy with memcpy, so each operation sees the same unfiltered rows; that
// restore is timed as well and is the bound each operation is compared with: same bytes, same
// destination, same run. The ratio (memcpy time / operation time, higher is better) is the
// counter memcpy_ratio, and a summary is printed at the end. Times are the thread's CPU time,
// so that other processes on a shared machine do not count against either side.

#include "core/SkinLayerWeightList.h"
#include "core/normalization.h"
#include "core/weightsLimit.h"

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr unsigned int NUM_VERTS = 1000000;
constexpr unsigned int NUM_INFLUENCES = 16;
constexpr size_t MAP_BYTES = size_t{NUM_VERTS} * NUM_INFLUENCES * sizeof(float);
// Rows sum to more than 1 so that capping and normalizing scale every row (the expensive path)
// and about a third of the weights fall under the prune threshold.
constexpr float ROW_SUM = 1.25f;
constexpr float PRUNE_THRESHOLD = 0.05f;
constexpr unsigned int INFLUENCE_LIMIT = 4;

struct Weights {
    InfluenceWeightsMap map;
    std::vector<float> pristine;

    Weights() {
        map.resize(NUM_VERTS, NUM_INFLUENCES, false);
        for (unsigned int logical = 0; logical < NUM_INFLUENCES; ++logical) {
            map.addInfluenceMapping(logical);
        }
        pristine.resize(size_t{NUM_VERTS} * NUM_INFLUENCES);
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t row = 0; row < NUM_VERTS; ++row) {
            float* w = pristine.data() + row * NUM_INFLUENCES;
            float sum = 0.0f;
            for (unsigned int i = 0; i < NUM_INFLUENCES; ++i) {
                w[i] = unit(rng);
                sum += w[i];
            }
            for (unsigned int i = 0; i < NUM_INFLUENCES; ++i) {
                w[i] *= ROW_SUM / sum;
            }
        }
    }

    void restore() { std::memcpy(map.getVertWeights(), pristine.data(), MAP_BYTES); }
};

Weights& weights() {
    static Weights instance;
    return instance;
}

// Ratio of the last measured run of each benchmark, for the summary.
std::map<std::string, double>& ratios() {
    static std::map<std::string, double> instance;
    return instance;
}

using bench::threadSeconds;

template <typename RowOperation>
void runOverAllRows(benchmark::State& state, const std::string& name, RowOperation operation) {
    Weights& data = weights();
    double memcpySeconds = 0.0;
    double operationSeconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        data.restore();
        benchmark::ClobberMemory();
        const double restored = threadSeconds();
        for (unsigned int v = 0; v < NUM_VERTS; ++v) {
            operation(data.map, v);
        }
        benchmark::ClobberMemory();
        const double done = threadSeconds();
        memcpySeconds += restored - start;
        operationSeconds += done - restored;
        state.SetIterationTime(done - restored);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MAP_BYTES));
    const double ratio = operationSeconds > 0.0 ? memcpySeconds / operationSeconds : 0.0;
    state.counters["memcpy_ratio"] = ratio;
    ratios()[name] = ratio;
}

void BM_memcpy(benchmark::State& state) {
    Weights& data = weights();
    std::vector<float> destination(data.pristine.size(), 1.0f);
    for (auto _ : state) {
        std::memcpy(destination.data(), data.pristine.data(), MAP_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MAP_BYTES));
}

void BM_cap(benchmark::State& state) {
    runOverAllRows(state, "cap", [](InfluenceWeightsMap& map, unsigned int v) {
        Normalization::capWeightsToMaxValue(map, v, 1.0f);
    });
}

void BM_normalize(benchmark::State& state) {
    runOverAllRows(state, "normalize", [](InfluenceWeightsMap& map, unsigned int v) {
        Normalization::normalizeToExactSum(map, v, 1.0f);
    });
}

void BM_prune(benchmark::State& state) {
    runOverAllRows(state, "prune", [](InfluenceWeightsMap& map, unsigned int v) {
        map.pruneWeights(v, PRUNE_THRESHOLD);
    });
}

void BM_limit4(benchmark::State& state) {
    WeightsLimit::Limiter limiter;
    limiter.prepare(NUM_INFLUENCES);
    runOverAllRows(state, "limit4", [&limiter](InfluenceWeightsMap& map, unsigned int v) {
        limiter.applyLimit(map.getVertWeights(v), INFLUENCE_LIMIT);
    });
}

BENCHMARK(BM_memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cap)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_normalize)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_prune)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_limit4)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Target {
    const char* name;
    double atLeast; // 0 where no target is set
};

void printSummary() {
    const Target targets[] = {{"cap", 0.5}, {"normalize", 0.5}, {"prune", 0.0}, {"limit4", 0.15}};
    std::printf("\nRow operations on %u x %u weights, one thread (memcpy time / operation time):\n",
                NUM_VERTS, NUM_INFLUENCES);
    for (const Target& target : targets) {
        const auto found = ratios().find(target.name);
        if (found == ratios().end()) {
            continue;
        }
        if (target.atLeast > 0.0) {
            std::printf("  %s/memcpy = %.2f (target >= %.2f: %s)\n", target.name, found->second,
                        target.atLeast, found->second >= target.atLeast ? "met" : "MISSED");
        } else {
            std::printf("  %s/memcpy = %.2f\n", target.name, found->second);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    weights(); // build the rows before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
