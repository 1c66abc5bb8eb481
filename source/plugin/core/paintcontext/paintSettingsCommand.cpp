/*
 * Runs the paint settings command. doIt parses the arguments against the syntax built from
 * FLAG_SPECS and hands them, with the process-wide PaintSettings, to an Invocation. run checks
 * every range first, then resolves which mode record the per-mode flags address. Each handler then
 * either returns its field as the query result or stores the flag's value, and records whether
 * anything changed so the settings' signal is notified once. Display-node visibility is handled
 * last, on the active paint tool instead of the settings.
 */
#include "core/paintcontext/paintSettingsCommand.h"

#include "core/apiErrorReport.h"
#include "core/paintcontext/ActivePaintTool.h"
#include "core/paintcontext/PaintSettings.h"

#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace PaintSettingsCommand {

namespace {

// Passed with the line number to reportApiError, so a report names where in this file the failing
// call was.
constexpr const char* SOURCE_PATH = "source/plugin/core/paintcontext/paintSettingsCommand";

#define REPORT_API_ERROR(status) reportApiError((status), SOURCE_PATH, __LINE__)

// One row per flag: its short and long name and the argument type the parser checks.
struct FlagSpec {
    const char* shortName;
    const char* longName;
    MSyntax::MArgType type;
};

constexpr FlagSpec FLAG_SPECS[] = {
    {Flags::PAINT_MODE, Flags::PAINT_MODE_LONG, MSyntax::kLong},
    {Flags::CURRENT_PAINT_MODE, Flags::CURRENT_PAINT_MODE_LONG, MSyntax::kLong},
    {Flags::BRUSH_PROJECTION_MODE, Flags::BRUSH_PROJECTION_MODE_LONG, MSyntax::kLong},
    {Flags::REDISTRIBUTE_REMOVED_WEIGHT, Flags::REDISTRIBUTE_REMOVED_WEIGHT_LONG,
     MSyntax::kBoolean},
    {Flags::BRUSH_RADIUS, Flags::BRUSH_RADIUS_LONG, MSyntax::kDouble},
    {Flags::BRUSH_INTENSITY, Flags::BRUSH_INTENSITY_LONG, MSyntax::kDouble},
    {Flags::BRUSH_SHAPE, Flags::BRUSH_SHAPE_LONG, MSyntax::kLong},
    {Flags::BRUSH_ITERATIONS, Flags::BRUSH_ITERATIONS_LONG, MSyntax::kLong},
    {Flags::INFLUENCES_LIMIT, Flags::INFLUENCES_LIMIT_LONG, MSyntax::kLong},
    {Flags::FIXED_INFLUENCES_PER_VERTEX, Flags::FIXED_INFLUENCES_PER_VERTEX_LONG,
     MSyntax::kBoolean},
    {Flags::TABLET_MODE, Flags::TABLET_MODE_LONG, MSyntax::kLong},
    {Flags::WEIGHTS_DISPLAY_MODE, Flags::WEIGHTS_DISPLAY_MODE_LONG, MSyntax::kLong},
    {Flags::LAYER_EFFECTS_DISPLAY, Flags::LAYER_EFFECTS_DISPLAY_LONG, MSyntax::kBoolean},
    {Flags::DISPLAY_NODE_VISIBLE, Flags::DISPLAY_NODE_VISIBLE_LONG, MSyntax::kBoolean},
    {Flags::INTERACTIVE_MIRROR, Flags::INTERACTIVE_MIRROR_LONG, MSyntax::kBoolean},
    {Flags::SAMPLE_JOINT_ON_STROKE_START, Flags::SAMPLE_JOINT_ON_STROKE_START_LONG,
     MSyntax::kBoolean},
    {Flags::SHOW_SELECTED_VERTS_ONLY, Flags::SHOW_SELECTED_VERTS_ONLY_LONG, MSyntax::kBoolean},
};

// Unequal also when either side is NaN, so that such a value always counts as a change.
template <typename T>
bool differs(T a, T b) {
    // A NaN stored and a NaN set still count as a change.
    return !(a == b);
}

// The double written the way the float reads (0.1, not 0.10000000149011612): scripts compare
// what they set with what they query.
double decimalValue(float value) {
    // Room for the shortest text that reads back as the same float.
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value);
    // If parsing fails, from_chars leaves result as the exact widened float; 0.1F otherwise comes
    // back as 0.1.
    double result = static_cast<double>(value);
    std::from_chars(text, written.ptr, result);
    return result;
}

