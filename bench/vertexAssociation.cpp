// Vertex association between two different meshes of about 200,000 vertices each: a wavy
// height field sampled at 448 x 448 vertices (source) and at 447 x 449 vertices raised by 0.01
// and shifted by a fraction of a cell (destination), so that no destination vertex sits on a
// source vertex.
//
// The bound is the geometry library's own closest-point search for the same destination points
// over the same triangles: its AABB tree over the triangles (built beforehand), then one
// closest_point_and_primitive per point, on one thread. The association in closest point mode
// takes the host intersector (the same kind of tree, which the host keeps with the mesh and an
// untimed first run builds), reads the destination and computes barycentric sources for every
// vertex on the host thread pool; its counter cgal_ratio is association time / library time
// (lower is better, target 1.5 or less). UV mode (the source point with the destination
// vertex's UV, found through the UV face grid) is compared with closest point mode: uv_ratio
// (target 3 or less). Times are wall-clock, since the association runs on several threads (the
// thread count is printed); the CPU ratios sum the time of every thread, which makes them
// independent of the thread count and of other load on the machine.
#include "core/transfer/VertexTransferAssociations.h"

#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MThreadPool.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Triangle = Kernel::Triangle_3;
using TriangleIterator = std::vector<Triangle>::const_iterator;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, TriangleIterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

double height(double x, double z) {
    return 0.2 * std::sin(3.0 * x) * std::cos(2.0 * z);
}

struct Grid {
    int columns; // vertices per row
    int rows;
    double lift;
    double shift;
    std::vector<double> xyz;
    std::vector<int> triangles; // the fan of each quad, as the host triangulates it
    MObject mesh;

    Grid(int columns, int rows, double lift, double shift)
        : columns(columns), rows(rows), lift(lift), shift(shift) {
        MPointArray points;
        MFloatArray us;
        MFloatArray vs;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                const double x = -5.0 + 10.0 * i / (columns - 1) + shift;
                const double z = -5.0 + 10.0 * j / (rows - 1) + shift;
                const double y = height(x, z) + lift;
                points.append(MPoint(x, y, z));
                xyz.insert(xyz.end(), {x, y, z});
                us.append(static_cast<float>(i) / static_cast<float>(columns - 1));
                vs.append(static_cast<float>(j) / static_cast<float>(rows - 1));
            }
        }
        MIntArray counts;
        MIntArray connects;
        for (int j = 0; j + 1 < rows; ++j) {
            for (int i = 0; i + 1 < columns; ++i) {
                const int a = j * columns + i;
                const int quad[4] = {a, a + 1, a + columns + 1, a + columns};
                counts.append(4);
                for (const int v : quad)
                    connects.append(v);
                triangles.insert(triangles.end(), {quad[0], quad[1], quad[2]});
                triangles.insert(triangles.end(), {quad[0], quad[2], quad[3]});
            }
        }
        mesh = MFnMeshData().create();
        MFnMesh meshFn;
        meshFn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points,
                      counts, connects, mesh);
        meshFn.setUVs(us, vs);
        meshFn.assignUVs(counts, connects);
    }

    unsigned int vertexCount() const { return static_cast<unsigned int>(xyz.size() / 3); }
};

struct Meshes {
    Grid source{448, 448, 0.0, 0.0};
    Grid destination{447, 449, 0.01, 0.003};
};

