// The order in which a node's values from a file are applied: runs of elements of one array
// go in ascending index order (inserting in descending order was quadratic), everything else
// as the file has it, and a plug written twice keeps its last value.

#include "graphTestTypes.h"

#include "graph/Registry.h"
#include "graph/Scene.h"
#include "scenefile/AttributeOrder.h"
#include "scenefile/SceneFile.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MPlug.h>

namespace graph_test {
namespace {

using host_scenefile::AttributeRecord;

class SceneAttributeOrder : public GraphTest {};

TEST_F(SceneAttributeOrder, RunsOfOneArraysElementsGoInIndexOrder) {
    const host_detail::NodeType& type =
        *host_detail::Registry::instance().findNodeType("skinCluster");
    const char* plugs[] = {".pm[3]", ".pm[1]", ".pm[1]", ".sm", ".pm[0]", ".bw[9]", ".bw[2]"};
    std::vector<AttributeRecord> records;
    for (const char* plug : plugs) {
        AttributeRecord record;
        record.plug = plug;
        records.push_back(record);
    }
    std::vector<std::size_t> order;
    for (const AttributeRecord* record : host_scenefile::applicationOrder(type, records))
        order.push_back(static_cast<std::size_t>(record - records.data()));
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 0, 3, 4, 6, 5}));
}

// Took seconds per hundred thousand elements before, growing with their square.
TEST_F(SceneAttributeOrder, ElementsWrittenInDescendingOrderLoadWithTheLastValueOfEach) {
    const std::string identity = " -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1;\n";
    std::string text = "createNode skinCluster -n \"s\";\n";
    constexpr int kElements = 100000;
    for (int i = kElements; i > 0; --i)
        text += "setAttr \".pm[" + std::to_string(i) + "]\"" + identity;
    text += "setAttr \".pm[7]\" -type \"matrix\" 2 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1;\n";
    MString error;
    ASSERT_TRUE(host_scenefile::openSceneFromMemory(text, "descending.ma", error))
        << error.asChar();
    const MPlug array = MFnDependencyNode(host_detail::Scene::instance().find("s")->handle())
                            .findPlug("bindPreMatrix", true);
    EXPECT_EQ(array.numElements(), static_cast<unsigned int>(kElements));
    EXPECT_EQ(array.elementByPhysicalIndex(0).logicalIndex(), 1u);
    MObject data = array.elementByLogicalIndex(7).asMObject();
    EXPECT_EQ(MFnMatrixData(data).matrix()(0, 0), 2.0);
    host_scenefile::newScene();
}

} // namespace
} // namespace graph_test
