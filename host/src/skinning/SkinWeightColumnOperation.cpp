/*
 * Removes one influence's column from a skin cluster's weight storage as an undoable modifier
 * step. doIt collects the rows holding an element in that column, snapshots them into `before`,
 * removes each element and, when asked, scales the remaining weights back to the row's old sum,
 * then signals the change. undoIt restores the snapshot.
 */
#include "SkinWeightColumnOperation.h"

#include "../graph/Node.h"
#include "../nodes/SkinClusterNode.h"

#include <maya/MString.h>

namespace host_detail {

namespace {

// Scales the row's weights so that they add up to target again.
void rescaleRow(SkinWeightStorage& storage, unsigned int vertex, double target) {
    // Each set bit of bits[w] marks a live element at column w * 64 + bit position; `set &= set -
    // 1` clears the lowest bit, so bits[0] = 0b1010 visits columns 1 and 3 only.
    double* values = storage.rowValues(vertex);
    const std::uint64_t* bits = storage.rowBits(vertex);
    double sum = 0.0;
    for (unsigned int w = 0; w < storage.wordsPerRow(); ++w) {
        for (std::uint64_t set = bits[w]; set != 0; set &= set - 1)
            sum += values[w * 64 + static_cast<unsigned int>(__builtin_ctzll(set))];
    }
    // A row with no positive weight left stays as it is, which also avoids dividing by zero.
    if (sum <= 0.0)
        return;
    // Example: old total 1.0 with 0.3 and 0.2 left gives scale 2, so the row becomes 0.6 and 0.4.
    const double scale = target / sum;
    for (unsigned int w = 0; w < storage.wordsPerRow(); ++w) {
        for (std::uint64_t set = bits[w]; set != 0; set &= set - 1)
            values[w * 64 + static_cast<unsigned int>(__builtin_ctzll(set))] *= scale;
    }
}

// The same bit walk as rescaleRow, reading only.
double rowSum(const SkinWeightStorage& storage, unsigned int vertex) {
    const double* values = storage.rowValues(vertex);
    const std::uint64_t* bits = storage.rowBits(vertex);
    double sum = 0.0;
    for (unsigned int w = 0; w < storage.wordsPerRow(); ++w) {
        for (std::uint64_t set = bits[w]; set != 0; set &= set - 1)
            sum += values[w * 64 + static_cast<unsigned int>(__builtin_ctzll(set))];
    }
    return sum;
}

} // namespace

MStatus SkinWeightColumnOperation::doIt() {
    Node* node = nodeOf(skinCluster);
    if (node == nullptr || !node->hasFn(MFn::kSkinClusterFilter))
        return MStatus(MS::kInvalidParameter, "not a skin cluster");
    SkinWeightStorage& storage = skinWeightStorage(*node);
    // A negative column means no column exists for the logical index; the vertex list stays empty
    // and no row is touched.
    const int column = storage.columnOf(logicalIndex);
    std::vector<unsigned int> vertices;
    if (column >= 0) {
        for (const unsigned int v : storage.existingRows()) {
            if (storage.hasElement(v, static_cast<unsigned int>(column)))
                vertices.push_back(v);
        }
    }
    // The snapshot is taken before any removal, so restore in undoIt brings back the removed
    // elements and the old values.
    storage.capture(vertices, before);
    for (unsigned int vertex : vertices) {
        // The total is read before the element goes, so rescaling restores the sum the vertex had
        // with the influence.
        const double total = rowSum(storage, vertex);
        storage.removeElement(vertex, static_cast<unsigned int>(column));
        if (redistribute)
            rescaleRow(storage, vertex, total);
    }
    // The change is signalled only when at least one row was edited.
    if (!vertices.empty())
        skinWeightsChanged(*node);
    return MS::kSuccess;
}

void SkinWeightColumnOperation::undoIt() {
    Node* node = nodeOf(skinCluster);
    // An empty snapshot means doIt changed nothing, so there is nothing to restore.
    if (node == nullptr || before.vertices.empty())
        return;
    skinWeightStorage(*node).restore(before);
    skinWeightsChanged(*node);
}

} // namespace host_detail
