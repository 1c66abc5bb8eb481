#pragma once

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>
#include <maya/MStatus.h>

#include <memory>

namespace host_detail {
class MeshIteration;
}

// Walks the edges of a mesh, or those of an edge component, in the component's order. Edges
// are numbered in the order they are first met walking the faces in order, each face's edges
// from its first corner on (the numbering of "mesh.e[N]" names and MFnMesh); an edge runs
// from the corner where it was first met to the next corner of that face.
class MItMeshEdge {
public:
    explicit MItMeshEdge(const MObject& polyObject, MStatus* status = nullptr);
    explicit MItMeshEdge(const MDagPath& polyObject, const MObject& component = MObject::kNullObj,
                         MStatus* status = nullptr);

    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MStatus reset();
    int count(MStatus* status = nullptr) const;
    // The current edge.
    int index(MStatus* status = nullptr) const;
    // The current edge's end vertex: which 0 or 1.
    int index(int which, MStatus* status = nullptr) const;
    MPoint point(int which, MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;

private:
    std::shared_ptr<host_detail::MeshIteration> walk;
};
