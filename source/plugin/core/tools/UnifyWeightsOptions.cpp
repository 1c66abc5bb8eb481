/*
 * Fills the options from the tool's object; an out-of-range "overallEffect" stops the read before
 * "singleClusterMode" is looked at.
 */
#include "core/tools/UnifyWeightsOptions.h"

#include "core/tools/ToolArguments.h"

MStatus UnifyWeightsOptions::read(const rapidjson::Value& document) {
    const MStatus status =
        ToolArguments::readUnitInterval(document, "overallEffect", overallEffect);
    if (!status)
        return status;
    ToolArguments::readValue(document, "singleClusterMode", singleClusterMode);
    return MS::kSuccess;
}
