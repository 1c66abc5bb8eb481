#include "core/tools/UnifyWeightsTool.h"

#include "core/tools/UnifyWeightsOptions.h"
#include "core/tools/unifyWeights.h"

MStatus UnifyWeightsTool::doIt(const rapidjson::Document& document) {
    MStatus status = requireManager(document);
    if (!status)
        return status;
    status = requireLayer(document);
    if (!status)
        return status;
    UnifyWeightsOptions options;
    options.read(document);
    initSelectionWeight();
    return unifyWeights(*layer, change, selectionWeight, options);
}
