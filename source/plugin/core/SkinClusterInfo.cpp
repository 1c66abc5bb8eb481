/*
 * Reads and writes a skin cluster node for a layer manager. The attribute objects for the weight
 * list and its weights are looked up once and shared by all instances; each instance binds plugs
 * for bind pre-matrices, world matrices and weights. Influences are listed from the matrix array
 * with their connected node, label and two pivots, and are cached on first lookup. Weights are
 * read into a layer's influence map and blend weights. They are written back either element by
 * element through plugs, or in chunks through the skin cluster function set; blend weights have
 * their own writer.
 */
#include "core/SkinClusterInfo.h"

#include "core/MayaCompatibility.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/SkinLayerWeightList.h"
#include "core/vertexrange.h"

#include <maya/MFnMatrixData.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlugArray.h>

#include <algorithm>
#include <set>
#include <vector>

// Shared by every instance and found from the first skin cluster seen; attribute objects belong to
// the node type, so they serve any skin cluster.
MObject SkinClusterInfo::attrWeightList;
MObject SkinClusterInfo::attrWeights;

namespace {

// Joint label "type" whose text is the joint's "otherType".
constexpr int LABEL_TYPE_OTHER = 18;

// Looked up on the first single-vertex blend weight write and reused afterwards.
MObject attrDqWeights;

// Logical indices of the existing elements of an array plug, ascending.
std::vector<unsigned int> existingIndices(const MPlug& array) {
    MIntArray found;
    // Only existing elements are listed, so sparse logical indices 0, 3 and 7 give three entries,
    // not eight.
    array.getExistingArrayAttributeIndices(found);
    return std::vector<unsigned int>(found.begin(), found.end());
}

} // namespace

void SkinClusterInfo::discoverSkinClusterAttributes(const MObject& skinCluster) {
    // Once both are found, every later call returns at once.
    if (!attrWeightList.isNull() && !attrWeights.isNull())
        return;
    const MFnDependencyNode node(skinCluster);
    attrWeightList = node.attribute("weightList");
    attrWeights = node.attribute("weights");
}

SkinClusterInfo::SkinClusterInfo(const MObject& skinCluster)
    : fnNode(skinCluster), fnSkin(skinCluster) {
    discoverSkinClusterAttributes(skinCluster);
    // The matrix arrays are found by name, the weight plugs by the shared attribute objects that
    // the plug writer also uses.
    plugBindPreMatrix = MayaCompatibility::findPlug(fnNode, "bindPreMatrix");
    plugMatrix = MayaCompatibility::findPlug(fnNode, "matrix");
    plugWeightList = MayaCompatibility::findPlug(fnNode, attrWeightList);
    plugWeights = MayaCompatibility::findPlug(fnNode, attrWeights);
}

// ---- influences

MMatrix SkinClusterInfo::matrixElement(const MPlug& arrayPlug, unsigned int logical) const {
    const MObject data = arrayPlug.elementByLogicalIndex(logical).asMObject();
    MStatus status;
    const MFnMatrixData matrix(data, &status);
    // An element holding no matrix data yields the identity matrix.
    return status ? matrix.matrix() : MMatrix();
}

MPoint SkinClusterInfo::getInfluencePreBindPivot(unsigned int logical) const {
    // The origin taken through the inverse bind pre-matrix is the influence's position at bind
    // time. A bind pre-matrix translating by (-2, 0, 0) gives a pivot of (2, 0, 0).
    return MPoint(0.0, 0.0, 0.0, 1.0) * matrixElement(plugBindPreMatrix, logical).inverse();
}

MPoint SkinClusterInfo::getInfluenceCurrentPivot(unsigned int logical) const {
    // The origin taken through the current world matrix is where the influence is now.
    return MPoint(0.0, 0.0, 0.0, 1.0) * matrixElement(plugMatrix, logical);
}

void SkinClusterInfo::readLabel(const MObject& node, Influence& influence) const {
    const MFnDependencyNode joint(node);
    int side = 0;
    // Each failed read ends the method, keeping what was set so far.
    if (!MayaCompatibility::getValue(MayaCompatibility::findPlug(joint, "side"), side))
        return;
    // Only sides 1 and 2 are kept; any other value becomes 0.
    influence.labelSide = side == 1 || side == 2 ? side : 0;
    int type = 0;
    if (!MayaCompatibility::getValue(MayaCompatibility::findPlug(joint, "type"), type))
        return;
    if (type == LABEL_TYPE_OTHER &&
        !MayaCompatibility::getValue(MayaCompatibility::findPlug(joint, "otherType"),
                                     influence.labelText))
        return;
    // A label with no text but a positive type gets a generated name: type 5 gives "type5".
    if (influence.labelText.length() == 0 && type > 0)
        influence.labelText = MString("type") + type;
}

