#pragma once

// `skinCluster -e -ai / -ri`: adding and removing influences of a skin cluster, and finding
// which logical "matrix" index an influence is connected to.

#include <maya/MDagModifier.h>
#include <maya/MObject.h>

namespace host_detail {

// The logical index of the "matrix" element the influence's "worldMatrix[0]" feeds, or -1.
long influenceLogicalIndex(const MObject& skinCluster, const MObject& influence);

// Connects the influence to the lowest logical index that has no "matrix" element, with its
// current inverse world matrix as "bindPreMatrix" and no weights. Fails when it is an
// influence already. Queued and run on the modifier; on failure its edits are undone.
MStatus addInfluence(MDagModifier& modifier, const MObject& skinCluster, const MObject& influence,
                     unsigned int* logicalIndex = nullptr);

// Removes the influence: its weights (each vertex's lost weight goes to its other influences
// when "normalizeWeights" is on), its "matrix" and "bindPreMatrix" elements; the logical index
// stays free. Queued and run on the modifier; on failure its edits are undone.
MStatus removeInfluence(MDagModifier& modifier, const MObject& skinCluster,
                        const MObject& influence);

} // namespace host_detail
