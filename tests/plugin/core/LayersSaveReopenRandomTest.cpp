// What the layers command accepts, a saved scene gives back: random sequences of valid edits
// (with undo and redo among them) over every stored setting (layer opacity, enabled flag, odd
// names, nesting, weights, masks and their conversions, blend weights, merges, prunes, the
// clipboard, mirror effects, influence limit, prune threshold, mirror axis, width, vertex mode
// and mapping) are saved as a text and as a binary scene and opened again; the stack, the
// settings and the skin cluster's weights must come back.
//
// Two things are not stored and are left out of the comparison: layer ids (a reopened scene
// numbers its layers afresh, in tree order, so layers are compared by their place in the tree)
// and paint targets. Mirror effects are not stored either: they are recomputed on both sides.

#include "core/SkinLayerManager.h"
#include "layerDataTestUtils.h"
#include "toolsTestScene.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr unsigned int VERTICES = 40;
constexpr unsigned int JOINTS = 3;
constexpr int STEPS = 80;

// Names that test the text and binary forms: quotes, escapes, separators, non-ASCII, a name the
// root has, an empty one and a long one.
const std::string NAMES[] = {
    "base",   "with space", "quote\"inside", "back\\slash", "comma,name",         "caf\xc3\xa9",
    "<root>", "",           "line\nbreak",   "{brace}",     std::string(300, 'x')};
constexpr int NAME_COUNT = sizeof(NAMES) / sizeof(NAMES[0]);

// Quoted for the command language.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// Everything that must come back, with layers named by their place in the tree.
struct Snapshot {
    std::vector<std::string> layers;
    std::vector<std::string> settings;
    std::vector<std::vector<double>> layerValues;
    std::vector<double> skinWeights;
    std::vector<double> blendWeights;
};

