// The edit path of the layers command: the settings it applies directly, and the one undoable
// change it builds for everything else. Where several flags are given, the first row that
// matches decides what the invocation does.

#include "core/vdSkinLayerCmd.h"

#include "core/SkinClusterInfo.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerCmdConversions.h"
#include "core/SkinLayerCmdFlags.h"
#include "core/SkinLayerManager.h"
#include "core/StorableSettings.h"
#include "core/VardelGlobal.h"
#include "core/paintcontext/SkinLayerPaintGlobals.h"
#include "core/statusChecks.h"
#include "core/transfer/LocalMirrorConfiguration.h"
#include "core/transfer/MirrorOptions.h"
#include "core/vdSkinLayerDataNode.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace SkinLayerCmd;
using SkinLayerChanges::ChangePtr;

namespace {

// Colour components are shown as they are; NaN or infinity would draw nothing sensible.
bool colorIsFinite(const MDoubleArray& rgb) {
    // An empty array passes, so setIndexedColor checks the length of three separately.
    return std::all_of(rgb.begin(), rgb.end(), [](double c) { return std::isfinite(c); });
}

// An empty list passes, and so does any non-negative value. A list such as "0.2 -0.1" is refused.
bool weightsAreValid(const MDoubleArray& weights) {
    // Written so that NaN fails too.
    return std::all_of(weights.begin(), weights.end(), [](double w) { return w >= 0.0; });
}

// Maps the -mirrorDirection number: 1, 2 and 3 select positiveToNegative, guess and flip. 0 and
// any other value fall back to negativeToPositive, so 7 acts like 0.
std::int32_t mirrorDirectionFromArgument(unsigned int direction) {
    switch (direction) {
    case 1:
        return Transfer::positiveToNegative;
    case 2:
        return Transfer::guess;
    case 3:
        return Transfer::flip;
    default:
        return Transfer::negativeToPositive;
    }
}

std::string lowerCase(const MString& text) {
    // Copies by length, then lowercases byte by byte, so "X" and "x" give the same axis lookup.
    std::string result(text.asChar(), text.length());
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Returns zero when the manager has no skin cluster or its influences cannot be listed;
// reserveWeightsBuffer then relies on the layer's own column count.
unsigned int skinClusterInfluenceCount(const SkinLayerManager& manager) {
    if (!manager.hasSkinCluster())
        return 0;
    std::vector<SkinClusterInfo::Influence> influences;
    if (!SkinClusterInfo(manager.getSkinCluster()).listInfluences(influences))
        return 0;
    return static_cast<unsigned int>(influences.size());
}

} // namespace

void vdSkinLayerCmd::runEdit() {
    // Checked first and ends the call, so any other flag given along with it is ignored.
    if (isFlagSet(FlagNames::CONFIGURE_MIRROR_MAPPING)) {
        configureMirrorMapping();
        return;
    }
    // Does not return, unlike the rows around it: the later rows still run, so one call can
    // suspend or resume updates and also build a change.
    if (isFlagSet(FlagNames::SUSPEND_UPDATES))
        suspendUpdates();
    if (isFlagSet(FlagNames::WEIGHTS_BUFFER_SIZE)) {
        reserveWeightsBuffer();
        return;
    }
    if (isFlagSet(FlagNames::INDEXED_COLOR_INDEX)) {
        setIndexedColor();
        return;
    }
    // Null means no row matched. The call still succeeds, no change is kept, and isUndoable stays
    // false.
    ChangePtr built = createUndoableBit();
    if (built == nullptr)
        return;
    built->manager = layerManager;
    built->command = this;
    // -undoEnabled defaults to true, so only an explicit false keeps the change out of the undo
    // queue.
    built->undoable = flagArgumentOrDefault(FlagNames::UNDO_ENABLED, true);
    // Kept in the member before it runs. If it throws, the catch below drops it and rethrows to
    // doIt, which reports the failure.
    change = std::move(built);
    try {
        change->execute();
    } catch (...) {
        // A change that failed part way is not offered to the undo queue.
        change.reset();
        throw;
    }
}

void vdSkinLayerCmd::configureMirrorMapping() {
    SkinLayerManager& manager = requireManager();
    Transfer::LocalMirrorConfiguration& configuration = manager.getMirrorConfiguration();
    // The mapping is read and checked before anything is applied, so a refused one leaves the
    // whole configuration as it was. A destination the skin cluster does not have would take
    // weight that no influence of the skin receives.
    Transfer::InfluencesMapping mapping;
    // Each destination in the parsed mapping must be a logical influence of the skin cluster. One
    // bad pair refuses the whole call before any field is written.
    if (isFlagSet(FlagNames::INFLUENCES_MAPPING)) {
        parseInfluencesMapping(*arguments, mapping);
        mapping.forEach([&](unsigned int, unsigned int destination) {
            if (!SkinLayerChanges::skinClusterHasLogicalInfluence(manager.getSkinCluster(),
                                                                  destination))
                throwStatusException("invalid influences mapping", MS::kInvalidParameter);
        });
    }
    // Refused here too, before anything is applied: stored with the scene, a width the loader
    // would have to change would not come back as it was given.
    double width = configuration.mirrorWidth;
    if (isFlagSet(FlagNames::MIRROR_WIDTH)) {
        width = doubleArgument(FlagNames::MIRROR_WIDTH);
        if (!StorableSettings::isValidMirrorWidth(width))
            throwStatusException("invalid mirror width", MS::kInvalidParameter);
    }
    // The vertex mirror association is built from axis and vertex mode: a change of either
    // drops it, to be rebuilt by the next mirror. Width and mapping are read at every mirror.
    if (isFlagSet(FlagNames::MIRROR_AXIS)) {
        // Axis text that is not recognised falls back to X instead of failing, so -ma "w" sets the
        // X axis.
        int axis = VardelGlobal::stringToAxis(lowerCase(stringArgument(FlagNames::MIRROR_AXIS)));
        if (axis == VardelGlobal::AXIS_UNDEFINED)
            axis = VardelGlobal::AXIS_X;
        // Giving the same axis again keeps the cached vertex mapping and sends no change notice.
        if (axis != configuration.axis) {
            configuration.axis = axis;
            configuration.vertexMapping.dropCache();
            manager.mirrorConfigurationChanged();
        }
    }
    if (isFlagSet(FlagNames::VERTEX_TRANSFER_MODE)) {
        const int mode = getVertexTransferAssociationType(*arguments);
        if (mode != configuration.vertexTransferMode) {
            configuration.vertexTransferMode = mode;
            configuration.vertexMapping.dropCache();
            manager.mirrorConfigurationChanged();
        }
    }
    // The mapping is replaced and the notice sent whenever the flag is given, even when the new
    // mapping matches the old one.
    if (isFlagSet(FlagNames::INFLUENCES_MAPPING)) {
        configuration.influencesMapping.copyFrom(mapping);
        manager.mirrorConfigurationChanged();
    }
    if (isFlagSet(FlagNames::MIRROR_WIDTH)) {
        configuration.mirrorWidth = width;
        manager.mirrorConfigurationChanged();
    }
}

void vdSkinLayerCmd::suspendUpdates() {
    FlattenerSuspendState& state = requireManager().getSuspendState();
    // true adds one suspension, and nested suspensions need as many resumes. Two true calls
    // followed by one false still leave the count at 1, so updates stay suspended.
    if (boolArgument(FlagNames::SUSPEND_UPDATES)) {
        state.addRef();
        return;
    }
    // A script that resumes once too often must not push the count below zero, which would
    // stop mixing for good.
    if (state.getRefCount() == 0) {
        MGlobal::displayWarning("no suspended updates to resume");
        return;
    }
    state.removeRef();
}

void vdSkinLayerCmd::reserveWeightsBuffer() {
    SkinLayerManager& manager = requireManager();
    InfluenceWeightsMap& weights = requireLayer().influenceWeightList;
    const int requested = intArgument(FlagNames::WEIGHTS_BUFFER_SIZE);
    // Nothing is reserved for a negative size, a size below the columns the layer already has, or
    // a layer with no vertices. For example, a layer with 5 influences asked for 3 keeps its 5.
    if (requested < 0 || static_cast<unsigned int>(requested) < weights.getNumInfluences() ||
        weights.getNumVerts() == 0)
        return;
    // Columns beyond the skin cluster's influences would never be used, and a script's
    // mistaken size must not reserve memory by the gigabyte.
    const unsigned int useful =
        std::max(weights.getNumInfluences(), skinClusterInfluenceCount(manager));
    // For example, with 5 layer columns and 20 skin influences, a request of 1000 reserves 20 and
    // a request of 8 reserves 8.
    weights.reserveInfluenceMappingMemory(std::min(static_cast<unsigned int>(requested), useful),
                                          true);
}

void vdSkinLayerCmd::setIndexedColor() {
    const int index = intArgument(FlagNames::INDEXED_COLOR_INDEX);
    MDoubleArray rgb;
    bool numbers = true;
    // Without -indexedColorValue, rgb stays empty and fails the length test, so the value flag is
    // effectively required.
    if (isFlagSet(FlagNames::INDEXED_COLOR_VALUE))
        numbers = mStringToDoubleArray(stringArgument(FlagNames::INDEXED_COLOR_VALUE), rgb);
    if (!numbers || rgb.length() != 3 || !colorIsFinite(rgb))
        throwStatusException("invalid color value", MS::kInvalidParameter);
    // Each component is narrowed to float, and alpha is always set to 1.
    SkinLayerPaintGlobals::influencesColorPallete[index] = MColor(
        static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]), 1.0F);
}

