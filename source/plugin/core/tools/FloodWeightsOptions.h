#pragma once

// Arguments of one flood, read from the tool's JSON object: a paint-mode record (every setting
// not given keeps its default, opacity 1 included) and the paint target.

#include "core/paintcontext/PaintModeSettings.h"

#include <maya/MStatus.h>

#include <rapidjson/document.h>

#include <cstdint>

struct FloodWeightsOptions {
    PaintModeSettings settings;
    std::int32_t target = -1;

    // Every member is required with its type: "mode" (1 to 5), "intensity" (a number),
    // "iterations" and "influencesLimit" (integers from 0), "mirror", "distributeRemovedWeight",
    // "fixedInfluencesPerVertex" (booleans) and "influence" (null for no target, "mask", "dq",
    // or an influence index as an integer or its decimal text). A missing or mistyped member
    // is an invalid parameter naming it.
    MStatus read(const rapidjson::Value& document);
};
