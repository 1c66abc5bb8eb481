/*
 * Both readers check every number into a temporary list before the mapping is touched, so a
 * refused input leaves the mapping exactly as it was. Only after the whole input passes does the
 * shared pairing helper clear the mapping and refill it.
 */
#include "core/transfer/InfluencesMappingText.h"

#include <maya/MStringArray.h>

#include <vector>

namespace Transfer {

namespace {

void replaceWithPairs(const std::vector<unsigned int>& numbers, InfluencesMapping& mapping) {
    mapping.clear();
    // i + 1 < size stops before a lone last number. For example, five numbers give the pairs
    // (n0,n1) and (n2,n3), and n4 is dropped.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        mapping.add(numbers[i], numbers[i + 1]);
}

} // namespace

bool influencesMappingFromText(const MString& text, InfluencesMapping& mapping) {
    MStringArray pieces;
    if (!text.split(',', pieces))
        return false;
    std::vector<unsigned int> numbers;
    numbers.reserve(pieces.length());
    for (unsigned int i = 0; i < pieces.length(); ++i) {
        // isInt first: asInt alone reads "x" as 0 and "2x" as 2, which would map influences
        // nobody named.
        if (!pieces[i].isInt())
            return false;
        const int value = pieces[i].asInt();
        if (value < 0 || static_cast<unsigned int>(value) > MAX_MAPPED_LOGICAL_INFLUENCE)
            return false;
        numbers.push_back(static_cast<unsigned int>(value));
    }
    replaceWithPairs(numbers, mapping);
    return true;
}

bool influencesMappingFromJson(const rapidjson::Value& value, InfluencesMapping& mapping) {
    if (!value.IsArray())
        return false;
    std::vector<unsigned int> numbers;
    numbers.reserve(value.Size());
    for (const rapidjson::Value& item : value.GetArray()) {
        // IsUint is false for negative numbers, fractional numbers and values wider than 32 bits,
        // so GetUint is read only after that check.
        if (!item.IsUint() || item.GetUint() > MAX_MAPPED_LOGICAL_INFLUENCE)
            return false;
        numbers.push_back(item.GetUint());
    }
    replaceWithPairs(numbers, mapping);
    return true;
}

} // namespace Transfer
