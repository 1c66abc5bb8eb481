/*
 * Implements the mesh function set over two kinds of target. One is a mesh data object, read and
 * edited in place. The other is a mesh shape node, whose displayed geometry is read and whose
 * inMesh attribute is replaced on edits. Reads go through readMesh, which yields a MeshGeometry of
 * flat positions, a MeshTopology of polygon counts, offsets, connects and edges, and at most one
 * MeshUVs set. Edits go through editMesh, which runs a lambda on the geometry and, for nodes,
 * stores the edited copy back into inMesh. World-space positions use the inclusive matrix of the
 * node's DAG path; data objects and object space use the identity.
 */
#include <maya/MFnMesh.h>

#include "graph/Attribute.h"
#include "graph/Node.h"
#include "mesh/ClosestPointTree.h"
#include "mesh/MeshDataImpl.h"
#include "mesh/finitePoints.h"
#include "nodes/MeshNode.h"

#include <maya/MFnDagNode.h>
#include <maya/MPlug.h>

#include <algorithm>
#include <cmath>
#include <functional>

using host_detail::ClosestPointTree;
using host_detail::firstNonFinitePoint;
using host_detail::MeshAttributes;
using host_detail::MeshDataImpl;
using host_detail::meshDataOf;
using host_detail::MeshGeometry;
using host_detail::MeshTopology;
using host_detail::MeshUVs;
using host_detail::nonFinitePointMessage;

namespace {

void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

const MStatus kNoMesh(MS::kInvalidParameter, "function set has no mesh");
const MStatus kNoUVSet(MS::kInvalidParameter, "no such UV set");
const MStatus kBadIndex(MS::kInvalidParameter, "index out of range");

bool isMeshData(const MObject& object) {
    return object.hasFn(MFn::kMeshData);
}

// The mesh the function set reads: its data object, or the mesh a node shows.
const MeshGeometry* readMesh(const MObject& object, MObject& keepAlive) {
    // A data object is kept alive by the function set that holds it; no second reference is
    // taken, which per-element calls (getEdgeVertices over every edge) would pay each time.
    if (isMeshData(object))
        return &meshDataOf(object)->read();
    // For a node, keepAlive is handed to displayedMesh. Each caller keeps its local keep in scope
    // for as long as it uses the returned pointer.
    const MeshDataImpl* data = host_detail::displayedMesh(object, keepAlive);
    // A mesh node showing no geometry reads as this empty mesh, so counts are 0 instead of an
    // error. Any other object gives null, which callers report as kNoMesh.
    static const MeshGeometry empty;
    if (object.hasFn(MFn::kMesh))
        return data != nullptr ? &data->read() : &empty;
    return nullptr;
}

// A null or empty name means the current set. Otherwise the name must equal the single set's name,
// which is "map1" while the mesh has no UVs.
bool namesTheUVSet(const MString* uvSet, const MeshGeometry& mesh) {
    if (uvSet == nullptr || uvSet->length() == 0)
        return true;
    const MeshUVs* uvs = mesh.uvsOrNull();
    return *uvSet == MString(uvs != nullptr ? uvs->name.c_str() : "map1");
}

// Negative ids are refused before the unsigned cast, so -1 cannot wrap into a large index.
bool validVertex(const MeshGeometry& mesh, int vertex) {
    return vertex >= 0 && static_cast<unsigned int>(vertex) < mesh.vertexCount();
}

bool validPolygon(const MeshGeometry& mesh, int polygon) {
    return polygon >= 0 && static_cast<unsigned int>(polygon) < mesh.polygonCount();
}

// Object space and data objects give the identity. A node whose path cannot be found also gives
// the identity.
MMatrix worldMatrixOf(const MFnDagNode& fn, const MObject& object, MSpace::Space space) {
    if (space != MSpace::kWorld || isMeshData(object))
        return MMatrix();
    MDagPath path;
    if (!fn.getPath(path))
        return MMatrix();
    return path.inclusiveMatrix();
}

std::vector<int> toVector(const MIntArray& array) {
    return std::vector<int>(array.begin(), array.end());
}

} // namespace

