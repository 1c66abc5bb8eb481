// Memory an undo record of a brush stroke keeps: a LayerWeightsChange filled the way a stroke
// fills it (one saveUndoInfo per stamp, before the stamp paints) with 20 stamps of 253
// neighbouring vertices each, overlapping along a line, 1,944 distinct vertices in all, on one
// layer with 8 influences.
//
// Every heap byte is counted by this program's own operator new/delete, so the figure is what
// the record really holds (ranges, index tables, snapshot buffers, bookkeeping), not an
// estimate. It is taken on a 1,000,000- and on a 10,000-vertex mesh with the same stroke:
//   bytes_per_vertex        bytes held after the stroke / distinct edited vertices
//   after_undo_per_vertex   the same once the first undo has taken the after-images
//   raw_ratio               bytes held / the raw rows snapshotted (stamp vertices x 8 floats):
//                           what the bookkeeping costs on top of the copied weights
//   large_to_small          bytes per vertex on the large mesh / on the small mesh; 1 means
//                           the record does not grow with the mesh
// A summary of the figures is printed at the end.

#include "core/LayerWeightsChange.h"
#include "core/SkinLayerManager.h"

#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>

namespace {

std::atomic<long long> liveBytes{0};

void* countedAllocate(std::size_t size) {
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr)
        throw std::bad_alloc();
    liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(pointer)),
                        std::memory_order_relaxed);
    return pointer;
}

void countedFree(void* pointer) {
    if (pointer == nullptr)
        return;
    liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(pointer)),
                        std::memory_order_relaxed);
    std::free(pointer);
}

} // namespace

