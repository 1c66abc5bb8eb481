/*
 * Finds the point of a mesh nearest to a given point. create resolves the mesh object to its
 * geometry, then keeps that geometry's closest-point tree and the inverse of the given matrix.
 * getClosestPoint moves each query into the mesh's object space and asks the tree for the nearest
 * triangle. It then fills an MPointOnMesh with the point, the triangle's unit normal, its face and
 * local triangle index, and two barycentric weights. create must succeed before any query: until
 * then the tree is null and getClosestPoint fails.
 */
#include <maya/MMeshIntersector.h>

#include "mesh/ClosestPointTree.h"
#include "mesh/MeshDataImpl.h"
#include "nodes/MeshNode.h"

#include <cmath>

using host_detail::ClosestPointTree;

namespace {

// The surface a mesh shape node shows, or a mesh data object holds.
const host_detail::MeshGeometry* geometryOf(const MObject& meshObject, MObject& keepAlive) {
    // A mesh data object is read directly; keepAlive is given the object itself so the caller
    // holds it while using the returned geometry.
    if (meshObject.hasFn(MFn::kMeshData)) {
        keepAlive = meshObject;
        return &host_detail::meshDataOf(meshObject)->read();
    }
    // Any other object that is not a mesh shape gives null, which create reports as not a mesh.
    if (!meshObject.hasFn(MFn::kMesh))
        return nullptr;
    const host_detail::MeshDataImpl* data = host_detail::displayedMesh(meshObject, keepAlive);
    return data != nullptr ? &data->read() : nullptr;
}

// Takes three corners packed as x,y,z triples and returns the cross product of edges AB and AC
// divided by its length. For example, corners (0,0,0), (1,0,0) and (0,1,0) give ab=(1,0,0),
// ac=(0,1,0), n=(0,0,1) and length 1.
MFloatVector unitNormal(const double corners[9]) {
    const double ab[3] = {corners[3] - corners[0], corners[4] - corners[1],
                          corners[5] - corners[2]};
    const double ac[3] = {corners[6] - corners[0], corners[7] - corners[1],
                          corners[8] - corners[2]};
    const double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                         ab[0] * ac[1] - ab[1] * ac[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A degenerate triangle has a zero-length cross product, and a NaN length also fails the test;
    // both give the zero vector instead of a division by zero.
    if (!(length > 0.0))
        return MFloatVector();
    return MFloatVector(static_cast<float>(n[0] / length), static_cast<float>(n[1] / length),
                        static_cast<float>(n[2] / length));
}

} // namespace

MMeshIntersector::MMeshIntersector() = default;
MMeshIntersector::~MMeshIntersector() = default;

MStatus MMeshIntersector::create(MObject& meshObject, const MMatrix& matrix) {
    // A singular matrix is refused up front because every query is moved into object space through
    // its inverse.
    if (matrix.isSingular())
        return MStatus(MS::kInvalidParameter, "the matrix has no inverse");
    MObject keepAlive;
    const host_detail::MeshGeometry* geometry = geometryOf(meshObject, keepAlive);
    if (geometry == nullptr)
        return MStatus(MS::kInvalidParameter, "not a mesh");
    // The tree lives with the mesh's positions and is shared by every intersector and UV
    // query on them; the query is taken into object space instead of the tree into the
    // matrix's space, so one tree serves every matrix.
    tree = geometry->closestPointTree();
    inverseMatrix = matrix.inverse();
    return MS::kSuccess;
}

bool MMeshIntersector::isCreated() const {
    return tree != nullptr;
}

MStatus MMeshIntersector::getClosestPoint(MPoint& point, MPointOnMesh& meshPoint,
                                          double maxDistance) const {
    if (!tree)
        return MStatus(MS::kFailure, "the intersector is not created");
    // The query goes into object space; cartesianize divides through by w in case the inverse
    // matrix leaves w other than 1.
    MPoint local = point * inverseMatrix;
    local.cartesianize();
    const double query[3] = {local.x, local.y, local.z};
    ClosestPointTree::Hit hit;
    if (!tree->closest(query, hit))
        return MStatus(MS::kFailure, "the mesh has no triangle");
    // The hit distance is measured in object space, so maxDistance is compared in that space, not
    // the matrix's.
    if (std::sqrt(hit.squaredDistance) > maxDistance)
        return MStatus(MS::kFailure, "no point of the mesh within the distance");

    double corners[9];
    tree->corners(hit.triangle, corners);
    double coordinates[3];
    // These are the hit point's weights over the triangle's three corners; only the first two are
    // stored in bary0 and bary1.
    host_detail::barycentricCoordinates(corners, corners + 3, corners + 6, hit.point, coordinates);
    // The point and normal are stored as the tree gives them, in object space.
    meshPoint.point =
        MFloatPoint(static_cast<float>(hit.point[0]), static_cast<float>(hit.point[1]),
                    static_cast<float>(hit.point[2]));
    meshPoint.normal = unitNormal(corners);
    meshPoint.face = tree->faceOf(hit.triangle);
    meshPoint.triangle = tree->localIndexOf(hit.triangle);
    meshPoint.bary0 = static_cast<float>(coordinates[0]);
    meshPoint.bary1 = static_cast<float>(coordinates[1]);
    return MS::kSuccess;
}
