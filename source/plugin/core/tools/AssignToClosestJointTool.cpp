/*
 * Handles the closest-joint command. It requires a manager, a weights layer and an influence list,
 * returns the first failure, then sets the selection weights and assigns.
 */
#include "core/tools/AssignToClosestJointTool.h"

#include "core/tools/ToolArguments.h"
#include "core/tools/assignToClosestJoint.h"

#include <vector>

MStatus AssignToClosestJointTool::doIt(const rapidjson::Document& document) {
    MStatus status = requireManager(document);
    if (!status)
        return status;
    status = requireWeightsLayer(document);
    if (!status)
        return status;
    std::vector<unsigned int> influences;
    status = ToolArguments::requireInfluences(document, influences);
    if (!status)
        return status;
    initSelectionWeight();
    return assignToClosestJoint(*layer, change, influences, selectionWeight);
}
