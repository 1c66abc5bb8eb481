// viewCamera: where the view's camera looks from and to, its lens and the view's size. Edits
// are checked as a whole before anything changes; they are not undoable and end with a
// redraw.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../viewport/ViewCamera.h"
#include "../viewport/Viewport.h"

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>

#include <cmath>

namespace host_builtins {

namespace {

using host_viewport::CameraFrame;
using host_viewport::ViewSettings;

// Fills out in order and stops at the first value that fails, leaving the remaining elements as
// they were; edit returns on that failure, so its local arrays are discarded.
MStatus readTriple(const BuiltinArgs& parsed, const char* flag, double out[3]) {
    for (unsigned int i = 0; i < 3; ++i) {
        const MStatus status = parsed.flagDouble(flag, out[i], i);
        if (!status)
            return status;
    }
    return MS::kSuccess;
}

MDoubleArray tripleOf(double x, double y, double z) {
    MDoubleArray values;
    values.append(x);
    values.append(y);
    values.append(z);
    return values;
}

// Parses the six flags, reads the current camera frame, then either answers one query or applies
// an edit.
class ViewCameraCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        // The numbers are value counts per flag: eye, center and up take three, fov one, size and
        // clip two.
        MStatus status = parsed.parse(args, {{"eye", "eye", 3},
                                             {"c", "center", 3},
                                             {"up", "up", 3},
                                             {"fov", "fov", 1},
                                             {"sz", "size", 2},
                                             {"cl", "clip", 2}});
        if (!status)
            return status;
        if (parsed.objectCount() != 0)
            return invalid("the command takes flags only");
        CameraFrame frame;
        // Both branches need the current frame: query reports it, and edit keeps its values for
        // any triple that is not given.
        if (!(status = host_viewport::readCameraFrame(frame)))
            return status;
        if (parsed.isQuery())
            return query(parsed, frame);
        return edit(parsed, frame);
    }

private:
    // Counts how many of the six flags are set; a query needs exactly one, and an edit needs at
    // least one.
    static unsigned int flagsGiven(const BuiltinArgs& parsed) {
        unsigned int count = 0;
        for (const char* flag : {"eye", "c", "up", "fov", "sz", "cl"})
            count += parsed.isSet(flag) ? 1 : 0;
        return count;
    }

    static MStatus query(const BuiltinArgs& parsed, const CameraFrame& frame) {
        if (flagsGiven(parsed) != 1)
            return invalid("-q takes one of -eye, -center, -up, -fov, -size, -clip");
        const ViewSettings& settings = host_viewport::viewSettings();
        if (parsed.isSet("eye")) {
            setResult(tripleOf(frame.eye.x, frame.eye.y, frame.eye.z));
        } else if (parsed.isSet("c")) {
            // The centre is derived from the frame by center() rather than read from a stored
            // field.
            const MPoint center = frame.center();
            setResult(tripleOf(center.x, center.y, center.z));
        } else if (parsed.isSet("up")) {
            setResult(tripleOf(frame.u.x, frame.u.y, frame.u.z));
        } else if (parsed.isSet("fov")) {
            // fov, size and clip come from the view settings, not from the camera frame.
            setResult(settings.fovDegrees);
        } else if (parsed.isSet("sz")) {
            MIntArray size;
            size.append(settings.width);
            size.append(settings.height);
            setResult(size);
        } else {
            MDoubleArray clip;
            clip.append(settings.nearClip);
            clip.append(settings.farClip);
            setResult(clip);
        }
        return MS::kSuccess;
    }

    // The new settings, checked before anything changes.
    static MStatus lens(const BuiltinArgs& parsed, ViewSettings& settings) {
        MStatus status;
        if (parsed.isSet("fov")) {
            if (!(status = parsed.flagDouble("fov", settings.fovDegrees)))
                return status;
            if (!(settings.fovDegrees > 0.0 && settings.fovDegrees < 180.0))
                return invalid("-fov must be between 0 and 180 degrees");
        }
        if (parsed.isSet("sz")) {
            if (!(status = parsed.flagInt("sz", settings.width, 0)) ||
                !(status = parsed.flagInt("sz", settings.height, 1)))
                return status;
            if (settings.width < 1 || settings.height < 1 ||
                settings.width > ViewSettings::kMaxSize || settings.height > ViewSettings::kMaxSize)
                return invalid("-size must be from 1 to 4096 pixels each way");
        }
        if (parsed.isSet("cl")) {
            if (!(status = parsed.flagDouble("cl", settings.nearClip, 0)) ||
                !(status = parsed.flagDouble("cl", settings.farClip, 1)))
                return status;
            // For example, -clip 0.1 1000 passes, -clip 5 5 fails because NEAR is not below FAR,
            // and an infinite FAR is refused by isfinite.
            if (!(settings.nearClip > 0.0 && settings.nearClip < settings.farClip) ||
                !std::isfinite(settings.farClip))
                return invalid("-clip needs 0 < NEAR < FAR");
        }
        return MS::kSuccess;
    }

    static MStatus edit(const BuiltinArgs& parsed, const CameraFrame& frame) {
        if (flagsGiven(parsed) == 0)
            return invalid("give a flag to edit, or -q with one");
        // This is a copy, so the live settings change only at the end, after every check and
        // lookAt have passed.
        ViewSettings settings = host_viewport::viewSettings();
        MStatus status = lens(parsed, settings);
        if (!status)
            return status;
        // Triples that are not given keep their current values, so -eye alone keeps the centre and
        // up vector.
        double eye[3] = {frame.eye.x, frame.eye.y, frame.eye.z};
        const MPoint currentCenter = frame.center();
        double center[3] = {currentCenter.x, currentCenter.y, currentCenter.z};
        double up[3] = {frame.u.x, frame.u.y, frame.u.z};
        if ((parsed.isSet("eye") && !(status = readTriple(parsed, "eye", eye))) ||
            (parsed.isSet("c") && !(status = readTriple(parsed, "c", center))) ||
            (parsed.isSet("up") && !(status = readTriple(parsed, "up", up))))
            return status;
        // Every triple is checked, including the values carried over from the current frame.
        for (const double* values : {eye, center, up}) {
            for (unsigned int i = 0; i < 3; ++i) {
                if (!std::isfinite(values[i]))
                    return invalid("the values must be finite numbers");
            }
        }
        // lookAt checks the frame and changes nothing when it refuses it.
        if (parsed.isSet("eye") || parsed.isSet("c") || parsed.isSet("up")) {
            // lookAt is called only when one of the three frame flags was given, so a lens-only
            // edit leaves the camera frame as it is.
            status = host_viewport::lookAt(MPoint(eye[0], eye[1], eye[2]),
                                           MPoint(center[0], center[1], center[2]),
                                           MVector(up[0], up[1], up[2]));
            if (!status)
                return status;
        }
        // A frame that lookAt refused returns earlier, so the lens settings are left unchanged as
        // well.
        host_viewport::viewSettings() = settings;
        // This only requests a redraw; it does not draw here.
        host_viewport::Viewport::instance().requestRedraw();
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("viewCamera", []() -> void* {
    return new ViewCameraCommand;
});

} // namespace

} // namespace host_builtins
