#pragma once

// The JSON texts the script side learns layers and influences from, and the reading of a layer
// object back into a layer. Command results use a compact writer into a string; the layer file
// uses a pretty writer into a file stream, so the writing functions are templates over the
// writer and both produce the same objects.
//
// Reading is lenient: a missing or wrongly typed member falls back to its default, because the
// texts come from scripts and files that the plug-in does not control.

#include "core/InfluenceWeightsMap.h"
#include "core/SkinClusterInfo.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MString.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace JsonSerialization {

// Bit set choosing optional parts of a layer object.
using SerializationFlags = int;
constexpr SerializationFlags SERIALIZE_DEFAULT = 0;
// The layer's influence weights, as "influences".
constexpr SerializationFlags SERIALIZE_INFLUENCE_WEIGHTS = 1;

// Compact writer settings of command results.
constexpr std::size_t RESULT_BUFFER_CAPACITY = 256;
constexpr std::size_t RESULT_NESTING_DEPTH = 32;

using CompactWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// ---- writing

// A NaN or infinity would make the writer refuse the value and leave a dangling separator, so
// the text would no longer parse; no valid weight or opacity is ever one, so 0 stands in.
template <typename Writer>
void writeNumber(Writer& writer, double value) {
    writer.Double(std::isfinite(value) ? value : 0.0);
}

template <typename Writer>
void writeKey(Writer& writer, const char* key) {
    writer.Key(key);
}

// One member per mapped column, in column order, named by the logical influence index; each
// holds that influence's weight at every vertex.
template <typename Writer>
void serializeWeightsMap(Writer& writer, const InfluenceWeightsMap& map) {
    writer.StartObject();
    const unsigned int columns = map.getNumMappedInfluences();
    const unsigned int stride = map.getNumInfluences();
    const unsigned int rows = map.isInitialized() ? map.getNumVerts() : 0;
    const float* weights = map.getVertWeights();
    for (unsigned int c = 0; c < columns; ++c) {
        char name[16];
        const auto end = std::to_chars(name, name + sizeof(name), map.inflPhysicalToLogical[c]).ptr;
        writer.Key(name, static_cast<rapidjson::SizeType>(end - name), true);
        writer.StartArray();
        const float* cell = weights + c;
        for (unsigned int v = 0; v < rows; ++v, cell += stride)
            writeNumber(writer, static_cast<double>(*cell));
        writer.EndArray();
    }
    writer.EndObject();
}

template <typename Writer>
void writePaintTarget(Writer& writer, std::int32_t target) {
    if (target >= 0)
        writer.Int(target);
    else if (target == PAINT_TARGET_MASK)
        writer.String(PaintTargetNames::MASK);
    else if (target == PAINT_TARGET_DQ)
        writer.String(PaintTargetNames::DQ);
    else
        writer.Null();
}

template <typename Writer>
void writeEffects(Writer& writer, const LayerEffects& effects) {
    const Transfer::MirrorOptions& options = effects.getMirrorOptions();
    writer.StartObject();
    writeKey(writer, "mirrorMask");
    writer.Bool(options.mirrorMask);
    writeKey(writer, "mirrorWeights");
    writer.Bool(options.mirrorWeights);
    writeKey(writer, "mirrorDq");
    writer.Bool(options.mirrorDq);
    writer.EndObject();
}

// Weights written are the layer's own, not its mirrored result: reading the object back with
// its mirror effect flags then reproduces the layer.
template <typename Writer>
void serializeLayer(Writer& writer, const SkinLayer& layer, SerializationFlags flags) {
    const SkinLayer* parent = layer.getParent();
    writer.StartObject();
    writeKey(writer, "id");
    writer.Int(layer.getId());
    writeKey(writer, "name");
    writer.String(layer.getName().c_str(),
                  static_cast<rapidjson::SizeType>(layer.getName().size()));
    writeKey(writer, "enabled");
    writer.Bool(layer.isEnabled());
    writeKey(writer, "opacity");
    writeNumber(writer, static_cast<double>(layer.getOpacity()));
    writeKey(writer, "index");
    if (parent == nullptr)
        writer.Null();
    else
        writer.Int(layer.getIndex());
    writeKey(writer, "paintTarget");
    writePaintTarget(writer, layer.getCurrPaintTarget());
    writeKey(writer, "parentId");
    // Scripts never see the root: its children are top-level layers.
    if (parent == nullptr || parent->getId() == 0)
        writer.Null();
    else
        writer.Int(parent->getId());
    writeKey(writer, "children");
    writer.StartArray();
    for (const SkinLayer* child : layer.getChildren())
        writer.Int(child->getId());
    writer.EndArray();
    writeKey(writer, "effects");
    writeEffects(writer, layer.getEffects());
    if ((flags & SERIALIZE_INFLUENCE_WEIGHTS) != 0) {
        writeKey(writer, "influences");
        serializeWeightsMap(writer, layer.influenceWeightList);
    }
    writer.EndObject();
}

