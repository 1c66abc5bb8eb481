/*
 * Tests for JsonSerialization, which writes skin layers, their weight columns and influence
 * descriptions as JSON text, and reads layer settings back into a SkinLayer. The fixture builds a
 * small layer tree over a three-vertex manager. Writing tests compare exact output strings,
 * including key order, escaping and number formatting. Reading tests parse a document, pass it to
 * unserializeLayer, and check the layer's fields, its place in the tree and its weight rows. Other
 * tests cover the typed member lookups and the parsing of influence keys on their own.
 */
#include "core/JsonSerialization.h"

#include "core/StatusException.h"

#include "boundCylinder.h"
#include "layerTestUtils.h"

#include <maya/MDagPath.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;

// The effects object of a layer with every mirror flag off, shared by the expected strings.
const std::string NO_EFFECTS =
    R"("effects":{"mirrorMask":false,"mirrorWeights":false,"mirrorDq":false})";

// A syntax error is recorded as a test failure, but the document is still returned.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// Converts to std::string, so that EXPECT_EQ compares and prints the text.
std::string str(const MString& text) {
    return text.asChar();
}

// A (children B, C) and D below the root of a 3-vertex manager; ids 1 to 4.
class JsonSerializationTest : public layers_test::LayerManagerTest {
protected:
    JsonSerializationTest() : LayerManagerTest(3) {}

    void SetUp() override {
        LayerManagerTest::SetUp();
        a = addLayer(manager, &root(), "A");
        b = addLayer(manager, a, "B");
        c = addLayer(manager, a, "C");
        d = addLayer(manager, &root(), "D");
    }

    // Parses the text and applies it to the given layer.
    void read(SkinLayer& layer, const std::string& text) {
        JsonSerialization::unserializeLayer(parse(text), layer);
    }

    SkinLayer* a = nullptr;
    SkinLayer* b = nullptr;
    SkinLayer* c = nullptr;
    SkinLayer* d = nullptr;
};

// ---- writing

TEST_F(JsonSerializationTest, TheLayerListIsThePreOrderTreeBelowTheRoot) {
    // Layers are listed depth-first, each parent before its children, with the root left out.
    // Index is the position among siblings. A mask or dq target is written as a word, any other
    // target as a number, and no target as null. The name's quotes are escaped, and opacity 0.1f
    // is written widened to double, hence its long digits.
    Transfer::MirrorOptions mirror;
    mirror.mirrorWeights = true;
    mirror.mirrorDq = true;
    a->getEffects().setMirrorOptions(mirror);
    b->setCurrPaintTarget(PAINT_TARGET_MASK);
    c->setCurrPaintTarget(PAINT_TARGET_DQ);
    c->setEnabled(false);
    c->setOpacity(0.1f);
    d->setCurrPaintTarget(5);
    d->setOpacity(0.5f);
    d->setName("say \"hi\"");

    const std::string expected =
        R"([{"id":1,"name":"A","enabled":true,"opacity":1.0,"index":0,"paintTarget":null,)"
        R"("parentId":null,"children":[2,3],)"
        R"("effects":{"mirrorMask":false,"mirrorWeights":true,"mirrorDq":true}},)"
        R"({"id":2,"name":"B","enabled":true,"opacity":1.0,"index":0,"paintTarget":"mask",)"
        R"("parentId":1,"children":[],)" +
        NO_EFFECTS +
        "},"
        R"({"id":3,"name":"C","enabled":false,"opacity":0.10000000149011612,"index":1,)"
        R"("paintTarget":"dq","parentId":1,"children":[],)" +
        NO_EFFECTS +
        "},"
        R"({"id":4,"name":"say \"hi\"","enabled":true,"opacity":0.5,"index":1,"paintTarget":5,)"
        R"("parentId":null,"children":[],)" +
        NO_EFFECTS + "}]";
    EXPECT_EQ(str(JsonSerialization::listLayers(manager, JsonSerialization::SERIALIZE_DEFAULT)),
              expected);
}

// A manager with no layers lists an empty array.
TEST_F(JsonSerializationTest, AnEmptyStackListsNoLayers) {
    SkinLayerManager empty;
    EXPECT_EQ(str(JsonSerialization::listLayers(empty, 0)), "[]");
}