void* operator new(std::size_t size) {
    return countedAllocate(size);
}
void* operator new[](std::size_t size) {
    return countedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* pointer) noexcept {
    countedFree(pointer);
}
void operator delete[](void* pointer) noexcept {
    countedFree(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    countedFree(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    countedFree(pointer);
}

namespace {

constexpr unsigned int INFLUENCES = 8;
constexpr unsigned int STAMPS = 20;
constexpr int STAMP_RADIUS = 9;
// The stroke runs diagonally through a 100 x 100 patch of grid vertices in the middle of the
// mesh; neighbouring stamps overlap, as they do when a brush is dragged.
constexpr int PATCH = 100;
constexpr int ROW_STEP = 3;
constexpr int COLUMN_STEP = 4;

// A layer of 8 influences on a mesh seen as a square-ish grid of rows, so that a stamp is a
// disc of grid neighbours, as a brush on a regular surface would touch.
struct PaintedLayer {
    SkinLayerManager manager;
    SkinLayer* layer;
    unsigned int columns;

    explicit PaintedLayer(unsigned int vertexCount)
        : columns(static_cast<unsigned int>(std::sqrt(double(vertexCount)))) {
        MThreadPool::init();
        manager.setMeshVertCount(vertexCount);
        layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        layer->setParent(manager.getRootLayer(), -1);
        InfluenceWeightsMap& weights = layer->influenceWeightList;
        for (unsigned int i = 0; i < INFLUENCES; ++i)
            weights.addInfluenceMapping(i * 3);
        for (unsigned int v = 0; v < vertexCount; ++v)
            for (unsigned int i = 0; i < INFLUENCES; ++i)
                *weights.getVertWeights(v, i) = 1.0f / INFLUENCES;
    }
    ~PaintedLayer() { MThreadPool::release(); }

    // The vertices under stamp k, a disc of grid neighbours.
    VertexRange stamp(unsigned int k) const {
        const int patchOrigin = static_cast<int>(columns) / 2 - PATCH / 2;
        const int centreRow = patchOrigin + 20 + static_cast<int>(k) * ROW_STEP;
        const int centreColumn = patchOrigin + 12 + static_cast<int>(k) * COLUMN_STEP;
        VertexRange range;
        range.changeType = VertexRange::CHANGE_WEIGHTS;
        for (int dr = -STAMP_RADIUS; dr <= STAMP_RADIUS; ++dr)
            for (int dc = -STAMP_RADIUS; dc <= STAMP_RADIUS; ++dc)
                if (dr * dr + dc * dc <= STAMP_RADIUS * STAMP_RADIUS)
                    range.addVertex(static_cast<unsigned int>((centreRow + dr) * int(columns) +
                                                              centreColumn + dc));
        return range;
    }

    // Paints the stamp's vertices towards influence 0 the way a brush would, keeping rows at 1.
    void paint(const VertexRange& range) {
        InfluenceWeightsMap& weights = layer->influenceWeightList;
        range.forEach([&](unsigned int v) {
            float* row = weights.getVertWeights(v);
            for (unsigned int i = 1; i < INFLUENCES; ++i) {
                row[0] += row[i] * 0.5f;
                row[i] *= 0.5f;
            }
        });
    }
};

struct StrokeFigures {
    double bytes = 0;
    double bytesAfterUndo = 0;
    double distinctVertices = 0;
    double snapshotVertices = 0;
};

StrokeFigures recordStroke(PaintedLayer& painted) {
    std::vector<VertexRange> stamps;
    std::set<unsigned int> distinct;
    double snapshotVertices = 0;
    for (unsigned int k = 0; k < STAMPS; ++k) {
        stamps.push_back(painted.stamp(k));
        stamps.back().forEach([&](unsigned int v) { distinct.insert(v); });
        snapshotVertices += stamps.back().size();
    }

    const long long before = liveBytes.load();
    auto change = std::make_unique<LayerWeightsChange>();
    change->setLayer(*painted.layer);
    for (const VertexRange& range : stamps) {
        change->weights.saveUndoInfo(range);
        painted.paint(range);
    }
    StrokeFigures figures;
    figures.bytes = static_cast<double>(liveBytes.load() - before);
    // The weights part alone: the whole record's undo would also re-mix through the
    // flattener, whose pending range keeps its table for the next change and is no part of
    // the record.
    const long long beforeUndo = liveBytes.load();
    change->weights.undo();
    figures.bytesAfterUndo = figures.bytes + static_cast<double>(liveBytes.load() - beforeUndo);
    change->weights.redo();
    figures.distinctVertices = static_cast<double>(distinct.size());
    figures.snapshotVertices = snapshotVertices;
    return figures;
}

void strokeRecord(benchmark::State& state, unsigned int vertexCount, const std::string& name,
                  double& bytesPerVertex) {
    PaintedLayer painted(vertexCount);
    StrokeFigures figures;
    for (auto _ : state)
        figures = recordStroke(painted);
    const double rawRows = figures.snapshotVertices * INFLUENCES * sizeof(float);
    bytesPerVertex = figures.bytes / figures.distinctVertices;
    state.counters["distinct_vertices"] = figures.distinctVertices;
    state.counters["bytes_per_vertex"] = bytesPerVertex;
    state.counters["after_undo_per_vertex"] = figures.bytesAfterUndo / figures.distinctVertices;
    state.counters["raw_ratio"] = figures.bytes / rawRows;
    bench::record(name + ": record bytes per edited vertex", bytesPerVertex);
    bench::record(name + ": record bytes after first undo per edited vertex",
                  figures.bytesAfterUndo / figures.distinctVertices);
    bench::record(name + ": record bytes / raw snapshotted rows", figures.bytes / rawRows);
}

double largeBytesPerVertex = 0.0;
double smallBytesPerVertex = 0.0;

void BM_StrokeRecordLargeMesh(benchmark::State& state) {
    strokeRecord(state, 1000000, "1,000,000-vertex mesh", largeBytesPerVertex);
}

void BM_StrokeRecordSmallMesh(benchmark::State& state) {
    strokeRecord(state, 10000, "10,000-vertex mesh", smallBytesPerVertex);
    const double ratio = largeBytesPerVertex / smallBytesPerVertex;
    state.counters["large_to_small"] = ratio;
    bench::record("bytes per vertex, 1M mesh / 10K mesh (target 1.0)", ratio);
}

BENCHMARK(BM_StrokeRecordLargeMesh)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_StrokeRecordSmallMesh)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "stroke undo record, 20 stamps, 8 influences");
}
