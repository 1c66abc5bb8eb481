#pragma once

// The reader for the formats the asset reader library brings in (FBX, Collada, DirectX .x,
// MD5, SMD and more): reads the file with no post-processing (which would merge, reorder or
// limit vertices and weights), without the stand-in meshes the library makes for skeletons
// without geometry and without FBX pivot helper nodes, checks the scene (checkAssimpScene) and
// converts it (convertAssimpScene). Files are read in a child process under a memory budget
// (isolatedRead), since some of the library's readers allocate what a file's counts say.

#include "ImportedAsset.h"

#include <maya/MStatus.h>

#include <string>

namespace host_interchange {

MStatus readAssimpAsset(const std::string& path, ImportedAsset& asset, std::string& error);

// Reads from memory in this process, for tests and fuzzing: extensionHint (without the dot)
// names the format.
MStatus readAssimpAssetFromMemory(const void* data, std::size_t size,
                                  const std::string& extensionHint, ImportedAsset& asset,
                                  std::string& error);

} // namespace host_interchange
