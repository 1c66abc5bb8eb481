/*
 * Turns layers and influence lists into JSON strings through one compact writer, and reads a layer
 * object back into a layer. Lookup helpers accept a member only with the expected JSON type, so
 * missing or mistyped values fall back to defaults or are skipped. Weights are read by turning
 * each member name into a logical index, mapping it to a column, writing that column down the
 * rows, then capping every row at 1. unserializeLayer wraps the whole read in one FlushUpdates
 * scope.
 */
#include "core/JsonSerialization.h"

#include "core/FlushUpdates.h"
#include "core/normalization.h"
#include "core/vertexrange.h"

#include <algorithm>

namespace JsonSerialization {

MString listLayers(const SkinLayerManager& manager, SerializationFlags flags) {
    return serializeAs([&](CompactWriter& writer) {
        writer.StartArray();
        // Without a root the result is an empty array; the root itself is never listed, only its
        // descendants.
        if (manager.getRootLayer() != nullptr)
            listLayersRecursive(writer, *manager.getRootLayer(), flags);
        writer.EndArray();
    });
}

MString serialize(const SkinLayer& layer, SerializationFlags flags) {
    return serializeAs([&](CompactWriter& writer) { serializeLayer(writer, layer, flags); });
}

MString serialize(const std::vector<SkinClusterInfo::Influence>& influences) {
    return serializeAs([&](CompactWriter& writer) { serializeInfluences(writer, influences); });
}

// ---- reading

namespace {

const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key) {
    // A non-object has no members, so every getDefault on it returns the default.
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

float unitInterval(double value) {
    // Values outside [0, 1] are clamped to the nearest bound.
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// Writes the array's numbers down one column, from vertex 0 on.
void readColumn(const rapidjson::Value& values, float* column, unsigned int stride,
                unsigned int vertexCount) {
    // Elements beyond the vertex count are ignored, and a short array leaves the remaining
    // vertices untouched.
    const unsigned int count = std::min(values.Size(), vertexCount);
    for (unsigned int v = 0; v < count; ++v) {
        const rapidjson::Value& element = values[v];
        if (element.IsNumber())
            column[static_cast<std::size_t>(v) * stride] = unitInterval(element.GetDouble());
    }
}

unsigned int countWeightColumns(const rapidjson::Value& value) {
    unsigned int count = 0;
    // Counts array members only, including ones later skipped for an out-of-range name, so the
    // reservation can exceed the columns used; reserving only grows.
    for (const auto& member : value.GetObject())
        count += member.value.IsArray() ? 1 : 0;
    return count;
}

void readEffects(const rapidjson::Value& value, LayerEffects& effects) {
    if (!value.IsObject())
        return;
    // Starting from the current options makes a missing flag keep its present value.
    Transfer::MirrorOptions options = effects.getMirrorOptions();
    options.mirrorMask = getDefault(value, "mirrorMask", options.mirrorMask);
    options.mirrorWeights = getDefault(value, "mirrorWeights", options.mirrorWeights);
    options.mirrorDq = getDefault(value, "mirrorDq", options.mirrorDq);
    effects.setMirrorOptions(options);
}

} // namespace

int getDefault(const rapidjson::Value& object, const char* key, int defaultValue) {
    const rapidjson::Value* value = findMember(object, key);
    // A number with a fraction, or one beyond 32 bits, is not an int and yields the default.
    return value != nullptr && value->IsInt() ? value->GetInt() : defaultValue;
}

bool getDefault(const rapidjson::Value& object, const char* key, bool defaultValue) {
    const rapidjson::Value* value = findMember(object, key);
    return value != nullptr && value->IsBool() ? value->GetBool() : defaultValue;
}

double getDefault(const rapidjson::Value& object, const char* key, double defaultValue) {
    const rapidjson::Value* value = findMember(object, key);
    return value != nullptr && value->IsDouble() ? value->GetDouble() : defaultValue;
}

std::string getDefault(const rapidjson::Value& object, const char* key,
                       const std::string& defaultValue) {
    const rapidjson::Value* value = findMember(object, key);
    if (value == nullptr || !value->IsString())
        return defaultValue;
    return std::string(value->GetString(), value->GetStringLength());
}

std::string getDefault(const rapidjson::Value& object, const char* key, const char* defaultValue) {
    return getDefault(object, key, std::string(defaultValue));
}

unsigned int logicalIndexOfName(const char* name, std::size_t length) {
    unsigned long long index = 0;
    // Reading stops at the first non-digit: "12a" gives 12 and "a" gives 0.
    for (std::size_t i = 0; i < length && name[i] >= '0' && name[i] <= '9'; ++i) {
        index = index * 10 + static_cast<unsigned int>(name[i] - '0');
        // Leaving as soon as the bound is passed keeps a long digit string from overflowing the
        // accumulator; "2000000" returns the bound plus one, which the caller skips.
        if (index > MAX_LOGICAL_INFLUENCE)
            return MAX_LOGICAL_INFLUENCE + 1;
    }
    return static_cast<unsigned int>(index);
}

void unserializeWeightsMap(const rapidjson::Value& value, InfluenceWeightsMap& map,
                           unsigned int vertexCount) {
    if (!value.IsObject())
        return;
    // setNumVerts asserts that an existing array already has this row count.
    map.setNumVerts(vertexCount);
    // A map without rows has no cells to write.
    if (vertexCount == 0)
        return;
    // Kept contents: vertices the text gives no value keep the weights they had.
    map.reserveInfluenceMappingMemory(countWeightColumns(value), true);
    for (const auto& member : value.GetObject()) {
        const unsigned int logical =
            logicalIndexOfName(member.name.GetString(), member.name.GetStringLength());
        if (!member.value.IsArray() || logical > MAX_LOGICAL_INFLUENCE)
            continue;
        // Duplicate logical names map to the same column, so a later member overwrites the earlier
        // one's values.
        const unsigned int physical = map.addInfluenceMapping(logical);
        // The stride is read after adding the mapping, since adding may have widened the array.
        readColumn(member.value, map.getVertWeights(0, physical), map.getNumInfluences(),
                   vertexCount);
    }
    // An object with no usable column leaves a map without rows.
    if (!map.isInitialized())
        return;
    // The mixer relies on no row summing above 1; a text may say anything.
    for (unsigned int v = 0; v < vertexCount; ++v)
        Normalization::capWeightsToMaxValue(map, v, 1.0f);
}

void unserializeMayaArray(const rapidjson::Value& value, MDoubleArray& out) {
    out.clear();
    if (!value.IsArray())
        return;
    out.setLength(value.Size());
    double* target = out.begin();
    for (const rapidjson::Value& element : value.GetArray())
        *target++ = element.IsNumber() ? element.GetDouble() : 0.0;
}

void unserializeMayaArray(const rapidjson::Value& value, MIntArray& out) {
    out.clear();
    if (!value.IsArray())
        return;
    out.setLength(value.Size());
    int* target = out.begin();
    // An element such as 1.5 is not an int and reads as 0.
    for (const rapidjson::Value& element : value.GetArray())
        *target++ = element.IsInt() ? element.GetInt() : 0;
}

void unserializeLayer(const rapidjson::Value& value, SkinLayer& layer) {
    SkinLayerManager& manager = layer.getManager();
    // One mix for everything read.
    FlushUpdates scope(manager);

    // A null parentId, which the writer emits for top-level layers, is no int and reads as 0.
    layer.setParent(manager.getLayerByID(getDefault(value, "parentId", 0)), 0);
    layer.setName(getDefault(value, "name", ""));
    layer.setEnabled(getDefault(value, "enabled", true));
    // Opacity must be a JSON double: a bare integer such as 0 is not one and gives the default
    // 1.0.
    layer.setOpacity(unitInterval(getDefault(value, "opacity", 1.0)));

    // Any "influences" member counts as read, so even a non-object marks the whole layer changed
    // although unserializeWeightsMap ignores it.
    const bool weightsRead = handleValue(value, "influences", [&](const rapidjson::Value& weights) {
        unserializeWeightsMap(weights, layer.influenceWeightList, manager.getMeshVertCount());
    });
    if (weightsRead)
        layer.wholeLayerChanged(VertexRange::CHANGE_ALL);

    handleValue(value, "effects",
                [&](const rapidjson::Value& effects) { readEffects(effects, layer.getEffects()); });
}

} // namespace JsonSerialization
