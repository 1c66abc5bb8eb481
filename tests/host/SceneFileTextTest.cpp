// The text scene form: what it looks like, and malformed files, which fail with the line of
// the fault and leave the current scene as it was.

#include "sceneFileTestScene.h"

#include "graph/Scene.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>

namespace scene_test {
namespace {

using host_scenefile::SceneFormat;

// The saved text is checked for one sample of each statement and value shape it writes: header
// comment, requires with version, parented createNode, double3, a quoted string with escapes,
// booleans, bulk mesh and skinWeights data, an element range, plug-in data and connections.
TEST_F(SceneFileTest, TextScenesAreStatementsWithCompactBulkValues) {
    buildScene();
    MString error;
    ASSERT_TRUE(host_scenefile::saveScene(path("s.ma"), SceneFormat::kText, error));
    const std::string text = readFile(path("s.ma"));
    // rfind with position 0 can only match at the start, so this checks that the file begins with
    // "//".
    EXPECT_EQ(text.rfind("//", 0), 0u);
    EXPECT_NE(text.find("requires \"sceneTestPlugin\" \"2.5\";"), std::string::npos);
    EXPECT_NE(text.find("createNode mesh -n \"pPlane1Shape\" -p \"pPlane1\";"), std::string::npos);
    EXPECT_NE(text.find("setAttr \".t\" -type \"double3\" 0 0.5 0;"), std::string::npos);
    EXPECT_NE(text.find("setAttr \".otp\" -type \"string\" \"elbow \\\"left\\\"\\n\";"),
              std::string::npos);
    EXPECT_NE(text.find("setAttr \".io\" 1;"), std::string::npos);
    EXPECT_NE(text.find("setAttr \".i\" -type \"mesh\" 16"), std::string::npos);
    // In the skinWeights layout, 3 is the column count, 0 1 2 are the column indices and 16 is the
    // number of rows that follow.
    EXPECT_NE(text.find("setAttr \".wl\" -type \"skinWeights\" 3 0 1 2 16"), std::string::npos);
    EXPECT_NE(text.find("setAttr \".bw[3:4]\" 0.25 0.75;"), std::string::npos);
    EXPECT_NE(text.find("setAttr \".st\" -type \"sceneTestList\" 3 1 2 3;"), std::string::npos);
    EXPECT_NE(text.find("connectAttr \"joint1.wm[0]\" \"skinCluster1.ma[0]\";"), std::string::npos);
    // Computed values are not saved.
    EXPECT_EQ(text.find("\".og"), std::string::npos);
    EXPECT_EQ(text.find("\".wm"), std::string::npos);
}

struct MalformedText {
    const char* name;
    std::string text;
    int line;
    const char* message;
};

constexpr const char* kHeader = "//scene\n";

const MalformedText kMalformedTexts[] = {
    {"UnknownStatement", "createNode transform -n \"a\";\nfoo 1;\n", 3,
     "unknown statement \"foo\""},
    {"SetAttrFirst", "setAttr \".t\" 1 2 3;\n", 2, "setAttr before any createNode"},
    {"UnclosedString", "createNode transform -n \"a;\n", 2, "string is not closed"},
    {"MissingSemicolon", "createNode transform -n \"a\"\ncreateNode transform -n \"b\";", 3,
     "expected -n NAME or -p PARENT"},
    {"TruncatedStatement", "createNode transform -n \"a\";\nsetAttr \".t\" -type \"double3\" 1 2",
     3, "expected a number"},
    {"BadNumber", "createNode transform -n \"a\";\nsetAttr \".t\" -type \"double3\" 1 x 2;", 3,
     "expected a number"},
    {"WrongCount", "createNode transform -n \"a\";\n\n  setAttr \".t\" -type \"double3\" 1 2;", 4,
     "takes 3 numbers, not 2"},
    {"UnknownType", "createNode noSuchType -n \"a\";\n", 2, "unknown node type \"noSuchType\""},
    {"UnknownAttribute", "createNode transform -n \"a\";\nsetAttr \".nope\" 1;\n", 3,
     "has no attribute \"nope\""},
    {"HugeMeshCount", "createNode mesh -n \"m\";\nsetAttr \".i\" -type \"mesh\" 2000000000 0 0 0;",
     3, "is more than the file holds"},
    {"MeshVertexOutOfRange",
     "createNode mesh -n \"m\";\nsetAttr \".i\" -type \"mesh\" 3 0 0 0 1 0 0 0 1 0\n"
     " 1 3 3 0 1 7 \"map1\" 0 0;",
     4, "polygon vertex index out of range"},
    {"WeightColumnOutOfRange",
     "createNode skinCluster -n \"s\";\nsetAttr \".wl\" -type \"skinWeights\" 1 0 1 0 1 4 0.5;", 3,
     "expected a whole number from 0 to 0"},
    {"WeightRowsOutOfOrder",
     "createNode skinCluster -n \"s\";\nsetAttr \".wl\" -type \"skinWeights\" 1 0 2 5 0 4 0;", 3,
     "not in ascending vertex order"},
    {"DuplicateName", "createNode transform -n \"a\";\ncreateNode transform -n \"a\";", 3,
     "node name \"a\" is taken"},
    {"ConnectionToNothing", "createNode transform -n \"a\";\nconnectAttr \"a.t\" \"b.t\";", 3,
     "no node for plug \"b.t\""},
    {"UnclosedComment", "/* never closed\ncreateNode transform -n \"a\";", 2,
     "comment is not closed"},
    // No number of a scene is NaN or infinite.
    {"NaNPoint",
     "createNode mesh -n \"m\";\nsetAttr \".i\" -type \"mesh\" 3 0 0 0 nan 0 0 0 1 0\n"
     " 1 3 3 0 1 2 \"map1\" 0 0;",
     3, "expected a number, not \"nan\""},
    {"InfinitePoint",
     "createNode mesh -n \"m\";\nsetAttr \".i\" -type \"mesh\" 3 0 0 0 1 0 0 0 -inf 0\n"
     " 1 3 3 0 1 2 \"map1\" 0 0;",
     3, "expected a number, not \"-inf\""},
    {"NaNUV",
     "createNode mesh -n \"m\";\nsetAttr \".i\" -type \"mesh\" 3 0 0 0 1 0 0 0 1 0\n"
     " 1 3 3 0 1 2 \"map1\" 1 nan 0 0;",
     4, "expected a number, not \"nan\""},
    {"UVBeyondSinglePrecision",
     "createNode mesh -n \"m\";\nsetAttr \".i\" -type \"mesh\" 3 0 0 0 1 0 0 0 1 0\n"
     " 1 3 3 0 1 2 \"map1\" 1 1e39 0 0;",
     4, "expected a finite number within single precision, not \"1e39\""},
    {"InfiniteTranslate",
     "createNode transform -n \"a\";\nsetAttr \".t\" -type \"double3\" 0 inf 0;", 3,
     "expected a number, not \"inf\""},
    {"NaNMatrix",
     "createNode skinCluster -n \"s\";\n"
     "setAttr \".pm[0]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 NaN 0 1;",
     3, "expected a number, not \"NaN\""},
    {"NaNWeight",
     "createNode skinCluster -n \"s\";\nsetAttr \".wl\" -type \"skinWeights\" 1 0 1 0 1 0 nan;", 3,
     "expected a number, not \"nan\""},
    // Bytes of a damaged file are shown escaped, not echoed to the terminal.
    {"ControlBytes", "createNode transform -n \"a\";\n\x1b[31m\xff\x01;\n", 3,
     "unknown statement \"\\x1b[31m\\xff\\x01\""},
    {"NulByte", std::string("createNode transform -n \"a\0b\";\nsetAttr \".x\" 1;", 46), 2,
     "node name \"a\\x00b\" is taken or not a valid name"},
};

void PrintTo(const MalformedText& c, std::ostream* out) {
    *out << c.name;
}

class MalformedTextScene : public SceneFileTest,
                           public ::testing::WithParamInterface<MalformedText> {};

// The rfind at 0 requires the message to begin with the file path and " line N: ". The unchanged
// description and plug-in state show that a failed open leaves the built scene in place.
TEST_P(MalformedTextScene, FailsWithTheLineAndKeepsTheScene) {
    buildScene();
    const std::string before = describeScene();
    const std::string file = path("bad.ma");
    writeFile(file, std::string(kHeader) + GetParam().text);
    MString error;
    EXPECT_FALSE(host_scenefile::openScene(file, error));
    const std::string message = error.asChar();
    EXPECT_EQ(message.rfind(file + " line " + std::to_string(GetParam().line) + ": ", 0), 0u)
        << message;
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    EXPECT_EQ(describeScene(), before);
    EXPECT_EQ(stateOf("layers"), (std::vector<int>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedTextScene, ::testing::ValuesIn(kMalformedTexts),
                         [](const ::testing::TestParamInfo<MalformedText>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SceneFileTest, TextAcceptsCommentsBooleansAndElementRanges) {
    const std::string file = path("hand.ma");
    // The comments must be skipped and "no" read as false. Element range [2:4] takes three values,
    // and "+2e-1", with a plus sign and an exponent, is 0.2 at index 4.
    writeFile(file, "/* written by hand */ createNode transform -n \"a\"; // a comment\n"
                    "setAttr \".v\" no;\n"
                    "createNode skinCluster -n \"s\";\n"
                    "setAttr \".bw[2:4]\" 0.5 1 +2e-1;\n");
    MString error;
    ASSERT_TRUE(host_scenefile::openScene(file, error)) << error.asChar();
    host_detail::Node* a = host_detail::Scene::instance().find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(MFnDependencyNode(a->handle()).findPlug("visibility", true).asBool());
    MPlug blend =
        MFnDependencyNode(host_detail::Scene::instance().find("s")->handle()).findPlug("bw", true);
    ASSERT_EQ(blend.numElements(), 3u);
    EXPECT_EQ(blend.elementByLogicalIndex(4).asDouble(), 0.2);
}

// Small text must not make the reader or the skin cluster allocate much: the rows and columns
// a text lists must be there, and rows beyond the indices a file can name are refused.
TEST_F(SceneFileTest, SkinWeightsAskingForFarMoreThanTheTextHoldsAreRefused) {
    // 2000 columns and 1000 empty rows claim 2,000,000 weights from only a few kilobytes of text.
    // The second case names row 3000000000, which is above the largest index a file may name,
    // 2147483647.
    std::string manyColumns = "createNode skinCluster -n \"s\";\nsetAttr \".wl\" -type "
                              "\"skinWeights\" 2000";
    for (int c = 0; c < 2000; ++c)
        manyColumns += " " + std::to_string(c);
    std::string rows = " 1000";
    for (int r = 0; r < 1000; ++r)
        rows += " " + std::to_string(r) + " 0";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"rows times columns", manyColumns + rows + ";", "are more than the file holds"},
        {"a row beyond the nameable indices", manyColumns + " 1 3000000000 0;",
         "expected a whole number from 0 to 2147483647"},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.ma"), c.text);
        MString error;
        EXPECT_FALSE(host_scenefile::openScene(path("bad.ma"), error)) << c.what;
        EXPECT_NE(std::string(error.asChar()).find(c.message), std::string::npos)
            << c.what << ": " << error.asChar();
    }
}

TEST_F(SceneFileTest, FarArrayElementsRoundTripInBothForms) {
    const std::string file = path("far.ma");
    writeFile(file, "createNode skinCluster -n \"s\";\n"
                    "setAttr \".bw[1]\" 0.5;\n"
                    "setAttr \".bw[4194303]\" 0.25;\n"
                    "setAttr \".bw[2000000000:2000000001]\" 1 2;\n");
    // Each pass opens the hand-written file again, saves it in one form and reopens that save, so
    // both forms are checked starting from the same scene.
    for (const SceneFormat format : {SceneFormat::kText, SceneFormat::kBinary}) {
        MString error;
        ASSERT_TRUE(host_scenefile::openScene(file, error)) << error.asChar();
        ASSERT_TRUE(host_scenefile::saveScene(path("again"), format, error));
        ASSERT_TRUE(host_scenefile::openScene(path("again"), error)) << error.asChar();
        MPlug blend = MFnDependencyNode(host_detail::Scene::instance().find("s")->handle())
                          .findPlug("bw", true);
        MIntArray indices;
        // Only indices that were set are listed. Getting exactly these four shows that nothing was
        // filled in between 1 and 2000000001.
        blend.getExistingArrayAttributeIndices(indices);
        EXPECT_EQ(std::vector<int>(indices.begin(), indices.end()),
                  (std::vector<int>{1, 4194303, 2000000000, 2000000001}));
        EXPECT_EQ(blend.elementByLogicalIndex(4194303).asDouble(), 0.25);
        EXPECT_EQ(blend.elementByLogicalIndex(2000000001u).asDouble(), 2.0);
    }
}

} // namespace
} // namespace scene_test
