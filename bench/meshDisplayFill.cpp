// The weights display's geometry fill on a 2,000,810-vertex mesh, as every redraw does it while
// the mesh deforms: the shape's compute refreshes the mesh cache from its input mesh (every
// position changed), then populateGeometry copies the positions and the colours into the
// view's vertex buffers (the colours are up to date, the topology unchanged, so no index buffer
// is made). Bound: memcpy, on one thread, of the same bytes (the positions twice, the colours
// once). bound_ratio = memcpy time / fill time.

#include "core/PluginLoading.h"
#include "core/SelectionWeight.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/ActivePaintTool.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshDisplayDrawOverride.h"
#include "core/paintcontext/MeshDisplayNode.h"
#include "core/paintcontext/OnScreenHelpContext.h"

#include "drawing/GeometryState.h"

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace host_detail {
// The loader's plug-in object (host runtime).
MObject createPluginObject(const std::string& name, const std::string& path);
} // namespace host_detail

namespace {

constexpr int SUBDIVISIONS_X = 1413;
constexpr int SUBDIVISIONS_Y = 1414;
constexpr unsigned int VERTICES = (SUBDIVISIONS_X + 1) * (SUBDIVISIONS_Y + 1);

using bench::now;
using host_viewport::GeometryAccess;

// The paint tool as far as the display asks: visible, painting one manager, nothing selected.
class BenchPaintTool : public ActivePaintTool {
public:
    bool isDisplayNodeVisible() const override { return true; }
    void setDisplayNodeVisible(bool) override {}
    void setBrushSizeActive(bool) override {}
    void toggleHelpContext() override {}
    void setInfluenceSamplingActive(bool) override {}
    void viewFit() override {}
    void currentPaintTargetChanged() override {}
    SkinLayerManager* layerManager() const override { return manager; }
    const SelectionWeight& selectionWeight() const override { return selection; }
    OnScreenHelpContext& onScreenHelp() override { return help; }

    SkinLayerManager* manager = nullptr;
    SelectionWeight selection;
    OnScreenHelpContext help;
};

bool run(const char* command) {
    if (MGlobal::executeCommand(command))
        return true;
    std::fprintf(stderr, "failed: %s\n", command);
    return false;
}

// The plug-in loaded, a plane shown by the display shape, its override and the host's geometry
// for it, filled once (the index buffers are made then).
struct Scene {
    MObject pluginObject = host_detail::createPluginObject("vrdl2", "/bench/vrdl2.so");
    SkinLayerManager manager;
    BenchPaintTool tool;
    MObject displayNode;
    MDagPath displayPath;
    MObject sourceMesh;
    std::unique_ptr<MHWRender::MPxGeometryOverride> override;
    host_viewport::GeometryState geometry;
    host_viewport::RenderItemListState itemState;
    std::unique_ptr<MHWRender::MRenderItemList> items = GeometryAccess::makeList(itemState);
    double lift = 0.0;

    Scene() {
        PluginLoading::initialize(pluginObject, "bench");
        const std::string plane = "polyPlane -w 10 -h 10 -sx " + std::to_string(SUBDIVISIONS_X) +
                                  " -sy " + std::to_string(SUBDIVISIONS_Y) + " -n plane";
        run(plane.c_str());
        run("createNode transform -n display");
        run("createNode vrdl2MeshDisplay -p display -n displayShape");
        run("connectAttr planeShape.outMesh displayShape.referenceMesh");
        MSelectionList list;
        list.add("displayShape");
        list.add("planeShape");
        list.getDependNode(0, displayNode);
        list.getDagPath(0, displayPath);
        list.getDependNode(1, sourceMesh);

        manager.setMeshVertCount(VERTICES);
        manager.getDisplay().resize(VERTICES);
        tool.manager = &manager;
        ActivePaintTool::setCurrent(&tool);

        override.reset(MeshDisplayDrawOverride::creator(displayNode));
        override->updateDG();
        override->updateRenderItems(displayPath, *items);
        populate();
    }
    ~Scene() { ActivePaintTool::setCurrent(nullptr); }

    // Every position of the input changes, as under a deformation: the first vertex moves, so
    // the cache copies all of them.
    void deform() {
        lift = lift == 0.0 ? 0.5 : 0.0;
        MFnMesh(sourceMesh).setPoint(0, MPoint(-5.0, lift, 5.0));
    }

    void populate() {
        GeometryAccess::fill(geometry, [this](MHWRender::MGeometry& data) {
            override->populateGeometry(GeometryAccess::hostRequirements(), *items, data);
        });
    }

    // What a redraw of the deformed mesh costs the display.
    double timeFill() {
        deform();
        const double start = now();
        override->updateDG();
        override->updateRenderItems(displayPath, *items);
        populate();
        return now() - start;
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_GeometryFill(benchmark::State& state) {
    Scene& s = scene();
    const host_viewport::VertexBufferState* filled =
        s.geometry.find(MHWRender::MGeometry::kPosition);
    if (MeshCache::current().vertexCount() != VERTICES || filled == nullptr ||
        filled->data.count != VERTICES) {
        state.SkipWithError("the geometry was not filled");
        return;
    }
    const std::size_t positionBytes = std::size_t(VERTICES) * 3 * sizeof(float);
    const std::size_t colorBytes = std::size_t(VERTICES) * sizeof(LayersDisplay::rgba);
    std::vector<char> points(positionBytes, 1);
    std::vector<char> positions(positionBytes);
    std::vector<char> vertexPositions(positionBytes);
    std::vector<char> colors(colorBytes, 2);
    std::vector<char> vertexColors(colorBytes);
    double fillSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        const double fill = s.timeFill();
        const double start = now();
        std::memcpy(positions.data(), points.data(), positionBytes);
        std::memcpy(vertexPositions.data(), positions.data(), positionBytes);
        std::memcpy(vertexColors.data(), colors.data(), colorBytes);
        benchmark::DoNotOptimize(vertexPositions.data());
        benchmark::DoNotOptimize(vertexColors.data());
        boundSeconds += now() - start;
        fillSeconds += fill;
        state.SetIterationTime(fill);
    }
    const double ratio = boundSeconds / fillSeconds;
    state.counters["bound_ratio"] = ratio;
    state.counters["fill_ms"] = fillSeconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["memcpy_ms"] = boundSeconds / static_cast<double>(state.iterations()) * 1e3;
    bench::record("geometry fill, 2M vertices, memcpy time / fill time (target >= 0.3)", ratio);
}

BENCHMARK(BM_GeometryFill)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "weights display geometry fill");
}