MStatus SkinClusterInfo::listInfluences(std::vector<Influence>& out) const {
    out.clear();
    MStatus status;
    // The walk follows existing elements in physical order, but each record keeps its logical
    // index for later lookups.
    const unsigned int count = plugMatrix.numElements(&status);
    if (!status)
        return status;
    out.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        const MPlug element = plugMatrix.elementByPhysicalIndex(i);
        Influence influence;
        influence.logicalIndex = element.logicalIndex();
        MPlugArray sources;
        element.connectedTo(sources, true, false);
        // An element with no incoming connection is still listed, named "disconnected", with
        // pivots from its matrices.
        if (sources.length() == 0) {
            influence.name = "disconnected";
        } else {
            const MObject node = sources[0].node();
            // DAG nodes get a path and other nodes only a name; the label is read in both cases.
            if (node.hasFn(MFn::kDagNode))
                MDagPath::getAPathTo(node, influence.path);
            else
                influence.name = MFnDependencyNode(node).name();
            readLabel(node, influence);
        }
        influence.pivot = getInfluencePreBindPivot(influence.logicalIndex);
        influence.currentPivot = getInfluenceCurrentPivot(influence.logicalIndex);
        out.push_back(influence);
    }
    return MS::kSuccess;
}

void SkinClusterInfo::ensureInfluencesCached() {
    // Listed once per instance; later calls reuse the same records.
    if (influencesCached)
        return;
    listInfluences(influences);
    influencesCached = true;
}

const SkinClusterInfo::Influence* SkinClusterInfo::getInfluenceByLogicalId(unsigned int logical) {
    // A linear search over the cache; the returned pointer lives as long as the cache vector.
    ensureInfluencesCached();
    for (const Influence& influence : influences) {
        if (influence.logicalIndex == logical)
            return &influence;
    }
    return nullptr;
}

void SkinClusterInfo::updateCurrentPivots(std::vector<Influence>& records) const {
    for (Influence& record : records)
        record.currentPivot = getInfluenceCurrentPivot(record.logicalIndex);
}

void SkinClusterInfo::enumerateInfluenceChildren(unsigned int logical,
                                                 std::vector<unsigned int>& out) {
    out.clear();
    const Influence* parent = getInfluenceByLogicalId(logical);
    if (parent == nullptr || !parent->path.isValid())
        return;
    for (const Influence& influence : influences) {
        if (!influence.path.isValid())
            continue;
        MDagPath above = influence.path;
        // Popping one level gives the direct parent, so only direct children count. For |root|arm,
        // |root|arm|hand qualifies but |root|arm|hand|finger does not.
        if (above.pop() && above == parent->path)
            out.push_back(influence.logicalIndex);
    }
}

// ---- reading

void SkinClusterInfo::readInfluenceWeights(SkinLayer& layer) const {
    InfluenceWeightsMap& weights = layer.influenceWeightList;
    // The map must already be sized for the mesh; its vertex count bounds the rows that are read.
    const unsigned int vertexCount = weights.getNumVerts();
    const std::vector<unsigned int> influenceIndices = existingIndices(plugMatrix);
    // One mapping per existing matrix element, so weights land only on influences the skin cluster
    // lists.
    weights.reserveInfluenceMappingMemory(static_cast<unsigned int>(influenceIndices.size()),
                                          false);
    for (const unsigned int logical : influenceIndices)
        weights.addInfluenceMapping(logical);

    // Rows and their elements are listed once each and then reached by logical index, so the
    // read stays linear in the number of weights.
    std::set<unsigned int> unknownInfluences;
    for (const unsigned int vertex : existingIndices(plugWeightList)) {
        // Rows past the mesh's vertex count are skipped with one warning per row.
        if (vertex >= vertexCount) {
            MString warning;
            warning.format("Vardel: weight values were found for vertex ^1s but mesh only has "
                           "^2s vertices",
                           MString() + vertex, MString() + vertexCount);
            MGlobal::displayWarning(warning);
            continue;
        }
        const MPlug values = plugWeightList.elementByLogicalIndex(vertex).child(attrWeights);
        for (const unsigned int logical : existingIndices(values)) {
            float* weight = weights.getLogicalInfluence(logical, vertex);
            if (weight == nullptr)
                unknownInfluences.insert(logical);
            else
                *weight = values.elementByLogicalIndex(logical).asFloat();
        }
    }
    for (const unsigned int logical : unknownInfluences) {
        MString warning;
        warning.format("Vardel: weight values were found for invalid influence index ^1s",
                       MString() + logical);
        MGlobal::displayWarning(warning);
    }
}

