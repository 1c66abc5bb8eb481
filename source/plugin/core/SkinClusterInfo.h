#pragma once

// Everything the plug-in reads from or writes to the host's skin cluster node goes through
// here: its influences with their pivots and labels, the reading of the current skin weights
// into a layer, and the writing of mixed weights back. The rest of the plug-in sees logical
// influence indices, vertex indices and float weights only.

#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnSkinCluster.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include <functional>
#include <unordered_set>
#include <vector>

class InfluenceWeightsMap;
class SkinLayer;
class SkinLayerManager;
class SkinLayerWeightList;
class VertexRange;

class SkinClusterInfo {
public:
    struct Influence {
        // Where the influence was at bind time (translation of its inverse bind matrix).
        MVector pivot;
        // Where it is now (translation of its "matrix" element).
        MVector currentPivot;
        unsigned int logicalIndex = 0;
        // Valid for DAG influences only.
        MDagPath path;
        // Node name of a non-DAG influence; "disconnected" when nothing drives the element.
        MString name;
        // 1 or 2 for a joint labelled as one side or the other, else 0.
        int labelSide = 0;
        MString labelText;
    };

    // Vertices per host call of the function-set write: large enough to amortize the call,
    // small enough to keep the value buffer modest on meshes of millions of vertices.
    static constexpr unsigned int WRITE_CHUNK_SIZE = 524288;

    explicit SkinClusterInfo(const MObject& skinCluster);

    // One record per "matrix" element, in physical order.
    MStatus listInfluences(std::vector<Influence>& out) const;
    void ensureInfluencesCached();
    const Influence* getInfluenceByLogicalId(unsigned int logical);
    MPoint getInfluencePreBindPivot(unsigned int logical) const;
    MPoint getInfluenceCurrentPivot(unsigned int logical) const;
    void updateCurrentPivots(std::vector<Influence>& records) const;
    // The influences whose DAG parent is this influence, in list order.
    void enumerateInfluenceChildren(unsigned int logical, std::vector<unsigned int>& out);

    // Replaces the layer's weights (and blend weights, when the skin cluster has any) with the
    // skin cluster's. Data for vertices beyond the mesh and for influences missing from
    // "matrix" is dropped with a warning.
    void readSkinClusterWeights(SkinLayer& layer) const;

    // Writes the root weights of the range's vertices for every influence of the set (0 where
    // the weights do not hold it). Does nothing when the manager has no skin cluster. Failures
    // are not reported: the next full write repairs them.
    static void writeWeightsToSkinCluster(bool viaPlugs,
                                          const std::unordered_set<unsigned int>& influences,
                                          MDoubleArray& buffer, SkinLayerManager& manager,
                                          const VertexRange& range,
                                          const InfluenceWeightsMap& weights);
    // One "weights" element per value: reaches every influence, even those the function set
    // cannot address (influences without a DAG path).
    static void writeWeightsViaPlugs(const std::unordered_set<unsigned int>& influences,
                                     SkinLayerManager& manager, const VertexRange& range,
                                     const InfluenceWeightsMap& weights);
    // Up to WRITE_CHUNK_SIZE vertices per host call, from one reused buffer.
    static void writeWeightsViaSkinFn(const std::unordered_set<unsigned int>& influences,
                                      MDoubleArray& buffer, SkinLayerManager& manager,
                                      const VertexRange& range, const InfluenceWeightsMap& weights);
    // Dual-quaternion blend weights of the range's vertices; nothing for an uninitialized list.
    // A single vertex is written as it is; larger writes are clamped to [0, 1].
    static void writeDqWeightsToSkinCluster(SkinLayerManager& manager, const VertexRange& range,
                                            const SkinLayerWeightList& list);
    // Calls f(first position, count) for each chunk of the function-set write of a range of
    // rangeSize vertices.
    static void forEachWriteChunk(unsigned int rangeSize,
                                  const std::function<void(unsigned int, unsigned int)>& f);

    // Attribute objects are the same on every skin cluster: they are looked up once, from the
    // first skin cluster seen.
    static void discoverSkinClusterAttributes(const MObject& skinCluster);
    static MObject attrWeightList;
    static MObject attrWeights;

private:
    void readInfluenceWeights(SkinLayer& layer) const;
    void readBlendWeights(SkinLayer& layer) const;
    void readLabel(const MObject& node, Influence& influence) const;
    MMatrix matrixElement(const MPlug& arrayPlug, unsigned int logical) const;

    MFnDependencyNode fnNode;
    MFnSkinCluster fnSkin;
    MPlug plugBindPreMatrix;
    MPlug plugMatrix;
    MPlug plugWeightList;
    MPlug plugWeights;
    std::vector<Influence> influences;
    bool influencesCached = false;
};
