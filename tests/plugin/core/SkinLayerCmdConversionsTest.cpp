/*
 * Tests the helpers that turn skin layer command text into values. They cover comma-separated
 * lists read into double and int arrays, and paint target names or numbers turned into target
 * codes. A fixture parses real argument lists against the command's own syntax, which checks the
 * vertex transfer mode and the influence mapping flags exactly as the command would read them.
 * Each table case gives an input, the values expected from it and whether every item was a number.
 */
#include "core/SkinLayerCmdConversions.h"

#include "core/SkinLayer.h"
#include "core/StatusException.h"
#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/VertexMappingMode.h"
#include "core/vdSkinLayerCmd.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using SkinLayerCmd::mStringToDoubleArray;
using SkinLayerCmd::mStringToIntArray;
using SkinLayerCmd::strToPaintTarget;

// Copies the array into a std::vector so gtest can compare it as a whole and print it item by item
// when a case fails.
std::vector<double> toVector(const MDoubleArray& values) {
    return std::vector<double>(values.begin(), values.end());
}

// One table row: the input text, the expected items in order (NaN where an item is not a number)
// and the expected return value, true only when every non-empty item parsed.
struct DoubleCase {
    const char* text;
    std::vector<double> values;
    bool allNumbers;
};

TEST(SkinLayerCmdConversions, DoubleListsReadEveryItem) {
    const double nan = std::nan("");
    const DoubleCase cases[] = {
        {"", {}, true},
        {"0.5", {0.5}, true},
        {"1,0.25,0", {1.0, 0.25, 0.0}, true},
        // The shortest text of a double reads back as exactly that double.
        {"0.1,1e-3,2.5E2", {0.1, 0.001, 250.0}, true},
        {" 0.5 , +1 ,\t-0.25", {0.5, 1.0, -0.25}, true},
        // Empty items are skipped, as the host's own split skips them.
        {"1,,2,", {1.0, 2.0}, true},
        {",", {}, true},
        {"1,x,2", {1.0, nan, 2.0}, false},
        {"0.5abc", {nan}, false},
        {"1 2", {nan}, false},
        {"+", {nan}, false},
    };
    for (const DoubleCase& c : cases) {
        // Starting from three items of 7.0 shows that the conversion replaces the array's content
        // rather than appending to it, so "" must end with an empty array.
        MDoubleArray values(3, 7.0);
        EXPECT_EQ(mStringToDoubleArray(MString(c.text), values), c.allNumbers) << c.text;
        const std::vector<double> got = toVector(values);
        ASSERT_EQ(got.size(), c.values.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // NaN never compares equal to itself, so items that failed to parse are checked with
            // isnan instead of EXPECT_EQ.
            if (std::isnan(c.values[i]))
                EXPECT_TRUE(std::isnan(got[i])) << c.text << " item " << i;
            else
                EXPECT_EQ(got[i], c.values[i]) << c.text << " item " << i;
        }
    }
}

// std::to_string prints six decimals, so item 9999 is 9999 % 100 / 100.0 = 0.99, written
// "0.990000". The final trailing comma leaves an empty item, which is skipped, so the count stays
// at 10000.
TEST(SkinLayerCmdConversions, ALongDoubleListKeepsOrderAndCount) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += std::to_string(i % 100 / 100.0) + ",";
    MDoubleArray values;
    ASSERT_TRUE(mStringToDoubleArray(MString(text.c_str()), values));
    ASSERT_EQ(values.length(), 10000u);
    EXPECT_DOUBLE_EQ(values[0], 0.0);
    EXPECT_DOUBLE_EQ(values[9999], 0.99);
}

TEST(SkinLayerCmdConversions, IntListsStoreIntegersAtTheirPosition) {
    MIntArray values;
    EXPECT_TRUE(mStringToIntArray("3, 4,-5", values));
    EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{3, 4, -5}));
    // An item that is not an integer still takes its slot, as 0: "a" at index 1 and "1.5" at index
    // 3 give {1, 0, 3, 0}, and the call returns false.
    EXPECT_FALSE(mStringToIntArray("1,a,3,1.5", values));
    EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{1, 0, 3, 0}));
    EXPECT_TRUE(mStringToIntArray("", values));
    EXPECT_EQ(values.length(), 0u);
    // Beyond the int range is no integer.
    EXPECT_FALSE(mStringToIntArray("99999999999", values));
}

