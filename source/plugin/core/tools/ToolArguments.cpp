/*
 * Type-checked readers for the members of a tool's JSON object; each failure is an
 * invalid-parameter status, and where a helper builds the text it names the member.
 */
#include "core/tools/ToolArguments.h"

#include <maya/MString.h>

namespace ToolArguments {

MStatus invalid(const std::string& text) {
    return MStatus(MS::kInvalidParameter, MString(text.c_str()));
}

const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

MStatus requireInfluences(const rapidjson::Value& document, std::vector<unsigned int>& out) {
    const MStatus status = asArray<unsigned int>(
        findMember(document, "influences"), [](unsigned int value) { return value; }, out);
    if (!status)
        return invalid("\"influences\" must be an array of influence indices");
    return status;
}

void asInfluencesMapping(const std::vector<unsigned int>& list, Transfer::InfluencesMapping& out) {
    out.clear();
    // i + 1 < size keeps each pair inside the list: [3, 5, 7] adds only 3 → 5.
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

MStatus readUnitInterval(const rapidjson::Value& object, const char* key, double& out) {
    const rapidjson::Value* value = findMember(object, key);
    // A missing or non-numeric member counts as unset: out keeps its value and the read succeeds.
    if (value == nullptr || !value->IsNumber())
        return MS::kSuccess;
    const double number = value->GetDouble();
    // Written so that NaN fails too.
    if (!(number >= 0.0 && number <= 1.0))
        return invalid("\"" + std::string(key) + "\" must be a number from 0 to 1");
    // The range check accepted any number, but only a double is stored: 0.5 is taken, 1 passes the
    // check yet leaves out as it was, and 1.5 was refused above.
    readValue(object, key, out);
    return MS::kSuccess;
}

bool readValue(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* value = findMember(object, key);
    if (value == nullptr || !value->IsBool())
        return false;
    out = value->GetBool();
    return true;
}

} // namespace ToolArguments
