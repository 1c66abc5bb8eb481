/*
 * Registers the flags of the layers command, runs each invocation and provides the target lookups
 * and flag readers that the edit and query paths share. doIt parses the arguments into a database
 * that exists only for that call and points arguments at it. It then finds up to two layer
 * managers among the first two objects and either edits or queries. arguments is cleared on both
 * the success and the failure exit, so nothing can read the dead database later. Every failure
 * travels as a StatusException and becomes the host status through toStatus. undoIt and redoIt
 * replay the kept change only when it was built undoable.
 */
#include "core/vdSkinLayerCmd.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerCmdConversions.h"
#include "core/SkinLayerCmdFlags.h"
#include "core/SkinLayerManager.h"
#include "core/statusChecks.h"
#include "core/vdSkinLayerDataNode.h"

#include <maya/MArgList.h>
#include <maya/MString.h>

using namespace SkinLayerCmd;

// The host creates a new command object for each invocation, so each object holds at most the one
// change built by its own doIt.
void* vdSkinLayerCmd::creator() {
    return new vdSkinLayerCmd();
}

namespace {

// One row per flag: the short and long names the host parses, and the type of its single argument,
// with kNoArg for switches.
struct FlagDefinition {
    const char* shortName;
    const char* longName;
    MSyntax::MArgType argument;
};

// In registration order; the order is part of the command's interface.
constexpr FlagDefinition FLAGS[] = {
    {"-ue", "-undoEnabled", MSyntax::kBoolean},
    {"-add", "-addLayer", MSyntax::kNoArg},
    {"-fe", "-forceEmpty", MSyntax::kBoolean},
    {"-rm", "-removeLayer", MSyntax::kNoArg},
    {"-la", "-layerAttributesJson", MSyntax::kNoArg},
    {"-n", "-name", MSyntax::kString},
    {"-o", "-opacity", MSyntax::kDouble},
    {"-e", "-enabled", MSyntax::kBoolean},
    {"-ll", "-listLayers", MSyntax::kNoArg},
    {"-id", "-layerId", MSyntax::kLong},
    {"-p", "-parent", MSyntax::kLong},
    {"-cl", "-currentLayer", MSyntax::kLong},
    {"-pt", "-paintTarget", MSyntax::kString},
    {"-hi", "-hasPaintTarget", MSyntax::kBoolean},
    {"-lda", "-layerDataAttach", MSyntax::kNoArg},
    {"-ldt", "-layerDataAttachTarget", MSyntax::kNoArg},
    {"-ldn", "-layerDataNode", MSyntax::kNoArg},
    {"-lui", "-usedInfluences", MSyntax::kNoArg},
    {"-im", "-influencesMapping", MSyntax::kString},
    {"-cme", "-configureMirrorEffect", MSyntax::kNoArg},
    {"-mlw", "-mirrorLayerWeights", MSyntax::kBoolean},
    {"-mlm", "-mirrorLayerMask", MSyntax::kBoolean},
    {"-mld", "-mirrorLayerDq", MSyntax::kBoolean},
    {"-mw", "-mirrorWidth", MSyntax::kDouble},
    {"-ma", "-mirrorAxis", MSyntax::kString},
    {"-md", "-mirrorDirection", MSyntax::kUnsigned},
    {"-cmm", "-configureMirrorMapping", MSyntax::kNoArg},
    {"-tsd", "-transferSkinData", MSyntax::kNoArg},
    {"-vtm", "-vertexTransferMode", MSyntax::kString},
    {"-ttm", "-transparencyToMask", MSyntax::kNoArg},
    {"-mtt", "-maskToTransparency", MSyntax::kNoArg},
    {"-li", "-layerIndex", MSyntax::kLong},
    {"-nch", "-numChildren", MSyntax::kLong},
    {"-w", "-vertexWeights", MSyntax::kString},
    {"-ws", "-createWeightsSnapshot", MSyntax::kNoArg},
    {"-vc", "-vertexCount", MSyntax::kLong},
    {"-il", "-influenceLimitPerVertex", MSyntax::kLong},
    {"-ini", "-influenceInfo", MSyntax::kNoArg},
    {"-swm", "-skinClusterWriteMode", MSyntax::kNoArg},
    {"-lmd", "-layerMergeDown", MSyntax::kNoArg},
    {"-pw", "-pruneWeights", MSyntax::kNoArg},
    {"-plm", "-pruneMask", MSyntax::kNoArg},
    {"-pwt", "-pruneWeightsThreshold", MSyntax::kDouble},
    {"-pft", "-pruneWeightsFilterThreshold", MSyntax::kDouble},
    {"-vsw", "-vertexSelectionWeights", MSyntax::kNoArg},
    {"-wbs", "-weightsBufferSize", MSyntax::kLong},
    {"-ici", "-indexedColorIndex", MSyntax::kLong},
    {"-icv", "-indexedColorValue", MSyntax::kString},
    {"-bu", "-suspendUpdates", MSyntax::kBoolean},
    {"-cpb", "-clipboard", MSyntax::kString},
};
// Ties the table length to a fixed count, so adding or dropping a row without updating the count
// stops the build.
static_assert(sizeof(FLAGS) / sizeof(FLAGS[0]) == 50, "the layers command has 50 flags");

// The host's own text of a status code: a status that carries a different text carries
// the host's explanation of the failure.
bool carriesOwnText(const MStatus& status) {
    // Rebuilds a status from the code alone and compares the two texts. For example, a
    // kInvalidParameter carrying the default text for kInvalidParameter returns false, and
    // toStatus then appends nothing.
    return status.errorString() != MStatus(status.statusCode()).errorString();
}

} // namespace

