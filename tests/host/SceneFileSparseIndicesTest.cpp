// Scenes naming far element indices: a skin weight row or a blend weight at a vertex index in
// the millions or billions costs what it holds when opened, and comes back unchanged from a
// save and reopen in both forms.

#include "sceneFileTestScene.h"

#include "graph/Node.h"
#include "graph/Scene.h"
#include "nodes/DenseDoubleArrayStorage.h"
#include "nodes/SkinClusterNode.h"
#include "nodes/SkinWeightStorage.h"

#include <string>

namespace scene_test {
namespace {

using host_scenefile::SceneFormat;

constexpr unsigned int kColumns = 100;

// A skin cluster with one row of kColumns weights at the vertex and a blend weight there.
std::string farRowScene(unsigned int vertex) {
    std::string text = "//scene\ncreateNode skinCluster -n \"s\";\n\tsetAttr \".wl\" -type "
                       "\"skinWeights\" " +
                       std::to_string(kColumns);
    for (unsigned int c = 0; c < kColumns; ++c)
        text += " " + std::to_string(c);
    text += " 1\n\t\t" + std::to_string(vertex) + " " + std::to_string(kColumns);
    for (unsigned int c = 0; c < kColumns; ++c)
        text += " " + std::to_string(c) + " 0.01";
    text += ";\n\tsetAttr \".bw[" + std::to_string(vertex) + "]\" 0.5;\n";
    return text;
}

host_detail::Node& skinNode() {
    host_detail::Node* node = host_detail::Scene::instance().find("s");
    EXPECT_NE(node, nullptr);
    return *node;
}

class FarRowScene : public SceneFileTest, public ::testing::WithParamInterface<unsigned int> {};

TEST_P(FarRowScene, CostsOneRowAndSurvivesSaveAndReopen) {
    const unsigned int vertex = GetParam();
    writeFile(path("far.ma"), farRowScene(vertex));
    MString error;
    ASSERT_TRUE(host_scenefile::openScene(path("far.ma"), error)) << error.asChar();
    for (const SceneFormat format : {SceneFormat::kText, SceneFormat::kBinary}) {
        host_detail::Node& node = skinNode();
        const host_detail::SkinWeightStorage& weights = host_detail::skinWeightStorage(node);
        EXPECT_EQ(weights.existingRows(), std::vector<unsigned int>{vertex});
        EXPECT_EQ(weights.columnCount(), kColumns);
        EXPECT_DOUBLE_EQ(weights.weight(vertex, kColumns - 1), 0.01);
        EXPECT_LT(weights.memoryBytes(), std::size_t(1) << 20);
        const host_detail::DenseDoubleArrayStorage& blend = host_detail::blendWeightStorage(node);
        EXPECT_EQ(blend.existing(), std::vector<unsigned int>{vertex});
        EXPECT_EQ(blend.value(vertex), 0.5);
        EXPECT_LT(blend.memoryBytes(), std::size_t(1) << 20);

        const std::string saved = path(format == SceneFormat::kText ? "again.ma" : "again.mb");
        ASSERT_TRUE(host_scenefile::saveScene(saved, format, error)) << error.asChar();
        ASSERT_TRUE(host_scenefile::openScene(saved, error)) << error.asChar();
    }
}

INSTANTIATE_TEST_SUITE_P(Vertices, FarRowScene,
                         ::testing::Values(4194303u, 2000000000u, 0x7FFFFFFFu));

} // namespace
} // namespace scene_test
