// Closest points of 200,000 random query points near a 200,000-vertex mesh (a bumpy grid of
// quads, about 400,000 triangles, spacing 0.01; the points lie within 0.05 of the surface, as
// the vertices of a mesh to transfer to lie near the source) through the host's
// MMeshIntersector::getClosestPoint, against the geometry library's own AABB tree query
// (closest_point_and_primitive) on the same triangles, built the same way. The ratio host / library
// shows what the wrapper adds (matrix, barycentric coordinates, normal, face and triangle lookup);
// lower is better, 1 is the bound.
//
// A second pair: MFnMesh::getUVAtPoint at every vertex's own point, in a row as the vertex
// association asks, against the library's query at the same points; this shows that the UV
// query finds the search kept with the mesh instead of building one per call.
//
// Each iteration times both sides back to back; the ratio uses the fastest run of each, so that
// other load on the machine distorts it least. A summary is printed at the end.

#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MMeshIntersector.h>
#include <maya/MPointArray.h>

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Triangle = Kernel::Triangle_3;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, std::vector<Triangle>::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

constexpr int GRID = 448; // 448 x 448 = 200,704 vertices
constexpr int QUERIES = 200000;

double surfaceHeight(double x, double z) {
    return 0.2 * std::sin(x * 3.0) * std::cos(z * 2.0);
}

struct Scene {
    MObject meshData;
    std::vector<double> points; // x, y, z per vertex
    std::vector<int> triangleVertices;
    std::vector<MPoint> queries;
    std::vector<Triangle> triangles;
    Tree tree;

    Scene() {
        MPointArray meshPoints;
        MFloatArray u, v;
        for (int j = 0; j < GRID; ++j) {
            for (int i = 0; i < GRID; ++i) {
                const double x = i * 0.01;
                const double z = j * 0.01;
                const double y = surfaceHeight(x, z);
                meshPoints.append(x, y, z);
                points.insert(points.end(), {x, y, z});
                u.append(static_cast<float>(i) / (GRID - 1));
                v.append(static_cast<float>(j) / (GRID - 1));
            }
        }
        MIntArray counts, connects;
        for (int j = 0; j + 1 < GRID; ++j) {
            for (int i = 0; i + 1 < GRID; ++i) {
                const int a = j * GRID + i;
                counts.append(4);
                for (int corner : {a, a + GRID, a + GRID + 1, a + 1})
                    connects.append(corner);
            }
        }
        meshData = MFnMeshData().create();
        MFnMesh mesh;
        mesh.create(GRID * GRID, static_cast<int>(counts.length()), meshPoints, counts, connects,
                    meshData);
        mesh.setUVs(u, v);
        mesh.assignUVs(counts, connects);

        MIntArray perFace, vertices;
        mesh.getTriangles(perFace, vertices);
        triangleVertices.assign(vertices.begin(), vertices.end());
        for (std::size_t t = 0; t + 2 < triangleVertices.size(); t += 3) {
            const double* a = &points[3 * std::size_t(triangleVertices[t])];
            const double* b = &points[3 * std::size_t(triangleVertices[t + 1])];
            const double* c = &points[3 * std::size_t(triangleVertices[t + 2])];
            triangles.emplace_back(Kernel::Point_3(a[0], a[1], a[2]),
                                   Kernel::Point_3(b[0], b[1], b[2]),
                                   Kernel::Point_3(c[0], c[1], c[2]));
        }
        tree.insert(triangles.begin(), triangles.end());
        tree.build();
        tree.accelerate_distance_queries();

        std::mt19937 random(1234);
        std::uniform_real_distribution<double> across(-0.2, GRID * 0.01 + 0.2);
        std::uniform_real_distribution<double> offset(-0.05, 0.05);
        for (int q = 0; q < QUERIES; ++q) {
            const double x = across(random), z = across(random);
            queries.emplace_back(x, surfaceHeight(x, z) + offset(random), z);
        }
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double hostSeconds;
    double librarySeconds;
};

std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> instance;
    return instance;
}

// The library's answer for every point; the sum of the coordinates keeps the work alive.
double libraryQueries(const std::vector<MPoint>& points) {
    const Tree& tree = scene().tree;
    double sum = 0.0;
    for (const MPoint& p : points) {
        const auto found = tree.closest_point_and_primitive(Kernel::Point_3(p.x, p.y, p.z));
        sum += found.first.x() + found.first.y() +
               static_cast<double>(found.second - scene().triangles.begin());
    }
    return sum;
}

template <typename HostSide>
void compare(benchmark::State& state, const std::string& name, const std::vector<MPoint>& points,
             HostSide host) {
    double bestHost = std::numeric_limits<double>::max();
    double bestLibrary = std::numeric_limits<double>::max();
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(host(points));
        const double hostTime = secondsSince(start);
        bestHost = std::min(bestHost, hostTime);

        start = Clock::now();
        benchmark::DoNotOptimize(libraryQueries(points));
        bestLibrary = std::min(bestLibrary, secondsSince(start));
        state.SetIterationTime(hostTime);
    }
    state.counters["host_ms"] = bestHost * 1e3;
    state.counters["library_ms"] = bestLibrary * 1e3;
    state.counters["ratio"] = bestHost / bestLibrary;
    figures()[name] = Figures{bestHost, bestLibrary};
}

void BM_intersector_random_points(benchmark::State& state) {
    MMeshIntersector intersector;
    intersector.create(scene().meshData);
    compare(state, "intersector, random points", scene().queries,
            [&intersector](const std::vector<MPoint>& points) {
                double sum = 0.0;
                for (MPoint p : points) {
                    MPointOnMesh answer;
                    intersector.getClosestPoint(p, answer);
                    sum += answer.getPoint().x + answer.faceIndex();
                }
                return sum;
            });
}

void BM_uv_at_every_vertex(benchmark::State& state) {
    static const std::vector<MPoint> vertexPoints = [] {
        std::vector<MPoint> result;
        const std::vector<double>& p = scene().points;
        for (std::size_t i = 0; i + 2 < p.size(); i += 3)
            result.emplace_back(p[i], p[i + 1], p[i + 2]);
        return result;
    }();
    const MFnMesh mesh(scene().meshData);
    compare(state, "getUVAtPoint, every vertex", vertexPoints,
            [&mesh](const std::vector<MPoint>& points) {
                double sum = 0.0;
                for (const MPoint& p : points) {
                    float2 uv = {0.0F, 0.0F};
                    mesh.getUVAtPoint(p, uv);
                    sum += uv[0] + uv[1];
                }
                return sum;
            });
}

BENCHMARK(BM_intersector_random_points)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_uv_at_every_vertex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    scene(); // the mesh and both trees are built before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nclosest points on %d vertices (%zu triangles), fastest runs:\n", GRID * GRID,
                scene().triangles.size());
    for (const auto& [name, f] : figures())
        std::printf("  %-28s host %8.2f ms  library %8.2f ms  ratio %.3f (bound 1)\n", name.c_str(),
                    f.hostSeconds * 1e3, f.librarySeconds * 1e3, f.hostSeconds / f.librarySeconds);
    return 0;
}
