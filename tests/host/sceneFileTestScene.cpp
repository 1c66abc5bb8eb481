/*
 * Supports the scene file tests with a fixture that gives each test a fresh scene and its own
 * temporary directory, a builder for a skinned plane with a joint chain and a plug-in node, and a
 * text description of the scene that a save and reopen must reproduce. A test plug-in registers a
 * data type holding a list of ints, and a node that keeps such a list itself behind an internal
 * attribute. Two static flags make that data's reads fail or throw. SetUp must run before
 * buildScene, and stateOf works only on nodes of the test node type.
 */
#include "sceneFileTestScene.h"

#include "geometry/polyPlane.h"
#include "graph/Attribute.h"
#include "graph/Node.h"
#include "graph/Registry.h"
#include "graph/Scene.h"
#include "nodes/SkinClusterNode.h"
#include "nodes/SkinWeightStorage.h"
#include "skinning/bindSkin.h"
#include "skinning/createJoint.h"

#include <maya/MArgList.h>
#include <maya/MDagModifier.h>
#include <maya/MDataHandle.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MPxData.h>
#include <maya/MPxNode.h>

#include <cstdio>
#include <fstream>
#include <istream>
#include <new>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace scene_test {

// Both flags are process-wide; SetUp and TearDown reset them so a test that sets one cannot leak
// it into the next.
bool TestDataControl::failReads = false;
bool TestDataControl::throwOnRead = false;

namespace {

const MTypeId kDataId(0x7e5700c1);
const MTypeId kNodeId(0x7e5700c2);

// Values either live in values, after a read, or are borrowed through bound from a node's list
// when the node hands out its state. Writes prefer bound.
class ListData : public MPxData {
public:
    static void* creator() { return new ListData(); }
    // Copies the bound pointer as well, so a copy of bound data still reads the same node's list.
    void copy(const MPxData& other) override {
        values = static_cast<const ListData&>(other).values;
        bound = static_cast<const ListData&>(other).bound;
    }
    MTypeId typeId() const override { return kDataId; }
    MString name() const override { return "sceneTestList"; }
    // Expects the tokens from index on to be exactly a count and that many ints. For "3 7 8 9" at
    // index 0, 3 + 1 equals 4 - 0 and the values become {7, 8, 9}; "3 7 8" fails. A negative count
    // also fails.
    MStatus readASCII(const MArgList& args, unsigned int& index) override {
        if (TestDataControl::throwOnRead)
            throw std::bad_alloc();
        MStatus status;
        const int count = args.asInt(index, &status);
        if (!status || TestDataControl::failReads || count < 0 ||
            static_cast<unsigned int>(count) + 1 != args.length() - index)
            return MStatus(MS::kFailure, "not a list");
        values.clear();
        // Pre-incrementing leaves index on the last token consumed.
        for (int i = 0; i < count; ++i)
            values.push_back(args.asInt(++index));
        return MS::kSuccess;
    }
    // Writes the count, then each value after a space: the token layout readASCII expects.
    MStatus writeASCII(std::ostream& out) override {
        const std::vector<int>& list = bound != nullptr ? *bound : values;
        out << list.size();
        for (int v : list)
            out << ' ' << v;
        return MS::kSuccess;
    }
    // length is in bytes and must be a whole number of ints: with 4-byte ints, 12 bytes give three
    // values. A stream that ends early fails with "short read".
    MStatus readBinary(std::istream& in, unsigned int length) override {
        if (TestDataControl::throwOnRead)
            throw std::bad_alloc();
        if (TestDataControl::failReads || length % sizeof(int) != 0)
            return MStatus(MS::kFailure, "not a list");
        values.resize(length / sizeof(int));
        in.read(reinterpret_cast<char*>(values.data()), length);
        return in ? MStatus(MS::kSuccess) : MStatus(MS::kFailure, "short read");
    }
    MStatus writeBinary(std::ostream& out) override {
        const std::vector<int>& list = bound != nullptr ? *bound : values;
        out.write(reinterpret_cast<const char*>(list.data()),
                  static_cast<std::streamsize>(list.size() * sizeof(int)));
        return MS::kSuccess;
    }
    std::vector<int> values;
    // Points at a ListNode's list while this data came from getInternalValue; null otherwise.
    std::vector<int>* bound = nullptr;
};

// Keeps its state itself; "state" is internal, as a plug-in's layer data is.
class ListNode : public MPxNode {
public:
    static MObject state;
    static void* creator() { return new ListNode(); }
    // Makes the attribute internal and storable: the host asks getInternalValue and
    // setInternalValue for its value instead of keeping it in the node's data block, and saves it
    // with the scene.
    static MStatus initialize() {
        MFnTypedAttribute typed;
        state = typed.create("state", "st", kDataId);
        typed.setStorable(true);
        typed.setInternal(true);
        return addAttribute(state);
    }
    // Hands out a new data object bound to this node's list, so writing it serializes the list as
    // it is at that moment without copying it first.
    bool getInternalValue(const MPlug& plug, MDataHandle& handle) override {
        if (plug != state)
            return false;
        MFnPluginData fn;
        MObject data = fn.create(kDataId);
        static_cast<ListData*>(fn.data())->bound = &list;
        handle.set(data);
        return true;
    }
    // Takes the list from bound when the data came from a node's getInternalValue, and otherwise
    // from values filled by a read. Any other plug is left to the host.
    bool setInternalValue(const MPlug& plug, const MDataHandle& handle) override {
        if (plug != state)
            return false;
        auto* data = static_cast<ListData*>(const_cast<MDataHandle&>(handle).asPluginData());
        list = data->bound != nullptr ? *data->bound : data->values;
        return true;
    }
    std::vector<int> list;
};
MObject ListNode::state;

// Runs once per process, however many tests call it; the types stay registered for the whole run.
void registerPluginTypes() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The plug-in object lives as long as its types stay registered: the whole test run.
    static MObject object = host_detail::createPluginObject("sceneTestPlugin", "/nowhere/p.so");
    MFnPlugin plugin(object, "tests", "2.5");
    plugin.registerData("sceneTestList", kDataId, ListData::creator);
    plugin.registerNode("sceneTestNode", kNodeId, ListNode::creator, ListNode::initialize);
}

