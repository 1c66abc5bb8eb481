// Bulk paths of the weight storage on one thread: undo snapshots of a map (copyFromRange),
// restoring them over a range and over a scattered vertex list, growing a map by one
// influence column, and flooding a grid from a few seeds.
//
// Each benchmark also times, in the same iteration, the least work its job needs: memcpy of
// the same bytes for the copies, and for the flood one pass that reads every vertex's
// neighbours and copies one row into it. The counter bound_ratio is bound time / operation
// time (1 means as fast as the bound, higher is better), and a summary is printed at the end.
// Times are the thread's CPU time, so other processes on a shared machine count against
// neither side.

#include "core/SkinLayerWeightList.h"
#include "core/vertexNeighbours.h"

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr unsigned int NUM_VERTS = 1000000;
constexpr unsigned int NUM_INFLUENCES = 16;
constexpr std::size_t MAP_FLOATS = std::size_t{NUM_VERTS} * NUM_INFLUENCES;

using bench::threadSeconds;

void fillRandom(float* weights, std::size_t count) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> unit(0.0f, 0.1f);
    for (std::size_t i = 0; i < count; ++i)
        weights[i] = unit(rng);
}

InfluenceWeightsMap makeFilledMap(unsigned int numVerts, unsigned int numInfluences) {
    InfluenceWeightsMap map;
    map.resize(numVerts, numInfluences, false);
    for (unsigned int logical = 0; logical < numInfluences; ++logical)
        map.addInfluenceMapping(logical * 2);
    fillRandom(map.getVertWeights(), std::size_t{numVerts} * numInfluences);
    return map;
}

InfluenceWeightsMap& sharedMap() {
    static InfluenceWeightsMap instance = makeFilledMap(NUM_VERTS, NUM_INFLUENCES);
    return instance;
}

// Times operation and bound alternately, so both see the same machine state.
template <typename Setup, typename Operation, typename Bound>
void measure(benchmark::State& state, const std::string& name, Setup setup, Operation operation,
             Bound bound) {
    double operationSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        setup();
        double start = threadSeconds();
        operation();
        const double operationTime = threadSeconds() - start;
        start = threadSeconds();
        bound();
        const double boundTime = threadSeconds() - start;
        state.SetIterationTime(operationTime);
        operationSeconds += operationTime;
        boundSeconds += boundTime;
    }
    const double ratio = operationSeconds > 0.0 ? boundSeconds / operationSeconds : 0.0;
    state.counters["bound_ratio"] = ratio;
    bench::record(name, ratio);
}

void BM_SnapshotRange(benchmark::State& state) {
    InfluenceWeightsMap& map = sharedMap();
    InfluenceWeightsMap snapshot;
    std::vector<float> scratch(MAP_FLOATS);
    measure(
        state, "snapshot range", [] {},
        [&] {
            snapshot.copyFromRange(map, 0, NUM_VERTS - 1);
            benchmark::DoNotOptimize(snapshot.getVertWeights());
        },
        [&] {
            std::memcpy(scratch.data(), map.getVertWeights(), MAP_FLOATS * sizeof(float));
            benchmark::DoNotOptimize(scratch.data());
        });
}

void BM_RestoreRange(benchmark::State& state) {
    InfluenceWeightsMap& map = sharedMap();
    WeightsChange change;
    change.initializeMapRange(0, NUM_VERTS - 1, map);
    std::vector<float> scratch(map.getVertWeights(), map.getVertWeights() + MAP_FLOATS);
    measure(
        state, "restore range", [] {}, [&] { change.restore(); },
        [&] {
            std::memcpy(map.getVertWeights(), scratch.data(), MAP_FLOATS * sizeof(float));
            benchmark::DoNotOptimize(map.getVertWeights());
        });
}

// Every third vertex, as a brush stroke over a large area would record them.
void BM_RestoreRandomAccess(benchmark::State& state) {
    InfluenceWeightsMap& map = sharedMap();
    const unsigned int count = NUM_VERTS / 3;
    std::unique_ptr<unsigned int[]> indices(new unsigned int[count]);
    for (unsigned int k = 0; k < count; ++k)
        indices[k] = k * 3;
    WeightsChange change;
    change.initializeMapRandomAccess(std::move(indices), count, map);
    const std::size_t rowBytes = NUM_INFLUENCES * sizeof(float);
    std::vector<float> saved(std::size_t{count} * NUM_INFLUENCES);
    measure(
        state, "restore random access", [] {}, [&] { change.restore(); },
        [&] {
            const unsigned int* vertices = change.getRandomAccessIndices();
            for (unsigned int k = 0; k < count; ++k)
                std::memcpy(map.getVertWeights() + std::size_t{vertices[k]} * NUM_INFLUENCES,
                            saved.data() + std::size_t{k} * NUM_INFLUENCES, rowBytes);
            benchmark::DoNotOptimize(map.getVertWeights());
        });
}

