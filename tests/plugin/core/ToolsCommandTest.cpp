/*
 * Tests run the vrdl2Tools command through MGlobal with a JSON argument and check its status
 * codes, its error reports and its effect on a scene built by ToolsSceneTest. Fixture helpers
 * quote JSON as a script string, capture stderr, read skin weights per vertex and drive undo and
 * redo. Refused calls must leave the skin weights, the layer count and the undo queue untouched.
 * Successful closestJoint, unifyWeights and transfer calls must undo and redo exactly, while file
 * export and import leave no undo step.
 */
#include "core/tools/toolsCommand.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "toolsTestScene.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The JSON text as one string argument of the script language, where a string may not span
// lines.
std::string quoted(const std::string& json) {
    // Prefixes each double quote and backslash with a backslash and turns each newline into \n, so
    // {"a": 1} becomes "{\"a\": 1}", and multi-line raw strings become one literal.
    std::string text = "\"";
    for (const char c : json) {
        if (c == '\n') {
            text += "\\n";
            continue;
        }
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

class ToolsCommandTest : public layers_test::ToolsSceneTest {
protected:
    static MStatus tools(const std::string& json) {
        // The third argument enables undo, so a successful call enters the undo queue that the
        // undo, redo and undoInfo checks rely on.
        return MGlobal::executeCommand(MString(("vrdl2Tools " + quoted(json)).c_str()), false,
                                       true);
    }
    // The status and what the command wrote to the error stream.
    static MStatus toolsReporting(const std::string& json, std::string& errors) {
        ::testing::internal::CaptureStderr();
        // Capturing starts before the command and ends after it, so the captured text holds only
        // what this one call wrote to stderr.
        const MStatus status = tools(json);
        errors = ::testing::internal::GetCapturedStderr();
        return status;
    }
    static std::string result(const std::string& command) {
        MString text;
        // A failing query is reported as a test failure naming the command, and the result text is
        // still returned.
        EXPECT_EQ(MGlobal::executeCommand(MString(command.c_str()), text), MS::kSuccess) << command;
        return text.asChar();
    }
    static std::vector<double> skinWeights(const std::string& vertex) {
        MDoubleArray values;
        EXPECT_EQ(MGlobal::executeCommand(
                      MString(("skinPercent -q -v sheetSkin " + vertex).c_str()), values),
                  MS::kSuccess);
        return std::vector<double>(values.begin(), values.end());
    }
    static std::vector<std::vector<double>> allSkinWeights() {
        std::vector<std::vector<double>> rows;
        // Reads rows for sheet.vtx[0] through sheet.vtx[24], one weight vector per vertex in
        // influence order.
        for (int v = 0; v < 25; ++v)
            rows.push_back(skinWeights("sheet.vtx[" + std::to_string(v) + "]"));
        return rows;
    }
    static void undo() { ASSERT_EQ(MGlobal::executeCommand("undo"), MS::kSuccess); }
    static void redo() { ASSERT_EQ(MGlobal::executeCommand("redo"), MS::kSuccess); }
};

// The start of a reported failure on stderr. It is followed by the line number, a newline and the
// message, as the report test below checks.
constexpr const char* REPORT =
    "\nAPI error detected in source/plugin/core/tools/toolsCommand at line ";

TEST_F(ToolsCommandTest, RefusesArgumentsThatNameNoTool) {
    buildSheet();
    const auto before = allSkinWeights();
    // Covers text that is not JSON, an unclosed object, a non-object root, a missing tool,
    // unsupported or non-string tool values, and nesting deep enough to need an iterative parser.
    const char* refused[] = {
        "not json", "{\"tool\": \"closestJoint\"", "[1, 2]", "{}", "{\"tool\": \"paint\"}",
        "{\"tool\": 5}", "{\"tool\": \"floodWeights\", \"target\": \"sheet\", \"layer\": 1}",
        // Deep nesting is parsed without recursion.
        "{\"a\": "
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]"
        "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}"};
    for (const char* json : refused)
        EXPECT_EQ(tools(json), MS::kInvalidParameter) << json;
    // Calling with no argument at all is also refused with kInvalidParameter.
    EXPECT_EQ(MGlobal::executeCommand("vrdl2Tools"), MS::kInvalidParameter);
    EXPECT_EQ(allSkinWeights(), before);
    // None of them left anything to undo.
    EXPECT_EQ(result("undoInfo -q -undoName"), "");
}

TEST_F(ToolsCommandTest, RefusesMissingOrMistypedArguments) {
    buildSheet();
    const auto before = allSkinWeights();
    struct Case {
        std::string json;
        MStatus::MStatusCode code;
        bool reported;
    };
    // Each row gives the JSON, the expected status and whether stderr must start with REPORT. The
    // rows expect a report for every bad or unresolved target or layer and for a missing transfer
    // source, and none for bad influences, influencesMapping or file values.
    const Case cases[] = {
        {R"({"tool": "closestJoint", "layer": 1, "influences": [0, 1]})", MS::kInvalidParameter,
         true},
        {R"({"tool": "closestJoint", "target": 7, "layer": 1, "influences": [0, 1]})",
         MS::kInvalidParameter, true},
        {R"({"tool": "closestJoint", "target": "nothing", "layer": 1, "influences": [0]})",
         MS::kFailure, true},
        // A node without layers.
        {R"({"tool": "unifyWeights", "target": "left", "layer": 1})", MS::kFailure, true},
        {R"({"tool": "unifyWeights", "target": "-reference-mesh-", "layer": 1})", MS::kFailure,
         true},
        {R"({"tool": "unifyWeights", "target": "sheet"})", MS::kInvalidParameter, true},
        {R"({"tool": "unifyWeights", "target": "sheet", "layer": "1"})", MS::kInvalidParameter,
         true},
        {R"({"tool": "unifyWeights", "target": "sheet", "layer": 1.0})", MS::kInvalidParameter,
         true},
        {R"({"tool": "unifyWeights", "target": "sheet", "layer": 99})", MS::kInvalidParameter,
         true},
        // The root holds the mix of the stack.
        {R"({"tool": "unifyWeights", "target": "sheet", "layer": 0})", MS::kInvalidParameter, true},
        {R"({"tool": "closestJoint", "target": "sheet", "layer": 1})", MS::kInvalidParameter,
         false},
        {R"({"tool": "closestJoint", "target": "sheet", "layer": 1, "influences": "0"})",
         MS::kInvalidParameter, false},
        {R"({"tool": "closestJoint", "target": "sheet", "layer": 1, "influences": [0, -1]})",
         MS::kInvalidParameter, false},
        {R"({"tool": "closestJoint", "target": "sheet", "layer": 1, "influences": [9]})",
         MS::kInvalidParameter, false},
        {R"({"tool": "transfer", "target": "sheet", "influencesMapping": [0, 0]})",
         MS::kInvalidParameter, true},
        {R"({"tool": "transfer", "target": "sheet", "source": "sheetSkin",
             "influencesMapping": [0, 0]})",
         MS::kInvalidParameter, false},
        {R"({"tool": "exportJsonFile", "file": "x.json"})", MS::kInvalidParameter, true},
        {R"({"tool": "exportJsonFile", "target": "sheet"})", MS::kInvalidParameter, false},
        {R"({"tool": "exportJsonFile", "target": "sheet", "file": ""})", MS::kInvalidParameter,
         false},
        {R"({"tool": "exportJsonFile", "target": "sheet", "file": 1})", MS::kInvalidParameter,
         false},
        {R"({"tool": "importJsonFile"})", MS::kInvalidParameter, false},
        {R"({"tool": "importJsonFile", "file": ["a"]})", MS::kInvalidParameter, false},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(toolsReporting(c.json, errors), c.code) << c.json;
        // rfind with position 0 succeeds only on a match at the start, so this is a starts-with
        // test.
        EXPECT_EQ(errors.rfind(REPORT, 0) == 0, c.reported) << c.json << "\n" << errors;
    }
    EXPECT_EQ(allSkinWeights(), before);
    // sheetSkin still has its two layers, so no refused call created one along the way.
    EXPECT_EQ(managerOf("sheetSkin").getLayers().size(), 2u);
    EXPECT_EQ(result("undoInfo -q -undoName"), "");
}

