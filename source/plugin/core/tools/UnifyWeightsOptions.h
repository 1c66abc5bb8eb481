#pragma once

// Settings of one unify run, read from the tool's JSON object.

#include <maya/MStatus.h>

#include <rapidjson/document.h>

struct UnifyWeightsOptions {
    // How far each vertex moves toward its cluster's distribution (times its selection weight).
    double overallEffect = 1.0;
    // All selected vertices form one cluster instead of one per connected patch.
    bool singleClusterMode = false;

    // Members missing or of another type keep the defaults; "overallEffect" counts only when
    // written as a double. An "overallEffect" outside [0, 1] is refused: beyond 1 the blend
    // overshoots the cluster's distribution and below 0 it moves away from it, both giving
    // rows above 1 or negative weights.
    MStatus read(const rapidjson::Value& document);
};
