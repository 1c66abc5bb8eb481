/*
 * Iterates the edges of a mesh, or of an edge component on it, by delegating to a MeshIteration
 * that each constructor creates and initialises for edge components. Stepping, counting and the
 * current index come from the walk. Vertex ids and points come from the mesh topology's edge
 * table, which stores two vertex ids per edge.
 */
#include <maya/MItMeshEdge.h>

#include "mesh/MeshIteration.h"

using host_detail::MeshIteration;

using host_detail::reportStatus;

MItMeshEdge::MItMeshEdge(const MObject& polyObject, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    // Walks every edge of the mesh.
    reportStatus(status, walk->init(polyObject, MFn::kMeshEdgeComponent));
}

MItMeshEdge::MItMeshEdge(const MDagPath& polyObject, const MObject& component, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    // Walks only the edges named by component.
    reportStatus(status, walk->init(polyObject, component, MFn::kMeshEdgeComponent));
}

bool MItMeshEdge::isDone(MStatus* status) const {
    reportStatus(status, MS::kSuccess);
    return walk->isDone();
}

MStatus MItMeshEdge::next() {
    // Always reports success, even when already done.
    walk->next();
    return MS::kSuccess;
}

MStatus MItMeshEdge::reset() {
    walk->reset();
    return MS::kSuccess;
}

int MItMeshEdge::count(MStatus* status) const {
    reportStatus(status, MS::kSuccess);
    return static_cast<int>(walk->count());
}

int MItMeshEdge::index(MStatus* status) const {
    // The walk's current value is returned even when done; the status is what tells the caller.
    reportStatus(status, walk->isDone() ? host_detail::iterationDone() : MStatus());
    return walk->current();
}

int MItMeshEdge::index(int which, MStatus* status) const {
    if (walk->isDone() || (which != 0 && which != 1)) {
        reportStatus(status, walk->isDone() ? host_detail::iterationDone()
                                            : MStatus(MS::kInvalidParameter, "which is 0 or 1"));
        return -1;
    }
    reportStatus(status, MS::kSuccess);
    // Valid edges only are walked, so the mesh has an edge table.
    const auto& ends = walk->mesh().topologyOrNull()->edges().vertices;
    // Edge e's ends sit at slots 2e and 2e + 1, so edge 5 with which 1 reads ends[11].
    return ends[2 * std::size_t(walk->current()) + std::size_t(which)];
}

MPoint MItMeshEdge::point(int which, MSpace::Space space, MStatus* status) const {
    MStatus found;
    const int vertex = index(which, &found);
    reportStatus(status, found);
    // When index fails, a default MPoint is returned and status carries that failure.
    return found ? walk->point(vertex, space) : MPoint();
}
