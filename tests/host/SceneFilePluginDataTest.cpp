// Plug-in values that cannot be read when a scene opens: reported, the rest of the scene
// loads, and the value goes back to the next save of the same form unchanged.

#include "sceneFileTestScene.h"

#include "graph/Scene.h"

namespace scene_test {
namespace {

using host_scenefile::SceneFormat;

struct UnreadableCase {
    const char* name;
    SceneFormat format;
    const char* file;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadablePluginValue : public SceneFileTest,
                              public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadablePluginValue, IsReportedKeptAndWrittenBackUnchanged) {
    buildScene();
    stateOf("layers") = {4, 5};
    MString error;
    const std::string file = path(GetParam().file);
    ASSERT_TRUE(host_scenefile::saveScene(file, GetParam().format, error));
    const std::string saved = readFile(file);

    TestDataControl::failReads = true;
    messages.clear();
    ASSERT_TRUE(host_scenefile::openScene(file, error)) << error.asChar();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, host_detail::DisplayKind::kWarning);
    EXPECT_NE(messages[0].second.find("layers.st: could not read data of type \"sceneTestList\""),
              std::string::npos)
        << messages[0].second;
    // The rest of the scene is there; the node did not get the value.
    EXPECT_NE(host_detail::Scene::instance().find("skinCluster1"), nullptr);
    EXPECT_TRUE(stateOf("layers").empty());

    TestDataControl::failReads = false;
    ASSERT_TRUE(host_scenefile::saveScene(path("again"), GetParam().format, error));
    EXPECT_EQ(readFile(path("again")), saved);
    // Once the value can be read, it is the node's again.
    ASSERT_TRUE(host_scenefile::openScene(path("again"), error)) << error.asChar();
    EXPECT_EQ(stateOf("layers"), (std::vector<int>{4, 5}));
}

// An exception from a plug-in's reader (memory running out) fails the open and leaves the
// scene as it was, not half of the file's.
TEST_P(UnreadablePluginValue, AnExceptionWhileBuildingKeepsThePreviousScene) {
    buildScene();
    MString error;
    const std::string file = path(GetParam().file);
    ASSERT_TRUE(host_scenefile::saveScene(file, GetParam().format, error));
    host_scenefile::newScene();
    createDag("transform", "keep");
    TestDataControl::throwOnRead = true;
    EXPECT_FALSE(host_scenefile::openScene(file, error));
    TestDataControl::throwOnRead = false;
    EXPECT_NE(std::string(error.asChar()).find("could not be built: std::bad_alloc"),
              std::string::npos)
        << error.asChar();
    EXPECT_NE(host_detail::Scene::instance().find("keep"), nullptr);
    EXPECT_EQ(host_detail::Scene::instance().find("skinCluster1"), nullptr);
    EXPECT_EQ(host_detail::Scene::instance().addedNodeCount(), 1u);
}

TEST_P(UnreadablePluginValue, TheOtherFormGetsTheCurrentValueAndAWarning) {
    buildScene();
    MString error;
    const std::string file = path(GetParam().file);
    ASSERT_TRUE(host_scenefile::saveScene(file, GetParam().format, error));
    TestDataControl::failReads = true;
    ASSERT_TRUE(host_scenefile::openScene(file, error));
    TestDataControl::failReads = false;
    stateOf("layers") = {9};
    messages.clear();
    const SceneFormat other =
        GetParam().format == SceneFormat::kText ? SceneFormat::kBinary : SceneFormat::kText;
    ASSERT_TRUE(host_scenefile::saveScene(path("other"), other, error));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].second.find("cannot be converted"), std::string::npos);
    ASSERT_TRUE(host_scenefile::openScene(path("other"), error)) << error.asChar();
    EXPECT_EQ(stateOf("layers"), (std::vector<int>{9}));
}

const UnreadableCase kUnreadableCases[] = {
    {"Text", SceneFormat::kText, "s.ma"},
    {"Binary", SceneFormat::kBinary, "s.mb"},
};

INSTANTIATE_TEST_SUITE_P(Forms, UnreadablePluginValue, ::testing::ValuesIn(kUnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SceneFileTest, AValueWrittenAfterTheOpenReplacesTheKeptOne) {
    writeFile(path("s.ma"), "createNode sceneTestNode -n \"layers\";\n"
                            "setAttr \".st\" -type \"sceneTestList\" not a list;\n");
    MString error;
    ASSERT_TRUE(host_scenefile::openScene(path("s.ma"), error)) << error.asChar();
    ASSERT_TRUE(host_scenefile::saveScene(path("kept.ma"), SceneFormat::kText, error));
    EXPECT_NE(readFile(path("kept.ma")).find("-type \"sceneTestList\" not a list;"),
              std::string::npos);
    // An unknown data type is kept the same way.
    writeFile(path("t.ma"), "createNode sceneTestNode -n \"layers\";\n"
                            "setAttr \".st\" -type \"noSuchData\" {1, 2} \"x;y\";\n");
    ASSERT_TRUE(host_scenefile::openScene(path("t.ma"), error)) << error.asChar();
    ASSERT_TRUE(host_scenefile::saveScene(path("kept.ma"), SceneFormat::kText, error));
    EXPECT_NE(readFile(path("kept.ma")).find("-type \"noSuchData\" {1, 2} \"x;y\";"),
              std::string::npos);
    // A new scene forgets kept values.
    host_scenefile::newScene();
    EXPECT_EQ(host_detail::Scene::instance().addedNodeCount(), 0u);
    EXPECT_TRUE(host_scenefile::sceneName().empty());
}

} // namespace
} // namespace scene_test
