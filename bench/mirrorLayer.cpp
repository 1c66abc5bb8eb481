// Mirroring a layer onto itself: all 16 influences of a 1,001,000-vertex layer, positive side
// onto negative side, on a plane mesh of 1001 x 1000 vertices symmetric about x = 0 (manager
// not bound, so nothing is written to a skin cluster; the mix is held back by an outer update
// scope and not timed). The vertex mirror association (closest point) is built once before
// timing, as the manager's mirror configuration keeps it between mirrors.
//
//   mirror:  Transfer::mirrorLayer over all vertices, no undo record. It reads the rows of the
//            positive side and writes those of the negative side.
//   bound:   memcpy of the rows it reads and writes (one million 16-float rows, 64 MB).
//            bound_ratio = memcpy time / mirror time.
// A summary of the ratio is printed at the end.

#include "core/FlushUpdates.h"
#include "core/SkinLayerManager.h"
#include "core/transfer/transfer.h"

#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int COLUMNS = 1001;
constexpr int ROWS = 1000;
constexpr unsigned int VERTICES = COLUMNS * ROWS;
constexpr unsigned int INFLUENCES = 16;

using bench::now;

// Vertex r * COLUMNS + c at x = c - 500, z = r; quads between neighbours.
MObject createPlane() {
    MPointArray points;
    points.setLength(VERTICES);
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c)
            points[r * COLUMNS + c] = MPoint(c - (COLUMNS - 1) / 2, 0.0, r);
    }
    MIntArray counts;
    MIntArray connects;
    for (int r = 0; r + 1 < ROWS; ++r) {
        for (int c = 0; c + 1 < COLUMNS; ++c) {
            counts.append(4);
            for (const int v : {r * COLUMNS + c, r * COLUMNS + c + 1, (r + 1) * COLUMNS + c + 1,
                                (r + 1) * COLUMNS + c})
                connects.append(v);
        }
    }
    const MObject transform = MFnTransform().create();
    return MFnMesh().create(static_cast<int>(VERTICES), static_cast<int>(counts.length()), points,
                            counts, connects, transform);
}

struct Scene {
    SkinLayerManager manager;
    SkinLayer* layer = nullptr;

    Scene() {
        MThreadPool::init();
        manager.setInputMesh(createPlane());
        layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        layer->setParent(manager.getRootLayer(), -1);
        fillNormalizedRows(layer->influenceWeightList);

        Transfer::LocalMirrorConfiguration& configuration = manager.getMirrorConfiguration();
        for (unsigned int i = 0; i < INFLUENCES; ++i)
            configuration.influencesMapping.add(i, INFLUENCES - 1 - i);
        const double start = now();
        configuration.ensureVertexMirrorCache();
        std::printf("vertex mirror association (closest point) built in %.2f s\n", now() - start);
        if (!configuration.vertexMapping.isInitialized()) {
            std::fprintf(stderr, "the vertex mirror association could not be built\n");
            std::exit(1);
        }
    }
    ~Scene() { MThreadPool::release(); }

    static void fillNormalizedRows(InfluenceWeightsMap& weights) {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        weights.reserveInfluenceMappingMemory(INFLUENCES, false);
        for (unsigned int influence = 0; influence < INFLUENCES; ++influence)
            weights.addInfluenceMapping(influence);
        const unsigned int stride = weights.getNumInfluences();
        float* row = weights.getVertWeights();
        for (unsigned int v = 0; v < VERTICES; ++v, row += stride) {
            float sum = 0.0f;
            for (unsigned int i = 0; i < INFLUENCES; ++i)
                sum += row[i] = unit(random);
            for (unsigned int i = 0; i < INFLUENCES; ++i)
                row[i] /= sum;
        }
    }

    std::size_t rowBytes() const {
        return std::size_t(layer->influenceWeightList.getNumInfluences()) * sizeof(float);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_MirrorLayerWeights(benchmark::State& state) {
    Scene& s = scene();
    Transfer::MirrorOptions options;
    options.direction = Transfer::positiveToNegative;
    options.mirrorWeights = true;
    VertexRange all;
    all.setToAllVerts(VERTICES);

    std::vector<char> from(s.rowBytes() * VERTICES, 1);
    std::vector<char> to(from.size());
    double mirrorSeconds = 0.0;
    double boundSeconds = 0.0;
    // The layer's changes pile up as one whole-mesh range and are mixed once, at the end.
    FlushUpdates holdMix(s.manager);
    for (auto _ : state) {
        double start = now();
        Transfer::mirrorLayer(*s.layer, all, nullptr, options);
        const double seconds = now() - start;
        start = now();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        boundSeconds += now() - start;
        mirrorSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double ratio = boundSeconds / mirrorSeconds;
    state.counters["bound_ratio"] = ratio;
    state.counters["memcpy_ms"] = boundSeconds / state.iterations() * 1e3;
    bench::record("mirror of 16 influences, memcpy time / mirror time (target >= 0.25)", ratio);
}

BENCHMARK(BM_MirrorLayerWeights)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "layer mirror, 1,001,000 vertices x 16 influences");
}
