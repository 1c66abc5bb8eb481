/*
 * Drives the floodWeights tool through the vrdl2Tools script command on the fixture's sheet, then
 * reads each vertex's skin weights back with skinPercent to check the result. Each test calls
 * buildSheet first, passes a JSON request quoted as one script argument, and compares weight rows,
 * the layer mask or the undo queue against a snapshot taken before the call. A refused request
 * must leave every weight unchanged and put nothing on the undo queue. A successful one must be
 * reverted exactly by undo and restored exactly by redo.
 */
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "toolsTestScene.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The JSON text as one string argument of the script language.
std::string quoted(const std::string& json) {
    // The result opens and closes with a double quote, and each quote or backslash inside gets a
    // backslash before it, so the script parser passes the JSON text through unchanged.
    std::string text = "\"";
    for (const char c : json) {
        if (c == '"' || c == '\\')
            text += '\\';
        // Newlines become spaces, so multi-line raw-string requests still form a one-line script
        // string; between JSON tokens a space reads the same as a newline.
        text += c == '\n' ? ' ' : c;
    }
    return text + "\"";
}

// A flood document with every member; extra is spliced in after the fixed members and
// replaces any of them it repeats (the parser keeps the first, so extra comes first).
std::string flood(const std::string& extra) {
    // With an empty extra no separating comma is added, so flood("") is the default request: layer
    // 1, mode 1, intensity 1.0, one iteration, influence 0.
    return "{\"tool\": \"floodWeights\", \"target\": \"sheet\", \"layer\": 1, " + extra +
           (extra.empty() ? "" : ", ") +
           "\"mode\": 1, \"intensity\": 1.0, \"iterations\": 1, \"influencesLimit\": 0, "
           "\"mirror\": false, \"distributeRemovedWeight\": false, "
           "\"fixedInfluencesPerVertex\": false, \"influence\": 0}";
}

class FloodWeightsToolTest : public layers_test::ToolsSceneTest {
protected:
    // Display is off and undo is on, so a successful run is queued for undo, which the undo/redo
    // checks and undoName depend on.
    static MStatus tools(const std::string& json) {
        return MGlobal::executeCommand(MString(("vrdl2Tools " + quoted(json)).c_str()), false,
                                       true);
    }
    // Reads vertices 0 to 24 of the sheet, one row per vertex holding the values of each sheetSkin
    // influence in influence order, so whole snapshots compare with ==.
    static std::vector<std::vector<double>> allSkinWeights() {
        std::vector<std::vector<double>> rows;
        for (int v = 0; v < 25; ++v) {
            MDoubleArray values;
            EXPECT_EQ(MGlobal::executeCommand(MString(("skinPercent -q -v sheetSkin sheet.vtx[" +
                                                       std::to_string(v) + "]")
                                                          .c_str()),
                                              values),
                      MS::kSuccess);
            rows.emplace_back(values.begin(), values.end());
        }
        return rows;
    }
    // Name of the command that undo would revert next; the refusal test expects the empty string
    // here, showing that no refused call was queued.
    static std::string undoName() {
        MString text;
        MGlobal::executeCommand("undoInfo -q -undoName", text);
        return text.asChar();
    }
};

TEST_F(FloodWeightsToolTest, RefusesMissingOrMistypedMembersByName) {
    buildSheet();
    const auto before = allSkinWeights();
    // Each case pairs a refused request with the member name its error message must quote.
    struct Case {
        std::string json;
        std::string member;
    };
    const std::string withoutMode =
        R"({"tool": "floodWeights", "target": "sheet", "layer": 1, "intensity": 1.0,
            "iterations": 1, "influencesLimit": 0, "mirror": false,
            "distributeRemovedWeight": false, "fixedInfluencesPerVertex": false, "influence": 0})";
    const std::string withoutInfluence =
        R"({"tool": "floodWeights", "target": "sheet", "layer": 1, "mode": 1, "intensity": 1.0,
            "iterations": 1, "influencesLimit": 0, "mirror": false,
            "distributeRemovedWeight": false, "fixedInfluencesPerVertex": false})";
    // The cases cover missing members, wrong JSON types, integers out of range (mode 0 and 6,
    // iterations -1 and 101), intensities beyond float range, and influences that are neither an
    // index nor "mask".
    const Case cases[] = {
        {withoutMode, "mode"},
        {withoutInfluence, "influence"},
        {flood(R"("mode": 0)"), "mode"},
        {flood(R"("mode": 6)"), "mode"},
        {flood(R"("mode": "1")"), "mode"},
        {flood(R"("mode": 1.0)"), "mode"},
        {flood(R"("intensity": "1")"), "intensity"},
        {flood(R"("intensity": null)"), "intensity"},
        {flood(R"("intensity": 1e39)"), "intensity"},
        {flood(R"("intensity": -1e300)"), "intensity"},
        {flood(R"("iterations": -1)"), "iterations"},
        {flood(R"("iterations": 1.5)"), "iterations"},
        {flood(R"("iterations": 101)"), "iterations"},
        {flood(R"("influencesLimit": true)"), "influencesLimit"},
        {flood(R"("mirror": 1)"), "mirror"},
        {flood(R"("distributeRemovedWeight": "false")"), "distributeRemovedWeight"},
        {flood(R"("fixedInfluencesPerVertex": 0)"), "fixedInfluencesPerVertex"},
        {flood(R"("influence": -4)"), "influence"},
        {flood(R"("influence": 4294967296)"), "influence"},
        {flood(R"("influence": "weights")"), "influence"},
        {flood(R"("influence": "1x")"), "influence"},
        {flood(R"("influence": [0])"), "influence"},
        {flood(R"("influence": 1.0)"), "influence"},
    };
    for (const Case& c : cases) {
        const MStatus status = tools(c.json);
        // Every case must fail with kInvalidParameter, and its message must contain the member
        // name in double quotes, for example "mode" with its quotes for a mode of 0.
        EXPECT_EQ(status, MS::kInvalidParameter) << c.json;
        EXPECT_NE(std::string(status.errorString().asChar()).find("\"" + c.member + "\""),
                  std::string::npos)
            << c.json << ": " << status.errorString().asChar();
    }
    // After all the refusals, the weights must equal the snapshot and no undo entry may exist.
    EXPECT_EQ(allSkinWeights(), before);
    EXPECT_EQ(undoName(), "");
}

