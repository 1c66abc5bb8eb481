/*
 * Keeps one skin cluster's layer state. Layers live in an id-keyed map that the manager owns, and
 * the tree is reached through the root layer the constructor creates, so a layer can be owned but
 * detached. Binding runs through setSkinCluster, which reads the input mesh and fixes the vertex
 * count before the flattener picks its write mode. Changes that reach many layers or every vertex
 * run inside a FlushUpdates scope or mark the whole root with the flattener. A change of the
 * current layer marks the whole display.
 */
#include "core/SkinLayerManager.h"

#include "core/FlushUpdates.h"
#include "core/assertions.h"
#include "core/statusChecks.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>

#include <utility>

SkinLayerManager::SkinLayerManager()
    : flattener(*this), suspendState(*this), mirrorConfiguration(*this) {
    // The root takes id 0 here, so later layers start at 1.
    rootLayer = createLayer(0);
    rootLayer->setName("<root>");
}

// ---- layers

SkinLayer* SkinLayerManager::createLayer(std::int32_t requestedId) {
    // A requested id raises the counter but never lowers it. With nextLayerId 3, a request for 7
    // gives id 7 and leaves 8; a request for 2 gives id 3 and leaves 4.
    if (nextLayerId < requestedId)
        nextLayerId = requestedId;
    auto layer = std::make_unique<SkinLayer>(nextLayerId++, *this);
    // A new layer gets the manager's current count, so its rows match the layers already present.
    layer->setMeshVertCount(meshVertCount);
    SkinLayer* created = layer.get();
    addLayer(std::move(layer));
    return created;
}

void SkinLayerManager::addLayer(std::unique_ptr<SkinLayer> layer) {
    VRDL2_ASSERT(layer != nullptr);
    const std::int32_t id = layer->getId();
    // The key is the layer's own id, so a layer given back after removeLayer returns to the slot
    // it was taken from.
    layers[id] = std::move(layer);
}

std::unique_ptr<SkinLayer> SkinLayerManager::removeLayer(std::int32_t id) {
    const auto found = layers.find(id);
    if (found == layers.end())
        return nullptr;
    std::unique_ptr<SkinLayer> layer = std::move(found->second);
    layers.erase(found);
    // A removed layer cannot stay current: it has left the map, and painting would address it.
    if (currentLayer == layer.get()) {
        currentLayer = nullptr;
        display.markAll();
    }
    return layer;
}

SkinLayer* SkinLayerManager::getLayerByID(std::int32_t id) const {
    const auto found = layers.find(id);
    // Owned but detached layers are filtered out here, not by the map.
    if (found == layers.end() || !isInTree(*found->second))
        return nullptr;
    return found->second.get();
}

bool SkinLayerManager::isInTree(const SkinLayer& layer) const {
    return &layer == rootLayer || layer.hasParent(rootLayer);
}

void SkinLayerManager::setCurrentLayer(SkinLayer* layer) {
    FlushUpdates scope(*this);
    // The root is never current: asking for it means "no layer".
    if (layer == rootLayer)
        layer = nullptr;
    // Only the root's descendants may become current; null is allowed.
    VRDL2_ASSERT(layer == NULL || layer->hasParent(rootLayer));
    currentLayer = layer;
    display.markAll();
}

void SkinLayerManager::findDefaultCurrentLayer() {
    // This only fills an empty slot: a current layer that is already set is kept, and a tree
    // without children leaves it null.
    if (currentLayer == nullptr && !rootLayer->getChildren().empty()) {
        currentLayer = rootLayer->getChildren().front();
        display.markAll();
    }
}

void SkinLayerManager::firstLayerAttached() {
    // The warning shows once per held record, and only while there is retained data to replace.
    if (!retainedData.held || retainedData.warned)
        return;
    retainedData.warned = true;
    MGlobal::displayWarning("Vardel: the skin layers stored in the scene could not be loaded; "
                            "saving while this stack holds layers replaces them");
}

// ---- mesh and host links

void SkinLayerManager::setMeshVertCount(unsigned int count) {
    // A count can be set once from zero; any later call must repeat it, because every layer's rows
    // are sized by it.
    VRDL2_ASSERT(meshVertCount == 0 || meshVertCount == count);
    meshVertCount = count;
    // Detached layers are resized too, so undoing their removal gives back rows of the right
    // length.
    for (auto& entry : layers)
        entry.second->setMeshVertCount(count);
}

