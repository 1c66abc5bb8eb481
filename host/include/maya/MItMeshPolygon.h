#pragma once

#include <maya/MDagPath.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <memory>

namespace host_detail {
class MeshIteration;
}

// Walks the faces of a mesh, or those of a face component, in the component's order.
class MItMeshPolygon {
public:
    explicit MItMeshPolygon(const MObject& polyObject, MStatus* status = nullptr);
    explicit MItMeshPolygon(const MDagPath& polyObject,
                            const MObject& component = MObject::kNullObj,
                            MStatus* status = nullptr);

    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MStatus reset();
    int count(MStatus* status = nullptr) const;
    // The current face.
    int index(MStatus* status = nullptr) const;
    int polygonVertexCount(MStatus* status = nullptr) const;
    // The face's corners in order.
    MStatus getVertices(MIntArray& vertices) const;
    // The vertices that belong to the face: its corners, in order. Whatever is done to "the
    // vertices of a selected face" (weighting, painting) is meant for the face's own corners,
    // so this host does not report the ring of vertices around the face here.
    MStatus getConnectedVertices(MIntArray& vertexList) const;

private:
    std::shared_ptr<host_detail::MeshIteration> walk;
};
