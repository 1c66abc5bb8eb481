// The layers command driven by long random edit sequences, the way a user mixes edits,
// undo and redo in the user interface: after every step the skin cluster's weights must equal
// a plain reference mix of the layer tree the command reports (-listLayers), computed here
// from the blend rule in double precision, from the layers' own weights and masks. At the end,
// undoing everything must give back the first state exactly and redoing everything the last.
//
// The tree starts as one layer taken from the skin, so the skin cluster and the mix agree from
// the first step on. A mirror mapping is configured, so layers can be mirrored and carry mirror
// effects: a layer with an effect mixes as its mirrored data, which must then equal a fresh
// mirror of the layer's own data after every step. Scripted brush strokes and floods in every
// paint mode are among the edits.

#include "core/SkinLayerManager.h"
#include "core/paintcontext/PaintSettings.h"
#include "core/transfer/transfer.h"
#include "core/vdSkinLayerDataNode.h"

#include "boundCylinder.h"
#include "layerDataTestUtils.h"
#include "pluginFixture.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using layers_test::BoundCylinder;

constexpr int JOINTS = 4;
constexpr unsigned int VERTICES = BoundCylinder::VERTEX_COUNT;
constexpr int STEPS = 300;
constexpr double TOLERANCE = 1e-5;

using RefRow = std::map<unsigned int, double>;

double sum(const RefRow& row) {
    double total = 0.0;
    for (const auto& entry : row)
        total += entry.second;
    return total;
}

// A layer as -listLayers reports it.
struct ListedLayer {
    int id = 0;
    bool enabled = true;
    double opacity = 1.0;
    std::vector<int> children;
};

struct ListedTree {
    std::map<int, ListedLayer> layers;
    std::vector<int> topLevel;
};

// Everything that must come back after undoing or redoing everything.
struct State {
    std::string listing;
    std::vector<double> skinWeights;
    // Per listed layer: its id and whether it has a mask.
    std::string layerShapes;
    // Per listed layer: its weight of every influence at every vertex, then its mask.
    std::vector<double> layerValues;
};