TEST_F(ToolsCommandTest, TheReportNamesTheLineAndTheStatus) {
    buildSheet();
    std::string errors;
    ASSERT_EQ(
        toolsReporting(R"({"tool": "unifyWeights", "target": "nothing", "layer": 1})", errors),
        MS::kFailure);
    ASSERT_EQ(errors.rfind(REPORT, 0), 0u) << errors;
    // What remains after the prefix is the line number digits, a newline, and then the message.
    const std::string rest = errors.substr(std::string(REPORT).size());
    const std::size_t lineEnd = rest.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_GT(std::stoi(rest.substr(0, lineEnd)), 0);
    // The message names the argument key in quotes, then the reason and the value that was given.
    EXPECT_EQ(rest.substr(lineEnd + 1), "\"target\": no layer data found for \"nothing\"\n");
}

TEST_F(ToolsCommandTest, ClosestJointUndoesAndRedoesThroughTheUndoQueue) {
    buildSheet();
    const auto before = allSkinWeights();
    ASSERT_EQ(tools(R"({"tool": "closestJoint", "target": "sheet", "layer": 1,
                        "influences": [0, 1]})"),
              MS::kSuccess);
    const auto assigned = allSkinWeights();
    // With influences [0, 1], vertex 0 goes wholly to influence 0 and vertex 4 wholly to influence
    // 1.
    EXPECT_EQ(assigned[0], (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(assigned[4], (std::vector<double>{0.0, 1.0}));
    undo();
    EXPECT_EQ(allSkinWeights(), before);
    redo();
    EXPECT_EQ(allSkinWeights(), assigned);
}

TEST_F(ToolsCommandTest, UnifyActsOnTheSoftSelectionOfTheTargetMesh) {
    buildSheet();
    const auto before = allSkinWeights();
    // The centre vertex is selected with a soft-select falloff of 1.5, which reaches its neighbour
    // 11 but not the corners 0 and 24.
    run("select -r sheet.vtx[12]");
    run("softSelect -sse on -ssd 1.5");
    // Here the target is named by its skin cluster rather than by its mesh, and the command
    // accepts that too.
    ASSERT_EQ(tools(R"({"tool": "unifyWeights", "target": "sheetSkin", "layer": 1,
                        "overallEffect": 1.0})"),
              MS::kSuccess);
    const auto unified = allSkinWeights();
    // The corners lie outside the falloff; the centre moved to the patch's distribution.
    EXPECT_EQ(unified[0], before[0]);
    EXPECT_EQ(unified[24], before[24]);
    EXPECT_NE(unified[11], before[11]);
    // After unifying, the two influence weights of the centre vertex still sum to 1.
    EXPECT_NEAR(unified[12][0] + unified[12][1], 1.0, 1e-6);
    undo();
    EXPECT_EQ(allSkinWeights(), before);
    redo();
    EXPECT_EQ(allSkinWeights(), unified);
}

