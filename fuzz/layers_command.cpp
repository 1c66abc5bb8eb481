// The layers command takes its texts (weight lists, paint targets, influence pairs, names) and
// its flag combinations from scripts. Any sequence of layers commands, undos and redos on a
// skinned mesh must end in a clear failure or a sound layer stack: no crash, no assertion of the
// mixer, no weights outside [0, 1].
//
// Input: lines of flags; each line runs as "vrdl2Layers LINE armSkin", except the lines "undo"
// and "redo". Nothing else runs, so no input reaches files or other commands.

#include "pluginFuzzing.h"

#include "core/PluginLoading.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MString.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzzing::check;
using fuzzing::loadPluginOnce;
using fuzzing::run;

void buildScene() {
    fuzzing::buildSkinnedArm();
}

void checkSkinWeights() {
    fuzzing::checkSkinWeights("armSkin", "arm", 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    loadPluginOnce();
    buildScene();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : fuzzing::splitLines(input, 32)) {
        // One statement per line: anything that could end it or start another is dropped.
        if (line.find_first_of(";\0`", 0, 3) != std::string::npos)
            continue;
        if (line == "undo" || line == "redo")
            MGlobal::executeCommand(line.c_str(), false, false);
        else
            MGlobal::executeCommand(("vrdl2Layers " + line + " armSkin").c_str(), false, true);
    }
    checkSkinWeights();
    run("flushUndo");
    return 0;
}
