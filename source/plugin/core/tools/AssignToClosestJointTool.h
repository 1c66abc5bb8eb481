#pragma once

// "closestJoint": assign to closest joint on one layer, choosing among "influences".

#include "core/tools/SingleChangeTool.h"

class AssignToClosestJointTool : public SingleChangeTool {
public:
    MStatus doIt(const rapidjson::Document& document) override;
};
