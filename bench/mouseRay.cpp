// The paint tool's mouse hit and its mesh cache, on flat grids of quads (two triangles each)
// fed into the cache through a node's compute, as the display shape feeds it.
//
//   mouse hit:    calcMouseInfo at 64 mouse positions over a 2,000 x 1,000 grid (2,000,000
//                 vertices) and over a 200 x 100 grid (20,000 vertices) of the same size, the
//                 ray query already built. Through the hierarchy the cost grows with the log of
//                 the mesh size: the figure is big-grid time / small-grid time (at most 1.5 is
//                 the aim). The hierarchy's build time for the big grid is shown in ms, and
//                 the time to refit it to moved vertices (a deformed mesh), and the linear
//                 scan that answers the first move after every change of the positions.
//   cache update: updatePointsFromInputData on the big grid, positions only (the topology
//                 read), with the positions unchanged (compared) and changed (compared and
//                 copied); bound: memcpy of the same 24 MB; the figure is memcpy time / update
//                 time (at least 0.5 is the aim). The topology read (triangles and edges from
//                 the host) is shown in ms.
//
// Every figure uses the fastest run of each side, so that other load distorts it least.

#include "core/SelectionWeight.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshRayQuery.h"
#include "core/paintcontext/MouseInfo.h"

#include <maya/MDGModifier.h>
#include <maya/MDataBlock.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPointArray.h>
#include <maya/MPxNode.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace host_detail {
MObject createPluginObject(const std::string& name, const std::string& path);
} // namespace host_detail

namespace {

struct Best {
    double seconds = std::numeric_limits<double>::max();
    void add(double s) { seconds = std::min(seconds, s); }
};

// Hands "inMesh" to the mesh cache when "updated" is read and keeps the update's own time.
class Feeder : public MPxNode {
public:
    static inline const MTypeId id{0x7e5700c2};
    static inline MObject inMesh;
    static inline MObject tick;
    static inline MObject updated;
    static inline double lastSeconds = 0.0;

    static void* creator() { return new Feeder(); }
    static MStatus initialize() {
        MFnTypedAttribute typed;
        inMesh = typed.create("inMesh", "im", MFnData::kMesh);
        MFnNumericAttribute numeric;
        tick = numeric.create("tick", "tk", MFnNumericData::kInt, 0);
        updated = numeric.create("updated", "up", MFnNumericData::kInt, 0);
        numeric.setWritable(false);
        addAttribute(inMesh);
        addAttribute(tick);
        addAttribute(updated);
        attributeAffects(inMesh, updated);
        attributeAffects(tick, updated);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != updated)
            return MS::kSuccess;
        MDataHandle input = data.inputValue(inMesh);
        const double start = bench::now();
        MeshCache::current().updatePointsFromInputData(input);
        lastSeconds = bench::now() - start;
        data.setClean(plug);
        return MS::kSuccess;
    }
};

// A grid of columns x rows vertices in the ground plane, centred on the origin, spacing
// chosen so that every grid is 2,000 wide.
MObject gridShape(int columns, int rows) {
    const double spacing = 2000.0 / (columns - 1);
    MPointArray points;
    points.setLength(static_cast<unsigned int>(columns * rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            points[static_cast<unsigned int>(j * columns + i)] =
                MPoint(-1000.0 + spacing * i, 0.0, -500.0 + spacing * j);
    MIntArray counts(static_cast<unsigned int>((columns - 1) * (rows - 1)), 4);
    MIntArray connects;
    connects.setLength(4 * counts.length());
    unsigned int k = 0;
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const int a = j * columns + i;
            for (const int v : {a, a + 1, a + columns + 1, a + columns})
                connects[k++] = v;
        }
    }
    const MObject transform =
        MFnMesh().create(static_cast<int>(points.length()), static_cast<int>(counts.length()),
                         points, counts, connects);
    return MFnDagNode(transform).child(0);
}

struct Scene {
    MObject pluginObject = host_detail::createPluginObject("mouseRayBench", "/bench/feeder.so");
    MFnPlugin plugin{pluginObject, "bench"};
    MObject feeder;
    MObject big;
    MObject bigCopy; // the same grid, raised
    MObject small;

    Scene() {
        plugin.registerNode("mouseRayFeeder", Feeder::id, Feeder::creator, Feeder::initialize);
        feeder = MFnDependencyNode().create(Feeder::id);
        big = gridShape(2000, 1000);
        bigCopy = gridShape(2000, 1000);
        MFnMesh raised(bigCopy);
        MPointArray points;
        raised.getPoints(points);
        for (unsigned int i = 0; i < points.length(); ++i)
            points[i].y = 1.0;
        raised.setPoints(points);
        small = gridShape(200, 100);
        // Straight down on the grids' middle; the grid's 2,000 x 1,000 fill most of the view.
        MGlobal::executeCommand(
            "viewCamera -eye 0 520 0 -center 0 0 0 -up 0 0 -1 -fov 90 -size 1000 500");
    }

