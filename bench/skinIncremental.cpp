// A paint drag event against the skin cluster's output: about 2,000 weight rows are written with
// MFnSkinCluster::setWeights (a 45 x 45 vertex patch, as a brush touches them), then a node
// downstream of outputGeometry[0] reads the mesh in its compute (MDataHandle::asMesh,
// MFnMesh::getRawPoints) and the skinned shape's outMesh is read as a redraw would. Grids of
// 20,000 and of 2,000,000 vertices, 4 influences each, posed away from the bind pose.
//
// The event should cost about the same on both (the rows written and deformed again are the
// same count); the summary gives the ratio large / small and, for reference, the time of a
// full evaluation of the large grid (a joint moved).

#include "graph/Registry.h"

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFnSkinCluster.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MPxNode.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kInfluences = 4;
constexpr int kPatch = 45; // 2,025 rows per event

// What the paint tool's display shape does each redraw: reads its reference mesh, here
// summing the positions of the rows the event changed (a real shape copies the buffer).
struct ReferenceReader : MPxNode {
    static MObject referenceMesh;
    static MObject sampled;
    static const std::vector<unsigned int>* rows;

    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != sampled)
            return MS::kUnknownParameter;
        MFnMesh mesh(data.inputValue(referenceMesh).asMesh());
        const float* raw = mesh.getRawPoints();
        double sum = 0.0;
        for (const unsigned int v : *rows)
            sum += raw[3 * v] + raw[3 * v + 1] + raw[3 * v + 2];
        data.outputValue(sampled).setDouble(sum);
        data.setClean(plug);
        return MS::kSuccess;
    }
};
MObject ReferenceReader::referenceMesh;
MObject ReferenceReader::sampled;
const std::vector<unsigned int>* ReferenceReader::rows = nullptr;

void registerReader() {
    static bool done = false;
    if (done)
        return;
    done = true;
    host_detail::NodeTypeDefinition type;
    type.name = "benchReferenceReader";
    type.id = MTypeId(0x7e5b0001);
    type.creator = [] { return new ReferenceReader(); };
    type.initialize = [] {
        MFnTypedAttribute typed;
        ReferenceReader::referenceMesh = typed.create("referenceMesh", "rm", MFnData::kMesh);
        typed.setStorable(false);
        MFnNumericAttribute numeric;
        ReferenceReader::sampled = numeric.create("sampled", "sa", MFnNumericData::kDouble, 0.0);
        numeric.setWritable(false);
        MPxNode::addAttribute(ReferenceReader::referenceMesh);
        MPxNode::addAttribute(ReferenceReader::sampled);
        return MPxNode::attributeAffects(ReferenceReader::referenceMesh, ReferenceReader::sampled);
    };
    host_detail::Registry::instance().defineNodeType(type);
}

MObject gridMesh(int columns, int rows) {
    MPointArray points;
    points.setLength(static_cast<unsigned int>(columns * rows));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x)
            points[static_cast<unsigned int>(y * columns + x)] =
                MPoint(4.0 * x / columns - 2.0, 4.0 * y / rows - 2.0, 0);
    }
    MIntArray counts, connects;
    counts.setLength(static_cast<unsigned int>((columns - 1) * (rows - 1)));
    connects.setLength(counts.length() * 4);
    unsigned int face = 0;
    for (int y = 0; y + 1 < rows; ++y) {
        for (int x = 0; x + 1 < columns; ++x, ++face) {
            const int a = y * columns + x;
            counts[face] = 4;
            const int corners[4] = {a, a + 1, a + columns + 1, a + columns};
            for (int k = 0; k < 4; ++k)
                connects[4 * face + static_cast<unsigned int>(k)] = corners[k];
        }
    }
    MFnMesh fn;
    fn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points, counts,
              connects);
    return fn.object();
}

// The grid feeds a skin cluster that drives a shape and a reference reader; four joints,
// moved and turned away from where the grid was bound.
struct SkinnedGrid {
    int columns, rows;
    MObject skin, reader, joint0;
    MDagPath output;
    MObject patch;
    std::vector<unsigned int> patchRows;
    MIntArray influences;
    MDoubleArray values[2];
    int event = 0;

