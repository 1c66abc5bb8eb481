// One mouse drag of the interactive paint tool, end to end through the host: `viewEvent -drag`
// on the tool context (mouse info with its ray hit, one replace stamp of about 2,000 vertices,
// the undo capture, the mix and skin cluster write of the changed vertices), the colours of
// the vertices that changed, and the statement's redraw (with the display shape, its geometry
// fill). The plug-in is loaded in-process as the host loads it; the grids are made with the
// shell's own commands.
//
//   drag:             the same drag on a 1,999,396- and a 19,881-vertex grid of unit spacing
//                     (8 influences, every vertex weighted by all of them), under a camera
//                     looking straight down at 5 pixels per unit; the brush (radius 25,
//                     smooth falloff) moves one unit per drag. large_to_small is the time on
//                     the large grid divided by the time on the small one.
//   without fill:     the same ratio with the display shape's geometry fill subtracted: it
//                     copies every vertex's position and colour into the view's buffers at
//                     each redraw (28 bytes a vertex), measured here as a memcpy of as many
//                     bytes (target <= 2).
//   whole-mesh rest:  two more costs of a drag grow with the mesh, and neither is the paint
//                     tool's own: every stamp changes the skinned positions a little, so the
//                     display shape's refresh of the mesh cache copies them (12 bytes a vertex,
//                     measured as a memcpy) and the mouse ray's next hit test meets positions
//                     it has not seen and scans every triangle (measured as that scan,
//                     VectorMath::closestIntersection over the cache). With those subtracted
//                     too, what remains is the tool's own work, which follows the stamp; it
//                     is printed in milliseconds for both grids.
// Each stroke is pressed, dragged 40 times and released outside the timing, and the undo
// queue is emptied between strokes.

#include "core/PluginLoading.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/PaintContext.h"
#include "core/paintcontext/VectorMath.h"

#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host_detail {
// The loader's plug-in object (host runtime).
MObject createPluginObject(const std::string& name, const std::string& path);
} // namespace host_detail

namespace {

constexpr int SMALL_SIDE = 140;  // 141 x 141 vertices
constexpr int LARGE_SIDE = 1413; // 1414 x 1414 vertices
constexpr int JOINTS = 8;
constexpr int DRAGS_PER_STROKE = 40;
constexpr int PIXELS_PER_DRAG = 5;
// Window x of the stroke's press: ground x = -20.
constexpr int STROKE_START_X = 100;
constexpr int STROKE_Y = 200;
// Position and colour of a vertex in the view's buffers.
constexpr std::size_t FILL_BYTES_PER_VERTEX = 7 * sizeof(float);
// Position of a vertex in the mesh cache.
constexpr std::size_t CACHE_BYTES_PER_VERTEX = 3 * sizeof(float);

using bench::now;

bool run(const std::string& command) {
    return static_cast<bool>(MGlobal::executeCommand(MString(command.c_str()), false, false));
}

std::string dragCommand(int drag) {
    return "viewEvent -drag " + std::to_string(STROKE_START_X + PIXELS_PER_DRAG * drag) + " " +
           std::to_string(STROKE_Y);
}

// The plug-in loaded and the paint tool on one bound grid.
struct Scene {
    int side = 0;
    unsigned int vertexCount = 0;
    int dragsInStroke = 0;
    bool hasDisplayShape = false;
    bool ready = false;

