// MFnSkinCluster::setWeights of 524,288 vertices x 16 influences (the largest write the
// plug-in makes in one call), and getWeights of the same, on a skin cluster built through
// the public API: a 1024 x 512 vertex grid bound to 16 joints.
//
// The bound is memcpy of the same 8,388,608 doubles. Cases: a complete component with the
// influences in storage order (rows land as one block), an explicit component listing every
// vertex with the influences in reverse order (every value is scattered to its column), and
// reading everything back. The counter bound_ratio is memcpy time / call time (1 means as
// fast as memcpy, higher is better); a summary is printed at the end. Times are the thread's
// CPU time.

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFnSkinCluster.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int GRID_X = 1024;
constexpr int GRID_Y = 512;
constexpr unsigned int VERTICES = GRID_X * GRID_Y; // 524,288
constexpr unsigned int INFLUENCES = 16;
constexpr std::size_t VALUES = std::size_t{VERTICES} * INFLUENCES;

using bench::threadSeconds;

MObject gridMesh() {
    MPointArray points;
    points.setLength(VERTICES);
    for (int y = 0; y < GRID_Y; ++y) {
        for (int x = 0; x < GRID_X; ++x)
            points[static_cast<unsigned int>(y * GRID_X + x)] = MPoint(x, y, 0);
    }
    MIntArray counts, connects;
    for (int y = 0; y + 1 < GRID_Y; ++y) {
        for (int x = 0; x + 1 < GRID_X; ++x) {
            const int a = y * GRID_X + x;
            counts.append(4);
            for (int v : {a, a + 1, a + GRID_X + 1, a + GRID_X})
                connects.append(v);
        }
    }
    MFnMesh fn;
    fn.create(static_cast<int>(VERTICES), static_cast<int>(counts.length()), points, counts,
              connects);
    return fn.object();
}

// The grid's geometry feeds a skin cluster that drives a second shape; 16 joints.
struct SkinnedGrid {
    MObject skin;
    MDagPath output;

    SkinnedGrid() {
        const MObject original = gridMesh();
        MFnDagNode dag;
        const MObject shape = dag.create("mesh", MFnDagNode(original).parent(0));
        MFnDependencyNode nodeFn;
        skin = nodeFn.create("skinCluster");
        MDGModifier modifier;
        modifier.connect(MFnDependencyNode(original).findPlug("outMesh"),
                         nodeFn.findPlug("input[0].inputGeometry"));
        modifier.connect(nodeFn.findPlug("outputGeometry[0]"),
                         MFnDependencyNode(shape).findPlug("inMesh"));
        for (unsigned int k = 0; k < INFLUENCES; ++k) {
            const MObject joint = dag.create("joint");
            const std::string element = "matrix[" + std::to_string(k) + "]";
            modifier.connect(MFnDependencyNode(joint).findPlug("worldMatrix[0]"),
                             nodeFn.findPlug(element.c_str()));
        }
        modifier.doIt();
        MDagPath::getAPathTo(shape, output);
    }
};

SkinnedGrid& grid() {
    static SkinnedGrid instance;
    return instance;
}

MDoubleArray rowValues() {
    MDoubleArray values(static_cast<unsigned int>(VALUES), 0.0);
    for (std::size_t i = 0; i < VALUES; ++i)
        values[static_cast<unsigned int>(i)] = static_cast<double>(i % 97) / 97.0;
    return values;
}

// Times operation and bound alternately, so both see the same machine state.
template <typename Operation, typename Bound>
void measure(benchmark::State& state, const std::string& name, Operation operation, Bound bound) {
    double operationSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        double start = threadSeconds();
        operation();
        const double operationTime = threadSeconds() - start;
        start = threadSeconds();
        bound();
        const double boundTime = threadSeconds() - start;
        state.SetIterationTime(operationTime);
        operationSeconds += operationTime;
        boundSeconds += boundTime;
    }
    const double ratio = operationSeconds > 0.0 ? boundSeconds / operationSeconds : 0.0;
    state.counters["bound_ratio"] = ratio;
    state.counters["values"] = static_cast<double>(VALUES);
    bench::record(name, ratio);
}

MIntArray influenceOrder(bool reversed) {
    MIntArray indices;
    for (unsigned int k = 0; k < INFLUENCES; ++k)
        indices.append(static_cast<int>(reversed ? INFLUENCES - 1 - k : k));
    return indices;
}

void runSetWeights(benchmark::State& state, const std::string& name, const MObject& component,
                   const MIntArray& influences) {
    SkinnedGrid& skinned = grid();
    MFnSkinCluster fn(skinned.skin);
    const MDoubleArray values = rowValues();
    std::vector<double> target(VALUES);
    // The first call lays the rows out; the timed calls overwrite them.
    fn.setWeights(skinned.output, component, influences, values, false);
    measure(
        state, name,
        [&] {
            const MStatus status =
                fn.setWeights(skinned.output, component, influences, values, false);
            if (!status)
                state.SkipWithError(status.errorString().asChar());
        },
        [&] {
            std::memcpy(target.data(), values.begin(), VALUES * sizeof(double));
            benchmark::DoNotOptimize(target.data());
        });
}

void BM_SetWeightsCompleteComponent(benchmark::State& state) {
    MFnSingleIndexedComponent fn;
    const MObject all = fn.create(MFn::kMeshVertComponent);
    fn.setCompleteData(static_cast<int>(VERTICES));
    runSetWeights(state, "setWeights complete", all, influenceOrder(false));
}

void BM_SetWeightsListedVerticesReversedInfluences(benchmark::State& state) {
    MFnSingleIndexedComponent fn;
    const MObject listed = fn.create(MFn::kMeshVertComponent);
    MIntArray vertices;
    for (unsigned int v = 0; v < VERTICES; ++v)
        vertices.append(static_cast<int>(v));
    fn.addElements(vertices);
    runSetWeights(state, "setWeights scattered", listed, influenceOrder(true));
}

void BM_GetWeights(benchmark::State& state) {
    SkinnedGrid& skinned = grid();
    MFnSkinCluster fn(skinned.skin);
    fn.setWeights(skinned.output, MObject(), influenceOrder(false), rowValues(), false);
    MDoubleArray out(static_cast<unsigned int>(VALUES), 0.0);
    std::vector<double> source(VALUES, 0.5);
    unsigned int count = 0;
    measure(
        state, "getWeights",
        [&] {
            fn.getWeights(skinned.output, MObject(), out, count);
            benchmark::DoNotOptimize(out.begin());
        },
        [&] {
            std::memcpy(out.begin(), source.data(), VALUES * sizeof(double));
            benchmark::DoNotOptimize(out.begin());
        });
}

BENCHMARK(BM_SetWeightsCompleteComponent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_SetWeightsListedVerticesReversedInfluences)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_GetWeights)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    const std::string title = "skin cluster weights of " + std::to_string(VERTICES) +
                              " vertices x " + std::to_string(INFLUENCES) +
                              " influences (memcpy time / call time, higher is better)";
    return bench::runAndSummarize(argc, argv, title.c_str());
}
