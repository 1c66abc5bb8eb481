/*
 * Iterates a mesh's faces, or a face component, through a MeshIteration set up for polygon
 * components. Face data is read from the topology: per-face vertex counts, plus offsets into one
 * flat array of face-vertex connects. Triangles are a fan from each face's first corner.
 * getPointAtUV searches that fan for the triangle whose UVs contain the point, then blends its
 * corner positions with barycentric weights.
 */
#include <maya/MItMeshPolygon.h>

#include "mesh/MeshIteration.h"

#include <maya/MVector.h>

#include <cmath>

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
    // Gives 0 once the walk is done, in addition to the status.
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
    // A face's vertices are the slice from offsets[face] to offsets[face + 1]. With offsets {0, 4,
    // 7}, face 1 is connects[4..6], three vertices. The read at face + 1 needs one more offset
    // than there are faces.
    const unsigned int begin = topology->polygonOffsets()[face];
    const unsigned int end = topology->polygonOffsets()[face + 1];
    vertices = MIntArray(topology->polygonConnects().data() + begin, end - begin);
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getConnectedVertices(MIntArray& vertexList) const {
    // Returns the face's own corners, the same as getVertices.
    return getVertices(vertexList);
}

MStatus MItMeshPolygon::setIndex(int index, int& prevIndex) {
    // prevIndex is written before the move, so it is set even when moveTo fails.
    prevIndex = walk->current();
    return walk->moveTo(index);
}

// Triangles: the fan of the current face from its first corner, as the mesh's getTriangles
// gives it.

namespace {

// Face-vertices of the current face: corners[0 .. count - 1] of the topology's connects,
// starting at faceVertex.
struct CurrentFace {
    // Points into the topology's connects array; this is not a copy.
    const int* corners = nullptr;
    // The face's first face-vertex index, also used to index per-face-vertex UV ids.
    unsigned int faceVertex = 0;
    int count = 0;
};

// Valid faces only are walked, so a face that is not done has a topology behind it.
CurrentFace currentFace(const MeshIteration& walk) {
    // Called only after isDone was checked, which is why topologyOrNull is not tested.
    const auto* topology = walk.mesh().topologyOrNull();
    const std::size_t face = std::size_t(walk.current());
    CurrentFace result;
    result.faceVertex = topology->polygonOffsets()[face];
    result.corners = topology->polygonConnects().data() + result.faceVertex;
    result.count = topology->polygonCounts()[face];
    return result;
}

// Corner k (0, 1, 2) of fan triangle t is this place in the face.
int fanCorner(int triangle, int k) {
    // Fan triangle t uses corners 0, t + 1 and t + 2, so triangle 1 of a quad is corners 0, 2 and
    // 3.
    return k == 0 ? 0 : triangle + k;
}

void appendTriangle(const MeshIteration& walk, const CurrentFace& face, int triangle,
                    MSpace::Space space, MPointArray& points, MIntArray& vertexList) {
    // Both output arrays grow by three entries in the same order, so points[i] belongs to
    // vertexList[i].
    for (int k = 0; k < 3; ++k) {
        const int vertex = face.corners[fanCorner(triangle, k)];
        points.append(walk.point(vertex, space));
        vertexList.append(vertex);
    }
}

} // namespace

