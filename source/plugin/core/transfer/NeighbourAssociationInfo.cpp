/*
 * The mesh is read lazily. initialize only records the mesh and clears the caches. The first
 * getVertexNeighbours call reads the points and creates a vertex iterator. After that, each
 * vertex's weights are computed once into that vertex's own slot. If the read fails, the slot list
 * stays empty, so every request returns noNeighbours until the next initialize.
 */
#include "core/transfer/NeighbourAssociationInfo.h"

#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>

#include <cmath>

namespace {
// Keeps coincident neighbours finite.
constexpr double DISTANCE_OFFSET = 1e-6;
} // namespace

NeighbourAssociationInfo::NeighbourAssociationInfo() = default;
NeighbourAssociationInfo::~NeighbourAssociationInfo() = default;

void NeighbourAssociationInfo::initialize(const MObject& mesh) {
    this->mesh = mesh;
    meshRead = false;
    points.clear();
    vertexWalk.reset();
    neighbours.clear();
}

void NeighbourAssociationInfo::readMesh() {
    // Set before the read is tried, so a failed read is not retried on every request.
    meshRead = true;
    MStatus status;
    const MFnMesh meshFn(mesh, &status);
    if (!status || !meshFn.getPoints(points, MSpace::kObject)) {
        points.clear();
        return;
    }
    vertexWalk = std::make_unique<MItMeshVertex>(mesh, &status);
    if (!status) {
        vertexWalk.reset();
        points.clear();
        return;
    }
    // One empty slot per point, which also sets the range that getVertexNeighbours accepts.
    neighbours.assign(points.length(), VertexNeighbourWeights());
}

const VertexNeighbourWeights& NeighbourAssociationInfo::getVertexNeighbours(unsigned int vertex) {
    if (!meshRead)
        readMesh();
    if (vertex >= neighbours.size())
        return noNeighbours;
    VertexNeighbourWeights& weights = neighbours[vertex];
    // A vertex that ends with no neighbours stays empty, so it is computed again on each request.
    if (weights.empty())
        computeNeighbours(vertex, weights);
    return weights;
}

void NeighbourAssociationInfo::computeNeighbours(unsigned int vertex,
                                                 VertexNeighbourWeights& weights) {
    int previous = 0;
    MIntArray connected;
    if (!vertexWalk->setIndex(static_cast<int>(vertex), previous) ||
        !vertexWalk->getConnectedVertices(connected))
        return;
    const MPoint& centre = points[vertex];
    pending.clear();
    double total = 0.0;
    for (unsigned int i = 0; i < connected.length(); ++i) {
        const int neighbour = connected[i];
        // The emplace refuses a neighbour already present, so a neighbour reported twice is
        // weighted once. Indices outside the point array are skipped.
        if (neighbour < 0 || static_cast<unsigned int>(neighbour) >= points.length() ||
            !weights.emplace(static_cast<unsigned int>(neighbour), 0.0).second)
            continue;
        const double distance =
            centre.distanceTo(points[static_cast<unsigned int>(neighbour)]) + DISTANCE_OFFSET;
        pending.emplace_back(static_cast<unsigned int>(neighbour), distance);
        total += distance;
    }
    // Inverse distances scaled by the total keep the values in a comfortable range before the
    // final normalization.
    double sum = 0.0;
    for (const auto& entry : pending) {
        // For example, distances 1 and 3 give a total of 4 and values 4 and 4/3. Their sum is
        // 16/3, so the final weights are 0.75 and 0.25.
        const double value = total / entry.second;
        weights[entry.first] = value;
        sum += value;
    }
    // Distances of points too far out overflow; their neighbours then share alike rather
    // than hand NaN to the flood.
    const bool usable = std::isfinite(sum) && sum > 0.0;
    // With no entries this loop does not run, so the division by weights.size() never sees zero.
    for (auto& entry : weights)
        entry.second = usable ? entry.second / sum : 1.0 / static_cast<double>(weights.size());
}
