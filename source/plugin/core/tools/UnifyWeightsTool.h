#pragma once

// "unifyWeights": unify the weights of the selected patches of one layer.

#include "core/tools/SingleChangeTool.h"

class UnifyWeightsTool : public SingleChangeTool {
public:
    MStatus doIt(const rapidjson::Document& document) override;
};
