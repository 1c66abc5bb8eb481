// The flattener's mix, the hot path of every edit, on a stack of four leaf layers of 16
// influences each (32 distinct influences), two of them at opacity 0.7 with a mask.
//
//   full mix:     a whole-layer change on a 1,000,000-vertex mesh, mixed on the host pool
//                 (manager not bound, so nothing is written). Bound: one memcpy, on one
//                 thread, of every row the mix reads and writes (the four leaf rows, the two
//                 masks and the root row of each vertex). bound_ratio = memcpy time / mix time:
//                 1 means the mix moves its rows as fast as memcpy moves them.
//   skin write:   the same mix with the manager bound to a real skin cluster, so the root
//                 rows are also written into the skin cluster's weights. write_to_mix is the
//                 extra time of the write divided by the time of the mix alone.
//   incremental:  a change of 2,000 vertices, mixed and written into the skin cluster, on a
//                 20,000- and a 2,000,000-vertex mesh. The cost must not grow with the mesh:
//                 large_to_small is the time on the large mesh divided by the time on the
//                 small one. Measured for a brush stamp (a patch of neighbouring vertices) and
//                 for vertices scattered over the whole mesh, where every row is a cache miss
//                 on the large mesh and none is on the small one.
// A summary of the ratios is printed at the end.

#include "core/FlushUpdates.h"
#include "core/SkinLayerManager.h"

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

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned int LEAVES = 4;
constexpr unsigned int INFLUENCES_PER_LEAF = 16;
constexpr unsigned int DISTINCT_INFLUENCES = 32;
constexpr unsigned int STROKE_VERTS = 2000;
constexpr unsigned int FULL_MESH = 1000000;
constexpr unsigned int SMALL_MESH = 20000;
constexpr unsigned int LARGE_MESH = 2000000;

using bench::now;

MPlug plug(const MObject& node, const std::string& name) {
    return MFnDependencyNode(node).findPlug(name.c_str(), false);
}

// A grid mesh of (at least) vertexCount vertices in rows of 1,000, bound to a skin cluster
// driven by DISTINCT_INFLUENCES joints, the way a bind sets it up.
struct SkinnedGrid {
    MObject shape;
    MObject skinCluster;

    explicit SkinnedGrid(unsigned int vertexCount) {
        const unsigned int columns = 1000;
        const unsigned int rows = vertexCount / columns;
        const MObject transform = MFnTransform().create();
        const MObject orig = createGrid(transform, columns, rows);
        MFnDagNode(orig).setIntermediateObject(true);
        shape = createGrid(transform, columns, rows);
        skinCluster = MFnDependencyNode().create("skinCluster");

        MDGModifier modifier;
        modifier.connect(plug(orig, "outMesh"), plug(skinCluster, "input[0].inputGeometry"));
        modifier.connect(plug(skinCluster, "outputGeometry[0]"), plug(shape, "inMesh"));
        for (unsigned int k = 0; k < DISTINCT_INFLUENCES; ++k) {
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

    static MObject createGrid(const MObject& parent, unsigned int columns, unsigned int rows) {
        MPointArray points;
        points.setLength(columns * rows);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned int c = 0; c < columns; ++c)
                points[r * columns + c] = MPoint(c, 0.0, r);
        MIntArray counts;
        MIntArray connects;
        counts.setLength((columns - 1) * (rows - 1));
        connects.setLength(counts.length() * 4);
        unsigned int face = 0;
        for (unsigned int r = 0; r + 1 < rows; ++r) {
            for (unsigned int c = 0; c + 1 < columns; ++c, ++face) {
                counts[face] = 4;
                const int v = static_cast<int>(r * columns + c);
                const int corners[4] = {v, v + 1, v + 1 + static_cast<int>(columns),
                                        v + static_cast<int>(columns)};
                for (int k = 0; k < 4; ++k)
                    connects[face * 4 + k] = corners[k];
            }
        }
        return MFnMesh().create(static_cast<int>(points.length()),
                                static_cast<int>(counts.length()), points, counts, connects,
                                parent);
    }
};

// The layer stack, optionally bound to a skinned grid of the same vertex count.
struct Stack {
    std::unique_ptr<SkinnedGrid> grid;
    SkinLayerManager manager;
    std::vector<SkinLayer*> leaves;
    unsigned int vertexCount;

    Stack(unsigned int vertexCount, bool bound) : vertexCount(vertexCount) {
        MThreadPool::init();
        if (bound) {
            grid = std::make_unique<SkinnedGrid>(vertexCount);
            manager.setTargetMesh(grid->shape);
            manager.setSkinCluster(grid->skinCluster);
        } else {
            manager.setMeshVertCount(vertexCount);
        }
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        FlushUpdates scope(manager);
        for (unsigned int l = 0; l < LEAVES; ++l) {
            SkinLayer* leaf = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
            leaf->setParent(manager.getRootLayer(), -1);
            InfluenceWeightsMap& weights = leaf->influenceWeightList;
            // Leaves 0 and 1 cover influences 0-15 and 16-31, leaves 2 and 3 straddle them.
            const unsigned int first = (l % 2) * 16 + (l / 2) * 8;
            for (unsigned int i = 0; i < INFLUENCES_PER_LEAF; ++i)
                weights.addInfluenceMapping((first + i) % DISTINCT_INFLUENCES);
            for (unsigned int v = 0; v < vertexCount; ++v) {
                float* row = weights.getVertWeights(v);
                float sum = 0.0f;
                for (unsigned int i = 0; i < INFLUENCES_PER_LEAF; ++i)
                    sum += row[i] = unit(random);
                for (unsigned int i = 0; i < INFLUENCES_PER_LEAF; ++i)
                    row[i] /= sum;
            }
            if (l % 2 == 1) {
                leaf->setOpacity(0.7f);
                leaf->mask.resize(vertexCount, 0.0f);
                for (unsigned int v = 0; v < vertexCount; ++v)
                    leaf->mask.setWeight(v, unit(random));
            }
            leaves.push_back(leaf);
        }
    }
    ~Stack() { MThreadPool::release(); }

