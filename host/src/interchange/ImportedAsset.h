#pragma once

// What an interchange reader hands to the scene builder: plain data, independent of the file
// format and of the scene. A reader fills it completely (and checks what it reads) before
// anything in the scene changes; the builder checks it again (checkImportedAsset) and applies
// it as one undoable step.
//
// Conventions:
// - Matrices are the host's: row vectors (p' = p * M), 16 doubles row by row, translation in
//   elements 12, 13, 14 (the same memory order as a column-major matrix for column vectors).
// - Indices refer to positions in the vectors of the asset; -1 means none.
// - Nodes are listed parents first: a node's parent index is smaller than its own.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host_interchange {

using Matrix16 = std::array<double, 16>;

constexpr Matrix16 kIdentity16 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct ImportedNode {
    std::string name;                   // as the file gives it; the builder makes it a valid name
    int parent = -1;                    // index of the parent node, -1 for a top-level node
    Matrix16 worldMatrix = kIdentity16; // world matrix at the bind pose
    bool isJoint = false;               // a skeleton node: becomes a joint, else a transform
};

struct ImportedMesh {
    std::string name;           // the file's mesh name (names a transform of its own when the node
                                // carries more than one mesh)
    int node = -1;              // the node whose transform holds the mesh shape
    std::vector<double> points; // x, y, z per vertex, in the node's object space
    std::vector<int> polygonCounts;   // vertices per polygon (each at least 3)
    std::vector<int> polygonVertices; // vertex indices, polygon after polygon
    // Optional: one (u, v) per polygon corner, the same length as polygonVertices, or empty.
    std::vector<float> cornerU, cornerV;
    // Or (not both): one (u, v) per vertex, shared by all its corners, as formats that keep
    // UVs per vertex give them (cheaper for large meshes).
    std::vector<float> vertexU, vertexV;

    std::size_t vertexCount() const { return points.size() / 3; }
};

// The skin of one mesh. Meshes bound to the same skeleton list the same joint nodes, and the
// builder gives them the same joints.
struct ImportedSkin {
    int mesh = -1;                         // the skinned mesh
    std::vector<int> joints;               // influence k is node joints[k] (no node twice)
    std::vector<Matrix16> bindPreMatrices; // inverse bind matrix of influence k
    // Weights in compressed sparse rows: vertex v has the entries offsets[v] .. offsets[v+1]-1
    // (offsets has vertexCount + 1 entries, from 0, non-decreasing); each entry names an
    // influence (a position in joints, at most once per vertex) and its weight, exactly as the
    // file stores it (not normalized, not limited, finite).
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> influences;
    std::vector<double> weights;
};

struct ImportedAsset {
    std::vector<ImportedNode> nodes;
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedSkin> skins;
    // What the reader could not bring in, shown as warnings after a successful import.
    std::vector<std::string> warnings;
};

// Empty when the asset is consistent (every index in range, sizes matching, numbers finite,
// parents before children); otherwise what is wrong, for the error message.
std::string checkImportedAsset(const ImportedAsset& asset);

} // namespace host_interchange