// One invocation: every argument is read and checked before anything is stored, so a refused
// invocation leaves the settings as they were.
class Invocation {
public:
    Invocation(const MArgDatabase& arguments, PaintSettings& settings)
        : arguments(arguments), settings(settings), querying(arguments.isQuery()) {}

    MStatus run();

private:
    bool has(const char* flag) const { return arguments.isFlagSet(flag); }

    template <typename T>
    MStatus read(const char* flag, T& value) const {
        // The returned MStatus converts to true on success, which checkArguments uses to skip
        // flags that fail to read.
        return arguments.getFlagArgument(flag, 0, value);
    }

    MStatus checkArguments() const;
    void handleCurrentPaintMode();
    void handleFlags(PaintModeSettings& record);

    // Query: the field's value becomes the result. Set: the flag's value is stored.
    void handleBool(const char* flag, bool& field);
    void handleInt(const char* flag, std::int32_t& field);
    void handleUnsigned(const char* flag, std::uint32_t& field);
    void handleDouble(const char* flag, double& field);
    void handleFloat(const char* flag, float& field);
    void handleIterations(std::uint32_t& field);
    void handleDisplayNodeVisible(ActivePaintTool& tool);

    const MArgDatabase& arguments;
    PaintSettings& settings;
    const bool querying;
    // Set by any handler whose stored value differs from the field; run notifies once after every
    // flag.
    bool changed = false;
};

MStatus Invocation::checkArguments() const {
    // A flag's value was checked against its kind by the parser; what is left is the range.
    if (!querying) {
        int limit = 0;
        // -1 is refused here, so handleUnsigned's clamp at zero never alters an accepted value.
        if (has(Flags::INFLUENCES_LIMIT) && read(Flags::INFLUENCES_LIMIT, limit) && limit < 0)
            return MStatus(MS::kInvalidParameter, "-influencesLimit must be 0 (no limit) or more");
        // Infinities and NaN are refused for both flags.
        for (const char* flag : {Flags::BRUSH_RADIUS, Flags::BRUSH_INTENSITY}) {
            double value = 0.0;
            if (has(flag) && read(flag, value) && !std::isfinite(value))
                return MStatus(MS::kInvalidParameter, MString(flag) + " must be a finite number");
        }
        // Intensity is stored in single precision, where a larger double becomes infinite.
        double intensity = 0.0;
        // 1e39 is finite as a double, yet it would store as infinity in the float intensity.
        if (has(Flags::BRUSH_INTENSITY) && read(Flags::BRUSH_INTENSITY, intensity) &&
            std::fabs(intensity) > std::numeric_limits<float>::max())
            return MStatus(MS::kInvalidParameter,
                           "-brushIntensity must be within the single-precision range (3.4e38)");
        // A negative radius would paint as its size: the brush compares squared distances.
        double radius = 0.0;
        if (has(Flags::BRUSH_RADIUS) && read(Flags::BRUSH_RADIUS, radius) && radius < 0.0)
            return MStatus(MS::kInvalidParameter, "-brushRadius must be 0 or more");
    }
    // The display node belongs to the paint tool; without one running, there is nothing to
    // show or hide.
    if (has(Flags::DISPLAY_NODE_VISIBLE) && ActivePaintTool::current() == nullptr)
        return MStatus(MS::kFailure, "-displayNodeVisible needs an active paint tool");
    return MS::kSuccess;
}

