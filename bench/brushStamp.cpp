// Brush stamps on big flat grids of quads (spacing 1, in the z = 0 plane).
//
// Screen projection: one stamp on a 2,000 x 1,000 grid (2,000,000 vertices) whose cone looks
// down on the middle and covers about 2,000 vertices. The collector tests every vertex, so its
// bound is memcpy of the positions (24 MB); the figure is memcpy time / stamp time (higher is
// better; at least 0.25 is the aim).
//
// Surface projection: a stamp of radius 25 (about 2,000 vertices) in the middle of the same
// 2,000,000-vertex grid and of a 200 x 100 grid (20,000 vertices). The walk covers the vertices
// under the brush only, so the figure is big-grid time / small-grid time (about 1 when the
// mesh size does not matter; at most 1.5 is the aim).
//
// Neighbour table: SurfaceNeighbourPointCloud::init on the 2,000,000-vertex grid as a mesh of
// the host, against memcpy of its positions (higher is better).
//
// Every figure uses the fastest run of each side (wall time: the screen collector runs on the
// thread pool), so that other load on the machine distorts it least.

#include "core/SelectionWeight.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/brushStampCollection.h"
#include "core/vertexrange.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using VectorMath::vector;

struct Grid {
    unsigned int columns;
    unsigned int rows;
    std::vector<float> positions;
    std::vector<std::pair<unsigned int, unsigned int>> edges;
    SurfaceNeighbourPointCloud cloud;
    StrokeCache cache;

    Grid(unsigned int columns, unsigned int rows) : columns(columns), rows(rows) {
        positions.reserve(std::size_t(columns) * rows * 3);
        for (unsigned int j = 0; j < rows; ++j)
            for (unsigned int i = 0; i < columns; ++i)
                positions.insert(positions.end(),
                                 {static_cast<float>(i), static_cast<float>(j), 0.0F});
        for (unsigned int j = 0; j < rows; ++j) {
            for (unsigned int i = 0; i < columns; ++i) {
                if (i + 1 < columns)
                    edges.emplace_back(vertex(i, j), vertex(i + 1, j));
                if (j + 1 < rows)
                    edges.emplace_back(vertex(i, j), vertex(i, j + 1));
            }
        }
        cloud.calcNeighbours(vertexCount(), positions.data(), edges);
        cache.resize(vertexCount());
    }

    unsigned int vertex(unsigned int i, unsigned int j) const { return j * columns + i; }
    unsigned int vertexCount() const { return columns * rows; }
    vector middle() const {
        return vector(static_cast<float>(columns / 2) + 0.25F, static_cast<float>(rows / 2) + 0.25F,
                      0.0F);
    }
};

Grid& bigGrid() {
    static Grid instance(2000, 1000);
    return instance;
}

Grid& smallGrid() {
    static Grid instance(200, 100);
    return instance;
}

struct Best {
    double seconds = std::numeric_limits<double>::max();
    void add(double s) { seconds = std::min(seconds, s); }
};

double memcpySeconds(const std::vector<float>& source) {
    std::vector<float> copy(source.size());
    Best best;
    for (int run = 0; run < 10; ++run) {
        const double start = bench::now();
        std::memcpy(copy.data(), source.data(), source.size() * sizeof(float));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        best.add(bench::now() - start);
    }
    return best.seconds;
}

void BM_ScreenStamp(benchmark::State& state) {
    Grid& grid = bigGrid();
    const SelectionWeight selection;
    PaintModeSettings settings;
    settings.brushShape = BRUSH_SHAPE_SMOOTH;
    // Looking straight down on the middle: radius 25 at the mesh, 100 above and 100 below it.
    const vector middle = grid.middle();
    const VectorMath::ConicalFrustum cone{middle + vector(0, 0, 100), vector(0, 0, -200), 20.0F,
                                          30.0F};
    VertexRange range;
    Best stamp;
    for (auto _ : state) {
        range.reset();
        const double start = bench::now();
        collectBrushStampVerticesScreenMode(range, grid.cache, settings, selection, cone,
                                            grid.positions.data(), grid.vertexCount());
        const double seconds = bench::now() - start;
        stamp.add(seconds);
        state.SetIterationTime(seconds);
    }
    const double bound = memcpySeconds(grid.positions);
    const double ratio = bound / stamp.seconds;
    state.counters["painted"] = range.size();
    state.counters["stamp_ms"] = stamp.seconds * 1e3;
    state.counters["memcpy_ms"] = bound * 1e3;
    state.counters["bound_ratio"] = ratio;
    bench::record("screen stamp, 2M vertices: memcpy / stamp", ratio);
}

