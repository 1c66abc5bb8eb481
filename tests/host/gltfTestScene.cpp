/*
 * Implements the interchange fixture on top of GraphTest. Set-up empties the undo queue and makes
 * a private temporary directory, and tear-down empties the queue again and removes that directory.
 * The helpers reach the host through its script runner, command execution, selection list and mesh
 * function set. They turn failures into test expectations instead of stopping the test.
 */
#include "gltfTestScene.h"

#include "commands/CommandEngine.h"
#include "commands/UndoQueue.h"
#include "graph/Node.h"
#include "graph/Scene.h"
#include "nodes/SkinClusterNode.h"
#include "nodes/SkinWeightStorage.h"

#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <cstdlib>

namespace gltf_test {

void InterchangeTest::SetUp() {
    GraphTest::SetUp();
    // Starts each test with no undo entries left over from the one before.
    host_commands::UndoQueue::instance().flush();
    char pattern[] = "/tmp/interchangeXXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a string
    // literal.
    directory = mkdtemp(pattern);
}

void InterchangeTest::TearDown() {
    // Empties the queue before the directory goes and before the base class clears the scene.
    host_commands::UndoQueue::instance().flush();
    // The path is quoted for the shell, and the removal must exit with status 0.
    EXPECT_EQ(std::system(("rm -rf '" + directory + "'").c_str()), 0);
    GraphTest::TearDown();
}

MStatus InterchangeTest::run(const std::string& script) {
    return host_commands::runScript(script, host_commands::RunOptions());
}

std::vector<std::string> InterchangeTest::lines() const {
    std::vector<std::string> out;
    for (const auto& message : messages)
        out.push_back(host_detail::displayLine(message.first, message.second));
    return out;
}

bool InterchangeTest::shown(const std::string& line) const {
    for (const std::string& each : lines()) {
        if (each == line)
            return true;
    }
    return false;
}

std::vector<std::string> InterchangeTest::results(const std::string& command) {
    MStringArray result;
    // Runs the command with display off and undo on, and fills result with its string array.
    const MStatus status = MGlobal::executeCommand(MString(command.c_str()), result, false, true);
    EXPECT_TRUE(status) << command << ": " << status.errorString().asChar();
    std::vector<std::string> out;
    for (unsigned int i = 0; i < result.length(); ++i)
        out.push_back(result[i].asChar());
    return out;
}

MObject InterchangeTest::node(const std::string& name) const {
    MSelectionList list;
    MObject out;
    // An unknown name leaves out as a null MObject.
    if (list.add(MString(name.c_str())))
        list.getDependNode(0, out);
    return out;
}

std::vector<std::string> InterchangeTest::sceneNodes() const {
    std::vector<std::string> names;
    for (const auto& each : host_detail::Scene::instance().nodes()) {
        if (!each->isDefault)
            names.push_back(each->name);
    }
    return names;
}

std::vector<MPoint> InterchangeTest::points(const std::string& shape) const {
    MPointArray array;
    EXPECT_TRUE(MFnMesh(node(shape)).getPoints(array)) << shape;
    std::vector<MPoint> out;
    for (unsigned int i = 0; i < array.length(); ++i)
        out.push_back(array[i]);
    return out;
}

double InterchangeTest::weight(const std::string& skinCluster, unsigned int v,
                               unsigned int k) const {
    host_detail::Node* skin = host_detail::nodeOf(node(skinCluster));
    EXPECT_NE(skin, nullptr) << skinCluster;
    // A missing skin cluster records a failed expectation and reads as weight 0.
    return skin == nullptr ? 0.0 : host_detail::skinWeightStorage(*skin).weight(v, k);
}

} // namespace gltf_test
