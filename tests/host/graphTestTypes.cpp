/*
 * Defines four node types for graph tests and registers them with the host registry. testNode
 * computes sum from two inputs, and testTransform computes its matrix from translate. testMesh
 * appends a quote to its input string, and testDeformer builds one output string per input from
 * the geometry and the matrix count. The deformer's weightList is kept in FlatWeights, a dense
 * per-vertex table of at most kColumns weights, whose rowMask bits mark which rows and columns
 * exist. The static attribute handles are filled when registerTestTypes runs the initialize
 * functions, and FlatWeights relies on TestDeformer::weightList being set. GraphTest::SetUp
 * registers the types, clears the scene and captures displayed messages.
 */
#include "graphTestTypes.h"

#include "graph/Attribute.h"
#include "graph/BaseTypes.h"
#include "graph/Node.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>

using host_detail::ArrayValue;
using host_detail::CompoundValue;
using host_detail::Numeric;
using host_detail::PlugPath;
using host_detail::Value;

namespace graph_test {

// Attribute handles shared by every instance. Each type's initialize function sets them when the
// type is defined.
MObject TestNode::a, TestNode::b, TestNode::sum, TestNode::label, TestNode::point, TestNode::pointX,
    TestNode::list, TestNode::flag, TestNode::items, TestNode::itemName, TestNode::itemValue;
// Counts computes of sum; GraphTest::SetUp resets it to zero.
int TestNode::computeCount = 0;
MObject TestTransform::translate;
MObject TestMesh::inMesh, TestMesh::outMesh;
// Counts every output element the deformer computes. GraphTest::SetUp does not reset it.
int TestDeformer::computedOutputs = 0;
MObject TestDeformer::input, TestDeformer::inputGeometry, TestDeformer::outputGeometry,
    TestDeformer::matrix, TestDeformer::weightList, TestDeformer::weights;

namespace {

class TestNodeBehaviour : public MPxNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        // Any other plug is reported as unknown, so the compute only runs for sum.
        if (plug != TestNode::sum)
            return MS::kUnknownParameter;
        ++TestNode::computeCount;
        const double a = data.inputValue(TestNode::a).asDouble();
        const int b = data.inputValue(TestNode::b).asInt();
        // With the defaults a = 1.5 and b = 2, sum is 3.5.
        data.outputValue(TestNode::sum).set(a + b);
        // Marks sum clean, so reading it again does not recompute until a or b changes.
        data.setClean(plug);
        return MS::kSuccess;
    }
};

MStatus initializeTestNode() {
    MFnNumericAttribute numeric;
    TestNode::a = numeric.create("inputA", "a", MFnNumericData::kDouble, 1.5);
    numeric.setKeyable(true);
    TestNode::b = numeric.create("inputB", "b", MFnNumericData::kInt, 2);
    TestNode::sum = numeric.create("sum", "s", MFnNumericData::kDouble);
    // The function set now refers to sum, so these flags make sum an output that is not saved.
    numeric.setWritable(false);
    numeric.setStorable(false);
    TestNode::flag = numeric.create("flag", "fl", MFnNumericData::kBoolean, 1);
    TestNode::point = numeric.createPoint("point", "pt");
    // pointX is the first child of the point compound.
    TestNode::pointX = MFnCompoundAttribute(TestNode::point).child(0);
    TestNode::list = numeric.create("list", "ls", MFnNumericData::kDouble, -1.0);
    // This applies only to list, the last attribute the numeric function set created.
    numeric.setArray(true);
    MFnTypedAttribute typed;
    TestNode::label = typed.create("label", "lb", MFnData::kString);
    TestNode::itemName = typed.create("itemName", "in", MFnData::kString);
    TestNode::itemValue = numeric.create("itemValue", "iv", MFnNumericData::kFloat, 0.25);
    MFnCompoundAttribute compound;
    TestNode::items = compound.create("items", "it");
    compound.addChild(TestNode::itemName);
    compound.addChild(TestNode::itemValue);
    compound.setArray(true);
    // Only top-level attributes are added. pointX, itemName and itemValue come in through their
    // parents.
    for (const MObject* attr :
         {&TestNode::a, &TestNode::b, &TestNode::sum, &TestNode::flag, &TestNode::point,
          &TestNode::list, &TestNode::label, &TestNode::items}) {
        const MStatus status = MPxNode::addAttribute(*attr);
        if (!status)
            return status;
    }
    // Only a and b dirty sum, so changing any other attribute does not make it recompute.
    MPxNode::attributeAffects(TestNode::a, TestNode::sum);
    MPxNode::attributeAffects(TestNode::b, TestNode::sum);
    return MS::kSuccess;
}

