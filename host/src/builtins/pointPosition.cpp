// pointPosition [-w|-l] MESH.vtx[N]: a vertex's position as displayed.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../skinning/pointPosition.h"

#include <maya/MDagPath.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

class PointPositionCommand : public MPxCommand {
public:
    // The argument is resolved through a selection list into a DAG path plus a component. The
    // component must hold exactly one vertex, whose position comes from pointPosition in world or
    // local space.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"w", "world", 0}, {"l", "local", 0}});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("pointPosition takes one vertex");
        MSelectionList list;
        MDagPath path;
        MObject component;
        // The selection list says what is wrong with a name (no such object, a bad index).
        if (!(status = list.add(parsed.objectString(0))))
            return status;
        // A plain object name has no component and is refused here, so MESH alone fails while
        // MESH.vtx[3] passes.
        if (list.length() != 1 || !list.getDagPath(0, path, component) || component.isNull())
            return invalid(std::string("pointPosition needs a vertex, not ") +
                           parsed.objectString(0).asChar());
        MIntArray vertices;
        // A range such as vtx[0:3] expands to four elements and is refused below.
        MFnSingleIndexedComponent(component).getElements(vertices);
        if (vertices.length() != 1)
            return invalid("pointPosition takes one vertex");
        MPoint point;
        // World space unless -l is set; -w only restates the default, so -w -l gives local.
        status = host_detail::pointPosition(path.node(), vertices[0], !parsed.isSet("l"), point);
        if (!status)
            return status;
        // The result is three doubles in x, y, z order.
        MDoubleArray result;
        result.append(point.x);
        result.append(point.y);
        result.append(point.z);
        setResult(result);
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("pointPosition", []() -> void* {
    return new PointPositionCommand;
});

} // namespace

} // namespace host_builtins
