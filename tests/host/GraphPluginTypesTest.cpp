// Types registered by a plug-in: a data type and a node whose internal attribute exchanges
// values of it with the node (the way a node keeps its own state in a scene), commands, and
// removal of what was registered.

#include "graphTestTypes.h"

#include <maya/MDGModifier.h>
#include <maya/MDataHandle.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxCommand.h>
#include <maya/MPxData.h>
#include <maya/MPxNode.h>

#include "graph/Registry.h"
#include "graph/Scene.h"

#include <ostream>
#include <sstream>

namespace graph_test {
namespace {

// The same ids serve registration, CounterData::typeId and node creation, so they must agree
// everywhere.
const MTypeId kDataId(0x7e5700a1);
const MTypeId kNodeId(0x7e5700a2);

// The node's state, which the data type carries in and out.
struct Counter {
    int value = 0;
};

// The data holds either a pointer to a node's live Counter or a pending value read from text. Once
// bound, the pointer wins on writing.
class CounterData : public MPxData {
public:
    static void* creator() { return new CounterData(); }
    // The pointer is copied, not the counter, so a copy of bound data refers to the same live
    // Counter.
    void copy(const MPxData& other) override {
        const auto& source = static_cast<const CounterData&>(other);
        bound = source.bound;
        pending = source.pending;
    }
    MTypeId typeId() const override { return kDataId; }
    MString name() const override { return "testCounterData"; }
    MStatus readASCII(const MArgList& args, unsigned int& index) override {
        MStatus status;
        // Reads one int at the given index into pending. A non-int argument surfaces as the
        // returned status.
        pending = args.asInt(index, &status);
        return status;
    }
    MStatus writeASCII(std::ostream& out) override {
        // Bound data reports the counter's value at the time of writing, not at the time of
        // binding.
        out << (bound != nullptr ? bound->value : pending);
        return MS::kSuccess;
    }
    // Binds to a node's state; a value read from a scene is applied to it then.
    void bind(Counter* counter) {
        // A pending value of zero counts as nothing read and leaves the counter untouched. Any
        // other value overwrites it, and pending is cleared either way.
        bound = counter;
        if (pending != 0)
            bound->value = pending;
        pending = 0;
    }
    Counter* bound = nullptr;
    int pending = 0;
};

class CounterNode : public MPxNode {
public:
    // These are set by initialize and shared by every CounterNode. Registering again assigns new
    // attribute objects to them.
    static MObject state;
    static MObject options;
    static MObject link;
    // Counts postConstructor calls across all instances; tests reset it before checking.
    static int postConstructed;
    static void* creator() { return new CounterNode(); }
    static MStatus initialize() {
        MFnTypedAttribute typed;
        state = typed.create("state", "st", kDataId);
        typed.setStorable(true);
        typed.setConnectable(false);
        // Internal means reads and writes of state go through getInternalValue and
        // setInternalValue instead of stored plug data.
        typed.setInternal(true);
        MFnStringData empty;
        // The empty string data is the default, so options reads "" on a new node.
        options = typed.create("options", "op", MFnData::kString, empty.create(""));
        MFnMessageAttribute message;
        link = message.create("link", "ln");
        // Attributes are added in this order, and the first failure is returned at once.
        for (const MObject* attr : {&state, &options, &link}) {
            const MStatus status = addAttribute(*attr);
            if (!status)
                return status;
        }
        return MS::kSuccess;
    }
    void postConstructor() override {
        ++postConstructed;
        setExistWithoutInConnections(true);
        setExistWithoutOutConnections(true);
    }
    // Each read of state builds a new data object bound to this node's counter, so writeASCII on
    // it reports the live value. All other plugs go to the base class.
    bool getInternalValue(const MPlug& plug, MDataHandle& handle) override {
        if (plug != state)
            return MPxNode::getInternalValue(plug, handle);
        MFnPluginData fn;
        MObject data = fn.create(kDataId);
        static_cast<CounterData*>(fn.data())->bind(&counter);
        handle.set(data);
        return true;
    }
    // A write of state binds the incoming data to this node's counter. Binding moves any pending
    // value read from text into the counter, for example 7 in the loading test.
    bool setInternalValue(const MPlug& plug, const MDataHandle& handle) override {
        if (plug != state)
            return MPxNode::setInternalValue(plug, handle);
        // asPluginData is called through a non-const handle, hence the const_cast.
        auto* data = static_cast<CounterData*>(const_cast<MDataHandle&>(handle).asPluginData());
        EXPECT_NE(data, nullptr);
        data->bind(&counter);
        return true;
    }
    Counter counter;
};

MObject CounterNode::state;
MObject CounterNode::options;
MObject CounterNode::link;
int CounterNode::postConstructed = 0;

class NothingCommand : public MPxCommand {
public:
    static void* creator() { return new NothingCommand(); }
    // An empty syntax object; the test only checks that this function is the one recorded.
    static MSyntax syntax() { return MSyntax(); }
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
};

class PluginTypes : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        // A plugin object with a path that is never loaded. Registration needs only the object.
        pluginObject = host_detail::createPluginObject("testPlugin", "/nowhere/testPlugin.so");
        MStatus status;
        plugin = MFnPlugin(pluginObject, "tests", "1.0", "Any", &status);
        ASSERT_TRUE(status);
        // The data type is registered first, since the node's state attribute is created with its
        // id.
        ASSERT_TRUE(plugin.registerData("testCounterData", kDataId, CounterData::creator));
        ASSERT_TRUE(plugin.registerNode("testCounter", kNodeId, CounterNode::creator,
                                        CounterNode::initialize));
    }
    void TearDown() override {
        // The scene is cleared before deregistering because deregisterNode fails while instances
        // of the type exist.
        host_detail::Scene::instance().clear();
        EXPECT_TRUE(plugin.deregisterNode(kNodeId));
        EXPECT_TRUE(plugin.deregisterData(kDataId));
        GraphTest::TearDown();
    }
    MObject pluginObject;
    MFnPlugin plugin;
};