host_detail::Node* nodeNamed(const std::string& name) {
    return host_detail::Scene::instance().find(name);
}

// Prints shortName=value for each remaining attribute, read as a double. Arrays, anything under an
// array, and typed, message and compound-like attributes are skipped; matrices are skipped after
// their plug is built.
void describeValues(std::ostringstream& out, host_detail::Node& node) {
    for (const host_detail::Attribute* attr : node.type.flat) {
        if (attr->array || attr->hasArrayOnPath() || attr->kind == host_detail::AttrKind::kTyped ||
            attr->kind == host_detail::AttrKind::kMessage || attr->isCompoundLike())
            continue;
        MPlug plug(node.handle(), host_detail::ObjectAccess::wrap(attr));
        if (attr->kind == host_detail::AttrKind::kMatrix)
            continue;
        out << " " << attr->shortName << "=" << plug.asDouble();
    }
}

} // namespace

// Assumes a node of that name exists and is a sceneTestNode, since the static_cast treats whatever
// user node it finds as a ListNode. The reference is to the live list, so assigning to it changes
// the node's state.
std::vector<int>& stateOf(const std::string& nodeName) {
    MFnDependencyNode fn(nodeNamed(nodeName)->handle());
    return static_cast<ListNode*>(fn.userNode())->list;
}

// GraphTest::SetUp comes first because it clears the scene and registers the graph test types.
// Each test then gets a new scene, cleared flags and its own directory, made by mkdtemp from the
// XXXXXX pattern.
void SceneFileTest::SetUp() {
    GraphTest::SetUp();
    registerPluginTypes();
    host_scenefile::newScene();
    TestDataControl::failReads = false;
    TestDataControl::throwOnRead = false;
    char pattern[] = "/tmp/sceneFileTestXXXXXX";
    directory = mkdtemp(pattern);
}

// Clears the scene and the requires handler before deleting the directory; a failing rm shows up
// as a test failure.
void SceneFileTest::TearDown() {
    host_scenefile::newScene();
    host_scenefile::setRequiresHandler(nullptr);
    TestDataControl::failReads = false;
    TestDataControl::throwOnRead = false;
    std::string command = "rm -rf '" + directory + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    GraphTest::TearDown();
}

std::string SceneFileTest::path(const std::string& name) const {
    return directory + "/" + name;
}

