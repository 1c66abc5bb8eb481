#pragma once

// Everything the plug-in reads from or writes to the host's skin cluster node goes through
// here; the rest of the plug-in sees logical influence indices, vertex indices and float
// weights only.

#include <maya/MDoubleArray.h>
#include <maya/MObject.h>

#include <unordered_set>

class InfluenceWeightsMap;
class SkinLayerManager;
class SkinLayerWeightList;
class VertexRange;

class SkinClusterInfo {
public:
    // Writes the root weights of the range's vertices for every influence of the set (0 where
    // the root does not hold it). Does nothing when the manager has no skin cluster. Failures
    // are not reported: the next full write repairs them.
    static void writeWeightsToSkinCluster(bool viaPlugs,
                                          const std::unordered_set<unsigned int>& influences,
                                          MDoubleArray& buffer, SkinLayerManager& manager,
                                          const VertexRange& range,
                                          const InfluenceWeightsMap& weights);
    // One "weights" element per value: works for every influence, even those the function set
    // cannot address (influences without a DAG path).
    static void writeWeightsViaPlugs(const std::unordered_set<unsigned int>& influences,
                                     SkinLayerManager& manager, const VertexRange& range,
                                     const InfluenceWeightsMap& weights);
    // Dual-quaternion blend weights of the range's vertices; nothing for an uninitialized list.
    static void writeDqWeightsToSkinCluster(SkinLayerManager& manager, const VertexRange& range,
                                            const SkinLayerWeightList& list);
};