class TestTransformBehaviour : public MPxNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != host_detail::BaseAttributes::matrix)
            return MS::kUnknownParameter;
        const double3& t = data.inputValue(TestTransform::translate).asDouble3();
        MMatrix local;
        // MMatrix starts as identity, and the translation goes in row 3: translate (1,2,3) gives a
        // last row of (1,2,3,1).
        local[3][0] = t[0];
        local[3][1] = t[1];
        local[3][2] = t[2];
        data.outputValue(plug).set(local);
        data.setClean(plug);
        return MS::kSuccess;
    }
};

class TestMeshBehaviour : public MPxNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != TestMesh::outMesh)
            return MS::kUnknownParameter;
        const MString in = data.inputValue(TestMesh::inMesh).asString();
        // Example: inMesh "m" gives outMesh "m'".
        data.outputValue(TestMesh::outMesh).set(in + "'");
        data.setClean(plug);
        return MS::kSuccess;
    }
};

class TestDeformerBehaviour : public MPxNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != TestDeformer::outputGeometry)
            return MS::kUnknownParameter;
        MArrayDataHandle inputs = data.inputArrayValue(TestDeformer::input);
        MArrayDataHandle outputs = data.outputArrayValue(TestDeformer::outputGeometry);
        // The influence count is the number of matrix elements present.
        const unsigned int influences = data.inputArrayValue(TestDeformer::matrix).elementCount();
        // An element plug asks for that output only, as deformers compute them one by one.
        for (unsigned int i = 0; i < inputs.elementCount(); ++i) {
            inputs.jumpToArrayElement(i);
            if (plug.isElement() && plug.logicalIndex() != inputs.elementIndex())
                continue;
            const MString geometry =
                inputs.inputValue().child(TestDeformer::inputGeometry).asString();
            // Example: input geometry "m" with two matrix elements gives "m*2". A plug for the
            // whole array computes every input.
            MString deformed = geometry + "*";
            deformed += static_cast<int>(influences);
            outputs.outputElement(inputs.elementIndex()).set(deformed);
            ++TestDeformer::computedOutputs;
        }
        data.setClean(plug);
        return MS::kSuccess;
    }
};

MStatus initializeTestDeformer() {
    MFnTypedAttribute typed;
    TestDeformer::inputGeometry = typed.create("inputGeometry", "ig", MFnData::kString);
    MFnCompoundAttribute compound;
    TestDeformer::input = compound.create("input", "ip");
    compound.addChild(TestDeformer::inputGeometry);
    compound.setArray(true);
    TestDeformer::outputGeometry = typed.create("outputGeometry", "og", MFnData::kString);
    typed.setArray(true);
    typed.setWritable(false);
    MFnMatrixAttribute matrixFn;
    TestDeformer::matrix = matrixFn.create("matrix", "ma");
    matrixFn.setArray(true);
    MFnNumericAttribute numeric;
    TestDeformer::weights = numeric.create("weights", "w", MFnNumericData::kFloat, 0.0);
    numeric.setArray(true);
    // The compound function set, now attached to a new attribute, builds the weightList array of
    // weights arrays.
    TestDeformer::weightList = compound.create("weightList", "wl");
    compound.addChild(TestDeformer::weights);
    compound.setArray(true);
    for (const MObject* attr : {&TestDeformer::input, &TestDeformer::outputGeometry,
                                &TestDeformer::matrix, &TestDeformer::weightList}) {
        const MStatus status = MPxNode::addAttribute(*attr);
        if (!status)
            return status;
    }
    // A change to inputs, matrices or weights dirties every output.
    for (const MObject* from :
         {&TestDeformer::input, &TestDeformer::matrix, &TestDeformer::weightList})
        MPxNode::attributeAffects(*from, TestDeformer::outputGeometry);
    return MS::kSuccess;
}

} // namespace

