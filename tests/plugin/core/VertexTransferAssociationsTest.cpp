/*
 * Tests how vertex transfer associations are built between meshes and checks the sources each
 * destination vertex gets. The barycentric tests use a fixed right triangle. The association tests
 * build meshes with gridPlane and makeMesh, call initVertexTransferFrom in closest point, vertex
 * id or UV mode, and compare the share-weighted source positions with where each destination
 * vertex should land. The mirror tests pass one mesh as both source and destination and check
 * partners, axis positions, sides and the reverse destination lists. The range tests fill
 * associations by hand to exercise collectDestinations and isRangeOnPositiveSide.
 */
#include "core/transfer/VertexTransferAssociations.h"

#include "core/vertexrange.h"

#include "meshDataTestUtils.h"

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using layers_test::gridPlane;
using layers_test::makeMesh;
using layers_test::MeshArrays;
using Transfer::VertexTransferAssociations;
using Transfer::VertexTransferInfo;

// ---- barycentric coordinates

struct BaryCase {
    const char* name;
    double p[3];
    double expected[3];
};

// Each BaryCase gives one point, checked against the triangle (0,0,0), (2,0,0), (0,2,0), whose
// area is 2.
class BaryCoordsTest : public ::testing::TestWithParam<BaryCase> {};

TEST_P(BaryCoordsTest, AreAreaShares) {
    const double a[3] = {0, 0, 0};
    const double b[3] = {2, 0, 0};
    const double c[3] = {0, 2, 0};
    double out[3];
    // The expected values treat each corner's share as the area of the sub-triangle opposite it
    // over the whole area. For Inside, the point (0.5,0.5) with b and c spans area 1 of 2, so a
    // gets 0.5. For Above, (0,0,1) with b and c has cross product (2,2,4) and area sqrt(6), which
    // over 2 gives sqrt(6)/2.
    Transfer::calcBaryCoords_area(a, b, c, GetParam().p, out);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[k], GetParam().expected[k], 1e-12) << "corner " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaryCoordsTest,
    ::testing::Values(BaryCase{"FirstCorner", {0, 0, 0}, {1, 0, 0}},
                      BaryCase{"SecondCorner", {2, 0, 0}, {0, 1, 0}},
                      BaryCase{"EdgeMiddle", {1, 1, 0}, {0, 0.5, 0.5}},
                      BaryCase{"Inside", {0.5, 0.5, 0}, {0.5, 0.25, 0.25}},
                      // Unsigned areas: outside, the shares sum to more than 1.
                      BaryCase{"Outside", {2, 2, 0}, {1, 1, 1}},
                      // Off the plane the areas grow too.
                      BaryCase{"Above", {0, 0, 1}, {std::sqrt(6.0) / 2, 0.5, 0.5}}),
    [](const ::testing::TestParamInfo<BaryCase>& info) { return info.param.name; });

// The three corners are collinear, so the triangle has zero area. The shares are compared exactly,
// so each must be the literal 0.3333 and not 1.0/3.
TEST(BaryCoords, ADegenerateTriangleGivesFixedShares) {
    const double a[3] = {0, 0, 0};
    const double b[3] = {1, 0, 0};
    const double c[3] = {3, 0, 0};
    const double p[3] = {1, 1, 0};
    double out[3];
    Transfer::calcBaryCoords_area(a, b, c, p, out);
    EXPECT_EQ(out[0], 0.3333);
    EXPECT_EQ(out[1], 0.3333);
    EXPECT_EQ(out[2], 0.3333);
}

// ---- building associations