TEST_F(ToolsCommandTest, UnifyWithNoEffectIsStillAnUndoableStep) {
    buildSheet();
    const auto before = allSkinWeights();
    ASSERT_EQ(tools(R"({"tool": "unifyWeights", "target": "sheet", "layer": 1,
                        "overallEffect": 0.0})"),
              MS::kSuccess);
    EXPECT_EQ(allSkinWeights(), before);
    // Even a call that changes no weight leaves vrdl2Tools as the name of the next undo step.
    EXPECT_NE(result("undoInfo -q -undoName").find("vrdl2Tools"), std::string::npos);
    // Written as an integer, the effect is not read: the default 1.0 unifies.
    ASSERT_EQ(tools(R"({"tool": "unifyWeights", "target": "sheet", "layer": 1,
                        "overallEffect": 0})"),
              MS::kSuccess);
    // The integer 0 is ignored, so the default effect applies and the weights change.
    EXPECT_NE(allSkinWeights(), before);
}

// ---- transfer

class TransferToolTest : public ToolsCommandTest {
protected:
    // Adds a second skinned plane named other with two joints and layers, and adds a layer named
    // second to sheetSkin. The undo queue is then flushed, so undo in each test reaches only that
    // test's own steps.
    void SetUp() override {
        ToolsCommandTest::SetUp();
        buildSheet();
        runAll({"polyPlane -w 4 -h 4 -sx 6 -sy 6 -n other", "select -cl",
                "joint -p -1 0 0 -n otherLeft", "select -cl", "joint -p 1 0 0 -n otherRight",
                "skinCluster -tsb -mi 2 -n otherSkin otherLeft otherRight other", "select -cl"});
        addLayers("otherSkin");
        run("vrdl2Layers -add -n second sheetSkin");
        run("flushUndo");
    }
    // Gives the layer ids in the order in which the manager's layer container holds them.
    static std::vector<std::int32_t> layerIds(const SkinLayerManager& manager) {
        std::vector<std::int32_t> ids;
        for (const auto& entry : manager.getLayers())
            ids.push_back(entry.first);
        return ids;
    }
};

