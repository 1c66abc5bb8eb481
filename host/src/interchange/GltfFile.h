#pragma once

// Loading a glTF 2 file (text .gltf with its buffers, or binary .glb) into tinygltf's model.
// The container is checked before tinygltf parses it (a truncated .glb is refused by its
// header), external buffers are read only from the file's own directory (a file cannot make
// us read elsewhere), nothing is written, and images are not decoded.

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace host_interchange {

// The whole file; false with error set when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error);

// Loads from the bytes of a file found at path (its directory is where buffers are looked up).
bool loadGltfModel(const std::string& path, const std::vector<unsigned char>& bytes,
                   tinygltf::Model& model, std::string& error, std::string& warning);

bool loadGltfModel(const std::string& path, const unsigned char* data, std::size_t size,
                   tinygltf::Model& model, std::string& error, std::string& warning);

// The same, reading (mapping) the file first.
bool loadGltfFile(const std::string& path, tinygltf::Model& model, std::string& error,
                  std::string& warning);

} // namespace host_interchange
