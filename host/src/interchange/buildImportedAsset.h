#pragma once

// The scene builder shared by every interchange reader: turns an ImportedAsset into nodes.
// - each node: a joint (isJoint) or a transform, below its parent, with a local matrix that
//   gives it the asset's world matrix (decomposed into translate, rotate and scale);
// - each mesh: a mesh shape NODEShape below its node's transform (further meshes of one node
//   get a transform of their own below it, named after the mesh), UVs when given (per
//   corner: corners of a vertex with equal UVs share an entry of the UV table);
// - each skin: a skin cluster bound like `skinCluster -tsb` (intermediate NAMEShapeOrig
//   feeding it), matrix[k] connected from joint k's worldMatrix[0], bindPreMatrix[k] the
//   asset's matrix, the asset's weights set exactly; a warning per skin that has vertices whose
//   weights do not sum to 1 (beyond 1e-4), with the largest influence count of a vertex.
// Names: characters a node name cannot hold become '_', then the scene makes them unique.

#include "ImportedAsset.h"

#include <maya/MDagModifier.h>
#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace host_interchange {

struct BuiltAsset {
    std::vector<std::string> topLevelNodes; // names of the new top-level nodes, in asset order
    std::vector<std::string> warnings;      // the asset's and the builder's, to be displayed
};

// Checks the asset (checkImportedAsset), then queues everything on the modifier and runs it:
// undoing the modifier removes all of it, redoing brings it back. On failure the modifier's
// edits are undone and the scene is as it was.
MStatus buildImportedAsset(MDagModifier& modifier, const ImportedAsset& asset, BuiltAsset& out);
// The same, moving the asset's large arrays into the scene instead of copying them (the asset
// is left with empty meshes).
MStatus buildImportedAsset(MDagModifier& modifier, ImportedAsset&& asset, BuiltAsset& out);

// A name the scene accepts: characters other than letters, digits and '_' become '_', a
// leading digit gets a '_' before it, an empty name becomes fallback.
std::string validNodeName(const std::string& name, const std::string& fallback);

} // namespace host_interchange
