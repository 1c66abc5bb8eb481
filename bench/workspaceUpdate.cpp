// The workspace's view update after one drag on a 1,000,000-vertex shape: the geometry filled
// a new colour buffer in which 3,000 vertices changed (what a brush stamp repaints), and the
// sync reads it, compares it with what the page has and sends those rows. The positions and
// index buffers are the blocks of the last update, so they are neither read nor sent. Bound:
// memcpy, on one thread, of the colour buffer once. bound_ratio = memcpy time / update time.
// The bytes of the update are shown for 1,000,000 and 10,000 vertices with the same rows
// changed: they do not grow with the mesh.

#include "ViewSync.h"

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using bench::now;

constexpr unsigned int kChangedRows = 3000;

host_viewport::BufferData floatBuffer(const std::vector<float>& values, unsigned int count) {
    auto block = std::make_shared<host_viewport::BufferBlock>();
    block->capacity = values.size() * sizeof(float);
    block->bytes = std::make_unique<unsigned char[]>(block->capacity);
    std::memcpy(block->bytes.get(), values.data(), block->capacity);
    host_viewport::BufferData data;
    data.block = block;
    data.count = count;
    return data;
}

host_serve::ViewObject shape(const host_viewport::BufferData& positions,
                             const host_viewport::BufferData& colors,
                             const host_viewport::BufferData& triangles) {
    host_serve::ViewObject object;
    object.key = "shape:|display|displayShape";
    object.fromStreams = true;
    object.vertexCount = positions.count;
    object.positionStream.present = true;
    object.positionStream.dimension = 3;
    object.positionStream.data = positions;
    object.hasColors = true;
    object.colorStream.present = true;
    object.colorStream.dimension = 4;
    object.colorStream.data = colors;
    host_serve::ItemIndices faces;
    faces.name = "faces";
    faces.present = true;
    faces.fromBuffer = true;
    faces.buffer = triangles;
    object.items.push_back(faces);
    object.worldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return object;
}

host_serve::ViewSnapshot snapshotOf(host_serve::ViewObject object) {
    host_serve::ViewSnapshot snapshot;
    snapshot.objects.push_back(std::move(object));
    return snapshot;
}

// A synced shape of `vertices` vertices and the colour buffers of the next drags.
struct Scene {
    explicit Scene(unsigned int vertices)
        : positions(floatBuffer(std::vector<float>(std::size_t{vertices} * 3, 1.0F), vertices)),
          triangles(floatBuffer(std::vector<float>(std::size_t{vertices} * 2 * 3, 0.0F),
                                vertices * 2 * 3)),
          colors(std::size_t{vertices} * 4, 0.5F), vertices(vertices) {
        sync.update(0, snapshotOf(shape(positions, floatBuffer(colors, vertices), triangles)), "");
    }
    // The next drag's colour buffer: kChangedRows rows spread over the mesh get a new colour.
    host_viewport::BufferData nextColors() {
        ++drag;
        const unsigned int step = vertices / kChangedRows;
        for (unsigned int k = 0; k < kChangedRows; ++k)
            colors[4 * std::size_t{k * step}] = static_cast<float>(drag % 7) / 7.0F;
        return floatBuffer(colors, vertices);
    }
    std::size_t update(const host_viewport::BufferData& next) {
        return sync.update(sync.serial(), snapshotOf(shape(positions, next, triangles)), "").size();
    }

    host_viewport::BufferData positions;
    host_viewport::BufferData triangles;
    std::vector<float> colors;
    unsigned int vertices;
    unsigned int drag = 0;
    host_serve::ViewSync sync;
};

void BM_WorkspaceDragUpdate(benchmark::State& state) {
    Scene large(1000000);
    Scene small(10000);
    std::vector<char> source(std::size_t{large.vertices} * 4 * sizeof(float), 1);
    std::vector<char> target(source.size());
    double updateSeconds = 0.0;
    double boundSeconds = 0.0;
    std::size_t largeBytes = 0;
    std::size_t smallBytes = 0;
    for (auto _ : state) {
        const host_viewport::BufferData next = large.nextColors();
        const double start = now();
        largeBytes = large.update(next);
        const double update = now() - start;
        const double copyStart = now();
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        boundSeconds += now() - copyStart;
        updateSeconds += update;
        state.SetIterationTime(update);
        smallBytes = small.update(small.nextColors());
    }
    const double ratio = boundSeconds / updateSeconds;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["bound_ratio"] = ratio;
    state.counters["update_ms"] = updateSeconds / iterations * 1e3;
    state.counters["memcpy_ms"] = boundSeconds / iterations * 1e3;
    state.counters["bytes_1M"] = static_cast<double>(largeBytes);
    state.counters["bytes_10K"] = static_cast<double>(smallBytes);
    bench::record("drag update, 1M vertices, memcpy time / update time (target >= 0.1)", ratio);
    bench::record("drag update bytes, 1M vertices / 10K vertices, same rows changed",
                  static_cast<double>(largeBytes) / static_cast<double>(smallBytes));
}

BENCHMARK(BM_WorkspaceDragUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "workspace view update");
}
