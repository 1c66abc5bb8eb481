#include <maya/MItMeshVertex.h>

#include "mesh/MeshIteration.h"

using host_detail::MeshIteration;

namespace {
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}
const MStatus kDone(MS::kFailure, "the iteration is done");
} // namespace

MItMeshVertex::MItMeshVertex(const MObject& polyObject, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    report(status, walk->init(polyObject, MFn::kMeshVertComponent));
}

MItMeshVertex::MItMeshVertex(const MDagPath& polyObject, const MObject& component, MStatus* status)
    : walk(std::make_shared<MeshIteration>()) {
    report(status, walk->init(polyObject, component, MFn::kMeshVertComponent));
}

bool MItMeshVertex::isDone(MStatus* status) const {
    report(status, MS::kSuccess);
    return walk->isDone();
}

MStatus MItMeshVertex::next() {
    walk->next();
    return MS::kSuccess;
}

MStatus MItMeshVertex::reset() {
    walk->reset();
    return MS::kSuccess;
}

int MItMeshVertex::count(MStatus* status) const {
    report(status, MS::kSuccess);
    return static_cast<int>(walk->count());
}

int MItMeshVertex::index(MStatus* status) const {
    report(status, walk->isDone() ? kDone : MStatus());
    return walk->current();
}

MPoint MItMeshVertex::position(MSpace::Space space, MStatus* status) const {
    report(status, walk->isDone() ? kDone : MStatus());
    return walk->point(walk->current(), space);
}

MStatus MItMeshVertex::getConnectedVertices(MIntArray& vertexList) const {
    vertexList.clear();
    if (walk->isDone())
        return kDone;
    std::vector<int> vertices;
    walk->connectedVertices(walk->current(), vertices);
    vertexList = MIntArray(vertices.data(), static_cast<unsigned int>(vertices.size()));
    return MS::kSuccess;
}
