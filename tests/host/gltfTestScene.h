#pragma once

// The fixture of the interchange tests: an empty scene and undo queue, a fresh directory for
// files, the host's messages captured, and short ways to run commands and reach nodes.

#include "graphTestTypes.h"

#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace gltf_test {

class InterchangeTest : public graph_test::GraphTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string file(const std::string& name) const { return directory + "/" + name; }
    // Runs a script as the shell does (undo queue on); messages collects what it shows.
    MStatus run(const std::string& script);
    std::vector<std::string> lines() const;
    bool shown(const std::string& line) const;
    // A command's string array result.
    std::vector<std::string> results(const std::string& command);

    MObject node(const std::string& name) const;
    // Names of every node in the scene (not the default ones), in creation order.
    std::vector<std::string> sceneNodes() const;
    // The displayed points of a mesh shape (deformed), object space.
    std::vector<MPoint> points(const std::string& shape) const;
    // Weight of vertex v for logical influence k.
    double weight(const std::string& skinCluster, unsigned int v, unsigned int k) const;

    std::string directory;
};

} // namespace gltf_test