// With no parent, both index and parentId are written as null.
TEST_F(JsonSerializationTest, ADetachedLayerHasNullIndexAndParent) {
    b->setParent(nullptr, 0);
    EXPECT_EQ(str(JsonSerialization::serialize(*b, 0)),
              R"({"id":2,"name":"B","enabled":true,"opacity":1.0,"index":null,"paintTarget":null,)"
              R"("parentId":null,"children":[],)" +
                  NO_EFFECTS + "}");
}

// Weights are added only when the flag is set: an object keyed by logical index, each value a
// column of one weight per vertex. A layer with no columns writes an empty influences object.
TEST_F(JsonSerializationTest, WeightsAreWrittenOnlyWithFlagOneColumnByColumn) {
    InfluenceWeightsMap& weights = d->influenceWeightList;
    weights.addInfluenceMapping(3);
    setRow(weights, 0, {{3, 0.5f}, {1, 0.5f}});
    setRow(weights, 1, {{3, 1.0f}});
    setRow(weights, 2, {{1, 1.0f}});

    const std::string head =
        R"({"id":4,"name":"D","enabled":true,"opacity":1.0,"index":1,"paintTarget":null,)"
        R"("parentId":null,"children":[],)" +
        NO_EFFECTS;
    EXPECT_EQ(str(JsonSerialization::serialize(*d, 0)), head + "}");
    // Columns in the order the influences were added, not by logical index.
    EXPECT_EQ(str(JsonSerialization::serialize(*d, JsonSerialization::SERIALIZE_INFLUENCE_WEIGHTS)),
              head + R"(,"influences":{"3":[0.5,1.0,0.0],"1":[0.5,0.0,1.0]}})");
    EXPECT_EQ(str(JsonSerialization::serialize(*a, JsonSerialization::SERIALIZE_INFLUENCE_WEIGHTS)),
              R"({"id":1,"name":"A","enabled":true,"opacity":1.0,"index":0,"paintTarget":null,)"
              R"("parentId":null,"children":[2,3],)" +
                  NO_EFFECTS + R"(,"influences":{}})");
}

// The NaN cell comes out as 0.0, so the whole column reads as zeros like the untouched rows.
TEST_F(JsonSerializationTest, AWeightThatIsNoNumberIsWrittenAsZeroSoTheTextStillParses) {
    setRow(d->influenceWeightList, 1, {{0, std::nanf("")}});
    const MString text = JsonSerialization::serialize(*d, 1);
    EXPECT_NE(str(text).find(R"("influences":{"0":[0.0,0.0,0.0]})"), std::string::npos) << text;
}

// An influence with a DAG path writes the path, and one without writes its name instead. Both
// write pivot, index and label fields. The thread pool is set up before the scene objects and
// released only after the inner scope has destroyed the cylinder.
TEST(JsonSerializationInfluences, PathOrNameIndexAndLabel) {
    ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
    {
        layers_test::BoundCylinder cylinder(1);
        MFnDependencyNode(cylinder.joints[0]).setName("hip");
        SkinClusterInfo::Influence joint;
        ASSERT_EQ(MS::kSuccess, MDagPath::getAPathTo(cylinder.joints[0], joint.path).statusCode());
        joint.pivot = MVector(0.5, -2.0, 3.0);
        joint.logicalIndex = 0;
        joint.labelText = "Hip";
        joint.labelSide = 1;
        SkinClusterInfo::Influence loose;
        loose.name = "disconnected";
        loose.logicalIndex = 7;

        EXPECT_EQ(str(JsonSerialization::serialize({joint, loose})),
                  R"([{"pivot":[0.5,-2.0,3.0],"path":"|hip","index":0,"labelText":"Hip",)"
                  R"("labelSide":1},)"
                  R"({"pivot":[0.0,0.0,0.0],"name":"disconnected","index":7,"labelText":"",)"
                  R"("labelSide":0}])");
        EXPECT_EQ(str(JsonSerialization::serialize(std::vector<SkinClusterInfo::Influence>{})),
                  "[]");
    }
    MThreadPool::release();
}

// ---- reading

