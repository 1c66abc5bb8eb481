#pragma once

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointOnMesh.h>
#include <maya/MStatus.h>

#include <memory>

namespace host_detail {
class ClosestPointTree;
}

// Closest-point queries on a mesh's triangulated surface. The mesh is read once, at create;
// later changes of the mesh are not seen. Queries are in the space the matrix given to create
// maps the mesh into (world space for a world matrix); answers are in the mesh's object space.
// A created intersector answers queries from several threads at once.
class MMeshIntersector {
public:
    MMeshIntersector();
    ~MMeshIntersector();
    MMeshIntersector(const MMeshIntersector&) = delete;
    MMeshIntersector& operator=(const MMeshIntersector&) = delete;

    // meshObject: a mesh shape node or mesh data object.
    MStatus create(MObject& meshObject, const MMatrix& matrix = MMatrix());
    bool isCreated() const;
    // Fails when nothing is created, the mesh has no triangle, or no point lies within
    // maxDistance of the query point.
    MStatus getClosestPoint(MPoint& point, MPointOnMesh& meshPoint,
                            double maxDistance = 1.7976931348623157e308) const;

private:
    std::shared_ptr<const host_detail::ClosestPointTree> tree;
    MMatrix inverseMatrix;
};
