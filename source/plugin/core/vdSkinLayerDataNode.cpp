/*
 * A Maya dependency node owns one SkinLayerManager and binds it lazily to the skin cluster
 * connected into its "skinCluster" message plug. Layer data is saved and loaded through the
 * internal-value callbacks. On read, the live manager, or data still pending, is wrapped in a
 * SkinLayerData. On write, the data is applied, or set aside until a skin cluster can be bound.
 * Binding happens in getManager, which releases a stale binding, binds through initManager,
 * applies pending data and, after a re-wiring, writes the whole stack into the new skin cluster.
 * The static lookups go from an object to its skin cluster, then along the skin cluster's
 * "message" to this node.
 */
#include "core/vdSkinLayerDataNode.h"

#include "core/FlushUpdates.h"
#include "core/SkinLayerChanges.h"
#include "core/SkinLayerData.h"
#include "core/Utils.h"
#include "core/assertions.h"
#include "core/statusChecks.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

const MTypeId vdSkinLayerDataNode::NODEID(0x115A84);

MObject vdSkinLayerDataNode::attrData;
MObject vdSkinLayerDataNode::attrInfluenceMappingOptions;
MObject vdSkinLayerDataNode::attrSkinCluster;

void* vdSkinLayerDataNode::creator() {
    return new vdSkinLayerDataNode();
}

MStatus vdSkinLayerDataNode::initialize() {
    try {
        MStatus status;
        MFnTypedAttribute typed;
        // A plugin-data attribute of the SkinLayerData type, with no default value.
        attrData = typed.create("layerData", "ld", SkinLayerData::id, MObject::kNullObj, &status);
        CHECK_STATUS("problem adding data attribute to node", status);
        typed.setStorable(true);
        typed.setConnectable(false);
        // Reads and writes go through the node: saving serializes the live manager, loading
        // hands the stored bytes to it.
        typed.setInternal(true);
        CHECK_STATUS("problem adding data attribute to node", addAttribute(attrData));

        MFnStringData emptyString;
        attrInfluenceMappingOptions = typed.create(
            "influenceMappingOptions", "imo", MFnData::kString, emptyString.create(""), &status);
        CHECK_STATUS("problem adding influenceMappingOptions attribute to node", status);
        typed.setStorable(true);
        typed.setConnectable(false);
        typed.setKeyable(false);
        CHECK_STATUS("problem adding influenceMappingOptions attribute to node",
                     addAttribute(attrInfluenceMappingOptions));

        MFnMessageAttribute message;
        // The node reads this plug as a destination: connectedSkinCluster looks for its single
        // incoming source.
        attrSkinCluster = message.create("skinCluster", "sc", &status);
        CHECK_STATUS("problem adding skin cluster attribute to node", status);
        message.setConnectable(true);
        CHECK_STATUS("problem adding skin cluster attribute to node",
                     addAttribute(attrSkinCluster));
    } catch (const StatusException& error) {
        error.getStatus().perror(error.getMessage());
        return error.getStatus();
    }
    return MS::kSuccess;
}

void vdSkinLayerDataNode::postConstructor() {
    // The node is the layers' only home: losing its connection must not delete it.
    setExistWithoutInConnections(true);
    setExistWithoutOutConnections(true);
}

// No attribute is derived from others, so compute only marks the requested plug clean.
MStatus vdSkinLayerDataNode::compute(const MPlug& plug, MDataBlock& data) {
    data.setClean(plug);
    return MS::kSuccess;
}

bool vdSkinLayerDataNode::getInternalValue(const MPlug& plug, MDataHandle& handle) {
    if (plug != attrData)
        return MPxNode::getInternalValue(plug, handle);
    // Binding is attempted before reading, so pending data whose skin cluster is now connected is
    // applied before it is saved.
    bindIgnoringFailure();
    MStatus status;
    MFnPluginData fn;
    const MObject value = fn.create(SkinLayerData::id, &status);
    // Returning false reports that the value could not be supplied.
    if (!status)
        return false;
    auto* data = static_cast<SkinLayerData*>(fn.data());
    if (deferred)
        data->copy(*deferred); // still pending: written back as it was read
    else
        data->setValue(&manager);
    handle.set(value);
    return true;
}