MMatrix translation(double x, double y, double z) {
    // MMatrix starts as the identity. Maya uses row vectors, so the translation goes in the bottom
    // row.
    MMatrix m;
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

MPoint pointOf(const MeshArrays& arrays, unsigned int vertex) {
    return arrays.points[vertex];
}

// The source position a destination vertex takes: its sources' positions by their shares.
MPoint interpolated(const MeshArrays& source, const VertexTransferInfo& info) {
    // The sum starts at the origin. With shares that add up to 1, the result is the point inside
    // the source triangle. With other sums, the point is scaled toward or away from the origin.
    MPoint result(0, 0, 0);
    for (const Transfer::VertexWeight& s : info.sources) {
        const MPoint p = pointOf(source, s.vertexId);
        result.x += s.weight * p.x;
        result.y += s.weight * p.y;
        result.z += s.weight * p.z;
    }
    return result;
}

// The sum is kept in float to match the weight type, so callers compare it with a 1e-5 tolerance.
float shareSum(const VertexTransferInfo& info) {
    float sum = 0;
    for (const Transfer::VertexWeight& s : info.sources)
        sum += s.weight;
    return sum;
}

// The source vertex with the largest share.
unsigned int strongestSource(const VertexTransferInfo& info) {
    // max_element with a strict less keeps the earliest of equal maxima, so ties resolve to the
    // first listed source.
    return std::max_element(info.sources.begin(), info.sources.end(),
                            [](const auto& a, const auto& b) { return a.weight < b.weight; })
        ->vertexId;
}

::testing::AssertionResult near(const MPoint& actual, const MPoint& expected,
                                double tolerance = 1e-5) {
    // Closeness is Euclidean distance. On failure, the message prints both points in full.
    if (actual.distanceTo(expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
           << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Each test gets a fresh Maya thread pool: it is initialized in SetUp and released in TearDown.
class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The threadsafe style re-runs the test binary for each death test instead of forking a
        // process whose pool threads may be running.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(MThreadPool::init(), MS::kSuccess);
    }
    void TearDown() override { MThreadPool::release(); }

    // A false third argument asks for a plain source-to-destination transfer. The checks are
    // EXPECTs, so a failed build still returns the result for the test to inspect. The size check
    // pins one info per destination vertex.
    VertexTransferAssociations build(const MeshArrays& source, const MeshArrays& destination,
                                     Transfer::VertexMappingMode mode,
                                     const MMatrix& sourceTransform = MMatrix(),
                                     const MMatrix& destinationTransform = MMatrix()) {
        VertexTransferAssociations result;
        EXPECT_EQ(result.initVertexTransferFrom(makeMesh(source), makeMesh(destination), false,
                                                sourceTransform, destinationTransform, VardelAxisX,
                                                mode),
                  MS::kSuccess);
        EXPECT_EQ(result.size(), destination.points.size());
        return result;
    }

    // The same MObject serves as source and destination, with identity transforms and the mirror
    // flag set. The axis picks the mirror plane: 0 for x and 2 for z in these tests.
    VertexTransferAssociations mirror(const MeshArrays& mesh, Transfer::VertexMappingMode mode,
                                      int axis = VardelAxisX) {
        VertexTransferAssociations result;
        const MObject object = makeMesh(mesh);
        EXPECT_EQ(
            result.initVertexTransferFrom(object, object, true, MMatrix(), MMatrix(), axis, mode),
            MS::kSuccess);
        return result;
    }

    // VardelAxisX is the axis code 0, used as the x mirror plane.
    static constexpr int VardelAxisX = 0;
};

// Vertices beyond 1e15 (destination or source) are left out: no sources, and on the negative
// side of a mirror plane; every other vertex keeps its association.
TEST_F(AssociationTest, VerticesWithoutUsablePositionsAreLeftOut) {
    // Source vertex 4 sits at 1e200 and destination vertex 0 at y = -2e15, both beyond the 1e15
    // limit. In vertex id mode, destination 4 would take source 4, so it ends up empty too.
    MeshArrays source = gridPlane(2, 2, 4, 4);
    source.points[4] = MPoint(1e200, 0, 0);
    MeshArrays destination = gridPlane(2, 2, 4, 4);
    destination.points[0] = MPoint(0, -2e15, 0);
    const VertexTransferAssociations associations = build(source, destination, Transfer::vertexId);
    for (unsigned int d = 0; d < destination.points.size(); ++d) {
        const VertexTransferInfo& info = associations.getVertexTransferInfo(d);
        // Vertex 0 is unusable as a destination and vertex 4 is unusable as a source. Every other
        // vertex keeps its one same-id source.
        if (d == 0 || d == 4) {
            EXPECT_TRUE(info.sources.empty()) << "vertex " << d;
            continue;
        }
        ASSERT_EQ(info.sources.size(), 1u) << "vertex " << d;
        EXPECT_EQ(info.sources[0].vertexId, d);
    }

    // For the mirror, vertex 2 at x = 1e16 gets no sources and an axis position of 0. A position
    // of exactly 0 does not count as the positive side.
    MeshArrays mesh = gridPlane(2, 2, 4, 4);
    mesh.points[2] = MPoint(1e16, 0, 0);
    const VertexTransferAssociations mirrored = mirror(mesh, Transfer::closestPoint);
    EXPECT_TRUE(mirrored.getVertexTransferInfo(2).sources.empty());
    EXPECT_EQ(mirrored.getVertexTransferInfo(2).axisPosition, 0.0);
    EXPECT_FALSE(mirrored.getVertexTransferInfo(2).isPositiveSide());
}

TEST_F(AssociationTest, ClosestPointTakesTheTriangleUnderTheVertex) {
    // A coarser plane below a finer one: every destination vertex projects straight down.
    const MeshArrays source = gridPlane(2, 2, 4, 4, 0.0);
    // Both planes are 4 by 4 wide. The 5 by 3 subdivision puts destination vertices inside source
    // triangles, so each needs three corner shares.
    const MeshArrays destination = gridPlane(5, 3, 4, 4, 1.0);
    const VertexTransferAssociations associations =
        build(source, destination, Transfer::closestPoint);
    for (unsigned int d = 0; d < destination.points.size(); ++d) {
        const VertexTransferInfo& info = associations.getVertexTransferInfo(d);
        // Three sources are the corners of one source triangle, and their shares must add up to 1.
        ASSERT_EQ(info.sources.size(), 3u) << "vertex " << d;
        EXPECT_NEAR(shareSum(info), 1.0f, 1e-5f) << "vertex " << d;
        MPoint below = pointOf(destination, d);
        below.y = 0.0;
        EXPECT_TRUE(near(interpolated(source, info), below)) << "vertex " << d;
        // Only mirror builds fill reverse destination lists; a plain build leaves them empty.
        EXPECT_TRUE(info.destinations.empty());
    }
}

TEST_F(AssociationTest, ClosestPointSearchesInWorldSpaceAndAnswersInSourceObjectSpace) {
    // The source sits 10 to the right in the world, the destination is moved there too: the answer
    // is the same as with both at the origin, in the source's own coordinates.
    const MeshArrays source = gridPlane(2, 2, 4, 4, 0.0);
    // The destination's local y of 0.5 shifted by -0.25 puts it 0.25 above the source in the
    // world. Its x and z still match the source's own coordinates.
    const MeshArrays destination = gridPlane(3, 3, 4, 4, 0.5);
    const VertexTransferAssociations associations =
        build(source, destination, Transfer::closestPoint, translation(10, 0, 0),
              translation(10, -0.25, 0));
    for (unsigned int d = 0; d < destination.points.size(); ++d) {
        MPoint below = pointOf(destination, d);
        below.y = 0.0;
        EXPECT_TRUE(near(interpolated(source, associations.getVertexTransferInfo(d)), below))
            << "vertex " << d;
    }
}

// Vertex ids match by index, not by position. Destination vertex 3 takes source vertex 3 even
// though the 4-per-row grid puts them at different places. Vertices 9 to 15 have no source of that
// id.
TEST_F(AssociationTest, VertexIdFallsBackToClosestPointForTheSurplusOnly) {
    const MeshArrays source = gridPlane(2, 2, 4, 4);           // 9 vertices
    const MeshArrays destination = gridPlane(3, 3, 4, 4, 0.1); // 16 vertices
    const VertexTransferAssociations associations = build(source, destination, Transfer::vertexId);
    for (unsigned int d = 0; d < destination.points.size(); ++d) {
        const VertexTransferInfo& info = associations.getVertexTransferInfo(d);
        if (d < source.points.size()) {
            ASSERT_EQ(info.sources.size(), 1u) << "vertex " << d;
            EXPECT_EQ(info.sources[0].vertexId, d);
            // An id match is a single source with a full share of exactly 1.
            EXPECT_EQ(info.sources[0].weight, 1.0f);
            continue;
        }
        ASSERT_EQ(info.sources.size(), 3u) << "vertex " << d;
        MPoint below = pointOf(destination, d);
        below.y = 0.0;
        EXPECT_TRUE(near(interpolated(source, info), below)) << "vertex " << d;
    }
}

// The 8 by 8 source with the same UV layout as the 4 by 4 destination makes a UV match land at
// twice the destination's x and z. For example, a destination vertex at x = 1 maps to source x =
// 2. The destination's height of 3 plays no part.
TEST_F(AssociationTest, UvSpaceFindsTheSourcePointWithTheSameUv) {
    // The source plane is wider; the same UVs sit at positions scaled by 2 in x and z.
    const MeshArrays source = gridPlane(3, 2, 8, 8, 0.0);
    const MeshArrays destination = gridPlane(4, 4, 4, 4, 3.0);
    const VertexTransferAssociations associations = build(source, destination, Transfer::uvSpace);
    for (unsigned int d = 0; d < destination.points.size(); ++d) {
        const VertexTransferInfo& info = associations.getVertexTransferInfo(d);
        ASSERT_EQ(info.sources.size(), 3u) << "vertex " << d;
        const MPoint p = pointOf(destination, d);
        EXPECT_TRUE(near(interpolated(source, info), MPoint(2 * p.x, 0, 2 * p.z)))
            << "vertex " << d;
    }
}

TEST_F(AssociationTest, UvSpaceFallsBackToClosestPointOutsideTheSourceUvs) {
    // The source's UVs cover only [0, 0.5]^2: destination vertices with a larger u or v are found
    // by closest point, the others by UV (which lands on the scaled position).
    const MeshArrays source = gridPlane(2, 2, 4, 4, 0.0, 0.5F);
    const MeshArrays destination = gridPlane(4, 4, 4, 4, 1.0);
    const VertexTransferAssociations associations = build(source, destination, Transfer::uvSpace);
    for (unsigned int d = 0; d < destination.points.size(); ++d) {
        const float u = destination.us[d];
        const float v = destination.vs[d];
        const MPoint p = pointOf(destination, d);
        // Inside the source UVs, a destination x in [-2, 0] stretches over the source's [-2, 2]:
        // p.x = -1 gives 2·1 − 2 = 0, and p.z = 1 gives 2 − 2·1 = 0. Outside them, the closest
        // point straight below is expected.
        const MPoint expected = u <= 0.5F && v <= 0.5F
                                    ? MPoint(2 * (p.x + 2) - 2, 0, 2 - 2 * (2 - p.z))
                                    : MPoint(p.x, 0, p.z);
        EXPECT_TRUE(near(interpolated(source, associations.getVertexTransferInfo(d)), expected))
            << "vertex " << d << " uv " << u << ", " << v;
    }
}

TEST_F(AssociationTest, UvSpaceWithoutDestinationUvsUsesClosestPoint) {
    const MeshArrays source = gridPlane(2, 2, 4, 4, 0.0);
    MeshArrays destination = gridPlane(3, 3, 4, 4, 1.0);
    // Clearing the destination's UV ids leaves nothing to match in UV space, so every vertex must
    // fall back to the point straight below.
    destination.uvIds.clear();
    const VertexTransferAssociations associations = build(source, destination, Transfer::uvSpace);
    for (unsigned int d = 0; d < destination.points.size(); ++d) {
        MPoint below = pointOf(destination, d);
        below.y = 0.0;
        EXPECT_TRUE(near(interpolated(source, associations.getVertexTransferInfo(d)), below));
    }
}

// Looks up a node by name through a selection list. On failure it only records an EXPECT failure
// and returns a null MObject.
MObject shapeNamed(const char* name) {
    MSelectionList list;
    list.add(name);
    MObject node;
    EXPECT_EQ(list.getDependNode(0, node), MS::kSuccess) << name;
    return node;
}

TEST_F(AssociationTest, ShapeNodesInTheSceneWithTheirWorldTransforms) {
    ASSERT_TRUE(MGlobal::executeCommand("file -new -force"));
    // polyPlane -n names the transform source and its shape sourceShape. The shape is looked up as
    // the mesh and the transform as the node to move.
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 2 -sy 2 -n source"));
    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 4 -h 4 -sx 3 -sy 3 -n destination"));
    const MObject source = shapeNamed("sourceShape");
    const MObject destination = shapeNamed("destinationShape");
    MFnTransform(shapeNamed("source")).setTranslation(MVector(0, 0, 5), MSpace::kTransform);
    // Both planes share x and z in the world, with the destination 1 above, so each destination
    // vertex projects straight onto the source.
    MFnTransform(shapeNamed("destination")).setTranslation(MVector(0, 1, 5), MSpace::kTransform);
    MDagPath sourcePath;
    MDagPath destinationPath;
    ASSERT_EQ(MDagPath::getAPathTo(source, sourcePath), MS::kSuccess);
    ASSERT_EQ(MDagPath::getAPathTo(destination, destinationPath), MS::kSuccess);

    VertexTransferAssociations associations;
    // inclusiveMatrix includes the shape's parent transforms, giving each mesh's world matrix.
    ASSERT_EQ(associations.initVertexTransferFrom(
                  source, destination, false, sourcePath.inclusiveMatrix(),
                  destinationPath.inclusiveMatrix(), 0, Transfer::closestPoint),
              MS::kSuccess);
    MPointArray sourcePoints;
    MPointArray destinationPoints;
    MFnMesh(source).getPoints(sourcePoints, MSpace::kObject);
    MFnMesh(destination).getPoints(destinationPoints, MSpace::kObject);
    ASSERT_EQ(associations.size(), destinationPoints.length());
    for (unsigned int d = 0; d < associations.size(); ++d) {
        MPoint taken(0, 0, 0);
        for (const auto& s : associations.getVertexTransferInfo(d).sources)
            taken += MVector(sourcePoints[s.vertexId]) * s.weight;
        // Both planes lie at local y = 0 with the same extent, so the projected source point
        // equals the destination vertex in object space.
        EXPECT_TRUE(near(taken, destinationPoints[d])) << "vertex " << d;
    }
    // Starts a new scene so the named nodes do not leak into later tests.
    ASSERT_TRUE(MGlobal::executeCommand("file -new -force"));
}

TEST_F(AssociationTest, AMissingMeshFailsAndLeavesNoAssociation) {
    const MObject plane = makeMesh(gridPlane(2, 2, 4, 4));
    VertexTransferAssociations associations;
    // A successful mirror build first sets the initialized state that the failing calls must then
    // clear.
    ASSERT_EQ(associations.initVertexTransferFrom(plane, plane, true, MMatrix(), MMatrix(), 0,
                                                  Transfer::closestPoint),
              MS::kSuccess);
    ASSERT_TRUE(associations.isInitialized());
    // A null source makes the build fail, and the associations must not stay initialized from the
    // earlier success.
    EXPECT_NE(associations.initVertexTransferFrom(MObject(), plane, false, MMatrix(), MMatrix(), 0,
                                                  Transfer::closestPoint),
              MS::kSuccess);
    EXPECT_FALSE(associations.isInitialized());
    EXPECT_NE(associations.initVertexTransferFrom(plane, MObject(), false, MMatrix(), MMatrix(), 0,
                                                  Transfer::uvSpace),
              MS::kSuccess);
    EXPECT_FALSE(associations.isInitialized());
}

// ---- mirror

struct MirrorCase {
    const char* name;
    Transfer::VertexMappingMode mode;
    int axis;
};

// Combines the fixture's thread pool setup with the MirrorCase parameters.
class MirrorAssociationTest : public AssociationTest,
                              public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(MirrorAssociationTest, EachVertexTakesItsMirroredPartner) {
    // 5 x 3 quads, symmetric in x and in z; the middle column lies on the x plane.
    const int sx = 4;
    const int sy = 2;
    // Subdividing 4 by 2 gives 5 by 3 vertices, symmetric about x = 0 and z = 0.
    const MeshArrays plane = gridPlane(sx, sy, 4, 2);
    const int axis = GetParam().axis;
    const VertexTransferAssociations associations = mirror(plane, GetParam().mode, axis);
    const bool alongZ = axis == 2;
    for (int j = 0; j <= sy; ++j) {
        for (int i = 0; i <= sx; ++i) {
            // Vertices run row by row, sx + 1 per row.
            const unsigned int d = unsigned(j * (sx + 1) + i);
            // Mirroring in x reverses the column and mirroring in z reverses the row. For example,
            // vertex 1 (row 0, column 1) partners vertex 3 in x and vertex 11 in z.
            const unsigned int partner =
                alongZ ? unsigned((sy - j) * (sx + 1) + i) : unsigned(j * (sx + 1) + sx - i);
            const VertexTransferInfo& info = associations.getVertexTransferInfo(d);
            const double position = alongZ ? plane.points[d].z : plane.points[d].x;
            // The axis position must equal the vertex's coordinate along the mirror axis exactly.
            // The middle column, at 0, counts as the negative side.
            EXPECT_EQ(info.axisPosition, position) << "vertex " << d;
            EXPECT_EQ(info.isPositiveSide(), position > 0) << "vertex " << d;
            ASSERT_FALSE(info.sources.empty()) << "vertex " << d;
            EXPECT_EQ(strongestSource(info), partner) << "vertex " << d;
            // Each vertex's mirror image is exactly a vertex, so its strongest share must be close
            // to 1.
            EXPECT_NEAR(
                std::max_element(info.sources.begin(), info.sources.end(),
                                 [](const auto& a, const auto& b) { return a.weight < b.weight; })
                    ->weight,
                1.0f, 1e-5f)
                << "vertex " << d;
        }
    }
}

TEST_P(MirrorAssociationTest, DestinationsAreTheReverseListsInAscendingOrder) {
    const MeshArrays plane = gridPlane(4, 2, 4, 2);
    const VertexTransferAssociations associations = mirror(plane, GetParam().mode, GetParam().axis);
    const unsigned int count = associations.size();
    std::vector<std::vector<unsigned int>> expected(count);
    // Scanning destination vertices in ascending order fills each expected list in ascending
    // order, so the comparison also checks the order.
    for (unsigned int d = 0; d < count; ++d)
        for (const auto& source : associations.getVertexTransferInfo(d).sources)
            expected[source.vertexId].push_back(d);
    for (unsigned int v = 0; v < count; ++v)
        EXPECT_EQ(associations.getVertexTransferInfo(v).destinations, expected[v])
            << "vertex " << v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorAssociationTest,
    ::testing::Values(MirrorCase{"ClosestPointX", Transfer::closestPoint, 0},
                      MirrorCase{"ClosestPointZ", Transfer::closestPoint, 2},
                      MirrorCase{"ClosestPointUndefinedAxisIsX", Transfer::closestPoint, 3},
                      MirrorCase{"UvSpaceX", Transfer::uvSpace, 0}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) { return info.param.name; });

// An open cylinder of 8 sides and 4 rings around the y axis, symmetric in x and in z.
MeshArrays cylinder() {
    // Vertex k of a ring sits at angle 2πk/8 on the unit circle, and the rings run from y = -1.5
    // to 1.5. Vertex k's x mirror is k' = 4 − k mod 8, and its z mirror is 8 − k mod 8.
    const int sides = 8;
    const int rings = 4;
    MeshArrays arrays;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < sides; ++k)
            arrays.points.emplace_back(std::cos(2 * M_PI * k / sides), r - 1.5,
                                       std::sin(2 * M_PI * k / sides));
    for (int r = 0; r + 1 < rings; ++r) {
        for (int k = 0; k < sides; ++k) {
            const int a = r * sides + k;
            // The modulo wraps the last side back to vertex 0 of the ring. Faces join ring r to
            // ring r+1 only, so the ends stay open.
            const int b = r * sides + (k + 1) % sides;
            arrays.counts.push_back(4);
            for (const int v : {a, b, b + sides, a + sides})
                arrays.connects.push_back(v);
        }
    }
    return arrays;
}

TEST_F(AssociationTest, MirrorOfACylinderTakesTheVertexAtTheMirroredPosition) {
    const MeshArrays mesh = cylinder();
    for (const int axis : {0, 2}) {
        const VertexTransferAssociations associations = mirror(mesh, Transfer::closestPoint, axis);
        for (unsigned int v = 0; v < associations.size(); ++v) {
            const VertexTransferInfo& info = associations.getVertexTransferInfo(v);
            MPoint mirrored = mesh.points[v];
            // Flips only the coordinate of the mirror axis, which is z for axis 2 and x for axis
            // 0.
            mirrored[axis == 2 ? 2 : 0] = -mirrored[axis == 2 ? 2 : 0];
            EXPECT_TRUE(near(pointOf(mesh, strongestSource(info)), mirrored))
                << "axis " << axis << " vertex " << v;
            EXPECT_TRUE(near(interpolated(mesh, info), mirrored))
                << "axis " << axis << " vertex " << v;
            // Destination lists are also required to stay sorted in this closed, wrapping mesh.
            EXPECT_TRUE(std::is_sorted(info.destinations.begin(), info.destinations.end()));
        }
    }
}

TEST_F(AssociationTest, MirrorByVertexIdMapsEveryVertexToItself) {
    const MeshArrays plane = gridPlane(3, 2, 4, 2);
    // With vertex id mapping, a mirror has no partner to seek, so each vertex maps onto itself.
    const VertexTransferAssociations associations = mirror(plane, Transfer::vertexId);
    for (unsigned int v = 0; v < associations.size(); ++v) {
        const VertexTransferInfo& info = associations.getVertexTransferInfo(v);
        ASSERT_EQ(info.sources.size(), 1u);
        EXPECT_EQ(info.sources[0].vertexId, v);
        EXPECT_EQ(info.sources[0].weight, 1.0f);
        // Because the vertex is its own only source, its reverse list holds just itself.
        EXPECT_EQ(info.destinations, std::vector<unsigned int>{v});
        EXPECT_EQ(info.axisPosition, plane.points[v].x);
    }
}

TEST_F(AssociationTest, MirrorInUvSpaceSeeksTheMirroredUNotTheMirroredPosition) {
    // The plane lies right of the mirror plane, so mirrored positions are nowhere near it; only u
    // -> 1 - u with v kept explains the answer: vertex i of a row (u = i / 4) takes vertex 4 - i of
    // the same row, e.g. u = 0.25 is sought at 0.75.
    MeshArrays plane = gridPlane(4, 2, 4, 2);
    // Moving every point 10 to the right puts all axis positions above 0 and their mirrored
    // positions far from the mesh.
    for (MPoint& point : plane.points)
        point.x += 10.0;
    const VertexTransferAssociations associations = mirror(plane, Transfer::uvSpace);
    for (unsigned int v = 0; v < associations.size(); ++v) {
        // Each row holds 5 vertices.
        const unsigned int i = v % 5;
        const unsigned int row = v / 5;
        const VertexTransferInfo& info = associations.getVertexTransferInfo(v);
        EXPECT_EQ(strongestSource(info), row * 5 + (4 - i)) << "vertex " << v;
        EXPECT_TRUE(info.isPositiveSide());
    }
}

// ---- ranges over an association

VertexTransferAssociations handBuilt(const std::vector<double>& axisPositions,
                                     const std::vector<std::vector<unsigned int>>& destinations) {
    VertexTransferAssociations associations;
    associations.resize(static_cast<unsigned int>(axisPositions.size()));
    for (unsigned int v = 0; v < axisPositions.size(); ++v) {
        associations.getVertexTransferInfo(v).axisPosition = axisPositions[v];
        if (v < destinations.size())
            associations.getVertexTransferInfo(v).destinations = destinations[v];
    }
    return associations;
}

VertexRange indexed(const std::vector<unsigned int>& vertices) {
    VertexRange range;
    for (const unsigned int v : vertices)
        range.addVertex(v);
    return range;
}

// Vertex 0 lists 3 and vertex 2 lists 0 and 4, so their union sorted is {0, 3, 4}. Vertices 1 and
// 3 list nothing.
TEST(AssociationRanges, CollectDestinationsAddsEveryReverseEntry) {
    const VertexTransferAssociations associations =
        handBuilt({1, 1, 1, 1, 1}, {{3}, {}, {0, 4}, {}, {}});
    VertexRange out;
    associations.collectDestinations(indexed({0, 2}), out);
    // The sorted values are read only after the cache is rebuilt.
    out.rebuildSortedCache();
    EXPECT_EQ(out.sortedValues, (std::vector<unsigned int>{0, 3, 4}));

    VertexRange nothing;
    associations.collectDestinations(indexed({1, 3}), nothing);
    EXPECT_TRUE(nothing.empty());
}

struct SideCase {
    const char* name;
    std::vector<double> axisPositions;
    bool positive;
};

class RangeSideTest : public ::testing::TestWithParam<SideCase> {};

// The cases require a vertex to count as positive only above 0. Positives must at least equal the
// rest: a 1-to-1 tie is positive, {0, 0, 1} is not, and an empty range is positive.
TEST_P(RangeSideTest, CountsVerticesOnEachSide) {
    const VertexTransferAssociations associations = handBuilt(GetParam().axisPositions, {});
    VertexRange all;
    all.setToAllVerts(static_cast<unsigned int>(GetParam().axisPositions.size()));
    EXPECT_EQ(Transfer::isRangeOnPositiveSide(all, associations), GetParam().positive);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeSideTest,
                         ::testing::Values(SideCase{"MostlyPositive", {1, 2, -1}, true},
                                           SideCase{"MostlyNegative", {1, -2, -1}, false},
                                           SideCase{"TieCountsAsPositive", {0.5, -0.5}, true},
                                           SideCase{"OnThePlaneIsNegative", {0, 0, 1}, false},
                                           SideCase{"Empty", {}, true}),
                         [](const ::testing::TestParamInfo<SideCase>& info) {
                             return info.param.name;
                         });

#ifdef VRDL2_ASSERTIONS
// The message is a regex, so the parentheses of the expected assertion text are escaped.
TEST(AssociationDeathTest, InfoOfAMissingVertex) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const VertexTransferAssociations associations = handBuilt({1, 1}, {});
    EXPECT_DEATH(associations.getVertexTransferInfo(2), "vertex < infos.size\\(\\)");
}
#endif

} // namespace
