// Scene files in both forms: what is saved comes back (nodes, parents, values, weights,
// connections, plug-in data through the node's internal attribute), saving is deterministic,
// and opening replaces the scene only when it succeeds.

#include "sceneFileTestScene.h"

#include "graph/Scene.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace scene_test {
namespace {

using host_scenefile::SceneFormat;

} // namespace
} // namespace scene_test

namespace host_scenefile {
void PrintTo(SceneFormat format, std::ostream* out) {
    *out << (format == SceneFormat::kText ? "text" : "binary");
}
} // namespace host_scenefile

namespace scene_test {
namespace {

class SceneFileRoundTrip : public SceneFileTest, public ::testing::WithParamInterface<SceneFormat> {
protected:
    std::string fileName() const {
        return path(GetParam() == SceneFormat::kText ? "scene.ma" : "scene.mb");
    }
};

TEST_P(SceneFileRoundTrip, OpeningWhatWasSavedGivesTheSameScene) {
    buildScene();
    const std::string before = describeScene();
    MString error;
    ASSERT_TRUE(host_scenefile::saveScene(fileName(), GetParam(), error)) << error.asChar();
    host_scenefile::newScene();
    ASSERT_EQ(host_detail::Scene::instance().addedNodeCount(), 0u);
    ASSERT_TRUE(host_scenefile::openScene(fileName(), error)) << error.asChar();
    EXPECT_EQ(describeScene(), before);
    EXPECT_EQ(host_scenefile::sceneName(), fileName());
    EXPECT_EQ(stateOf("layers"), (std::vector<int>{1, 2, 3}));
}

TEST_P(SceneFileRoundTrip, SavingTwiceGivesTheSameBytes) {
    buildScene();
    MString error;
    ASSERT_TRUE(host_scenefile::saveScene(path("a"), GetParam(), error));
    ASSERT_TRUE(host_scenefile::saveScene(path("b"), GetParam(), error));
    EXPECT_EQ(readFile(path("a")), readFile(path("b")));
    // And a scene opened from a file saves back to the same bytes.
    ASSERT_TRUE(host_scenefile::openScene(path("a"), error)) << error.asChar();
    ASSERT_TRUE(host_scenefile::saveScene(path("c"), GetParam(), error));
    EXPECT_EQ(readFile(path("a")), readFile(path("c")));
}

TEST_P(SceneFileRoundTrip, BothFormsCarryTheSameContent) {
    buildScene();
    MString error;
    const SceneFormat other =
        GetParam() == SceneFormat::kText ? SceneFormat::kBinary : SceneFormat::kText;
    ASSERT_TRUE(host_scenefile::saveScene(path("first"), GetParam(), error));
    ASSERT_TRUE(host_scenefile::openScene(path("first"), error)) << error.asChar();
    ASSERT_TRUE(host_scenefile::saveScene(path("converted"), other, error));
    ASSERT_TRUE(host_scenefile::openScene(path("converted"), error)) << error.asChar();
    ASSERT_TRUE(host_scenefile::saveScene(path("back"), GetParam(), error));
    EXPECT_EQ(readFile(path("first")), readFile(path("back")));
}

TEST_P(SceneFileRoundTrip, AFileThatNeedsAnUnloadedPlugInNamesIt) {
    buildScene();
    MString error;
    ASSERT_TRUE(host_scenefile::saveScene(fileName(), GetParam(), error));
    // The plug-in stays registered in this process; a handler is still asked for plug-ins
    // that are missing, so make the file name one that is not loaded.
    std::string content = readFile(fileName());
    const std::size_t at = content.find("sceneTestPlugin");
    ASSERT_NE(at, std::string::npos);
    content[at] = 'X';
    writeFile(fileName(), content);
    const std::string before = describeScene();
    EXPECT_FALSE(host_scenefile::openScene(fileName(), error));
    EXPECT_NE(std::string(error.asChar()).find("requires plug-in \"XceneTestPlugin\""),
              std::string::npos)
        << error.asChar();
    std::vector<std::string> asked;
    host_scenefile::setRequiresHandler([&asked](const std::string& plugin) {
        asked.push_back(plugin);
        return MStatus(MS::kFailure, "no such plug-in");
    });
    EXPECT_FALSE(host_scenefile::openScene(fileName(), error));
    EXPECT_EQ(asked, std::vector<std::string>{"XceneTestPlugin"});
    EXPECT_NE(std::string(error.asChar()).find("could not be loaded: no such plug-in"),
              std::string::npos)
        << error.asChar();
    EXPECT_EQ(describeScene(), before);
}

TEST_P(SceneFileRoundTrip, UnknownNodeTypesFailTheOpenAndKeepTheScene) {
    buildScene();
    MString error;
    ASSERT_TRUE(host_scenefile::saveScene(fileName(), GetParam(), error));
    std::string content = readFile(fileName());
    const std::size_t at = content.find("sceneTestNode");
    ASSERT_NE(at, std::string::npos);
    content.replace(at, 13, "sceneTestNodX");
    writeFile(fileName(), content);
    const std::string before = describeScene();
    EXPECT_FALSE(host_scenefile::openScene(fileName(), error));
    EXPECT_NE(std::string(error.asChar()).find("unknown node type \"sceneTestNodX\""),
              std::string::npos)
        << error.asChar();
    EXPECT_EQ(describeScene(), before);
    EXPECT_EQ(stateOf("layers"), (std::vector<int>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Forms, SceneFileRoundTrip,
                         ::testing::Values(SceneFormat::kText, SceneFormat::kBinary),
                         [](const ::testing::TestParamInfo<SceneFormat>& info) {
                             return info.param == SceneFormat::kText ? "Text" : "Binary";
                         });

TEST_F(SceneFileTest, MissingFilesFailWithoutTouchingTheScene) {
    buildScene();
    const std::string before = describeScene();
    MString error;
    EXPECT_FALSE(host_scenefile::openScene(path("nothing.ma"), error));
    EXPECT_EQ(std::string(error.asChar()), path("nothing.ma") + ": cannot be read");
    EXPECT_FALSE(host_scenefile::saveScene(path("no/such/dir.ma"), SceneFormat::kText, error));
    EXPECT_EQ(describeScene(), before);
}

// A save goes through a temporary file: when it cannot be put in place, what stood there is
// left as it was and no temporary stays behind; a save that succeeds leaves only its file.
TEST_F(SceneFileTest, SavesAppearWholeOrNotAtAll) {
    buildScene();
    MString error;
    ASSERT_TRUE(host_scenefile::saveScene(path("kept.ma"), SceneFormat::kText, error));
    ASSERT_TRUE(host_scenefile::saveScene(path("kept.ma"), SceneFormat::kText, error));
    const std::string saved = readFile(path("kept.ma"));
    // A folder that is not empty cannot be replaced by a file.
    std::filesystem::create_directories(path("taken.mb"));
    std::ofstream(path("taken.mb/inside")) << "kept";
    EXPECT_FALSE(host_scenefile::saveScene(path("taken.mb"), SceneFormat::kBinary, error));
    EXPECT_EQ(readFile(path("taken.mb/inside")), "kept");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept.ma", "taken.mb"}));
    EXPECT_EQ(readFile(path("kept.ma")), saved);
}

} // namespace
} // namespace scene_test

namespace scene_test {
namespace {

// Numbers that are not finite can only come through the API; a save writes 0 in their place
// and says so, so that the file opens again.
TEST_P(SceneFileRoundTrip, NumbersThatAreNotFiniteAreSavedAsZeroWithAWarning) {
    buildScene();
    MPlug translate = MFnDependencyNode(host_detail::Scene::instance().find("pPlane1")->handle())
                          .findPlug("translate", true);
    ASSERT_TRUE(translate.child(0).setDouble(std::nan("")));
    const double ty = translate.child(1).asDouble();
    MString error;
    messages.clear();
    ASSERT_TRUE(host_scenefile::saveScene(fileName(), GetParam(), error)) << error.asChar();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].second.find("pPlane1.t: 1 number(s) that are not finite are saved as 0"),
              std::string::npos)
        << messages[0].second;
    ASSERT_TRUE(host_scenefile::openScene(fileName(), error)) << error.asChar();
    translate = MFnDependencyNode(host_detail::Scene::instance().find("pPlane1")->handle())
                    .findPlug("translate", true);
    EXPECT_EQ(translate.child(0).asDouble(), 0.0);
    EXPECT_EQ(translate.child(1).asDouble(), ty);
}

} // namespace
} // namespace scene_test
