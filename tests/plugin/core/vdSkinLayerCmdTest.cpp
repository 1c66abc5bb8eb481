/*
 * Drives the layer command through the host's command engine and checks what it answers, what it
 * leaves in the layer stack and what reaches the skin cluster. Each test starts in SetUp from a
 * fresh cylinder whose skin cluster already has a layer data node, then issues flag strings
 * through run or result. It reads state back in two ways: JSON from the layer queries, and the
 * skin cluster weights through BoundCylinder. The failure tables also require the layer list and
 * skin weights to be exactly as before each refused call. The undo tests snapshot both views
 * around undo and redo.
 */
#include "core/vdSkinLayerCmd.h"

#include "boundCylinder.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/SkinLayerPaintGlobals.h"
#include "core/vdSkinLayerDataNode.h"
#include "layerDataTestUtils.h"
#include "pluginFixture.h"

#include <maya/MDGModifier.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using layers_test::BoundCylinder;
using layers_test::capturedDisplay;

// The vertex-count query in QueriesAnswerFromTheStack expects "40", so every weight string built
// from this constant carries 40 values, hence the name weights40 below.
constexpr unsigned int VERTICES = BoundCylinder::VERTEX_COUNT;

// "v,v,v,..." with one value per vertex.
std::string repeated(const std::string& value, unsigned int count = VERTICES) {
    // Joins count copies of value with commas and no trailing comma, e.g. repeated("0.5", 3) gives
    // "0.5,0.5,0.5"; a count of 0 gives an empty string.
    std::string text;
    for (unsigned int i = 0; i < count; ++i)
        text += (i == 0 ? "" : ",") + value;
    return text;
}

// Gives the node's current name as a std::string, for splicing into command text.
std::string name(const MObject& node) {
    return MFnDependencyNode(node).name().asChar();
}

// A bound cylinder with layers: its skin cluster weights vary by ring (joint 0 fades out up
// the cylinder, joint 1 fades in), and a layer data node is connected from the skin cluster.
struct LayeredCylinder {
    // Every vertex gets 1 - ring/4 on joint 0 and ring/4 on joint 1, so the two always sum to 1;
    // the base-layer test expects exactly ring/4 back for influence 1. With withData false the
    // node keeps its names but has no data node, which the "no layer info" cases rely on.
    explicit LayeredCylinder(bool withData = true) {
        for (unsigned int v = 0; v < VERTICES; ++v) {
            const double ring = v / BoundCylinder::SIDES;
            cylinder.setWeight(v, 0, 1.0 - ring / 4.0);
            cylinder.setWeight(v, 1, ring / 4.0);
        }
        skin = name(cylinder.skinCluster);
        mesh = MFnDagNode(cylinder.transform).name().asChar();
        if (!withData)
            return;
        // The node is created and committed first so dataNode refers to a live node before the
        // second modifier connects to it.
        MDGModifier modifier;
        dataNode = modifier.createNode(vdSkinLayerDataNode::NODEID);
        EXPECT_EQ(modifier.doIt(), MS::kSuccess);
        MDGModifier connect;
        // Connecting the skin cluster's message plug to the data node's skinCluster attribute is
        // what the tests rely on for findManager to locate a manager from the skin cluster.
        connect.connect(BoundCylinder::plug(cylinder.skinCluster, "message"),
                        MPlug(dataNode, vdSkinLayerDataNode::attrSkinCluster));
        EXPECT_EQ(connect.doIt(), MS::kSuccess);
    }
    // Only meaningful for cylinders built with data; the tests call it on the fixture's scene
    // only.
    SkinLayerManager& manager() const {
        SkinLayerManager* found = SkinLayerManager::findManager(cylinder.skinCluster);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Declared first, so the cylinder exists before the constructor body writes its weights and
    // reads its names.
    BoundCylinder cylinder;
    MObject dataNode;
    std::string skin;
    std::string mesh;
};

// Gives every test a layered cylinder with no layers yet and an empty selection, so commands
// without object arguments see nothing selected.
class LayersCommandTest : public layers_test::PluginLoadedTest {
protected:
    void SetUp() override {
        PluginLoadedTest::SetUp();
        // Held by pointer so TearDown can destroy it at a chosen point: after the undo queue is
        // flushed and before the plug-in fixture tears down.
        scene = std::make_unique<LayeredCylinder>();
        skin = scene->skin;
        MGlobal::clearSelectionList();
    }
    void TearDown() override {
        // Commands in the undo queue point into the managers of the nodes about to go.
        MGlobal::executeCommand("flushUndo");
        // The nodes go only after flushUndo has dropped the queued commands that refer to their
        // managers.
        scene.reset();
        PluginLoadedTest::TearDown();
    }

