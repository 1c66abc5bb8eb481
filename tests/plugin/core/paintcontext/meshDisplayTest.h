#pragma once

// The plug-in loaded with an empty scene holding one display shape, "displayShape" under the
// transform "display", its input not yet connected. The mesh cache is emptied before and after,
// as the plug-in keeps one for all shapes.

#include "core/paintcontext/MeshCache.h"

#include "plugin/core/pluginFixture.h"

#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <string>

namespace layers_test {

inline void run(const std::string& command) {
    ASSERT_EQ(MGlobal::executeCommand(command.c_str()), MS::kSuccess) << command;
}

inline MObject nodeNamed(const char* name) {
    MSelectionList list;
    list.add(name);
    MObject node;
    list.getDependNode(0, node);
    return node;
}

class MeshDisplayTest : public PluginLoadedTest {
protected:
    void SetUp() override {
        PluginLoadedTest::SetUp();
        MeshCache::current().clear();
        run("file -new -force");
        run("createNode transform -n display");
        run("createNode vrdl2MeshDisplay -p display -n displayShape");
    }
    void TearDown() override {
        run("file -new -force");
        MeshCache::current().clear();
        PluginLoadedTest::TearDown();
    }
};

} // namespace layers_test