ChangePtr vdSkinLayerCmd::createUndoableBit() {
    // The first builder that returns a change decides the call. For example, -removeLayer given
    // with -opacity only removes, because the layer rows come first and removal comes before
    // opacity.
    if (ChangePtr layerChange = createLayerChange())
        return layerChange;
    if (ChangePtr weightsChange = createWeightsChange())
        return weightsChange;
    if (ChangePtr mirrorChange = createMirrorChange())
        return mirrorChange;
    return createToolChange();
}

// Rows of the table up to -currentLayer: the layer tree and layer attributes.
ChangePtr vdSkinLayerCmd::createLayerChange() {
    // This is the explicit -e flag, unlike the member editing. The name, opacity and enabled rows
    // need it, while adding, reparenting, removing and setting the current layer also run without
    // -e.
    const bool edit = arguments->isEdit();
    if (isFlagSet(FlagNames::ADD_LAYER)) {
        SkinLayerManager& manager = requireManager();
        requireFlag(FlagNames::NAME, "layer name is required when adding layer");
        SkinLayer* parent = optionalLayerFromArg(FlagNames::PARENT);
        // Without -parent, or with a -parent id that names no layer, the new layer goes under the
        // root.
        if (parent == nullptr)
            parent = manager.getRootLayer();
        const MString name = stringArgument(FlagNames::NAME);
        return SkinLayerChanges::addLayer(std::string(name.asChar(), name.length()), parent,
                                          flagArgumentOrDefault(FlagNames::FORCE_EMPTY, false));
    }
    // -parent without -addLayer moves the -layerId layer. Here an unknown parent id fails instead
    // of falling back to the root.
    if (isFlagSet(FlagNames::PARENT)) {
        requireManager();
        SkinLayer& layer = requireLayer();
        SkinLayer& parent = requireLayerFromArg(FlagNames::PARENT, "no parent under given ID");
        return SkinLayerChanges::changeLayerParent(layer, parent);
    }
    if (isFlagSet(FlagNames::REMOVE_LAYER)) {
        requireManager();
        return SkinLayerChanges::removeLayer(requireLayer());
    }
    // These rows are skipped when no manager was found, so the call falls through to the later
    // rows instead of failing here.
    if (edit && layerManager != nullptr && isFlagSet(FlagNames::NAME)) {
        const MString name = stringArgument(FlagNames::NAME);
        return SkinLayerChanges::changeLayerName(requireLayer(),
                                                 std::string(name.asChar(), name.length()));
    }
    if (edit && layerManager != nullptr && isFlagSet(FlagNames::OPACITY)) {
        SkinLayer& layer = requireLayer();
        const double opacity = doubleArgument(FlagNames::OPACITY);
        // The mixer takes opacities in [0, 1] only; written so that NaN fails too.
        if (!(opacity >= 0.0 && opacity <= 1.0))
            throwStatusException("invalid opacity value", MS::kInvalidParameter);
        return SkinLayerChanges::changeLayerOpacity(layer, static_cast<float>(opacity));
    }
    if (edit && layerManager != nullptr && isFlagSet(FlagNames::ENABLED))
        return SkinLayerChanges::changeLayerEnabled(requireLayer(),
                                                    boolArgument(FlagNames::ENABLED));
    // Naming the root as current stores null, meaning no current layer. requireLayerOrCurrent
    // later treats that null as missing.
    if (isFlagSet(FlagNames::CURRENT_LAYER)) {
        SkinLayerManager& manager = requireManager();
        SkinLayer* layer =
            &requireLayerFromArg(FlagNames::CURRENT_LAYER, "no layer under given ID");
        if (layer == manager.getRootLayer())
            layer = nullptr;
        return SkinLayerChanges::changeCurrentLayer(layer);
    }
    return nullptr;
}