bool vdSkinLayerDataNode::setInternalValue(const MPlug& plug, const MDataHandle& handle) {
    if (plug != attrData)
        return MPxNode::setInternalValue(plug, handle);
    // asPluginData is not a const member, hence the cast.
    MPxData* data = const_cast<MDataHandle&>(handle).asPluginData();
    VRDL2_ASSERT(data != nullptr);
    // Bound first when the skin cluster is already connected, so stored data made for another
    // mesh is recognized before it is applied.
    bindIgnoringFailure();
    auto* stored = static_cast<SkinLayerData*>(data);
    // Data is held back only while the manager is still unbound after the binding attempt and the
    // data has not been applied yet. In every other case any older pending copy is dropped and the
    // new data is applied at once.
    if (!manager.hasSkinCluster() && stored->isRawDataPending()) {
        deferred = std::make_unique<SkinLayerData>();
        deferred->copy(*stored);
        return true;
    }
    deferred.reset();
    stored->setValue(&manager);
    return true;
}

MStatus vdSkinLayerDataNode::connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc) {
    // Only a re-wiring binds here: a first binding waits for the manager's first use, when a
    // loading scene has made all its connections.
    if (plug == attrSkinCluster && !asSrc && rewriteOnBinding)
        bindIgnoringFailure();
    return MPxNode::connectionMade(plug, otherPlug, asSrc);
}

MStatus vdSkinLayerDataNode::connectionBroken(const MPlug& plug, const MPlug& otherPlug,
                                              bool asSrc) {
    // Breaking the connection unbinds a manager whose skin cluster is no longer connected, and
    // marks the next binding to rewrite the stack.
    if (plug == attrSkinCluster && !asSrc && releaseStaleBinding())
        rewriteOnBinding = true;
    return MPxNode::connectionBroken(plug, otherPlug, asSrc);
}

SkinLayerManager* vdSkinLayerDataNode::getManager() {
    // The order matters. The stale binding is released first so that initManager can bind to the
    // newly connected skin cluster. Pending data is applied after binding and before the rewrite,
    // so the rewrite writes the loaded layers.
    if (releaseStaleBinding())
        rewriteOnBinding = true;
    if (!manager.hasSkinCluster())
        initManager(manager, thisMObject());
    if (deferred && manager.hasSkinCluster()) {
        // Moving the data out empties "deferred" before setValue runs, so the data is not applied
        // twice even if setValue throws.
        const std::unique_ptr<SkinLayerData> stored = std::move(deferred);
        stored->setValue(&manager);
    }
    if (rewriteOnBinding && manager.hasSkinCluster()) {
        // The flag is cleared before the rewrite, so a rewrite that throws is not tried again.
        rewriteOnBinding = false;
        // The skin cluster now connected shows the stack, every vertex and influence of it,
        // as the old one did.
        if (manager.hasLayers()) {
            warnAboutMissingInfluences();
            FlushUpdates scope(manager);
            manager.getFlattener().rewriteSkinCluster();
        }
    }
    return &manager;
}

// Collects the root layer's mapped logical influences that the skin cluster lacks into a
// comma-separated list, such as "3, 7". It warns only when the list is not empty.
void vdSkinLayerDataNode::warnAboutMissingInfluences() const {
    const InfluenceWeightsMap& mixed = manager.getRootLayer()->influenceWeightList;
    MString missing;
    for (const unsigned int logical : mixed.inflPhysicalToLogical) {
        if (!SkinLayerChanges::skinClusterHasLogicalInfluence(manager.getSkinCluster(), logical))
            missing += (missing.length() == 0 ? MString() : MString(", ")) + logical;
    }
    if (missing.length() == 0)
        return;
    MGlobal::displayWarning(MString("Vardel: ") +
                            MFnDependencyNode(manager.getSkinCluster()).name() +
                            " has no influence " + missing +
                            " that the layers weight; those weights are not written to it");
}

bool vdSkinLayerDataNode::releaseStaleBinding() {
    if (!manager.hasSkinCluster())
        return false;
    MObject connected;
    // A plug with no single source yields a null object, which differs from the bound skin
    // cluster. So a disconnected plug also unbinds. Unreadable connections leave the binding
    // alone.
    if (!connectedSkinCluster(thisMObject(), connected) || connected == manager.getSkinCluster())
        return false;
    manager.unbind();
    return true;
}

