#pragma once

#include <maya/MDagPath.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>
#include <maya/MStatus.h>

#include <memory>

namespace host_detail {
class MeshIteration;
}

// Walks the vertices of a mesh, or those of a vertex component, in the component's order.
// Elements the mesh does not have are skipped.
class MItMeshVertex {
public:
    // A mesh shape node or mesh data object: every vertex.
    explicit MItMeshVertex(const MObject& polyObject, MStatus* status = nullptr);
    // A path to a mesh shape (or its transform) and a vertex component, null for every vertex.
    explicit MItMeshVertex(const MDagPath& polyObject, const MObject& component = MObject::kNullObj,
                           MStatus* status = nullptr);

    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MStatus reset();
    // Vertices in the walk.
    int count(MStatus* status = nullptr) const;
    // The current vertex.
    int index(MStatus* status = nullptr) const;
    MPoint position(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
    // Vertices joined to the current one by an edge.
    MStatus getConnectedVertices(MIntArray& vertexList) const;
    // Jumps to a vertex of the mesh by its index; prevIndex receives the vertex it was on.
    MStatus setIndex(int index, int& prevIndex);

private:
    std::shared_ptr<host_detail::MeshIteration> walk;
};