    // Display is off and undo is on, so each call lands on the undo queue for the undo/redo tests;
    // the returned MStatus carries the error string the failure tables compare.
    static MStatus run(const std::string& flags) {
        return MGlobal::executeCommand(MString(("vrdl2Layers " + flags).c_str()), false, true);
    }
    // The command's result as the shell shows it.
    static std::string result(const std::string& flags) {
        MString text;
        // Same call as run, with the overload that also collects the command's result text; a
        // failing status is reported but an empty string is still returned.
        const MStatus status =
            MGlobal::executeCommand(MString(("vrdl2Layers " + flags).c_str()), text, false, true);
        EXPECT_EQ(status, MS::kSuccess) << flags << ": " << status;
        return text.asChar();
    }
    // ASSERT inside a void helper stops only this helper, not the calling test.
    static void undo() { ASSERT_EQ(MGlobal::executeCommand("undo"), MS::kSuccess); }
    static void redo() { ASSERT_EQ(MGlobal::executeCommand("redo"), MS::kSuccess); }

    // The whole stack as JSON; comparing two of these strings detects any change to any layer.
    std::string layers() const { return result("-q -ll " + skin); }
    // Flattened as v * 3 + i over three influences, so whole-mesh states compare with one exact
    // vector equality.
    std::vector<double> skinWeights() const {
        std::vector<double> weights;
        for (unsigned int v = 0; v < VERTICES; ++v) {
            for (unsigned int i = 0; i < 3; ++i)
                weights.push_back(scene->cylinder.weight(v, i));
        }
        return weights;
    }
    // Reads one layer's values for a paint target ("0", "mask", "dq", ...); a target with no
    // values comes back as an empty vector.
    std::vector<double> layerWeights(int layer, const std::string& target) const {
        MDoubleArray values;
        const std::string command =
            "vrdl2Layers -q -w -id " + std::to_string(layer) + " -pt " + target + " " + skin;
        EXPECT_EQ(MGlobal::executeCommand(MString(command.c_str()), values), MS::kSuccess);
        return std::vector<double>(values.begin(), values.end());
    }
    // A base layer from the skin weights (id 1) and an empty layer above it (id 2) that holds
    // half of influence 2 everywhere; the undo queue starts empty.
    void addTwoLayers() {
        // Ids are handed out in order: base is 1 because it is the first layer, top is 2.
        ASSERT_EQ(result("-add -n base " + skin), "1");
        ASSERT_EQ(result("-add -n top " + skin), "2");
        // Sets influence 2 to 0.5 on all 40 vertices of layer 2.
        ASSERT_EQ(run("-id 2 -pt 2 -w \"" + repeated("0.5") + "\" " + skin), MS::kSuccess);
        // Flushing leaves only each test's own commands on the queue, so undo in a test walks back
        // nothing from the setup.
        MGlobal::executeCommand("flushUndo");
    }

