#pragma once

// Small skinned glTF files made in tests (and the large one of the benchmark) with tinygltf's
// own model and writer, so that what is read is checked against an independent writer: a grid
// of rows x columns vertices in the x-y plane (two triangles per cell), a chain of joints up y
// (joint j at y = j, the inverse bind matrices translate by -j), and per vertex `influences`
// weights for consecutive joints, in sets of four.

#include <tiny_gltf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gltf_test {

enum class WeightStorage { kFloat, kUnorm8, kUnorm16 };

struct GridLayout {
    unsigned int columns = 3;
    unsigned int rows = 3;
    unsigned int joints = 3;
    unsigned int influences = 2; // per vertex, at most joints
    WeightStorage weights = WeightStorage::kFloat;
    bool weightsSumToOne = true; // false: every weight is scaled by 0.5
    bool withUVs = true;
    std::string meshNodeName = "grid";
};

// The file's values, as the model holds them (weights as the reader must see them).
struct GridValues {
    std::vector<float> positions;             // 3 per vertex
    std::vector<std::uint32_t> indices;       // 3 per triangle
    std::vector<std::vector<double>> weights; // per vertex: one per joint (0 when none)
};

tinygltf::Model gridModel(const GridLayout& layout, GridValues* values = nullptr);

// Adds a top-level node named `name` with the grid node's mesh and skin (one skin, two meshes).
void addGridNodeCopy(tinygltf::Model& model, const std::string& name);

// Writes with tinygltf (.glb when binary, else .gltf with the buffer beside it as NAME.bin).
bool saveModel(const tinygltf::Model& model, const std::string& path, bool binary);

} // namespace gltf_test
