#pragma once

// Settings of one unify run, read from the tool's JSON object.

#include <rapidjson/document.h>

struct UnifyWeightsOptions {
    // How far each vertex moves toward its cluster's distribution (times its selection weight).
    double overallEffect = 1.0;
    // All selected vertices form one cluster instead of one per connected patch.
    bool singleClusterMode = false;

    // Members missing or of another type keep the defaults; "overallEffect" counts only when
    // written as a double.
    void read(const rapidjson::Value& document);
};
