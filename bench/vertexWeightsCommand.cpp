// Setting a whole influence column from a script: `vrdl2Layers -e -id 1 -pt 0 -w "<values>"`
// with 1,000,000 comma-separated values on a 1,000,000-vertex mesh bound to a skin cluster,
// the plug-in loaded in-process as the host loads it. The command runs as the user interface
// runs it, undoable, so its time includes the undo record, the mix and the skin cluster
// write; the undo queue is emptied between runs, outside the timing.
//
//   command:    the whole command, from the statement text to the written skin cluster.
//   bound:      std::from_chars reading the same text into doubles, on one thread.
//   ratio:      command time / bound time (target <= 4).
// Breakdown: the host's share (script parsing and argument reading of the same statement
// text, measured with a query that carries the same -w text and reads nothing from it) and
// the rest (text conversion, undo record, column write, mix and skin cluster write).

#include "core/PluginLoading.h"
#include "core/vdSkinLayerDataNode.h"

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace host_detail {
// The loader's plug-in object (host runtime).
MObject createPluginObject(const std::string& name, const std::string& path);
} // namespace host_detail

namespace {

constexpr unsigned int COLUMNS = 1000;
constexpr unsigned int ROWS = 1000;
constexpr unsigned int VERTICES = COLUMNS * ROWS;
constexpr unsigned int JOINTS = 4;

using bench::now;

MPlug plug(const MObject& node, const std::string& name) {
    return MFnDependencyNode(node).findPlug(name.c_str(), false);
}

MObject createGrid(const MObject& parent) {
    MPointArray points;
    points.setLength(VERTICES);
    for (unsigned int r = 0; r < ROWS; ++r)
        for (unsigned int c = 0; c < COLUMNS; ++c)
            points[r * COLUMNS + c] = MPoint(c, 0.0, r);
    MIntArray counts;
    MIntArray connects;
    counts.setLength((COLUMNS - 1) * (ROWS - 1));
    connects.setLength(counts.length() * 4);
    unsigned int face = 0;
    for (unsigned int r = 0; r + 1 < ROWS; ++r) {
        for (unsigned int c = 0; c + 1 < COLUMNS; ++c, ++face) {
            counts[face] = 4;
            const int v = static_cast<int>(r * COLUMNS + c);
            const int corners[4] = {v, v + 1, v + 1 + static_cast<int>(COLUMNS),
                                    v + static_cast<int>(COLUMNS)};
            for (int k = 0; k < 4; ++k)
                connects[face * 4 + k] = corners[k];
        }
    }
    return MFnMesh().create(static_cast<int>(points.length()), static_cast<int>(counts.length()),
                            points, counts, connects, parent);
}

// The plug-in loaded, a skinned grid with layer data and one empty layer (id 1).
struct Scene {
    MObject pluginObject;
    std::string skinClusterName;
    std::string valuesText;
    std::string command;
    std::string hostOnlyCommand;
    bool ready = false;

    Scene() {
        pluginObject = host_detail::createPluginObject("vrdl2", "/bench/vrdl2.so");
        if (!PluginLoading::initialize(pluginObject, "bench"))
            return;
        const MObject transform = MFnTransform().create();
        const MObject orig = createGrid(transform);
        MFnDagNode(orig).setIntermediateObject(true);
        const MObject shape = createGrid(transform);
        const MObject skinCluster = MFnDependencyNode().create("skinCluster");
        MDGModifier modifier;
        modifier.connect(plug(orig, "outMesh"), plug(skinCluster, "input[0].inputGeometry"));
        modifier.connect(plug(skinCluster, "outputGeometry[0]"), plug(shape, "inMesh"));
        for (unsigned int k = 0; k < JOINTS; ++k) {
            const MObject joint = MFnDagNode().create("joint");
            MFnTransform(joint).setTranslation(MVector(k * 300.0, 0.0, 0.0), MSpace::kTransform);
            const std::string index = "[" + std::to_string(k) + "]";
            modifier.connect(plug(joint, "worldMatrix[0]"), plug(skinCluster, "matrix" + index));
            MDagPath path;
            MDagPath::getAPathTo(joint, path);
            modifier.newPlugValue(plug(skinCluster, "bindPreMatrix" + index),
                                  MFnMatrixData().create(path.inclusiveMatrixInverse()));
        }
        const MObject node = modifier.createNode(vdSkinLayerDataNode::NODEID);
        if (!modifier.doIt())
            return;
        MDGModifier connection;
        connection.connect(plug(skinCluster, "message"),
                           MPlug(node, vdSkinLayerDataNode::attrSkinCluster));
        if (!connection.doIt())
            return;
        skinClusterName = MFnDependencyNode(skinCluster).name().asChar();
        if (!MGlobal::executeCommand(
                ("vrdl2Layers -add -n base -fe true " + skinClusterName).c_str(), false, false))
            return;

        std::mt19937 random(7);
        std::uniform_int_distribution<int> digits(0, 999999);
        valuesText.reserve(VERTICES * 9);
        char number[16];
        for (unsigned int v = 0; v < VERTICES; ++v) {
            const int length = std::snprintf(number, sizeof(number), "%s0.%06d", v == 0 ? "" : ",",
                                             digits(random));
            valuesText.append(number, static_cast<std::size_t>(length));
        }
        command = "vrdl2Layers -e -id 1 -pt 0 -w \"" + valuesText + "\" " + skinClusterName;
        hostOnlyCommand = "vrdl2Layers -q -vc -w \"" + valuesText + "\" " + skinClusterName;
        ready = true;
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// The conversion a script's text needs at the least: every value read as a double.
std::size_t parseWithFromChars(const std::string& text, std::vector<double>& values) {
    values.clear();
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end) {
        double value = 0.0;
        const auto parsed = std::from_chars(cursor, end, value);
        values.push_back(value);
        cursor = parsed.ptr + 1;
    }
    return values.size();
}

void BM_VertexWeightsCommand(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the plug-in, the skinned grid or the layer could not be set up");
        return;
    }
    std::vector<double> values;
    values.reserve(VERTICES);
    double commandSeconds = 0.0;
    double hostSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        double start = now();
        const MStatus status = MGlobal::executeCommand(s.command.c_str(), false, true);
        const double command = now() - start;
        if (!status) {
            state.SkipWithError(status.errorString().asChar());
            return;
        }
        start = now();
        MGlobal::executeCommand(s.hostOnlyCommand.c_str(), false, false);
        hostSeconds += now() - start;
        start = now();
        benchmark::DoNotOptimize(parseWithFromChars(s.valuesText, values));
        boundSeconds += now() - start;
        MGlobal::executeCommand("flushUndo", false, false);
        commandSeconds += command;
        state.SetIterationTime(command);
    }
    const double n = static_cast<double>(state.iterations());
    const double ratio = commandSeconds / boundSeconds;
    state.counters["command_ms"] = commandSeconds / n * 1e3;
    state.counters["host_ms"] = hostSeconds / n * 1e3;
    state.counters["from_chars_ms"] = boundSeconds / n * 1e3;
    state.counters["ratio"] = ratio;
    bench::record("command time / from_chars time (target <= 4)", ratio);
    bench::record("  host script and argument share of the command", hostSeconds / commandSeconds);
    bench::record("  plug-in share (convert, record, write, mix, skin write)",
                  (commandSeconds - hostSeconds) / commandSeconds);
}

BENCHMARK(BM_VertexWeightsCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "-vertexWeights with 1,000,000 values");
}
