// Scripts paint through the stroke command with argument texts and vertex lists of their own.
// Any sequence of stroke commands, paint settings, paint targets, undos and redos must end in
// a clear failure or sound skin weights: no crash, no assertion, no weights outside [0, 1].
//
// Input: lines.
// - "undo", "redo", "flushUndo" run as they are;
// - "mode N" sets the current paint mode, "mirror" switches interactive mirror on;
// - "target T" sets the current layer's paint target (an influence, "mask" or "dq");
// - every other line is the argument text of one stroke command (lines holding a statement
//   end, a comment or a line end are skipped: they could run other commands).
// The scene is a skinned cylinder with two layers, a mirror mapping, and part of it selected.

#include "pluginFuzzing.h"

#include <maya/MGlobal.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using fuzzing::checkSkinWeights;
using fuzzing::loadPluginOnce;
using fuzzing::run;

void buildScene() {
    fuzzing::buildSkinnedArm();
    run("vrdl2Layers -add -n base armSkin");
    run("vrdl2Layers -add -n fix armSkin");
    run("vrdl2Layers -configureMirrorMapping -mirrorAxis \"x\" -mirrorWidth 0.1 "
        "-influencesMapping \"0,0,1,1,2,2\" armSkin");
    run("vrdl2PaintSettingsCmd -cpm 1 -inm false");
    run("vrdl2PaintSettingsCmd -pm 1 -brr 1.5 -bri 1");
    run("vrdl2PaintSettingsCmd -pm 4 -brr 1.5 -brt 2");
    run("select -r arm.vtx[0:9]");
}

bool safeArgumentText(const std::string& line) {
    return line.find_first_of(";\n\r`\0", 0, 5) == std::string::npos &&
           line.find("//") == std::string::npos && line.find("/*") == std::string::npos;
}

void runLine(const std::string& line) {
    if (line == "undo" || line == "redo" || line == "flushUndo") {
        MGlobal::executeCommand(line.c_str(), false, false);
        return;
    }
    if (!safeArgumentText(line))
        return;
    if (line.rfind("mode ", 0) == 0) {
        MGlobal::executeCommand(("vrdl2PaintSettingsCmd -cpm " + line.substr(5)).c_str(), false,
                                false);
        return;
    }
    if (line == "mirror") {
        run("vrdl2PaintSettingsCmd -inm true");
        return;
    }
    if (line.rfind("target ", 0) == 0) {
        MGlobal::executeCommand(("vrdl2Layers -pt " + line.substr(7) + " armSkin").c_str(), false,
                                false);
        return;
    }
    MGlobal::executeCommand(("vrdl2BrushHandlerCmd " + line).c_str(), false, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    loadPluginOnce();
    buildScene();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : fuzzing::splitLines(input, 24))
        runLine(line);
    checkSkinWeights("armSkin", "arm", 16);
    run("flushUndo");
    return 0;
}
