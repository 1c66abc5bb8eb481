#pragma once

// Everything the plug-in knows about one skin cluster: the layer tree, the flattener that
// mixes it into the skin weights, the filters applied to the final weights, the mirror set-up,
// the weights clipboard, the display colour cache and the links to the host objects.
//
// The mesh vertex count is fixed once it is non-zero: every layer's rows, the stored data and
// all vertex indices depend on it.

#include "core/Flattener.h"
#include "core/FlattenerSuspendState.h"
#include "core/RetainedLayerData.h"
#include "core/SkinLayer.h"
#include "core/VardelClipboard.h"
#include "core/paintcontext/LayersDisplay.h"
#include "core/transfer/LocalMirrorConfiguration.h"
#include "core/transfer/NeighbourAssociationInfo.h"

#include <maya/MObject.h>

#include <cstdint>
#include <map>
#include <memory>

class MDagPath;
class MIntArray;
class MMatrix;

class SkinLayerManager {
public:
    using LayerMap = std::map<std::int32_t, std::unique_ptr<SkinLayer>>;

    SkinLayerManager();
    SkinLayerManager(const SkinLayerManager&) = delete;
    SkinLayerManager& operator=(const SkinLayerManager&) = delete;

    // The manager of the skin cluster deforming the object (a skin cluster, a skinned mesh or
    // its transform), through its layer data node; null when there is none.
    static SkinLayerManager* findManager(const MObject& object);

    // Layers. A created layer has no parent yet; callers attach it with setParent. A requested
    // id below the next id is ignored, so ids are never reused while the manager lives.
    SkinLayer* createLayer(std::int32_t requestedId);
    // Takes back a layer handed out by removeLayer (undo of a removal).
    void addLayer(std::unique_ptr<SkinLayer> layer);
    // Hands the layer over to the caller, or nothing for an unknown id.
    std::unique_ptr<SkinLayer> removeLayer(std::int32_t id);
    // The layer of that id in the tree (the root or one of its descendants), or null. A layer
    // detached from the tree (its addition undone, say) is not found until it is back: whatever
    // a command did to it would be done to a layer the user cannot see or save.
    SkinLayer* getLayerByID(std::int32_t id) const;
    // The root or one of its descendants.
    bool isInTree(const SkinLayer& layer) const;
    // Every layer the manager owns, the root included, in id order; detached layers too.
    const LayerMap& getLayers() const { return layers; }
    // Whether the tree holds a layer besides the root.
    bool hasLayers() const { return !rootLayer->getChildren().empty(); }
    SkinLayer* getRootLayer() const { return rootLayer; }
    std::int32_t getNextLayerId() const { return nextLayerId; }

    // The layer that painting and commands address by default; never the root.
    SkinLayer* getCurrentLayer() const { return currentLayer; }
    void setCurrentLayer(SkinLayer* layer);
    void findDefaultCurrentLayer();

    // Mesh and host links.
    unsigned int getMeshVertCount() const { return meshVertCount; }
    void setMeshVertCount(unsigned int count);
    void setInputMesh(const MObject& mesh);
    void setTargetMesh(const MObject& mesh) { targetMesh = mesh; }
    void setSkinCluster(const MObject& skinCluster);
    // Forgets the skin cluster and its meshes (the layers and the vertex count stay), so the
    // manager can be bound to another skin cluster of the same vertex count.
    void unbind();
    bool hasSkinCluster() const { return !skinCluster.isNull(); }
    const MObject& getSkinCluster() const { return skinCluster; }
    const MObject& getInputMesh() const { return inputMesh; }
    const MObject& getTargetMesh() const { return targetMesh; }
    MStatus getOutputMeshPath(MDagPath& path) const;
    MStatus getOutputMeshTransform(MMatrix& matrix) const;
    bool isDqBlendMode() const;

    // Filters of the written weights. Changing one re-filters and re-writes every vertex when
    // the enclosing update scope closes.
    unsigned int getInfluenceLimitPerVert() const { return influenceLimitPerVert; }
    void setInfluenceLimitPerVert(unsigned int limit);
    float getPruneWeightsFilterThreshold() const { return pruneWeightsFilterThreshold; }
    void setPruneWeightsFilterThreshold(float threshold);

    // Mirror.
    Transfer::LocalMirrorConfiguration& getMirrorConfiguration() { return mirrorConfiguration; }
    const std::map<std::int32_t, std::int32_t>& getMirrorInfluenceAssociations() const {
        return mirrorInfluenceAssociations;
    }
    // Consecutive pairs (a, b) become a -> b; an odd last element is ignored.
    void setMirrorInfluenceAssociations(const MIntArray& pairs);
    // Lets every layer with a mirror effect recompute it.
    void mirrorConfigurationChanged();

    // Stored layer data that could not be loaded, written back by saves while the tree holds
    // no layer; the first layer attached to an empty tree warns, once, that it will replace it.
    RetainedLayerData& getRetainedData() { return retainedData; }
    const RetainedLayerData& getRetainedData() const { return retainedData; }
    void firstLayerAttached();

    // Owned collaborators.
    Flattener& getFlattener() { return flattener; }
    FlattenerSuspendState& getSuspendState() { return suspendState; }
    LayersDisplay& getDisplay() { return display; }
    VardelClipboard::Clipboard& getClipboard() { return clipboard; }
    NeighbourAssociationInfo& getNeighbourTable() { return neighbourTable; }

private:
    std::int32_t nextLayerId = 0;
    LayerMap layers;
    unsigned int meshVertCount = 0;
    unsigned int influenceLimitPerVert = 0;
    float pruneWeightsFilterThreshold = 0.0f;
    VardelClipboard::Clipboard clipboard;
    SkinLayer* rootLayer = nullptr;
    Flattener flattener;
    FlattenerSuspendState suspendState;
    LayersDisplay display;
    Transfer::LocalMirrorConfiguration mirrorConfiguration;
    std::map<std::int32_t, std::int32_t> mirrorInfluenceAssociations;
    NeighbourAssociationInfo neighbourTable;
    SkinLayer* currentLayer = nullptr;
    RetainedLayerData retainedData;
    MObject targetMesh;
    MObject inputMesh;
    MObject skinCluster;
};