TEST_F(FloodWeightsToolTest, FloodsTheSelectionAndUndoesExactly) {
    buildSheet();
    const auto before = allSkinWeights();
    // Only vertices 12 and 13 are selected, so the default request sets just their rows to {1, 0},
    // while vertices such as 0 and 11 keep their weights.
    run("select -r sheet.vtx[12] sheet.vtx[13]");
    ASSERT_EQ(tools(flood("")), MS::kSuccess);
    const auto flooded = allSkinWeights();
    EXPECT_EQ(flooded[12], (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(flooded[13], (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(flooded[11], before[11]);
    EXPECT_EQ(flooded[0], before[0]);
    // Undo and redo are checked with exact equality, not within a tolerance.
    run("undo");
    EXPECT_EQ(allSkinWeights(), before);
    run("redo");
    EXPECT_EQ(allSkinWeights(), flooded);
}

TEST_F(FloodWeightsToolTest, SmoothsEveryInfluenceOfTheWholeMeshWithoutASelection) {
    buildSheet();
    const auto before = allSkinWeights();
    // With no selection the flood covers the whole mesh; influence null is accepted here together
    // with mode 4 and three iterations.
    ASSERT_EQ(tools(flood(R"("mode": 4, "intensity": 1.0, "iterations": 3, "influence": null)")),
              MS::kSuccess);
    const auto smoothed = allSkinWeights();
    // The sheet's weights fall from left to right; smoothing flattens the fall at the edges.
    EXPECT_NE(smoothed, before);
    EXPECT_LT(smoothed[0][0], before[0][0]);
    // After smoothing, each two-influence row must still sum to one within 1e-6.
    for (const auto& row : smoothed)
        EXPECT_NEAR(row[0] + row[1], 1.0, 1e-6);
    run("undo");
    EXPECT_EQ(allSkinWeights(), before);
}

TEST_F(FloodWeightsToolTest, FloodsTheMaskOnItsOwn) {
    buildSheet();
    run("select -r sheet.vtx[3]");
    // Influence "mask" floods the layer's mask rather than its weights: selected vertex 3 gets
    // 0.25, while unselected vertex 4 stays 0.
    ASSERT_EQ(tools(flood(R"("intensity": 0.25, "influence": "mask")")), MS::kSuccess);
    const SkinLayer* layer = managerOf("sheetSkin").getLayerByID(1);
    ASSERT_TRUE(layer->mask.isInitialized());
    EXPECT_FLOAT_EQ(layer->mask.getWeight(3), 0.25F);
    EXPECT_FLOAT_EQ(layer->mask.getWeight(4), 0.0F);
    run("undo");
    // Undo takes the mask back to uninitialized, not merely to zero weights.
    EXPECT_FALSE(layer->mask.isInitialized());
}

TEST_F(FloodWeightsToolTest, AGroupFloodsOnlyItsMask) {
    buildSheet();
    // Adds a layer named group and runs the layers command on layer 1 with -p 2; from here on the
    // test treats layer 2 as a group.
    runAll({"vrdl2Layers -add -n group -fe true sheetSkin", "vrdl2Layers -id 1 -p 2 sheetSkin"});
    const std::string group = R"("layer": 2, )";
    // A weight flood on the group is refused even though every member is valid, while the same
    // request on its mask succeeds and gives vertex 0 a mask weight of 0.5.
    EXPECT_EQ(tools("{\"tool\": \"floodWeights\", \"target\": \"sheet\", " + group +
                    "\"mode\": 1, \"intensity\": 1.0, \"iterations\": 1, \"influencesLimit\": 0, "
                    "\"mirror\": false, \"distributeRemovedWeight\": false, "
                    "\"fixedInfluencesPerVertex\": false, \"influence\": 0}"),
              MS::kInvalidParameter);
    EXPECT_EQ(tools("{\"tool\": \"floodWeights\", \"target\": \"sheet\", " + group +
                    "\"mode\": 1, \"intensity\": 0.5, \"iterations\": 1, \"influencesLimit\": 0, "
                    "\"mirror\": false, \"distributeRemovedWeight\": false, "
                    "\"fixedInfluencesPerVertex\": false, \"influence\": \"mask\"}"),
              MS::kSuccess);
    EXPECT_FLOAT_EQ(managerOf("sheetSkin").getLayerByID(2)->mask.getWeight(0), 0.5F);
}

} // namespace