::testing::AssertionResult near(const std::vector<double>& have, const std::vector<double>& want,
                                const std::string& what, double tolerance) {
    if (have.size() != want.size())
        return ::testing::AssertionFailure()
               << what << ": " << have.size() << " values instead of " << want.size();
    for (std::size_t k = 0; k < want.size(); ++k) {
        if (!(std::abs(have[k] - want[k]) <= tolerance))
            return ::testing::AssertionFailure()
                   << what << " " << k << ": " << have[k] << " instead of " << want[k];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same(const Snapshot& have, const Snapshot& want) {
    if (have.layers != want.layers || have.settings != want.settings) {
        auto join = [](const std::vector<std::string>& lines) {
            std::string text;
            for (const std::string& line : lines)
                text += "  " + line + "\n";
            return text;
        };
        return ::testing::AssertionFailure()
               << "layers and settings\n"
               << join(have.layers) << join(have.settings) << "instead of\n"
               << join(want.layers) << join(want.settings);
    }
    if (have.layerValues.size() != want.layerValues.size())
        return ::testing::AssertionFailure() << "layer count";
    // Stored exactly: own weights, masks and blend weights come back to the bit.
    for (std::size_t k = 0; k < want.layerValues.size(); ++k) {
        const auto result = near(have.layerValues[k], want.layerValues[k],
                                 "layer " + want.layers[k] + ", value", 0.0);
        if (!result)
            return result;
    }
    // Mixed afresh after opening rather than step by step: the last bits of a float may differ.
    const auto skin = near(have.skinWeights, want.skinWeights, "skin weight", 1e-6);
    if (!skin)
        return skin;
    return near(have.blendWeights, want.blendWeights, "blend weight", 1e-6);
}

class LayersSaveReopenRandomTest : public layers_test::ToolsSceneTest,
                                   public ::testing::WithParamInterface<unsigned int> {
protected:
    void SetUp() override {
        ToolsSceneTest::SetUp();
        random.seed(GetParam());
        // One folder per seed and process: builds that run these tests at the same time (a
        // sanitizer build beside the plain one) must not replace each other's scenes.
        directory = std::filesystem::temp_directory_path() /
                    ("vrdl2SaveReopen" + std::to_string(GetParam()) + "-" +
                     std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(directory);
        runAll({"polyCylinder -r 1 -h 6 -sx 8 -sy 4 -n arm", "select -cl",
                "joint -p 0 -3 0 -n shoulder", "joint -p 0 0 0 -n elbow", "joint -p 0 3 0 -n wrist",
                "skinCluster -tsb -mi 3 -n armSkin shoulder elbow wrist arm",
                // Blended skinning, so blend weights reach the skin cluster too.
                "setAttr armSkin.skinningMethod 2", "select -cl"});
        addLayers("armSkin");
    }
    void TearDown() override {
        ToolsSceneTest::TearDown();
        std::filesystem::remove_all(directory);
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }

    SkinLayerManager& manager() { return managerOf("armSkin"); }

    // Layers of the tree in pre-order, the order a reopened scene numbers them in.
    static void preOrder(const SkinLayer& layer, std::vector<const SkinLayer*>& out) {
        for (const SkinLayer* child : layer.getChildren()) {
            out.push_back(child);
            preOrder(*child, out);
        }
    }
    std::vector<const SkinLayer*> treeLayers() {
        std::vector<const SkinLayer*> layers;
        preOrder(*manager().getRootLayer(), layers);
        return layers;
    }

    std::string anyLayerId() {
        const auto layers = treeLayers();
        if (layers.empty())
            return "0";
        return std::to_string(layers[static_cast<std::size_t>(pick(int(layers.size())))]->getId());
    }

    // Any layer of the tree may become a parent, also one with a mirror effect: the mixer
    // mixes a group again once its effect has mirrored the group's fresh mix.
    std::string anyParentId() {
        const auto layers = treeLayers();
        if (layers.empty() || pick(4) == 0)
            return "0";
        return std::to_string(layers[static_cast<std::size_t>(pick(int(layers.size())))]->getId());
    }

    std::string anyLeafId() {
        std::vector<const SkinLayer*> leaves;
        for (const SkinLayer* layer : treeLayers()) {
            if (layer->getChildren().empty())
                leaves.push_back(layer);
        }
        return std::to_string(leaves[static_cast<std::size_t>(pick(int(leaves.size())))]->getId());
    }

    // Values for an influence that keep every row of the layer at a sum of at most 1, mask
    // values or blend weights.
    std::string weightsText(const std::string& id, int target) {
        const SkinLayer* layer = manager().getLayerByID(std::stoi(id));
        std::string text;
        for (unsigned int v = 0; v < VERTICES; ++v) {
            double room = 1.0;
            if (target >= 0 && layer != nullptr && layer->influenceWeightList.isInitialized()) {
                const InfluenceWeightsMap& map = layer->influenceWeightList;
                for (unsigned int c = 0; c < map.getNumMappedInfluences(); ++c) {
                    if (map.inflPhysicalToLogical[c] != static_cast<unsigned int>(target))
                        room -= *map.getVertWeights(v, c);
                }
            }
            const double value = pick(4) == 0 ? 0.0 : std::max(0.0, room) * uniform() * 0.999;
            text += (v == 0 ? "" : ",") + number(value);
        }
        return text;
    }

    std::string bool_() { return pick(2) == 0 ? "true" : "false"; }

    // The weight lists of -w shortened, for failure messages.
    static std::string shortened(const std::string& edit) {
        if (edit.rfind("-w \"", 0) != 0)
            return edit;
        return "-w \"...\"" + edit.substr(edit.find('"', 4) + 1);
    }

    std::string randomEdit() {
        // An empty tree takes a layer first: edits of layers would all be refused.
        if (treeLayers().empty())
            return "-add -n " + quoted(NAMES[pick(NAME_COUNT)]);
        const std::string id = " -id " + anyLayerId();
        switch (pick(25)) {
        case 0:
        case 1: {
            std::string text = "-add -n " + quoted(NAMES[pick(NAME_COUNT)]);
            if (pick(2) == 0)
                text += " -p " + anyParentId();
            return text + (pick(2) == 0 ? " -fe true" : "");
        }
        case 2:
            return "-rm" + id;
        case 3:
            return "-p " + anyParentId() + id;
        case 4:
            return "-li " + std::to_string(pick(4) - 1) + id;
        case 5:
            return "-e -o " + number(pick(4) == 0 ? 0.0 : uniform()) + id;
        case 6:
            return "-e -enabled " + bool_() + id;
        case 7:
        case 8: {
            const std::string layerId = anyLayerId();
            const SkinLayer* layer = manager().getLayerByID(std::stoi(layerId));
            // A group's own weights are the mix of its children; its mask and blend weights
            // are its own.
            const bool group = layer != nullptr && !layer->getChildren().empty();
            const int choice = group ? int(JOINTS) + pick(2) : pick(JOINTS + 2);
            const int target = choice < int(JOINTS) ? choice : choice == int(JOINTS) ? -2 : -3;
            const std::string name = target == -2   ? "mask"
                                     : target == -3 ? "dq"
                                                    : std::to_string(target);
            return "-w \"" + weightsText(layerId, target) + "\" -pt " + name + " -id " + layerId;
        }
        case 9:
            return "-cme -mlw " + bool_() + " -mlm " + bool_() + " -mld " + bool_() + " -id " +
                   anyLayerId();
        case 10:
            return "-il " + std::to_string(pick(4));
        case 11: {
            const double thresholds[] = {-1.0, 0.0, 0.05 * uniform(), 0.3, 1.0};
            return "-pft " + number(thresholds[pick(5)]);
        }
        case 12: {
            static const char* const axes[] = {"x", "y", "z", "X"};
            return std::string("-cmm -ma ") + axes[pick(4)];
        }
        case 13: {
            const double widths[] = {0.0, uniform(), 2.5, 1e300};
            return "-cmm -mw " + number(widths[pick(4)]);
        }
        case 14: {
            static const char* const modes[] = {"closestPoint", "uvSpace", "vertexId"};
            return std::string("-cmm -vtm ") + modes[pick(3)];
        }
        case 15: {
            static const char* const mappings[] = {"0,2,1,1,2,0", "0,0,1,1,2,2", "2,0", ""};
            return std::string("-cmm -im \"") + mappings[pick(4)] + "\"";
        }
        case 16:
            return "-ttm" + id;
        case 17:
            return "-mtt" + id;
        case 18:
            return "-e -lmd" + id;
        case 19:
            return "-e -pw -plm -pwt " + number(0.2 * uniform()) + id;
        case 20: {
            static const char* const targets[] = {"0", "1,2", "mask", "dq", "0,mask"};
            return std::string("-cpb ") + (pick(2) == 0 ? "copy" : "cut") + " -pt \"" +
                   targets[pick(5)] + "\" -id " + anyLeafId();
        }
        case 21: {
            static const char* const operations[] = {"pasteReplace", "pasteAdd", "pasteSubtract"};
            return std::string("-cpb ") + operations[pick(3)] + " -id " + anyLeafId();
        }
        default:
            return pick(2) == 0 ? "undo" : "redo";
        }
    }

    void runQuietly(const std::string& command) {
        const std::string text = command == "undo" || command == "redo"
                                     ? command
                                     : "vrdl2Layers " + command + " armSkin";
        layers_test::capturedDisplay([&] {
            if (!MGlobal::executeCommand(MString(text.c_str()), false, true))
                failed += "  " + shortened(command) + "\n";
        });
    }

    std::string query(const std::string& flags) {
        return MGlobal::executeCommandStringResult(
                   MString(("vrdl2Layers -q " + flags + " armSkin").c_str()))
            .asChar();
    }

    // A listed layer with ids replaced by places in the tree, paint target left out.
    static std::string describe(const rapidjson::Value& layer, const std::map<int, int>& place) {
        auto placeOf = [&](const rapidjson::Value& id) {
            return id.IsNull() ? std::string("root") : std::to_string(place.at(id.GetInt()));
        };
        std::string text =
            std::to_string(place.at(layer["id"].GetInt())) + " '" + layer["name"].GetString() +
            "' enabled " + (layer["enabled"].GetBool() ? "1" : "0") + " opacity " +
            number(layer["opacity"].GetDouble()) + " parent " + placeOf(layer["parentId"]) +
            " index " + std::to_string(layer["index"].GetInt()) + " children";
        for (const auto& child : layer["children"].GetArray())
            text += " " + placeOf(child);
        const auto& effects = layer["effects"];
        for (const char* flag : {"mirrorWeights", "mirrorMask", "mirrorDq"})
            text += std::string(" ") + flag + (effects[flag].GetBool() ? " 1" : " 0");
        return text;
    }

    std::vector<std::string> listedLayers() {
        const std::string listing = query("-ll");
        rapidjson::Document document;
        document.Parse(listing.c_str());
        EXPECT_TRUE(document.IsArray()) << listing;
        std::map<int, int> place;
        const auto layers = treeLayers();
        for (std::size_t k = 0; k < layers.size(); ++k)
            place[layers[k]->getId()] = static_cast<int>(k);
        std::vector<std::string> described;
        if (!document.IsArray())
            return described;
        for (const auto& layer : document.GetArray())
            described.push_back(describe(layer, place));
        return described;
    }

    std::vector<std::string> settings() {
        std::vector<std::string> values;
        for (const char* flag : {"-il", "-pft", "-mw", "-ma", "-vtm"})
            values.push_back(std::string(flag) + " " + query(flag));
        std::string mapping = "-im";
        manager().getMirrorConfiguration().influencesMapping.forEach(
            [&](unsigned int source, unsigned int destination) {
                mapping += " " + std::to_string(source) + ">" + std::to_string(destination);
            });
        values.push_back(mapping);
        return values;
    }

    // A layer's stored values: its weights (a group's are the mix of its children, not stored
    // but mixed again, and they reach the skin weights compared below), its mask and its
    // blend weights.
    static std::vector<double> valuesOf(const SkinLayer& layer) {
        std::vector<double> values;
        const InfluenceWeightsMap& map = layer.influenceWeightList;
        for (unsigned int v = 0; v < VERTICES && layer.getChildren().empty(); ++v) {
            for (unsigned int j = 0; j < JOINTS; ++j) {
                const float* weight = map.isInitialized() && map.hasLogicalInfluence(j)
                                          ? map.getLogicalInfluence(j, v)
                                          : nullptr;
                values.push_back(weight == nullptr ? 0.0 : *weight);
            }
        }
        for (const SkinLayerWeightList* list : {&layer.mask, &layer.dqWeights}) {
            values.push_back(list->isInitialized() ? 1.0 : 0.0);
            for (unsigned int v = 0; list->isInitialized() && v < VERTICES; ++v)
                values.push_back(list->getWeight(v));
        }
        return values;
    }

    Snapshot snapshot() {
        Snapshot state;
        state.layers = listedLayers();
        state.settings = settings();
        for (const SkinLayer* layer : treeLayers())
            state.layerValues.push_back(valuesOf(*layer));
        for (unsigned int v = 0; v < VERTICES; ++v) {
            MDoubleArray weights;
            const std::string vertex = "arm.vtx[" + std::to_string(v) + "]";
            EXPECT_EQ(MGlobal::executeCommand(
                          MString(("skinPercent -q -v armSkin " + vertex).c_str()), weights),
                      MS::kSuccess);
            state.skinWeights.insert(state.skinWeights.end(), weights.begin(), weights.end());
            double blend = 0.0;
            MGlobal::executeCommand(
                MString(("getAttr armSkin.blendWeights[" + std::to_string(v) + "]").c_str()),
                blend);
            state.blendWeights.push_back(blend);
        }
        return state;
    }

    Snapshot saveAndReopen(const char* extension) {
        const std::string path = (directory / (std::string("scene") + extension)).string();
        run("file -rename " + quoted(path));
        run("file -save");
        run("file -new -force");
        run("file -open " + quoted(path));
        return snapshot();
    }

    std::mt19937 random;
    std::filesystem::path directory;
    // The commands that failed, for failure messages.
    std::string failed;
};

TEST_P(LayersSaveReopenRandomTest, EveryAcceptedEditComesBackFromTextAndBinaryScenes) {
    std::string commands;
    for (int step = 0; step < STEPS; ++step) {
        const std::string edit = randomEdit();
        commands += "  " + shortened(edit) + "\n";
        runQuietly(edit);
    }
    // Some edits fail (a circular parent, an undo with nothing to undo); most must not, or the
    // sequence tests little.
    EXPECT_LT(std::count(failed.begin(), failed.end(), '\n'), STEPS / 3) << failed;
    // Mirror effects are not stored but computed afresh from the stored layers on opening;
    // the live ones are brought up to date the same way first (a mirror setting given again
    // recomputes every effect), so that effects an edit left behind do not count here.
    run("vrdl2Layers -cmm -mw " + number(manager().getMirrorConfiguration().mirrorWidth) +
        " armSkin");
    const Snapshot edited = snapshot();
    EXPECT_TRUE(same(saveAndReopen(".ma"), edited)) << "text scene, seed " << GetParam() << "\n"
                                                    << commands;
    EXPECT_TRUE(same(saveAndReopen(".mb"), edited)) << "binary scene, seed " << GetParam() << "\n"
                                                    << commands;
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayersSaveReopenRandomTest, ::testing::Range(1u, 31u),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace
