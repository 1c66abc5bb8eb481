#pragma once

// Scenes for the weight tool tests, built with the host's own commands as a script would:
// skinned meshes with a layer data node, in a loaded plug-in.

#include "core/SkinLayerManager.h"
#include "pluginFixture.h"

#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace layers_test {

class ToolsSceneTest : public PluginLoadedTest {
protected:
    void SetUp() override {
        PluginLoadedTest::SetUp();
        MGlobal::executeCommand("file -new -force");
    }
    void TearDown() override {
        // Commands in the undo queue point into the managers of the nodes about to go.
        MGlobal::executeCommand("flushUndo");
        MGlobal::executeCommand("softSelect -sse off");
        MGlobal::executeCommand("select -cl");
        PluginLoadedTest::TearDown();
    }

    static void run(const std::string& command) {
        ASSERT_EQ(MGlobal::executeCommand(MString(command.c_str())), MS::kSuccess) << command;
    }
    static void runAll(std::initializer_list<const char*> commands) {
        for (const char* command : commands)
            run(command);
    }

    // Gives the skin cluster a layer data node and a base layer (id 1) from its weights.
    static void addLayers(const std::string& skin) {
        run("createNode vrdl2SkinLayerData -n " + skin + "Layers");
        run("connectAttr " + skin + ".message " + skin + "Layers.skinCluster");
        run("vrdl2Layers -add -n base " + skin);
        run("flushUndo");
    }

    static SkinLayerManager& managerOf(const std::string& skin) {
        MSelectionList list;
        EXPECT_EQ(list.add(skin.c_str()), MS::kSuccess) << skin;
        MObject node;
        list.getDependNode(0, node);
        SkinLayerManager* manager = SkinLayerManager::findManager(node);
        EXPECT_NE(manager, nullptr) << skin;
        return *manager;
    }

    // A 5 x 5 vertex plane (vertex j*5+i at x = i - 2, z = 2 - j) bound to two root joints at
    // x = -1 and x = 1, with a base layer.
    static void buildSheet() {
        runAll({"polyPlane -w 4 -h 4 -sx 4 -sy 4 -n sheet", "select -cl", "joint -p -1 0 0 -n left",
                "select -cl", "joint -p 1 0 0 -n right",
                "skinCluster -tsb -mi 2 -n sheetSkin left right sheet", "select -cl"});
        addLayers("sheetSkin");
    }

    // A cylinder along y (rings at y = -2 .. 2, 4 vertices each) bound to a chain of joints at
    // y = -2, 0 and 2, with a base layer.
    static void buildArm() {
        runAll({"polyCylinder -r 1 -h 4 -sx 4 -sy 4 -n arm", "select -cl",
                "joint -p 0 -2 0 -n shoulder", "joint -p 0 0 0 -n elbow", "joint -p 0 2 0 -n wrist",
                "skinCluster -tsb -mi 2 -n armSkin shoulder elbow wrist arm", "select -cl"});
        addLayers("armSkin");
    }
};

} // namespace layers_test
