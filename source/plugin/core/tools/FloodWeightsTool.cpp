#include "core/tools/FloodWeightsTool.h"

#include "core/SkinLayer.h"
#include "core/paintcontext/brushHandler.h"
#include "core/tools/FloodWeightsOptions.h"
#include "core/tools/ToolArguments.h"

MStatus FloodWeightsTool::doIt(const rapidjson::Document& document) {
    MStatus status = requireManager(document);
    if (!status)
        return status;
    status = requireLayer(document);
    if (!status)
        return status;
    FloodWeightsOptions options;
    status = options.read(document);
    if (!status)
        return status;
    // A group's influence and dual-quaternion weights come from its layers: the next mix would
    // undo the flood. Its mask is its own.
    if (!layer->getChildren().empty() && options.target != PAINT_TARGET_MASK)
        return ToolArguments::invalid(
            "\"influence\": a group's weights are the mix of its layers; only its mask floods");
    initSelectionWeight();
    floodPaint(*layer, options.target, options.settings, change);
    return MS::kSuccess;
}
