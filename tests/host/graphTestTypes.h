#pragma once

// Node types the graph tests build scenes from, registered once per process the way the
// host's own types are, and a fixture that starts every test from an empty scene.

#include "graph/AttributeStorage.h"
#include "graph/Display.h"

#include <maya/MObject.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace graph_test {

// "testNode": a (double, keyable), b (int), sum = a + b (computed), label (string),
// point (x, y, z numeric compound), list (sparse array of doubles), flag (bool),
// items (array of compounds: itemName (string), itemValue (float)).
struct TestNode {
    static MObject a, b, sum, label, point, pointX, list, flag, items, itemName, itemValue;
    static int computeCount;
};

// "testTransform" (a DAG transform): translate (compound point) drives the local matrix.
struct TestTransform {
    static MObject translate;
};

// "testMesh" (a shape, kind kMesh): inMesh (string) -> outMesh (string, inMesh + "'").
struct TestMesh {
    static MObject inMesh, outMesh;
};

// "testDeformer" (kind kSkinClusterFilter): input[i].inputGeometry (string) ->
// outputGeometry[i] (string), matrix[] (matrices), weightList[v].weights[i] (floats, kept in
// a FlatWeights storage of up to 8 influences per vertex).
struct TestDeformer {
    static MObject input, inputGeometry, outputGeometry, matrix, weightList, weights;
    // Output elements computed so far.
    static int computedOutputs;
};

// Per-vertex rows of 8 influence columns in one flat float array, with a bit per existing
// element: the storage a weight-holding node type gives its "weightList" attribute.
class FlatWeights : public host_detail::AttributeStorage {
public:
    static constexpr unsigned int kColumns = 8;

    bool read(const host_detail::PlugPath& path, host_detail::Value& out) const override;
    MStatus write(const host_detail::PlugPath& path, const host_detail::Value& value) override;
    void materialize(const host_detail::PlugPath& path) override;
    bool remove(const host_detail::PlugPath& path) override;
    void indices(const host_detail::PlugPath& path, std::vector<unsigned int>& out) const override;

    // Bulk access the node's own code uses.
    void setRow(unsigned int vertex, const float* values, unsigned int count);
    const float* row(unsigned int vertex) const { return &values[vertex * kColumns]; }
    unsigned int rowCount() const { return static_cast<unsigned int>(rowMask.size()); }

private:
    void grow(unsigned int vertex);
    bool rowExists(unsigned int vertex) const {
        return vertex < rowMask.size() && (rowMask[vertex] & kRowBit) != 0;
    }
    static constexpr unsigned int kRowBit = 1u << kColumns;
    std::vector<float> values;
    std::vector<unsigned int> rowMask; // bits 0..7: columns that exist; bit 8: the row exists
};

FlatWeights* weightStorageOf(const MObject& deformer);

// Registers the test types (once) and clears the scene before and after each test; captures
// the host's messages.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    MObject create(const char* type, const char* name = "");
    // The node of that type (the shape, also when a transform was made above it).
    MObject createDag(const char* type, const char* name = "", const MObject& parent = MObject());

    std::vector<std::pair<host_detail::DisplayKind, std::string>> messages;

private:
    host_detail::DisplaySink previousSink;
};

void registerTestTypes();

} // namespace graph_test
