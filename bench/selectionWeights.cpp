// SelectionWeight::init on a 1001 x 1001 vertex plane (1,002,001 vertices, 10 x 10 units, 0.01
// apart): the host builds the rich selection (soft selection falloff, mirrored part) and the
// plug-in turns it into one weight per vertex.
//
// The bound is memcpy of the plane's positions (24 MB): any pass that reads every vertex
// position once, which soft selection needs, costs at least that. Cases: a 100 x 100 vertex
// patch with a falloff radius of 5 vertex spacings, the same with symmetry, and the whole mesh
// selected (every vertex a seed). The counter bound_ratio is memcpy time / init time (higher
// is better); a summary is printed at the end. Times are the thread's CPU time.

#include "core/SelectionWeight.h"

#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int SUBDIVISIONS = 1000;
constexpr unsigned int VERTICES = (SUBDIVISIONS + 1) * (SUBDIVISIONS + 1);

using bench::threadSeconds;

struct Plane {
    MObject mesh;
    std::vector<double> positions;
    std::vector<double> copy;

    Plane() {
        MGlobal::executeCommand(("polyPlane -w 10 -h 10 -sx " + std::to_string(SUBDIVISIONS) +
                                 " -sy " + std::to_string(SUBDIVISIONS) + " -n plane")
                                    .c_str());
        MSelectionList list;
        list.add("planeShape");
        list.getDependNode(0, mesh);
        positions.assign(std::size_t{VERTICES} * 3, 0.5);
        copy.resize(positions.size());
    }
};

Plane& plane() {
    static Plane instance;
    return instance;
}

// Rows 300..399, columns 200..299: off the mirror plane, so the mirrored patch is distinct.
std::string patch() {
    std::string names = "select -r";
    for (int row = 300; row < 400; ++row) {
        const int first = row * (SUBDIVISIONS + 1) + 200;
        names += " plane.vtx[" + std::to_string(first) + ":" + std::to_string(first + 99) + "]";
    }
    return names;
}

void measure(benchmark::State& state, const std::string& name, const std::string& setup) {
    Plane& p = plane();
    MGlobal::executeCommand(setup.c_str());
    SelectionWeight weights;
    double operationSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        double start = threadSeconds();
        weights.init(p.mesh);
        const double operationTime = threadSeconds() - start;
        start = threadSeconds();
        std::memcpy(p.copy.data(), p.positions.data(), p.positions.size() * sizeof(double));
        benchmark::DoNotOptimize(p.copy.data());
        const double boundTime = threadSeconds() - start;
        state.SetIterationTime(operationTime);
        operationSeconds += operationTime;
        boundSeconds += boundTime;
    }
    double selected = 0.0;
    for (unsigned int v = 0; v < VERTICES; ++v)
        selected += weights.vertWeight(v) > 0.0F ? 1.0 : 0.0;
    const double ratio = operationSeconds > 0.0 ? boundSeconds / operationSeconds : 0.0;
    state.counters["bound_ratio"] = ratio;
    state.counters["weighted_vertices"] = selected;
    bench::record(name, ratio);
}

void BM_SoftPatch(benchmark::State& state) {
    measure(state, "soft patch",
            "softSelect -sse on -ssd 0.05; symmetricModelling -s off; " + patch());
}

void BM_SoftPatchWithSymmetry(benchmark::State& state) {
    measure(state, "soft patch + symmetry",
            "softSelect -sse on -ssd 0.05; symmetricModelling -s on -ax x; " + patch());
}

void BM_SoftWholeMesh(benchmark::State& state) {
    measure(state, "soft whole mesh",
            "softSelect -sse on -ssd 0.05; symmetricModelling -s off; select -r plane.vtx[0:" +
                std::to_string(VERTICES - 1) + "]");
}

BENCHMARK(BM_SoftPatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SoftPatchWithSymmetry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SoftWholeMesh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    const std::string title =
        "selection weights of a " + std::to_string(VERTICES) +
        " vertex plane (memcpy of its positions / init time, higher is better)";
    return bench::runAndSummarize(argc, argv, title.c_str());
}