MFnMesh::MFnMesh(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

MFnMesh::MFnMesh(const MDagPath& path, MStatus* status) {
    report(status, setObject(path));
}

// Mesh data objects have no DAG path, so the DAG part is reset to empty and obj is set directly.
// Any other object goes through the DAG binding and its checks.
MStatus MFnMesh::setObject(const MObject& object) {
    if (isMeshData(object)) {
        MFnDagNode::setObject(MObject());
        obj = object;
        return MS::kSuccess;
    }
    return MFnDagNode::setObject(object);
}

MStatus MFnMesh::setObject(const MDagPath& path) {
    return MFnDagNode::setObject(path);
}

// Changes.

namespace {

// Runs edit on the mesh the function set owns: a data object in place, or a copy of the
// node's "inMesh" that is then stored back (so that what depends on it updates).
MStatus editMesh(const MObject& object, const std::function<MStatus(MeshGeometry&)>& edit) {
    if (MeshDataImpl* data = isMeshData(object) ? meshDataOf(object) : nullptr)
        return edit(data->write());
    if (!object.hasFn(MFn::kMesh))
        return kNoMesh;
    MPlug inMesh(object, MeshAttributes::inMesh);
    // A connected inMesh takes its value from its source, so a direct edit is refused.
    if (inMesh.isDestination())
        return MStatus(MS::kFailure, "the mesh shows its input geometry (inMesh is connected)");
    const MeshDataImpl* current = meshDataOf(inMesh.asMObject());
    // The node's current geometry is copied, or an empty mesh is used when inMesh holds none. The
    // copy is stored back only when edit succeeds, so a failed edit leaves the node's mesh as it
    // was.
    auto copy = current != nullptr ? std::make_shared<MeshGeometry>(current->read())
                                   : std::make_shared<MeshGeometry>();
    const MStatus status = edit(*copy);
    if (!status)
        return status;
    return inMesh.setMObject(host_detail::makeMeshData(std::move(copy)));
}

MStatus buildGeometry(int numVertices, int numPolygons, std::vector<double> points,
                      const MIntArray& counts, const MIntArray& connects,
                      std::shared_ptr<MeshGeometry>& out) {
    // Checks the counts against the arrays. Extra points beyond numVertices are allowed and
    // trimmed; for example, numVertices 4 with 5 points keeps the first 4, while 3 points fails.
    // out is set only on success.
    if (numVertices < 0 || numPolygons < 0 ||
        static_cast<unsigned int>(numPolygons) != counts.length() ||
        points.size() < 3 * static_cast<std::size_t>(numVertices))
        return MStatus(MS::kInvalidParameter, "vertex or polygon counts do not match the arrays");
    points.resize(3 * static_cast<std::size_t>(numVertices));
    if (firstNonFinitePoint(points))
        return MStatus(MS::kInvalidParameter, nonFinitePointMessage(points).c_str());
    std::shared_ptr<const MeshTopology> topology;
    // MeshTopology::build checks the polygon counts and connects against the vertex count.
    const MStatus status = MeshTopology::build(static_cast<unsigned int>(numVertices),
                                               toVector(counts), toVector(connects), topology);
    if (!status)
        return status;
    out = std::make_shared<MeshGeometry>(std::move(points), std::move(topology));
    return MS::kSuccess;
}

} // namespace

MObject MFnMesh::create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                        MObject parentOrOwner, MStatus* status) {
    // Points are cartesianized (divided by w) and flattened into x, y, z triples before
    // validation.
    std::vector<double> points(3 * std::size_t(vertexArray.length()));
    for (unsigned int i = 0; i < vertexArray.length(); ++i) {
        MPoint p = vertexArray[i];
        p.cartesianize();
        points[3 * i] = p.x;
        points[3 * i + 1] = p.y;
        points[3 * i + 2] = p.z;
    }
    std::shared_ptr<MeshGeometry> geometry;
    MStatus result = buildGeometry(numVertices, numPolygons, std::move(points), polygonCounts,
                                   polygonConnects, geometry);
    if (!result) {
        report(status, result);
        return MObject();
    }
    // When parentOrOwner is mesh data, its geometry is replaced and that same object is bound and
    // returned.
    if (MeshDataImpl* data = meshDataOf(parentOrOwner)) {
        data->replace(std::move(geometry));
        setObject(parentOrOwner);
        report(status, MS::kSuccess);
        return parentOrOwner;
    }
    // Otherwise the owner must be null or a transform. A null owner makes createDagInScene add a
    // transform above the new mesh.
    if (!parentOrOwner.isNull() && !parentOrOwner.hasFn(MFn::kTransform)) {
        report(status,
               MStatus(MS::kInvalidParameter, "a mesh is made in mesh data or below a transform"));
        return MObject();
    }
    MFnDagNode dagFn;
    const MObject made = dagFn.create("mesh", parentOrOwner, &result);
    if (!result) {
        report(status, result);
        return MObject();
    }
    // create returns the transform when it made one above the shape, so the shape is then its
    // first child. The function set binds to the shape, but the caller gets made.
    const MObject shape = made.hasFn(MFn::kMesh) ? made : dagFn.child(0);
    MPlug(shape, MeshAttributes::inMesh).setMObject(host_detail::makeMeshData(std::move(geometry)));
    setObject(shape);
    report(status, MS::kSuccess);
    return made;
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                        MObject parentOrOwner, MStatus* status) {
    MPointArray points;
    points.setLength(vertexArray.length());
    // Float points are widened to double and passed to the MPointArray overload.
    for (unsigned int i = 0; i < vertexArray.length(); ++i)
        points[i] = MPoint(vertexArray[i]);
    return create(numVertices, numPolygons, points, polygonCounts, polygonConnects, parentOrOwner,
                  status);
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                        const MFloatArray& uArray, const MFloatArray& vArray, MObject parentOrOwner,
                        MStatus* status) {
    MStatus result;
    MObject made = create(numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects,
                          parentOrOwner, &result);
    // UVs go to whatever create bound the function set to. If setUVs fails, a null object is
    // returned, but the mesh made by create is not removed.
    if (result)
        result = setUVs(uArray, vArray);
    report(status, result);
    return result ? made : MObject();
}

