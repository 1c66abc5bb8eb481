/*
 * Runs "unifyWeights" in a fixed order: the manager, a layer that may take weights, then the
 * options. Each failure returns at once, and the selection is read only after all three are
 * accepted.
 */
#include "core/tools/UnifyWeightsTool.h"

#include "core/tools/UnifyWeightsOptions.h"
#include "core/tools/unifyWeights.h"

MStatus UnifyWeightsTool::doIt(const rapidjson::Document& document) {
    MStatus status = requireManager(document);
    if (!status)
        return status;
    status = requireWeightsLayer(document);
    if (!status)
        return status;
    UnifyWeightsOptions options;
    status = options.read(document);
    if (!status)
        return status;
    initSelectionWeight();
    return unifyWeights(*layer, change, selectionWeight, options);
}
