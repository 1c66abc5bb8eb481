#include <maya/MItMeshPolygon.h>

#include "mesh/MeshIteration.h"

using host_detail::MeshIteration;

using host_detail::reportStatus;

MItMeshPolygon::MItMeshPolygon(const MObject& polyObject, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    reportStatus(status, walk->init(polyObject, MFn::kMeshPolygonComponent));
}

MItMeshPolygon::MItMeshPolygon(const MDagPath& polyObject, const MObject& component,
                               MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    reportStatus(status, walk->init(polyObject, component, MFn::kMeshPolygonComponent));
}

bool MItMeshPolygon::isDone(MStatus* status) const {
    reportStatus(status, MS::kSuccess);
    return walk->isDone();
}

MStatus MItMeshPolygon::next() {
    walk->next();
    return MS::kSuccess;
}

MStatus MItMeshPolygon::reset() {
    walk->reset();
    return MS::kSuccess;
}

int MItMeshPolygon::count(MStatus* status) const {
    reportStatus(status, MS::kSuccess);
    return static_cast<int>(walk->count());
}

int MItMeshPolygon::index(MStatus* status) const {
    reportStatus(status, walk->isDone() ? host_detail::iterationDone() : MStatus());
    return walk->current();
}

int MItMeshPolygon::polygonVertexCount(MStatus* status) const {
    reportStatus(status, walk->isDone() ? host_detail::iterationDone() : MStatus());
    if (walk->isDone())
        return 0;
    return walk->mesh().topologyOrNull()->polygonCounts()[std::size_t(walk->current())];
}

MStatus MItMeshPolygon::getVertices(MIntArray& vertices) const {
    vertices.clear();
    if (walk->isDone())
        return host_detail::iterationDone();
    // Valid faces only are walked, so the mesh has a topology.
    const auto* topology = walk->mesh().topologyOrNull();
    const std::size_t face = std::size_t(walk->current());
    const unsigned int begin = topology->polygonOffsets()[face];
    const unsigned int end = topology->polygonOffsets()[face + 1];
    vertices = MIntArray(topology->polygonConnects().data() + begin, end - begin);
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getConnectedVertices(MIntArray& vertexList) const {
    return getVertices(vertexList);
}
