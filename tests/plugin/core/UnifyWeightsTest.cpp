/*
 * Checks two things: how UnifyWeightsOptions reads its JSON, and how unifyWeights moves the rows
 * of one skin layer. The option tests parse a document and call read(). Wrongly typed values keep
 * the defaults, and out-of-range effects are refused. The fixture builds the sheet scene, takes
 * layer 1 of "sheetSkin" and points one LayerWeightsChange at it. Each test fills a selection,
 * runs unify(), and compares the layer's 25 rows with what unified() computes independently from
 * the rows taken before the run.
 */
#include "core/tools/unifyWeights.h"

#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/tools/UnifyWeightsOptions.h"
#include "layerTestUtils.h"
#include "toolsTestScene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;

// read() succeeds in every case here, and a value of the wrong type is skipped rather than
// refused. So "0" leaves overallEffect at its default 1.0, while "0.0" sets it to 0.0.
TEST(UnifyWeightsOptions, ReadsOnlyValuesOfTheRightType) {
    struct Case {
        const char* json;
        double overallEffect;
        bool singleClusterMode;
    };
    const Case cases[] = {
        {"{}", 1.0, false},
        {"{\"overallEffect\": 0.25, \"singleClusterMode\": true}", 0.25, true},
        {"{\"overallEffect\": 0.0}", 0.0, false},
        // An integer literal is no double, a number in a string no number.
        {"{\"overallEffect\": 0}", 1.0, false},
        {"{\"overallEffect\": \"0.5\", \"singleClusterMode\": 1}", 1.0, false},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        document.Parse(c.json);
        UnifyWeightsOptions options;
        // Success is expected even when every value was ignored; only a typed value out of range
        // makes read() fail.
        EXPECT_EQ(options.read(document), MS::kSuccess) << c.json;
        EXPECT_EQ(options.overallEffect, c.overallEffect) << c.json;
        EXPECT_EQ(options.singleClusterMode, c.singleClusterMode) << c.json;
    }
}

// Beyond 1 the blend overshoots the cluster's distribution, below 0 it moves away from it: rows
// above 1 or negative weights. Refused however the number is written.
TEST(UnifyWeightsOptions, RefusesAnEffectOutsideZeroToOne) {
    // "-5" and "2" are integers yet are still refused, unlike the in-range integer "0" above,
    // which is merely ignored. "1.0000001" shows there is no tolerance above 1.
    for (const char* json :
         {"{\"overallEffect\": 2.0}", "{\"overallEffect\": 1e308}", "{\"overallEffect\": -1.0}",
          "{\"overallEffect\": -5}", "{\"overallEffect\": 2}", "{\"overallEffect\": 1.0000001}"}) {
        rapidjson::Document document;
        document.Parse(json);
        UnifyWeightsOptions options;
        const MStatus status = options.read(document);
        EXPECT_EQ(status, MS::kInvalidParameter) << json;
        EXPECT_EQ(std::string(status.errorString().asChar()),
                  "\"overallEffect\" must be a number from 0 to 1")
            << json;
        // A refused value leaves the default in place, so a failed read never half-applies an
        // option.
        EXPECT_EQ(options.overallEffect, 1.0) << json;
    }
}

class UnifyWeightsTest : public layers_test::ToolsSceneTest {
protected:
    // The base scene must exist before buildSheet(). ASSERT_NE ends SetUp early, so setLayer is
    // never reached with a null layer.
    void SetUp() override {
        ToolsSceneTest::SetUp();
        buildSheet();
        layer = managerOf("sheetSkin").getLayerByID(1);
        ASSERT_NE(layer, nullptr);
        change.setLayer(*layer);
    }

    // Resizing to 25 and zeroing every value first keeps one case's selection from leaking into
    // the next; vertices absent from the map stay at 0.
    void select(const std::map<unsigned int, float>& weights) {
        selection.weights.resize(25);
        selection.weights.setValues(0.0f);
        for (const auto& entry : weights)
            selection.weights.set(entry.first, entry.second);
    }
    // Every call passes the same fixture record `change`, so successive runs in one test write
    // into one record.
    MStatus unify(bool singleClusterMode, double overallEffect = 1.0) {
        UnifyWeightsOptions options;
        options.singleClusterMode = singleClusterMode;
        options.overallEffect = overallEffect;
        return unifyWeights(*layer, change, selection, options);
    }
    // Snapshot of all 25 rows, used both as the "before" input to unified() and as the state undo
    // must return to.
    std::vector<Row> rows() const {
        std::vector<Row> result;
        for (unsigned int v = 0; v < 25; ++v)
            result.push_back(rowOf(layer->influenceWeightList, v));
        return result;
    }
    // Each cluster's members move toward the normalized sum of their rows by their selection.
    std::vector<Row> unified(const std::vector<Row>& before,
                             const std::vector<std::vector<unsigned int>>& clusters) const {
        std::vector<Row> expected = before;
        // Example: with cluster {0, 1} and rows {0: 0, 1: 0.3} and {0: 0.1, 1: 0.3}, the sum is
        // {0: 0.1, 1: 0.6} and the total is 0.7. The target is then {0: 1/7, 1: 6/7}.
        for (const std::vector<unsigned int>& members : clusters) {
            Row sum;
            float total = 0.0f;
            for (const unsigned int v : members) {
                for (const auto& entry : before[v]) {
                    sum[entry.first] += entry.second;
                    total += entry.second;
                }
            }
            for (const unsigned int v : members) {
                // t is the vertex's selection weight. With t = 0.5, vertex 1 above becomes 0.5·0.1
                // + 0.5·0.143 ≈ 0.121 on influence 0 and 0.5·0.3 + 0.5·0.857 ≈ 0.579 on influence
                // 1.
                const float t = selection.vertWeight(v);
                Row blended;
                // Only influences 0 and 1 are blended, and both are written even when zero.
                // Vertices in no cluster keep their before rows.
                for (const unsigned int influence : {0u, 1u}) {
                    const float own = before[v].count(influence) ? before[v].at(influence) : 0.0f;
                    const float target = sum.count(influence) ? sum.at(influence) / total : 0.0f;
                    blended[influence] = (1.0f - t) * own + t * target;
                }
                expected[v] = blended;
            }
        }
        return expected;
    }