// Counts.

int MFnMesh::numVertices(MStatus* status) const {
    // keep holds what readMesh needs alive for the duration of this read.
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    report(status, mesh != nullptr ? MStatus() : kNoMesh);
    return mesh != nullptr ? static_cast<int>(mesh->vertexCount()) : 0;
}

int MFnMesh::numPolygons(MStatus* status) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    report(status, mesh != nullptr ? MStatus() : kNoMesh);
    return mesh != nullptr ? static_cast<int>(mesh->polygonCount()) : 0;
}

int MFnMesh::numEdges(MStatus* status) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    report(status, mesh != nullptr ? MStatus() : kNoMesh);
    // A mesh without topology, such as an empty node mesh, has 0 edges.
    if (mesh == nullptr || mesh->topologyOrNull() == nullptr)
        return 0;
    return static_cast<int>(mesh->topologyOrNull()->edges().count());
}

int MFnMesh::numFaceVertices(MStatus* status) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    report(status, mesh != nullptr ? MStatus() : kNoMesh);
    if (mesh == nullptr || mesh->topologyOrNull() == nullptr)
        return 0;
    return static_cast<int>(mesh->topologyOrNull()->faceVertexCount());
}

// Positions.

MStatus MFnMesh::getPoints(MPointArray& vertexArray, MSpace::Space space) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    // The matrix is computed once. When it is the identity, the per-point multiply is skipped.
    const MMatrix world = worldMatrixOf(*this, obj, space);
    const bool transform = world != MMatrix::identity;
    const std::vector<double>& points = mesh->points();
    vertexArray.setLength(mesh->vertexCount());
    for (unsigned int i = 0; i < mesh->vertexCount(); ++i) {
        const MPoint p(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        vertexArray[i] = transform ? p * world : p;
    }
    return MS::kSuccess;
}

MStatus MFnMesh::getPoints(MFloatPointArray& vertexArray, MSpace::Space space) const {
    MPointArray points;
    const MStatus status = getPoints(points, space);
    if (!status)
        return status;
    vertexArray.setLength(points.length());
    for (unsigned int i = 0; i < points.length(); ++i)
        vertexArray[i] = MFloatPoint(points[i]);
    return MS::kSuccess;
}

MStatus MFnMesh::getPoint(int vertexId, MPoint& position, MSpace::Space space) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!validVertex(*mesh, vertexId))
        return kBadIndex;
    // Positions are x, y, z per vertex, so vertex 2 starts at element 6.
    const double* p = &mesh->points()[3 * std::size_t(vertexId)];
    position = MPoint(p[0], p[1], p[2]) * worldMatrixOf(*this, obj, space);
    return MS::kSuccess;
}

const float* MFnMesh::getRawPoints(MStatus* status) {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    report(status, mesh != nullptr ? MStatus() : kNoMesh);
    // Gives the geometry's rawPoints(), or null when there is no mesh.
    return mesh != nullptr ? mesh->rawPoints() : nullptr;
}

