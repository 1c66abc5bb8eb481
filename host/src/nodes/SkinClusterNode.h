#pragma once

// The "skinCluster" node type: a geometry filter that deforms its first input by linear blend
// skinning, p' = sum_i w_i * p * bindPreMatrix[i] * matrix[i], over the influences i whose
// "matrix" element exists (SkinDeformation.h). When only weight rows changed since the last
// evaluation, the output is the previous one with those vertices deformed again
// (SkinOutputBuffers.h). Weights live in one SkinWeightStorage ("weightList"), per-vertex
// "blendWeights" in a DenseDoubleArrayStorage. "skinningMethod" 1 and 2 (dual quaternion,
// weight-blended) deform linearly too; "normalizeWeights" 2 divides by the weight sum at
// deformation time.

#include "SkinOutputBuffers.h"

#include <maya/MObject.h>

#include <vector>

namespace host_detail {

class Node;
class SkinWeightStorage;
class DenseDoubleArrayStorage;

struct SkinClusterAttributes {
    static MObject matrix;
    static MObject bindPreMatrix;
    static MObject weightList;
    static MObject weights;
    static MObject blendWeights;
    static MObject skinningMethod;
    static MObject normalizeWeights;
    static MObject maxInfluences;
    static MObject maintainMaxInfluences;
};

// The storages of a skin cluster node (which must be one).
SkinWeightStorage& skinWeightStorage(Node& skinCluster);
DenseDoubleArrayStorage& blendWeightStorage(Node& skinCluster);
// Logical indices of the existing "matrix" elements in ascending order: an influence's
// physical index is its position here.
void influenceLogicalIndices(Node& skinCluster, std::vector<unsigned int>& out);
// The node's own code changed weights or blend weights in the storages directly.
void skinWeightsChanged(Node& skinCluster);
void blendWeightsChanged(Node& skinCluster);

// How the node's last evaluation of its first output went.
SkinEvaluation lastSkinEvaluation(Node& skinCluster);
// The first output deformed from the node's current inputs and weights without anything
// kept from earlier evaluations, three doubles per vertex (empty without input geometry).
std::vector<double> skinDeformationFromScratch(Node& skinCluster);

} // namespace host_detail