TEST_F(PluginTypes, NodesOfThePluginTypeAreMadeByItsCreator) {
    CounterNode::postConstructed = 0;
    MDGModifier modifier;
    // Creating by id runs CounterNode::creator. The doIt is expected to call postConstructor
    // exactly once.
    const MObject node = modifier.createNode(kNodeId);
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(CounterNode::postConstructed, 1);
    EXPECT_TRUE(node.hasFn(MFn::kPluginDependNode));
    EXPECT_TRUE(node.hasFn(MFn::kDependencyNode));
    MFnDependencyNode fn(node);
    EXPECT_EQ(fn.typeName(), MString("testCounter"));
    EXPECT_EQ(fn.typeId(), kNodeId);
    EXPECT_EQ(fn.name(), MString("testCounter1"));
    auto* user = dynamic_cast<CounterNode*>(fn.userNode());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->thisMObject(), node);
    EXPECT_EQ(user->name(), MString("testCounter1"));
    EXPECT_TRUE(user->existWithoutInConnections());
    MStatus status;
    // A built-in type has no user node, so null comes back with a failing status.
    EXPECT_EQ(MFnDependencyNode(create("testNode")).userNode(&status), nullptr);
    EXPECT_FALSE(status);
}

TEST_F(PluginTypes, InternalValuesGoThroughTheNode) {
    MFnDependencyNode fn;
    // Creating through the function set puts the node in the scene at once, without a modifier.
    const MObject node = fn.create(kNodeId);
    auto* user = static_cast<CounterNode*>(fn.userNode());
    user->counter.value = 41;
    // Saving: the value read from the plug is bound to the live state.
    MPlug state(node, CounterNode::state);
    // asMObject calls getInternalValue, which binds the new data to the counter already set to 41.
    MObject saved = state.asMObject();
    MFnPluginData data(saved);
    ASSERT_EQ(data.typeId(), kDataId);
    std::ostringstream text;
    data.data()->writeASCII(text);
    EXPECT_EQ(text.str(), "41");

    // Loading: a value read from a scene is handed to the node, which applies it.
    MFnPluginData loadedFn;
    MObject loaded = loadedFn.create(kDataId);
    MArgList args;
    args.addArg(7);
    unsigned int index = 0;
    // readASCII stores 7 as pending. It reaches the node only when the data is set on the plug.
    ASSERT_TRUE(loadedFn.data()->readASCII(args, index));
    ASSERT_TRUE(state.setMObject(loaded));
    EXPECT_EQ(user->counter.value, 7);
    // Wrong data types are refused before the node sees them.
    MFnStringData text2;
    EXPECT_EQ(state.setMObject(text2.create("x")), MS::kInvalidParameter);
}

TEST_F(PluginTypes, TypedDefaultsAndMessageConnections) {
    MFnDependencyNode fn;
    const MObject node = fn.create(kNodeId, "counter");
    EXPECT_EQ(MPlug(node, CounterNode::options).asString(), MString(""));
    const MObject other = create("testNode", "other");
    MDGModifier modifier;
    modifier.connect(MFnDependencyNode(other).findPlug("message", false),
                     MPlug(node, CounterNode::link));
    ASSERT_TRUE(modifier.doIt());
    MPlugArray destinations;
    // With asDst false and asSrc true, connectedTo lists what message feeds, here only the link
    // plug.
    MFnDependencyNode(other).findPlug("message", false).connectedTo(destinations, false, true);
    ASSERT_EQ(destinations.length(), 1u);
    EXPECT_EQ(MFnDependencyNode(destinations[0].node()).typeId(), kNodeId);
}