MSyntax vdSkinLayerCmd::syntaxCreator() {
    MSyntax syntax;
    // With no objects named, the current selection is used instead; detectLayerManager reads the
    // objects back through getObjects.
    syntax.setObjectType(MSyntax::kSelectionList, 0);
    syntax.useSelectionAsDefault(true);
    // Both modes are allowed; doIt treats a call with neither -q nor -e as an edit.
    syntax.enableQuery(true);
    syntax.enableEdit(true);
    for (const FlagDefinition& flag : FLAGS)
        syntax.addFlag(flag.shortName, flag.longName, flag.argument);
    // These pick what a query is about, so their values are always read, even a target text
    // that happens to name a scene node.
    syntax.makeFlagQueryWithFullArgs(FlagNames::LAYER_ID, false);
    syntax.makeFlagQueryWithFullArgs(FlagNames::PAINT_TARGET, false);
    return syntax;
}

vdSkinLayerCmd::~vdSkinLayerCmd() = default;

MStatus vdSkinLayerCmd::toStatus(const StatusException& error) {
    // The failure's code is kept and only its text is rebuilt. For example, a plug-in message "arg
    // data: -o" plus a host text becomes "arg data: -o: " followed by the host text.
    const MStatus status = error.getStatus();
    MString text = error.getMessage();
    // A failure of the host (an unparsable argument list, say) says what went wrong in its
    // own text; the plug-in's message only says where.
    if (carriesOwnText(status))
        text += MString(": ") + status.errorString();
    return MStatus(status.statusCode(), text);
}

MStatus vdSkinLayerCmd::doIt(const MArgList& args) {
    try {
        MStatus status;
        // The database is a local, so every helper that reads arguments must run before doIt
        // returns.
        const MArgDatabase database(syntax(), args, &status);
        CHECK_STATUS("initialize arg data", status);
        arguments = &database;
        // Must come after arguments is set, because it reads the objects through the database.
        detectLayerManager();
        // Anything but a plain -q is an edit: no mode flag edits, -e edits, and -q alone queries.
        editing = database.isEdit() || !database.isQuery();
        if (editing)
            runEdit();
        else
            handleQuery();
    } catch (const StatusException& error) {
        // Cleared before leaving, so the pointer never outlives the database it names.
        arguments = nullptr;
        return toStatus(error);
    }
    arguments = nullptr;
    return MS::kSuccess;
}

MStatus vdSkinLayerCmd::undoIt() {
    // Without a change (queries, and the settings applied directly), or with one built with
    // -undoEnabled false, undo does nothing.
    if (isUndoable())
        change->undo();
    return MS::kSuccess;
}

MStatus vdSkinLayerCmd::redoIt() {
    try {
        if (isUndoable())
            change->redo();
    } catch (const StatusException& error) {
        return toStatus(error);
    }
    return MS::kSuccess;
}

bool vdSkinLayerCmd::isUndoable() const {
    // The host keeps the command on its undo queue only when this holds after doIt, so a change
    // built with -undoEnabled false is never queued.
    return change != nullptr && change->undoable;
}

void vdSkinLayerCmd::detectLayerManager() {
    // Both are cleared first, so a slot stays null when no matching object has layers.
    layerManager = nullptr;
    secondManager = nullptr;
    CHECK_STATUS("arg data: get objects", arguments->getObjects(selectedObjects));
    // Only the first two objects count: with three selected meshes, the third is ignored.
    const unsigned int count = selectedObjects.length() < 2 ? selectedObjects.length() : 2;
    for (unsigned int i = 0; i < count; ++i) {
        MObject node;
        // An entry that is not a dependency node is skipped, but it still uses one of the two
        // positions.
        if (!selectedObjects.getDependNode(i, node))
            continue;
        // A null result still fills an empty first slot. If the first object has no layers, its
        // null goes into layerManager, and the second object's manager then lands in layerManager
        // as well, leaving secondManager null.
        SkinLayerManager* found = SkinLayerManager::findManager(node);
        if (layerManager == nullptr)
            layerManager = found;
        else
            secondManager = found;
    }
}

