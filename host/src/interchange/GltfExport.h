#pragma once

// An asset (as collectSkinnedAsset gives it) as glTF 2: nodes with their local matrices,
// each skinned mesh as one triangle primitive (polygons fanned from their first vertex) in
// the mesh's own vertex order, POSITION, TEXCOORD_0 (per vertex; a vertex's first corner's UV
// when given per corner; v flipped back), JOINTS_n / WEIGHTS_n sets of four influences each,
// heaviest first, as many sets as the vertex with the most influences needs; skins with their
// inverse bind matrices.

#include "ExportOptions.h"
#include "ImportedAsset.h"

#include <maya/MStatus.h>

#include <tiny_gltf.h>

#include <memory>
#include <string>
#include <vector>

namespace host_interchange {

// The bytes of the model's one buffer, kept beside it so that they are written without being
// copied into the model first.
struct BinaryData {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
};

// The model with one buffer (whose bytes are in binary).
bool gltfModelOf(const ImportedAsset& asset, const ExportOptions& options, tinygltf::Model& model,
                 BinaryData& binary, std::vector<std::string>& warnings, std::string& error);

// Writes .gltf with a .bin beside it (named after it), or .glb when binary.
bool writeGltf(const tinygltf::Model& model, const BinaryData& binaryData, const std::string& path,
               bool binary, std::string& error);

// The AssetWriter of .gltf and .glb.
MStatus writeGltfAsset(const ImportedAsset& asset, const ExportOptions& options,
                       const std::string& path, const std::string& type,
                       std::vector<std::string>& warnings, std::string& error);

} // namespace host_interchange
