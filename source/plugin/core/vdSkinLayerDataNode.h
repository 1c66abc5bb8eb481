#pragma once

// The dependency node that gives a skin cluster its layers: it owns the skin cluster's layer
// manager for its whole life, is connected from the skin cluster's "message", and stores the
// layer tree in the scene through its internal "layerData" attribute.
//
// Commands reach a manager from whatever the user named or selected through this node
// (getNodeFromObject, SkinLayerManager::findManager).

#include "core/SkinLayerData.h"
#include "core/SkinLayerManager.h"

#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <memory>

class MDataBlock;
class MDataHandle;
class MPlug;
class MSelectionList;

class vdSkinLayerDataNode : public MPxNode {
public:
    static constexpr const char* NODENAME = "vrdl2SkinLayerData";
    static const MTypeId NODEID;

    static MObject attrData;
    static MObject attrInfluenceMappingOptions;
    static MObject attrSkinCluster;

    static void* creator();
    static MStatus initialize();

    void postConstructor() override;
    MStatus compute(const MPlug& plug, MDataBlock& data) override;
    bool getInternalValue(const MPlug& plug, MDataHandle& handle) override;
    bool setInternalValue(const MPlug& plug, const MDataHandle& handle) override;
    // A bound manager follows its "skinCluster" connection at once: re-wired to another skin
    // cluster, the layers show there without waiting for the next command.
    MStatus connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc) override;
    MStatus connectionBroken(const MPlug& plug, const MPlug& otherPlug, bool asSrc) override;

    // The manager, bound to the connected skin cluster when it can be; a manager that cannot
    // be bound yet is returned unbound and binding is tried again on the next call. Stored
    // data that waited for the binding is applied once the manager is bound.
    //
    // The binding follows the connection: when the "skinCluster" plug is connected from
    // another skin cluster, the manager leaves the old one and binds to the new one (a mesh of
    // another vertex count is refused with a StatusException, leaving it unbound), and the
    // layers are mixed into the new skin cluster at once.
    SkinLayerManager* getManager();
    // Stored data set while the manager could not be bound, not yet applied.
    bool hasDeferredData() const { return deferred != nullptr; }
    // Stored data this node refused on loading, kept for the next save.
    const RetainedLayerData& getRetainedData() const { return manager.getRetainedData(); }

    static void initManager(SkinLayerManager& manager, const MObject& node);
    // The node connected to the "skinCluster" plug (null for none, or several); a failure when
    // the connections cannot be read.
    static MStatus connectedSkinCluster(const MObject& node, MObject& skinCluster);

    // The first layer data node connected from the skin cluster's "message", or null.
    static vdSkinLayerDataNode* getNodeForSkinCluster(const MObject& skinCluster);
    // The skin cluster deforming the object, or null.
    static MObject findCandidateSkinCluster(const MObject& object);
    // The first skin cluster found among the first count items of the selection, or null.
    static MObject findCandidateSkinCluster(const MSelectionList& selection, unsigned int count);
    static vdSkinLayerDataNode* getNodeFromObject(const MObject& object);

private:
    void bindIgnoringFailure();
    // Unbinds the manager when its skin cluster is no longer the connected one; true then.
    bool releaseStaleBinding();
    // Influences the layers weight that a newly bound skin cluster lacks get no weight there.
    void warnAboutMissingInfluences() const;

    SkinLayerManager manager;
    // The manager left its skin cluster for another connection: the next binding writes the
    // whole stack into the new one.
    bool rewriteOnBinding = false;
    // While a scene loads, values are set before connections are made: stored layers wait
    // here for the skin cluster, since only a bound manager can tell whether they fit its mesh.
    std::unique_ptr<SkinLayerData> deferred;
};
