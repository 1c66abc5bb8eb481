// polyPlane, polyCylinder, polyCube and polySphere: a transform with a mesh shape, undoable;
// the transform's name as result.

#include "BuiltinArgs.h"
#include "ModifierCommand.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"
#include "../geometry/polyCube.h"
#include "../geometry/polyCylinder.h"
#include "../geometry/polyPlane.h"
#include "../geometry/polySphere.h"

namespace host_builtins {

namespace {

// Flags every primitive accepts; those a primitive has no use for are refused by it.
const std::initializer_list<FlagDefinition> kPrimitiveFlags = {
    {"w", "width", 1},          {"h", "height", 1},
    {"d", "depth", 1},          {"r", "radius", 1},
    {"sx", "subdivisionsX", 1}, {"sy", "subdivisionsY", 1},
    {"n", "name", 1},           {"ch", "constructionHistory", 1}};

// When the flag is absent, value keeps the default from the options struct and the call succeeds.
MStatus readDouble(const BuiltinArgs& parsed, const char* flag, double& value) {
    return parsed.isSet(flag) ? parsed.flagDouble(flag, value) : MStatus(MS::kSuccess);
}

// Same as readDouble, for whole-number flags such as the subdivision counts.
MStatus readInt(const BuiltinArgs& parsed, const char* flag, int& value) {
    return parsed.isSet(flag) ? parsed.flagInt(flag, value) : MStatus(MS::kSuccess);
}

// With no -n, name stays as the options set it; otherwise it takes the flag's text.
MStatus readName(const BuiltinArgs& parsed, std::string& name) {
    if (!parsed.isSet("n"))
        return MS::kSuccess;
    MString text;
    const MStatus status = parsed.flagString("n", text);
    name = text.asChar();
    return status;
}

// The first flag in the list that is set causes an error. Any positional object is also refused,
// since primitives are built only from flags.
MStatus refuse(const BuiltinArgs& parsed, const char* command,
               std::initializer_list<const char*> unused) {
    for (const char* flag : unused) {
        if (parsed.isSet(flag))
            return invalid(std::string("Invalid flag '-") + flag + "' for " + command);
    }
    if (parsed.objectCount() != 0)
        return invalid(std::string(command) + " takes no objects");
    return MS::kSuccess;
}

class PrimitiveCommand : public ModifierCommand {
public:
    // Parsing, then the subclass's create on the modifier; the result is the new transform's name.
    // Any failing step skips the rest and returns its status.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, kPrimitiveFlags);
        MObject transform;
        if (status)
            status = create(parsed, transform);
        if (status)
            setResult(nodeName(transform));
        return status;
    }

protected:
    // Reads the options and runs the creation on the modifier.
    virtual MStatus create(const BuiltinArgs& parsed, MObject& transform) = 0;
};

class PolyPlaneCommand : public PrimitiveCommand {
    // The || chain stops at the first failing read and returns that status, so the options are
    // only used when every read succeeded.
    MStatus create(const BuiltinArgs& parsed, MObject& transform) override {
        host_detail::PolyPlaneOptions options;
        MStatus status;
        // A plane has no depth or radius; for example, polyPlane -r 1 is refused.
        if (!(status = refuse(parsed, "polyPlane", {"d", "r"})) ||
            !(status = readDouble(parsed, "w", options.width)) ||
            !(status = readDouble(parsed, "h", options.height)) ||
            !(status = readInt(parsed, "sx", options.subdivisionsX)) ||
            !(status = readInt(parsed, "sy", options.subdivisionsY)) ||
            !(status = readName(parsed, options.name)))
            return status;
        // The creation is run on the shared modifier, which fills transform for the result.
        return host_detail::createPolyPlane(modifier, options, transform);
    }
};

class PolyCylinderCommand : public PrimitiveCommand {
    MStatus create(const BuiltinArgs& parsed, MObject& transform) override {
        host_detail::PolyCylinderOptions options;
        MStatus status;
        // A cylinder is sized by radius and height, so width and depth are refused.
        if (!(status = refuse(parsed, "polyCylinder", {"w", "d"})) ||
            !(status = readDouble(parsed, "r", options.radius)) ||
            !(status = readDouble(parsed, "h", options.height)) ||
            !(status = readInt(parsed, "sx", options.subdivisionsX)) ||
            !(status = readInt(parsed, "sy", options.subdivisionsY)) ||
            !(status = readName(parsed, options.name)))
            return status;
        return host_detail::createPolyCylinder(modifier, options, transform);
    }
};

class PolyCubeCommand : public PrimitiveCommand {
    MStatus create(const BuiltinArgs& parsed, MObject& transform) override {
        host_detail::PolyCubeOptions options;
        MStatus status;
        // A cube takes no radius or subdivision flags, only width, height, depth and name.
        if (!(status = refuse(parsed, "polyCube", {"r", "sx", "sy"})) ||
            !(status = readDouble(parsed, "w", options.width)) ||
            !(status = readDouble(parsed, "h", options.height)) ||
            !(status = readDouble(parsed, "d", options.depth)) ||
            !(status = readName(parsed, options.name)))
            return status;
        return host_detail::createPolyCube(modifier, options, transform);
    }
};

class PolySphereCommand : public PrimitiveCommand {
    MStatus create(const BuiltinArgs& parsed, MObject& transform) override {
        host_detail::PolySphereOptions options;
        MStatus status;
        // A sphere is sized by radius alone; width, height and depth are refused.
        if (!(status = refuse(parsed, "polySphere", {"w", "h", "d"})) ||
            !(status = readDouble(parsed, "r", options.radius)) ||
            !(status = readInt(parsed, "sx", options.subdivisionsX)) ||
            !(status = readInt(parsed, "sy", options.subdivisionsY)) ||
            !(status = readName(parsed, options.name)))
            return status;
        return host_detail::createPolySphere(modifier, options, transform);
    }
};

// Each primitive command is registered under its own name.
host_commands::BuiltinCommands::Installer planeInstaller("polyPlane", []() -> void* {
    return new PolyPlaneCommand;
});
host_commands::BuiltinCommands::Installer cylinderInstaller("polyCylinder", []() -> void* {
    return new PolyCylinderCommand;
});
host_commands::BuiltinCommands::Installer cubeInstaller("polyCube", []() -> void* {
    return new PolyCubeCommand;
});
host_commands::BuiltinCommands::Installer sphereInstaller("polySphere", []() -> void* {
    return new PolySphereCommand;
});

} // namespace

} // namespace host_builtins
