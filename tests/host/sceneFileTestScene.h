#pragma once

// Scenes the scene file tests save and open: transforms, joints, a plane bound to a skin
// cluster, and a node of a test plug-in whose internal attribute holds plug-in data (the way
// a plug-in keeps its own state in scenes).

#include "graphTestTypes.h"

#include "scenefile/SceneFile.h"

#include <string>
#include <vector>

namespace scene_test {

// The test data type's values: a list of ints. Text tokens "N v1 ... vN"; bytes: the ints.
// Reads fail while failReads is set, or for a count that does not match.
// Reads throw std::bad_alloc while throwOnRead is set (as when memory runs out).
struct TestDataControl {
    static bool failReads;
    static bool throwOnRead;
};

class SceneFileTest : public graph_test::GraphTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // pPlane1 (3x3 quads, moved), joints joint1..joint3 (side/type/otherType set), bound by
    // skinCluster1 with blend weights; a test plug-in node with state {1, 2, 3}.
    void buildScene();
    std::string path(const std::string& name) const;
    // Everything a round trip must keep, as text: nodes, parents, values, connections and
    // the deformed points.
    std::string describeScene() const;

    std::string directory;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// The test plug-in node's state.
std::vector<int>& stateOf(const std::string& nodeName);

} // namespace scene_test
