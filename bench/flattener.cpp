// The flattener's mix, the hot path of every edit, on a 1,000,000-vertex mesh with three leaf
// layers of 4 influences each (8 distinct), one of them masked:
//   whole mesh: a whole-layer change, mixed on the host pool;
//   stroke:     a brush-sized change of 2,000 scattered vertices.
// Each iteration also times, back to back, the least memory traffic the same mix needs: one
// memcpy of every row the mix reads and writes (the three leaf rows and the root row of each
// pending vertex), on one thread. The counter bound_ratio is bound time / mix time in wall
// time (1 means the mix moves its rows as fast as one memcpy, higher is better); the mix can
// only pass 1 while another core is free. A summary is printed at the end.

#include "core/FlushUpdates.h"
#include "core/SkinLayerManager.h"

#include <maya/MThreadPool.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned int NUM_VERTS = 1000000;
constexpr unsigned int NUM_LEAVES = 3;
constexpr unsigned int INFLUENCES_PER_LEAF = 4;
constexpr unsigned int STROKE_VERTS = 2000;

std::map<std::string, double>& ratios() {
    static std::map<std::string, double> instance;
    return instance;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Scene {
    SkinLayerManager manager;
    std::vector<SkinLayer*> leaves;

    Scene() {
        MThreadPool::init();
        manager.setMeshVertCount(NUM_VERTS);
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        FlushUpdates scope(manager);
        for (unsigned int l = 0; l < NUM_LEAVES; ++l) {
            SkinLayer* leaf = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
            leaf->setParent(manager.getRootLayer(), -1);
            InfluenceWeightsMap& weights = leaf->influenceWeightList;
            for (unsigned int i = 0; i < INFLUENCES_PER_LEAF; ++i)
                weights.addInfluenceMapping(l * 2 + i);
            for (unsigned int v = 0; v < NUM_VERTS; ++v) {
                float* row = weights.getVertWeights(v);
                float sum = 0.0f;
                for (unsigned int i = 0; i < INFLUENCES_PER_LEAF; ++i)
                    sum += row[i] = unit(random);
                const float total = l == 0 ? 1.0f : unit(random);
                for (unsigned int i = 0; i < INFLUENCES_PER_LEAF; ++i)
                    row[i] *= total / sum;
            }
            leaves.push_back(leaf);
        }
        leaves[1]->mask.resize(NUM_VERTS, 0.0f);
        for (unsigned int v = 0; v < NUM_VERTS; ++v)
            leaves[1]->mask.setWeight(v, unit(random));
    }
    ~Scene() { MThreadPool::release(); }

    // Bytes of every row one pending vertex makes the mix read and write.
    std::size_t rowBytes() const {
        std::size_t bytes = manager.getRootLayer()->influenceWeightList.getNumInfluences();
        for (const SkinLayer* leaf : leaves)
            bytes += leaf->influenceWeightList.getNumInfluences();
        return bytes * sizeof(float);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

template <typename Mix, typename Bound>
void measure(benchmark::State& state, const std::string& name, Mix mix, Bound bound) {
    double mixSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        double start = now();
        mix();
        const double mixTime = now() - start;
        start = now();
        bound();
        boundSeconds += now() - start;
        mixSeconds += mixTime;
        state.SetIterationTime(mixTime);
    }
    const double ratio = mixSeconds > 0.0 ? boundSeconds / mixSeconds : 0.0;
    state.counters["bound_ratio"] = ratio;
    ratios()[name] = ratio;
}

void BM_MixWholeMesh(benchmark::State& state) {
    Scene& s = scene();
    std::vector<char> from(s.rowBytes() * NUM_VERTS);
    std::vector<char> to(from.size());
    measure(
        state, "whole mesh",
        [&] {
            FlushUpdates scope(s.manager);
            s.leaves[1]->wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
        },
        [&] {
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
        });
}

void BM_MixStroke(benchmark::State& state) {
    Scene& s = scene();
    std::mt19937 random(99);
    std::uniform_int_distribution<unsigned int> vertex(0, NUM_VERTS - 1);
    VertexRange stroke;
    stroke.changeType = VertexRange::CHANGE_WEIGHTS;
    while (stroke.size() < STROKE_VERTS)
        stroke.addVertex(vertex(random));
    stroke.rebuildSortedCache();
    const std::size_t rowBytes = s.rowBytes();
    std::vector<char> from(rowBytes * NUM_VERTS);
    std::vector<char> to(from.size());
    measure(
        state, "stroke",
        [&] {
            FlushUpdates scope(s.manager);
            s.leaves[2]->vertexRangeChanged(stroke);
        },
        [&] {
            for (const unsigned int v : stroke.sortedValues)
                std::memcpy(to.data() + v * rowBytes, from.data() + v * rowBytes, rowBytes);
            benchmark::DoNotOptimize(to.data());
        });
}

BENCHMARK(BM_MixWholeMesh)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixStroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nflattener mix, memcpy time of its rows / mix time (1 = as fast as memcpy):\n");
    for (const auto& entry : ratios())
        std::printf("  %-12s %.2f\n", entry.first.c_str(), entry.second);
    return 0;
}