    explicit Scene(int gridSide) : side(gridSide) {
        const std::string w = std::to_string(side);
        const double span = side / 2.0;
        std::vector<std::string> commands = {
            "file -new -force",
            "viewCamera -eye 0 40 0 -center 0 0 0 -up 0 0 -1 -fov 90 -size 400 400",
            "polyPlane -w " + w + " -h " + w + " -sx " + w + " -sy " + w + " -n grid",
        };
        std::string joints;
        for (int k = 0; k < JOINTS; ++k) {
            const double x = -span + (k + 0.5) * (2.0 * span / JOINTS);
            commands.push_back("select -cl");
            commands.push_back("joint -p " + std::to_string(x) + " 0 0 -n j" + std::to_string(k));
            joints += " j" + std::to_string(k);
        }
        commands.push_back("skinCluster -tsb -mi 8 -dr 1 -n gridSkin" + joints + " grid");
        commands.push_back("select -cl");
        commands.push_back("vrdl2Layers -layerDataAttach gridSkin");
        commands.push_back("vrdl2Layers -add -n base gridSkin");
        commands.push_back("vrdl2Layers -cl 1 gridSkin");
        commands.push_back("vrdl2Layers -pt 1 gridSkin");
        commands.push_back("vrdl2PaintSettingsCmd -cpm 1 -bpm 0 -brr 25 -bri 0.7 -brs 1 -rrw true");
        commands.push_back("setToolTo benchPaint");
        commands.push_back("select -r grid");
        commands.push_back("flushUndo");
        for (const std::string& command : commands)
            if (!run(command)) {
                std::fprintf(stderr, "setting up the grid failed at: %s\n", command.c_str());
                return;
            }
        vertexCount = static_cast<unsigned int>((side + 1) * (side + 1));
        int exists = 0;
        MGlobal::executeCommand("objExists Vardel2_temp_display", exists);
        hasDisplayShape = exists != 0;
        ready = PaintContext::currentInstance != nullptr &&
                PaintContext::currentInstance->layerManager() != nullptr;
    }

    // One drag of the stroke, pressing a new stroke first when the last one is complete; the
    // seconds the drag took.
    double drag() {
        if (dragsInStroke == DRAGS_PER_STROKE) {
            run(dragCommand(dragsInStroke).replace(0, 15, "viewEvent -release"));
            run("flushUndo");
            dragsInStroke = 0;
        }
        if (dragsInStroke == 0)
            run("viewEvent -press " + std::to_string(STROKE_START_X) + " " +
                std::to_string(STROKE_Y));
        ++dragsInStroke;
        const std::string command = dragCommand(dragsInStroke);
        const double start = now();
        run(command);
        // Without the display shape nothing asks for the colours; the display would.
        if (!hasDisplayShape) {
            SkinLayerManager* manager = PaintContext::currentInstance->layerManager();
            manager->getDisplay().recalcDirtyRange(manager->getCurrentLayer());
        }
        return now() - start;
    }

