#include "core/tools/UnifyWeightsOptions.h"

#include "core/tools/ToolArguments.h"

void UnifyWeightsOptions::read(const rapidjson::Value& document) {
    ToolArguments::readValue(document, "overallEffect", overallEffect);
    ToolArguments::readValue(document, "singleClusterMode", singleClusterMode);
}