void SkinLayerManager::setInputMesh(const MObject& mesh) {
    inputMesh = mesh;
    MStatus status;
    const MFnMesh meshFn(mesh, &status);
    CHECK_STATUS("could not read mesh for SkinLayerManager::setInputMesh", status);
    const int count = meshFn.numVertices(&status);
    CHECK_STATUS("could not read mesh for SkinLayerManager::setInputMesh", status);
    // Stored layer data made for another vertex count cannot be applied to this mesh: every row
    // and index would be off. The count stays; the caller decides whether to stay bound.
    if (meshVertCount != 0 && meshVertCount != static_cast<unsigned int>(count)) {
        MString message;
        message.format("Vardel: the layer data was made for a mesh of ^1s vertices, but the mesh "
                       "has ^2s vertices",
                       MString() + meshVertCount, MString() + count);
        throwStatusException(message, MS::kInvalidParameter);
    }
    setMeshVertCount(static_cast<unsigned int>(count));
    // Rebuilt from the new mesh each time it is set.
    neighbourTable.initialize(mesh);
}

void SkinLayerManager::setSkinCluster(const MObject& skinCluster) {
    this->skinCluster = skinCluster;
    MObjectArray inputs;
    MFnGeometryFilter(skinCluster).getInputGeometry(inputs);
    try {
        // Only the first input geometry is read. A skin cluster without inputs passes a null
        // object, which MFnMesh refuses.
        setInputMesh(inputs.length() > 0 ? inputs[0] : MObject());
    } catch (const StatusException&) {
        // A manager that cannot describe the mesh must not write into its skin cluster.
        this->skinCluster = MObject();
        throw;
    }
    // Runs only once the mesh has been accepted.
    flattener.detectWriteMode();
}

void SkinLayerManager::unbind() {
    skinCluster = MObject();
    inputMesh = MObject();
    targetMesh = MObject();
    // Built from the old mesh's positions.
    mirrorConfiguration.vertexMapping.dropCache();
}

MStatus SkinLayerManager::getOutputMeshPath(MDagPath& path) const {
    MStatus status;
    // This fails while no target mesh is set, for example after unbind.
    MFnDagNode mesh(targetMesh, &status);
    if (!status)
        return status;
    return mesh.getPath(path);
}

MStatus SkinLayerManager::getOutputMeshTransform(MMatrix& matrix) const {
    MDagPath path;
    MStatus status = getOutputMeshPath(path);
    if (!status)
        return status;
    matrix = path.inclusiveMatrix(&status);
    return status;
}

bool SkinLayerManager::isDqBlendMode() const {
    if (!hasSkinCluster())
        return false;
    // 2 = weight-blended: classic linear and dual-quaternion skinning mixed per vertex by the
    // blend weights.
    constexpr int WEIGHT_BLENDED = 2;
    MStatus status;
    const MPlug method = MFnDependencyNode(skinCluster).findPlug("skinningMethod", &status);
    if (!status)
        return false;
    // asInt is called before status is read, so a failed read counts as not blended.
    return method.asInt(&status) == WEIGHT_BLENDED && status;
}

// ---- settings

void SkinLayerManager::setInfluenceLimitPerVert(unsigned int limit) {
    influenceLimitPerVert = limit;
    // Marking the whole root marks every vertex, since the filter applies to the final mixed
    // weights.
    flattener.wholeLayerChanged(*rootLayer, VertexRange::CHANGE_WEIGHTS);
}

void SkinLayerManager::setPruneWeightsFilterThreshold(float threshold) {
    pruneWeightsFilterThreshold = threshold;
    flattener.wholeLayerChanged(*rootLayer, VertexRange::CHANGE_WEIGHTS);
}

// ---- mirror

void SkinLayerManager::setMirrorInfluenceAssociations(const MIntArray& pairs) {
    mirrorInfluenceAssociations.clear();
    // Later pairs overwrite earlier ones with the same key. For example, [1, 2, 3, 4, 1, 5] gives
    // 1 -> 5 and 3 -> 4.
    for (unsigned int i = 0; i + 1 < pairs.length(); i += 2)
        mirrorInfluenceAssociations[pairs[i]] = pairs[i + 1];
}

void SkinLayerManager::mirrorConfigurationChanged() {
    // Every layer that re-mirrors reports a change; they are mixed together, once.
    FlushUpdates scope(*this);
    for (auto& entry : layers)
        entry.second->getEffects().otherInputsToMirrorChanged();
}
