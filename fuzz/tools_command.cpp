// The tools command takes one JSON text from scripts. Any sequence of tools commands, undos and
// redos on skinned meshes must end in a clear failure or sound skin weights: no crash, no
// assertion, no weights outside [0, 1].
//
// Input: lines; "undo" and "redo" run as they are, every other line is the tools command's
// argument, on a scene of two skinned cylinders ("arm" with three layers, "hand" with one) with
// part of the arm selected. Lines naming the file tools are skipped: they would write anywhere.

#include "pluginFuzzing.h"

#include "core/PluginLoading.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MString.h>

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using fuzzing::check;
using fuzzing::checkSkinWeights;
using fuzzing::loadPluginOnce;
using fuzzing::run;

void buildScene() {
    fuzzing::buildSkinnedArm();
    run("vrdl2Layers -add -n base armSkin");
    run("vrdl2Layers -add -n group armSkin");
    run("vrdl2Layers -add -n child -p 2 armSkin");
    run("polyCylinder -r 1 -h 4 -sx 3 -sy 2 -n hand");
    run("select -cl");
    run("joint -p 0 -2 0 -n ha");
    run("joint -p 0 2 0 -n hb");
    run("skinCluster -tsb -mi 2 -n handSkin ha hb hand");
    run("createNode vrdl2SkinLayerData -n handLayers");
    run("connectAttr handSkin.message handLayers.skinCluster");
    run("vrdl2Layers -add -n base handSkin");
    run("select -r arm.vtx[2:9]");
}

// Export and import reach the file system with a path from the input.
bool namesAFileTool(const std::string& json) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject())
        return false;
    const auto tool = document.FindMember("tool");
    if (tool == document.MemberEnd() || !tool->value.IsString())
        return false;
    const std::string name(tool->value.GetString(), tool->value.GetStringLength());
    return name == "exportJsonFile" || name == "importJsonFile";
}

// The line as one string argument of the script language.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    loadPluginOnce();
    buildScene();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : fuzzing::splitLines(input, 16)) {
        if (line == "undo" || line == "redo") {
            MGlobal::executeCommand(line.c_str(), false, false);
            continue;
        }
        // A NUL would end the statement text early; the script string cannot hold a line end.
        if (std::memchr(line.data(), '\0', line.size()) != nullptr || namesAFileTool(line))
            continue;
        MGlobal::executeCommand(("vrdl2Tools " + quoted(line)).c_str(), false, true);
    }
    checkSkinWeights("armSkin", "arm", 16);
    checkSkinWeights("handSkin", "hand", 9);
    run("flushUndo");
    return 0;
}