// Rows from -vertexWeights to -layerDataAttach: weights, the clipboard and the paint target.
ChangePtr vdSkinLayerCmd::createWeightsChange() {
    // -vertexWeights acts only together with -paintTarget; given alone, it matches no row.
    if (isFlagSet(FlagNames::VERTEX_WEIGHTS) && isFlagSet(FlagNames::PAINT_TARGET)) {
        requireManager();
        SkinLayer& layer = requireLayer();
        const std::int32_t target = getPaintTarget();
        // Checks run in order: the target must be valid, then both influence targets
        // (non-negative) and the dual-quaternion target are refused on a layer with children.
        if (!SkinLayer::isValidTarget(target))
            throwStatusException("invalid paint target", MS::kInvalidParameter);
        // The next mix would overwrite them with the mix of the group's children.
        if (target >= 0 && !layer.getChildren().empty())
            throwStatusException("a group's influence weights are the mix of its layers",
                                 MS::kInvalidParameter);
        // The mix sums the dual-quaternion weights of the leaves only.
        if (target == PAINT_TARGET_DQ && !layer.getChildren().empty())
            throwStatusException(
                "a group's dual-quaternion weights are the sum of its layers' weights",
                MS::kInvalidParameter);
        MDoubleArray weights;
        const bool numbers =
            mStringToDoubleArray(stringArgument(FlagNames::VERTEX_WEIGHTS), weights);
        // Weights come from one string. A value that does not parse, or a negative one, fails the
        // whole call before any change is built.
        if (!numbers || !weightsAreValid(weights))
            throwStatusException("invalid weight value", MS::kInvalidParameter);
        return SkinLayerChanges::setLayerWeights(layer, std::move(weights), target);
    }
    if (isFlagSet(FlagNames::CREATE_WEIGHTS_SNAPSHOT)) {
        requireManager();
        return SkinLayerChanges::createLayerWeightsSnapshot(requireLayer());
    }
    if (isFlagSet(FlagNames::CLIPBOARD))
        return createClipboardChange();
    // Checked after the weights and clipboard rows, which also read -paintTarget; alone, it sets
    // the current influence of the named or current layer.
    if (isFlagSet(FlagNames::PAINT_TARGET)) {
        requireManager();
        SkinLayer& layer = requireLayerOrCurrent();
        return std::make_unique<SkinLayerChanges::ChangeCurrentInfluence>(layer, getPaintTarget());
    }
    if (isFlagSet(FlagNames::LAYER_DATA_ATTACH)) {
        // The skin cluster is found from the selection, not from layerManager, so attaching does
        // not need the object to have layers yet.
        const MObject skinCluster =
            vdSkinLayerDataNode::findCandidateSkinCluster(selectedObjects, 1);
        if (skinCluster.isNull())
            throwStatusException("could not attached skin cluster to selection",
                                 MS::kInvalidParameter);
        return SkinLayerChanges::attachData(skinCluster);
    }
    return nullptr;
}

