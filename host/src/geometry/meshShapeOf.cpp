/*
 * Resolves a mesh or transform object to the mesh shape a command acts on.
 */
#include "meshShapeOf.h"

#include <maya/MFnDagNode.h>

namespace host_detail {

MObject meshShapeOf(const MObject& node) {
    if (node.hasFn(MFn::kMesh))
        return node;
    if (!node.hasFn(MFn::kTransform))
        return MObject();
    MFnDagNode transform(node);
    // Children are tried in order, and intermediate meshes are skipped. A transform whose only
    // meshes are intermediate gives the null object.
    for (unsigned int i = 0; i < transform.childCount(); ++i) {
        const MObject child = transform.child(i);
        if (child.hasFn(MFn::kMesh) && !MFnDagNode(child).isIntermediateObject())
            return child;
    }
    return MObject();
}

} // namespace host_detail
