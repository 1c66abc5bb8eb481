#pragma once

// The hotkey command, "vrdl2Hotkey": lets the user interface's hotkeys drive the running paint
// tool (brush-size drag, on-screen help, influence sampling, view fit). Without a running paint
// tool it does nothing. Never undoable: it changes tool state only.

#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

class MArgList;

namespace HotkeyCommand {

namespace Flags {
constexpr const char* BRUSH_SIZE = "-pbs";
constexpr const char* BRUSH_SIZE_LONG = "-paintContextBrushSize";
constexpr const char* TOGGLE_HELP = "-pth";
constexpr const char* TOGGLE_HELP_LONG = "-paintContextToggleHelp";
constexpr const char* SAMPLE_INFLUENCE = "-psi";
constexpr const char* SAMPLE_INFLUENCE_LONG = "-paintContextSampleInfluence";
constexpr const char* VIEW_FIT = "-pvf";
constexpr const char* VIEW_FIT_LONG = "-paintContextViewFit";
} // namespace Flags

class Cmd : public MPxCommand {
public:
    static constexpr const char* COMMAND_NAME = "vrdl2Hotkey";

    static void* creator();
    static MSyntax syntaxCreator();

    ~Cmd() override;
    MStatus doIt(const MArgList& args) override;
    bool isUndoable() const override { return false; }
};

} // namespace HotkeyCommand