struct DefaultCase {
    // The input text, then the value expected from getDefault for each of the int, double, bool
    // and string defaults.
    const char* text;
    int intValue;
    double doubleValue;
    bool boolValue;
    const char* stringValue;
};

// Defaults -1, -1.5, true, "none"; only the exact JSON type counts.
TEST(JsonSerializationDefaults, OnlyAMemberOfTheExactTypeIsTaken) {
    // An integer member is taken only by the int overload. A floating literal, even 3.0 or 1e2, is
    // taken only by the double overload. An integer too large for int is refused by both, and
    // null, a missing member or a document that is not an object give every default.
    const DefaultCase cases[] = {
        {R"({"v":3})", 3, -1.5, true, "none"},
        {R"({"v":3.0})", -1, 3.0, true, "none"},
        {R"({"v":1e2})", -1, 100.0, true, "none"},
        {R"({"v":false})", -1, -1.5, false, "none"},
        {R"({"v":"text"})", -1, -1.5, true, "text"},
        {R"({"v":null})", -1, -1.5, true, "none"},
        {R"({"v":4294967295})", -1, -1.5, true, "none"},
        {R"({"w":3})", -1, -1.5, true, "none"},
        {R"([3])", -1, -1.5, true, "none"},
        {R"(3)", -1, -1.5, true, "none"},
    };
    for (const DefaultCase& c : cases) {
        const rapidjson::Document document = parse(c.text);
        EXPECT_EQ(JsonSerialization::getDefault(document, "v", -1), c.intValue) << c.text;
        EXPECT_EQ(JsonSerialization::getDefault(document, "v", -1.5), c.doubleValue) << c.text;
        EXPECT_EQ(JsonSerialization::getDefault(document, "v", true), c.boolValue) << c.text;
        EXPECT_EQ(JsonSerialization::getDefault(document, "v", "none"), c.stringValue) << c.text;
    }
}

// The action runs only when the value is an object with that member, even when the member is null,
// and the return value says whether it ran. The null value itself is not an object, so the last
// call returns false.
TEST(JsonSerializationDefaults, HandleValueRunsTheActionOnlyForAnExistingMember) {
    const rapidjson::Document document = parse(R"({"a":null})");
    int calls = 0;
    EXPECT_TRUE(JsonSerialization::handleValue(document, "a", [&](const rapidjson::Value& v) {
        EXPECT_TRUE(v.IsNull());
        ++calls;
    }));
    EXPECT_FALSE(
        JsonSerialization::handleValue(document, "b", [&](const rapidjson::Value&) { ++calls; }));
    EXPECT_FALSE(JsonSerialization::handleValue(document["a"], "a",
                                                [&](const rapidjson::Value&) { ++calls; }));
    EXPECT_EQ(calls, 1);
}

// Opacity is read only from a JSON floating value and then clamped to [0, 1]: 2.5 becomes 1 and
// -0.5 becomes 0. An integer 0 or a string counts as missing and gives 1, not the previous 0.75.
TEST_F(JsonSerializationTest, OpacityIsReadOnlyFromADoubleWithinZeroAndOne) {
    const std::pair<const char*, float> cases[] = {
        {R"({"opacity":0.0})", 0.0f}, {R"({"opacity":0.25})", 0.25f}, {R"({"opacity":1})", 1.0f},
        {R"({"opacity":0})", 1.0f},   {R"({"opacity":"0.5"})", 1.0f}, {R"({})", 1.0f},
        {R"({"opacity":2.5})", 1.0f}, {R"({"opacity":-0.5})", 0.0f},
    };
    for (const auto& c : cases) {
        d->setOpacity(0.75f);
        read(*d, c.first);
        EXPECT_EQ(d->getOpacity(), c.second) << c.first;
    }
}

