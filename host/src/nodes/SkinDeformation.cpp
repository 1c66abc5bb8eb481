/*
 * Computes skinned positions for a whole mesh or for a list of vertices through one per-vertex
 * routine, and compares deformation inputs bit for bit so the output keeper can tell whether kept
 * buffers still match. deformVertex reads a vertex's weight row and presence bits, sums the
 * contributions of set columns that have a skinning matrix, normalizes if asked, and blends with
 * the rest position by the envelope.
 */
#include "SkinDeformation.h"

#include "../mesh/MeshGeometry.h"
#include "SkinWeightStorage.h"

#include <cstring>

namespace host_detail {

namespace {

// Compares the representation, so 0.0 and -0.0 differ and a NaN envelope equals itself; with ==, a
// NaN envelope would never be the same and every evaluation would start a new generation.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// The one place where a vertex is deformed: the whole mesh and lists of vertices both call
// it, so their results agree to the bit.
inline void deformVertex(const SkinWeightStorage& weights, const SkinDeformInputs& inputs,
                         const double* in, unsigned int v, double* out) {
    const double x = in[3 * std::size_t(v)], y = in[3 * std::size_t(v) + 1],
                 z = in[3 * std::size_t(v) + 2];
    double acc[3] = {0, 0, 0};
    double sum = 0.0;
    if (weights.rowExists(v)) {
        const double* row = weights.rowValues(v);
        const std::uint64_t* bits = weights.rowBits(v);
        const unsigned int words = weights.wordsPerRow();
        for (unsigned int word = 0; word < words; ++word) {
            // set &= set - 1 clears the lowest set bit, and ctz gives its position: word 1 with
            // bits 0b1010 visits columns 65 and then 67.
            for (std::uint64_t set = bits[word]; set != 0; set &= set - 1) {
                const unsigned int c = word * 64 + static_cast<unsigned int>(__builtin_ctzll(set));
                const double w = row[c];
                // Columns added after the inputs were read lie beyond present and are skipped
                // along with zero weights.
                if (w == 0.0 || c >= inputs.present.size() || !inputs.present[c])
                    continue;
                const Affine& m = inputs.transform[c];
                acc[0] += w * (x * m[0] + y * m[3] + z * m[6] + m[9]);
                acc[1] += w * (x * m[1] + y * m[4] + z * m[7] + m[10]);
                acc[2] += w * (x * m[2] + y * m[5] + z * m[8] + m[11]);
                sum += w;
            }
        }
    }
    // With no usable weights, acc stays zero and sum is 0, so envelope 1 puts the vertex at the
    // origin and envelope 0 leaves it at p.
    if (inputs.normalizeAtDeform && sum > 0.0) {
        for (double& a : acc)
            a /= sum;
    }
    out[3 * std::size_t(v)] = x + inputs.envelope * (acc[0] - x);
    out[3 * std::size_t(v) + 1] = y + inputs.envelope * (acc[1] - y);
    out[3 * std::size_t(v) + 2] = z + inputs.envelope * (acc[2] - z);
}

} // namespace

// Geometry is compared by pointer, which the rule in SkinDeformInputs makes enough. Transforms are
// compared byte for byte, so matrices equal by value but different in bits count as changed.
bool SkinDeformInputs::sameAs(const SkinDeformInputs& other) const {
    return geometry == other.geometry && sameBits(envelope, other.envelope) &&
           normalizeAtDeform == other.normalizeAtDeform && skinningMethod == other.skinningMethod &&
           present == other.present && transform.size() == other.transform.size() &&
           (transform.empty() || std::memcmp(transform.data(), other.transform.data(),
                                             transform.size() * sizeof(Affine)) == 0);
}

void deformAllVertices(const SkinWeightStorage& weights, const SkinDeformInputs& inputs,
                       double* out) {
    const double* in = inputs.geometry->points().data();
    const unsigned int vertexCount = inputs.geometry->vertexCount();
    for (unsigned int v = 0; v < vertexCount; ++v)
        deformVertex(weights, inputs, in, v, out);
}

void deformVertices(const SkinWeightStorage& weights, const SkinDeformInputs& inputs,
                    const unsigned int* vertices, std::size_t count, double* out) {
    const double* in = inputs.geometry->points().data();
    const unsigned int vertexCount = inputs.geometry->vertexCount();
    for (std::size_t k = 0; k < count; ++k) {
        // Indices at or beyond the vertex count are skipped, so change-log rows for vertices the
        // geometry lacks do no harm.
        if (vertices[k] < vertexCount)
            deformVertex(weights, inputs, in, vertices[k], out);
    }
}

} // namespace host_detail