MStatus MFnMesh::setPoints(const MPointArray& vertexArray, MSpace::Space space) {
    // The inverse world matrix maps the given positions back into object space; in object space it
    // is the identity.
    const MMatrix toObject = worldMatrixOf(*this, obj, space).inverse();
    return editMesh(obj, [&](MeshGeometry& mesh) -> MStatus {
        // The array must have exactly one position per existing vertex; this call cannot add or
        // remove vertices.
        if (vertexArray.length() != mesh.vertexCount())
            return MStatus(MS::kInvalidParameter, "one position per vertex is needed");
        // Converted and checked first: a refused array leaves the mesh as it was.
        std::vector<double> converted(3 * std::size_t(vertexArray.length()));
        for (unsigned int i = 0; i < vertexArray.length(); ++i) {
            MPoint p = vertexArray[i] * toObject;
            p.cartesianize();
            converted[3 * i] = p.x;
            converted[3 * i + 1] = p.y;
            converted[3 * i + 2] = p.z;
        }
        if (firstNonFinitePoint(converted))
            return MStatus(MS::kInvalidParameter, nonFinitePointMessage(converted).c_str());
        std::copy(converted.begin(), converted.end(), mesh.mutablePoints());
        return MS::kSuccess;
    });
}

MStatus MFnMesh::setPoints(const MFloatPointArray& vertexArray, MSpace::Space space) {
    MPointArray points;
    points.setLength(vertexArray.length());
    for (unsigned int i = 0; i < vertexArray.length(); ++i)
        points[i] = MPoint(vertexArray[i]);
    return setPoints(points, space);
}

MStatus MFnMesh::setPoint(int vertexId, const MPoint& position, MSpace::Space space) {
    // The position is converted to object space before editMesh, using the node's path at the time
    // of the call.
    MPoint p = position * worldMatrixOf(*this, obj, space).inverse();
    p.cartesianize();
    return editMesh(obj, [&](MeshGeometry& mesh) -> MStatus {
        if (!validVertex(mesh, vertexId))
            return kBadIndex;
        const double xyz[3] = {p.x, p.y, p.z};
        // A non-finite coordinate is refused before anything is written.
        if (firstNonFinitePoint(xyz, 3))
            return MStatus(MS::kInvalidParameter, nonFinitePointMessage(vertexId, xyz).c_str());
        double* points = mesh.mutablePoints() + 3 * std::size_t(vertexId);
        points[0] = p.x;
        points[1] = p.y;
        points[2] = p.z;
        return MS::kSuccess;
    });
}

// Topology.

int MFnMesh::polygonVertexCount(int polygonId, MStatus* status) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr || !validPolygon(*mesh, polygonId)) {
        report(status, mesh == nullptr ? kNoMesh : kBadIndex);
        return 0;
    }
    report(status, MS::kSuccess);
    // polygonCounts holds the vertex count of each polygon, in polygon order.
    return mesh->topologyOrNull()->polygonCounts()[std::size_t(polygonId)];
}

MStatus MFnMesh::getPolygonVertices(int polygonId, MIntArray& vertexList) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!validPolygon(*mesh, polygonId))
        return kBadIndex;
    const MeshTopology& topology = *mesh->topologyOrNull();
    // Polygon p's corners lie between offsets p and p + 1 in polygonConnects. For example, counts
    // 4 and 3 give offsets 0, 4 and 7, so polygon 1 spans corners 4 to 6.
    const unsigned int begin = topology.polygonOffsets()[std::size_t(polygonId)];
    const unsigned int end = topology.polygonOffsets()[std::size_t(polygonId) + 1];
    vertexList = MIntArray(&topology.polygonConnects()[begin], end - begin);
    return MS::kSuccess;
}

MStatus MFnMesh::getVertices(MIntArray& vertexCount, MIntArray& vertexList) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    const MeshTopology* topology = mesh->topologyOrNull();
    // With no topology, both arrays are emptied and success is reported.
    if (topology == nullptr) {
        vertexCount.clear();
        vertexList.clear();
        return MS::kSuccess;
    }
    vertexCount = MIntArray(topology->polygonCounts().data(), topology->polygonCount());
    vertexList = MIntArray(topology->polygonConnects().data(), topology->faceVertexCount());
    return MS::kSuccess;
}

