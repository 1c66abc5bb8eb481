#include <maya/MItMeshPolygon.h>

#include "mesh/MeshIteration.h"

using host_detail::MeshIteration;

namespace {
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}
const MStatus kDone(MS::kFailure, "the iteration is done");
} // namespace

MItMeshPolygon::MItMeshPolygon(const MObject& polyObject, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    report(status, walk->init(polyObject, MFn::kMeshPolygonComponent));
}

MItMeshPolygon::MItMeshPolygon(const MDagPath& polyObject, const MObject& component,
                               MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    report(status, walk->init(polyObject, component, MFn::kMeshPolygonComponent));
}

bool MItMeshPolygon::isDone(MStatus* status) const {
    report(status, MS::kSuccess);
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
    report(status, MS::kSuccess);
    return static_cast<int>(walk->count());
}

int MItMeshPolygon::index(MStatus* status) const {
    report(status, walk->isDone() ? kDone : MStatus());
    return walk->current();
}

int MItMeshPolygon::polygonVertexCount(MStatus* status) const {
    report(status, walk->isDone() ? kDone : MStatus());
    if (walk->isDone())
        return 0;
    return walk->mesh().topologyOrNull()->polygonCounts()[std::size_t(walk->current())];
}

MStatus MItMeshPolygon::getVertices(MIntArray& vertices) const {
    vertices.clear();
    if (walk->isDone())
        return kDone;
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
