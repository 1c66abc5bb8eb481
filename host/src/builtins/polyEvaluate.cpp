// polyEvaluate -v|-f|-e|-t MESH: how many vertices, faces, edges or triangles the mesh shows
// (MESH is the shape or its transform).

#include "BuiltinArgs.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"
#include "../geometry/meshShapeOf.h"

#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

// getTriangles lists three vertex indices per triangle, so the count is the length divided by 3.
// For example, one quad splits into 2 triangles, 6 indices, and 6/3 = 2. Its status goes back
// through status.
int triangleCount(const MFnMesh& mesh, MStatus& status) {
    MIntArray perPolygon, vertices;
    status = mesh.getTriangles(perPolygon, vertices);
    return static_cast<int>(vertices.length() / 3);
}

class PolyEvaluateCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(
            args, {{"v", "vertex", 0}, {"f", "face", 0}, {"e", "edge", 0}, {"t", "triangle", 0}});
        if (!status)
            return status;
        // "-e" reads as edit mode to the argument parser; here it asks for the edges.
        const bool edges = parsed.isEdit() || parsed.isSet("e");
        // Exactly one kind must be asked for; for example, -v -f sums to 2 and is refused.
        const int asked =
            int(parsed.isSet("v")) + int(parsed.isSet("f")) + int(edges) + int(parsed.isSet("t"));
        if (asked != 1)
            return invalid("polyEvaluate needs one of -v, -f, -e or -t");
        if (parsed.objectCount() != 1)
            return invalid("polyEvaluate takes one mesh");
        MObject node;
        // The name must resolve to one existing node before any mesh check.
        if (!(status = findNode(parsed.objectString(0), node)))
            return status;
        // Either the transform or the mesh shape itself resolves to the shape; anything else gives
        // null.
        const MObject shape = host_detail::meshShapeOf(node);
        if (shape.isNull())
            return invalid(std::string(parsed.objectString(0).asChar()) + " is not a mesh");
        const MFnMesh mesh(shape);
        int count = 0;
        // asked == 1 guarantees that only one branch applies, so the order of these tests does not
        // matter.
        if (parsed.isSet("v"))
            count = mesh.numVertices(&status);
        else if (parsed.isSet("f"))
            count = mesh.numPolygons(&status);
        else if (edges)
            count = mesh.numEdges(&status);
        else
            count = triangleCount(mesh, status);
        // One check covers the status of whichever count ran.
        if (!status)
            return status;
        setResult(count);
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("polyEvaluate", []() -> void* {
    return new PolyEvaluateCommand;
});

} // namespace

} // namespace host_builtins