MStatus MFnMesh::getEdgeVertices(int edgeId, int2& vertexList) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    const MeshTopology* topology = mesh->topologyOrNull();
    if (topology == nullptr || edgeId < 0 ||
        static_cast<unsigned int>(edgeId) >= topology->edges().count())
        return kBadIndex;
    // Edges are stored as vertex pairs, so edge e is at elements 2e and 2e + 1.
    vertexList[0] = topology->edges().vertices[2 * std::size_t(edgeId)];
    vertexList[1] = topology->edges().vertices[2 * std::size_t(edgeId) + 1];
    return MS::kSuccess;
}

MStatus MFnMesh::getPolygonEdges(int polygonId, MIntArray& edgeList) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!validPolygon(*mesh, polygonId))
        return kBadIndex;
    const MeshTopology& topology = *mesh->topologyOrNull();
    const unsigned int begin = topology.polygonOffsets()[std::size_t(polygonId)];
    const unsigned int end = topology.polygonOffsets()[std::size_t(polygonId) + 1];
    // faceVertexEdges is laid out like polygonConnects, with one edge per face-vertex, so the same
    // offsets select polygon p's edges.
    edgeList = MIntArray(&topology.edges().faceVertexEdges[begin], end - begin);
    return MS::kSuccess;
}

MStatus MFnMesh::getTriangles(MIntArray& triangleCounts, MIntArray& triangleVertices) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    std::vector<int> counts, vertices;
    // The topology does the triangulation. A mesh without topology gives two empty arrays.
    if (mesh->topologyOrNull() != nullptr)
        mesh->topologyOrNull()->triangles(counts, vertices);
    triangleCounts = MIntArray(counts.data(), static_cast<unsigned int>(counts.size()));
    triangleVertices = MIntArray(vertices.data(), static_cast<unsigned int>(vertices.size()));
    return MS::kSuccess;
}

// UVs.

int MFnMesh::numUVs(const MString* uvSet, MStatus* status) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr || !namesTheUVSet(uvSet, *mesh)) {
        report(status, mesh == nullptr ? kNoMesh : kNoUVSet);
        return 0;
    }
    report(status, MS::kSuccess);
    // A readable mesh with no UVs has 0 UVs in its one set.
    return mesh->uvsOrNull() != nullptr ? static_cast<int>(mesh->uvsOrNull()->count()) : 0;
}

int MFnMesh::numUVSets(MStatus* status) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    report(status, mesh != nullptr ? MStatus() : kNoMesh);
    // Only a single UV set is supported, so any readable mesh reports exactly one.
    return mesh != nullptr ? 1 : 0;
}

MString MFnMesh::currentUVSetName(MStatus* status) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    report(status, mesh != nullptr ? MStatus() : kNoMesh);
    if (mesh == nullptr)
        return MString();
    return MString(mesh->uvsOrNull() != nullptr ? mesh->uvsOrNull()->name.c_str() : "map1");
}

MStatus MFnMesh::getUVSetNames(MStringArray& setNames) const {
    MStatus status;
    // The result is either the single set name or empty, along with that status.
    const MString name = currentUVSetName(&status);
    setNames.clear();
    if (status)
        setNames.append(name);
    return status;
}

MStatus MFnMesh::getUV(int uvId, float& u, float& v, const MString* uvSet) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!namesTheUVSet(uvSet, *mesh))
        return kNoUVSet;
    const MeshUVs* uvs = mesh->uvsOrNull();
    // Ids index the u and v arrays directly.
    if (uvs == nullptr || uvId < 0 || static_cast<unsigned int>(uvId) >= uvs->count())
        return kBadIndex;
    u = uvs->u[std::size_t(uvId)];
    v = uvs->v[std::size_t(uvId)];
    return MS::kSuccess;
}

MStatus MFnMesh::getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!namesTheUVSet(uvSet, *mesh))
        return kNoUVSet;
    const MeshUVs* uvs = mesh->uvsOrNull();
    const unsigned int count = uvs != nullptr ? uvs->count() : 0;
    uArray = count > 0 ? MFloatArray(uvs->u.data(), count) : MFloatArray();
    vArray = count > 0 ? MFloatArray(uvs->v.data(), count) : MFloatArray();
    return MS::kSuccess;
}