    SkinLayer* layer = nullptr;
    LayerWeightsChange change;
    SelectionWeight selection;
};

// A vertex selected at 0.0005 joins no cluster, so it keeps its row. It also fails to bridge
// vertices 0 and 2, which stay separate clusters. Single-cluster mode merges the two patches even
// though they are not connected.
TEST_F(UnifyWeightsTest, ConnectedSelectedVerticesFormOneCluster) {
    struct Case {
        const char* description;
        std::map<unsigned int, float> selected;
        bool singleClusterMode;
        std::vector<std::vector<unsigned int>> clusters;
    };
    const Case cases[] = {
        {"two patches", {{0, 1.0f}, {1, 1.0f}, {3, 1.0f}, {4, 1.0f}}, false, {{0, 1}, {3, 4}}},
        {"two patches, single cluster",
         {{0, 1.0f}, {1, 1.0f}, {3, 1.0f}, {4, 1.0f}},
         true,
         {{0, 1, 3, 4}}},
        {"a barely selected vertex does not connect",
         {{0, 1.0f}, {1, 0.0005f}, {2, 1.0f}},
         false,
         {{0}, {2}}},
        {"a softly selected vertex moves partly", {{0, 1.0f}, {1, 0.5f}}, false, {{0, 1}}},
    };
    // Rows that differ from column to column, and are no distributions.
    for (unsigned int v = 0; v < 25; ++v)
        layers_test::setRow(layer->influenceWeightList, v, {{0, 0.1f * (v % 5)}, {1, 0.3f}});
    // Influence 0 grows with v % 5 and influence 1 is 0.3, so row sums run from 0.3 to 0.7. Even a
    // whole cluster therefore changes when normalized.
    const std::vector<Row> before = rows();
    for (const Case& c : cases) {
        select(c.selected);
        ASSERT_EQ(unify(c.singleClusterMode), MS::kSuccess);
        const std::vector<Row> expected = unified(before, c.clusters);
        const std::vector<Row> after = rows();
        for (unsigned int v = 0; v < 25; ++v)
            EXPECT_TRUE(rowsNear(after[v], expected[v])) << c.description << ", vertex " << v;
        // Every run saved into the same record: undo goes back to before the first.
        change.undo();
        // Exact equality, not rowsNear: undo must restore the stored values bit for bit before the
        // next case.
        ASSERT_EQ(rows(), before) << c.description;
    }
}

// A cluster of one vertex has its own row as the sum: 0.2 / 0.8 = 0.25 and 0.6 / 0.8 = 0.75.
TEST_F(UnifyWeightsTest, ALoneSelectedVertexKeepsItsOwnNormalizedDistribution) {
    layers_test::setRow(layer->influenceWeightList, 12, {{0, 0.2f}, {1, 0.6f}});
    select({{12, 1.0f}});
    ASSERT_EQ(unify(false), MS::kSuccess);
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 12), {{0, 0.25f}, {1, 0.75f}}));
}

// With an effect of 0 the rows are unchanged, yet the run still stores one change in the record.
TEST_F(UnifyWeightsTest, NoEffectChangesNothingButIsRecorded) {
    const std::vector<Row> before = rows();
    select({{0, 1.0f}, {1, 1.0f}, {2, 1.0f}});
    ASSERT_EQ(unify(false, 0.0), MS::kSuccess);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(change.weights.numChanges(), 1u);
}

// The rows have no entries, so there is nothing to normalize; they must stay empty rather than
// gain zero entries.
TEST_F(UnifyWeightsTest, AClusterWithoutWeightsLeavesItsVerticesAlone) {
    layers_test::setRow(layer->influenceWeightList, 0, {});
    layers_test::setRow(layer->influenceWeightList, 1, {});
    select({{0, 1.0f}, {1, 1.0f}});
    ASSERT_EQ(unify(false), MS::kSuccess);
    EXPECT_TRUE(rowOf(layer->influenceWeightList, 0).empty());
    EXPECT_TRUE(rowOf(layer->influenceWeightList, 1).empty());
}

// After release() the expectation treats all 25 vertices as one cluster, each blended by its
// vertWeight.
TEST_F(UnifyWeightsTest, WithoutASelectionTheWholeConnectedMeshIsOneCluster) {
    selection.weights.release();
    const std::vector<Row> before = rows();
    ASSERT_EQ(unify(false), MS::kSuccess);
    std::vector<unsigned int> all;
    for (unsigned int v = 0; v < 25; ++v)
        all.push_back(v);
    const std::vector<Row> expected = unified(before, {all});
    for (unsigned int v = 0; v < 25; ++v)
        EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, v), expected[v])) << v;
}

} // namespace
