#include "core/tools/layerFileProblem.h"

#include "core/JsonSerialization.h"
#include "core/SkinLayer.h"
#include "core/transfer/usablePosition.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace ImportExport {

namespace {

const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

std::string missing(const char* what) {
    return std::string("it has no ") + what;
}

std::string checkPositions(const rapidjson::Value& positions) {
    for (const rapidjson::Value& element : positions.GetArray()) {
        if (!element.IsNumber())
            return "\"vertPositions\" holds a value that is no number";
        if (!Transfer::isUsableCoordinate(element.GetDouble()))
            return "\"vertPositions\" holds a coordinate beyond 1e15";
    }
    if (positions.Size() % 3 != 0)
        return "the number of \"vertPositions\" values is no multiple of 3";
    return {};
}

std::string checkTriangles(const rapidjson::Value& triangles, unsigned int vertexCount) {
    // A mesh without triangles has no surface to find closest points on: a transfer from it
    // would leave every vertex without weights.
    if (triangles.Empty())
        return "its mesh has no triangles";
    for (const rapidjson::Value& element : triangles.GetArray()) {
        if (!element.IsInt() || element.GetInt() < 0)
            return "\"triangles\" holds a value that is no vertex index";
        if (static_cast<unsigned int>(element.GetInt()) >= vertexCount)
            return "\"triangles\" names vertex " + std::to_string(element.GetInt()) +
                   ", but the mesh has " + std::to_string(vertexCount) + " vertices";
    }
    if (triangles.Size() % 3 != 0)
        return "the number of \"triangles\" values is no multiple of 3";
    return {};
}

std::string checkMesh(const rapidjson::Value& document) {
    const rapidjson::Value* mesh = member(document, "mesh");
    if (mesh == nullptr || !mesh->IsObject())
        return missing("\"mesh\" object");
    const rapidjson::Value* positions = member(*mesh, "vertPositions");
    if (positions == nullptr || !positions->IsArray())
        return missing("\"mesh\" / \"vertPositions\" array");
    const rapidjson::Value* triangles = member(*mesh, "triangles");
    if (triangles == nullptr || !triangles->IsArray())
        return missing("\"mesh\" / \"triangles\" array");
    std::string problem = checkPositions(*positions);
    if (problem.empty())
        problem = checkTriangles(*triangles, positions->Size() / 3);
    return problem;
}

bool depthWithin(const rapidjson::Value& value, int levels) {
    if (!value.IsArray() && !value.IsObject())
        return true;
    if (levels == 0)
        return false;
    if (value.IsArray())
        return std::all_of(value.Begin(), value.End(), [&](const rapidjson::Value& element) {
            return depthWithin(element, levels - 1);
        });
    return std::all_of(value.MemberBegin(), value.MemberEnd(),
                       [&](const auto& entry) { return depthWithin(entry.value, levels - 1); });
}

// Replays the manager's id assignment (a requested id below the next free one takes the next
// one; the root holds 0) and the tree it builds to find what would make the import fail
// halfway: a layer that names itself as its parent, ids running past the largest one, or
// layers nested deeper than a tree may be.
std::string checkLayers(const rapidjson::Value& layers) {
    std::int64_t nextId = 1;
    // Depths of the layers that join the tree; a layer whose parent is not among them (yet)
    // stays detached, and so do its children.
    std::unordered_map<std::int64_t, int> depths{{0, 0}};
    for (rapidjson::SizeType i = 0; i < layers.Size(); ++i) {
        const rapidjson::Value& element = layers[i];
        const rapidjson::Value* id = member(element, "id");
        if (id == nullptr || !id->IsInt())
            return "layer " + std::to_string(i) + " is no object with an integer \"id\"";
        const std::int64_t given = std::max<std::int64_t>(nextId, id->GetInt());
        if (given >= std::numeric_limits<std::int32_t>::max())
            return "layer " + std::to_string(i) + " has an id too large to give out";
        const int parentId = JsonSerialization::getDefault(element, "parentId", 0);
        if (parentId == given)
            return "layer " + std::to_string(i) + " names itself as its parent";
        const auto parent = depths.find(parentId);
        if (parent != depths.end()) {
            if (parent->second >= SkinLayer::MAX_DEPTH)
                return "layer " + std::to_string(i) + " is nested more than " +
                       std::to_string(SkinLayer::MAX_DEPTH) + " levels deep";
            depths[given] = parent->second + 1;
        }
        nextId = given + 1;
    }
    return {};
}

} // namespace

std::string describeLayerFileProblem(const rapidjson::Value& document) {
    if (!document.IsObject())
        return "it holds no JSON object";
    std::string problem = checkMesh(document);
    if (!problem.empty())
        return problem;
    const rapidjson::Value* influences = member(document, "influences");
    if (influences == nullptr || !influences->IsArray())
        return missing("\"influences\" array");
    if (!depthWithin(*influences, MAX_INFLUENCES_DEPTH))
        return "\"influences\" is nested too deeply";
    const rapidjson::Value* layers = member(document, "layers");
    if (layers == nullptr || !layers->IsArray())
        return missing("\"layers\" array");
    return checkLayers(*layers);
}

} // namespace ImportExport
