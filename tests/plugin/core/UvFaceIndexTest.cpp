#include "core/transfer/UvFaceIndex.h"

#include "meshDataTestUtils.h"

#include <maya/MItMeshPolygon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using layers_test::gridPlane;
using layers_test::makeMesh;
using layers_test::MeshArrays;

// Faces of 3 to 5 corners with their own UVs each (no sharing), small ones scattered over
// [0, 1]^2 and overlapping freely, plus a few large ones that span many grid cells.
MeshArrays uvSoup(std::mt19937& random, int faceCount, int largeFaces) {
    std::uniform_real_distribution<float> anywhere(0.0F, 1.0F);
    std::uniform_real_distribution<float> offset(-0.04F, 0.04F);
    std::uniform_int_distribution<int> corners(3, 5);
    MeshArrays arrays;
    for (int f = 0; f < faceCount; ++f) {
        const bool large = f % (faceCount / std::max(largeFaces, 1) + 1) == 0 && largeFaces > 0;
        const float cu = anywhere(random);
        const float cv = anywhere(random);
        const int count = corners(random);
        arrays.counts.push_back(count);
        for (int k = 0; k < count; ++k) {
            // Corners around the centre in angle order keep the fan triangles apart.
            const float angle = 6.2831853F * (static_cast<float>(k) + 0.3F * anywhere(random)) /
                                static_cast<float>(count);
            const float radius = (large ? 0.6F : 0.05F) * (0.5F + anywhere(random));
            const int id = static_cast<int>(arrays.points.size());
            arrays.points.emplace_back(cu + offset(random), anywhere(random), cv + offset(random));
            arrays.connects.push_back(id);
            arrays.us.push_back(cu + radius * std::cos(angle));
            arrays.vs.push_back(cv + radius * std::sin(angle));
            arrays.uvIds.push_back(id);
        }
    }
    return arrays;
}

// Query UVs: anywhere around the UV square (some outside every face), on the corners of the
// faces' UVs, and on points of their sides (shared edges in a grid).
std::vector<std::pair<float, float>> queries(std::mt19937& random, const MeshArrays& arrays,
                                             int count) {
    std::uniform_real_distribution<float> around(-0.2F, 1.2F);
    std::uniform_int_distribution<std::size_t> faceVertex(0, arrays.uvIds.size() - 1);
    std::uniform_int_distribution<int> kind(0, 2);
    const float fractions[] = {0.0F, 0.25F, 0.5F, 1.0F / 3.0F};
    std::vector<std::pair<float, float>> result;
    for (int q = 0; q < count; ++q) {
        switch (kind(random)) {
        case 0:
            result.emplace_back(around(random), around(random));
            break;
        case 1: {
            const int id = arrays.uvIds[faceVertex(random)];
            result.emplace_back(arrays.us[id], arrays.vs[id]);
            break;
        }
        default: {
            // Between two consecutive face-vertices of the same list: a side when they belong
            // to the same face, a chord across faces otherwise.
            const std::size_t i = faceVertex(random);
            const std::size_t j = i + 1 < arrays.uvIds.size() ? i + 1 : 0;
            const float t = fractions[q % 4];
            const int a = arrays.uvIds[i];
            const int b = arrays.uvIds[j];
            result.emplace_back(arrays.us[a] + t * (arrays.us[b] - arrays.us[a]),
                                arrays.vs[a] + t * (arrays.vs[b] - arrays.vs[a]));
            break;
        }
        }
    }
    return result;
}

struct IndexCase {
    const char* name;
    unsigned int seed;
    // 0: UV soup, 1: grid plane (shared UVs), 2: grid plane with every UV on one line.
    int kind;
    int faces;
    int largeFaces;
};

class UvFaceIndexTest : public ::testing::TestWithParam<IndexCase> {};

MeshArrays meshFor(const IndexCase& c, std::mt19937& random) {
    if (c.kind == 0)
        return uvSoup(random, c.faces, c.largeFaces);
    MeshArrays plane = gridPlane(c.faces, c.faces / 2 + 1, 2.0, 1.0);
    if (c.kind == 2)
        for (float& v : plane.vs)
            v = 0.5F;
    return plane;
}

TEST_P(UvFaceIndexTest, FindsTheSameFaceAndPointAsTheLinearScan) {
    std::mt19937 random(GetParam().seed);
    const MeshArrays arrays = meshFor(GetParam(), random);
    const MObject mesh = makeMesh(arrays);
    Transfer::UvFaceIndex index;
    ASSERT_EQ(index.build(mesh), MS::kSuccess);
    // A grid that keeps the faces spread: never a runaway number of entries.
    EXPECT_LE(index.entryCount(), 8 * arrays.counts.size() + index.cellCount());

    MItMeshPolygon linearFaces(mesh);
    MItMeshPolygon indexedFaces(mesh);
    int found = 0;
    for (const auto& query : queries(random, arrays, 3000)) {
        float2 linearUv = {query.first, query.second};
        float2 indexedUv = {query.first, query.second};
        MPoint linearPoint;
        MPoint indexedPoint;
        const bool linear = Transfer::seekFaceForGivenUI(linearFaces, linearUv, linearPoint);
        const bool indexed = index.seek(indexedFaces, indexedUv, indexedPoint);
        ASSERT_EQ(indexed, linear) << "uv " << query.first << ", " << query.second;
        if (!linear)
            continue;
        ++found;
        ASSERT_EQ(indexedFaces.index(), linearFaces.index())
            << "uv " << query.first << ", " << query.second;
        ASSERT_EQ(indexedPoint, linearPoint) << "uv " << query.first << ", " << query.second;
    }
    // Faces without UV area hold nothing; elsewhere both outcomes were exercised.
    if (GetParam().kind == 2) {
        EXPECT_EQ(found, 0);
    } else {
        EXPECT_GT(found, 100);
        EXPECT_LT(found, 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UvFaceIndexTest,
                         ::testing::Values(IndexCase{"SmallSoup", 1, 0, 40, 0},
                                           IndexCase{"OverlappingSoup", 2, 0, 600, 0},
                                           IndexCase{"SoupWithLargeFaces", 3, 0, 400, 8},
                                           IndexCase{"MostlyLargeFaces", 4, 0, 60, 60},
                                           IndexCase{"GridWithSharedEdges", 5, 1, 24, 0},
                                           IndexCase{"AllUvsOnALine", 6, 2, 6, 0}),
                         [](const ::testing::TestParamInfo<IndexCase>& info) {
                             return info.param.name;
                         });

TEST(UvFaceIndex, AMeshWithoutUvsHoldsNoUv) {
    MeshArrays plane = gridPlane(2, 2, 1.0, 1.0);
    plane.uvIds.clear();
    const MObject mesh = makeMesh(plane);
    Transfer::UvFaceIndex index;
    ASSERT_EQ(index.build(mesh), MS::kSuccess);
    MItMeshPolygon faces(mesh);
    float2 uv = {0.5F, 0.5F};
    MPoint point;
    EXPECT_FALSE(index.seek(faces, uv, point));
    EXPECT_FALSE(Transfer::seekFaceForGivenUI(faces, uv, point));
}

TEST(UvFaceIndex, ANanUvIsInNoFace) {
    const MObject mesh = makeMesh(gridPlane(2, 2, 1.0, 1.0));
    Transfer::UvFaceIndex index;
    ASSERT_EQ(index.build(mesh), MS::kSuccess);
    MItMeshPolygon faces(mesh);
    float2 uv = {std::numeric_limits<float>::quiet_NaN(), 0.5F};
    MPoint point;
    EXPECT_FALSE(index.seek(faces, uv, point));
}

} // namespace
