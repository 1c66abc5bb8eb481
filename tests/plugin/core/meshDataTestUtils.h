#pragma once

// Small meshes made in host mesh data, with full control over positions, faces and UVs, for
// the association and neighbour tests.

#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include <gtest/gtest.h>

#include <vector>

namespace layers_test {

struct MeshSpec {
    std::vector<MPoint> points;
    std::vector<int> counts;
    std::vector<int> connects;
    // One UV per entry; uvIds name them per face-vertex (none: the mesh has no UVs).
    std::vector<float> us;
    std::vector<float> vs;
    std::vector<int> uvIds;
};

inline MObject makeMesh(const MeshSpec& spec) {
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MPointArray points;
    for (const MPoint& point : spec.points)
        points.append(point);
    MIntArray counts;
    for (const int count : spec.counts)
        counts.append(count);
    MIntArray connects;
    for (const int vertex : spec.connects)
        connects.append(vertex);
    MStatus status;
    MFnMesh meshFn;
    meshFn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points,
                  counts, connects, data, &status);
    EXPECT_EQ(status, MS::kSuccess);
    if (!spec.uvIds.empty()) {
        MFloatArray us;
        MFloatArray vs;
        for (std::size_t i = 0; i < spec.us.size(); ++i) {
            us.append(spec.us[i]);
            vs.append(spec.vs[i]);
        }
        MIntArray uvIds;
        for (const int id : spec.uvIds)
            uvIds.append(id);
        EXPECT_EQ(meshFn.setUVs(us, vs), MS::kSuccess);
        EXPECT_EQ(meshFn.assignUVs(counts, uvIds), MS::kSuccess);
    }
    return data;
}

// A plane of sx by sy quads in the xz plane, centred on the origin, raised to height y; vertex
// (i, j) is j * (sx + 1) + i at x = -width / 2 + width * i / sx and has the UV
// (i / sx, j / sy) scaled by uvScale, shared by its faces.
inline MeshSpec gridPlane(int sx, int sy, double width, double depth, double y = 0.0,
                          float uvScale = 1.0F) {
    MeshSpec spec;
    for (int j = 0; j <= sy; ++j) {
        for (int i = 0; i <= sx; ++i) {
            spec.points.emplace_back(-width / 2 + width * i / sx, y, depth / 2 - depth * j / sy);
            spec.us.push_back(uvScale * static_cast<float>(i) / static_cast<float>(sx));
            spec.vs.push_back(uvScale * static_cast<float>(j) / static_cast<float>(sy));
        }
    }
    const int columns = sx + 1;
    for (int j = 0; j < sy; ++j) {
        for (int i = 0; i < sx; ++i) {
            const int a = j * columns + i;
            spec.counts.push_back(4);
            for (const int vertex : {a, a + 1, a + columns + 1, a + columns})
                spec.connects.push_back(vertex);
        }
    }
    spec.uvIds = spec.connects;
    return spec;
}

} // namespace layers_test