// Rows and columns.

void FlatWeights::grow(unsigned int vertex) {
    // Adds zero-filled rows up to vertex. Rows that already exist keep their values.
    if (vertex >= rowMask.size()) {
        rowMask.resize(vertex + 1, 0);
        values.resize(rowMask.size() * kColumns, 0.0F);
    }
}

void FlatWeights::setRow(unsigned int vertex, const float* rowValues, unsigned int count) {
    grow(vertex);
    // Replaces the mask, so after the loop the row holds exactly columns 0 to count - 1. Values
    // past kColumns are dropped.
    rowMask[vertex] = kRowBit;
    for (unsigned int i = 0; i < count && i < kColumns; ++i) {
        values[vertex * kColumns + i] = rowValues[i];
        rowMask[vertex] |= 1u << i;
    }
}

namespace {

// Tells a path to a weightList element (one row) from a path to its weights child (one row's
// columns or a single column).
bool isWeightList(const PlugPath& path) {
    return path.attr == host_detail::attributeOf(TestDeformer::weightList);
}

} // namespace

bool FlatWeights::read(const PlugPath& path, Value& out) const {
    // index[0] is the vertex row and index[1] is the column, either one possibly kNoIndex.
    const unsigned int vertex = path.index[0];
    // Builds a sparse array with only the columns set in the row's mask, each at its column number
    // as its logical index.
    auto rowValue = [this](unsigned int v) {
        Value columns;
        ArrayValue& array = columns.makeArray();
        for (unsigned int i = 0; i < kColumns; ++i) {
            if (rowMask[v] & (1u << i)) {
                Numeric n;
                n.v[0] = values[v * kColumns + i];
                array.element(i) = Value(n);
            }
        }
        return columns;
    };
    if (isWeightList(path)) {
        if (vertex == PlugPath::kNoIndex) {
            ArrayValue& rows = out.makeArray();
            // Replaces whatever array out held, so only existing rows remain. Each row is a
            // compound whose single child is its columns array.
            rows = ArrayValue();
            for (unsigned int v = 0; v < rowMask.size(); ++v) {
                if (rowExists(v))
                    rows.element(v).makeCompound(1).children[0] = rowValue(v);
            }
            return true;
        }
        // A row that does not exist reads as absent, not as zeros.
        if (!rowExists(vertex))
            return false;
        out = Value();
        out.makeCompound(1).children[0] = rowValue(vertex);
        return true;
    }
    if (vertex == PlugPath::kNoIndex || !rowExists(vertex))
        return false;
    const unsigned int column = path.index[1];
    if (column == PlugPath::kNoIndex) {
        out = rowValue(vertex);
        return true;
    }
    // A column beyond kColumns, or not set in the mask, reads as absent.
    if (column >= kColumns || !(rowMask[vertex] & (1u << column)))
        return false;
    Numeric n;
    n.v[0] = values[vertex * kColumns + column];
    out = Value(n);
    return true;
}