    std::unique_ptr<LayeredCylinder> scene;
    std::string skin;
};

// ---- adding layers

TEST_F(LayersCommandTest, TheFirstLayerStartsFromTheSkinClusterWeights) {
    const std::vector<double> before = skinWeights();
    EXPECT_EQ(result("-add -n base " + skin), "1");
    EXPECT_EQ(layers(), "[{\"id\":1,\"name\":\"base\",\"enabled\":true,\"opacity\":1.0,\"index\":0,"
                        "\"paintTarget\":null,\"parentId\":null,\"children\":[],\"effects\":{"
                        "\"mirrorMask\":false,\"mirrorWeights\":false,\"mirrorDq\":false}}]");
    const std::vector<double> influence1 = layerWeights(1, "1");
    ASSERT_EQ(influence1.size(), VERTICES);
    for (unsigned int v = 0; v < VERTICES; ++v)
        EXPECT_DOUBLE_EQ(influence1[v], (v / BoundCylinder::SIDES) / 4.0) << v;
    // Adding the base layer leaves the skin cluster bit-for-bit unchanged.
    EXPECT_EQ(skinWeights(), before);
}

TEST_F(LayersCommandTest, AForcedEmptyFirstLayerHoldsNothing) {
    // With -fe true the first layer is not filled from the skin cluster: no influences are used
    // and influence 0 has no values.
    EXPECT_EQ(result("-add -n empty -fe true " + skin), "1");
    EXPECT_EQ(result("-q -lui -id 1 " + skin), "");
    EXPECT_TRUE(layerWeights(1, "0").empty());
}

TEST_F(LayersCommandTest, LayersGoUnderTheirParentOrTheRoot) {
    EXPECT_EQ(result("-add -n group " + skin), "1");
    EXPECT_EQ(result("-add -n child -p 1 " + skin), "2");
    // Parent 99 does not exist, so the layer goes to the root, after the group at index 0, hence
    // the index 1 checked below.
    EXPECT_EQ(result("-add -n orphan -p 99 " + skin), "3");
    // The group has exactly one child, the layer added with -p 1.
    EXPECT_EQ(result("-q -nch -id 1 " + skin), "1");
    EXPECT_NE(result("-q -la -id 2 " + skin).find("\"parentId\":1,"), std::string::npos);
    EXPECT_NE(result("-q -la -id 3 " + skin)
                  .find("\"index\":1,\"paintTarget\":null,"
                        "\"parentId\":null"),
              std::string::npos);
}

// ---- edits and their results

TEST_F(LayersCommandTest, AttributeEditsAnswerWithTheLayer) {
    addTwoLayers();
    EXPECT_NE(result("-e -id 2 -n arms " + skin).find("\"id\":2,\"name\":\"arms\""),
              std::string::npos);
    EXPECT_NE(result("-e -id 2 -o 0.25 " + skin).find("\"opacity\":0.25"), std::string::npos);
    // "-e" is edit mode, then the enabled flag with its value.
    EXPECT_NE(result("-e -id 2 -e false " + skin).find("\"enabled\":false"), std::string::npos);
    EXPECT_NE(result("-id 2 -pt mask " + skin).find("\"paintTarget\":\"mask\""), std::string::npos);
    EXPECT_NE(result("-id 2 -pt 1 " + skin).find("\"paintTarget\":1"), std::string::npos);
    EXPECT_NE(result("-id 2 -li 0 " + skin).find("\"index\":0"), std::string::npos);
    // An index past the end lands on the last slot: with two root layers that is index 1.
    EXPECT_NE(result("-id 2 -li 99 " + skin).find("\"index\":1"), std::string::npos);
    // Moving base under top works here because top (2) is not a descendant of base.
    EXPECT_NE(result("-id 1 -p 2 " + skin).find("\"parentId\":2"), std::string::npos);
    // -cme edits effects; the mirror-mask flag shows up in the returned layer's effects.
    EXPECT_NE(result("-id 2 -cme -mlm true " + skin).find("\"mirrorMask\":true"),
              std::string::npos);
}

TEST_F(LayersCommandTest, CurrentLayerAndPaintTargetOfTheCurrentLayer) {
    addTwoLayers();
    EXPECT_EQ(run("-cl 2 " + skin), MS::kSuccess);
    EXPECT_EQ(result("-q -cl " + skin), "2");
    // Without -id the paint target goes to the current layer.
    EXPECT_EQ(run("-pt dq " + skin), MS::kSuccess);
    EXPECT_NE(result("-q -la -id 2 " + skin).find("\"paintTarget\":\"dq\""), std::string::npos);
    // The root's id clears the current layer.
    EXPECT_EQ(run("-cl 0 " + skin), MS::kSuccess);
    // After clearing, the current-layer query answers -1 rather than 0.
    EXPECT_EQ(result("-q -cl " + skin), "-1");
}

TEST_F(LayersCommandTest, LayerWeightsMixIntoTheSkinCluster) {
    addTwoLayers();
    // Half of influence 2 on top takes half of every vertex.
    for (unsigned int v = 0; v < VERTICES; v += 9) {
        const double ring = v / BoundCylinder::SIDES;
        EXPECT_NEAR(scene->cylinder.weight(v, 0), 0.5 * (1.0 - ring / 4.0), 1e-6) << v;
        EXPECT_NEAR(scene->cylinder.weight(v, 2), 0.5, 1e-6) << v;
    }
    // Values above 1 are taken as 1; a mask of 0.5 halves the layer's share again.
    ASSERT_EQ(run("-id 2 -pt 2 -w \"" + repeated("1.7") + "\" " + skin), MS::kSuccess);
    // The layer stores 1.0, not 1.7, so the clamp happens on input.
    EXPECT_EQ(layerWeights(2, "2"), std::vector<double>(VERTICES, 1.0));
    ASSERT_EQ(run("-id 2 -pt mask -w \"" + repeated("0.5") + "\" " + skin), MS::kSuccess);
    // At vertex 0 (ring 0) the base is all influence 0; a 0.5 mask on a top of full influence 2
    // leaves 0.5 of each.
    EXPECT_NEAR(scene->cylinder.weight(0, 2), 0.5, 1e-6);
    EXPECT_NEAR(scene->cylinder.weight(0, 0), 0.5, 1e-6);
    // An empty text releases the mask.
    ASSERT_EQ(run("-id 2 -pt mask -w \"\" " + skin), MS::kSuccess);
    EXPECT_TRUE(layerWeights(2, "mask").empty());
    // A target text that names nothing has no values either.
    EXPECT_TRUE(layerWeights(2, "nothing").empty());
    // With the mask gone, top's full influence 2 takes the whole vertex again.
    EXPECT_NEAR(scene->cylinder.weight(0, 2), 1.0, 1e-6);
}

// ---- failures: message and status, and nothing changed

struct FailureCase {
    // The command text before the skin name, with WEIGHTS as a placeholder where used.
    const char* flags;
    // The status code run must return.
    MS::MStatusCode code;
    // The exact error string; checked only when code is not kSuccess.
    const char* message;
};

// Shared by the two mirror-effect refusals on a group layer.
constexpr const char* GROUP_MIRROR =
    "a group's weights are the mix of its layers: mirror its layers or give it a mirror effect";

TEST_F(LayersCommandTest, RefusedInvocationsSayWhyAndChangeNothing) {
    addTwoLayers();
    // Putting layer 3 under layer 1 turns layer 1 into a group for the group cases below.
    ASSERT_EQ(result("-add -n child -p 1 " + skin), "3");
    // Quoted so the weight list reaches the command as one argument.
    const std::string weights40 = "\"" + repeated("0.5") + "\"";
    const FailureCase cases[] = {
        {"-add", MS::kInvalidParameter, "layer name is required when adding layer"},
        {"-e -id 99 -n x", MS::kInvalidParameter, "target layer is not available"},
        {"-rm -id 99", MS::kInvalidParameter, "target layer is not available"},
        // A group's influence weights are its children's mix; its mask stays settable.
        {"-id 1 -pt 0 -w WEIGHTS", MS::kInvalidParameter,
         "a group's influence weights are the mix of its layers"},
        {"-id 1 -pt dq -w WEIGHTS", MS::kInvalidParameter,
         "a group's dual-quaternion weights are the sum of its layers' weights"},
        {"-id 1 -mlw true", MS::kInvalidParameter, GROUP_MIRROR},
        {"-id 1 -mld true", MS::kInvalidParameter, GROUP_MIRROR},
        {"-ici 1 -icv \"nan,0,0\"", MS::kInvalidParameter, "invalid color value"},
        {"-ici 1 -icv \"1,-inf,0\"", MS::kInvalidParameter, "invalid color value"},
        // The root holds the mix of the stack: no edit may take it apart or paint it.
        {"-rm -id 0", MS::kInvalidParameter, "target layer is not available"},
        {"-e -id 0 -cpb pasteAdd", MS::kInvalidParameter, "target layer is not available"},
        {"-id 0 -pt 0 -w WEIGHTS", MS::kInvalidParameter, "target layer is not available"},
        {"-e -id 0 -o 0.5", MS::kInvalidParameter, "target layer is not available"},
        {"-e -id 0 -ttm", MS::kInvalidParameter, "target layer is not available"},
        {"-id 0 -pt mask", MS::kInvalidParameter, "target layer is not available"},
        {"-e -n x", MS::kInvalidParameter, "target layer is not available"},
        {"-id 2 -p 99", MS::kInvalidParameter, "no parent under given ID"},
        {"-id 1 -p 3", MS::kInvalidParameter, "Can't create circular dependency"},
        {"-cl 99", MS::kInvalidParameter, "no layer under given ID"},
        {"-id 2 -cpb paste", MS::kInvalidParameter, "invalid clipboard operation"},
        {"-id 2 -cpb copy", MS::kInvalidParameter, "no targets"},
        {"-id 2 -cpb cut -pt \"2,x\"", MS::kInvalidParameter, "invalid paint target"},
        {"-id 2 -pt 0 -w \"\"", MS::kInvalidParameter, "Cannot unset weights for an influence"},
        {"-id 2 -pt 0 -w \"0.5\"", MS::kInvalidParameter, "Invalid vertex count"},
        {"-id 2 -pt 7 -w WEIGHTS", MS::kInvalidParameter,
         "Skin cluster does not have provided logical influence"},
        {"-id 2 -pt nothing -w WEIGHTS", MS::kInvalidParameter, "invalid paint target"},
        {"-id 2 -pt 0 -w \"0.5,x\"", MS::kInvalidParameter, "invalid weight value"},
        {"-id 2 -pt 0 -w \"-0.5\"", MS::kInvalidParameter, "invalid weight value"},
        {"-id 2 -pt 0 -w \"nan\"", MS::kInvalidParameter, "invalid weight value"},
        {"-id 2 -w WEIGHTS", MS::kSuccess, ""},
        {"-e -id 2 -o 1.5", MS::kInvalidParameter, "invalid opacity value"},
        {"-e -id 2 -o -0.5", MS::kInvalidParameter, "invalid opacity value"},
        {"-id 2 -mlw true -mw 2", MS::kInvalidParameter,
         "Mirror width has to be preconfigured via separate call"},
        {"-li 0", MS::kInvalidParameter, "no layer specified"},
        {"-il -1", MS::kInvalidParameter, "invalid influence limit"},
        {"-e -id 2 -pw", MS::kInvalidParameter, "prune threshold is required"},
        {"-e -id 2 -plm", MS::kInvalidParameter, "prune threshold is required"},
        {"-tsd", MS::kFailure, "no second mesh detected"},
        {"-ici 2 -icv \"1,0\"", MS::kInvalidParameter, "invalid color value"},
        {"-ici 2 -icv \"1,0,x\"", MS::kInvalidParameter, "invalid color value"},
        {"-ici 2", MS::kInvalidParameter, "invalid color value"},
        {"-cmm -im \"0,x\"", MS::kInvalidParameter, "invalid influences mapping"},
        {"-q", MS::kInvalidParameter, "no query flag given"},
        {"-q -la -id 99", MS::kInvalidParameter, "target layer is not available"},
        {"-q -nch", MS::kInvalidParameter, "target layer is not available"},
        {"-cpb copy -pt 2", MS::kInvalidParameter, "target layer is not available"},
        {"-noSuchFlag", MS::kInvalidParameter,
         "initialize arg data: Flag '-noSuchFlag' is not valid for this command"},
    };
    // Taken once: all cases run in order on the same scene, so every case must leave the stack and
    // weights exactly as this snapshot, including the one kSuccess entry.
    const std::string layersBefore = layers();
    const std::vector<double> weightsBefore = skinWeights();
    for (const FailureCase& c : cases) {
        std::string flags = c.flags;
        // Only the first WEIGHTS is replaced; 7 is its length.
        const std::size_t placeholder = flags.find("WEIGHTS");
        if (placeholder != std::string::npos)
            flags.replace(placeholder, 7, weights40);
        const MStatus status = run(flags + " " + skin);
        EXPECT_EQ(status.statusCode(), c.code) << c.flags;
        if (c.code != MS::kSuccess) {
            EXPECT_EQ(std::string(status.errorString().asChar()), c.message) << c.flags;
        }
        EXPECT_EQ(layers(), layersBefore) << c.flags;
        EXPECT_EQ(skinWeights(), weightsBefore) << c.flags;
    }
}

TEST_F(LayersCommandTest, InvocationsWithoutLayersSayWhy) {
    // A cylinder with a skin cluster but no layer data node, for the BARE placeholder.
    LayeredCylinder bare(false);
    const std::string joint = MFnDagNode(scene->cylinder.joints[0]).name().asChar();
    const FailureCase cases[] = {
        // Nothing given and nothing selected.
        {"-q -ll", MS::kFailure, "no layer info detected"},
        {"-add -n x", MS::kFailure, "no layer info detected"},
        {"-cl 1", MS::kFailure, "no layer info detected"},
        {"-q -ll JOINT", MS::kFailure, "no layer info detected"},
        {"-add -n x BARE", MS::kFailure, "no layer info detected"},
        {"-bu true BARE", MS::kFailure, "no layer info detected"},
        {"-lda JOINT", MS::kInvalidParameter, "could not attached skin cluster to selection"},
        {"-q -ini JOINT", MS::kInvalidParameter, "no skin cluster detected"},
        {"-q -ldn JOINT", MS::kFailure, "no layer data node detected"},
        {"-q -ldn BARE", MS::kFailure, "no layer data node detected"},
        {"-tsd SKIN MESH", MS::kFailure, "cannot transfer onto self"},
    };
    for (const FailureCase& c : cases) {
        std::string flags = c.flags;
        // Each placeholder is replaced once, at its first occurrence. "SKIN MESH" resolves to the
        // fixture's own skin cluster and mesh, which is why the transfer is refused as onto
        // itself.
        for (const auto& [word, value] : {std::pair<std::string, std::string>{"JOINT", joint},
                                          {"BARE", bare.skin},
                                          {"SKIN", skin},
                                          {"MESH", scene->mesh}}) {
            const std::size_t at = flags.find(word);
            if (at != std::string::npos)
                flags.replace(at, word.size(), value);
        }
        const MStatus status = run(flags);
        EXPECT_EQ(status.statusCode(), c.code) << c.flags;
        // Every case here fails, so the message is compared for all of them.
        EXPECT_EQ(std::string(status.errorString().asChar()), c.message) << c.flags;
    }
}

// ---- undo and redo

TEST_F(LayersCommandTest, EveryEditIsUndoneAndRedoneExactly) {
    // Gives the cases both leaf layers with weights and a group with an empty child to move layers
    // into.
    addTwoLayers();
    // A group (3) with an empty child (4) on top, to move layers into.
    ASSERT_EQ(result("-add -n group " + skin), "3");
    ASSERT_EQ(result("-add -n inside -p 3 " + skin), "4");
    // Flushed so the first case's undo stops at that case.
    MGlobal::executeCommand("flushUndo");
    const std::string cases[] = {
        "-add -n third",
        "-rm -id 1",
        "-rm -id 2",
        "-e -id 2 -n renamed",
        "-e -id 2 -o 0.25",
        "-e -id 2 -e false",
        "-id 2 -pt mask",
        "-id 2 -li 0",
        "-id 1 -p 3",
        "-id 4 -p 0",
        "-id 3 -li 0",
        "-cl 2",
        "-cl 0",
        "-id 2 -pt mask -w \"" + repeated("0.25") + "\"",
        "-id 2 -pt 0 -w \"" + repeated("0.125") + "\"",
        "-id 2 -pt 2 -w \"" + repeated("1") + "\"",
        "-id 2 -ttm",
        "-id 2 -mtt",
        "-e -id 2 -lmd",
        "-e -id 2 -pw -pwt 0.6",
        "-e -id 1 -pw -plm -pwt 0.3",
        "-il 1",
        "-pft 0.4",
        "-id 2 -cpb cut -pt 2",
        "-id 2 -cme -mlw true",
    };
    // Each case runs from the same starting state: the final undo returns to the before-state, so
    // a case that undid inexactly would show up in the next case's results too.
    for (const std::string& flags : cases) {
        const std::string layersBefore = layers();
        const std::vector<double> weightsBefore = skinWeights();
        std::string printed;
        MStatus status;
        // The command's printed output is captured rather than shown; only its status is checked.
        printed = capturedDisplay([&] { status = run(flags + " " + skin); });
        ASSERT_EQ(status, MS::kSuccess) << flags << ": " << status;
        const std::string layersAfter = layers();
        const std::vector<double> weightsAfter = skinWeights();
        undo();
        // Undo must restore both the layer JSON and the skin weights exactly.
        EXPECT_EQ(layers(), layersBefore) << flags;
        EXPECT_EQ(skinWeights(), weightsBefore) << flags;
        redo();
        // Redo must reproduce exactly the state the command first produced.
        EXPECT_EQ(layers(), layersAfter) << flags;
        EXPECT_EQ(skinWeights(), weightsAfter) << flags;
        undo();
        EXPECT_EQ(skinWeights(), weightsBefore) << flags;
    }
}

TEST_F(LayersCommandTest, ChangesMadeWithUndoDisabledOrCopiesAreNotKept) {
    addTwoLayers();
    // Each of these runs with nothing else on the queue since addTwoLayers flushed it, so an empty
    // undo name means neither call queued anything.
    for (const char* flags : {"-e -id 2 -n kept -ue false", "-id 2 -cpb copy -pt \"2,mask\""}) {
        ASSERT_EQ(run(std::string(flags) + " " + skin), MS::kSuccess) << flags;
        MString undoName;
        MGlobal::executeCommand("undoInfo -q -undoName", undoName);
        EXPECT_EQ(undoName, MString("")) << flags;
    }
    // The rename made with undo disabled still took effect.
    EXPECT_NE(result("-q -la -id 2 " + skin).find("\"name\":\"kept\""), std::string::npos);
    // A cut changes the layer and is kept.
    ASSERT_EQ(run("-id 2 -cpb cut -pt 2 " + skin), MS::kSuccess);
    MString undoName;
    MGlobal::executeCommand("undoInfo -q -undoName", undoName);
    EXPECT_NE(undoName, MString(""));
}

TEST_F(LayersCommandTest, ClipboardCopiesBetweenLayers) {
    addTwoLayers();
    // Copies influence 2 of layer 2 (0.5 everywhere) to the clipboard.
    ASSERT_EQ(run("-id 2 -cpb copy -pt 2 " + skin), MS::kSuccess);
    ASSERT_EQ(run("-id 1 -cpb pasteReplace " + skin), MS::kSuccess);
    EXPECT_EQ(layerWeights(1, "2"), std::vector<double>(VERTICES, 0.5));
    undo();
    // The column gained by the paste stays, empty.
    EXPECT_EQ(layerWeights(1, "2"), std::vector<double>(VERTICES, 0.0));
    // The clipboard contents outlive the undo, so further pastes still succeed.
    for (const char* operation : {"pasteAdd", "pasteSubtract"})
        EXPECT_EQ(run(std::string("-id 1 -cpb ") + operation + " " + skin), MS::kSuccess);
}

TEST_F(LayersCommandTest, SnapshotsUndoLaterEditsInOneStep) {
    addTwoLayers();
    const std::vector<double> recorded = layerWeights(2, "2");
    // -ws records layer 2 so that one undo can return it to this state.
    ASSERT_EQ(run("-id 2 -ws " + skin), MS::kSuccess);
    // Edits that bypass the queue (as painting does) are folded into the snapshot's undo.
    ASSERT_EQ(run("-id 2 -pt 2 -ue false -w \"" + repeated("0.75") + "\" " + skin), MS::kSuccess);
    undo();
    EXPECT_EQ(layerWeights(2, "2"), recorded);
    redo();
    EXPECT_EQ(layerWeights(2, "2"), std::vector<double>(VERTICES, 0.75));
}

// Adding a child to a leaf makes it a group, whose weights are the mix of its children; undoing
// the addition gives the former leaf its own weights back.
TEST_F(LayersCommandTest, UndoingAChildKeepsTheParentsOwnWeights) {
    addTwoLayers();
    const std::vector<double> before = layerWeights(2, "2");
    // Layer 2 becomes a group once it has a child; its weights would then be the child's mix.
    ASSERT_EQ(result("-add -n nested -p 2 " + skin), "3");
    undo();
    EXPECT_EQ(layerWeights(2, "2"), before);
}

// ---- suspended updates

TEST_F(LayersCommandTest, SuspendedUpdatesMixWhenResumed) {
    addTwoLayers();
    const std::vector<double> before = skinWeights();
    // Suspending and writing in one call: the layer changes but the skin cluster keeps its old
    // weights.
    ASSERT_EQ(run("-bu true -id 2 -pt 2 -w \"" + repeated("1") + "\" " + skin), MS::kSuccess);
    EXPECT_EQ(skinWeights(), before);
    EXPECT_EQ(layerWeights(2, "2"), std::vector<double>(VERTICES, 1.0));
    // Resuming mixes the pending change, giving influence 2 its full weight.
    ASSERT_EQ(run("-bu false " + skin), MS::kSuccess);
    EXPECT_NEAR(scene->cylinder.weight(0, 2), 1.0, 1e-6);

    // Resuming once too often is only worth a warning.
    MStatus status;
    const std::string shown = capturedDisplay([&] { status = run("-bu false " + skin); });
    EXPECT_EQ(status, MS::kSuccess);
    EXPECT_EQ(shown, "// Warning: no suspended updates to resume //\n");
    // The extra resume leaves the suspend count at 0 rather than below it.
    EXPECT_EQ(scene->manager().getSuspendState().getRefCount(), 0);
    // Mixing still works.
    ASSERT_EQ(run("-id 2 -pt 2 -w \"" + repeated("0.5") + "\" " + skin), MS::kSuccess);
    // Mixing is not left suspended by the extra resume.
    EXPECT_NEAR(scene->cylinder.weight(0, 2), 0.5, 1e-6);
}

// ---- settings

TEST_F(LayersCommandTest, MirrorMappingIsConfiguredAndQueried) {
    // Defaults before any configuration: axis x, width 0.1, closest-point vertex matching.
    EXPECT_EQ(result("-q -ma " + skin), "x");
    EXPECT_EQ(result("-q -mw " + skin), "0.1");
    EXPECT_EQ(result("-q -vtm " + skin), "closestPoint");
    // The axis is lowered to y; the mapping list is read in pairs, and the trailing unpaired 1
    // adds no pair.
    ASSERT_EQ(run("-cmm -ma Y -mw 0.25 -vtm vertexId -im \"0,2,2,0,1\" " + skin), MS::kSuccess);
    EXPECT_EQ(result("-q -ma " + skin), "y");
    EXPECT_EQ(result("-q -mw " + skin), "0.25");
    EXPECT_EQ(result("-q -vtm " + skin), "vertexId");
    using Pair = Transfer::InfluencesMapping::Pair;
    EXPECT_EQ(scene->manager().getMirrorConfiguration().influencesMapping.getPairs(),
              (std::vector<Pair>{{0, 2}, {2, 0}}));
    // An unknown axis is x; flags not given keep their value.
    ASSERT_EQ(run("-cmm -ma Q " + skin), MS::kSuccess);
    EXPECT_EQ(result("-q -ma " + skin), "x");
    EXPECT_EQ(result("-q -vtm " + skin), "vertexId");
    EXPECT_EQ(scene->manager().getMirrorConfiguration().influencesMapping.size(), 2u);
    // A destination the skin cluster lacks would lose the weight mirrored onto it: the whole
    // invocation is refused, the axis given with it included.
    EXPECT_EQ(run("-cmm -ma z -im \"0,1,1,7\" " + skin).statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(result("-q -ma " + skin), "x");
    EXPECT_EQ(scene->manager().getMirrorConfiguration().influencesMapping.getPairs(),
              (std::vector<Pair>{{0, 2}, {2, 0}}));
}

TEST_F(LayersCommandTest, FiltersAreSetUndoablyAndQueried) {
    addTwoLayers();
    EXPECT_EQ(result("-q -il " + skin), "0");
    EXPECT_EQ(result("-q -pft " + skin), "0");
    ASSERT_EQ(run("-il 2 " + skin), MS::kSuccess);
    // Setting the prune filter prints a confirmation line; the influence limit printed nothing to
    // check.
    const std::string printed = capturedDisplay([&] { run("-pft 0.25 " + skin); });
    EXPECT_EQ(printed, "Setting prune weights filter threshold\n");
    EXPECT_EQ(result("-q -il " + skin), "2");
    EXPECT_EQ(result("-q -pft " + skin), "0.25");
    // Undo restores the prune filter threshold to 0.
    undo();
    EXPECT_EQ(result("-q -pft " + skin), "0");
    // A query prints nothing.
    EXPECT_EQ(capturedDisplay([&] { result("-q -pft " + skin); }), "");
}

TEST_F(LayersCommandTest, WeightBuffersGrowUpToTheSkinClusterInfluences) {
    addTwoLayers();
    // A reference into the manager's live layer, so later commands' effect on the buffer is
    // visible here.
    const InfluenceWeightsMap& weights = scene->manager().getLayerByID(2)->influenceWeightList;
    // Only one influence so far: addTwoLayers wrote influence 2 alone on this layer.
    ASSERT_EQ(weights.getNumInfluences(), 1u);
    ASSERT_EQ(run("-id 2 -wbs 2 " + skin), MS::kSuccess);
    EXPECT_EQ(weights.getNumInfluences(), 2u);
    // A huge size is held to the skin cluster's three influences.
    ASSERT_EQ(run("-id 2 -wbs 2000000000 " + skin), MS::kSuccess);
    EXPECT_EQ(weights.getNumInfluences(), 3u);
    // A smaller size does not shrink the buffer.
    ASSERT_EQ(run("-id 2 -wbs 1 " + skin), MS::kSuccess);
    EXPECT_EQ(weights.getNumInfluences(), 3u);
    // The weights were kept.
    EXPECT_EQ(layerWeights(2, "2"), std::vector<double>(VERTICES, 0.5));
}

TEST_F(LayersCommandTest, IndexedColoursNeedNoLayers) {
    // No object argument and no layers needed; the colour is stored in the global palette with
    // alpha 1.
    ASSERT_EQ(run("-ici 5 -icv \"0.25, 0.5,1\""), MS::kSuccess);
    EXPECT_EQ(SkinLayerPaintGlobals::influencesColorPallete.at(5), MColor(0.25F, 0.5F, 1.0F, 1.0F));
}

TEST_F(LayersCommandTest, LayerDataIsAttachedUndoably) {
    LayeredCylinder bare(false);
    // Before attaching, -ldt still names the skin cluster.
    EXPECT_EQ(result("-q -lda " + bare.skin), "0");
    EXPECT_EQ(result("-q -ldt " + bare.skin), bare.skin);
    ASSERT_EQ(run("-lda " + bare.skin), MS::kSuccess);
    EXPECT_EQ(result("-q -lda " + bare.skin), "1");
    // The attached data node's name is the prefix plus the skin cluster's name.
    EXPECT_EQ(result("-q -ldn " + bare.skin), "VardelData_" + bare.skin);
    undo();
    EXPECT_EQ(result("-q -lda " + bare.skin), "0");
    redo();
    // Queried through the mesh, showing the redone attachment is found from the mesh too.
    EXPECT_EQ(result("-q -lda " + bare.mesh), "1");
}

TEST_F(LayersCommandTest, TransferBetweenTwoManagersChangesNothing) {
    // A second layered cylinder with a data node but no layers, as the transfer destination.
    LayeredCylinder other;
    addTwoLayers();
    const std::string before = layers();
    ASSERT_EQ(run("-tsd -vtm uvSpace -im \"0,1\" " + skin + " " + other.skin), MS::kSuccess);
    // The source stack is unchanged and the destination still has an empty list.
    EXPECT_EQ(layers(), before);
    EXPECT_EQ(result("-q -ll " + other.skin), "[]");
}

// ---- queries

TEST_F(LayersCommandTest, QueriesAnswerFromTheStack) {
    addTwoLayers();
    ASSERT_EQ(run("-cl 2 " + skin), MS::kSuccess);
    const std::string dataNode = name(scene->dataNode);
    // -lui for layer 1 lists influences 0 and 1 because the base was filled from the skin cluster,
    // where influence 2 starts unused; layer 2 holds influence 2 alone.
    const std::pair<std::string, std::string> cases[] = {
        {"-q -vc", "40"},
        {"-q -cl", "2"},
        {"-q -nch -id 1", "0"},
        {"-q -lui -id 1", "0 1"},
        {"-q -lui -id 2", "2"},
        {"-q -hi -id 2 -pt mask", "1"},
        {"-q -hi -id 2 -pt 0", "1"},
        // Not in dual-quaternion blend mode.
        {"-q -hi -id 2 -pt dq", "0"},
        {"-q -w -id 2 -pt 7", ""},
        {"-q -w -id 2 -pt mask", ""},
        {"-q -w -id 2 -pt dq", ""},
        {"-q -lda", "1"},
        {"-q -ldn", dataNode},
        {"-q -ldt", skin},
        {"-q -swm", "skinClusterFn"},
        {"-q -il", "0"},
        {"-q -pft", "0"},
        {"-q -mw", "0.1"},
        {"-q -ma", "x"},
        {"-q -vtm", "closestPoint"},
        // The first flag of the query order wins.
        {"-q -vc -il", "40"},
        {"-q -il -vc", "40"},
    };
    // Each query's result must match exactly, not just contain the expected text.
    for (const auto& [flags, expected] : cases)
        EXPECT_EQ(result(flags + " " + skin), expected) << flags;
    // The mesh and its transform find the same layers.
    EXPECT_EQ(result("-q -ll " + scene->mesh), layers());
    // The data node name also resolves to the same stack.
    EXPECT_EQ(result("-q -ll " + dataNode), layers());
    // Without objects the selection counts.
    MGlobal::selectByName(MString(scene->mesh.c_str()));
    // With no object argument the selected mesh is used.
    EXPECT_EQ(result("-q -ll"), layers());
}

TEST_F(LayersCommandTest, GroupsHaveNoBlendWeightsToPaint) {
    addTwoLayers();
    // Giving layer 2 a child makes it a group, which reports no dual-quaternion weights to paint.
    ASSERT_EQ(result("-add -n child -p 2 " + skin), "3");
    EXPECT_EQ(result("-q -nch -id 2 " + skin), "1");
    EXPECT_EQ(result("-q -hi -id 2 -pt dq " + skin), "0");
}

TEST_F(LayersCommandTest, InfluenceInfoListsTheJoints) {
    const std::string info = result("-q -ini " + scene->mesh);
    // A prefix check: rfind at position 0 returns 0 only when the text starts with the pivot key.
    EXPECT_EQ(info.rfind("[{\"pivot\":[", 0), 0u) << info;
    EXPECT_NE(info.find("\"index\":2"), std::string::npos) << info;
}

TEST_F(LayersCommandTest, SelectionWeightsFollowTheSelectedVertices) {
    addTwoLayers();
    // With nothing selected the selection-weight query answers with no values.
    EXPECT_EQ(result("-q -vsw " + skin), "");
    MGlobal::selectByName(MString((scene->mesh + ".vtx[3]").c_str()));
    MDoubleArray weights;
    ASSERT_EQ(MGlobal::executeCommand(MString(("vrdl2Layers -q -vsw " + skin).c_str()), weights),
              MS::kSuccess);
    // The answer holds one value per mesh vertex, 1 on the selected vertex 3 and 0 elsewhere.
    ASSERT_EQ(weights.length(), VERTICES);
    EXPECT_EQ(weights[3], 1.0);
    EXPECT_EQ(weights[4], 0.0);
}

} // namespace