ChangePtr vdSkinLayerCmd::createClipboardChange() {
    SkinLayer& layer = requireLayer();
    const MString operation = stringArgument(FlagNames::CLIPBOARD);
    // Operation names are compared exactly, so "Copy" is refused as invalid.
    if (operation == "copy" || operation == "cut") {
        std::vector<std::int32_t> targets;
        bool allValid = true;
        if (isFlagSet(FlagNames::PAINT_TARGET)) {
            MStringArray items;
            // Here -pt takes a comma-separated list; for example, "3,5" gives two targets. Without
            // -pt, the list stays empty and the call fails with "no targets" before validity is
            // considered.
            stringArgument(FlagNames::PAINT_TARGET).split(',', items);
            for (unsigned int i = 0; i < items.length(); ++i) {
                const std::int32_t target = strToPaintTarget(items[i]);
                allValid = allValid && SkinLayer::isValidTarget(target);
                targets.push_back(target);
            }
        }
        if (targets.empty())
            throwStatusException("no targets", MS::kInvalidParameter);
        if (!allValid)
            throwStatusException("invalid paint target", MS::kInvalidParameter);
        // The same change serves both operations; the flag tells it whether to cut instead of
        // copy.
        return SkinLayerChanges::cutCopyLayerWeights(layer, targets, operation == "cut");
    }
    if (operation == "pasteReplace")
        return SkinLayerChanges::pasteLayerWeights(layer, VardelClipboard::PASTE_REPLACE);
    if (operation == "pasteAdd")
        return SkinLayerChanges::pasteLayerWeights(layer, VardelClipboard::PASTE_ADD);
    if (operation == "pasteSubtract")
        return SkinLayerChanges::pasteLayerWeights(layer, VardelClipboard::PASTE_SUBTRACT);
    throwStatusException("invalid clipboard operation", MS::kInvalidParameter);
}

