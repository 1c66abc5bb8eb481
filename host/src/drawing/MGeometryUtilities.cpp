/*
 * Answers a shape's display status from the scene's active selection. The status is active when
 * the selection holds the path's node or that node's parent transform, and dormant otherwise. A
 * path that names no node gets kNoStatus and an invalid-parameter status.
 */
#include <maya/MHWGeometryUtilities.h>

#include "../graph/Node.h"
#include "../graph/Scene.h"

#include <maya/MSelectionList.h>

namespace MHWRender {

MGeometryUtilities::DisplayStatus MGeometryUtilities::displayStatus(const MDagPath& path,
                                                                    MStatus* status) {
    MStatus found;
    const host_detail::Node* shape = host_detail::nodeOf(path.node(&found));
    if (!found || shape == nullptr) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "the path names no node");
        return kNoStatus;
    }
    if (status != nullptr)
        *status = MS::kSuccess;
    // The parent may be null; a null selected node is skipped below, so a null transform never
    // matches.
    const host_detail::Node* transform = shape->parent;
    const MSelectionList& selection = host_detail::Scene::instance().activeSelection;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject object;
        if (!selection.getDependNode(i, object))
            continue;
        const host_detail::Node* selected = host_detail::nodeOf(object);
        if (selected != nullptr && (selected == shape || selected == transform))
            return kActive;
    }
    return kDormant;
}

} // namespace MHWRender
