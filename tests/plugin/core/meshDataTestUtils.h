#pragma once

// Small meshes made in host mesh data or as mesh shapes, with full control over positions,
// faces and UVs, for the association, neighbour and paint tool tests.

#include <maya/MFloatArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include <gtest/gtest.h>

#include <vector>

namespace layers_test {

struct MeshArrays {
    std::vector<MPoint> points;
    std::vector<int> counts;
    std::vector<int> connects;
    // One UV per entry; uvIds name them per face-vertex (none: the mesh has no UVs).
    std::vector<float> us;
    std::vector<float> vs;
    std::vector<int> uvIds;
};

// The points and faces of arrays in the host's array types, as MFnMesh::create takes them.
struct HostMeshArrays {
    explicit HostMeshArrays(const MeshArrays& arrays) {
        for (const MPoint& point : arrays.points)
            points.append(point);
        for (const int count : arrays.counts)
            counts.append(count);
        for (const int vertex : arrays.connects)
            connects.append(vertex);
    }
    MPointArray points;
    MIntArray counts;
    MIntArray connects;
};

// meshFn.create in parent: mesh data, or the null object for a shape under a new transform
// (then the transform is returned). UVs are not set.
inline MObject createMesh(MFnMesh& meshFn, const HostMeshArrays& host, const MObject& parent) {
    MStatus status;
    const MObject created = meshFn.create(static_cast<int>(host.points.length()),
                                          static_cast<int>(host.counts.length()), host.points,
                                          host.counts, host.connects, parent, &status);
    EXPECT_EQ(status, MS::kSuccess);
    return created;
}

// A mesh shape (under a new transform) with the points and faces of arrays; returns the shape.
inline MObject makeShape(const MeshArrays& arrays) {
    MFnMesh meshFn;
    const MObject transform = createMesh(meshFn, HostMeshArrays(arrays), MObject::kNullObj);
    return MFnDagNode(transform).child(0);
}

// Mesh data with the points, faces and UVs of arrays.
inline MObject makeMesh(const MeshArrays& arrays) {
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    const HostMeshArrays host(arrays);
    MFnMesh meshFn;
    createMesh(meshFn, host, data);
    if (!arrays.uvIds.empty()) {
        MFloatArray us;
        MFloatArray vs;
        for (std::size_t i = 0; i < arrays.us.size(); ++i) {
            us.append(arrays.us[i]);
            vs.append(arrays.vs[i]);
        }
        MIntArray uvIds;
        for (const int id : arrays.uvIds)
            uvIds.append(id);
        EXPECT_EQ(meshFn.setUVs(us, vs), MS::kSuccess);
        EXPECT_EQ(meshFn.assignUVs(host.counts, uvIds), MS::kSuccess);
    }
    return data;
}

// A plane of sx by sy quads in the xz plane, centred on the origin, raised to height y; vertex
// (i, j) is j * (sx + 1) + i at x = -width / 2 + width * i / sx and has the UV
// (i / sx, j / sy) scaled by uvScale, shared by its faces.
inline MeshArrays gridPlane(int sx, int sy, double width, double depth, double y = 0.0,
                            float uvScale = 1.0F) {
    MeshArrays arrays;
    for (int j = 0; j <= sy; ++j) {
        for (int i = 0; i <= sx; ++i) {
            arrays.points.emplace_back(-width / 2 + width * i / sx, y, depth / 2 - depth * j / sy);
            arrays.us.push_back(uvScale * static_cast<float>(i) / static_cast<float>(sx));
            arrays.vs.push_back(uvScale * static_cast<float>(j) / static_cast<float>(sy));
        }
    }
    const int columns = sx + 1;
    for (int j = 0; j < sy; ++j) {
        for (int i = 0; i < sx; ++i) {
            const int a = j * columns + i;
            arrays.counts.push_back(4);
            for (const int vertex : {a, a + 1, a + columns + 1, a + columns})
                arrays.connects.push_back(vertex);
        }
    }
    arrays.uvIds = arrays.connects;
    return arrays;
}

} // namespace layers_test
