#pragma once

// glTF 2 into an ImportedAsset. The default scene's node trees (every node without a parent
// when the file has no scene) become nodes, parents first; a node with a mesh gets that mesh,
// its primitives joined in order into one mesh of the file's own vertices (primitives that
// share their vertex accessors share their vertices); points and lines are skipped. Skins:
// joints from the skin's joint list, inverse bind matrices as given (identity when absent),
// every JOINTS_n / WEIGHTS_n set read and kept exactly (zero weights dropped, a joint given
// twice to a vertex summed). Bind pose: a joint of a skin with inverse bind matrices stands at
// the inverse of its matrix; a skinned mesh's own node transform is ignored, as glTF says, and
// its node is put at the top level (below a joint it would move twice); any other node keeps
// its transform below its parent. UVs: TEXCOORD_0 with v flipped (glTF's v
// runs down the image).

#include "ImportedAsset.h"

#include <maya/MStatus.h>

#include <tiny_gltf.h>

#include <string>

namespace host_interchange {

// The model as tinygltf loaded it. Every index, count and number that sizes or addresses
// anything is checked here; the consistency of the whole asset is checked by the builder
// (checkImportedAsset) before the scene changes.
bool gltfModelToAsset(const tinygltf::Model& model, ImportedAsset& asset, std::string& error);

// The AssetReader of .gltf and .glb files.
MStatus readGltfAsset(const std::string& path, ImportedAsset& asset, std::string& error);

} // namespace host_interchange