double surfaceStampSeconds(Grid& grid, unsigned int& painted) {
    const SelectionWeight selection;
    PaintModeSettings settings;
    settings.brushRadius = 25.0;
    settings.brushShape = BRUSH_SHAPE_SMOOTH;
    const vector centre = grid.middle();
    const unsigned int i = grid.columns / 2;
    const unsigned int j = grid.rows / 2;
    const int seeds[] = {static_cast<int>(grid.vertex(i, j)),
                         static_cast<int>(grid.vertex(i + 1, j)),
                         static_cast<int>(grid.vertex(i, j + 1))};
    VertexRange range;
    Best best;
    for (int run = 0; run < 50; ++run) {
        range.reset();
        // Smoothing takes every vertex under the brush at every stamp, the most work a stamp
        // does.
        const double start = bench::now();
        collectBrushStampVerticesSurfaceMode(range, grid.cache, settings, true, selection,
                                             grid.cloud, seeds, 3, centre, grid.positions.data(),
                                             grid.vertexCount());
        best.add(bench::now() - start);
    }
    painted = range.size();
    return best.seconds;
}

void BM_SurfaceStamp(benchmark::State& state) {
    double big = 0.0;
    double small = 0.0;
    unsigned int painted = 0;
    for (auto _ : state) {
        big = surfaceStampSeconds(bigGrid(), painted);
        small = surfaceStampSeconds(smallGrid(), painted);
        state.SetIterationTime(big + small);
    }
    const double ratio = big / small;
    state.counters["painted"] = painted;
    state.counters["big_us"] = big * 1e6;
    state.counters["small_us"] = small * 1e6;
    bench::record("surface stamp, 2M / 20K vertices: time ratio", ratio);
}

void BM_NeighbourTable(benchmark::State& state) {
    const Grid& grid = bigGrid();
    MPointArray points;
    for (std::size_t v = 0; v < grid.vertexCount(); ++v)
        points.append(grid.positions[3 * v], grid.positions[3 * v + 1], grid.positions[3 * v + 2]);
    MIntArray counts;
    MIntArray connects;
    for (unsigned int j = 0; j + 1 < grid.rows; ++j) {
        for (unsigned int i = 0; i + 1 < grid.columns; ++i) {
            counts.append(4);
            for (const unsigned int corner : {grid.vertex(i, j), grid.vertex(i + 1, j),
                                              grid.vertex(i + 1, j + 1), grid.vertex(i, j + 1)})
                connects.append(static_cast<int>(corner));
        }
    }
    MObject meshData = MFnMeshData().create();
    MFnMesh().create(static_cast<int>(grid.vertexCount()), static_cast<int>(counts.length()),
                     points, counts, connects, meshData);
    SurfaceNeighbourPointCloud cloud;
    Best init;
    for (auto _ : state) {
        const double start = bench::now();
        cloud.init(meshData);
        const double seconds = bench::now() - start;
        init.add(seconds);
        state.SetIterationTime(seconds);
    }
    const double ratio = memcpySeconds(grid.positions) / init.seconds;
    state.counters["init_ms"] = init.seconds * 1e3;
    bench::record("neighbour table init, 2M vertices: memcpy / init", ratio);
}

BENCHMARK(BM_ScreenStamp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SurfaceStamp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_NeighbourTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    MThreadPool::init();
    const int result = bench::runAndSummarize(argc, argv, "brush stamps");
    MThreadPool::release();
    return result;
}