TEST_F(JsonSerializationTest, NameEnabledAndEffectsAreReadWithTheirDefaults) {
    read(*d, R"({"name":"Arms","enabled":false,"effects":{"mirrorDq":true}})");
    EXPECT_EQ(d->getName(), "Arms");
    EXPECT_FALSE(d->isEnabled());
    EXPECT_TRUE(d->getEffects().getMirrorOptions().mirrorDq);
    EXPECT_FALSE(d->getEffects().getMirrorOptions().mirrorWeights);

    // Missing effect flags keep what the layer has; a missing name becomes empty.
    read(*d, R"({"effects":{"mirrorWeights":true,"mirrorMask":1}})");
    EXPECT_EQ(d->getName(), "");
    EXPECT_TRUE(d->isEnabled());
    const Transfer::MirrorOptions& options = d->getEffects().getMirrorOptions();
    EXPECT_TRUE(options.mirrorDq);
    EXPECT_TRUE(options.mirrorWeights);
    // A flag given as 1 is not a boolean, so mirrorMask stays false.
    EXPECT_FALSE(options.mirrorMask);

    // An effects value that is not an object changes no flag, and influences given as an array is
    // ignored without an error.
    read(*d, R"({"effects":"none","influences":[1,2]})");
    EXPECT_TRUE(d->getEffects().getMirrorOptions().mirrorDq);
}

// A known parentId makes the layer its parent's first child. A null parentId puts it first under
// the root, and an unknown id leaves it detached.
TEST_F(JsonSerializationTest, TheParentIdAttachesTheLayerFirstOrDetachesIt) {
    read(*d, R"({"parentId":1})");
    EXPECT_EQ(d->getParent(), a);
    EXPECT_EQ(a->getChildren(), (std::vector<SkinLayer*>{d, b, c}));

    read(*d, R"({"parentId":null})");
    EXPECT_EQ(d->getParent(), &root());
    EXPECT_EQ(d->getIndex(), 0);

    read(*d, R"({"parentId":99})");
    EXPECT_EQ(d->getParent(), nullptr);

    // Read into the layer's own subtree: refused like any circular parenting, tree unchanged.
    EXPECT_THROW(read(*a, R"({"parentId":2})"), StatusException);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(a->getParent(), &root());
}

// Keys go through logicalIndexOfName, so "2x" gives 2 and "abc" gives 0. 99999999999 exceeds the
// bound and is skipped, as are values that are not arrays. Only the first three elements of each
// array are used, one per mesh vertex.
TEST_F(JsonSerializationTest, WeightsAreReadPerVertexUpToTheMeshVertexCount) {
    read(*d, R"({"influences":{"12":[0.25,0.5,0.75,1.0,1.0],"2x":[1.0,"a",null],)"
             R"("abc":[0.5],"99999999999":[1.0],"3":"text","4":{},"5":[0.5,7.0,-1.0]}})");
    const InfluenceWeightsMap& weights = d->influenceWeightList;
    EXPECT_EQ(weights.inflPhysicalToLogical, (std::vector<unsigned int>{12, 2, 0, 5}));
    // Rows above 1 are scaled down, as the mixer needs.
    EXPECT_TRUE(
        rowsNear(rowOf(weights, 0),
                 {{12, 0.25f / 2.25f}, {2, 1.0f / 2.25f}, {0, 0.5f / 2.25f}, {5, 0.5f / 2.25f}}));
    // Weights beyond [0, 1] are clamped; elements that are no number are skipped.
    EXPECT_TRUE(rowsNear(rowOf(weights, 1), {{12, 0.5f / 1.5f}, {5, 1.0f / 1.5f}}));
    EXPECT_TRUE(rowsNear(rowOf(weights, 2), {{12, 0.75f}}));
}

// Arrays shorter than the vertex count leave the later rows alone, so row 2 keeps its 0.5. Row 0
// gets 0.25 and 1.0, which sum to 1.25, and is scaled to 0.2 and 0.8.
TEST_F(JsonSerializationTest, VerticesWithoutAValueKeepTheirWeights) {
    setRow(d->influenceWeightList, 2, {{1, 0.5f}});
    read(*d, R"({"influences":{"1":[0.25],"4":[1.0,1.0]}})");
    EXPECT_TRUE(rowsNear(rowOf(d->influenceWeightList, 0), {{1, 0.2f}, {4, 0.8f}}));
    EXPECT_TRUE(rowsNear(rowOf(d->influenceWeightList, 1), {{4, 1.0f}}));
    EXPECT_TRUE(rowsNear(rowOf(d->influenceWeightList, 2), {{1, 0.5f}}));
}