void vdSkinLayerDataNode::bindIgnoringFailure() {
    // Only StatusException is caught; any other exception still propagates.
    try {
        getManager();
    } catch (const StatusException&) {
        // Left unbound; binding is tried again on the next call.
    }
}

MStatus vdSkinLayerDataNode::connectedSkinCluster(const MObject& node, MObject& skinCluster) {
    MStatus status;
    const MPlug plug(node, attrSkinCluster);
    MPlugArray sources;
    // The arguments ask for incoming connections only. When reading fails, skinCluster is left
    // untouched.
    plug.connectedTo(sources, true, false, &status);
    if (status)
        skinCluster = sources.length() == 1 ? sources[0].node() : MObject();
    return status;
}

void vdSkinLayerDataNode::initManager(SkinLayerManager& manager, const MObject& node) {
    MObject skinCluster;
    MStatus status = connectedSkinCluster(node, skinCluster);
    CHECK_STATUS("could not get connections from skin cluster", status);
    // The manager stays unbound when no skin cluster is connected, when the node is not a skin
    // cluster, or when the skin cluster has anything but exactly one mesh output. Failed API calls
    // throw through CHECK_STATUS.
    if (skinCluster.isNull() || !skinCluster.hasFn(MFn::kSkinClusterFilter))
        return;

    MObjectArray outputs;
    status = MFnGeometryFilter(skinCluster).getOutputGeometry(outputs);
    CHECK_STATUS("get input geometry failed", status);
    if (outputs.length() != 1 || !outputs[0].hasFn(MFn::kMesh))
        return;

    // The target mesh is set before the skin cluster, and the mirror configuration is recomputed
    // once both are set.
    manager.setTargetMesh(outputs[0]);
    manager.setSkinCluster(skinCluster);
    manager.mirrorConfigurationChanged();
}

// ---- lookups

vdSkinLayerDataNode* vdSkinLayerDataNode::getNodeForSkinCluster(const MObject& skinCluster) {
    MStatus status;
    // The plug is found without networked lookup; a failure gives null rather than an exception.
    const MPlug message = MFnDependencyNode(skinCluster).findPlug("message", false, &status);
    if (!status)
        return nullptr;
    MPlugArray destinations;
    message.connectedTo(destinations, false, true, &status);
    if (!status)
        return nullptr;
    for (unsigned int i = 0; i < destinations.length(); ++i) {
        const MFnDependencyNode fn(destinations[i].node());
        if (fn.typeId() != NODEID)
            continue;
        // The first connected node with this type id decides the answer. dynamic_cast yields null
        // if its user node is of another class.
        return dynamic_cast<vdSkinLayerDataNode*>(fn.userNode(&status));
    }
    return nullptr;
}

MObject vdSkinLayerDataNode::findCandidateSkinCluster(const MObject& object) {
    return Utils::findSkinCluster(object);
}

MObject vdSkinLayerDataNode::findCandidateSkinCluster(const MSelectionList& selection,
                                                      unsigned int count) {
    const unsigned int available = selection.length();
    // The count is capped by the selection length, and items without a dependency node are
    // skipped.
    for (unsigned int i = 0; i < count && i < available; ++i) {
        MObject node;
        if (!selection.getDependNode(i, node))
            continue;
        const MObject skinCluster = findCandidateSkinCluster(node);
        if (!skinCluster.isNull())
            return skinCluster;
    }
    return MObject();
}

vdSkinLayerDataNode* vdSkinLayerDataNode::getNodeFromObject(const MObject& object) {
    const MObject skinCluster = findCandidateSkinCluster(object);
    if (skinCluster.isNull())
        return nullptr;
    return getNodeForSkinCluster(skinCluster);
}

// Declared with the manager; lives here because it is a lookup through the node.
SkinLayerManager* SkinLayerManager::findManager(const MObject& object) {
    vdSkinLayerDataNode* node = vdSkinLayerDataNode::getNodeFromObject(object);
    // getManager binds on the way, so the manager returned may still be unbound.
    return node == nullptr ? nullptr : node->getManager();
}
