/*
 * Parses the hotkey flags and forwards each flag that is set to the running paint tool. With no
 * running tool, the command succeeds and does nothing. A flag that is not set leaves that part of
 * the tool untouched.
 */
#include "core/HotkeyCommand.h"

#include "core/apiErrorReport.h"
#include "core/paintcontext/ActivePaintTool.h"

#include <maya/MArgDatabase.h>

namespace HotkeyCommand {

namespace {

constexpr const char* SOURCE_PATH = "source/plugin/core/HotkeyCommand";

// The value starts as false and the status of the read is ignored, so a flag whose argument cannot
// be read counts as false.
bool boolFlag(const MArgDatabase& arguments, const char* flag) {
    bool value = false;
    arguments.getFlagArgument(flag, 0, value);
    return value;
}

// In the order the hotkeys are meant to combine: the brush-size drag first, view fit last.
void applyFlags(const MArgDatabase& arguments, ActivePaintTool& tool) {
    if (arguments.isFlagSet(Flags::BRUSH_SIZE))
        tool.setBrushSizeActive(boolFlag(arguments, Flags::BRUSH_SIZE));
    if (arguments.isFlagSet(Flags::TOGGLE_HELP))
        tool.toggleHelpContext();
    if (arguments.isFlagSet(Flags::SAMPLE_INFLUENCE))
        tool.setInfluenceSamplingActive(boolFlag(arguments, Flags::SAMPLE_INFLUENCE));
    // Its value only exists for the hotkey's press and release; both fit the view.
    if (arguments.isFlagSet(Flags::VIEW_FIT))
        tool.viewFit();
}

} // namespace

void* Cmd::creator() {
    return new Cmd();
}

MSyntax Cmd::syntaxCreator() {
    MSyntax syntax;
    syntax.addFlag(Flags::BRUSH_SIZE, Flags::BRUSH_SIZE_LONG, MSyntax::kBoolean);
    // Help takes no argument: each use of the flag flips the help state.
    syntax.addFlag(Flags::TOGGLE_HELP, Flags::TOGGLE_HELP_LONG);
    syntax.addFlag(Flags::SAMPLE_INFLUENCE, Flags::SAMPLE_INFLUENCE_LONG, MSyntax::kBoolean);
    syntax.addFlag(Flags::VIEW_FIT, Flags::VIEW_FIT_LONG, MSyntax::kBoolean);
    return syntax;
}

Cmd::~Cmd() = default;

MStatus Cmd::doIt(const MArgList& args) {
    MStatus status;
    const MArgDatabase arguments(syntax(), args, &status);
    // A parse failure is reported with this file's path and line, and the tool is not touched.
    if (!status)
        return reportApiError(status, SOURCE_PATH, __LINE__);
    if (ActivePaintTool* tool = ActivePaintTool::current())
        applyFlags(arguments, *tool);
    return MS::kSuccess;
}

} // namespace HotkeyCommand