void Invocation::handleCurrentPaintMode() {
    handleInt(Flags::CURRENT_PAINT_MODE, settings.currentPaintMode);
}

void Invocation::handleBool(const char* flag, bool& field) {
    if (!has(flag))
        return;
    if (querying) {
        MPxCommand::setResult(field);
        return;
    }
    bool value = false;
    read(flag, value);
    // Once true it stays true for the rest of the invocation.
    changed = changed || differs(value, field);
    field = value;
}

void Invocation::handleInt(const char* flag, std::int32_t& field) {
    if (!has(flag))
        return;
    if (querying) {
        MPxCommand::setResult(static_cast<int>(field));
        return;
    }
    int value = 0;
    read(flag, value);
    // Compared as int32 so that both sides have the field's type.
    changed = changed || differs<std::int32_t>(value, field);
    field = value;
}

void Invocation::handleUnsigned(const char* flag, std::uint32_t& field) {
    if (!has(flag))
        return;
    if (querying) {
        // Clamped so that a field above INT32_MAX does not turn negative in the int result.
        MPxCommand::setResult(static_cast<int>(std::min<std::uint32_t>(field, INT32_MAX)));
        return;
    }
    int value = 0;
    read(flag, value);
    // Refused below zero before anything was stored.
    const auto stored = static_cast<std::uint32_t>(std::max(value, 0));
    changed = changed || differs(stored, field);
    field = stored;
}

void Invocation::handleDouble(const char* flag, double& field) {
    if (!has(flag))
        return;
    if (querying) {
        MPxCommand::setResult(field);
        return;
    }
    double value = 0.0;
    read(flag, value);
    changed = changed || differs(value, field);
    field = value;
}

void Invocation::handleFloat(const char* flag, float& field) {
    if (!has(flag))
        return;
    if (querying) {
        // The query answers decimalValue, so a stored 0.1F reads back as 0.1.
        MPxCommand::setResult(decimalValue(field));
        return;
    }
    double value = 0.0;
    read(flag, value);
    // Intensity, the only float flag, was range-checked earlier, so the narrowing stays finite.
    const auto stored = static_cast<float>(value);
    changed = changed || differs(stored, field);
    field = stored;
}

// The script sets the iteration count as the user drags a slider and expects the tool to follow
// at once, even when the value stays the same.
void Invocation::handleIterations(std::uint32_t& field) {
    if (!has(Flags::BRUSH_ITERATIONS))
        return;
    if (querying) {
        MPxCommand::setResult(static_cast<int>(std::min<std::uint32_t>(field, INT32_MAX)));
        return;
    }
    int value = 0;
    read(Flags::BRUSH_ITERATIONS, value);
    // Only the upper bound warns; a value below 1 is raised silently.
    if (value > static_cast<int>(MAX_BRUSH_ITERATIONS))
        MGlobal::displayWarning(MString("vrdl2PaintSettingsCmd: brush iterations are at most ") +
                                static_cast<int>(MAX_BRUSH_ITERATIONS) + "; " + value +
                                " becomes " + static_cast<int>(MAX_BRUSH_ITERATIONS));
    // Clamped to 1..MAX_BRUSH_ITERATIONS, so 0 or -5 becomes 1.
    field = static_cast<std::uint32_t>(
        std::min(std::max(1, value), static_cast<int>(MAX_BRUSH_ITERATIONS)));
    // Notifies directly and leaves changed alone, so run may notify again if another flag changed.
    settings.signal.notify();
}

