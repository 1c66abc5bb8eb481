/*
 * Reads a flood's arguments from a JSON object one member at a time. Each failure is an
 * invalid-parameter status that names the member that is missing or has the wrong type. Helpers
 * read each kind of member: unsigned integers, booleans, and the paint target, which accepts null,
 * a name, an integer or an integer's decimal text. Each later read runs only while the status is
 * still a success, so the first failure's message is the one returned.
 */
#include "core/tools/FloodWeightsOptions.h"

#include "core/SkinLayer.h"
#include "core/tools/ToolArguments.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Wraps the key in double quotes, so messages name the member as it is written in the JSON.
std::string named(const char* key) {
    return "\"" + std::string(key) + "\"";
}

MStatus readUnsigned(const rapidjson::Value& document, const char* key, std::uint32_t& out) {
    const rapidjson::Value* value = ToolArguments::findMember(document, key);
    if (value == nullptr || !value->IsUint())
        return ToolArguments::invalid(named(key) + " must be an integer from 0");
    out = value->GetUint();
    return MS::kSuccess;
}

MStatus readBool(const rapidjson::Value& document, const char* key, bool& out) {
    const rapidjson::Value* value = ToolArguments::findMember(document, key);
    if (value == nullptr || !value->IsBool())
        return ToolArguments::invalid(named(key) + " must be true or false");
    out = value->GetBool();
    return MS::kSuccess;
}

// An influence index, or one of the named targets' own (negative) values.
bool isTarget(std::int64_t value) {
    // The bounds are PAINT_TARGET_DQ and the largest int32, so any value accepted here survives
    // the narrowing casts in readTarget.
    return value >= PAINT_TARGET_DQ && value <= INT32_MAX;
}

MStatus readTarget(const rapidjson::Value& document, std::int32_t& out) {
    const char* key = "influence";
    const rapidjson::Value* value = ToolArguments::findMember(document, key);
    // Built before any check, so every rejection below returns the same message.
    const MStatus refused = ToolArguments::invalid(
        named(key) + " must be null, \"mask\", \"dq\" or an influence index");
    if (value == nullptr)
        return refused;
    if (value->IsNull()) {
        out = PAINT_TARGET_UNDEFINED;
        return MS::kSuccess;
    }
    // An integer above the int64 range fails IsInt64, then fails IsString, and is refused.
    if (value->IsInt64()) {
        if (!isTarget(value->GetInt64()))
            return refused;
        out = static_cast<std::int32_t>(value->GetInt64());
        return MS::kSuccess;
    }
    if (!value->IsString())
        return refused;
    const std::string text(value->GetString(), value->GetStringLength());
    if (text == PaintTargetNames::MASK) {
        out = PAINT_TARGET_MASK;
        return MS::kSuccess;
    }
    if (text == PaintTargetNames::DQ) {
        out = PAINT_TARGET_DQ;
        return MS::kSuccess;
    }
    // from_chars stops at the first character that is not part of the number, so parsed.ptr must
    // reach the end. For example, "12a" parses as 12 but is refused, and a leading '+' or space is
    // never accepted.
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, number);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || !isTarget(number))
        return refused;
    out = static_cast<std::int32_t>(number);
    return MS::kSuccess;
}

} // namespace

MStatus FloodWeightsOptions::read(const rapidjson::Value& document) {
    const rapidjson::Value* mode = ToolArguments::findMember(document, "mode");
    if (mode == nullptr || !mode->IsInt() || mode->GetInt() < PAINT_MODE_REPLACE ||
        mode->GetInt() > PAINT_MODE_SHARPEN)
        return ToolArguments::invalid(named("mode") + " must be a paint mode from 1 to 5");
    // Reset to defaults before filling, so nothing from an earlier read survives, including
    // opacity.
    settings = PaintModeSettings();
    settings.mode = mode->GetInt();

    const rapidjson::Value* intensity = ToolArguments::findMember(document, "intensity");
    if (intensity == nullptr || !intensity->IsNumber())
        return ToolArguments::invalid(named("intensity") + " must be a number");
    // Kept in single precision, where a larger number would become infinite.
    if (std::fabs(intensity->GetDouble()) > std::numeric_limits<float>::max())
        return ToolArguments::invalid(named("intensity") +
                                      " must be within the single-precision range (3.4e38)");
    settings.intensity = static_cast<float>(intensity->GetDouble());

    // The iterations value is range-checked only after it reads successfully. A value above
    // MAX_BRUSH_ITERATIONS is refused in the same way as a type error.
    MStatus status = readUnsigned(document, "iterations", settings.iterations);
    if (status && settings.iterations > MAX_BRUSH_ITERATIONS)
        status = ToolArguments::invalid(named("iterations") + " must be at most " +
                                        std::to_string(MAX_BRUSH_ITERATIONS));
    if (status)
        status = readUnsigned(document, "influencesLimit", settings.influencesLimit);
    if (status)
        status = readBool(document, "mirror", settings.mirror);
    if (status)
        status = readBool(document, "distributeRemovedWeight", settings.redistributeRemovedWeight);
    if (status)
        status = readBool(document, "fixedInfluencesPerVertex", settings.fixedInfluencesPerVertex);
    if (status)
        status = readTarget(document, target);
    return status;
}