// Rows of the mirror effect and the one-off mirror.
ChangePtr vdSkinLayerCmd::createMirrorChange() {
    if (isFlagSet(FlagNames::CONFIGURE_MIRROR_EFFECT)) {
        SkinLayer& layer = requireLayer();
        // Starts from the layer's current options, so an option left out keeps its value: -cme
        // -mlm true changes only the mask option.
        Transfer::MirrorOptions options = layer.getEffects().getMirrorOptions();
        options.mirrorMask =
            flagArgumentOrDefault(FlagNames::MIRROR_LAYER_MASK, options.mirrorMask);
        options.mirrorDq = flagArgumentOrDefault(FlagNames::MIRROR_LAYER_DQ, options.mirrorDq);
        options.mirrorWeights =
            flagArgumentOrDefault(FlagNames::MIRROR_LAYER_WEIGHTS, options.mirrorWeights);
        return SkinLayerChanges::setLayerMirrorEffectOptions(layer, options);
    }
    // A one-off mirror. Unlike the effect row above, each option left out defaults to false here.
    if (isFlagSet(FlagNames::MIRROR_LAYER_WEIGHTS) || isFlagSet(FlagNames::MIRROR_LAYER_MASK) ||
        isFlagSet(FlagNames::MIRROR_LAYER_DQ)) {
        requireManager();
        if (isFlagSet(FlagNames::MIRROR_WIDTH))
            throwStatusException("Mirror width has to be preconfigured via separate call",
                                 MS::kInvalidParameter);
        Transfer::MirrorOptions options;
        options.mirrorWeights = flagArgumentOrDefault(FlagNames::MIRROR_LAYER_WEIGHTS, false);
        options.mirrorMask = flagArgumentOrDefault(FlagNames::MIRROR_LAYER_MASK, false);
        options.mirrorDq = flagArgumentOrDefault(FlagNames::MIRROR_LAYER_DQ, false);
        // Without -md, the direction keeps the default from MirrorOptions.
        if (isFlagSet(FlagNames::MIRROR_DIRECTION))
            options.direction =
                mirrorDirectionFromArgument(unsignedArgument(FlagNames::MIRROR_DIRECTION));
        SkinLayer& layer = requireLayerOrCurrent();
        // A group's weights and dual-quaternion weights come from its layers: the next mix
        // would undo a mirror of them (a mirror effect mirrors the fresh mix instead).
        if ((options.mirrorWeights || options.mirrorDq) && !layer.getChildren().empty())
            throwStatusException("a group's weights are the mix of its layers: mirror its "
                                 "layers or give it a mirror effect",
                                 MS::kInvalidParameter);
        // A mask-only mirror reaches here even on a group, since only the weights and
        // dual-quaternion options were refused.
        return SkinLayerChanges::mirrorLayer(layer, options);
    }
    return nullptr;
}

