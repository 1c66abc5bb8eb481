#pragma once

// A node of a test plug-in that hands its "inMesh" input to the plug-in's mesh cache when its
// "updated" output is read, the way the display shape's compute does; "notMesh", a number,
// stands for a handle that holds no mesh.

#include "../pluginFixture.h"
#include "core/paintcontext/MeshCache.h"

#include <maya/MDGModifier.h>
#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

#include <string>

namespace host_detail {
MObject createPluginObject(const std::string& name, const std::string& path);
} // namespace host_detail

namespace layers_test {

class MeshCacheFeeder : public MPxNode {
public:
    static inline const MTypeId id{0x7e5700c1};
    static inline MObject inMesh;
    static inline MObject notMesh;
    static inline MObject readNotMesh;
    static inline MObject updated;
    // The status of the last update.
    static inline MStatus lastStatus;

    static void* creator() { return new MeshCacheFeeder(); }
    static MStatus initialize() {
        MFnTypedAttribute typed;
        inMesh = typed.create("inMesh", "im", MFnData::kMesh);
        MFnNumericAttribute numeric;
        notMesh = numeric.create("notMesh", "nm", MFnNumericData::kInt, 0);
        readNotMesh = numeric.create("readNotMesh", "rn", MFnNumericData::kBoolean, 0);
        updated = numeric.create("updated", "up", MFnNumericData::kInt, 0);
        numeric.setWritable(false);
        numeric.setStorable(false);
        for (const MObject* attribute : {&inMesh, &notMesh, &readNotMesh, &updated}) {
            const MStatus status = addAttribute(*attribute);
            if (!status)
                return status;
        }
        for (const MObject* input : {&inMesh, &notMesh, &readNotMesh})
            attributeAffects(*input, updated);
        return MS::kSuccess;
    }

    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        if (plug != updated)
            return MS::kSuccess;
        const bool wrongInput = data.inputValue(readNotMesh).asBool();
        MDataHandle input = data.inputValue(wrongInput ? notMesh : inMesh);
        lastStatus = MeshCache::current().updatePointsFromInputData(input);
        data.setClean(plug);
        return MS::kSuccess;
    }
};

// Registers the feeder with its own plug-in object for the test's lifetime and feeds the
// cache from a mesh shape's output; the cache starts and ends empty.
class MeshCacheFeederTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeshCache::current().clear();
        pluginObject = host_detail::createPluginObject("meshCacheFeeder", "/tests/feeder.so");
        plugin = MFnPlugin(pluginObject, "tests");
        ASSERT_TRUE(plugin.registerNode("meshCacheFeeder", MeshCacheFeeder::id,
                                        MeshCacheFeeder::creator, MeshCacheFeeder::initialize));
        feeder = MFnDependencyNode().create(MeshCacheFeeder::id);
    }
    void TearDown() override {
        MeshCache::current().clear();
        feeder = MObject();
        deleteAllNodes();
        EXPECT_TRUE(plugin.deregisterNode(MeshCacheFeeder::id));
    }

    // Connects the node's output mesh (a mesh shape's "outMesh") to the feeder.
    void feedFrom(const MObject& meshShape) {
        MDGModifier modifier;
        MPlug destination(feeder, MeshCacheFeeder::inMesh);
        MPlugArray sources;
        if (destination.connectedTo(sources, true, false) && sources.length() > 0)
            modifier.disconnect(sources[0], destination);
        modifier.connect(MFnDependencyNode(meshShape).findPlug("outMesh", false), destination);
        ASSERT_TRUE(modifier.doIt());
    }
    // Reads the feeder's output, which updates the cache when its input changed.
    MStatus update() {
        MeshCacheFeeder::lastStatus = MS::kSuccess;
        MPlug(feeder, MeshCacheFeeder::updated).asInt();
        return MeshCacheFeeder::lastStatus;
    }
    // Makes the next read compute again with the input unchanged.
    void touch() {
        MPlug plug(feeder, MeshCacheFeeder::notMesh);
        plug.setInt(plug.asInt() + 1);
    }

    MObject pluginObject;
    MFnPlugin plugin;
    MObject feeder;
};

} // namespace layers_test
