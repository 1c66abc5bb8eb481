#pragma once

#include <maya/MDagPath.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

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
    // Jumps to a face of the mesh by its index; prevIndex receives the face it was on.
    MStatus setIndex(int index, int& prevIndex);

    // The face's triangulation: the same fan of triangles the mesh's getTriangles gives for
    // it and the triangle indices of MMeshIntersector answers refer to.
    MStatus numTriangles(int& triangleCount) const;
    // One triangle's corners and vertex ids.
    MStatus getTriangle(int localTriIndex, MPointArray& points, MIntArray& vertexList,
                        MSpace::Space space = MSpace::kObject) const;
    // Every triangle of the face, three corners and three vertex ids each, in order.
    MStatus getTriangles(MPointArray& points, MIntArray& vertexList,
                         MSpace::Space space = MSpace::kObject) const;
    // The point of the face that has the given UV, interpolated in the face's triangle that
    // contains the UV (widened by tolerance). Fails when no triangle of the face holds it or
    // the face has no UVs.
    MStatus getPointAtUV(MPoint& point, float2& uvPoint, MSpace::Space space = MSpace::kObject,
                         const MString* uvSet = nullptr, float tolerance = 0.0F);

private:
    std::shared_ptr<host_detail::MeshIteration> walk;
};