// A 4 by 4 plane with 3 by 3 subdivisions has 4 x 4 = 16 vertices and 9 quads; its translate Y
// becomes 0.5.
void SceneFileTest::buildScene() {
    host_detail::PolyPlaneOptions plane;
    plane.width = 4;
    plane.height = 4;
    plane.subdivisionsX = 3;
    plane.subdivisionsY = 3;
    MDagModifier modifier;
    MObject transform;
    ASSERT_TRUE(host_detail::createPolyPlane(modifier, plane, transform));
    MFnDependencyNode(transform).findPlug("translate", true).child(1).setDouble(0.5);
    std::vector<MObject> joints;
    MObject parent;
    // Each joint is parented to the one before, giving a chain at x = -2, 0 and 2.
    for (double x : {-2.0, 0.0, 2.0}) {
        MDagModifier jointModifier;
        host_detail::CreateJointOptions options;
        options.position = MPoint(x, 0, 0);
        options.parent = parent;
        MObject joint;
        ASSERT_TRUE(host_detail::createJoint(jointModifier, options, joint));
        joints.push_back(joint);
        parent = joint;
    }
    MFnDependencyNode joint(joints[1]);
    joint.findPlug("side", true).setInt(2);
    joint.findPlug("type", true).setInt(7);
    // The string holds quotes and a line break, so the round trip only matches if a save keeps
    // both.
    joint.findPlug("otherType", true).setString("elbow \"left\"\n");
    host_detail::BindSkinOptions bind;
    bind.joints = joints;
    bind.mesh = transform;
    bind.maxInfluences = 2;
    MDagModifier bindModifier;
    MObject skin;
    ASSERT_TRUE(host_detail::bindSkin(bindModifier, bind, skin));
    MFnDependencyNode skinFn(skin);
    MPlug blend = skinFn.findPlug("blendWeights", true);
    // Only logical elements 3 and 4 get blend weights, leaving a sparse array whose logical
    // indices describeScene prints.
    blend.elementByLogicalIndex(3).setDouble(0.25);
    blend.elementByLogicalIndex(4).setDouble(0.75);
    skinFn.findPlug("skinningMethod", true).setInt(1);
    // Rotating a joint after the bind makes the deformed points tell wrong weights or
    // matrices apart.
    MFnDependencyNode(joints[2]).findPlug("rotate", true).child(2).setDouble(30);

    MFnDependencyNode fn;
    // The plug-in node is made last and named layers; its state is set through stateOf, not
    // through a plug.
    fn.create(kNodeId, "layers");
    stateOf("layers") = {1, 2, 3};
}

// Follows the scene's node order. Each node gets a line with its type, name, parent (or -) and
// values, then indented lines for each incoming connection and per-type detail. Two descriptions
// are equal only if all of these agree, order included.
std::string SceneFileTest::describeScene() const {
    std::ostringstream out;
    for (const auto& node : host_detail::Scene::instance().nodes()) {
        out << node->type.name << " " << node->name
            << " parent=" << (node->parent != nullptr ? node->parent->name : "-");
        describeValues(out, *node);
        out << "\n";
        for (const host_detail::Connection& c : node->incoming)
            out << "  <- " << c.src->name
                << MPlug(c.src->handle(), c.srcPath).partialName().asChar() << " to "
                << MPlug(node->handle(), c.dstPath).partialName().asChar() << "\n";
        MFnDependencyNode fn(node->handle());
        if (node->type.name == "joint")
            out << "  otherType=" << fn.findPlug("otherType", true).asString().asChar() << "\n";
        if (node->type.name == "mesh") {
            MFnMesh mesh(node->handle());
            MPointArray points;
            mesh.getPoints(points);
            out << "  points";
            for (unsigned int i = 0; i < points.length(); ++i)
                out << " " << points[i].x << "," << points[i].y << "," << points[i].z;
            out << " polygons=" << mesh.numPolygons() << " uvs=" << mesh.numUVs() << "\n";
        }
        if (node->type.name == "skinCluster") {
            host_detail::SkinWeightStorage& weights = host_detail::skinWeightStorage(*node);
            out << "  weights";
            // Prints three weights per vertex row, for logical influences 0, 1 and 2.
            for (unsigned int v = 0; v < weights.rowCount(); ++v)
                for (unsigned int logical : {0u, 1u, 2u})
                    out << " " << weights.weight(v, logical);
            MPlug pm = fn.findPlug("bindPreMatrix", true);
            for (unsigned int i = 0; i < pm.numElements(); ++i) {
                MObject data = pm.elementByPhysicalIndex(i).asMObject();
                const MMatrix m = MFnMatrixData(data).matrix();
                out << " pm" << i << "=";
                // Prints matrix entries row by row: k = 5 is row 1, column 1.
                for (unsigned int k = 0; k < 16; ++k)
                    out << m(k / 4, k % 4) << ",";
            }
            MPlug bw = fn.findPlug("blendWeights", true);
            for (unsigned int i = 0; i < bw.numElements(); ++i)
                out << " bw[" << bw.elementByPhysicalIndex(i).logicalIndex()
                    << "]=" << bw.elementByPhysicalIndex(i).asDouble();
            out << "\n";
        }
        if (node->type.name == "sceneTestNode") {
            out << "  state";
            for (int v : stateOf(node->name))
                out << " " << v;
            out << "\n";
        }
    }
    return out.str();
}

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Binary mode writes the content byte for byte, with no newline translation.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

} // namespace scene_test