Meshes& meshes() {
    static Meshes instance;
    return instance;
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of every thread of the process: the association's work summed over the pool, so
// that it compares with the library's single thread also on a busy machine.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double cgalSeconds = 0.0;
double closestPointSeconds = 0.0;
double uvSeconds = 0.0;
double cgalCpu = 0.0;
double closestPointCpu = 0.0;
double uvCpu = 0.0;

// The library's tree over the source triangles, built once, outside the timing.
struct LibraryTree {
    std::vector<Triangle> triangles;
    Tree tree;
    LibraryTree() {
        const Grid& source = meshes().source;
        triangles.reserve(source.triangles.size() / 3);
        auto point = [&](int v) {
            return Kernel::Point_3(source.xyz[3 * v], source.xyz[3 * v + 1], source.xyz[3 * v + 2]);
        };
        for (std::size_t t = 0; t < source.triangles.size(); t += 3)
            triangles.emplace_back(point(source.triangles[t]), point(source.triangles[t + 1]),
                                   point(source.triangles[t + 2]));
        tree.insert(triangles.begin(), triangles.end());
        tree.build();
        tree.accelerate_distance_queries();
    }
};

void BM_LibraryClosestPoint(benchmark::State& state) {
    static LibraryTree library;
    const Grid& destination = meshes().destination;
    for (auto _ : state) {
        const double start = seconds();
        const double cpuStart = cpuSeconds();
        double checksum = 0.0;
        for (unsigned int v = 0; v < destination.vertexCount(); ++v) {
            const Kernel::Point_3 query(destination.xyz[3 * v], destination.xyz[3 * v + 1],
                                        destination.xyz[3 * v + 2]);
            const auto hit = library.tree.closest_point_and_primitive(query);
            checksum += hit.first.y() + static_cast<double>(hit.second - library.triangles.begin());
        }
        const double elapsed = seconds() - start;
        cgalCpu = cpuSeconds() - cpuStart;
        benchmark::DoNotOptimize(checksum);
        state.SetIterationTime(elapsed);
        cgalSeconds = elapsed;
    }
}

double associate(benchmark::State& state, Transfer::VertexMappingMode mode, double& cpu) {
    // The host keeps its closest-point tree with the mesh; the first association builds it,
    // and the library's tree is built outside its timing too.
    {
        Transfer::VertexTransferAssociations warmUp;
        warmUp.initVertexTransferFrom(meshes().source.mesh, meshes().destination.mesh, false,
                                      MMatrix(), MMatrix(), 0, Transfer::closestPoint);
    }
    double elapsed = 0.0;
    for (auto _ : state) {
        Transfer::VertexTransferAssociations associations;
        const double start = seconds();
        const double cpuStart = cpuSeconds();
        const MStatus status = associations.initVertexTransferFrom(
            meshes().source.mesh, meshes().destination.mesh, false, MMatrix(), MMatrix(), 0, mode);
        elapsed = seconds() - start;
        cpu = cpuSeconds() - cpuStart;
        if (!status)
            state.SkipWithError("the association failed");
        state.SetIterationTime(elapsed);
    }
    return elapsed;
}

void BM_ClosestPointAssociation(benchmark::State& state) {
    closestPointSeconds = associate(state, Transfer::closestPoint, closestPointCpu);
    if (cgalSeconds > 0.0)
        state.counters["cgal_ratio"] = closestPointSeconds / cgalSeconds;
    if (cgalCpu > 0.0)
        state.counters["cgal_cpu_ratio"] = closestPointCpu / cgalCpu;
}

void BM_UvAssociation(benchmark::State& state) {
    uvSeconds = associate(state, Transfer::uvSpace, uvCpu);
    if (closestPointSeconds > 0.0)
        state.counters["uv_ratio"] = uvSeconds / closestPointSeconds;
    if (closestPointCpu > 0.0)
        state.counters["uv_cpu_ratio"] = uvCpu / closestPointCpu;
}

BENCHMARK(BM_LibraryClosestPoint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClosestPointAssociation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_UvAssociation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    MThreadPool::init();
    meshes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nsummary, association of a %u vertex destination onto a %u "
                "vertex source "
                "(%u hardware threads; the library runs on one):\n",
                meshes().destination.vertexCount(), meshes().source.vertexCount(),
                std::thread::hardware_concurrency());
    auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    std::printf("                                  wall ms    cpu ms   wall ratio  cpu ratio\n");
    std::printf("  library closest points       %8.1f  %8.1f\n", 1e3 * cgalSeconds, 1e3 * cgalCpu);
    std::printf("  closest point association    %8.1f  %8.1f  %9.3f  %9.3f  (to library, target "
                "<= 1.5)\n",
                1e3 * closestPointSeconds, 1e3 * closestPointCpu,
                ratio(closestPointSeconds, cgalSeconds), ratio(closestPointCpu, cgalCpu));
    std::printf("  uv association               %8.1f  %8.1f  %9.3f  %9.3f  (to closest point, "
                "target <= 3)\n",
                1e3 * uvSeconds, 1e3 * uvCpu, ratio(uvSeconds, closestPointSeconds),
                ratio(uvCpu, closestPointCpu));
    MThreadPool::release();
    return 0;
}