// The tree must come back exactly. Values may differ in the last bit of a float: redo runs
// conversions again (a mask from row sums, normalized rows) and groups are mixed again, over
// influence columns that undo and redo may have put in another order.
::testing::AssertionResult near(const std::vector<double>& have, const std::vector<double>& want,
                                const char* what) {
    if (have.size() != want.size())
        return ::testing::AssertionFailure()
               << what << ": " << have.size() << " values instead of " << want.size();
    for (std::size_t k = 0; k < want.size(); ++k) {
        if (std::abs(have[k] - want[k]) > 1e-6)
            return ::testing::AssertionFailure()
                   << what << " " << k << ": " << have[k] << " instead of " << want[k];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameState(const State& have, const State& want) {
    if (have.listing != want.listing)
        return ::testing::AssertionFailure() << "layers\n"
                                             << have.listing << "\ninstead of\n"
                                             << want.listing;
    if (have.layerShapes != want.layerShapes)
        return ::testing::AssertionFailure()
               << "layers with masks " << have.layerShapes << " instead of " << want.layerShapes;
    const ::testing::AssertionResult layers =
        near(have.layerValues, want.layerValues, "layer value");
    return layers ? near(have.skinWeights, want.skinWeights, "skin weight") : layers;
}

class LayersCommandRandomTest : public layers_test::PluginLoadedTest,
                                public ::testing::WithParamInterface<unsigned int> {
protected:
    void SetUp() override {
        layers_test::PluginLoadedTest::SetUp();
        random.seed(GetParam());
        buildScene();
    }

    void TearDown() override {
        MGlobal::executeCommand("flushUndo");
        cylinder.reset();
        // Strokes change the process-wide brush settings; the next test starts from defaults.
        PaintSettings::global.modeSettings.clear();
        PaintSettings::global.currentPaintMode = PAINT_MODE_REPLACE;
        PaintSettings::global.sharedSettings = PaintModeSettings();
        layers_test::PluginLoadedTest::TearDown();
    }

    // A bound cylinder with layer data and a base layer taken from the skin; the undo history
    // starts after the base layer.
    void buildScene() {
        MGlobal::executeCommand("flushUndo");
        layers_test::deleteAllNodes();
        cylinder = std::make_unique<BoundCylinder>(JOINTS);
        setBindWeights();
        MDGModifier modifier;
        const MObject node = modifier.createNode(vdSkinLayerDataNode::NODEID);
        modifier.connect(BoundCylinder::plug(cylinder->skinCluster, "message"),
                         MPlug(node, vdSkinLayerDataNode::attrSkinCluster));
        ASSERT_EQ(modifier.doIt(), MS::kSuccess);
        skinClusterName = MFnDependencyNode(cylinder->skinCluster).name().asChar();
        manager = SkinLayerManager::findManager(cylinder->skinCluster);
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(run("vrdl2Layers -add -n base"));
        // The joints lie on the mirror plane; two of them trade places, the others keep theirs.
        ASSERT_TRUE(run("vrdl2Layers -cmm -mirrorAxis x -mirrorWidth 0.4 -influencesMapping "
                        "\"0,0,1,2,2,1,3,3\""));
        ASSERT_EQ(MGlobal::executeCommand("flushUndo"), MS::kSuccess);
        commands.clear();
    }

    // Two neighbouring joints share each vertex, as a smooth bind gives.
    void setBindWeights() {
        for (unsigned int v = 0; v < VERTICES; ++v) {
            const unsigned int ring = v / BoundCylinder::SIDES;
            const unsigned int lower = std::min<unsigned int>(ring, JOINTS - 2);
            const double t = (ring % 2 == 0) ? 0.75 : 0.4;
            for (unsigned int j = 0; j < JOINTS; ++j)
                cylinder->setWeight(v, j, j == lower ? t : j == lower + 1 ? 1.0 - t : 0.0);
        }
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }

    // Runs a layers command (or undo/redo) on the skin cluster, as undoable as the UI runs it;
    // what it shows is kept out of the test output.
    bool run(const std::string& command) {
        std::string text = command;
        if (command.rfind("vrdl2Layers", 0) == 0)
            text += " " + skinClusterName;
        MStatus status;
        const std::string shown = layers_test::capturedDisplay(
            [&] { status = MGlobal::executeCommand(text.c_str(), false, true); });
        commands.push_back(command + (status ? "" : "   (failed)"));
        return static_cast<bool>(status);
    }

    std::string query(const std::string& flags) {
        MString result;
        EXPECT_EQ(
            MGlobal::executeCommand(("vrdl2Layers -q " + flags + " " + skinClusterName).c_str(),
                                    result, false, false),
            MS::kSuccess)
            << flags;
        return result.asChar();
    }

    ListedTree listTree(const std::string& listing) {
        ListedTree tree;
        rapidjson::Document document;
        document.Parse(listing.c_str());
        EXPECT_TRUE(document.IsArray()) << listing;
        if (!document.IsArray())
            return tree;
        std::map<int, int> topLevelIndex;
        for (const auto& object : document.GetArray()) {
            ListedLayer layer;
            layer.id = object["id"].GetInt();
            layer.enabled = object["enabled"].GetBool();
            layer.opacity = object["opacity"].GetDouble();
            for (const auto& child : object["children"].GetArray())
                layer.children.push_back(child.GetInt());
            if (object["parentId"].IsNull())
                topLevelIndex[object["index"].GetInt()] = layer.id;
            tree.layers[layer.id] = layer;
        }
        for (const auto& entry : topLevelIndex)
            tree.topLevel.push_back(entry.second);
        return tree;
    }

    static RefRow rowOf(const InfluenceWeightsMap& map, unsigned int vertex) {
        RefRow row;
        if (!map.isInitialized())
            return row;
        for (unsigned int c = 0; c < map.getNumMappedInfluences(); ++c)
            row[map.inflPhysicalToLogical[c]] = *map.getVertWeights(vertex, c);
        return row;
    }

    RefRow ownRow(const SkinLayer& layer, unsigned int vertex) const {
        return rowOf(layer.influenceWeightList, vertex);
    }

    // What the layer contributes to its parent: its mirrored weights when its effect mirrors
    // them (checked against a fresh mirror separately), else its own weights or its mix.
    RefRow contributedRow(const ListedTree& tree, const ListedLayer& listed, const SkinLayer& layer,
                          unsigned int vertex) const {
        if (layer.getEffects().getMirrorOptions().mirrorWeights)
            return rowOf(layer.getEffects().getEffectiveInfluenceWeights(), vertex);
        return mix(tree, listed.children, layer, vertex);
    }

    // The "over" blend: a child with row sum s at vertex opacity o (opacity times mask) takes
    // s * o of the row; what is below keeps at most the rest and is never scaled up; a mixed
    // row is capped at a sum of 1. A layer without children is its own weights.
    RefRow mix(const ListedTree& tree, const std::vector<int>& children, const SkinLayer& self,
               unsigned int vertex) const {
        if (children.empty())
            return ownRow(self, vertex);
        RefRow result;
        for (const int id : children) {
            const ListedLayer& listed = tree.layers.at(id);
            if (!listed.enabled)
                continue;
            const SkinLayer& child = *manager->getLayerByID(id);
            const RefRow childRow = contributedRow(tree, listed, child, vertex);
            double opacity = listed.opacity;
            const SkinLayerWeightList& mask = child.getEffects().getEffectiveMask();
            if (mask.isInitialized())
                opacity *= mask.getWeight(vertex);
            const double s = sum(childRow);
            const double p = sum(result);
            const bool empty = p <= 1e-6;
            if (!empty && (1.0 - s * opacity) / p < 1.0) {
                for (auto& entry : result)
                    entry.second *= (1.0 - s * opacity) / p;
            }
            for (const auto& entry : childRow) {
                const double contribution = entry.second * opacity;
                result[entry.first] = empty ? contribution : result[entry.first] + contribution;
            }
        }
        const double total = sum(result);
        if (total > 1.0) {
            for (auto& entry : result)
                entry.second /= total;
        }
        return result;
    }

    ::testing::AssertionResult skinMatchesReferenceMix() {
        const std::string listing = query("-ll");
        const ListedTree tree = listTree(listing);
        for (unsigned int v = 0; v < VERTICES; ++v) {
            const RefRow expected = mix(tree, tree.topLevel, *manager->getRootLayer(), v);
            for (unsigned int j = 0; j < JOINTS; ++j) {
                const auto found = expected.find(j);
                const double want = found == expected.end() ? 0.0 : found->second;
                const double have = cylinder->weight(v, j);
                if (std::abs(have - want) > TOLERANCE)
                    return ::testing::AssertionFailure()
                           << "vertex " << v << " influence " << j << ": skin cluster " << have
                           << ", reference mix " << want << "\nlayers: " << listing;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // A layer's mirrored data must be what mirroring its own data now gives: effects are
    // updated for the changed vertices only, and undo and redo must keep them in step.
    ::testing::AssertionResult mirrorEffectsMatchFreshMirrors() {
        VertexRange all;
        all.setToAllVerts(VERTICES);
        for (SkinLayer* layer : treeLayers()) {
            const Transfer::MirrorOptions options = layer->getEffects().getMirrorOptions();
            if (!options.anyPartMirrored())
                continue;
            LayerWeightData fresh;
            fresh.influenceWeightList.setNumVerts(VERTICES);
            if (layer->mask.isInitialized())
                fresh.mask.resize(VERTICES, 0.0f);
            VertexRange written;
            Transfer::mirrorLayer(*layer, *layer, fresh, manager->getMirrorConfiguration(), all,
                                  nullptr, options, written);
            const LayerWeightData& mirrored = layer->getEffects().getMirroredData();
            if (options.mirrorMask && mirrored.mask.isInitialized() != layer->mask.isInitialized())
                return ::testing::AssertionFailure()
                       << "layer " << layer->getId() << ": mirrored mask "
                       << (mirrored.mask.isInitialized() ? "present" : "absent")
                       << " while the layer's own mask is not";
            for (unsigned int v = 0; v < VERTICES; ++v) {
                if (options.mirrorWeights && !sameRow(rowOf(mirrored.influenceWeightList, v),
                                                      rowOf(fresh.influenceWeightList, v)))
                    return ::testing::AssertionFailure()
                           << "layer " << layer->getId() << " vertex " << v
                           << ": mirrored weights differ from a fresh mirror";
                if (options.mirrorMask && layer->mask.isInitialized() &&
                    std::abs(mirrored.mask.getWeight(v) - fresh.mask.getWeight(v)) > TOLERANCE)
                    return ::testing::AssertionFailure()
                           << "layer " << layer->getId() << " vertex " << v << ": mirrored mask "
                           << mirrored.mask.getWeight(v) << ", fresh mirror "
                           << fresh.mask.getWeight(v);
            }
        }
        return ::testing::AssertionSuccess();
    }

    static bool sameRow(const RefRow& have, const RefRow& want) {
        for (unsigned int j = 0; j < JOINTS; ++j) {
            const auto a = have.find(j);
            const auto b = want.find(j);
            const double x = a == have.end() ? 0.0 : a->second;
            const double y = b == want.end() ? 0.0 : b->second;
            if (std::abs(x - y) > TOLERANCE)
                return false;
        }
        return true;
    }

    ::testing::AssertionResult stepIsConsistent() {
        const ::testing::AssertionResult mixed = skinMatchesReferenceMix();
        return mixed ? mirrorEffectsMatchFreshMirrors() : mixed;
    }

    void addLayerValues(const SkinLayer& layer, State& state) const {
        state.layerShapes +=
            std::to_string(layer.getId()) + (layer.mask.isInitialized() ? "m " : " ");
        for (unsigned int v = 0; v < VERTICES; ++v) {
            const RefRow row = ownRow(layer, v);
            for (unsigned int j = 0; j < JOINTS; ++j) {
                const auto found = row.find(j);
                state.layerValues.push_back(found == row.end() ? 0.0 : found->second);
            }
        }
        if (layer.mask.isInitialized()) {
            for (unsigned int v = 0; v < VERTICES; ++v)
                state.layerValues.push_back(layer.mask.getWeight(v));
        }
        if (!layer.getEffects().getMirrorOptions().mirrorWeights)
            return;
        for (unsigned int v = 0; v < VERTICES; ++v) {
            const RefRow row = rowOf(layer.getEffects().getEffectiveInfluenceWeights(), v);
            for (unsigned int j = 0; j < JOINTS; ++j) {
                const auto found = row.find(j);
                state.layerValues.push_back(found == row.end() ? 0.0 : found->second);
            }
        }
    }

    State captureState() {
        State state;
        state.listing = query("-ll");
        for (unsigned int v = 0; v < VERTICES; ++v)
            for (unsigned int j = 0; j < JOINTS; ++j)
                state.skinWeights.push_back(cylinder->weight(v, j));
        for (const auto& entry : listTree(state.listing).layers)
            addLayerValues(*manager->getLayerByID(entry.first), state);
        return state;
    }

    // Layers in the tree (the root excluded).
    std::vector<SkinLayer*> treeLayers() const {
        std::vector<SkinLayer*> result;
        std::vector<SkinLayer*> pending(manager->getRootLayer()->getChildren());
        while (!pending.empty()) {
            SkinLayer* layer = pending.back();
            pending.pop_back();
            result.push_back(layer);
            pending.insert(pending.end(), layer->getChildren().begin(), layer->getChildren().end());
        }
        std::sort(result.begin(), result.end(),
                  [](const SkinLayer* a, const SkinLayer* b) { return a->getId() < b->getId(); });
        return result;
    }

    // An id of a layer in the tree; now and then one that names no layer.
    int anyLayerId() {
        const std::vector<SkinLayer*> layers = treeLayers();
        if (layers.empty() || pick(25) == 0)
            return 90 + pick(10);
        return layers[static_cast<std::size_t>(pick(static_cast<int>(layers.size())))]->getId();
    }

    // A parent for new or moved layers: the root, an id that names no layer, or any layer of
    // the tree (a layer without children becomes a group).
    int anyParentId() {
        const std::vector<SkinLayer*> layers = treeLayers();
        if (layers.empty() || pick(4) == 0)
            return pick(6) == 0 ? 90 + pick(10) : 0;
        return layers[static_cast<std::size_t>(pick(static_cast<int>(layers.size())))]->getId();
    }

    int removableLayerId() { return anyLayerId(); }

    static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.6g", value);
        return text;
    }

    // Per-vertex values for an influence column that keep every row of the layer at a sum of
    // at most 1 (the mixer's contract), or mask values.
    std::string weightsText(int layerId, int target) {
        const SkinLayer* layer = manager->getLayerByID(layerId);
        std::string text;
        for (unsigned int v = 0; v < VERTICES; ++v) {
            double room = 1.0;
            if (target >= 0 && layer != nullptr) {
                for (const auto& entry : ownRow(*layer, v))
                    if (entry.first != static_cast<unsigned int>(target))
                        room -= entry.second;
            }
            const double value = pick(4) == 0 ? 0.0 : std::max(0.0, room) * uniform() * 0.999;
            text += (v == 0 ? "" : ",") + number(value);
        }
        return text;
    }

    std::string flag(const char* name) {
        return std::string(name) + (pick(2) == 0 ? " true" : " false");
    }

    std::string paintTargetText() {
        const int choice = pick(JOINTS + 1);
        return choice == JOINTS ? "mask" : std::to_string(choice);
    }

    std::string randomEdit() {
        const std::string id = " -id " + std::to_string(anyLayerId());
        switch (pick(23)) {
        case 0:
        case 1: {
            std::string text = "vrdl2Layers -add -n layer" + std::to_string(pick(1000));
            if (pick(2) == 0)
                text += " -p " + std::to_string(anyParentId());
            if (pick(3) == 0)
                text += pick(2) == 0 ? " -fe true" : " -fe false";
            return text;
        }
        case 2:
            return "vrdl2Layers -rm -id " + std::to_string(removableLayerId());
        case 3:
            return "vrdl2Layers -p " + std::to_string(anyParentId()) + id;
        case 4:
            return "vrdl2Layers -li " + std::to_string(pick(5) - 1) + id;
        case 5:
            return "vrdl2Layers -e -o " + number(pick(4) == 0 ? 1.0 : uniform()) + id;
        case 6:
            return std::string("vrdl2Layers -e -enabled ") + (pick(3) == 0 ? "true" : "false") + id;
        case 7:
        case 8: {
            const int layerId = anyLayerId();
            const std::string target = paintTargetText();
            const int numeric = target == "mask" ? -2 : std::stoi(target);
            return "vrdl2Layers -w \"" + weightsText(layerId, numeric) + "\" -pt " + target +
                   " -id " + std::to_string(layerId);
        }
        case 9: {
            std::string text = "vrdl2Layers -e -pwt " + number(uniform() * 0.3);
            text += pick(2) == 0 ? " -pw" : "";
            text += pick(2) == 0 ? " -plm" : "";
            return (text.find("-pw ") == std::string::npos && text.find("-plm") == std::string::npos
                        ? text + " -pw"
                        : text) +
                   id;
        }
        case 10:
            return "vrdl2Layers -e -lmd" + id;
        case 11:
            return "vrdl2Layers -ttm" + id;
        case 12:
            return "vrdl2Layers -mtt" + id;
        case 13: {
            std::string targets = paintTargetText();
            if (pick(2) == 0)
                targets += "," + paintTargetText();
            return std::string("vrdl2Layers -cpb ") + (pick(2) == 0 ? "copy" : "cut") + " -pt \"" +
                   targets + "\"" + id;
        }
        case 14: {
            static const char* const operations[] = {"pasteReplace", "pasteAdd", "pasteSubtract"};
            return std::string("vrdl2Layers -cpb ") + operations[pick(3)] + id;
        }
        case 15:
            return "vrdl2Layers -ws" + id;
        case 16:
            return "vrdl2Layers -cme" + flag(" -mlw") + flag(" -mlm") + flag(" -mld") + id;
        case 17:
            return "vrdl2Layers" + flag(" -mlw") + flag(" -mlm") + " -md " +
                   std::to_string(pick(4)) + id;
        case 18: {
            // No selection: every vertex is unified.
            char effect[16];
            std::snprintf(effect, sizeof(effect), "%.4f", pick(4) == 0 ? 1.0 : uniform());
            return "vrdl2Tools \"{\\\"tool\\\":\\\"unifyWeights\\\",\\\"target\\\":\\\"" +
                   skinClusterName + "\\\",\\\"layer\\\":" + std::to_string(anyLayerId()) +
                   ",\\\"overallEffect\\\":" + effect +
                   ",\\\"singleClusterMode\\\":" + (pick(2) == 0 ? "true" : "false") + "}\"";
        }
        case 19:
        case 20:
            return strokeEdit();
        case 21:
            return floodEdit();
        default:
            return pick(2) == 0 ? "undo" : "redo";
        }
    }

    std::string flagValue(const char* name) {
        return std::string(" ") + name + (pick(2) == 0 ? " true" : " false");
    }

    // A scripted brush stroke of one to three stamps in a random paint mode on a random layer
    // and target, with or without interactive mirror, redistribution and an influence limit.
    std::string strokeEdit() {
        const std::string mode = std::to_string(1 + pick(5));
        std::string text = "vrdl2PaintSettingsCmd -cpm " + mode + flagValue("-inm") +
                           flagValue("-rrw") + " -inl " + (pick(3) == 0 ? "2" : "0") + "; ";
        text += "vrdl2PaintSettingsCmd -pm " + mode + " -bri " + number(uniform()) + " -brr " +
                number(0.5 + 1.5 * uniform()) + " -brs " + std::to_string(pick(3)) + " -brt " +
                std::to_string(1 + pick(2)) + "; ";
        text += "vrdl2Layers -cl " + std::to_string(anyLayerId()) + " " + skinClusterName + "; ";
        text += "vrdl2Layers -pt " + paintTargetText() + " " + skinClusterName + "; ";
        text += "vrdl2BrushHandlerCmd -bst " + skinClusterName + "; ";
        for (int stamp = 1 + pick(3); stamp > 0; --stamp) {
            std::string vertices = std::to_string(pick(static_cast<int>(VERTICES)));
            if (pick(3) == 0)
                vertices += "," + std::to_string(pick(static_cast<int>(VERTICES)));
            text += "vrdl2BrushHandlerCmd -stm -vts \"" + vertices + "\" " + skinClusterName + "; ";
        }
        return text + "vrdl2BrushHandlerCmd -est";
    }

    // One flood of a random paint mode over the whole mesh (nothing is selected).
    std::string floodEdit() {
        const std::string target = paintTargetText();
        const std::string influence = target == "mask" ? "\\\"mask\\\"" : target;
        return "vrdl2Tools \"{\\\"tool\\\":\\\"floodWeights\\\",\\\"target\\\":\\\"" +
               skinClusterName + "\\\",\\\"layer\\\":" + std::to_string(anyLayerId()) +
               ",\\\"mode\\\":" + std::to_string(1 + pick(5)) +
               ",\\\"intensity\\\":" + number(uniform()) +
               ",\\\"iterations\\\":" + std::to_string(1 + pick(2)) +
               ",\\\"influencesLimit\\\":" + (pick(3) == 0 ? "2" : "0") +
               ",\\\"mirror\\\":" + (pick(2) == 0 ? "true" : "false") +
               ",\\\"distributeRemovedWeight\\\":" + (pick(2) == 0 ? "true" : "false") +
               ",\\\"fixedInfluencesPerVertex\\\":" + (pick(2) == 0 ? "true" : "false") +
               ",\\\"influence\\\":" + influence + "}\"";
    }

    // The seed and the last commands run, for failure messages.
    std::string lastCommands() const {
        const std::size_t shown = std::min<std::size_t>(commands.size(), 12);
        std::string text = "seed " + std::to_string(GetParam()) + ", last commands:\n";
        for (std::size_t k = commands.size() - shown; k < commands.size(); ++k)
            text += "  " + commands[k] + "\n";
        return text;
    }

    std::string undoName() {
        MString name;
        MGlobal::executeCommand("undoInfo -q -undoName", name, false, false);
        return name.asChar();
    }
    std::string redoName() {
        MString name;
        MGlobal::executeCommand("undoInfo -q -redoName", name, false, false);
        return name.asChar();
    }

    std::mt19937 random;
    std::unique_ptr<BoundCylinder> cylinder;
    std::string skinClusterName;
    SkinLayerManager* manager = nullptr;
    // The commands run since the scene was built, failures marked.
    std::vector<std::string> commands;
};

TEST_P(LayersCommandRandomTest, SkinClusterFollowsTheTreeThroughEditsUndoAndRedo) {
    ASSERT_TRUE(skinMatchesReferenceMix()) << "after the base layer";
    const State first = captureState();
    int succeeded = 0;
    for (int step = 0; step < STEPS; ++step) {
        succeeded += run(randomEdit()) ? 1 : 0;
        ASSERT_TRUE(stepIsConsistent()) << lastCommands();
    }
    // Some edits are meant to fail (unknown ids, circular parents, empty clipboard); most
    // must not, or the sequence tests little.
    EXPECT_GT(succeeded, STEPS / 2);
    // What the sequence left undone is part of its last state.
    while (!redoName().empty()) {
        ASSERT_TRUE(run("redo")) << lastCommands();
        ASSERT_TRUE(stepIsConsistent()) << lastCommands();
    }
    const State last = captureState();

    for (int undone = 0; !undoName().empty(); ++undone) {
        ASSERT_LT(undone, 2 * STEPS) << "the undo queue does not empty";
        ASSERT_TRUE(run("undo")) << lastCommands();
        ASSERT_TRUE(stepIsConsistent()) << lastCommands();
    }
    ASSERT_TRUE(sameState(captureState(), first)) << "after undoing everything\n" << lastCommands();

    while (!redoName().empty()) {
        ASSERT_TRUE(run("redo")) << lastCommands();
        ASSERT_TRUE(stepIsConsistent()) << lastCommands();
    }
    EXPECT_TRUE(sameState(captureState(), last)) << "after redoing everything\n" << lastCommands();
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayersCommandRandomTest,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 22u, 40u, 166u),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             return "seed" + std::to_string(info.param);
                         });

// Smallest sequences of undo faults that the random sequences found, kept as checks.
class LayersCommandUndoRepros : public LayersCommandRandomTest {};

// A layer without children holds its own weights; a first child makes it a group whose rows
// are the mix of its children, and undoing the child's arrival leaves that mix in place of the
// weights it had.
TEST_P(LayersCommandUndoRepros, UndoingAFirstChildGivesTheParentItsWeightsBack) {
    const State first = captureState();
    ASSERT_TRUE(run("vrdl2Layers -add -n child -p 1"));
    ASSERT_TRUE(run("undo"));
    EXPECT_TRUE(skinMatchesReferenceMix());
    EXPECT_TRUE(sameState(captureState(), first));
}

// Undo and redo of -addLayer mix at once: once the last layer is removed and a new empty one
// added, undoing both and redoing both shows the new layer's weights, not the removed layer's.
TEST_P(LayersCommandUndoRepros, RedoOfAnAddedLayerMixesAtOnce) {
    ASSERT_TRUE(run("vrdl2Layers -rm -id 1"));
    ASSERT_TRUE(run("vrdl2Layers -add -n empty -fe true"));
    ASSERT_TRUE(run("undo"));
    ASSERT_TRUE(run("undo"));
    ASSERT_TRUE(run("redo"));
    ASSERT_TRUE(run("redo"));
    EXPECT_TRUE(skinMatchesReferenceMix());
}

// Mirror effects run before the mix; a group's effect mirrored the group's previous mix, so a
// leaf that became the group's first child did not show.
TEST_P(LayersCommandUndoRepros, AGroupsMirrorEffectMirrorsItsFreshMix) {
    ASSERT_TRUE(run("vrdl2Layers -add -n group -fe true"));
    ASSERT_TRUE(run("vrdl2Layers -cme -mlw true -id 2"));
    ASSERT_TRUE(run("vrdl2Layers -p 2 -id 1"));
    EXPECT_TRUE(stepIsConsistent());
    ASSERT_TRUE(run("undo"));
    ASSERT_TRUE(run("redo"));
    EXPECT_TRUE(stepIsConsistent());
}

// The mix skips a disabled group; what changed in a group below it must be mixed once it is
// enabled.
TEST_P(LayersCommandUndoRepros, EditsBelowADisabledGroupShowWhenItIsEnabled) {
    ASSERT_TRUE(run("vrdl2Layers -add -n group -fe true"));
    ASSERT_TRUE(run("vrdl2Layers -add -n inner -fe true -p 2"));
    ASSERT_TRUE(run("vrdl2Layers -p 3 -id 1"));
    ASSERT_TRUE(run("vrdl2Layers -e -enabled false -id 2"));
    ASSERT_TRUE(run("vrdl2Layers -w \"" + weightsText(1, 0) + "\" -pt 0 -id 1"));
    ASSERT_TRUE(run("vrdl2Layers -e -enabled true -id 2"));
    EXPECT_TRUE(stepIsConsistent());
}

// A mask released (here by undo) leaves no mirrored mask behind for the mix to use.
TEST_P(LayersCommandUndoRepros, AReleasedMaskLeavesNoMirroredMask) {
    ASSERT_TRUE(run("vrdl2Layers -cme -mlm true -id 1"));
    ASSERT_TRUE(run("vrdl2Layers -w \"" + weightsText(1, -2) + "\" -pt mask -id 1"));
    ASSERT_TRUE(run("undo"));
    EXPECT_TRUE(stepIsConsistent());
    EXPECT_FALSE(manager->getLayerByID(1)->getEffects().getEffectiveMask().isInitialized());
}

INSTANTIATE_TEST_SUITE_P(Seed, LayersCommandUndoRepros, ::testing::Values(1u));

} // namespace