    void endStroke() {
        if (dragsInStroke > 0)
            run(dragCommand(dragsInStroke).replace(0, 15, "viewEvent -release"));
        run("flushUndo");
        dragsInStroke = 0;
    }
};

// A copy of that many bytes a vertex, as one memcpy.
double copySeconds(unsigned int vertexCount, std::size_t bytesPerVertex) {
    static std::vector<char> source;
    static std::vector<char> target;
    const std::size_t bytes = bytesPerVertex * vertexCount;
    source.assign(bytes, 1);
    target.assign(bytes, 0);
    constexpr int REPEATS = 20;
    const double start = now();
    for (int r = 0; r < REPEATS; ++r) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    return (now() - start) / REPEATS;
}

// The mouse ray's scan of every triangle of the mesh cache, as its hit test does it for
// positions it has not seen before.
double rayScanSeconds() {
    const MeshCache& cache = MeshCache::current();
    const MouseInfo& mouse = PaintContext::currentInstance->getCurrentMouseInfo();
    const VectorMath::Ray ray{mouse.frustum.nearPoint, mouse.frustum.nearToFar};
    const std::vector<std::uint32_t>& triangles = cache.getTopology().triangles;
    constexpr int REPEATS = 5;
    float u = 0.0F;
    float v = 0.0F;
    const double start = now();
    for (int r = 0; r < REPEATS; ++r)
        benchmark::DoNotOptimize(VectorMath::closestIntersection(
            ray, cache.getPositions().data(), triangles.data(), triangles.size() / 3, u, v, {}));
    return (now() - start) / REPEATS;
}

struct Measured {
    double dragSeconds = 0.0;
    double fillSeconds = 0.0;
    // The mesh cache refresh and the mouse ray's scan, and the refresh alone.
    double wholeMeshSeconds = 0.0;
    double cacheSeconds = 0.0;
};

std::map<int, Measured>& measured() {
    static std::map<int, Measured> figures;
    return figures;
}

void recordRatios() {
    const auto small = measured().find(SMALL_SIDE);
    const auto large = measured().find(LARGE_SIDE);
    if (small == measured().end() || large == measured().end())
        return;
    bench::record("drag, 2M grid / 20K grid",
                  large->second.dragSeconds / small->second.dragSeconds);
    const Measured& l = large->second;
    const Measured& s = small->second;
    bench::record("drag without the geometry fill's copies, 2M / 20K (target <= 2)",
                  (l.dragSeconds - l.fillSeconds) / (s.dragSeconds - s.fillSeconds));
    // What is left is small next to the parts subtracted on the large grid, so it is shown in
    // milliseconds: a ratio of two differences that close to the noise says nothing.
    bench::record("ray scan share of the 2M drag",
                  (l.wholeMeshSeconds - l.cacheSeconds) / l.dragSeconds);
    bench::record("2M drag less the fill, the cache refresh and the ray scan, ms",
                  (l.dragSeconds - l.fillSeconds - l.wholeMeshSeconds) * 1e3);
    bench::record("20K drag less the same, ms",
                  (s.dragSeconds - s.fillSeconds - s.wholeMeshSeconds) * 1e3);
}

// The grid of that side; the benchmark library runs each size several times, and building the
// large grid takes seconds.
Scene& sceneOfSide(int side) {
    static std::unique_ptr<Scene> current;
    if (current == nullptr || current->side != side) {
        current.reset();
        current = std::make_unique<Scene>(side);
    }
    return *current;
}

void BM_Drag(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Scene& scene = sceneOfSide(side);
    if (!scene.ready) {
        state.SkipWithError("the paint tool could not be set up on the grid");
        return;
    }
    double total = 0.0;
    const std::uint64_t versionBefore = MeshCache::current().positionsVersion();
    for (auto _ : state) {
        const double seconds = scene.drag();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    // How often a drag left the mesh cache with changed positions: each such drag makes the
    // mouse ray's next hit test scan every triangle.
    state.counters["position_changes_per_drag"] =
        static_cast<double>(MeshCache::current().positionsVersion() - versionBefore) /
        static_cast<double>(state.iterations());
    scene.endStroke();
    Measured& figures = measured()[side];
    figures.dragSeconds = total / static_cast<double>(state.iterations());
    figures.fillSeconds =
        scene.hasDisplayShape ? copySeconds(scene.vertexCount, FILL_BYTES_PER_VERTEX) : 0.0;
    const double cacheRefresh =
        scene.hasDisplayShape ? copySeconds(scene.vertexCount, CACHE_BYTES_PER_VERTEX) : 0.0;
    const double scan = rayScanSeconds();
    figures.wholeMeshSeconds = cacheRefresh + scan;
    figures.cacheSeconds = cacheRefresh;
    state.counters["vertices"] = scene.vertexCount;
    state.counters["drag_us"] = figures.dragSeconds * 1e6;
    state.counters["fill_copy_us"] = figures.fillSeconds * 1e6;
    state.counters["cache_copy_us"] = cacheRefresh * 1e6;
    state.counters["ray_scan_us"] = scan * 1e6;
    recordRatios();
}

BENCHMARK(BM_Drag)
    ->Arg(SMALL_SIDE)
    ->Arg(LARGE_SIDE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    const MObject plugin = host_detail::createPluginObject("vrdl2", "/bench/vrdl2.so");
    if (!static_cast<bool>(PluginLoading::initialize(plugin, "bench"))) {
        std::fprintf(stderr, "the plug-in failed to load\n");
        return 1;
    }
    MGlobal::executeCommand("vrdl2PaintContext benchPaint", false, false);
    const int result = bench::runAndSummarize(argc, argv,
                                              "paint tool drag: mouse info, stamp, mix, colours "
                                              "and redraw");
    MGlobal::executeCommand("setToolTo selectSuperContext", false, false);
    MGlobal::executeCommand("file -new -force", false, false);
    PluginLoading::uninitialize(plugin);
    return result;
}