// The subtree below parent, depth first in pre-order, parent itself excluded. The caller opens
// and closes the array, so the file writer can add to an array of its own.
template <typename Writer>
void listLayersRecursive(Writer& writer, const SkinLayer& parent, SerializationFlags flags) {
    for (const SkinLayer* child : parent.getChildren()) {
        serializeLayer(writer, *child, flags);
        listLayersRecursive(writer, *child, flags);
    }
}

template <typename Writer>
void serializeInfluence(Writer& writer, const SkinClusterInfo::Influence& influence) {
    writer.StartObject();
    writeKey(writer, "pivot");
    writer.StartArray();
    writeNumber(writer, influence.pivot.x);
    writeNumber(writer, influence.pivot.y);
    writeNumber(writer, influence.pivot.z);
    writer.EndArray();
    if (influence.path.isValid()) {
        writeKey(writer, "path");
        const MString path = influence.path.fullPathName();
        writer.String(path.asChar(), path.length());
    } else {
        writeKey(writer, "name");
        writer.String(influence.name.asChar(), influence.name.length());
    }
    writeKey(writer, "index");
    writer.Uint(influence.logicalIndex);
    writeKey(writer, "labelText");
    writer.String(influence.labelText.asChar(), influence.labelText.length());
    writeKey(writer, "labelSide");
    writer.Int(influence.labelSide);
    writer.EndObject();
}

template <typename Writer>
void serializeInfluences(Writer& writer, const std::vector<SkinClusterInfo::Influence>& list) {
    writer.StartArray();
    for (const SkinClusterInfo::Influence& influence : list)
        serializeInfluence(writer, influence);
    writer.EndArray();
}

// Runs body(writer) on a compact writer and returns what it wrote.
template <typename Body>
MString serializeAs(Body&& body) {
    rapidjson::StringBuffer buffer(nullptr, RESULT_BUFFER_CAPACITY);
    CompactWriter writer(buffer, nullptr, RESULT_NESTING_DEPTH);
    body(writer);
    return MString(buffer.GetString(), static_cast<int>(buffer.GetSize()));
}

// Every layer below the root, as an array.
MString listLayers(const SkinLayerManager& manager, SerializationFlags flags);
// One layer object.
MString serialize(const SkinLayer& layer, SerializationFlags flags);
// The influence list.
MString serialize(const std::vector<SkinClusterInfo::Influence>& influences);

// ---- reading

// The member's value when the object has it with that exact JSON type, else the default. An
// int is a number stored as a 32-bit integer; a double is a number written with a fraction or
// an exponent, so the text 1 is no double.
int getDefault(const rapidjson::Value& object, const char* key, int defaultValue);
bool getDefault(const rapidjson::Value& object, const char* key, bool defaultValue);
double getDefault(const rapidjson::Value& object, const char* key, double defaultValue);
std::string getDefault(const rapidjson::Value& object, const char* key,
                       const std::string& defaultValue);
// Without this, a string literal default would pick the bool overload.
std::string getDefault(const rapidjson::Value& object, const char* key, const char* defaultValue);

// Runs action(member value) when the object has the member; answers whether it had.
template <typename Action>
bool handleValue(const rapidjson::Value& object, const char* key, Action&& action) {
    if (!object.IsObject())
        return false;
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return false;
    action(member->value);
    return true;
}

// Reads parent, name, enabled, opacity, weights and mirror effect flags of a layer object into
// a layer of a manager; "id", "index", "paintTarget" and "children" are not read. A parent id
// naming no layer detaches the layer; one naming the layer itself or a descendant throws the
// StatusException of SkinLayer::setParent. Opacity and weights are kept within [0, 1], as
// the mixer requires.
void unserializeLayer(const rapidjson::Value& value, SkinLayer& layer);

// Members "<logical index>": [weight per vertex, ...] into the map's columns. Values beyond the
// vertex count are ignored, vertices without a value keep theirs, and elements that are no
// number are skipped. Rows summing above 1 are scaled down to 1. Members that are no array, or
// whose name has a logical index beyond MAX_LOGICAL_INFLUENCE (it sizes a lookup table), are
// skipped.
void unserializeWeightsMap(const rapidjson::Value& value, InfluenceWeightsMap& map,
                           unsigned int vertexCount);

// Clears the array and appends every element of the JSON array in order; an element of another
// type reads as 0, so positions stay aligned. A value that is no array leaves the array empty.
void unserializeMayaArray(const rapidjson::Value& value, MDoubleArray& out);
void unserializeMayaArray(const rapidjson::Value& value, MIntArray& out);

// The logical index a weights member name stands for: its leading decimal digits, 0 when it
// has none; MAX_LOGICAL_INFLUENCE + 1 for anything larger than that bound.
unsigned int logicalIndexOfName(const char* name, std::size_t length);
constexpr unsigned int MAX_LOGICAL_INFLUENCE = 1u << 20;

} // namespace JsonSerialization
