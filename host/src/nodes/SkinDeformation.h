#pragma once

// Linear blend skinning of a skin cluster's geometry, vertex by vertex:
// p' = p + envelope * (sum_c w_c * p * M_c - p), over the elements c of the vertex's weight
// row whose influence has a skinning matrix M_c (bindPreMatrix * matrix), divided by the sum
// of those weights when normalizing at deformation time. A vertex's result depends on its
// own weight row and on SkinDeformInputs only, so an output can be brought up to date by
// deforming again just the vertices whose rows changed; the whole mesh and a list of
// vertices go through the same per-vertex code, so both give the same bits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host_detail {

class MeshGeometry;
class SkinWeightStorage;

// The affine part of a matrix for row vectors: rows 0-2 (3 columns each), then row 3.
using Affine = std::array<double, 12>;

struct SkinDeformInputs {
    // The geometry deformed. Geometry is never changed while anything else holds it, so the
    // same object means the same positions as long as these inputs hold it.
    std::shared_ptr<MeshGeometry> geometry;
    double envelope = 1.0;
    bool normalizeAtDeform = false;
    int skinningMethod = 0;
    // Per weight storage column: whether its influence has a "matrix" element, and the
    // skinning matrix of that influence.
    std::vector<std::uint8_t> present;
    std::vector<Affine> transform;

    // Whether every vertex deforms the same way under both, bit for bit.
    bool sameAs(const SkinDeformInputs& other) const;
};

// out receives three doubles per vertex of the input geometry.
void deformAllVertices(const SkinWeightStorage& weights, const SkinDeformInputs& inputs,
                       double* out);
// Only the listed vertices (repeats and indices beyond the geometry are allowed).
void deformVertices(const SkinWeightStorage& weights, const SkinDeformInputs& inputs,
                    const unsigned int* vertices, std::size_t count, double* out);

} // namespace host_detail