MStatus FlatWeights::write(const PlugPath& path, const Value& value) {
    const unsigned int vertex = path.index[0];
    // Writes only whole rows or single columns. A write to the whole list is rejected.
    if (vertex == PlugPath::kNoIndex)
        return MStatus(MS::kNotImplemented, "whole weight lists are not written at once");
    auto writeRow = [this, vertex](const ArrayValue* columns) {
        grow(vertex);
        // Clears the row's columns first, so the row ends with only the written ones; a null array
        // leaves an empty row. When a column past kColumns stops the loop, the columns written
        // before it stay.
        rowMask[vertex] = kRowBit;
        if (columns == nullptr)
            return MStatus();
        for (std::size_t k = 0; k < columns->indices.size(); ++k) {
            const unsigned int column = columns->indices[k];
            const Numeric* n = columns->values[k].numeric();
            if (column >= kColumns)
                return MStatus(MS::kInvalidParameter, "too many influences");
            // A non-numeric value is stored as 0.
            values[vertex * kColumns + column] = n != nullptr ? static_cast<float>(n->v[0]) : 0.0F;
            rowMask[vertex] |= 1u << column;
        }
        return MStatus();
    };
    if (isWeightList(path)) {
        const CompoundValue* compound = value.compound();
        // A weightList element's value is a compound whose first child holds the columns array.
        // Anything else writes an empty row.
        return writeRow(compound != nullptr && !compound->children.empty()
                            ? compound->children[0].array()
                            : nullptr);
    }
    const unsigned int column = path.index[1];
    if (column == PlugPath::kNoIndex)
        return writeRow(value.array());
    if (column >= kColumns)
        return MStatus(MS::kInvalidParameter, "too many influences");
    grow(vertex);
    const Numeric* n = value.numeric();
    values[vertex * kColumns + column] = n != nullptr ? static_cast<float>(n->v[0]) : 0.0F;
    // Adds the row bit and this column's bit and keeps the other columns.
    rowMask[vertex] |= kRowBit | (1u << column);
    return MS::kSuccess;
}

// Makes the row, and for a weights path the column, exist without writing a value. New rows read
// as zero, and other cells keep whatever the table already holds.
void FlatWeights::materialize(const PlugPath& path) {
    const unsigned int vertex = path.index[0];
    if (vertex == PlugPath::kNoIndex)
        return;
    grow(vertex);
    rowMask[vertex] |= kRowBit;
    const unsigned int column = path.index[1];
    if (!isWeightList(path) && column != PlugPath::kNoIndex && column < kColumns)
        rowMask[vertex] |= 1u << column;
}

// Removal only clears mask bits; the table never shrinks and the values stay in place.
bool FlatWeights::remove(const PlugPath& path) {
    const unsigned int vertex = path.index[0];
    if (!rowExists(vertex))
        return false;
    if (isWeightList(path)) {
        rowMask[vertex] = 0;
        return true;
    }
    const unsigned int column = path.index[1];
    if (column >= kColumns || !(rowMask[vertex] & (1u << column)))
        return false;
    rowMask[vertex] &= ~(1u << column);
    return true;
}

// A weightList path lists the existing rows, and a weights path lists one row's set columns, in
// ascending order both ways.
void FlatWeights::indices(const PlugPath& path, std::vector<unsigned int>& out) const {
    out.clear();
    if (isWeightList(path)) {
        for (unsigned int v = 0; v < rowMask.size(); ++v) {
            if (rowExists(v))
                out.push_back(v);
        }
        return;
    }
    const unsigned int vertex = path.index[0];
    if (!rowExists(vertex))
        return;
    for (unsigned int i = 0; i < kColumns; ++i) {
        if (rowMask[vertex] & (1u << i))
            out.push_back(i);
    }
}

FlatWeights* weightStorageOf(const MObject& deformer) {
    host_detail::Node* node = host_detail::nodeOf(deformer);
    const host_detail::Attribute* attr = host_detail::attributeOf(TestDeformer::weightList);
    // Gives null when the weightList storage is not a FlatWeights.
    return dynamic_cast<FlatWeights*>(node->storage(attr->slot));
}

// Registration and fixture.

