#pragma once

// What the fuzz targets that drive the plug-in's commands share: the plug-in loaded once per
// process, commands that must succeed, and the skinned arm they start from. A broken
// expectation traps, which the fuzzer reports as a finding.

#include "core/PluginLoading.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MString.h>

#include <cstddef>
#include <string>
#include <vector>

namespace host_detail {
MObject createPluginObject(const std::string& name, const std::string& path);
} // namespace host_detail

namespace fuzzing {

inline void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The input's lines (split at line ends; the last may be empty), at most maxLines of them.
inline std::vector<std::string> splitLines(const std::string& input, std::size_t maxLines) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= input.size() && lines.size() < maxLines) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline void run(const char* command) {
    check(MGlobal::executeCommand(command, false, false) == MS::kSuccess);
}

inline void loadPluginOnce() {
    static const bool loaded = [] {
        const MObject plugin = host_detail::createPluginObject("vrdl2", "/fuzz/vrdl2.so");
        check(PluginLoading::initialize(plugin, "fuzz") == MS::kSuccess);
        return true;
    }();
    static_cast<void>(loaded);
}

// A fresh scene with "arm", a cylinder bound to three joints with layer data on "armSkin".
inline void buildSkinnedArm() {
    run("file -new -force");
    run("polyCylinder -r 1 -h 4 -sx 4 -sy 3 -n arm");
    run("select -cl");
    run("joint -p 0 -2 0 -n a");
    run("joint -p 0 0 0 -n b");
    run("joint -p 0 2 0 -n c");
    run("skinCluster -tsb -mi 2 -n armSkin a b c arm");
    run("createNode vrdl2SkinLayerData -n armLayers");
    run("connectAttr armSkin.message armLayers.skinCluster");
}

// Every written weight of the skin's first vertices lies in [0, 1] and no vertex sums above 1.
inline void checkSkinWeights(const char* skin, const char* mesh, int vertices) {
    for (int vertex = 0; vertex < vertices; ++vertex) {
        MDoubleArray weights;
        const MString query =
            MString("skinPercent -q -v ") + skin + " " + mesh + ".vtx[" + vertex + "]";
        check(MGlobal::executeCommand(query, weights) == MS::kSuccess);
        double sum = 0.0;
        for (unsigned int i = 0; i < weights.length(); ++i) {
            check(weights[i] >= 0.0 && weights[i] <= 1.0);
            sum += weights[i];
        }
        check(sum <= 1.0 + 1e-4);
    }
}

} // namespace fuzzing