    // Bytes of every row one vertex makes the mix read and write.
    std::size_t rowBytes() const {
        std::size_t floats = manager.getRootLayer()->influenceWeightList.getNumInfluences();
        for (const SkinLayer* leaf : leaves)
            floats += leaf->influenceWeightList.getNumInfluences() + (leaf->mask.isInitialized());
        return floats * sizeof(float);
    }

    // A brush stamp: 2,000 neighbouring vertices, a patch of 100 x 20 grid vertices.
    VertexRange patch() const {
        VertexRange range;
        range.changeType = VertexRange::CHANGE_WEIGHTS;
        const unsigned int first = (vertexCount / 2 / 1000) * 1000 - 10 * 1000 + 450;
        for (unsigned int row = 0; row < 20; ++row)
            for (unsigned int column = 0; column < 100; ++column)
                range.addVertex(first + row * 1000 + column);
        range.rebuildSortedCache();
        return range;
    }

    // The worst case for the caches: 2,000 vertices scattered over the whole mesh.
    VertexRange scattered() const {
        std::mt19937 random(99);
        std::uniform_int_distribution<unsigned int> vertex(0, vertexCount - 1);
        VertexRange range;
        range.changeType = VertexRange::CHANGE_WEIGHTS;
        while (range.size() < STROKE_VERTS)
            range.addVertex(vertex(random));
        range.rebuildSortedCache();
        return range;
    }
};

Stack& unboundFull() {
    static Stack instance(FULL_MESH, false);
    return instance;
}
Stack& boundFull() {
    static Stack instance(FULL_MESH, true);
    return instance;
}

double timeFullMix(Stack& stack) {
    const double start = now();
    {
        FlushUpdates scope(stack.manager);
        stack.leaves[1]->wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
    }
    return now() - start;
}

double timeStroke(Stack& stack, const VertexRange& stroke) {
    const double start = now();
    {
        FlushUpdates scope(stack.manager);
        stack.leaves[2]->vertexRangeChanged(stroke);
    }
    return now() - start;
}

void BM_FullMix(benchmark::State& state) {
    Stack& stack = unboundFull();
    std::vector<char> from(stack.rowBytes() * FULL_MESH, 1);
    std::vector<char> to(from.size());
    double mixSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        const double mix = timeFullMix(stack);
        const double start = now();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        boundSeconds += now() - start;
        mixSeconds += mix;
        state.SetIterationTime(mix);
    }
    const double ratio = boundSeconds / mixSeconds;
    state.counters["bound_ratio"] = ratio;
    state.counters["GB/s"] = from.size() * state.iterations() / mixSeconds / 1e9;
    bench::record("full mix, memcpy time / mix time (target >= 0.4)", ratio);
}

void BM_FullMixAndSkinWrite(benchmark::State& state) {
    Stack& unbound = unboundFull();
    Stack& bound = boundFull();
    double mixSeconds = 0.0;
    double totalSeconds = 0.0;
    for (auto _ : state) {
        const double mix = timeFullMix(unbound);
        const double total = timeFullMix(bound);
        mixSeconds += mix;
        totalSeconds += total;
        state.SetIterationTime(total);
    }
    const double ratio = (totalSeconds - mixSeconds) / mixSeconds;
    state.counters["write_to_mix"] = ratio;
    bench::record("skin cluster write time / mix time", ratio);
}

Stack& smallMesh() {
    static Stack instance(SMALL_MESH, true);
    return instance;
}
Stack& largeMesh() {
    static Stack instance(LARGE_MESH, true);
    return instance;
}

void incremental(benchmark::State& state, const VertexRange& smallStroke,
                 const VertexRange& largeStroke, const std::string& name) {
    Stack& small = smallMesh();
    Stack& large = largeMesh();
    bench::recordSizeRatio(
        state, name, [&] { return timeStroke(small, smallStroke); },
        [&] { return timeStroke(large, largeStroke); });
}

void BM_IncrementalPatch(benchmark::State& state) {
    incremental(state, smallMesh().patch(), largeMesh().patch(),
                "2,000-vertex brush patch, 2M mesh / 20K mesh (target <= 1.5)");
}

void BM_IncrementalScattered(benchmark::State& state) {
    incremental(state, smallMesh().scattered(), largeMesh().scattered(),
                "2,000 scattered vertices, 2M mesh / 20K mesh (cache-bound)");
}

BENCHMARK(BM_FullMix)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullMixAndSkinWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncrementalPatch)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_IncrementalScattered)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "flattener mix");
}