TEST_F(TransferToolTest, UndoTakesTheCreatedLayersOutAndRedoPutsTheSameOnesBack) {
    SkinLayerManager& target = managerOf("otherSkin");
    const std::string layersBefore = result("vrdl2Layers -q -ll otherSkin");
    // The mapping is a flat list read two numbers at a time, and the second number of each pair
    // names an influence of the target's skin cluster.
    ASSERT_EQ(tools(R"({"tool": "transfer", "source": "sheet", "target": "other",
                        "influencesMapping": [0, 0, 1, 1]})"),
              MS::kSuccess);
    const std::vector<std::int32_t> ids = layerIds(target);
    // The target had two layers and the transfer adds two more, each checked to sit directly under
    // the root layer.
    ASSERT_EQ(ids.size(), 4u);
    std::vector<const SkinLayer*> created;
    for (const std::int32_t id : {ids[2], ids[3]}) {
        created.push_back(target.getLayerByID(id));
        EXPECT_EQ(created.back()->getParent(), target.getRootLayer());
    }
    const std::string layersAfter = result("vrdl2Layers -q -ll otherSkin");

    undo();
    // Undo removes exactly the two created ids and leaves the layer list text as it was before the
    // transfer.
    EXPECT_EQ(layerIds(target), (std::vector<std::int32_t>{ids[0], ids[1]}));
    EXPECT_EQ(result("vrdl2Layers -q -ll otherSkin"), layersBefore);
    redo();
    EXPECT_EQ(layerIds(target), ids);
    // Redo puts back the same layer objects at the same addresses and with the same ids; it does
    // not create new ones.
    EXPECT_EQ(target.getLayerByID(ids[2]), created[0]);
    EXPECT_EQ(target.getLayerByID(ids[3]), created[1]);
    EXPECT_EQ(result("vrdl2Layers -q -ll otherSkin"), layersAfter);
}

TEST_F(TransferToolTest, AnEmptyMappingChangesNothingAndAnUnpairedLastNumberIsIgnored) {
    SkinLayerManager& target = managerOf("otherSkin");
    EXPECT_EQ(tools(R"({"tool": "transfer", "source": "sheet", "target": "other",
                        "influencesMapping": []})"),
              MS::kInvalidParameter);
    EXPECT_EQ(tools(R"({"tool": "transfer", "source": "sheet", "target": "other",
                        "influencesMapping": [1]})"),
              MS::kInvalidParameter);
    EXPECT_EQ(tools(R"({"tool": "transfer", "source": "sheet", "target": "other",
                        "influencesMapping": "0,0"})"),
              MS::kInvalidParameter);
    // Naming the source's own skin cluster as the target is refused.
    EXPECT_EQ(tools(R"({"tool": "transfer", "source": "sheet", "target": "sheetSkin",
                        "influencesMapping": [0, 0]})"),
              MS::kInvalidParameter);
    // Influence 9 is not an influence of the target's skin cluster.
    EXPECT_EQ(tools(R"({"tool": "transfer", "source": "sheet", "target": "other",
                        "influencesMapping": [0, 0, 1, 9]})"),
              MS::kInvalidParameter);
    EXPECT_EQ(target.getLayers().size(), 2u);
    // The pair (1, 1) is used and the trailing 2 is ignored, so two layers are created, taking the
    // count from 2 to 4.
    ASSERT_EQ(tools(R"({"tool": "transfer", "source": "sheet", "target": "other",
                        "influencesMapping": [1, 1, 2]})"),
              MS::kSuccess);
    EXPECT_EQ(target.getLayers().size(), 4u);
}

// ---- files

TEST_F(ToolsCommandTest, ExportWritesTheFileAndImportAnswersWithItsInfluences) {
    buildSheet();
    const std::string path = ::testing::TempDir() + "toolsCommandTest.json";
    // Any earlier file is removed first, so the check that the file opens shows this run wrote it.
    std::remove(path.c_str());
    ASSERT_EQ(tools(R"({"tool": "exportJsonFile", "target": "sheet", "file": ")" + path + "\"}"),
              MS::kSuccess);
    EXPECT_TRUE(std::ifstream(path).good());
    // Nothing to undo: files are not scene changes.
    EXPECT_EQ(result("undoInfo -q -undoName"), "");

    // A path in a directory that does not exist makes the export fail.
    EXPECT_NE(tools(R"({"tool": "exportJsonFile", "target": "sheet",
                        "file": "/nonexistent-dir/x.json"})"),
              MS::kSuccess);

    const std::string answer =
        result("vrdl2Tools " + quoted(R"({"tool": "importJsonFile", "file": ")" + path + "\"}"));
    EXPECT_EQ(answer.rfind("{\"influences\":", 0), 0u) << answer;
    // The imported layers can go onto a real mesh from the reference mesh.
    ASSERT_EQ(tools(R"({"tool": "transfer", "source": "-reference-mesh-", "target": "sheet",
                        "influencesMapping": [0, 0, 1, 1]})"),
              MS::kSuccess);
    // One layer is created on sheetSkin, which goes from two layers to three.
    EXPECT_EQ(managerOf("sheetSkin").getLayers().size(), 3u);
    std::remove(path.c_str());
}

} // namespace