// Names match exactly once surrounding spaces are trimmed, so "Mask" is undefined. The numbers 0
// and 12 come back as themselves, -2 and -3 select mask and dq, and any other negative number,
// mixed text, fraction, empty text or value beyond int gives PAINT_TARGET_UNDEFINED.
TEST(SkinLayerCmdConversions, PaintTargetTexts) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"mask", PAINT_TARGET_MASK},
        {"dq", PAINT_TARGET_DQ},
        {" mask ", PAINT_TARGET_MASK},
        {"0", 0},
        {"12", 12},
        {"-2", PAINT_TARGET_MASK},
        {"-3", PAINT_TARGET_DQ},
        {"-1", PAINT_TARGET_UNDEFINED},
        {"-4", PAINT_TARGET_UNDEFINED},
        {"Mask", PAINT_TARGET_UNDEFINED},
        {"3x", PAINT_TARGET_UNDEFINED},
        {"1.5", PAINT_TARGET_UNDEFINED},
        {"", PAINT_TARGET_UNDEFINED},
        {"99999999999", PAINT_TARGET_UNDEFINED},
    };
    for (const auto& [text, target] : cases)
        EXPECT_EQ(strToPaintTarget(MString(text)), target) << '"' << text << '"';
}

// The layers command's own syntax, reading one invocation.
class LayersArguments : public ::testing::Test {
protected:
    // Adds each word as one argument and parses the list with the command's own syntax creator.
    // The result is kept in a member so the returned reference stays valid until the next parse,
    // and a parse failure is reported with its status.
    const MArgDatabase& parse(std::initializer_list<const char*> words) {
        MArgList args;
        for (const char* word : words)
            args.addArg(MString(word));
        MStatus status;
        database = MArgDatabase(vdSkinLayerCmd::syntaxCreator(), args, &status);
        EXPECT_EQ(status, MS::kSuccess) << status;
        return database;
    }
    MArgDatabase database;
};

// Only the exact, case-sensitive names select uvSpace or vertexId. Any other text, including
// "VERTEXID" and the empty string, falls back to closestPoint, as does an invocation without -vtm
// at all (-cmm alone).
TEST_F(LayersArguments, VertexTransferModeTexts) {
    const std::pair<const char*, int> cases[] = {
        {"uvSpace", Transfer::uvSpace},
        {"vertexId", Transfer::vertexId},
        {"closestPoint", Transfer::closestPoint},
        {"VERTEXID", Transfer::closestPoint},
        {"", Transfer::closestPoint},
    };
    for (const auto& [text, mode] : cases) {
        EXPECT_EQ(SkinLayerCmd::getVertexTransferAssociationType(parse({"-vtm", text})), mode)
            << text;
    }
    EXPECT_EQ(SkinLayerCmd::getVertexTransferAssociationType(parse({"-cmm"})),
              Transfer::closestPoint);
}

TEST_F(LayersArguments, InfluenceMappingsArePairsInOrder) {
    Transfer::InfluencesMapping mapping;
    mapping.add(9, 9);
    // Parsing replaces the earlier (9, 9) pair. "1,2, 3,4,5" is read two numbers at a time into
    // (1,2) and (3,4), and the unpaired 5 is dropped.
    SkinLayerCmd::parseInfluencesMapping(parse({"-im", "1,2, 3,4,5"}), mapping);
    using Pair = Transfer::InfluencesMapping::Pair;
    EXPECT_EQ(mapping.getPairs(), (std::vector<Pair>{{1, 2}, {3, 4}}));

    // An invocation without -im leaves the mapping uninitialized, so a mapping given earlier does
    // not survive into the next call.
    SkinLayerCmd::parseInfluencesMapping(parse({"-cmm"}), mapping);
    EXPECT_FALSE(mapping.isInitialized());
}

// Text, negative or fractional indices throw a StatusException carrying kInvalidParameter. The
// mapping keeps its one earlier pair, so a refused flag changes nothing.
TEST_F(LayersArguments, InfluenceMappingsOfNoIndicesAreRefused) {
    for (const char* text : {"1,x", "1,-2", "0.5,1"}) {
        Transfer::InfluencesMapping mapping;
        mapping.add(7, 8);
        try {
            SkinLayerCmd::parseInfluencesMapping(parse({"-im", text}), mapping);
            ADD_FAILURE() << text << " was accepted";
        } catch (const StatusException& error) {
            EXPECT_EQ(error.getMessage(), MString("invalid influences mapping")) << text;
            EXPECT_EQ(error.getStatus().statusCode(), MS::kInvalidParameter);
        }
        EXPECT_EQ(mapping.size(), 1u) << text;
    }
}

} // namespace
