// file: new, rename, save, open and the scene name. Opening and emptying the scene cannot be
// undone, so they empty the undo queue too (its commands refer to the old scene's nodes).

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../commands/UndoQueue.h"
#include "../plugins/PluginLoader.h"
#include "../scenefile/SceneFile.h"
#include "../viewport/ToolContexts.h"
#include "../viewport/ViewCamera.h"

#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

using host_scenefile::SceneFormat;

MStatus loadRequiredPlugin(const std::string& plugin) {
    return host_plugins::loadKnownPlugin(plugin);
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class FileCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"new", "newFile", 0},
                                             {"f", "force", 0},
                                             {"rn", "rename", 1},
                                             {"s", "save", 0},
                                             {"typ", "type", 1},
                                             {"o", "open", 0},
                                             {"sn", "sceneName", 0}});
        if (!status)
            return status;
        if (parsed.isQuery()) {
            if (!parsed.isSet("sn"))
                return invalid("file -q needs -sceneName");
            setResult(MString(host_scenefile::sceneName().c_str()));
            return MS::kSuccess;
        }
        if (parsed.isSet("new"))
            return newFile();
        if (parsed.isSet("rn"))
            return rename(parsed);
        if (parsed.isSet("s"))
            return save(parsed);
        if (parsed.isSet("o"))
            return open(parsed);
        return invalid("file needs -new, -rename, -save, -open or -q -sceneName");
    }

private:
    static MStatus newFile() {
        // The current tool may hold on to the scene's nodes: it lets go before they go.
        host_viewport::ToolContexts::instance().selectBuiltin();
        host_commands::UndoQueue::instance().flush();
        host_scenefile::newScene();
        host_viewport::resetLens();
        setResult(MString("untitled"));
        return MS::kSuccess;
    }

    static MStatus rename(const BuiltinArgs& parsed) {
        MString path;
        parsed.flagString("rn", path);
        if (path.length() == 0)
            return invalid("file -rename needs a file name");
        host_scenefile::setSceneName(path.asChar());
        setResult(path);
        return MS::kSuccess;
    }

    static MStatus formatToSave(const BuiltinArgs& parsed, const std::string& path,
                                SceneFormat& format) {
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
        SceneFormat format = SceneFormat::kText;
        MStatus status = formatToSave(parsed, path, format);
        if (!status)
            return status;
        MString error;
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
        host_scenefile::setRequiresHandler(loadRequiredPlugin);
        host_viewport::ToolContexts::instance().selectBuiltin();
        // The queue goes first: what it holds must not outlive the scene it refers to, and
        // a failed open leaves the scene as it was either way.
        host_commands::UndoQueue::instance().flush();
        MString error;
        const MStatus status = host_scenefile::openScene(path.asChar(), error);
        if (!status)
            return MStatus(status.statusCode(), error.length() > 0 ? error : status.errorString());
        host_viewport::resetLens();
        setResult(path);
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("file",
                                                    []() -> void* { return new FileCommand; });

} // namespace

} // namespace host_builtins
