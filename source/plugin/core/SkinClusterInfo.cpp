#include "core/SkinClusterInfo.h"

#include "core/SkinLayerManager.h"
#include "core/SkinLayerWeightList.h"
#include "core/vertexrange.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include <algorithm>
#include <vector>

void SkinClusterInfo::writeWeightsToSkinCluster(bool viaPlugs,
                                                const std::unordered_set<unsigned int>& influences,
                                                MDoubleArray& buffer, SkinLayerManager& manager,
                                                const VertexRange& range,
                                                const InfluenceWeightsMap& weights) {
    // The skin-cluster function set path joins when the host library offers that function set;
    // until then every write goes through plugs, which reach every influence.
    static_cast<void>(viaPlugs);
    static_cast<void>(buffer);
    if (!manager.hasSkinCluster())
        return;
    writeWeightsViaPlugs(influences, manager, range, weights);
}

void SkinClusterInfo::writeWeightsViaPlugs(const std::unordered_set<unsigned int>& influences,
                                           SkinLayerManager& manager, const VertexRange& range,
                                           const InfluenceWeightsMap& weights) {
    MStatus status;
    const MFnDependencyNode skinCluster(manager.getSkinCluster());
    MPlug weightsPlug = skinCluster.findPlug("weights", &status);
    if (!status)
        return;
    const MObject weightListAttribute = skinCluster.attribute("weightList");
    const std::vector<unsigned int> logicals(influences.begin(), influences.end());

    range.forEachSorted([&](unsigned int vertex) {
        if (!weightsPlug.selectAncestorLogicalIndex(vertex, weightListAttribute))
            return;
        for (const unsigned int logical : logicals) {
            if (!weightsPlug.selectAncestorLogicalIndex(logical))
                return;
            const float* weight = weights.getLogicalInfluence(logical, vertex);
            if (!weightsPlug.setFloat(weight != nullptr ? *weight : 0.0f))
                return;
        }
    });
}

void SkinClusterInfo::writeDqWeightsToSkinCluster(SkinLayerManager& manager,
                                                  const VertexRange& range,
                                                  const SkinLayerWeightList& list) {
    if (!list.isInitialized() || !manager.hasSkinCluster())
        return;
    MStatus status;
    MPlug blendWeights =
        MFnDependencyNode(manager.getSkinCluster()).findPlug("blendWeights", &status);
    if (!status)
        return;
    range.forEachSorted([&](unsigned int vertex) {
        blendWeights.selectAncestorLogicalIndex(vertex);
        blendWeights.setDouble(list.getWeight(vertex));
    });
}
