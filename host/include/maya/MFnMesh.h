#pragma once

#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

typedef int int2[2];

// Function set on polygon meshes: a "mesh" shape node (what it shows, after deformation) or
// a mesh data object. Vertex, polygon, face-vertex, edge and UV indices are stable. World
// space needs the shape's DAG path (set by path, or the node's first path).
class MFnMesh : public MFnDagNode {
public:
    MFnMesh() = default;
    explicit MFnMesh(const MObject& object, MStatus* status = nullptr);
    explicit MFnMesh(const MDagPath& path, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMesh; }
    // Takes mesh shape nodes and mesh data objects.
    MStatus setObject(const MObject& object) override;
    MStatus setObject(const MDagPath& path);

    // Makes a mesh. parentOrOwner: a mesh data object (filled and returned), a transform
    // (a new shape below it is returned) or null (a new transform with the shape below it;
    // the transform is returned). Nodes are made straight in the scene (not undoable).
    MObject create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                   const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                   MObject parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);
    MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                   const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                   MObject parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);
    MObject create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                   const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                   const MFloatArray& uArray, const MFloatArray& vArray,
                   MObject parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);

    int numVertices(MStatus* status = nullptr) const;
    int numPolygons(MStatus* status = nullptr) const;
    int numEdges(MStatus* status = nullptr) const;
    int numFaceVertices(MStatus* status = nullptr) const;

    MStatus getPoints(MPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
    MStatus getPoints(MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
    MStatus getPoint(int vertexId, MPoint& position, MSpace::Space space = MSpace::kObject) const;
    // Object-space positions, three floats per vertex, valid until the mesh changes.
    const float* getRawPoints(MStatus* status = nullptr);
    // Changing positions of a shape whose "inMesh" is connected fails (it shows its input).
    MStatus setPoints(const MPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
    MStatus setPoints(const MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
    MStatus setPoint(int vertexId, const MPoint& position, MSpace::Space space = MSpace::kObject);

    int polygonVertexCount(int polygonId, MStatus* status = nullptr) const;
    MStatus getPolygonVertices(int polygonId, MIntArray& vertexList) const;
    MStatus getVertices(MIntArray& vertexCount, MIntArray& vertexList) const;
    MStatus getEdgeVertices(int edgeId, int2& vertexList) const;
    MStatus getPolygonEdges(int polygonId, MIntArray& edgeList) const;
    // Fan triangulation of every polygon: triangles per polygon, three vertices each.
    MStatus getTriangles(MIntArray& triangleCounts, MIntArray& triangleVertices) const;

    // UVs of the one UV set, "map1" (uvSet null or naming it).
    int numUVs(const MString* uvSet = nullptr, MStatus* status = nullptr) const;
    int numUVSets(MStatus* status = nullptr) const;
    MString currentUVSetName(MStatus* status = nullptr) const;
    MStatus getUVSetNames(MStringArray& setNames) const;
    MStatus getUV(int uvId, float& u, float& v, const MString* uvSet = nullptr) const;
    MStatus getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet = nullptr) const;
    MStatus getPolygonUV(int polygonId, int vertexIndex, float& u, float& v,
                         const MString* uvSet = nullptr) const;
    MStatus getPolygonUVid(int polygonId, int vertexIndex, int& uvId,
                           const MString* uvSet = nullptr) const;
    MStatus getAssignedUVs(MIntArray& uvCounts, MIntArray& uvIds,
                           const MString* uvSet = nullptr) const;
    // Replaces the UV table (assignments that name UVs past its end are dropped).
    MStatus setUVs(const MFloatArray& uArray, const MFloatArray& vArray,
                   const MString* uvSet = nullptr);
    // Assigns a UV to every face-vertex: uvCounts per polygon (equal to its vertex count),
    // uvIds in face-vertex order.
    MStatus assignUVs(const MIntArray& uvCounts, const MIntArray& uvIds,
                      const MString* uvSet = nullptr);
    // The UV of the surface point closest to pt (in the given space), interpolated inside the
    // triangle of that point; closestPolygon, when given, receives its face. Fails when the mesh
    // has no triangle or the face has no UVs.
    MStatus getUVAtPoint(const MPoint& pt, float2& uvPoint, MSpace::Space space = MSpace::kObject,
                         const MString* uvSet = nullptr, int* closestPolygon = nullptr) const;
};
