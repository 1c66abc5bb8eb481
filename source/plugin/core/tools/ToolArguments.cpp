#include "core/tools/ToolArguments.h"

namespace ToolArguments {

const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

MStatus requireInfluences(const rapidjson::Value& document, std::vector<unsigned int>& out) {
    return asArray<unsigned int>(
        findMember(document, "influences"), [](unsigned int value) { return value; }, out);
}

void asInfluencesMapping(const std::vector<unsigned int>& list, Transfer::InfluencesMapping& out) {
    out.clear();
    for (std::size_t i = 0; i + 1 < list.size(); i += 2)
        out.add(list[i], list[i + 1]);
}

bool readValue(const rapidjson::Value& object, const char* key, double& out) {
    const rapidjson::Value* value = findMember(object, key);
    if (value == nullptr || !value->IsDouble())
        return false;
    out = value->GetDouble();
    return true;
}

bool readValue(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* value = findMember(object, key);
    if (value == nullptr || !value->IsBool())
        return false;
    out = value->GetBool();
    return true;
}

} // namespace ToolArguments
