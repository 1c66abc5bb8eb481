// file: new, rename, save, open and the scene name. Opening and emptying the scene cannot be
// undone, so they empty the undo queue too (its commands refer to the old scene's nodes).
// Importing is one undoable step: the whole file is read and checked, then built on the
// command's modifier. Exporting writes the skinned meshes through the format's writer.

#include "BuiltinArgs.h"
#include "ModifierCommand.h"

#include "../commands/BuiltinCommands.h"
#include "../commands/UndoQueue.h"
#include "../interchange/ExportFormats.h"
#include "../interchange/ImportFormats.h"
#include "../interchange/buildImportedAsset.h"
#include "../interchange/collectSkinnedAsset.h"
#include "../plugins/PluginLoader.h"
#include "../scenefile/SceneFile.h"
#include "../viewport/ToolContexts.h"
#include "../viewport/ViewCamera.h"

#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

using host_scenefile::SceneFormat;

// Passed to setRequiresHandler by open, so the plugins a scene file requires are loaded through
// the known-plugin loader.
MStatus loadRequiredPlugin(const std::string& plugin) {
    return host_plugins::loadKnownPlugin(plugin);
}

// For example, 'shot.ma' with '.ma' compares the last 3 of 7 characters; a text shorter than the
// suffix gives false rather than reading out of range.
bool endsWith(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class FileCommand : public ModifierCommand {
public:
    // Only a successful import leaves edits on the modifier, so only then does the command go on
    // the undo queue; new, open, save, rename and export stay off it.
    bool isUndoable() const override { return imported; }

    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"new", "newFile", 0},
                                             {"f", "force", 0},
                                             {"rn", "rename", 1},
                                             {"s", "save", 0},
                                             {"typ", "type", 1},
                                             {"o", "open", 0},
                                             {"i", "import", 0},
                                             {"ex", "export", 0},
                                             {"es", "exportSelected", 0},
                                             {"op", "options", 1},
                                             {"sn", "sceneName", 0}});
        if (!status)
            return status;
        // In query mode only -sceneName is answered; no action flag runs.
        if (parsed.isQuery()) {
            if (!parsed.isSet("sn"))
                return invalid("file -q needs -sceneName");
            setResult(MString(host_scenefile::sceneName().c_str()));
            return MS::kSuccess;
        }
        // Actions are tried in this order and only the first one given runs, so 'file -new -save'
        // only empties the scene.
        if (parsed.isSet("new"))
            return newFile();
        if (parsed.isSet("rn"))
            return rename(parsed);
        if (parsed.isSet("s"))
            return save(parsed);
        if (parsed.isSet("o"))
            return open(parsed);
        if (parsed.isSet("i"))
            return importFile(parsed);
        if (parsed.isSet("ex") || parsed.isSet("es"))
            return exportFile(parsed);
        return invalid("file needs -new, -rename, -save, -open, -import, -export or -q -sceneName");
    }