// Reading used to cap the rows of a map that never got any storage.
TEST_F(JsonSerializationTest, WeightsWithoutAnyColumnLeaveAnEmptyLayerEmpty) {
    // Neither input yields a column, so the fresh layer must end with no mapped influences, and
    // any rows it has must sum to zero.
    for (const char* text : {R"({"influences":{}})", R"({"influences":{"3":"text","4":{}}})"}) {
        SkinLayer* fresh = addLayer(manager, &root(), "fresh");
        read(*fresh, text);
        const InfluenceWeightsMap& weights = fresh->influenceWeightList;
        EXPECT_EQ(weights.getNumMappedInfluences(), 0u) << text;
        for (unsigned int v = 0; weights.isInitialized() && v < weights.getNumVerts(); ++v)
            EXPECT_EQ(weights.vertexWeightSum(v), 0.0f) << text;
    }
}

// With no mesh vertex count, the weight map never gets initialized, so the weights in the text are
// dropped.
TEST_F(JsonSerializationTest, WeightsWithoutMeshRowsAreIgnored) {
    SkinLayerManager noMesh;
    SkinLayer* layer = addLayer(noMesh, noMesh.getRootLayer());
    JsonSerialization::unserializeLayer(parse(R"({"influences":{"1":[0.5]}})"), *layer);
    EXPECT_FALSE(layer->influenceWeightList.isInitialized());
}

TEST_F(JsonSerializationTest, ALayerWrittenWithWeightsReadsBackTheSame) {
    setRow(d->influenceWeightList, 0, {{3, 0.125f}, {1, 0.875f}});
    setRow(d->influenceWeightList, 2, {{1, 0.1f}});
    d->setParent(a, -1);
    d->setEnabled(false);
    d->setOpacity(0.3f);
    d->setName("copy");
    Transfer::MirrorOptions mirror;
    mirror.mirrorMask = true;
    d->getEffects().setMirrorOptions(mirror);
    const std::string written = str(JsonSerialization::serialize(*d, 1));

    SkinLayer* copy = addLayer(manager, &root());
    read(*copy, written);
    // Read layers go first among their parent's children.
    EXPECT_EQ(a->getChildren().front(), copy);
    std::string reread = str(JsonSerialization::serialize(*copy, 1));
    // The comparison starts at the name, so the differing id is left out. 9 is the length of
    // "index":2 with its quotes, replaced by the copy's index 0, since d was A's third child.
    const std::string writtenTail = written.substr(written.find(",\"name\""));
    const std::string rereadTail = reread.substr(reread.find(",\"name\""));
    // Only id and position differ.
    EXPECT_EQ(rereadTail,
              std::string(writtenTail).replace(writtenTail.find("\"index\":2"), 9, "\"index\":0"));
}

// A document that is not an object reads as all defaults: the layer moves back first under the
// root, gets an empty name, is enabled and has opacity 1.
TEST_F(JsonSerializationTest, AValueThatIsNoObjectReadsAsAllDefaults) {
    d->setParent(a, -1);
    read(*d, "[1,2,3]");
    EXPECT_EQ(d->getParent(), &root());
    EXPECT_EQ(d->getName(), "");
    EXPECT_TRUE(d->isEnabled());
    EXPECT_EQ(d->getOpacity(), 1.0f);
}

// Leading decimal digits give the index, leading zeros allowed, and text without them gives 0. Any
// value past MAX_LOGICAL_INFLUENCE, however many digits it has, returns MAX_LOGICAL_INFLUENCE + 1,
// which the weight reader skips.
TEST(JsonSerializationNames, LogicalIndexIsTheLeadingDigitsWithinTheBound) {
    const std::pair<const char*, unsigned int> cases[] = {
        {"12", 12},
        {"007", 7},
        {"3abc", 3},
        {"abc", 0},
        {"", 0},
        {"-5", 0},
        {"1048576", JsonSerialization::MAX_LOGICAL_INFLUENCE},
        {"1048577", JsonSerialization::MAX_LOGICAL_INFLUENCE + 1},
        {"99999999999999999999999", JsonSerialization::MAX_LOGICAL_INFLUENCE + 1},
    };
    for (const auto& c : cases) {
        const std::string name = c.first;
        EXPECT_EQ(JsonSerialization::logicalIndexOfName(name.c_str(), name.size()), c.second)
            << name;
    }
}

} // namespace
