/*
 * Returns false for an intermediate object, or when the shape or any ancestor has a visibility
 * plug that is off. Otherwise returns true.
 */
#include "isDrawable.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

namespace host_detail {

bool isDrawable(MDagPath path) {
    if (MFnDagNode(path).isIntermediateObject())
        return false;
    // The path is a copy, so popping does not change the caller's path. Nodes without a visibility
    // plug do not block drawing.
    while (path.length() > 0) {
        MStatus found;
        const MPlug visibility =
            MFnDependencyNode(path.node()).findPlug("visibility", false, &found);
        if (found && !visibility.asBool())
            return false;
        path.pop(1);
    }
    return true;
}

} // namespace host_detail
