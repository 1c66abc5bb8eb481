// The influence mapping and the two forms it arrives in from outside.

#include "core/transfer/InfluencesMappingText.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pair = Transfer::InfluencesMapping::Pair;
using Pairs = std::vector<Pair>;

// Pairs are kept in the order added, duplicates included, and forEach visits them in that order.
// copyFrom replaces the destination's pairs rather than appending to them.
TEST(InfluencesMapping, KeepsPairsInOrderWithDuplicates) {
    Transfer::InfluencesMapping mapping;
    EXPECT_FALSE(mapping.isInitialized());
    mapping.add(3, 1);
    mapping.add(2, 1);
    mapping.add(3, 1);
    EXPECT_TRUE(mapping.isInitialized());
    Pairs visited;
    mapping.forEach([&](unsigned int a, unsigned int b) { visited.push_back({a, b}); });
    EXPECT_EQ(visited, (Pairs{{3, 1}, {2, 1}, {3, 1}}));

    Transfer::InfluencesMapping copy;
    copy.add(9, 9);
    copy.copyFrom(mapping);
    EXPECT_EQ(copy.getPairs(), mapping.getPairs());
}

// The text is split on commas, spaces are trimmed, and consecutive numbers form pairs. A trailing
// odd number is dropped and empty text is accepted. Each success replaces the pre-added 9,9 pair,
// and 1048576 is the largest index taken.
TEST(InfluencesMappingText, CommaSeparatedNumbersAreTakenInPairs) {
    struct Case {
        const char* text;
        Pairs expected;
    };
    const std::vector<Case> cases = {
        {"0,3,3,0,5,5", {{0, 3}, {3, 0}, {5, 5}}},
        {"1,2,3", {{1, 2}}},
        {"7", {}},
        {"", {}},
        {" 4, 5 ", {{4, 5}}},
        {"1048576,0", {{1048576, 0}}},
    };
    for (const Case& c : cases) {
        Transfer::InfluencesMapping mapping;
        mapping.add(9, 9);
        EXPECT_TRUE(Transfer::influencesMappingFromText(c.text, mapping)) << c.text;
        EXPECT_EQ(mapping.getPairs(), c.expected) << c.text;
    }
}

// Any piece that is not a non-negative integer within the bound (1048577 here) fails the whole
// parse and leaves the earlier pairs untouched.
TEST(InfluencesMappingText, PiecesThatAreNoInfluenceIndexAreRefused) {
    for (const char* text : {"1,x", "1,-2", "0.5,1", "2x,1", "1048577,0", "99999999999,1"}) {
        Transfer::InfluencesMapping mapping;
        mapping.add(9, 8);
        EXPECT_FALSE(Transfer::influencesMappingFromText(text, mapping)) << text;
        EXPECT_EQ(mapping.getPairs(), (Pairs{{9, 8}})) << text;
    }
}

// Arrays are paired like the text form. A value that is not an array, or any element that is not
// an unsigned integer within the bound, fails and keeps the 9,8 pair.
TEST(InfluencesMappingJson, ArraysOfUnsignedNumbersAreTakenInPairs) {
    struct Case {
        const char* json;
        bool accepted;
        Pairs expected;
    };
    const std::vector<Case> cases = {
        {"[0, 3, 3, 0, 5, 5]", true, {{0, 3}, {3, 0}, {5, 5}}},
        {"[1, 2, 3]", true, {{1, 2}}},
        {"[]", true, {}},
        {"[1, -2]", false, {{9, 8}}},
        {"[1, \"2\"]", false, {{9, 8}}},
        {"[1, 2.5]", false, {{9, 8}}},
        {"[1, 2000000]", false, {{9, 8}}},
        {"{\"a\": 1}", false, {{9, 8}}},
        {"3", false, {{9, 8}}},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        document.Parse(c.json);
        ASSERT_FALSE(document.HasParseError()) << c.json;
        Transfer::InfluencesMapping mapping;
        mapping.add(9, 8);
        EXPECT_EQ(Transfer::influencesMappingFromJson(document, mapping), c.accepted) << c.json;
        EXPECT_EQ(mapping.getPairs(), c.expected) << c.json;
    }
}

} // namespace