void SkinClusterInfo::readBlendWeights(SkinLayer& layer) const {
    const MPlug blendWeights = MayaCompatibility::findPlug(fnNode, "blendWeights");
    const std::vector<unsigned int> vertices = existingIndices(blendWeights);
    // Without any blendWeights element, the layer's blend weights are left as they were.
    if (vertices.empty())
        return;
    const unsigned int vertexCount = layer.getManager().getMeshVertCount();
    // Sized to the manager's vertex count and filled with zeros, so vertices without an element
    // read 0; elements past that count are dropped.
    layer.dqWeights.resize(vertexCount, 0.0f);
    for (const unsigned int vertex : vertices) {
        if (vertex < vertexCount)
            layer.dqWeights.setWeight(vertex, blendWeights.elementByLogicalIndex(vertex).asFloat());
    }
}

void SkinClusterInfo::readSkinClusterWeights(SkinLayer& layer) const {
    readInfluenceWeights(layer);
    readBlendWeights(layer);
}

// ---- writing

void SkinClusterInfo::writeWeightsToSkinCluster(bool viaPlugs,
                                                const std::unordered_set<unsigned int>& influences,
                                                MDoubleArray& buffer, SkinLayerManager& manager,
                                                const VertexRange& range,
                                                const InfluenceWeightsMap& weights) {
    // Nothing is written when the manager has no skin cluster.
    if (!manager.hasSkinCluster())
        return;
    if (viaPlugs)
        writeWeightsViaPlugs(influences, manager, range, weights);
    else
        writeWeightsViaSkinFn(influences, buffer, manager, range, weights);
}

void SkinClusterInfo::writeWeightsViaPlugs(const std::unordered_set<unsigned int>& influences,
                                           SkinLayerManager& manager, const VertexRange& range,
                                           const InfluenceWeightsMap& weights) {
    discoverSkinClusterAttributes(manager.getSkinCluster());
    const MFnDependencyNode skinCluster(manager.getSkinCluster());
    MPlug weightsPlug = MayaCompatibility::findPlug(skinCluster, attrWeights);
    range.forEachSorted([&](unsigned int vertex) {
        // Retargets the plug to this vertex's row; a vertex whose row cannot be selected is
        // skipped.
        if (!weightsPlug.selectAncestorLogicalIndex(vertex, attrWeightList))
            return;
        MPlug element;
        bool first = true;
        for (const unsigned int logical : influences) {
            // The first influence picks its element directly; each later one retargets that plug
            // within the same row.
            if (first)
                element = weightsPlug.elementByLogicalIndex(logical);
            else if (!element.selectAncestorLogicalIndex(logical, attrWeights))
                return;
            first = false;
            const float* weight = weights.getLogicalInfluence(logical, vertex);
            // An influence missing from the map is written as 0; a failed write skips the rest of
            // that vertex.
            if (!element.setFloat(weight != nullptr ? *weight : 0.0f))
                return;
        }
    });
}

void SkinClusterInfo::forEachWriteChunk(unsigned int rangeSize,
                                        const std::function<void(unsigned int, unsigned int)>& f) {
    // With a chunk size of C and a range of 2C + 5 vertices, f gets (0, C), (C, C) and (2C, 5).
    for (unsigned int first = 0; first < rangeSize; first += WRITE_CHUNK_SIZE)
        f(first, std::min(WRITE_CHUNK_SIZE, rangeSize - first));
}

