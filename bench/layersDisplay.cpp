// The weight display's colour recomputation, on one layer of 16 influences.
//
//   incremental:  2,000 vertices marked and recomputed in the all-influences mode, on a
//                 20,000- and a 2,000,000-vertex layer. The cost must not grow with the mesh:
//                 large_to_small is the time on the large layer divided by the time on the
//                 small one. Measured for a brush stamp (a patch of neighbouring vertices) and
//                 for vertices scattered over the whole mesh, where every row is a cache miss on
//                 the large layer and none is on the small one.
//   all colours:  every colour of a 1,000,000-vertex layer recomputed in the all-influences
//                 mode, on the host pool. Bound: one memcpy, on one thread, of the layer's
//                 weight rows. bound_ratio = memcpy time / recomputation time.
// A summary of the ratios is printed at the end.

#include "core/SkinLayerManager.h"

#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned int INFLUENCES = 16;
constexpr unsigned int STROKE_VERTS = 2000;
constexpr unsigned int FULL_MESH = 1000000;
constexpr unsigned int SMALL_MESH = 20000;
constexpr unsigned int LARGE_MESH = 2000000;
// Vertices per row of the grid the vertex order stands for.
constexpr unsigned int GRID_COLUMNS = 1000;

using bench::now;

// A manager with one layer of random normalized weights, current, painted in the
// all-influences mode, with a display of the mesh's size.
struct Layer {
    SkinLayerManager manager;
    SkinLayer* layer = nullptr;
    unsigned int vertexCount;

    explicit Layer(unsigned int vertexCount) : vertexCount(vertexCount) {
        MThreadPool::init();
        manager.setMeshVertCount(vertexCount);
        layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        layer->setParent(manager.getRootLayer(), -1);
        InfluenceWeightsMap& weights = layer->influenceWeightList;
        for (unsigned int i = 0; i < INFLUENCES; ++i)
            weights.addInfluenceMapping(i);
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (unsigned int v = 0; v < vertexCount; ++v) {
            float* row = weights.getVertWeights(v);
            float sum = 0.0f;
            for (unsigned int i = 0; i < INFLUENCES; ++i)
                sum += row[i] = unit(random);
            for (unsigned int i = 0; i < INFLUENCES; ++i)
                row[i] /= sum;
        }
        manager.setCurrentLayer(layer);
        layer->setCurrPaintTarget(3);
        display().resize(vertexCount);
        display().recalcDirtyRange(layer);
    }
    ~Layer() { MThreadPool::release(); }

    LayersDisplay& display() { return manager.getDisplay(); }

    std::size_t rowBytes() const {
        return std::size_t(layer->influenceWeightList.getNumInfluences()) * sizeof(float);
    }

    // A brush stamp: 2,000 neighbouring vertices, a patch of 100 x 20 grid vertices.
    VertexRange patch() const {
        VertexRange range;
        range.changeType = VertexRange::CHANGE_WEIGHTS;
        const unsigned int first =
            (vertexCount / 2 / GRID_COLUMNS) * GRID_COLUMNS - 10 * GRID_COLUMNS + 450;
        for (unsigned int row = 0; row < 20; ++row)
            for (unsigned int column = 0; column < 100; ++column)
                range.addVertex(first + row * GRID_COLUMNS + column);
        return range;
    }

    // The worst case for the caches: 2,000 vertices scattered over the whole mesh.
    VertexRange scattered() const {
        std::mt19937 random(99);
        std::uniform_int_distribution<unsigned int> vertex(0, vertexCount - 1);
        VertexRange range;
        range.changeType = VertexRange::CHANGE_WEIGHTS;
        while (range.size() < STROKE_VERTS)
            range.addVertex(vertex(random));
        return range;
    }

    // Marking as the flattener does after a mix, then the recomputation a redraw asks for.
    double timeStroke(const VertexRange& stroke) {
        const double start = now();
        display().markRange(stroke);
        display().recalcDirtyRange(layer);
        return now() - start;
    }

    double timeAll() {
        const double start = now();
        display().markAll();
        display().recalcDirtyRange(layer);
        return now() - start;
    }
};

Layer& smallLayer() {
    static Layer instance(SMALL_MESH);
    return instance;
}
Layer& largeLayer() {
    static Layer instance(LARGE_MESH);
    return instance;
}
Layer& fullLayer() {
    static Layer instance(FULL_MESH);
    return instance;
}

void incremental(benchmark::State& state, const VertexRange& smallStroke,
                 const VertexRange& largeStroke, const std::string& name) {
    Layer& small = smallLayer();
    Layer& large = largeLayer();
    bench::recordSizeRatio(
        state, name, [&] { return small.timeStroke(smallStroke); },
        [&] { return large.timeStroke(largeStroke); });
}

void BM_IncrementalPatch(benchmark::State& state) {
    incremental(state, smallLayer().patch(), largeLayer().patch(),
                "2,000-vertex brush patch, 2M layer / 20K layer (target <= 1.5)");
}

void BM_IncrementalScattered(benchmark::State& state) {
    incremental(state, smallLayer().scattered(), largeLayer().scattered(),
                "2,000 scattered vertices, 2M layer / 20K layer (cache-bound)");
}

void BM_AllColours(benchmark::State& state) {
    Layer& layer = fullLayer();
    const InfluenceWeightsMap& weights = layer.layer->influenceWeightList;
    const std::size_t bytes = layer.rowBytes() * FULL_MESH;
    std::vector<char> to(bytes);
    double displaySeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        const double display = layer.timeAll();
        const double start = now();
        std::memcpy(to.data(), weights.getVertWeights(), bytes);
        benchmark::DoNotOptimize(to.data());
        boundSeconds += now() - start;
        displaySeconds += display;
        state.SetIterationTime(display);
    }
    const double ratio = boundSeconds / displaySeconds;
    state.counters["bound_ratio"] = ratio;
    state.counters["GB/s"] = double(bytes) * state.iterations() / displaySeconds / 1e9;
    bench::record("all colours, memcpy time / recomputation time (target >= 0.3)", ratio);
}

BENCHMARK(BM_IncrementalPatch)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_IncrementalScattered)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_AllColours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "layers display colours");
}
