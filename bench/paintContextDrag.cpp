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
//                     smooth falloff) moves one unit per drag. Every stamp changes the skinned
//                     positions a little, so the mouse ray meets moved vertices at every drag.
//   without copies:   the same ratio with the copies that grow with the mesh and are not the
//                     tool's own subtracted: the display shape's geometry fill writes every
//                     vertex's position and colour into the view's buffers at each redraw
//                     (28 bytes a vertex), and its refresh of the mesh cache compares and
//                     copies the positions (12 bytes a vertex); both measured as a memcpy of
//                     as many bytes, timed between the drags (target <= 2). What is left is
//                     printed in milliseconds for both grids. The refresh mostly compares (a
//                     stamp changes a few thousand positions), which costs less than the
//                     memcpy it is counted as; and as those copies are most of the large
//                     drag, the ratio of what is left swings with the machine's load.
//   fill speed:       a memcpy of the fill's 28 bytes a vertex divided by the time of a
//                     redraw of the large grid with nothing changed (which is the fill and the
//                     redraw's bookkeeping), timed between the drags (target >= 0.3).
// Each stroke is pressed, dragged 40 times and released outside the timing, and the undo
// queue is emptied between strokes.

#include "core/PluginLoading.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/PaintContext.h"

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
// Position of a vertex in the mesh cache, compared and copied at its refresh.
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

// A memcpy of that many bytes a vertex between buffers kept from call to call, as the view's
// buffers are; its seconds.
double copySeconds(unsigned int vertexCount, std::size_t bytesPerVertex) {
    // Source and target per size, so that the two sizes timed in turn keep their pages.
    static std::map<std::size_t, std::pair<std::vector<char>, std::vector<char>>> buffers;
    const std::size_t bytes = bytesPerVertex * vertexCount;
    auto& [source, target] = buffers[bytes];
    if (source.size() != bytes) {
        source.assign(bytes, 1);
        target.assign(bytes, 0);
    }
    const double start = now();
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    return now() - start;
}

// A redraw of the scene as it is (the geometry fill of the display shape, nothing else
// changed); its seconds.
double redrawSeconds() {
    const double start = now();
    run("refresh");
    return now() - start;
}

struct Measured {
    double dragSeconds = 0.0;
    // The fill's and the cache refresh's bytes as memcpy.
    double copySeconds = 0.0;
    // The fill's bytes alone as memcpy, and a redraw with nothing changed.
    double fillCopySeconds = 0.0;
    double redrawSeconds = 0.0;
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
    const Measured& l = large->second;
    const Measured& s = small->second;
    bench::record("drag, 2M grid / 20K grid", l.dragSeconds / s.dragSeconds);
    bench::record("drag without the fill's and the cache refresh's copies, 2M / 20K (target <= 2)",
                  (l.dragSeconds - l.copySeconds) / (s.dragSeconds - s.copySeconds));
    bench::record("fill copies' speed relative to memcpy, 2M (target >= 0.3)",
                  l.redrawSeconds > 0.0 ? l.fillCopySeconds / l.redrawSeconds : 0.0);
    bench::record("2M drag less those copies, ms", (l.dragSeconds - l.copySeconds) * 1e3);
    bench::record("20K drag less the same, ms", (s.dragSeconds - s.copySeconds) * 1e3);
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
    const bool display = scene.hasDisplayShape;
    double total = 0.0;
    double copies = 0.0;
    double fillCopies = 0.0;
    double redraws = 0.0;
    const std::uint64_t versionBefore = MeshCache::current().positionsVersion();
    for (auto _ : state) {
        const double seconds = scene.drag();
        total += seconds;
        state.SetIterationTime(seconds);
        if (display) {
            state.PauseTiming();
            const double fill = copySeconds(scene.vertexCount, FILL_BYTES_PER_VERTEX);
            fillCopies += fill;
            copies += fill + copySeconds(scene.vertexCount, CACHE_BYTES_PER_VERTEX);
            redraws += redrawSeconds();
            state.ResumeTiming();
        }
    }
    // How often a drag left the mesh cache with changed positions (the redraws in between
    // change nothing).
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["position_changes_per_drag"] =
        static_cast<double>(MeshCache::current().positionsVersion() - versionBefore) / iterations;
    scene.endStroke();
    Measured& figures = measured()[side];
    figures.dragSeconds = total / iterations;
    figures.copySeconds = copies / iterations;
    figures.fillCopySeconds = fillCopies / iterations;
    figures.redrawSeconds = redraws / iterations;
    state.counters["vertices"] = scene.vertexCount;
    state.counters["drag_us"] = figures.dragSeconds * 1e6;
    state.counters["copies_us"] = figures.copySeconds * 1e6;
    state.counters["fill_copy_us"] = figures.fillCopySeconds * 1e6;
    state.counters["redraw_us"] = figures.redrawSeconds * 1e6;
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