    SkinnedGrid(int columns, int rows) : columns(columns), rows(rows) {
        registerReader();
        const MObject original = gridMesh(columns, rows);
        MFnDagNode dag;
        const MObject shape = dag.create("mesh", MFnDagNode(original).parent(0));
        MFnDependencyNode nodeFn;
        skin = nodeFn.create("skinCluster");
        reader = MFnDependencyNode().create("benchReferenceReader");
        MDGModifier modifier;
        modifier.connect(MFnDependencyNode(original).findPlug("outMesh"),
                         nodeFn.findPlug("input[0].inputGeometry"));
        modifier.connect(nodeFn.findPlug("outputGeometry[0]"),
                         MFnDependencyNode(shape).findPlug("inMesh"));
        modifier.connect(nodeFn.findPlug("outputGeometry[0]"),
                         MFnDependencyNode(reader).findPlug("referenceMesh"));
        for (unsigned int k = 0; k < kInfluences; ++k) {
            const MObject joint = dag.create("joint");
            if (k == 0)
                joint0 = joint;
            MFnDependencyNode jointFn(joint);
            jointFn.findPlug("translateX").setDouble(0.1 * k);
            jointFn.findPlug("translateY").setDouble(-0.2 * k);
            jointFn.findPlug("rotateZ").setDouble(10.0 * k + 5.0);
            const std::string element = "matrix[" + std::to_string(k) + "]";
            modifier.connect(jointFn.findPlug("worldMatrix[0]"), nodeFn.findPlug(element.c_str()));
        }
        modifier.doIt();
        MDagPath::getAPathTo(shape, output);
        for (unsigned int k = 0; k < kInfluences; ++k)
            influences.append(static_cast<int>(k));
        bindWeights();
        makePatch();
    }

    unsigned int vertexCount() const { return static_cast<unsigned int>(columns * rows); }

    void bindWeights() {
        const unsigned int n = vertexCount();
        MDoubleArray weights(n * kInfluences, 0.0);
        for (unsigned int v = 0; v < n; ++v) {
            const double t = static_cast<double>(v % static_cast<unsigned int>(columns)) / columns;
            const double w[kInfluences] = {(1 - t) * 0.6, (1 - t) * 0.4, t * 0.7, t * 0.3};
            for (unsigned int k = 0; k < kInfluences; ++k)
                weights[v * kInfluences + k] = w[k];
        }
        MFnSkinCluster(skin).setWeights(output, MObject(), influences, weights, false);
    }

    // A square of vertices in the middle of the grid, and two sets of weights for it.
    void makePatch() {
        MFnSingleIndexedComponent fn;
        patch = fn.create(MFn::kMeshVertComponent);
        const int x0 = columns / 2 - kPatch / 2, y0 = rows / 2 - kPatch / 2;
        for (int y = y0; y < y0 + kPatch; ++y) {
            for (int x = x0; x < x0 + kPatch; ++x) {
                fn.addElement(y * columns + x);
                patchRows.push_back(static_cast<unsigned int>(y * columns + x));
            }
        }
        for (int set = 0; set < 2; ++set) {
            for (std::size_t j = 0; j < patchRows.size(); ++j) {
                const double a = set == 0 ? 0.7 : 0.1;
                const double w[kInfluences] = {a, 0.2, 0.9 - a, 0.1};
                for (double value : w)
                    values[set].append(value);
            }
        }
    }

    // Writes the patch, then reads the output as the reader's compute and a redraw do.
    double dragEvent() {
        const double start = bench::threadSeconds();
        MFnSkinCluster(skin).setWeights(output, patch, influences, values[event++ % 2], false);
        read();
        return bench::threadSeconds() - start;
    }

    double fullEvaluation() {
        const double start = bench::threadSeconds();
        MFnDependencyNode(joint0).findPlug("rotateX").setDouble(event++ % 2 == 0 ? 3.0 : -3.0);
        read();
        return bench::threadSeconds() - start;
    }

    void read() {
        ReferenceReader::rows = &patchRows;
        benchmark::DoNotOptimize(MFnDependencyNode(reader).findPlug("sampled").asDouble());
        MFnMesh shown(output);
        benchmark::DoNotOptimize(shown.getRawPoints()[3 * patchRows[0]]);
    }
};

SkinnedGrid& small() {
    static SkinnedGrid grid(142, 141); // 20,022 vertices
    return grid;
}

SkinnedGrid& large() {
    static SkinnedGrid grid(1415, 1414); // 2,000,810 vertices
    return grid;
}

void BM_DragEvent(benchmark::State& state) {
    // The first events after the bind settle the kept output buffers.
    for (int k = 0; k < 4; ++k) {
        small().dragEvent();
        large().dragEvent();
    }
    bench::recordSizeRatio(
        state, "drag event, 2,000,810 / 20,022 vertices", [] { return small().dragEvent(); },
        [] { return large().dragEvent(); });
}
BENCHMARK(BM_DragEvent)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_FullEvaluation(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        const double time = large().fullEvaluation();
        seconds += time;
        state.SetIterationTime(time);
    }
    bench::record("full evaluation of 2,000,810 vertices (ms)",
                  seconds / static_cast<double>(state.iterations()) * 1e3);
}
BENCHMARK(BM_FullEvaluation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "Skin cluster output after a paint drag event");
}
