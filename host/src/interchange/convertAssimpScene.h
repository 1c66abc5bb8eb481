#pragma once

// Turns a scene of the asset reader library (checked by checkAssimpScene) into an
// ImportedAsset:
// - nodes: the bones' nodes and the nodes below them that hold no mesh become joints; nodes
//   holding meshes become transforms; what leads to neither (lights, cameras, helpers) and a
//   root node that holds no mesh are left out (the world matrices keep the root's conversion);
// - bones are tied to their nodes by name; a bone without a node becomes a top-level joint;
// - bind pose: per skinned mesh as chooseBindPose decides (G); a bone's joint is at
//   inverse(offset) * G and its bindPreMatrix is inverse(G) * offset (row-vector order), so the
//   mesh at bind is exactly its file positions in its node's space; the node holding the mesh
//   is put at G, or the mesh gets a top-level node of its own when that node cannot be
//   (a joint, or other meshes that need another place);
// - meshes whose reader gave one vertex per face corner are welded (weldCorners) with the
//   corners' weights; UVs of the first set stay per corner; point and line primitives are left
//   out;
// - weights as stored (duplicate entries of one bone and vertex added up, zeros left out).

#include "ImportedAsset.h"

#include <string>

struct aiScene;

namespace host_interchange {

// False with the reason when the scene cannot be expressed (a singular offset or bind matrix,
// nothing to import); asset is then not to be used.
bool convertAssimpScene(const aiScene& scene, ImportedAsset& asset, std::string& error);

} // namespace host_interchange