MStatus MFnMesh::getPolygonUVid(int polygonId, int vertexIndex, int& uvId,
                                const MString* uvSet) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!namesTheUVSet(uvSet, *mesh))
        return kNoUVSet;
    if (!validPolygon(*mesh, polygonId))
        return kBadIndex;
    const MeshTopology& topology = *mesh->topologyOrNull();
    const int count = topology.polygonCounts()[std::size_t(polygonId)];
    const MeshUVs* uvs = mesh->uvsOrNull();
    // The face-vertex must exist in the polygon and UVs must be assigned. Its UV is at
    // faceVertexUVs[offset of polygon + vertexIndex].
    if (vertexIndex < 0 || vertexIndex >= count || uvs == nullptr || !uvs->assigned())
        return kBadIndex;
    uvId = uvs->faceVertexUVs[topology.polygonOffsets()[std::size_t(polygonId)] +
                              static_cast<unsigned int>(vertexIndex)];
    // An id of -1 marks a face-vertex with no UV.
    return uvId >= 0 ? MStatus() : MStatus(MS::kFailure, "the face-vertex has no UV");
}

MStatus MFnMesh::getPolygonUV(int polygonId, int vertexIndex, float& u, float& v,
                              const MString* uvSet) const {
    int uvId = -1;
    const MStatus status = getPolygonUVid(polygonId, vertexIndex, uvId, uvSet);
    // Looks up the face-vertex's UV id first, then reads that UV from the same set.
    return status ? getUV(uvId, u, v, uvSet) : status;
}

// Each polygon's count covers only face-vertices that have a UV, so a quad with two mapped corners
// gives 2. uvIds lists those ids in face order.
MStatus MFnMesh::getAssignedUVs(MIntArray& uvCounts, MIntArray& uvIds, const MString* uvSet) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!namesTheUVSet(uvSet, *mesh))
        return kNoUVSet;
    uvCounts.clear();
    uvIds.clear();
    const MeshTopology* topology = mesh->topologyOrNull();
    const MeshUVs* uvs = mesh->uvsOrNull();
    if (topology == nullptr)
        return MS::kSuccess;
    for (unsigned int f = 0; f < topology->polygonCount(); ++f) {
        int assigned = 0;
        for (unsigned int h = topology->polygonOffsets()[f]; h < topology->polygonOffsets()[f + 1];
             ++h) {
            if (uvs != nullptr && uvs->assigned() && uvs->faceVertexUVs[h] >= 0) {
                uvIds.append(uvs->faceVertexUVs[h]);
                ++assigned;
            }
        }
        uvCounts.append(assigned);
    }
    return MS::kSuccess;
}

MStatus MFnMesh::setUVs(const MFloatArray& uArray, const MFloatArray& vArray,
                        const MString* uvSet) {
    // Lengths and finiteness are checked before editing, so a refused call changes nothing.
    if (uArray.length() != vArray.length())
        return MStatus(MS::kInvalidParameter, "u and v arrays differ in length");
    const auto finite = [](float x) { return std::isfinite(x); };
    if (!std::all_of(uArray.begin(), uArray.end(), finite) ||
        !std::all_of(vArray.begin(), vArray.end(), finite))
        return MStatus(MS::kInvalidParameter, "a UV is not a finite number");
    return editMesh(obj, [&](MeshGeometry& mesh) -> MStatus {
        if (!namesTheUVSet(uvSet, mesh))
            return kNoUVSet;
        // The existing set is copied, so its name and assignments are kept while u and v are
        // replaced.
        auto uvs = mesh.uvsOrNull() != nullptr ? std::make_shared<MeshUVs>(*mesh.uvsOrNull())
                                               : std::make_shared<MeshUVs>();
        uvs->u.assign(uArray.begin(), uArray.end());
        uvs->v.assign(vArray.begin(), vArray.end());
        // Assignments that point past the new UV count are reset to -1 (no UV). For example, going
        // from 10 UVs to 6 clears ids 6 to 9.
        for (int& id : uvs->faceVertexUVs) {
            if (id >= static_cast<int>(uvs->count()))
                id = -1;
        }
        mesh.setUVs(std::move(uvs));
        return MS::kSuccess;
    });
}