// The bound is the least a reallocation costs: fresh zeroed memory, one copy, one free.
void BM_AddInfluenceColumn(benchmark::State& state) {
    InfluenceWeightsMap map;
    measure(
        state, "add influence column",
        [&] {
            map = InfluenceWeightsMap();
            map.resize(NUM_VERTS, NUM_INFLUENCES, false);
            for (unsigned int logical = 0; logical < NUM_INFLUENCES; ++logical)
                map.addInfluenceMapping(logical);
        },
        [&] {
            map.addInfluenceMapping(NUM_INFLUENCES);
            benchmark::DoNotOptimize(map.getVertWeights());
        },
        [&] {
            void* fresh = std::calloc(MAP_FLOATS + NUM_VERTS, sizeof(float));
            std::memcpy(fresh, sharedMap().getVertWeights(), MAP_FLOATS * sizeof(float));
            benchmark::DoNotOptimize(fresh);
            std::free(fresh);
        });
}

// Grid mesh with edges of slightly varying length, weighted as the mesh table does.
class GridNeighbours : public VertexNeighbours {
public:
    explicit GridNeighbours(unsigned int side) : table(std::size_t{side} * side) {
        std::mt19937 rng(99);
        std::uniform_real_distribution<double> length(0.9, 1.1);
        for (unsigned int r = 0; r < side; ++r) {
            for (unsigned int c = 0; c < side; ++c) {
                const unsigned int v = r * side + c;
                if (c + 1 < side)
                    link(v, v + 1, length(rng));
                if (r + 1 < side)
                    link(v, v + side, length(rng));
            }
        }
        for (VertexNeighbourWeights& neighbours : table) {
            double sum = 0.0;
            for (const auto& entry : neighbours)
                sum += entry.second;
            for (auto& entry : neighbours)
                entry.second /= sum;
        }
    }

    const VertexNeighbourWeights& getVertexNeighbours(unsigned int vertex) override {
        return table[vertex];
    }

private:
    void link(unsigned int a, unsigned int b, double length) {
        table[a][b] = 1.0 / length;
        table[b][a] = 1.0 / length;
    }

    std::vector<VertexNeighbourWeights> table;
};

// Vertices in the order a flood from `seeds` reaches them: by edge distance from the
// nearest seed, then by index.
std::vector<unsigned int> waveOrder(GridNeighbours& neighbours, unsigned int numVerts,
                                    const std::vector<unsigned int>& seeds) {
    std::vector<unsigned int> distance(numVerts, ~0u);
    std::vector<unsigned int> queue(seeds);
    for (unsigned int seed : seeds)
        distance[seed] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const unsigned int v = queue[head];
        for (const auto& entry : neighbours.getVertexNeighbours(v)) {
            if (distance[entry.first] == ~0u) {
                distance[entry.first] = distance[v] + 1;
                queue.push_back(entry.first);
            }
        }
    }
    std::sort(queue.begin(), queue.end(), [&](unsigned int a, unsigned int b) {
        return distance[a] != distance[b] ? distance[a] < distance[b] : a < b;
    });
    return queue;
}

// The bound visits every vertex once in wave order, reads its neighbours and copies one row:
// the neighbour maps are scattered in memory, and the order in which a flood must touch them
// is part of its cost.
void BM_FloodGrid(benchmark::State& state) {
    constexpr unsigned int SIDE = 512;
    constexpr unsigned int FLOOD_VERTS = SIDE * SIDE;
    constexpr unsigned int FLOOD_INFLUENCES = 8;
    GridNeighbours neighbours(SIDE);
    InfluenceWeightsMap map;
    map.resize(FLOOD_VERTS, FLOOD_INFLUENCES, false);
    for (unsigned int logical = 0; logical < FLOOD_INFLUENCES; ++logical)
        map.addInfluenceMapping(logical);
    std::vector<float> scratch(std::size_t{FLOOD_VERTS} * FLOOD_INFLUENCES);
    const std::size_t rowBytes = FLOOD_INFLUENCES * sizeof(float);
    // Four seeds near the corners.
    const std::vector<unsigned int> seeds = {SIDE + 1, 2 * SIDE - 2, FLOOD_VERTS - 2 * SIDE + 1,
                                             FLOOD_VERTS - SIDE - 2};
    const std::vector<unsigned int> order = waveOrder(neighbours, FLOOD_VERTS, seeds);

    measure(
        state, "flood to transparency",
        [&] {
            std::memset(map.getVertWeights(), 0, std::size_t{FLOOD_VERTS} * rowBytes);
            for (unsigned int i = 0; i < seeds.size(); ++i)
                map.getVertWeights(seeds[i])[i] = 0.5f;
        },
        [&] { map.floodToTransparency(neighbours); },
        [&] {
            float* rows = scratch.data();
            for (unsigned int v : order) {
                unsigned int source = v;
                for (const auto& entry : neighbours.getVertexNeighbours(v))
                    source = entry.first;
                std::memcpy(rows + std::size_t{v} * FLOOD_INFLUENCES, map.getVertWeights(source),
                            rowBytes);
            }
            benchmark::DoNotOptimize(rows);
        });
}

BENCHMARK(BM_SnapshotRange)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreRange)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreRandomAccess)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddInfluenceColumn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(
        argc, argv, "weight storage, bound time / operation time (1 = as fast as the bound)");
}
