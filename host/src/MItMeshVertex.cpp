/*
 * Iterates a mesh's vertices, or a vertex component, through a MeshIteration set up for vertex
 * components. Index, position and neighbour queries all use the walk's current vertex.
 */
#include <maya/MItMeshVertex.h>

#include "mesh/MeshIteration.h"

using host_detail::MeshIteration;

using host_detail::reportStatus;

MItMeshVertex::MItMeshVertex(const MObject& polyObject, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    // Walks every vertex of the mesh.
    reportStatus(status, walk->init(polyObject, MFn::kMeshVertComponent));
}

MItMeshVertex::MItMeshVertex(const MDagPath& polyObject, const MObject& component, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    // Walks only the vertices named by component.
    reportStatus(status, walk->init(polyObject, component, MFn::kMeshVertComponent));
}

bool MItMeshVertex::isDone(MStatus* status) const {
    reportStatus(status, MS::kSuccess);
    return walk->isDone();
}

MStatus MItMeshVertex::next() {
    // Always reports success, even when the walk is already done.
    walk->next();
    return MS::kSuccess;
}

MStatus MItMeshVertex::reset() {
    walk->reset();
    return MS::kSuccess;
}

int MItMeshVertex::count(MStatus* status) const {
    reportStatus(status, MS::kSuccess);
    return static_cast<int>(walk->count());
}

int MItMeshVertex::index(MStatus* status) const {
    reportStatus(status, walk->isDone() ? host_detail::iterationDone() : MStatus());
    return walk->current();
}

MPoint MItMeshVertex::position(MSpace::Space space, MStatus* status) const {
    // The status becomes iterationDone once the walk has ended.
    reportStatus(status, walk->isDone() ? host_detail::iterationDone() : MStatus());
    return walk->point(walk->current(), space);
}

MStatus MItMeshVertex::getConnectedVertices(MIntArray& vertexList) const {
    vertexList.clear();
    if (walk->isDone())
        return host_detail::iterationDone();
    std::vector<int> vertices;
    // The walk gathers the neighbour ids into a std::vector, which is then copied into the
    // MIntArray.
    walk->connectedVertices(walk->current(), vertices);
    vertexList = MIntArray(vertices.data(), static_cast<unsigned int>(vertices.size()));
    return MS::kSuccess;
}

MStatus MItMeshVertex::setIndex(int index, int& prevIndex) {
    // prevIndex is written before moveTo, so it is set even when the move fails.
    prevIndex = walk->current();
    return walk->moveTo(index);
}