void SkinClusterInfo::writeWeightsViaSkinFn(const std::unordered_set<unsigned int>& influences,
                                            MDoubleArray& buffer, SkinLayerManager& manager,
                                            const VertexRange& range,
                                            const InfluenceWeightsMap& weights) {
    const MFnDependencyNode skinNode(manager.getSkinCluster());
    // Logical to physical: the position among the existing "matrix" elements (ascending), found
    // by search, so that far logical indices cost nothing.
    const std::vector<unsigned int> existing =
        existingIndices(MayaCompatibility::findPlug(skinNode, "matrix"));
    MIntArray influenceIndices;
    // The map's column of each written influence, looked up once instead of once per vertex.
    std::vector<unsigned int> columns;
    for (const unsigned int logical : influences) {
        // The physical index comes from a binary search in the ascending list. With elements 0, 3
        // and 7, logical 7 becomes 2; a logical index without an element is not written.
        const auto found = std::lower_bound(existing.begin(), existing.end(), logical);
        if (found == existing.end() || *found != logical)
            continue;
        influenceIndices.append(static_cast<int>(found - existing.begin()));
        // An uninitialized map, or an influence the map lacks, gets the undefined column, and its
        // values are written as 0.
        columns.push_back(weights.isInitialized()
                              ? weights.getPhysicalIndexIfExists(logical)
                              : InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE);
    }
    const unsigned int influenceCount = influenceIndices.length();
    if (influenceCount == 0 || range.empty())
        return;

    const unsigned int chunkSize = std::min(WRITE_CHUNK_SIZE, range.size());
    const unsigned int needed = chunkSize * influenceCount;
    // The caller's buffer is kept across calls and resized only when it is too small or over twice
    // the need. With 300 needed, a length of 500 is kept and 700 is cut to 300.
    if (buffer.length() < needed || buffer.length() > 2 * needed)
        buffer.setLength(needed);

    MDagPath meshPath;
    manager.getOutputMeshPath(meshPath);
    MFnSkinCluster skinFn(manager.getSkinCluster());
    forEachWriteChunk(range.size(), [&](unsigned int first, unsigned int count) {
        MFnSingleIndexedComponent componentFn;
        const MObject component = componentFn.create(MFn::kMeshVertComponent);
        MIntArray vertices(count, 0);
        // The last chunk may be shorter, so the length is set for each chunk.
        buffer.setLength(count * influenceCount);
        double* values = buffer.begin();
        unsigned int j = 0;
        range.forEachSubrange(first, count, [&](unsigned int vertex) {
            vertices[j] = static_cast<int>(vertex);
            // Values are laid out vertex by vertex, one row of influenceCount doubles per vertex,
            // in influenceIndices order, as setWeights reads them.
            double* row = values + static_cast<std::size_t>(j) * influenceCount;
            for (unsigned int i = 0; i < influenceCount; ++i)
                row[i] = columns[i] == InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE
                             ? 0.0
                             : *weights.getVertWeights(vertex, columns[i]);
            ++j;
        });
        componentFn.addElements(vertices);
        // The false writes the values as given, without normalizing them.
        skinFn.setWeights(meshPath, component, influenceIndices, buffer, false);
    });
}

void SkinClusterInfo::writeDqWeightsToSkinCluster(SkinLayerManager& manager,
                                                  const VertexRange& range,
                                                  const SkinLayerWeightList& list) {
    // Nothing is written for an uninitialized list or when there is no skin cluster.
    if (!list.isInitialized() || !manager.hasSkinCluster())
        return;
    if (range.size() < 2) {
        // Single vertices come from the brush; the plug keeps the value as it is.
        if (attrDqWeights.isNull())
            attrDqWeights = MFnDependencyNode(manager.getSkinCluster()).attribute("blendWeights");
        const MPlug blendWeights(manager.getSkinCluster(), attrDqWeights);
        range.forEach([&](unsigned int vertex) {
            blendWeights.elementByLogicalIndex(vertex).setDouble(list.getWeight(vertex));
        });
        return;
    }
    MDoubleArray values;
    MIntArray vertices;
    values.setLength(range.size());
    vertices.setLength(range.size());
    unsigned int j = 0;
    range.forEach([&](unsigned int vertex) {
        // Clamped to [0, 1]: 1.2 is written as 1 and -0.1 as 0.
        values[j] = std::min(1.0, std::max(0.0, static_cast<double>(list.getWeight(vertex))));
        vertices[j] = static_cast<int>(vertex);
        ++j;
    });
    MFnSingleIndexedComponent componentFn;
    const MObject component = componentFn.create(MFn::kMeshVertComponent);
    componentFn.addElements(vertices);
    MDagPath meshPath;
    manager.getOutputMeshPath(meshPath);
    // The whole range is written in one call, through a vertex component of the output mesh.
    MFnSkinCluster(manager.getSkinCluster()).setBlendWeights(meshPath, component, values);
}