void Invocation::handleFlags(PaintModeSettings& record) {
    // Projection mode, influence limit, mirror, redistribution and joint sampling go to the shared
    // record; radius, intensity, shape, iterations, fixed influences and tablet mode go to the
    // chosen mode's record.
    PaintModeSettings& shared = settings.sharedSettings;
    LayersDisplay::Settings& display = settings.displaySettings;
    handleBool(Flags::REDISTRIBUTE_REMOVED_WEIGHT, shared.redistributeRemovedWeight);
    // Must come before the radius: both flags given together put the radius in the new
    // projection's field.
    handleInt(Flags::BRUSH_PROJECTION_MODE, shared.brushProjectionMode);
    // The radius of the projection in use, as it is after this invocation's projection mode.
    handleDouble(Flags::BRUSH_RADIUS, shared.brushProjectionMode == BRUSH_PROJECTION_SURFACE
                                          ? record.brushRadius
                                          : record.brushRadiusScreen);
    handleFloat(Flags::BRUSH_INTENSITY, record.intensity);
    handleInt(Flags::BRUSH_SHAPE, record.brushShape);
    handleIterations(record.iterations);
    handleUnsigned(Flags::INFLUENCES_LIMIT, shared.influencesLimit);
    handleBool(Flags::FIXED_INFLUENCES_PER_VERTEX, record.fixedInfluencesPerVertex);
    handleInt(Flags::TABLET_MODE, record.tabletMode);
    handleInt(Flags::WEIGHTS_DISPLAY_MODE, display.weightsDisplayMode);
    handleBool(Flags::LAYER_EFFECTS_DISPLAY, display.layerEffectsDisplay);
    handleBool(Flags::INTERACTIVE_MIRROR, shared.mirror);
    handleBool(Flags::SAMPLE_JOINT_ON_STROKE_START, shared.sampleJointOnStrokeStart);
    handleBool(Flags::SHOW_SELECTED_VERTS_ONLY, display.showSelectedVertsOnly);
}

void Invocation::handleDisplayNodeVisible(ActivePaintTool& tool) {
    // Reads or sets the tool's state, touching neither changed nor the settings' signal.
    if (querying) {
        MPxCommand::setResult(tool.isDisplayNodeVisible());
        return;
    }
    bool visible = false;
    read(Flags::DISPLAY_NODE_VISIBLE, visible);
    tool.setDisplayNodeVisible(visible);
}

MStatus Invocation::run() {
    // A failed range check returns before any field is stored.
    const MStatus checked = checkArguments();
    if (!checked)
        return checked;
    std::int32_t mode = 0;
    // -paintMode only selects a record; it is never stored.
    if (has(Flags::PAINT_MODE)) {
        int requested = 0;
        const MStatus status = read(Flags::PAINT_MODE, requested);
        if (!status)
            return REPORT_API_ERROR(status);
        mode = requested;
    }
    // Applied before the mode is chosen, so -currentPaintMode 2 -brushIntensity 0.5 stores the
    // intensity in mode 2's record.
    handleCurrentPaintMode();
    if (!has(Flags::PAINT_MODE))
        mode = settings.currentPaintMode;

    handleFlags(settings.getSettingsForMode(mode));
    if (changed)
        settings.signal.notify();

    if (has(Flags::DISPLAY_NODE_VISIBLE))
        handleDisplayNodeVisible(*ActivePaintTool::current());
    return MS::kSuccess;
}

} // namespace

void* Cmd::creator() {
    return new Cmd();
}

MSyntax Cmd::syntaxCreator() {
    MSyntax syntax;
    // Query is allowed and edit is not: without -query every flag given stores its value.
    syntax.enableQuery(true);
    syntax.enableEdit(false);
    for (const FlagSpec& flag : FLAG_SPECS)
        syntax.addFlag(flag.shortName, flag.longName, flag.type);
    return syntax;
}

Cmd::~Cmd() = default;

MStatus Cmd::doIt(const MArgList& args) {
    MStatus status;
    const MArgDatabase arguments(syntax(), args, &status);
    // A parse failure is reported and returned before any setting is touched.
    if (!status)
        return REPORT_API_ERROR(status);
    // Always the global settings; the Invocation lives for this call only.
    Invocation invocation(arguments, PaintSettings::global);
    return invocation.run();
}

} // namespace PaintSettingsCommand
