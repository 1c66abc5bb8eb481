#include "SceneFile.h"

#include "KeptPluginValues.h"
#include "ReadError.h"
#include "SceneApply.h"
#include "SceneBinaryReader.h"
#include "SceneBinaryWriter.h"
#include "SceneCapture.h"
#include "SceneTextReader.h"
#include "SceneTextWriter.h"

#include "../PrintableText.h"
#include "../graph/Registry.h"
#include "../graph/Scene.h"
#include "../interchange/WholeFiles.h"

#include <maya/MGlobal.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace host_scenefile {

namespace {

std::string& currentName() {
    static std::string name;
    return name;
}

RequiresHandler& requiresHandler() {
    static RequiresHandler handler;
    return handler;
}

// A plug-in counts as loaded while some node or data type of it is registered: those are what
// a file needs it for.
bool pluginLoaded(const std::string& name) {
    host_detail::Registry& registry = host_detail::Registry::instance();
    for (const host_detail::NodeType* type : registry.nodeTypes()) {
        if (type->plugin != nullptr && type->plugin->name == name)
            return true;
    }
    for (const host_detail::DataTypeRecord* type : registry.dataTypeRecords()) {
        if (type->plugin != nullptr && type->plugin->name == name)
            return true;
    }
    return false;
}

bool loadRequirements(const SceneDocument& document, const std::string& name, std::string& error) {
    for (const Requirement& requirement : document.requirements) {
        if (pluginLoaded(requirement.plugin))
            continue;
        const std::string prefix = locationPrefix(name, document.format, requirement.location);
        if (!requiresHandler()) {
            error = prefix + "requires plug-in " + host_detail::quotedText(requirement.plugin) +
                    ", which is not loaded";
            return false;
        }
        // A plug-in that loads but registers none of its types is caught by the nodes that
        // need them.
        const MStatus status = requiresHandler()(requirement.plugin);
        if (!status) {
            error = prefix + "requires plug-in " + host_detail::quotedText(requirement.plugin) +
                    ", which could not be loaded: " + status.errorString().asChar();
            return false;
        }
    }
    return true;
}

// Builds the document's scene in place of the current one; the current one comes back when
// that fails, and is emptied when it succeeds.
bool replaceScene(const SceneDocument& document, const std::string& name, std::string& error) {
    host_detail::Scene& scene = host_detail::Scene::instance();
    host_detail::Scene::Contents previous;
    std::vector<KeptPluginValue> previousKept;
    scene.swapContents(previous);
    KeptPluginValues::instance().swap(previousKept);
    bool built = false;
    // Whatever stops the build (a plug-in's exception, memory running out) must still bring
    // the previous scene back instead of leaving half of the file's in its place.
    try {
        built = applyDocument(document, name, error);
    } catch (const std::exception& exception) {
        error = name + ": the scene could not be built: " + exception.what();
    }
    if (!built) {
        scene.clear();
        scene.swapContents(previous);
        KeptPluginValues::instance().swap(previousKept);
        return false;
    }
    scene.swapContents(previous);
    scene.clear();
    scene.swapContents(previous);
    return true;
}

} // namespace

std::string locationPrefix(const std::string& path, SceneFormat format, std::size_t location) {
    return path + (format == SceneFormat::kText ? " line " : " offset ") +
           std::to_string(location) + ": ";
}

SceneFormat formatForPath(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const bool binary = dot != std::string::npos && path.substr(dot) == ".mb";
    return binary ? SceneFormat::kBinary : SceneFormat::kText;
}

MStatus saveScene(const std::string& path, SceneFormat format, MString& error) {
    std::vector<std::string> warnings;
    const SceneDocument document = captureScene(format, warnings);
    for (const std::string& warning : warnings)
        MGlobal::displayWarning(MString(warning.c_str()));
    const std::string content =
        format == SceneFormat::kText ? writeSceneText(document) : writeSceneBinary(document);
    // Through a temporary file beside the target: a save that fails part way (a full disk, a
    // crash) leaves the previous scene file as it was, and a reader never sees half a file.
    std::string writeError;
    if (!host_interchange::writeWholeFiles({{path, {{content.data(), content.size()}}}},
                                           writeError)) {
        error = MString((path + ": cannot be written").c_str());
        return MStatus(MS::kFailure, error);
    }
    return MS::kSuccess;
}

namespace {

MStatus openContent(std::string_view content, const std::string& name, bool binary,
                    MString& error) {
    SceneDocument document;
    ReadError readError;
    const bool read = binary ? readSceneBinary(content, document, readError)
                             : readSceneText(content, document, readError);
    std::string message;
    if (!read) {
        message = locationPrefix(name, binary ? SceneFormat::kBinary : SceneFormat::kText,
                                 readError.location) +
                  readError.what;
    } else if (loadRequirements(document, name, message) && replaceScene(document, name, message)) {
        return MS::kSuccess;
    }
    error = MString(message.c_str());
    return MStatus(MS::kFailure, error);
}

} // namespace

MStatus openSceneFromMemory(std::string_view content, const std::string& name, MString& error) {
    return openContent(content, name, isSceneBinary(content), error);
}

MStatus openScene(const std::string& path, MString& error) {
    std::error_code ignored;
    std::ifstream in(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, ignored) || !in) {
        error = MString((path + ": cannot be read").c_str());
        return MStatus(MS::kFailure, error);
    }
    // Read in one piece into a string of the file's size: a stream buffer would grow by
    // copies and then be copied once more, tripling the memory a large scene passes through.
    const std::uintmax_t size = std::filesystem::file_size(path, ignored);
    std::string content;
    if (size != static_cast<std::uintmax_t>(-1) && size <= content.max_size()) {
        content.resize(static_cast<std::size_t>(size));
        in.read(content.data(), static_cast<std::streamsize>(content.size()));
        content.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        error = MString((path + ": cannot be read").c_str());
        return MStatus(MS::kFailure, error);
    }
    // A .mb file cut short before its magic is still a binary scene that is cut short.
    const bool binary = formatForPath(path) == SceneFormat::kBinary || isSceneBinary(content);
    const MStatus status = openContent(content, path, binary, error);
    if (status)
        currentName() = path;
    return status;
}

void newScene() {
    host_detail::Scene::instance().clear();
    KeptPluginValues::instance().clear();
    currentName().clear();
}

const std::string& sceneName() {
    return currentName();
}

void setSceneName(const std::string& path) {
    currentName() = path;
}

void setRequiresHandler(RequiresHandler handler) {
    requiresHandler() = std::move(handler);
}

} // namespace host_scenefile