TEST_F(PluginTypes, RegistrationsAreUniqueAndRemovalWaitsForInstances) {
    // The name is already taken, so a different id does not help. The next check reuses the id
    // under a new name, which also fails.
    EXPECT_EQ(plugin.registerData("testCounterData", MTypeId(0x7e5700a9), CounterData::creator),
              MS::kFailure);
    EXPECT_EQ(plugin.registerNode("other", kNodeId, CounterNode::creator, CounterNode::initialize),
              MS::kFailure);
    MObject node = MFnDependencyNode().create(kNodeId);
    EXPECT_EQ(plugin.deregisterNode(kNodeId), MS::kFailure);
    MFnPluginData fn;
    MObject value = fn.create(kDataId);
    // Clearing the scene and dropping the node object leaves no instance, so the node type could
    // now go.
    host_detail::Scene::instance().clear();
    node = MObject();
    EXPECT_EQ(plugin.deregisterData(kDataId), MS::kFailure); // a value still exists
    value = MObject();
    fn.setObject(MObject());
    ASSERT_TRUE(plugin.deregisterNode(kNodeId));
    ASSERT_TRUE(plugin.deregisterData(kDataId));
    // Registering again works with the same static attributes' names.
    ASSERT_TRUE(plugin.registerData("testCounterData", kDataId, CounterData::creator));
    ASSERT_TRUE(
        plugin.registerNode("testCounter", kNodeId, CounterNode::creator, CounterNode::initialize));
}

TEST_F(PluginTypes, CommandsAreKeptForTheCommandEngine) {
    ASSERT_TRUE(
        plugin.registerCommand("testNothing", NothingCommand::creator, NothingCommand::syntax));
    // A second registration under the same name fails even without a syntax function.
    EXPECT_EQ(plugin.registerCommand("testNothing", NothingCommand::creator), MS::kFailure);
    const host_detail::CommandRecord* record =
        host_detail::Registry::instance().findCommand("testNothing");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->syntaxCreator, &NothingCommand::syntax);
    // The record keeps the syntax function and the plugin that registered the command.
    EXPECT_EQ(record->plugin, host_detail::ObjectAccess::as<host_detail::PluginImpl>(pluginObject));
    ASSERT_TRUE(plugin.deregisterCommand("testNothing"));
    EXPECT_EQ(plugin.deregisterCommand("testNothing"), MS::kFailure);
    EXPECT_EQ(plugin.vendor(), MString("tests"));
}

TEST_F(PluginTypes, ContextCommandsComeWithTheirToolCommand) {
    // One call registers two commands, the context and its tool, each recorded with its own kind.
    ASSERT_TRUE(plugin.registerContextCommand("testContext", NothingCommand::creator,
                                              "testContextTool", NothingCommand::creator));
    host_detail::Registry& registry = host_detail::Registry::instance();
    ASSERT_NE(registry.findCommand("testContextTool"), nullptr);
    EXPECT_EQ(registry.findCommand("testContext")->kind,
              host_detail::CommandRecord::Kind::kContextCommand);
    EXPECT_EQ(registry.findCommand("testContextTool")->kind,
              host_detail::CommandRecord::Kind::kToolCommand);
    // The tool name is already taken, so the call fails and adds neither command, not even the new
    // context name.
    EXPECT_EQ(plugin.registerContextCommand("otherContext", NothingCommand::creator,
                                            "testContextTool", NothingCommand::creator),
              MS::kFailure);
    EXPECT_EQ(registry.findCommand("otherContext"), nullptr);
    // Deregistering the context also removes its tool command.
    ASSERT_TRUE(plugin.deregisterContextCommand("testContext", "testContextTool"));
    EXPECT_EQ(registry.findCommand("testContextTool"), nullptr);
}

TEST_F(PluginTypes, AFailingInitializeRegistersNothing) {
    auto failing = []() -> MStatus {
        MFnTypedAttribute typed;
        // This attribute is added before the failure is returned. registerNode must still leave no
        // node type behind.
        MPxNode::addAttribute(typed.create("fine", "fi", MFnData::kString));
        return MStatus(MS::kFailure, "problem adding attribute");
    };
    EXPECT_EQ(plugin.registerNode("testBroken", MTypeId(0x7e5700a3), CounterNode::creator, failing),
              MS::kFailure);
    EXPECT_EQ(host_detail::Registry::instance().findNodeType("testBroken"), nullptr);
    EXPECT_EQ(MPxNode::addAttribute(MObject()), MS::kFailure); // outside initialize
}

} // namespace
} // namespace graph_test