// ---- target lookups

SkinLayerManager& vdSkinLayerCmd::requireManager() const {
    if (layerManager == nullptr)
        throwStatusException("no layer info detected", MS::kFailure);
    return *layerManager;
}

SkinLayerManager& vdSkinLayerCmd::requireSecondManager() const {
    if (secondManager == nullptr)
        throwStatusException("no second mesh detected", MS::kFailure);
    return *secondManager;
}

SkinLayer* vdSkinLayerCmd::optionalLayerFromArg(const char* flag) const {
    SkinLayerManager& manager = requireManager();
    // The manager is checked before the flag, so a missing manager is reported first even when the
    // flag is absent.
    if (!isFlagSet(flag))
        return nullptr;
    // An unknown id gives null here; requireLayerFromArg is the caller that turns it into an
    // error.
    return manager.getLayerByID(intArgument(flag));
}

SkinLayer* vdSkinLayerCmd::getOptionalLayer() const {
    return optionalLayerFromArg(FlagNames::LAYER_ID);
}

SkinLayer& vdSkinLayerCmd::requireLayer() const {
    SkinLayer& layer = requireLayerFromArg(FlagNames::LAYER_ID, "target layer is not available");
    // Only edits refuse the root, so a query may still name the root layer's id.
    if (editing && &layer == layerManager->getRootLayer())
        throwStatusException("target layer is not available", MS::kInvalidParameter);
    return layer;
}

SkinLayer& vdSkinLayerCmd::requireLayerOrCurrent() const {
    // A layer named by id that is not in the tree (removed, or its addition undone) is refused:
    // acting on the current layer instead would edit a layer the user did not name.
    if (isFlagSet(FlagNames::LAYER_ID))
        return requireLayer();
    SkinLayer* layer = requireManager().getCurrentLayer();
    // Having no current layer counts as missing. In an edit, a current layer that is the root is
    // refused just like a named root.
    if (layer == nullptr || (editing && layer == layerManager->getRootLayer()))
        throwStatusException("target layer is not available", MS::kInvalidParameter);
    return *layer;
}

SkinLayer& vdSkinLayerCmd::requireLayerFromArg(const char* flag, const char* message) const {
    SkinLayer* layer = optionalLayerFromArg(flag);
    if (layer == nullptr)
        throwStatusException(message, MS::kInvalidParameter);
    return *layer;
}

void vdSkinLayerCmd::requireFlag(const char* flag, const char* message) const {
    if (!isFlagSet(flag))
        throwStatusException(message, MS::kInvalidParameter);
}

// ---- flag values

bool vdSkinLayerCmd::isFlagSet(const char* flag) const {
    return arguments->isFlagSet(flag);
}

namespace {

template <typename T>
T flagValue(const MArgDatabase& arguments, const char* flag) {
    // Only argument 0 is read, since every flag in the table takes at most one value.
    T value{};
    CHECK_STATUS(MString("arg data: ") + flag, arguments.getFlagArgument(flag, 0, value));
    return value;
}

} // namespace

bool vdSkinLayerCmd::flagArgumentOrDefault(const char* flag, bool defaultValue) const {
    // For example, with no -undoEnabled given and a default of true, the result is true; -ue false
    // gives false.
    return isFlagSet(flag) ? boolArgument(flag) : defaultValue;
}

bool vdSkinLayerCmd::boolArgument(const char* flag) const {
    return flagValue<bool>(*arguments, flag);
}

int vdSkinLayerCmd::intArgument(const char* flag) const {
    return flagValue<int>(*arguments, flag);
}

unsigned int vdSkinLayerCmd::unsignedArgument(const char* flag) const {
    return flagValue<unsigned int>(*arguments, flag);
}

double vdSkinLayerCmd::doubleArgument(const char* flag) const {
    return flagValue<double>(*arguments, flag);
}

MString vdSkinLayerCmd::stringArgument(const char* flag) const {
    return flagValue<MString>(*arguments, flag);
}

std::int32_t vdSkinLayerCmd::getPaintTarget() const {
    // The text is converted as given; callers such as the weights row check the result with
    // SkinLayer::isValidTarget.
    return strToPaintTarget(stringArgument(FlagNames::PAINT_TARGET));
}
