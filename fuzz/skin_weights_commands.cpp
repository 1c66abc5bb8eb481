// Skin weights come from outside too: a scene, an imported character or a script may leave
// rows that are negative, above 1, not a number or far from normalized. Whatever the skin
// holds and whatever influence mapping text a script gives, layers, mirror and transfer must
// end in a clear failure or sound skin weights: no crash, no assertion, no written weight
// outside [0, 1], no row above 1.
//
// Input: lines. The first holds the arm's skin weights, numbers in a row (vertex by vertex,
// three influences each), set with "normalizeWeights" 0. The second is an influence mapping
// text, used for the mirror mapping and, read as numbers, for a transfer onto a second mesh.
// Every further line is an operation: its first character picks it and a number may follow.

#include "pluginFuzzing.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzing::checkSkinWeights;
using fuzzing::loadPluginOnce;
using fuzzing::run;

constexpr int ARM_VERTICES = 16;
constexpr int ARM_INFLUENCES = 3;

void buildHand() {
    run("polyCylinder -r 1 -h 4 -sx 3 -sy 2 -n hand");
    run("select -cl");
    run("joint -p 0 -2 0 -n ha");
    run("joint -p 0 0 0 -n hb");
    run("joint -p 0 2 0 -n hc");
    run("skinCluster -tsb -mi 2 -n handSkin ha hb hc hand");
    run("createNode vrdl2SkinLayerData -n handLayers");
    run("connectAttr handSkin.message handLayers.skinCluster");
    run("vrdl2Layers -add -n base handSkin");
}

// A number as the script language writes it; non-finite values as the words a user would type.
std::string numberText(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::vector<double> readNumbers(const std::string& line, std::size_t maxCount) {
    std::vector<double> numbers;
    const char* cursor = line.c_str();
    while (*cursor != '\0' && numbers.size() < maxCount) {
        char* end = nullptr;
        const double value = std::strtod(cursor, &end);
        if (end == cursor) {
            ++cursor;
            continue;
        }
        numbers.push_back(value);
        cursor = end;
    }
    return numbers;
}

void setArmWeights(const std::string& line) {
    run("setAttr armSkin.normalizeWeights 0");
    const std::vector<double> weights = readNumbers(line, ARM_VERTICES * ARM_INFLUENCES);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const MString command = MString("setAttr armSkin.weightList[") +
                                static_cast<int>(i / ARM_INFLUENCES) + "].weights[" +
                                static_cast<int>(i % ARM_INFLUENCES) + "] " +
                                numberText(weights[i]).c_str();
        MGlobal::executeCommand(command, false, false);
    }
}

// Only the characters of a mapping text pass into the script: the line cannot add statements.
std::string mappingText(const std::string& line) {
    std::string text;
    for (const char c : line.substr(0, 200)) {
        if ((c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.' || c == 'e' || c == ' ')
            text += c;
    }
    return text;
}

std::string mappingJson(const std::string& text) {
    std::string json = "[";
    for (const double value : readNumbers(text, 32)) {
        if (json.size() > 1)
            json += ",";
        json += numberText(value);
    }
    return json + "]";
}

int argumentOf(const std::string& line) {
    const std::vector<double> numbers = readNumbers(line.substr(1), 1);
    if (numbers.empty() || !std::isfinite(numbers[0]))
        return 0;
    return static_cast<int>(std::fmod(numbers[0], 1000.0));
}

double realArgumentOf(const std::string& line) {
    const std::vector<double> numbers = readNumbers(line.substr(1), 1);
    return numbers.empty() ? 0.0 : numbers[0];
}

void layers(const std::string& flags) {
    MGlobal::executeCommand(("vrdl2Layers " + flags + " armSkin").c_str(), false, true);
}

void runOperation(const std::string& line, const std::string& mapping) {
    const std::string id = std::to_string(argumentOf(line));
    switch (line[0]) {
    case 'a':
        layers("-add -n layer");
        break;
    case 'f':
        layers("-add -n empty -fe true");
        break;
    case 'c':
        layers("-configureMirrorMapping -mirrorAxis \"x\" -mirrorWidth " +
               numberText(realArgumentOf(line)) + " -influencesMapping \"" + mapping + "\"");
        break;
    case 'm':
        layers("-id " + id + " -mirrorLayerWeights true -mirrorLayerMask true -mirrorDirection 1");
        break;
    case 'e':
        layers("-id " + id + " -cme -mlw true -mlm true -mld true");
        break;
    case 'w':
        layers("-e -id " + id +
               " -pt 1 -w \"0.25,0.5,1,0,0.75,0.5,0.25,1,0,0.5,1,0.5,0.25,0,1,0.5\"");
        break;
    case 'o':
        layers("-e -id " + id + " -o " + numberText(realArgumentOf(line)));
        break;
    case 'p':
        layers("-pruneWeightsFilterThreshold " + numberText(realArgumentOf(line)));
        break;
    case 'l':
        layers("-influenceLimitPerVertex " + id);
        break;
    case 't':
        MGlobal::executeCommand(
            ("vrdl2Tools "
             "\"{\\\"tool\\\":\\\"transfer\\\",\\\"source\\\":\\\"arm\\\",\\\"target\\\":"
             "\\\"hand\\\",\\\"influencesMapping\\\":" +
             mappingJson(mapping) + "}\"")
                .c_str(),
            false, true);
        break;
    case 'u':
        MGlobal::executeCommand("undo", false, false);
        break;
    case 'r':
        MGlobal::executeCommand("redo", false, false);
        break;
    default:
        break;
    }
}

// The arm's skin shows the layers' mix only while a layer is in its stack; before that it
// holds the weights the input set.
bool armHasLayers() {
    MString layersJson;
    if (MGlobal::executeCommand("vrdl2Layers -q -listLayers armSkin", layersJson, false, false) !=
        MS::kSuccess)
        return false;
    return layersJson.length() > 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    loadPluginOnce();
    fuzzing::buildSkinnedArm();
    buildHand();

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = fuzzing::splitLines(input, 18);
    setArmWeights(lines.empty() ? std::string() : lines[0]);
    run("flushUndo");
    const std::string mapping = lines.size() > 1 ? mappingText(lines[1]) : std::string();
    layers("-add -n base");
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (!lines[i].empty())
            runOperation(lines[i], mapping);
    }

    if (armHasLayers())
        checkSkinWeights("armSkin", "arm", ARM_VERTICES);
    checkSkinWeights("handSkin", "hand", 9);
    run("flushUndo");
    return 0;
}
