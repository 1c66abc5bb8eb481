/*
 * Creates a joint through a modifier: the requested world position is turned into the parent's
 * space so the joint's translate lands it there, the translate channels are queued, and the
 * modifier runs, undoing itself on failure.
 */
#include "createJoint.h"

#include "../nodes/TransformNode.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MPlug.h>

namespace host_detail {

MStatus createJoint(MDagModifier& modifier, const CreateJointOptions& options, MObject& joint) {
    if (!options.parent.isNull() && !options.parent.hasFn(MFn::kTransform))
        return MStatus(MS::kInvalidParameter, "a joint's parent must be a joint or transform");
    // Without a parent the world position is used as the translate directly.
    MPoint local = options.position;
    if (!options.parent.isNull()) {
        MDagPath parentPath;
        MStatus status = MDagPath::getAPathTo(options.parent, parentPath);
        if (!status)
            return status;
        // Example: a parent at world (2, 0, 0) with no rotation or scale and a target of (5, 1, 0)
        // gives translate (3, 1, 0).
        local = options.position * parentPath.inclusiveMatrixInverse();
    }
    MStatus status;
    joint = modifier.createNode("joint", options.parent, &status);
    if (!status)
        return status;
    modifier.renameNode(joint, options.name.c_str());
    const MObject* axes[3] = {&TransformAttributes::translateX, &TransformAttributes::translateY,
                              &TransformAttributes::translateZ};
    const double values[3] = {local.x, local.y, local.z};
    for (unsigned int i = 0; i < 3; ++i)
        modifier.newPlugValueDouble(MPlug(joint, *axes[i]), values[i]);
    status = modifier.doIt();
    if (!status)
        modifier.undoIt();
    return status;
}

} // namespace host_detail
