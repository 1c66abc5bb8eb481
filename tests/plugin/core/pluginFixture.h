#pragma once

// The plug-in loaded into the host in-process, as the host's loader does it: a plug-in object,
// initializePlugin's registrations, and on tear-down an empty scene and the unload (the host
// refuses to remove types while nodes or values of them exist).

#include "core/PluginApi.h"
#include "core/PluginLoading.h"

#include <maya/MDGModifier.h>
#include <maya/MObject.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <string>

namespace host_detail {
// The loader's plug-in object (host runtime).
MObject createPluginObject(const std::string& name, const std::string& path);
} // namespace host_detail

namespace layers_test {

// One modifier per node: deleting a transform takes its shapes along, and a modifier stops
// at its first failing edit.
inline void deleteAllNodes() {
    MSelectionList all;
    all.add("*");
    for (unsigned int i = 0; i < all.length(); ++i) {
        MObject node;
        if (!all.getDependNode(i, node))
            continue;
        MDGModifier modifier;
        modifier.deleteNode(node);
        modifier.doIt();
    }
}

class PluginLoadedTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        pluginObject = host_detail::createPluginObject("vrdl2", "/tests/vrdl2.so");
        ASSERT_EQ(PluginLoading::initialize(pluginObject, "tests"), MS::kSuccess);
    }
    void TearDown() override {
        deleteAllNodes();
        EXPECT_EQ(PluginLoading::uninitialize(pluginObject), MS::kSuccess);
        EXPECT_TRUE(PluginApi::registeredElements.empty());
    }

    MObject pluginObject;
};

} // namespace layers_test