MStatus MItMeshPolygon::numTriangles(int& triangleCount) const {
    if (walk->isDone())
        return host_detail::iterationDone();
    // A fan has two fewer triangles than corners: a quad gives 2 and a triangle gives 1.
    triangleCount = currentFace(*walk).count - 2;
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getTriangle(int localTriIndex, MPointArray& points, MIntArray& vertexList,
                                    MSpace::Space space) const {
    points.clear();
    vertexList.clear();
    if (walk->isDone())
        return host_detail::iterationDone();
    const CurrentFace face = currentFace(*walk);
    // Valid indices run from 0 to count - 3.
    if (localTriIndex < 0 || localTriIndex >= face.count - 2)
        return MStatus(MS::kInvalidParameter, "the face has no such triangle");
    appendTriangle(*walk, face, localTriIndex, space, points, vertexList);
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getTriangles(MPointArray& points, MIntArray& vertexList,
                                     MSpace::Space space) const {
    points.clear();
    vertexList.clear();
    if (walk->isDone())
        return host_detail::iterationDone();
    const CurrentFace face = currentFace(*walk);
    // Runs count - 2 times, so a pentagon yields 3 triangles and 9 entries in each array.
    for (int t = 0; t + 2 < face.count; ++t)
        appendTriangle(*walk, face, t, space, points, vertexList);
    return MS::kSuccess;
}

// Point at a UV.

namespace {

bool namesTheUVSet(const MString* uvSet, const host_detail::MeshUVs* uvs) {
    // A null or empty name means the current set. Otherwise it must match the mesh's UV set name,
    // or "map1" when the mesh has no UVs.
    if (uvSet == nullptr || uvSet->length() == 0)
        return true;
    return *uvSet == MString(uvs != nullptr ? uvs->name.c_str() : "map1");
}

struct UV {
    double u, v;
};

double cross(const UV& from, const UV& to, const UV& p) {
    // The 2D cross product of (to - from) and (p - from); it is positive when p lies left of the
    // line from->to.
    return (to.u - from.u) * (p.v - from.v) - (to.v - from.v) * (p.u - from.u);
}

double length(const UV& from, const UV& to) {
    return std::hypot(to.u - from.u, to.v - from.v);
}

// Barycentric coordinates of p in UV triangle c when p lies inside it or within tolerance
// of its sides; false for a triangle without UV area.
bool containsUV(const UV c[3], const UV& p, double tolerance, double coordinates[3]) {
    // This is twice the signed area, and its sign depends on the winding order. orientation flips
    // side tests so that clockwise and counter-clockwise triangles are handled alike.
    const double doubleArea = cross(c[0], c[1], c[2]);
    if (doubleArea == 0.0 || !std::isfinite(doubleArea))
        return false;
    const double orientation = doubleArea > 0.0 ? 1.0 : -1.0;
    // Rounding can put a point that lies on a side a hair outside both triangles sharing
    // that side; the tiny margin keeps it in.
    const double margin = 1e-12 * std::fabs(doubleArea);
    // Side k is the one opposite corner k. Its cross value divided by doubleArea is corner k's
    // weight. For c = (0,0), (1,0), (0,1) and p = (0.25, 0.25), doubleArea is 1 and the weights
    // are 0.5, 0.25 and 0.25.
    for (int k = 0; k < 3; ++k) {
        const UV& from = c[(k + 1) % 3];
        const UV& to = c[(k + 2) % 3];
        const double side = orientation * cross(from, to, p);
        // cross over the side's length is p's distance from the side, so tolerance acts as a UV
        // distance. A point accepted by tolerance but outside the triangle gets a negative weight
        // and is extrapolated.
        if (side < -(tolerance * length(from, to)) - margin)
            return false;
        coordinates[k] = cross(from, to, p) / doubleArea;
    }
    return true;
}

} // namespace

MStatus MItMeshPolygon::getPointAtUV(MPoint& point, float2& uvPoint, MSpace::Space space,
                                     const MString* uvSet, float tolerance) {
    if (walk->isDone())
        return host_detail::iterationDone();
    const host_detail::MeshUVs* uvs = walk->mesh().uvsOrNull();
    // The set name is checked before UV presence, so a wrong name reports kInvalidParameter even
    // on a mesh without UVs.
    if (!namesTheUVSet(uvSet, uvs))
        return MStatus(MS::kInvalidParameter, "no such UV set");
    if (uvs == nullptr || !uvs->assigned())
        return MStatus(MS::kFailure, "the face has no UVs");
    const CurrentFace face = currentFace(*walk);
    const UV target{uvPoint[0], uvPoint[1]};
    // The first fan triangle that contains the UV wins, so a UV on a shared diagonal takes the
    // earlier triangle.
    for (int t = 0; t + 2 < face.count; ++t) {
        UV corners[3];
        for (int k = 0; k < 3; ++k) {
            const int uvId = uvs->faceVertexUVs[face.faceVertex + unsigned(fanCorner(t, k))];
            // A negative UV id marks an unmapped corner, and it fails the whole call rather than
            // skipping the triangle.
            if (uvId < 0)
                return MStatus(MS::kFailure, "the face has no UVs");
            corners[k] = UV{uvs->u[std::size_t(uvId)], uvs->v[std::size_t(uvId)]};
        }
        double coordinates[3];
        if (!containsUV(corners, target, double(tolerance), coordinates))
            continue;
        MVector sum;
        // Positions are summed as vectors weighted by the barycentric coordinates, then turned
        // back into a point. uvPoint is only read.
        for (int k = 0; k < 3; ++k)
            sum += MVector(walk->point(face.corners[fanCorner(t, k)], space)) * coordinates[k];
        point = MPoint(sum);
        return MS::kSuccess;
    }
    return MStatus(MS::kFailure, "no triangle of the face holds the UV");
}
