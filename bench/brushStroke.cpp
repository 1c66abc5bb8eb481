// A brush stroke through the brush handler, on a layer manager bound to a skinned grid, so the
// undo capture, the mix of the changed vertices and the skin cluster write are all included:
// beginStroke, 10 surface stamps of about 2,000 vertices each (radius 25 on a grid of unit
// spacing, smooth falloff, the centre moving 5 vertices per stamp) and endStroke. Replace
// re-applies the vertices whose stroke values rose; smooth re-applies every vertex it reaches.
//
//   replace, smooth:  the same stroke on a 2,000,000- and a 20,000-vertex grid (8 influences,
//                     every vertex weighted by all of them). The cost of a stroke must not grow
//                     with the mesh: large_to_small is the time on the large grid divided by
//                     the time on the small one (target <= 1.5).
//   whole copies:     the replace stroke the plain way, copying the whole layer when the
//                     stroke begins; for comparison only.
// The neighbour table is built once per grid, before timing, as the paint tool keeps it for
// the mesh it paints. A summary of the ratios is printed at the end.

#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/brushHandler.h"

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MThreadPool.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned int INFLUENCES = 8;
constexpr unsigned int STAMPS = 10;
constexpr double RADIUS = 25.0;
constexpr unsigned int STEP = 5;
constexpr unsigned int SMALL_MESH = 20000;
constexpr unsigned int LARGE_MESH = 2000000;

using bench::now;

MPlug plug(const MObject& node, const std::string& name) {
    return MFnDependencyNode(node).findPlug(name.c_str(), false);
}

// A square grid of at least vertexCount vertices, bound to a skin cluster of INFLUENCES joints
// the way a bind sets it up; vertex r * side + c at x = c, z = r.
struct SkinnedGrid {
    unsigned int side;
    MObject orig;
    MObject shape;
    MObject skinCluster;

    explicit SkinnedGrid(unsigned int vertexCount)
        : side(static_cast<unsigned int>(std::ceil(std::sqrt(double(vertexCount))))) {
        const MObject transform = MFnTransform().create();
        orig = createGrid(transform);
        MFnDagNode(orig).setIntermediateObject(true);
        shape = createGrid(transform);
        skinCluster = MFnDependencyNode().create("skinCluster");
        MDGModifier modifier;
        modifier.connect(plug(orig, "outMesh"), plug(skinCluster, "input[0].inputGeometry"));
        modifier.connect(plug(skinCluster, "outputGeometry[0]"), plug(shape, "inMesh"));
        for (unsigned int k = 0; k < INFLUENCES; ++k) {
            const MObject joint = MFnDagNode().create("joint");
            MFnTransform(joint).setTranslation(MVector(k, 0.0, 0.0), MSpace::kTransform);
            const std::string index = "[" + std::to_string(k) + "]";
            modifier.connect(plug(joint, "worldMatrix[0]"), plug(skinCluster, "matrix" + index));
            MDagPath path;
            MDagPath::getAPathTo(joint, path);
            modifier.newPlugValue(plug(skinCluster, "bindPreMatrix" + index),
                                  MFnMatrixData().create(path.inclusiveMatrixInverse()));
        }
        modifier.doIt();
    }

    unsigned int vertexCount() const { return side * side; }

    MObject createGrid(const MObject& parent) const {
        MPointArray points;
        points.setLength(side * side);
        for (unsigned int r = 0; r < side; ++r)
            for (unsigned int c = 0; c < side; ++c)
                points[r * side + c] = MPoint(c, 0.0, r);
        MIntArray counts;
        MIntArray connects;
        counts.setLength((side - 1) * (side - 1));
        connects.setLength(counts.length() * 4);
        unsigned int face = 0;
        for (unsigned int r = 0; r + 1 < side; ++r) {
            for (unsigned int c = 0; c + 1 < side; ++c, ++face) {
                counts[face] = 4;
                const int v = static_cast<int>(r * side + c);
                const int s = static_cast<int>(side);
                const int corners[4] = {v, v + 1, v + 1 + s, v + s};
                for (int k = 0; k < 4; ++k)
                    connects[face * 4 + k] = corners[k];
            }
        }
        return MFnMesh().create(static_cast<int>(points.length()),
                                static_cast<int>(counts.length()), points, counts, connects,
                                parent);
    }
};

// The manager bound to the grid, one layer weighted by every influence, the neighbour table
// and the handler.
struct Scene {
    SkinnedGrid grid;
    SkinLayerManager manager;
    SkinLayer* layer = nullptr;
    std::vector<float> positions;
    SelectionWeight everything;
    BrushHandler handler;

