#pragma once

// An asset (as collectSkinnedAsset gives it) as glTF 2: nodes with their local matrices,
// each skinned mesh as one triangle primitive (polygons fanned from their first vertex) in
// the mesh's own vertex order, POSITION, TEXCOORD_0 (a vertex's first corner's UV, v flipped
// back), JOINTS_n / WEIGHTS_n sets of four influences each, heaviest first, as many sets as
// the vertex with the most influences needs; skins with their inverse bind matrices.

#include "ExportOptions.h"
#include "ImportedAsset.h"

#include <maya/MStatus.h>

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace host_interchange {

// The model with one buffer; its bytes are left in binary (the model's buffer has none), so
// that they can be written without another copy.
bool gltfModelOf(const ImportedAsset& asset, const ExportOptions& options, tinygltf::Model& model,
                 std::vector<unsigned char>& binary, std::vector<std::string>& warnings,
                 std::string& error);

// Writes .gltf with a .bin beside it (named after it), or .glb when binary.
bool writeGltf(const tinygltf::Model& model, const std::vector<unsigned char>& binaryData,
               const std::string& path, bool binary, std::string& error);

// The AssetWriter of .gltf and .glb.
MStatus writeGltfAsset(const ImportedAsset& asset, const ExportOptions& options,
                       const std::string& path, const std::string& type,
                       std::vector<std::string>& warnings, std::string& error);

} // namespace host_interchange
