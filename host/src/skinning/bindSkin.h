#pragma once

// `skinCluster -tsb`: binds a mesh to joints. The shape's geometry moves to a new
// intermediate shape NAMEOrig (beside it, below the same transform) that feeds the skin
// cluster's "input[0].inputGeometry" and "originalGeometry[0]"; the skin cluster's
// "outputGeometry[0]" drives the shape's "inMesh". "matrix[k]" is connected from joint k's
// "worldMatrix[0]" and "bindPreMatrix[k]" holds its inverse at bind time. Initial weights as
// computeBindWeights says.

#include <maya/MDagModifier.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>

#include <functional>
#include <string>
#include <vector>

namespace host_detail {

struct BindSkinOptions {
    std::vector<MObject> joints; // influences, in logical index order
    MObject mesh;                // a mesh shape or its transform
    int maxInfluences = 5;
    double dropoffRate = 4.0;
    std::string name = "skinCluster1"; // made unique
};

// Queues and runs the bind on the modifier (undoing it reverts everything); on failure the
// modifier's edits are undone and nothing stays changed.
MStatus bindSkin(MDagModifier& modifier, const BindSkinOptions& options, MObject& skinCluster);

class SkinWeightStorage;

// The same bind with the bind pre-matrices given (one per joint, in place of the joints'
// inverse world matrices) and the weights written by fillWeights into the new skin cluster's
// storage (options.dropoffRate is not used), as when a file brings its own bind.
MStatus bindSkinWith(MDagModifier& modifier, const BindSkinOptions& options,
                     const std::vector<MMatrix>& bindPreMatrices,
                     const std::function<void(SkinWeightStorage&)>& fillWeights,
                     MObject& skinCluster);

} // namespace host_detail