void registerTestTypes() {
    // Registration happens once per process. The scene, by contrast, is cleared for every test.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    host_detail::Registry& registry = host_detail::Registry::instance();

    host_detail::NodeTypeDefinition node;
    node.name = "testNode";
    node.id = MTypeId(0x7e570001);
    node.creator = [] { return new TestNodeBehaviour(); };
    node.initialize = initializeTestNode;
    registry.defineNodeType(node);

    host_detail::NodeTypeDefinition transform;
    transform.name = "testTransform";
    transform.id = MTypeId(0x7e570002);
    // The API type and the dagNode parent make this node a DAG transform.
    transform.apiType = MFn::kTransform;
    transform.parentName = "dagNode";
    transform.creator = [] { return new TestTransformBehaviour(); };
    transform.initialize = [] {
        MFnNumericAttribute numeric;
        TestTransform::translate = numeric.createPoint("translate", "t");
        MStatus status = MPxNode::addAttribute(TestTransform::translate);
        if (status)
            status = MPxNode::attributeAffects(TestTransform::translate,
                                               host_detail::BaseAttributes::matrix);
        return status;
    };
    registry.defineNodeType(transform);

    host_detail::NodeTypeDefinition mesh;
    mesh.name = "testMesh";
    mesh.id = MTypeId(0x7e570003);
    mesh.apiType = MFn::kMesh;
    mesh.parentName = "shape";
    mesh.creator = [] { return new TestMeshBehaviour(); };
    mesh.initialize = [] {
        MFnTypedAttribute typed;
        TestMesh::inMesh = typed.create("inMesh", "i", MFnData::kString);
        TestMesh::outMesh = typed.create("outMesh", "o", MFnData::kString);
        typed.setWritable(false);
        MPxNode::addAttribute(TestMesh::inMesh);
        MPxNode::addAttribute(TestMesh::outMesh);
        return MPxNode::attributeAffects(TestMesh::inMesh, TestMesh::outMesh);
    };
    registry.defineNodeType(mesh);

    host_detail::NodeTypeDefinition deformer;
    deformer.name = "testDeformer";
    deformer.id = MTypeId(0x7e570004);
    // Reports itself with the skin cluster filter API type.
    deformer.apiType = MFn::kSkinClusterFilter;
    deformer.creator = [] { return new TestDeformerBehaviour(); };
    deformer.initialize = initializeTestDeformer;
    // Only weightList gets FlatWeights; the factory returns null for every other attribute.
    deformer.storageFactory =
        [](const host_detail::Attribute& attr) -> std::unique_ptr<host_detail::AttributeStorage> {
        if (&attr == host_detail::attributeOf(TestDeformer::weightList))
            return std::make_unique<FlatWeights>();
        return nullptr;
    };
    registry.defineNodeType(deformer);
}

void GraphTest::SetUp() {
    registerTestTypes();
    host_detail::Scene::instance().clear();
    TestNode::computeCount = 0;
    // Keeps the previous sink, which TearDown restores. Each displayed message is appended to
    // messages with its kind, in order.
    previousSink =
        host_detail::setDisplaySink([this](host_detail::DisplayKind kind, const std::string& text) {
            messages.emplace_back(kind, text);
        });
}

void GraphTest::TearDown() {
    host_detail::setDisplaySink(previousSink);
    host_detail::Scene::instance().clear();
}

MObject GraphTest::create(const char* type, const char* name) {
    MStatus status;
    MFnDependencyNode fn;
    MObject node = fn.create(type, name, &status);
    // A failed create is recorded as a test failure, and the returned object is still passed back.
    EXPECT_TRUE(status) << status.errorString();
    return node;
}

MObject GraphTest::createDag(const char* type, const char* name, const MObject& parent) {
    MStatus status;
    MFnDagNode fn;
    MObject node = fn.create(type, name, parent, &status);
    EXPECT_TRUE(status) << status.errorString();
    // A shape made without a parent gets a transform above it when the host has that type:
    // the tests want the shape.
    if (MFnDependencyNode(node).typeName() != MString(type) && MFnDagNode(node).childCount() > 0)
        return MFnDagNode(node).child(0);
    return node;
}

} // namespace graph_test