    explicit Scene(unsigned int vertexCount) : grid(vertexCount) {
        manager.setTargetMesh(grid.shape);
        manager.setSkinCluster(grid.skinCluster);
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.05f, 1.0f);
        {
            FlushUpdates scope(manager);
            layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
            layer->setParent(manager.getRootLayer(), -1);
            InfluenceWeightsMap& weights = layer->influenceWeightList;
            for (unsigned int i = 0; i < INFLUENCES; ++i)
                weights.addInfluenceMapping(i);
            for (unsigned int v = 0; v < grid.vertexCount(); ++v) {
                float* row = weights.getVertWeights(v);
                float sum = 0.0f;
                for (unsigned int i = 0; i < INFLUENCES; ++i)
                    sum += row[i] = unit(random);
                for (unsigned int i = 0; i < INFLUENCES; ++i)
                    row[i] /= sum;
            }
            layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
            manager.setCurrentLayer(layer);
        }
        MFnMesh mesh(manager.getInputMesh());
        const float* raw = mesh.getRawPoints();
        positions.assign(raw, raw + std::size_t(3) * grid.vertexCount());
        auto cloud = std::make_shared<SurfaceNeighbourPointCloud>();
        cloud->init(manager.getInputMesh());
        handler.startTool(manager, cloud);
    }

    // One stroke along a row through the middle of the grid; the seconds it took.
    double stroke(const PaintModeSettings& settings, unsigned int& painted) {
        const unsigned int middle = grid.side / 2;
        const unsigned int first = middle * grid.side + middle - STAMPS * STEP / 2;
        LayerWeightsChange change;
        const double start = now();
        handler.beginStroke(change, settings, *layer, 1);
        for (unsigned int s = 0; s < STAMPS; ++s) {
            const int seed = static_cast<int>(first + s * STEP);
            BrushHandler::StampInput input;
            input.centre = VectorMath::vector::fromArray(positions.data(), std::size_t(seed));
            input.seeds = &seed;
            input.seedCount = 1;
            handler.collectStampRange(positions.data(), grid.vertexCount(), input, everything);
            painted += handler.getStampRange().size();
            handler.stamp();
        }
        handler.endStroke();
        return now() - start;
    }
};

Scene& smallScene() {
    static Scene instance(SMALL_MESH);
    return instance;
}
Scene& largeScene() {
    static Scene instance(LARGE_MESH);
    return instance;
}

PaintModeSettings settingsFor(std::int32_t mode) {
    PaintModeSettings settings;
    buildDefaultSettings(settings, mode);
    settings.brushRadius = RADIUS;
    // A falloff, as painting uses: moving the brush raises the vertices ahead of its centre, so
    // later stamps repaint more than the vertices they reach first.
    settings.brushShape = BRUSH_SHAPE_SMOOTH;
    settings.intensity = mode == PAINT_MODE_REPLACE ? 0.7f : 0.5f;
    return settings;
}

void strokes(benchmark::State& state, std::int32_t mode, const std::string& name,
             bool wholeLayerCopies = false) {
    Scene& small = smallScene();
    Scene& large = largeScene();
    small.handler.setWholeLayerCopies(wholeLayerCopies);
    large.handler.setWholeLayerCopies(wholeLayerCopies);
    const PaintModeSettings settings = settingsFor(mode);
    unsigned int smallPainted = 0;
    unsigned int largePainted = 0;
    bench::recordSizeRatio(
        state, name, [&] { return small.stroke(settings, smallPainted); },
        [&] { return large.stroke(settings, largePainted); });
    const double iterations = static_cast<double>(state.iterations());
    state.counters["stamp_verts"] = largePainted / iterations / STAMPS;
    state.counters["stamp_verts_small"] = smallPainted / iterations / STAMPS;
    small.handler.setWholeLayerCopies(false);
    large.handler.setWholeLayerCopies(false);
}

void BM_ReplaceStroke(benchmark::State& state) {
    strokes(state, PAINT_MODE_REPLACE, "replace stroke, 2M mesh / 20K mesh (target <= 1.5)");
}

void BM_SmoothStroke(benchmark::State& state) {
    strokes(state, PAINT_MODE_SMOOTH, "smooth stroke, 2M mesh / 20K mesh (target <= 1.5)");
}

// For comparison: the same replace stroke copying the whole layer at its beginning and
// clearing the whole stroke cache, as the plain definition of the modes does.
void BM_ReplaceStrokeWholeCopies(benchmark::State& state) {
    strokes(state, PAINT_MODE_REPLACE,
            "replace stroke copying whole layers, 2M mesh / 20K mesh (for comparison)", true);
}

BENCHMARK(BM_ReplaceStroke)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SmoothStroke)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReplaceStrokeWholeCopies)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    MThreadPool::init();
    const int result = bench::runAndSummarize(
        argc, argv, "brush stroke of 10 stamps of about 2,000 vertices, mixed and written");
    MThreadPool::release();
    return result;
}