private:
    // Errors read 'PATH: REASON', so every message names the file it concerns.
    static MStatus failedOn(const std::string& path, const std::string& reason) {
        return MStatus(MS::kFailure, MString((path + ": " + reason).c_str()));
    }

    // An unset -type gives an empty string; importFile and exportFile then word a lookup failure
    // as an unknown extension rather than an unknown type.
    static std::string typeFlag(const BuiltinArgs& parsed) {
        MString type;
        if (parsed.isSet("typ"))
            parsed.flagString("typ", type);
        return type.asChar();
    }

    static void showWarnings(const std::string& path, const std::vector<std::string>& warnings) {
        for (const std::string& warning : warnings)
            MGlobal::displayWarning(MString(("file: " + path + ": " + warning).c_str()));
    }

    MStatus importFile(const BuiltinArgs& parsed) {
        if (parsed.objectCount() != 1)
            return invalid("file -import takes one file name");
        const std::string path = parsed.objectString(0).asChar();
        const std::string type = typeFlag(parsed);
        const host_interchange::ImportFormat* format =
            host_interchange::ImportFormats::find(type, path);
        if (format == nullptr)
            return failedOn(path, type.empty() ? "no importer reads files of this extension"
                                               : "unknown file type: " + type);
        host_interchange::ImportedAsset asset;
        std::string error;
        // The scene is built only after the whole file has been read without error.
        if (!format->read(path, asset, error))
            return failedOn(path, error.empty() ? "cannot be read" : error);
        host_interchange::BuiltAsset built;
        const MStatus status =
            host_interchange::buildImportedAsset(modifier, std::move(asset), built);
        if (!status)
            return failedOn(path, status.errorString().asChar());
        // This is set only after a successful build, so a failed import is not kept for undo.
        imported = true;
        showWarnings(path, built.warnings);
        MStringArray names;
        for (const std::string& name : built.topLevelNodes)
            names.append(MString(name.c_str()));
        setResult(names);
        return MS::kSuccess;
    }

    // Exporting builds nothing on the modifier, so it is static and does not make the command
    // undoable.
    static MStatus exportFile(const BuiltinArgs& parsed) {
        if (parsed.objectCount() != 1)
            return invalid("file -export takes one file name");
        const std::string path = parsed.objectString(0).asChar();
        const std::string type = typeFlag(parsed);
        const host_interchange::ExportFormat* format =
            host_interchange::ExportFormats::find(type, path);
        if (format == nullptr)
            return failedOn(path, type.empty() ? "no exporter writes files of this extension"
                                               : "unknown file type: " + type);
        host_interchange::ExportOptions options;
        if (parsed.isSet("op")) {
            MString text;
            parsed.flagString("op", text);
            const std::string problem =
                host_interchange::parseExportOptions(text.asChar(), options);
            if (!problem.empty())
                return failedOn(path, problem);
        }
        const std::vector<MObject> skinClusters =
            host_interchange::sceneSkinClusters(parsed.isSet("es"));
        if (skinClusters.empty())
            return failedOn(path, parsed.isSet("es") ? "no skinned mesh is selected"
                                                     : "the scene has no skinned mesh");
        host_interchange::ImportedAsset asset;
        MStatus status = host_interchange::collectSkinnedAsset(skinClusters, asset);
        if (!status)
            return failedOn(path, status.errorString().asChar());
        // The writer adds its own warnings after those gathered while collecting, and all of them
        // are shown only after a successful write.
        std::vector<std::string> warnings = asset.warnings;
        std::string error;
        status = format->write(asset, options, path, type, warnings, error);
        if (!status)
            return failedOn(path, error.empty() ? "cannot be written" : error);
        showWarnings(path, warnings);
        setResult(MString(path.c_str()));
        return MS::kSuccess;
    }

    bool imported = false;

    static MStatus newFile() {
        // The current tool may hold on to the scene's nodes: it lets go before they go.
        host_viewport::ToolContexts::instance().selectBuiltin();
        // The tool is released, then the queue is flushed, then the scene is emptied; the view
        // lens is reset last for the empty scene.
        host_commands::UndoQueue::instance().flush();
        host_scenefile::newScene();
        host_viewport::resetLens();
        setResult(MString("untitled"));
        return MS::kSuccess;
    }

    static MStatus rename(const BuiltinArgs& parsed) {
        MString path;
        // The status is not checked here: without a value, path stays empty and the length test
        // below reports it.
        parsed.flagString("rn", path);
        if (path.length() == 0)
            return invalid("file -rename needs a file name");
        // Only the stored scene name changes; nothing is written until file -save.
        host_scenefile::setSceneName(path.asChar());
        setResult(path);
        return MS::kSuccess;
    }

    static MStatus formatToSave(const BuiltinArgs& parsed, const std::string& path,
                                SceneFormat& format) {
        // -type wins over the extension, so 'file -save -type mayaBinary' writes binary even into
        // a name ending in .ma.
        if (parsed.isSet("typ")) {
            MString type;
            parsed.flagString("typ", type);
            if (type == "mayaAscii")
                format = SceneFormat::kText;
            else if (type == "mayaBinary")
                format = SceneFormat::kBinary;
            else
                return invalid(std::string("Unknown file type: ") + type.asChar());
            return MS::kSuccess;
        }
        if (endsWith(path, ".ma"))
            format = SceneFormat::kText;
        else if (endsWith(path, ".mb"))
            format = SceneFormat::kBinary;
        else
            return invalid("file -save: give -type, or a scene name ending in .ma or .mb");
        return MS::kSuccess;
    }

    static MStatus save(const BuiltinArgs& parsed) {
        const std::string path = host_scenefile::sceneName();
        if (path.empty())
            return invalid("The scene has no name: use file -rename first");
        // kText is only an initial value; formatToSave either sets the format or fails.
        SceneFormat format = SceneFormat::kText;
        MStatus status = formatToSave(parsed, path, format);
        if (!status)
            return status;
        MString error;
        // The error text filled in by saveScene, when there is one, is preferred over the status's
        // own text.
        status = host_scenefile::saveScene(path, format, error);
        if (!status)
            return MStatus(status.statusCode(), error.length() > 0 ? error : status.errorString());
        setResult(MString(path.c_str()));
        return MS::kSuccess;
    }

    static MStatus open(const BuiltinArgs& parsed) {
        if (parsed.objectCount() != 1)
            return invalid("file -open takes one file name");
        const MString path = parsed.objectString(0);
        // The handler is set before the read, where the file's required plugins are met.
        host_scenefile::setRequiresHandler(loadRequiredPlugin);
        host_viewport::ToolContexts::instance().selectBuiltin();
        // The queue goes first: what it holds must not outlive the scene it refers to, and
        // a failed open leaves the scene as it was either way.
        host_commands::UndoQueue::instance().flush();
        MString error;
        const MStatus status = host_scenefile::openScene(path.asChar(), error);
        if (!status)
            return MStatus(status.statusCode(), error.length() > 0 ? error : status.errorString());
        // The lens is reset only after a successful open; a failed open keeps the view as it was.
        host_viewport::resetLens();
        setResult(path);
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("file",
                                                    []() -> void* { return new FileCommand; });

} // namespace

} // namespace host_builtins
