/*
 * Keeps two caches derived from the double positions: a float copy built lazily under rawMutex,
 * and a closest-point tree built lazily under treeMutex. Every path that hands out writable
 * positions or reports patched ones drops the tree, and either invalidates the float copy or
 * refreshes only the patched vertices in it. A copy shares the tree because its positions and
 * polygons match, but it builds its own float copy on its first rawPoints call.
 */
#include "MeshGeometry.h"

#include "ClosestPointTree.h"

namespace host_detail {

MeshGeometry::MeshGeometry(std::vector<double> points, std::shared_ptr<const MeshTopology> topology,
                           std::shared_ptr<const MeshUVs> uvs)
    : positions(std::move(points)), topology(std::move(topology)), uvs(std::move(uvs)) {}

MeshGeometry::MeshGeometry(const MeshGeometry& other)
    : positions(other.positions), topology(other.topology), uvs(other.uvs) {
    // Same positions and polygons, so the same surface: the copy can answer with the tree.
    std::lock_guard<std::mutex> lock(other.treeMutex);
    // The other geometry's tree is read under its own lock, since another thread may be building
    // or resetting it at that moment.
    tree = other.tree;
}

double* MeshGeometry::mutablePoints() {
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        tree.reset();
    }
    std::lock_guard<std::mutex> lock(rawMutex);
    rawValid = false;
    return positions.data();
}

void MeshGeometry::pointsPatched(const unsigned int* vertices, std::size_t count) {
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        tree.reset();
    }
    std::lock_guard<std::mutex> lock(rawMutex);
    // With no float copy made there is nothing to refresh, and rawPoints will later build it from
    // the patched positions.
    if (!rawValid)
        return;
    const std::size_t limit = positions.size() / 3;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t v = vertices[k];
        // Vertex indices past the positions are skipped, so they never write outside the float
        // copy.
        if (v >= limit)
            continue;
        raw[3 * v] = static_cast<float>(positions[3 * v]);
        raw[3 * v + 1] = static_cast<float>(positions[3 * v + 1]);
        raw[3 * v + 2] = static_cast<float>(positions[3 * v + 2]);
    }
}

const float* MeshGeometry::rawPoints() const {
    std::lock_guard<std::mutex> lock(rawMutex);
    if (!rawValid) {
        raw.resize(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i)
            raw[i] = static_cast<float>(positions[i]);
        rawValid = true;
    }
    return raw.data();
}

std::shared_ptr<const ClosestPointTree> MeshGeometry::closestPointTree() const {
    // Building under the lock makes the other askers wait for the one tree instead of each
    // building their own.
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!tree)
        tree = ClosestPointTree::build(*this);
    return tree;
}

} // namespace host_detail
