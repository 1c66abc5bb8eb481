// The mouse ray's query on a mesh that deforms at every mouse move, as a skin painted while
// posed does: each step moves the vertices of one brush stamp (about 2,000, a disc around the
// brush centre, which walks across the grid), tells the query which vertices moved, and asks
// for the hit under the brush. Grids of unit quads, two triangles each, 1,414 x 1,414 and
// 141 x 141 vertices; the first steps (the first scan and the build) are left out.
//
//   small moves:  the stamp's vertices move by rounding (a few units in the last place), as
//                 reweighting a vertex of an unposed skin moves it. Every box keeps its
//                 triangles; the figure is the 2M grid's time per step / the 20K grid's
//                 (the hierarchy's depth and the stamp's own work: at most 2 is the aim).
//   far moves:    the stamp's vertices move by a unit (a quad), beyond the boxes' margin:
//                 their triangles go to the overflow; once it outgrows its bound, the query
//                 is refitted as the mouse info refits it (after linear scans as long as the
//                 last refit). The figures are the 2M grid's time per step
//                 (the refits included) against the linear scan of the same mesh (at most 0.3
//                 is the aim) and against the 20K grid's; the refits per 100 steps are
//                 shown.
//
// Every figure uses the fastest of several runs, so that other load distorts it least.

#include "core/paintcontext/MeshRayQuery.h"

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using VectorMath::Ray;
using VectorMath::vector;

constexpr int SMALL_SIDE = 141;
constexpr int LARGE_SIDE = 1414;
constexpr float STAMP_RADIUS = 25.0F; // about 2,000 vertices
constexpr int STEPS = 100;
constexpr int RUNS = 3;

struct Grid {
    int side = 0;
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;

    explicit Grid(int vertexSide) : side(vertexSide) {
        const float half = 0.5F * static_cast<float>(side - 1);
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                positions.insert(positions.end(), {static_cast<float>(i) - half, 0.0F,
                                                   static_cast<float>(j) - half});
        for (int j = 0; j + 1 < side; ++j) {
            for (int i = 0; i + 1 < side; ++i) {
                const auto a = static_cast<std::uint32_t>(j * side + i);
                const auto b = a + 1;
                const auto c = a + static_cast<std::uint32_t>(side) + 1;
                const auto d = a + static_cast<std::uint32_t>(side);
                triangles.insert(triangles.end(), {a, b, c, a, c, d});
            }
        }
    }
    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return triangles.size() / 3; }

    // The vertices within the stamp radius of the grid point (x, z) of the ground plane.
    void stampVertices(float x, float z, std::vector<std::uint32_t>& out) const {
        out.clear();
        const float half = 0.5F * static_cast<float>(side - 1);
        const int r = static_cast<int>(STAMP_RADIUS);
        const int ci = static_cast<int>(std::lround(x + half));
        const int cj = static_cast<int>(std::lround(z + half));
        for (int j = std::max(0, cj - r); j <= std::min(side - 1, cj + r); ++j) {
            for (int i = std::max(0, ci - r); i <= std::min(side - 1, ci + r); ++i) {
                const float dx = static_cast<float>(i - ci);
                const float dz = static_cast<float>(j - cj);
                if (dx * dx + dz * dz <= STAMP_RADIUS * STAMP_RADIUS)
                    out.push_back(static_cast<std::uint32_t>(j * side + i));
            }
        }
    }
};

struct Steps {
    double seconds = 0.0;
    int refits = 0;
};

