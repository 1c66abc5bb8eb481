// refresh and viewDraw: redrawing the view, and the description of the last redraw. Neither
// enters the undo queue.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../viewport/ViewDrawJson.h"
#include "../viewport/Viewport.h"

#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

class RefreshCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        if (parsed.objectCount() != 0)
            return invalid("refresh takes no arguments");
        // The redraw itself comes at the end of the statement, as every redraw does.
        host_viewport::Viewport::instance().requestRedraw();
        return MS::kSuccess;
    }
};

class ViewDrawCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        if (!parsed.isQuery() || parsed.objectCount() != 0)
            return invalid("viewDraw takes -q only");
        setResult(MString(
            host_viewport::redrawJson(host_viewport::Viewport::instance().lastRedraw()).c_str()));
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer refreshInstaller("refresh", []() -> void* {
    return new RefreshCommand;
});
host_commands::BuiltinCommands::Installer viewDrawInstaller("viewDraw", []() -> void* {
    return new ViewDrawCommand;
});

} // namespace

} // namespace host_builtins
