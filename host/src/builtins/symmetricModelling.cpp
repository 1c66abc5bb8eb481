// symmetricModelling -s on|off [-ax x|y|z]; symmetricModelling -q -s | -q -ax: whether the
// rich selection gets its mirrored part, and across which object-space plane. Settings, not
// scene changes, so nothing enters the undo queue.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../selection/SoftSelectionSettings.h"

#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

const char* const kAxisNames[] = {"x", "y", "z"};

class SymmetricModellingCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"s", "symmetry", 1}, {"ax", "axis", 1}});
        if (!status)
            return status;
        if (parsed.objectCount() != 0)
            return invalid("symmetricModelling takes no objects");
        if (parsed.isQuery())
            return query(parsed);
        return apply(parsed);
    }

private:
    MStatus query(const BuiltinArgs& parsed) {
        const auto& settings = host_detail::SoftSelectionSettings::instance();
        if (parsed.isSet("s") && parsed.isSet("ax"))
            return invalid("symmetricModelling -q takes one flag at a time");
        if (parsed.isSet("s")) {
            setResult(settings.symmetry ? 1 : 0);
            return MS::kSuccess;
        }
        if (parsed.isSet("ax")) {
            setResult(kAxisNames[settings.axis]);
            return MS::kSuccess;
        }
        return invalid("symmetricModelling -q needs -symmetry or -axis");
    }

    static bool axisFromName(const MString& name, int& axis) {
        for (int a = 0; a < 3; ++a) {
            if (name == kAxisNames[a]) {
                axis = a;
                return true;
            }
        }
        return false;
    }

    // Both values are read before either is set, so a bad one changes nothing.
    MStatus apply(const BuiltinArgs& parsed) {
        auto& settings = host_detail::SoftSelectionSettings::instance();
        bool symmetry = settings.symmetry;
        int axis = settings.axis;
        MStatus status;
        if (parsed.isSet("s") && !(status = parsed.flagBool("s", symmetry)))
            return status;
        if (parsed.isSet("ax")) {
            MString name;
            if (!(status = parsed.flagString("ax", name)))
                return status;
            if (!axisFromName(name, axis))
                return invalid(std::string("the axis is x, y or z, not ") + name.asChar());
        }
        settings.symmetry = symmetry;
        settings.axis = axis;
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("symmetricModelling", []() -> void* {
    return new SymmetricModellingCommand;
});

} // namespace

} // namespace host_builtins
