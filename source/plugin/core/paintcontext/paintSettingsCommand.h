/*
 * Declares the settings command class and its flag names, each short spelling paired by name with
 * its long one. The implementation registers every pair with the argument type it expects. The
 * command class holds no state of its own: each call works on the global settings.
 */
#pragma once

// The paint settings command, "vrdl2PaintSettingsCmd": how the user interface script reads and
// writes the process-wide paint settings, one flag per setting. Per-mode flags address the
// current paint mode's record, or the one given with -paintMode. Not undoable: settings are the
// user's tool state, not scene data.

#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

class MArgList;

namespace PaintSettingsCommand {

namespace Flags {
// Only selects which mode's record the per-mode flags read or write; it is never stored.
constexpr const char* PAINT_MODE = "-pm";
constexpr const char* PAINT_MODE_LONG = "-paintMode";
// Stored, and used as the addressed record whenever -paintMode is absent.
constexpr const char* CURRENT_PAINT_MODE = "-cpm";
constexpr const char* CURRENT_PAINT_MODE_LONG = "-currentPaintMode";
constexpr const char* BRUSH_PROJECTION_MODE = "-bpm";
constexpr const char* BRUSH_PROJECTION_MODE_LONG = "-brushProjectionMode";
constexpr const char* REDISTRIBUTE_REMOVED_WEIGHT = "-rrw";
constexpr const char* REDISTRIBUTE_REMOVED_WEIGHT_LONG = "-redistributeRemovedWeight";
// Lands in the surface or the screen radius, whichever the projection mode selects after this
// call's own -brushProjectionMode.
constexpr const char* BRUSH_RADIUS = "-brr";
constexpr const char* BRUSH_RADIUS_LONG = "-brushRadius";
constexpr const char* BRUSH_INTENSITY = "-bri";
constexpr const char* BRUSH_INTENSITY_LONG = "-brushIntensity";
constexpr const char* BRUSH_SHAPE = "-brs";
constexpr const char* BRUSH_SHAPE_LONG = "-brushShape";
// Clamped to at least 1 and at most the iteration maximum, and it notifies even when unchanged.
constexpr const char* BRUSH_ITERATIONS = "-brt";
constexpr const char* BRUSH_ITERATIONS_LONG = "-brushIterations";
constexpr const char* INFLUENCES_LIMIT = "-inl";
constexpr const char* INFLUENCES_LIMIT_LONG = "-influencesLimit";
constexpr const char* FIXED_INFLUENCES_PER_VERTEX = "-fiv";
constexpr const char* FIXED_INFLUENCES_PER_VERTEX_LONG = "-fixedInfluencesPerVertex";
constexpr const char* TABLET_MODE = "-tbm";
constexpr const char* TABLET_MODE_LONG = "-tabletMode";
constexpr const char* WEIGHTS_DISPLAY_MODE = "-wdm";
constexpr const char* WEIGHTS_DISPLAY_MODE_LONG = "-weightsDisplayMode";
constexpr const char* LAYER_EFFECTS_DISPLAY = "-led";
constexpr const char* LAYER_EFFECTS_DISPLAY_LONG = "-layerEffectsDisplay";
// Acts on the active paint tool instead of the stored settings, and is refused when no tool is
// active.
constexpr const char* DISPLAY_NODE_VISIBLE = "-dnv";
constexpr const char* DISPLAY_NODE_VISIBLE_LONG = "-displayNodeVisible";
constexpr const char* INTERACTIVE_MIRROR = "-inm";
constexpr const char* INTERACTIVE_MIRROR_LONG = "-interactiveMirror";
constexpr const char* SAMPLE_JOINT_ON_STROKE_START = "-sjs";
constexpr const char* SAMPLE_JOINT_ON_STROKE_START_LONG = "-sampleJointOnStrokeStart";
constexpr const char* SHOW_SELECTED_VERTS_ONLY = "-ssv";
constexpr const char* SHOW_SELECTED_VERTS_ONLY_LONG = "-showSelectedVertsOnly";
} // namespace Flags

// Registered under COMMAND_NAME; creator and syntaxCreator are the factory and syntax hooks, and
// doIt runs one invocation.
class Cmd : public MPxCommand {
public:
    static constexpr const char* COMMAND_NAME = "vrdl2PaintSettingsCmd";

    static void* creator();
    static MSyntax syntaxCreator();

    ~Cmd() override;
    MStatus doIt(const MArgList& args) override;
    // Returning false keeps the command off the undo queue.
    bool isUndoable() const override { return false; }
};

} // namespace PaintSettingsCommand