// STEPS brush steps across the middle of the grid; each moves the stamp's vertices by the
// given amount (none: by one unit in the last place of their height), tells the query and asks
// for the hit under the brush.
Steps runSteps(Grid& grid, MeshRayQuery& query, float move, std::int64_t& hits) {
    static double refitSeconds = 0.0;
    static double staleSeconds = 0.0;
    std::vector<std::uint32_t> stamp;
    Steps result;
    const float reach = query.originReach();
    for (int step = 0; step < STEPS; ++step) {
        const float x = -40.0F + 0.8F * static_cast<float>(step);
        const float z = 0.25F * static_cast<float>(step % 7);
        const double start = bench::now();
        grid.stampVertices(x, z, stamp);
        for (const std::uint32_t v : stamp) {
            float& height = grid.positions[3 * v + 1];
            height = move > 0.0F ? height + (step % 2 == 0 ? move : -move)
                                 : std::nextafter(height, step % 2 == 0 ? 1.0F : -1.0F);
        }
        query.verticesMoved(stamp.data(), stamp.size());
        // The mouse info's rule: a stale query answers by the linear scan until those scans
        // took as long as the last refit.
        if (query.isStale() && staleSeconds >= refitSeconds) {
            const double refitStart = bench::now();
            query.refit(reach);
            refitSeconds = bench::now() - refitStart;
            staleSeconds = 0.0;
            ++result.refits;
        }
        float u = 0.0F;
        float v = 0.0F;
        const Ray ray{vector(x + 0.3F, 40.0F, z + 0.1F), vector(0.0F, -80.0F, 0.0F)};
        const double queryStart = bench::now();
        hits += query.closestIntersection(ray, u, v, {}) >= 0 ? 1 : 0;
        if (query.isStale())
            staleSeconds += bench::now() - queryStart;
        result.seconds += bench::now() - start;
    }
    return result;
}

struct Measured {
    double smallMoveSeconds = std::numeric_limits<double>::max();
    double farMoveSeconds = std::numeric_limits<double>::max();
    double scanSeconds = std::numeric_limits<double>::max();
    int farRefits = 0;
    std::int64_t hits = 0;
};

Measured measure(int side) {
    Grid grid(side);
    MeshRayQuery query;
    query.build(grid.positions.data(), grid.vertexCount(), grid.triangles.data(),
                grid.triangleCount(), 80.0F);
    Measured m;
    // A first pass makes the query's vertex-to-triangle table.
    runSteps(grid, query, 0.0F, m.hits);
    for (int run = 0; run < RUNS; ++run) {
        m.smallMoveSeconds =
            std::min(m.smallMoveSeconds, runSteps(grid, query, 0.0F, m.hits).seconds / STEPS);
        const Steps far = runSteps(grid, query, 1.0F, m.hits);
        if (far.seconds / STEPS < m.farMoveSeconds) {
            m.farMoveSeconds = far.seconds / STEPS;
            m.farRefits = far.refits;
        }
        float u = 0.0F;
        float v = 0.0F;
        const Ray ray{vector(0.3F, 40.0F, 0.1F), vector(0.0F, -80.0F, 0.0F)};
        const double start = bench::now();
        benchmark::DoNotOptimize(VectorMath::closestIntersection(
            ray, grid.positions.data(), grid.triangles.data(), grid.triangleCount(), u, v, {}));
        m.scanSeconds = std::min(m.scanSeconds, bench::now() - start);
    }
    return m;
}

void BM_DeformingMouseRay(benchmark::State& state) {
    Measured small;
    Measured large;
    for (auto _ : state) {
        small = measure(SMALL_SIDE);
        large = measure(LARGE_SIDE);
        state.SetIterationTime(large.smallMoveSeconds + large.farMoveSeconds);
    }
    state.counters["small_moves_20K_us"] = small.smallMoveSeconds * 1e6;
    state.counters["small_moves_2M_us"] = large.smallMoveSeconds * 1e6;
    state.counters["far_moves_20K_us"] = small.farMoveSeconds * 1e6;
    state.counters["far_moves_2M_us"] = large.farMoveSeconds * 1e6;
    state.counters["linear_scan_2M_us"] = large.scanSeconds * 1e6;
    state.counters["far_refits_per_100"] = large.farRefits * 100.0 / STEPS;
    state.counters["hits"] = static_cast<double>(large.hits + small.hits);
    bench::record("small moves, per step, 2M / 20K vertices (target <= 2)",
                  large.smallMoveSeconds / small.smallMoveSeconds);
    bench::record("far moves, per step with refits, 2M: against the linear scan (target <= 0.3)",
                  large.farMoveSeconds / large.scanSeconds);
    bench::record("far moves, per step, 2M / 20K vertices",
                  large.farMoveSeconds / small.farMoveSeconds);
    bench::record("far moves, refits per 100 steps, 2M", large.farRefits * 100.0 / STEPS);
    bench::record("far moves, refits per 100 steps, 20K", small.farRefits * 100.0 / STEPS);
}

BENCHMARK(BM_DeformingMouseRay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "mouse ray on a deforming mesh");
}
