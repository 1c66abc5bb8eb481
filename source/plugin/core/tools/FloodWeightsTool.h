#pragma once

// "floodWeights": one flood of a paint mode over the selection of one layer, as one stamp of
// the brush weighted by the soft selection.

#include "core/tools/SingleChangeTool.h"

class FloodWeightsTool : public SingleChangeTool {
public:
    MStatus doIt(const rapidjson::Document& document) override;
};