    void feedFrom(const MObject& shape) {
        MDGModifier modifier;
        MPlug destination(feeder, Feeder::inMesh);
        MPlugArray sources;
        if (destination.connectedTo(sources, true, false) && sources.length() > 0)
            modifier.disconnect(sources[0], destination);
        modifier.connect(MFnDependencyNode(shape).findPlug("outMesh", false), destination);
        modifier.doIt();
    }
    // Reads the feeder, which runs the update; answers the update's own seconds.
    double update() {
        MPlug(feeder, Feeder::updated).asInt();
        return Feeder::lastSeconds;
    }
    void touch() {
        MPlug plug(feeder, Feeder::tick);
        plug.setInt(plug.asInt() + 1);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// The fastest pass of calcMouseInfo over 64 mouse positions spread over the view, the query
// built by a first pass.
double mousePassSeconds(const MObject& shape, int& hits) {
    Scene& s = scene();
    s.feedFrom(shape);
    MeshCache::current().layerManagerChanged();
    s.update();
    PaintModeSettings settings;
    const SelectionWeight everything;
    std::vector<EventPosition> positions;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            EventPosition p;
            p.x = static_cast<std::int16_t>(53 + 113 * i);
            p.y = static_cast<std::int16_t>(41 + 57 * j);
            positions.push_back(p);
        }
    }
    // The first move scans the new mesh linearly, the second builds the hierarchy.
    calcMouseInfo(positions[0], settings, everything);
    calcMouseInfo(positions[0], settings, everything);
    Best best;
    for (int run = 0; run < 50; ++run) {
        hits = 0;
        const double start = bench::now();
        for (const EventPosition& p : positions)
            hits += calcMouseInfo(p, settings, everything).hit ? 1 : 0;
        best.add(bench::now() - start);
    }
    return best.seconds;
}

void BM_MouseHit(benchmark::State& state) {
    double big = 0.0;
    double small = 0.0;
    int bigHits = 0;
    int smallHits = 0;
    for (auto _ : state) {
        big = mousePassSeconds(scene().big, bigHits);
        small = mousePassSeconds(scene().small, smallHits);
        state.SetIterationTime(big + small);
    }
    const double ratio = big / small;
    state.counters["hits_big"] = bigHits;
    state.counters["hits_small"] = smallHits;
    // What a move over a mesh deformed since the last move costs: the linear scan.
    const MeshCache& cache = MeshCache::current();
    scene().feedFrom(scene().big);
    MeshCache::current().layerManagerChanged();
    scene().update();
    const VectorMath::Ray down{VectorMath::vector(0.5F, 100.0F, 0.25F),
                               VectorMath::vector(0.0F, -200.0F, 0.0F)};
    Best scan;
    for (int run = 0; run < 10; ++run) {
        float u = 0.0F;
        float v = 0.0F;
        const double start = bench::now();
        benchmark::DoNotOptimize(VectorMath::closestIntersection(
            down, cache.getPositions().data(), cache.getTopology().triangles.data(),
            cache.getTopology().triangles.size() / 3, u, v, {}));
        scan.add(bench::now() - start);
    }
    state.counters["linear_scan_ms"] = scan.seconds * 1e3;
    bench::record("mouse hit on a deforming 2M mesh, linear scan (ms)", scan.seconds * 1e3);
    state.counters["big_us_per_move"] = big / 64 * 1e6;
    state.counters["small_us_per_move"] = small / 64 * 1e6;
    bench::record("mouse hit, 2M / 20K vertices: time ratio", ratio);
}

void BM_QueryBuild(benchmark::State& state) {
    Scene& s = scene();
    s.feedFrom(s.big);
    MeshCache::current().layerManagerChanged();
    s.update();
    const MeshCache& cache = MeshCache::current();
    MeshRayQuery query;
    Best build;
    for (auto _ : state) {
        const double start = bench::now();
        query.build(cache.getPositions().data(), cache.vertexCount(),
                    cache.getTopology().triangles.data(), cache.getTopology().triangles.size() / 3);
        const double seconds = bench::now() - start;
        build.add(seconds);
        state.SetIterationTime(seconds);
    }
    // A deformed mesh: the same hierarchy, its boxes refitted to the moved vertices.
    Best refit;
    for (int run = 0; run < 3; ++run) {
        const double start = bench::now();
        query.refit();
        refit.add(bench::now() - start);
    }
    state.counters["build_ms"] = build.seconds * 1e3;
    state.counters["refit_ms"] = refit.seconds * 1e3;
    bench::record("ray query build, 2M vertices (ms)", build.seconds * 1e3);
    bench::record("ray query refit, 2M vertices (ms)", refit.seconds * 1e3);
}

double memcpySeconds(std::size_t floats) {
    std::vector<float> source(floats, 1.0F);
    std::vector<float> copy(floats);
    Best best;
    for (int run = 0; run < 10; ++run) {
        const double start = bench::now();
        std::memcpy(copy.data(), source.data(), floats * sizeof(float));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        best.add(bench::now() - start);
    }
    return best.seconds;
}

void BM_CacheUpdate(benchmark::State& state) {
    Scene& s = scene();
    // The topology read, once per new layer manager.
    s.feedFrom(s.big);
    MeshCache::current().layerManagerChanged();
    const double topology = s.update();
    // Both grids' positions are converted by the host once; from then on an update compares
    // (and copies) the cache's floats.
    s.feedFrom(s.bigCopy);
    s.update();
    Best unchanged;
    Best changed;
    bool copy = false;
    for (auto _ : state) {
        s.touch();
        unchanged.add(s.update());
        copy = !copy;
        s.feedFrom(copy ? s.big : s.bigCopy);
        const double seconds = s.update();
        changed.add(seconds);
        state.SetIterationTime(seconds);
    }
    const double bound = memcpySeconds(MeshCache::current().getPositions().size());
    state.counters["memcpy_ms"] = bound * 1e3;
    state.counters["unchanged_ms"] = unchanged.seconds * 1e3;
    state.counters["changed_ms"] = changed.seconds * 1e3;
    state.counters["topology_ms"] = topology * 1e3;
    bench::record("cache update, 2M vertices, unchanged: memcpy / update",
                  bound / unchanged.seconds);
    bench::record("cache update, 2M vertices, changed: memcpy / update", bound / changed.seconds);
    bench::record("cache topology read, 2M vertices (ms)", topology * 1e3);
}

BENCHMARK(BM_MouseHit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_QueryBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CacheUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "mouse ray and mesh cache");
}
