#pragma once

#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>

// One answer of a closest-point query (MMeshIntersector): the point, the surface normal there,
// the face and the triangle of that face's triangulation, and the point's barycentric
// coordinates in that triangle. Point and normal are in the mesh's object space.
class MPointOnMesh {
public:
    MPointOnMesh() = default;

    const MFloatPoint& getPoint() const { return point; }
    const MFloatVector& getNormal() const { return normal; }
    int faceIndex() const { return face; }
    // Index of the triangle within the face's own triangulation (MItMeshPolygon::getTriangle).
    int triangleIndex() const { return triangle; }
    // Coordinates of the point against the triangle's first two corners; the third is 1 - f0 - f1.
    void getBarycentricCoords(float& f0, float& f1) const {
        f0 = bary0;
        f1 = bary1;
    }

private:
    friend class MMeshIntersector;
    MFloatPoint point;
    MFloatVector normal;
    int face = -1;
    int triangle = -1;
    float bary0 = 0.0F;
    float bary1 = 0.0F;
};