// The remaining rows: mask conversions, order, filters, transfer, merge and prune.
ChangePtr vdSkinLayerCmd::createToolChange() {
    const bool edit = arguments->isEdit();
    if (isFlagSet(FlagNames::TRANSPARENCY_TO_MASK)) {
        requireManager();
        return std::make_unique<SkinLayerChanges::TransparencyToMask>(requireLayer());
    }
    if (isFlagSet(FlagNames::MASK_TO_TRANSPARENCY)) {
        requireManager();
        return std::make_unique<SkinLayerChanges::MaskToTransparency>(requireLayer());
    }
    if (isFlagSet(FlagNames::LAYER_INDEX)) {
        requireManager();
        // Unlike most rows, this uses getOptionalLayer, so the root is accepted, and both a
        // missing flag and an unknown id give "no layer specified".
        SkinLayer* layer = getOptionalLayer();
        if (layer == nullptr)
            throwStatusException("no layer specified", MS::kInvalidParameter);
        return SkinLayerChanges::changeLayerIndex(*layer, intArgument(FlagNames::LAYER_INDEX));
    }
    if (isFlagSet(FlagNames::INFLUENCE_LIMIT_PER_VERTEX)) {
        requireManager();
        const int limit = intArgument(FlagNames::INFLUENCE_LIMIT_PER_VERTEX);
        // Zero is accepted; only negative limits are refused.
        if (limit < 0)
            throwStatusException("invalid influence limit", MS::kInvalidParameter);
        return std::make_unique<SkinLayerChanges::SetMaxInfluencesPerVert>(
            static_cast<unsigned int>(limit));
    }
    if (isFlagSet(FlagNames::PRUNE_WEIGHTS_FILTER_THRESHOLD)) {
        std::cout << "Setting prune weights filter threshold" << std::endl;
        requireManager();
        // The setting is stored with the scene as a float: a value that is no finite float, or
        // above 1, the greatest weight, is refused rather than changed on the way.
        const float threshold =
            static_cast<float>(doubleArgument(FlagNames::PRUNE_WEIGHTS_FILTER_THRESHOLD));
        if (!StorableSettings::isValidPruneThreshold(threshold))
            throwStatusException("invalid prune weights filter threshold", MS::kInvalidParameter);
        return std::make_unique<SkinLayerChanges::SetPruneFilterValue>(threshold);
    }
    if (isFlagSet(FlagNames::TRANSFER_SKIN_DATA))
        return createTransferChange();
    // Merging needs an explicit -e; without it the call falls through to the prune row and then to
    // no change.
    if (edit && isFlagSet(FlagNames::LAYER_MERGE_DOWN)) {
        requireManager();
        return std::make_unique<SkinLayerChanges::MergeLayerChange>(requireLayer());
    }
    if (edit && (isFlagSet(FlagNames::PRUNE_WEIGHTS) || isFlagSet(FlagNames::PRUNE_MASK))) {
        requireManager();
        // Both prune flags may be given together; the change receives which of them were set.
        requireFlag(FlagNames::PRUNE_WEIGHTS_THRESHOLD, "prune threshold is required");
        return std::make_unique<SkinLayerChanges::PruneWeightsChange>(
            requireLayer(), static_cast<float>(doubleArgument(FlagNames::PRUNE_WEIGHTS_THRESHOLD)),
            isFlagSet(FlagNames::PRUNE_WEIGHTS), isFlagSet(FlagNames::PRUNE_MASK));
    }
    return nullptr;
}

ChangePtr vdSkinLayerCmd::createTransferChange() {
    SkinLayerManager& manager = requireManager();
    SkinLayerManager& second = requireSecondManager();
    // Both objects giving the same manager, for example the same mesh named twice, is refused.
    if (&manager == &second)
        throwStatusException("cannot transfer onto self", MS::kFailure);
    auto transfer = std::make_unique<SkinLayerChanges::TransferWeightsChange>();
    // The mapping mode and the influence mapping are read from their flags by the conversion
    // helpers; the transfer itself runs later, in execute.
    transfer->vertexMappingMode = getVertexTransferAssociationType(*arguments);
    transfer->secondManager = &second;
    parseInfluencesMapping(*arguments, transfer->influencesMapping);
    return transfer;
}
