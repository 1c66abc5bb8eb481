#pragma once

// Reading the members of a tool's JSON object. The text comes from scripts, so every read checks
// the member's type first: a value of the wrong type is refused (or, for optional settings,
// ignored), never read through.

#include "core/transfer/InfluencesMapping.h"

#include <maya/MStatus.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace ToolArguments {

// The invalid-parameter status carrying text, which names the member that was wrong.
MStatus invalid(const std::string& text);

// The member, or null when the object lacks it (or is no object at all).
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key);

// Each element of the array read as an unsigned integer and passed through convert, in order.
// Anything but an array of unsigned integers is an invalid parameter.
template <typename T, typename Convert>
MStatus asArray(const rapidjson::Value* value, Convert convert, std::vector<T>& out) {
    out.clear();
    if (value == nullptr || !value->IsArray())
        return MS::kInvalidParameter;
    out.reserve(value->Size());
    for (const rapidjson::Value& element : value->GetArray()) {
        if (!element.IsUint())
            return MS::kInvalidParameter;
        out.push_back(convert(element.GetUint()));
    }
    return MS::kSuccess;
}

// "influences": the logical influence indices to choose from, in order.
MStatus requireInfluences(const rapidjson::Value& document, std::vector<unsigned int>& out);

// Consecutive pairs (source, destination); an unpaired last number is ignored.
void asInfluencesMapping(const std::vector<unsigned int>& list, Transfer::InfluencesMapping& out);

// Optional settings: the value is replaced only when the member is there with exactly that
// type (a double only when the number was written as one: 0 is no double, 0.0 is).
bool readValue(const rapidjson::Value& object, const char* key, double& out);
bool readValue(const rapidjson::Value& object, const char* key, bool& out);

// readValue for a setting that only means something from 0 to 1: a number outside, written in
// any form, is refused (an integer inside is ignored, as readValue ignores it).
MStatus readUnitInterval(const rapidjson::Value& object, const char* key, double& out);

} // namespace ToolArguments