MStatus MFnMesh::assignUVs(const MIntArray& uvCounts, const MIntArray& uvIds,
                           const MString* uvSet) {
    // Every polygon must be fully mapped, and ids are checked against the UVs already on the mesh,
    // so setUVs must run before assignUVs.
    return editMesh(obj, [&](MeshGeometry& mesh) -> MStatus {
        if (!namesTheUVSet(uvSet, mesh))
            return kNoUVSet;
        const MeshTopology* topology = mesh.topologyOrNull();
        const unsigned int polygons = topology != nullptr ? topology->polygonCount() : 0;
        if (uvCounts.length() != polygons)
            return MStatus(MS::kInvalidParameter, "one UV count per polygon is needed");
        for (unsigned int f = 0; f < polygons; ++f) {
            // Each polygon's UV count must equal its vertex count.
            if (uvCounts[f] != topology->polygonCounts()[f])
                return MStatus(MS::kInvalidParameter,
                               "a polygon needs a UV for each of its vertices");
        }
        if (uvIds.length() != (topology != nullptr ? topology->faceVertexCount() : 0))
            return MStatus(MS::kInvalidParameter, "one UV id per face-vertex is needed");
        auto uvs = mesh.uvsOrNull() != nullptr ? std::make_shared<MeshUVs>(*mesh.uvsOrNull())
                                               : std::make_shared<MeshUVs>();
        for (int id : uvIds) {
            // Every id must name an existing UV; a partial or unmapped assignment is refused.
            if (id < 0 || static_cast<unsigned int>(id) >= uvs->count())
                return MStatus(MS::kInvalidParameter, "UV id out of range");
        }
        uvs->faceVertexUVs.assign(uvIds.begin(), uvIds.end());
        mesh.setUVs(std::move(uvs));
        return MS::kSuccess;
    });
}

// The UV of the closest surface point. Asked once per vertex of a whole mesh in a row, so the
// search structure is the one kept with the mesh's positions, made on the first call only.
MStatus MFnMesh::getUVAtPoint(const MPoint& pt, float2& uvPoint, MSpace::Space space,
                              const MString* uvSet, int* closestPolygon) const {
    MObject keep;
    const MeshGeometry* mesh = readMesh(obj, keep);
    if (mesh == nullptr)
        return kNoMesh;
    if (!namesTheUVSet(uvSet, *mesh))
        return kNoUVSet;
    // Only world-space queries are mapped back into object space, where the tree's triangles live.
    MPoint local = pt;
    if (space == MSpace::kWorld)
        local *= worldMatrixOf(*this, obj, space).inverse();
    local.cartesianize();

    const std::shared_ptr<const ClosestPointTree> tree = mesh->closestPointTree();
    const double query[3] = {local.x, local.y, local.z};
    ClosestPointTree::Hit hit;
    // A mesh without triangles has nothing to project onto.
    if (!tree->closest(query, hit))
        return MStatus(MS::kFailure, "the mesh has no triangle");
    // The polygon is reported through closestPolygon even when the UV lookup below fails.
    const int face = tree->faceOf(hit.triangle);
    if (closestPolygon != nullptr)
        *closestPolygon = face;

    // UVs must be assigned on the mesh for a UV to be found.
    const MeshUVs* uvs = mesh->uvsOrNull();
    if (uvs == nullptr || !uvs->assigned())
        return MStatus(MS::kFailure, "the face has no UVs");
    // Fan triangle t of a face has the face's corners 0, t + 1 and t + 2.
    const unsigned int first = mesh->topologyOrNull()->polygonOffsets()[std::size_t(face)];
    const unsigned int triangle = static_cast<unsigned int>(tree->localIndexOf(hit.triangle));
    const unsigned int faceVertices[3] = {first, first + triangle + 1, first + triangle + 2};
    double corners[9];
    tree->corners(hit.triangle, corners);
    double coordinates[3];
    // These are the weights of the hit point on the triangle's three corners, in the same order as
    // faceVertices.
    host_detail::barycentricCoordinates(corners, corners + 3, corners + 6, hit.point, coordinates);
    double u = 0.0;
    double v = 0.0;
    // The UV is the weighted sum of the three corners' UVs, and any unmapped corner fails the
    // call. For example, weights 0.5, 0.25, 0.25 with u values 0, 1, 1 give u 0.5.
    for (int k = 0; k < 3; ++k) {
        const int uvId = uvs->faceVertexUVs[faceVertices[k]];
        if (uvId < 0)
            return MStatus(MS::kFailure, "the face has no UVs");
        u += coordinates[k] * uvs->u[std::size_t(uvId)];
        v += coordinates[k] * uvs->v[std::size_t(uvId)];
    }
    uvPoint[0] = static_cast<float>(u);
    uvPoint[1] = static_cast<float>(v);
    return MS::kSuccess;
}
