// Mesh queries on the triangulated surface: closest points (MMeshIntersector) against a
// brute-force scan, transforms, UVs at points and points at UVs, the faces' triangles, jumps of
// the iterators, many threads asking at once, and meshes made from plain arrays.

#include "graphTestTypes.h"

#include "geometry/polyCylinder.h"
#include "geometry/polyPlane.h"

#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFnTransform.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MMatrix.h>
#include <maya/MMeshIntersector.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using host_detail::PrimitiveMesh;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Builds an MIntArray from a vector, casting the size to the unsigned count the constructor takes.
MIntArray intArray(const std::vector<int>& values) {
    return MIntArray(values.data(), static_cast<unsigned int>(values.size()));
}

// A mesh data object made from a primitive's arrays, with its UVs when it has them.
MObject meshData(const PrimitiveMesh& arrays, bool withUVs = true) {
    // arrays.points is flat, three doubles per vertex.
    MPointArray points;
    for (unsigned int i = 0; i < arrays.vertexCount(); ++i)
        points.append(arrays.points[3 * i], arrays.points[3 * i + 1], arrays.points[3 * i + 2]);
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFnMesh meshFn;
    MStatus status;
    meshFn.create(static_cast<int>(arrays.vertexCount()), static_cast<int>(arrays.counts.size()),
                  points, intArray(arrays.counts), intArray(arrays.connects), data, &status);
    EXPECT_TRUE(status) << status.errorString().asChar();
    // assignUVs reuses the polygon counts because uvIds holds one id per polygon corner.
    if (withUVs && !arrays.u.empty()) {
        MFloatArray u(arrays.u.data(), static_cast<unsigned int>(arrays.u.size()));
        MFloatArray v(arrays.v.data(), static_cast<unsigned int>(arrays.v.size()));
        EXPECT_TRUE(meshFn.setUVs(u, v));
        EXPECT_TRUE(meshFn.assignUVs(intArray(arrays.counts), intArray(arrays.uvIds)));
    }
    return data;
}

// A bumpy grid of quads over [0, 4] x [0, 4] with random heights, whose first row of cells is
// one pentagon and one hexagon so that fans of more than two triangles are searched too.
PrimitiveMesh bumpyMesh(unsigned int seed) {
    // A fixed seed makes every run build the same surface.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> height(-0.6, 0.6);
    PrimitiveMesh mesh;
    // A 5 x 5 grid of 25 points with x = i, z = j and y random in [-0.6, 0.6]; id(i, j) = j * 5 +
    // i, so id(2, 2) = 12.
    const int n = 5;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            mesh.addPoint(i, height(random), j);
    }
    auto id = [n](int i, int j) { return j * n + i; };
    // Face 0 joins the first two cells into five corners and face 1 joins the next two into six,
    // which is why face 1 later reports six corners.
    mesh.counts.push_back(5);
    mesh.connects.insert(mesh.connects.end(), {id(0, 0), id(0, 1), id(1, 1), id(2, 1), id(2, 0)});
    mesh.counts.push_back(6);
    mesh.connects.insert(mesh.connects.end(),
                         {id(2, 0), id(2, 1), id(3, 1), id(4, 1), id(4, 0), id(3, 0)});
    // The remaining three rows of four quads give 12 faces, 14 in total, so face index 14 is out
    // of range.
    for (int j = 1; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            mesh.counts.push_back(4);
            mesh.connects.insert(mesh.connects.end(),
                                 {id(i, j), id(i, j + 1), id(i + 1, j + 1), id(i + 1, j)});
        }
    }
    return mesh;
}

MVector toVector(const MPoint& p) {
    return MVector(p.x, p.y, p.z);
}

// The closest point of triangle (a, b, c) to p, by the regions of the triangle's corners and
// sides.
MPoint closestOnTriangle(const MPoint& p, const MPoint& a, const MPoint& b, const MPoint& c) {
    // d1 and d2 project p - a onto the sides ab and ac; when both are at most zero, p lies beyond
    // corner a.
    const MVector ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0)
        return a;
    const MVector bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc, vb and va are the signed area terms whose signs pick the side regions ab, ac and bc.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const MVector cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    // Example: p = (0.5, 1, 0.5) with a at the origin, b = (1, 0, 0) and c = (0, 0, 1) gives d3 =
    // -0.5, d4 = 0.5, d5 = 0.5, d6 = -0.5 and va = 0, so it lands on side bc at (0.5, 0, 0.5).
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Inside the triangle the result is a plus the weighted sides, with weights vb and vc divided
    // by their sum with va.
    const double denominator = 1.0 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// The smallest distance from p to any triangle of MFnMesh::getTriangles.
double bruteForceDistance(const MFnMesh& mesh, const MPoint& p) {
    MIntArray counts, vertices;
    mesh.getTriangles(counts, vertices);
    MPointArray points;
    mesh.getPoints(points);
    // Stays HUGE_VAL when the mesh has no triangles.
    double best = HUGE_VAL;
    // The t + 2 check stops before a trailing partial triple.
    for (unsigned int t = 0; t + 2 < vertices.length(); t += 3) {
        const MPoint q = closestOnTriangle(p, points[vertices[t]], points[vertices[t + 1]],
                                           points[vertices[t + 2]]);
        best = std::min(best, p.distanceTo(q));
    }
    return best;
}

MPoint asPoint(const MFloatPoint& p) {
    return MPoint(p.x, p.y, p.z);
}

// A fixed seed for repeatable points, each coordinate uniform in [low, high).
std::vector<MPoint> randomPoints(unsigned int seed, int count, double low, double high) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(low, high);
    std::vector<MPoint> points;
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
        points.emplace_back(x, y, z);
    }
    return points;
}

// A rotation about y by angle, a scale and a translation, applied in that order.
MMatrix rotateScaleMove(double angle, double scale, const MVector& move) {
    // Points are row vectors multiplied on the left, as in query * world, so the translation sits
    // in row 3.
    MMatrix m;
    m[0][0] = std::cos(angle) * scale;
    m[0][2] = -std::sin(angle) * scale;
    m[1][1] = scale;
    m[2][0] = std::sin(angle) * scale;
    m[2][2] = std::cos(angle) * scale;
    m[3][0] = move.x;
    m[3][1] = move.y;
    m[3][2] = move.z;
    return m;
}

// Closest points.

TEST(MeshIntersectorTest, FindsTheBruteForceDistanceWithAConsistentFaceAndTriangle) {
    // Three surfaces, each probed with 200 points in a cube around the [0, 4] grid, above, below
    // and beside it.
    for (unsigned int seed : {1u, 2u, 3u}) {
        MObject data = meshData(bumpyMesh(seed));
        const MFnMesh mesh(data);
        MMeshIntersector intersector;
        ASSERT_TRUE(intersector.create(data));
        ASSERT_TRUE(intersector.isCreated());
        MItMeshPolygon faces(data);
        for (MPoint query : randomPoints(seed, 200, -1.0, 5.0)) {
            MPointOnMesh answer;
            ASSERT_TRUE(intersector.getClosestPoint(query, answer));
            const MPoint found = asPoint(answer.getPoint());
            // Only the distance is compared with the scan, since ties between triangles may name a
            // different triangle.
            EXPECT_NEAR(query.distanceTo(found), bruteForceDistance(mesh, query), 1e-5);

            // The answer lies on the triangle it names, at its barycentric coordinates.
            int previous = 0;
            // Moves the face iterator to the answer's face so triangleIndex can be read within
            // that face.
            ASSERT_TRUE(faces.setIndex(answer.faceIndex(), previous));
            MPointArray corners;
            MIntArray ids;
            ASSERT_TRUE(faces.getTriangle(answer.triangleIndex(), corners, ids));
            EXPECT_LT(
                found.distanceTo(closestOnTriangle(found, corners[0], corners[1], corners[2])),
                1e-5);
            // f0 and f1 weight corners 0 and 1, and corner 2 takes 1 - f0 - f1.
            float f0 = 0, f1 = 0;
            answer.getBarycentricCoords(f0, f1);
            const MPoint fromCoordinates(toVector(corners[0]) * f0 + toVector(corners[1]) * f1 +
                                         toVector(corners[2]) * (1.0 - f0 - f1));
            EXPECT_LT(found.distanceTo(fromCoordinates), 1e-5);

            // The normal must be unit length and perpendicular to both sides of the named
            // triangle.
            const MVector normal(answer.getNormal().x, answer.getNormal().y, answer.getNormal().z);
            EXPECT_NEAR(normal.length(), 1.0, 1e-6);
            EXPECT_NEAR(normal * (corners[1] - corners[0]), 0.0, 1e-5);
            EXPECT_NEAR(normal * (corners[2] - corners[0]), 0.0, 1e-5);
        }
    }
}

TEST(MeshIntersectorTest, TakesQueriesThroughTheMatrixAndAnswersInObjectSpace) {
    MObject data = meshData(bumpyMesh(7));
    // A quarter of the test needs a uniform scale of 2.5, so that world distances are object
    // distances times 2.5.
    const MMatrix world = rotateScaleMove(0.7, 2.5, MVector(10.0, -3.0, 4.0));
    MMeshIntersector inObject, inWorld;
    ASSERT_TRUE(inObject.create(data));
    ASSERT_TRUE(inWorld.create(data, world));
    for (MPoint query : randomPoints(11, 100, -1.0, 5.0)) {
        // Carries the object-space query into world space for the matrix-built intersector.
        MPoint worldQuery = query * world;
        MPointOnMesh expected, answer;
        ASSERT_TRUE(inObject.getClosestPoint(query, expected));
        ASSERT_TRUE(inWorld.getClosestPoint(worldQuery, answer));
        // The answer from the world query comes back in object space and matches the object-space
        // answer.
        EXPECT_LT(asPoint(answer.getPoint()).distanceTo(asPoint(expected.getPoint())), 1e-5);
        // Ties between triangles sharing the point may name either; the distance is scaled.
        MPoint foundInWorld = asPoint(answer.getPoint()) * world;
        EXPECT_NEAR(worldQuery.distanceTo(foundInWorld),
                    2.5 * query.distanceTo(asPoint(expected.getPoint())), 1e-4);
    }
}

TEST(MeshIntersectorTest, FailsWithoutASurfaceWithinTheDistance) {
    // The heights stay within [-0.6, 0.6], so this point is at least 2.4 away: a limit of 1.0
    // finds nothing and 10.0 finds the surface.
    MPoint query(0.5, 3.0, 0.5);
    MPointOnMesh answer;
    MMeshIntersector notCreated;
    EXPECT_FALSE(notCreated.isCreated());
    EXPECT_FALSE(notCreated.getClosestPoint(query, answer));

    MObject data = meshData(bumpyMesh(3));
    MMeshIntersector intersector;
    ASSERT_TRUE(intersector.create(data));
    EXPECT_FALSE(intersector.getClosestPoint(query, answer, 1.0));
    EXPECT_TRUE(intersector.getClosestPoint(query, answer, 10.0));

    // Creating on empty mesh data succeeds, but no closest point exists.
    MObject empty = MFnMeshData().create();
    MMeshIntersector onEmpty;
    ASSERT_TRUE(onEmpty.create(empty));
    EXPECT_FALSE(onEmpty.getClosestPoint(query, answer));

    // A default MMatrix is the identity; zeroing the y scale flattens space, and create refuses
    // that matrix.
    MMatrix singular;
    singular[1][1] = 0.0;
    MMeshIntersector flattened;
    EXPECT_EQ(flattened.create(data, singular).statusCode(), MS::kInvalidParameter);
    MObject notAMesh;
    // A null MObject is not a mesh, so create fails.
    EXPECT_FALSE(MMeshIntersector().create(notAMesh));
}

TEST(MeshIntersectorTest, SeesTheMeshAsItWasWhenCreatedWhileUVQueriesSeeChanges) {
    PrimitiveMesh arrays;
    host_detail::PolyPlaneOptions options;
    options.subdivisionsX = options.subdivisionsY = 2;
    ASSERT_TRUE(host_detail::polyPlaneMesh(options, arrays));
    MObject data = meshData(arrays);
    MFnMesh mesh(data);
    MMeshIntersector before;
    ASSERT_TRUE(before.create(data));
    float2 uv = {0, 0};
    // The reference UV before the mesh is mirrored.
    ASSERT_TRUE(mesh.getUVAtPoint(MPoint(0.25, 1.0, 0.0), uv));
    EXPECT_NEAR(uv[0], 0.75F, 1e-6F);

    // Mirrored along x: the UV found at a point is now the one of the other side.
    MPointArray points;
    mesh.getPoints(points);
    for (unsigned int i = 0; i < points.length(); ++i)
        points[i].x = -points[i].x;
    ASSERT_TRUE(mesh.setPoints(points));
    ASSERT_TRUE(mesh.getUVAtPoint(MPoint(0.25, 1.0, 0.0), uv));
    // After mirroring, the same point lies over the other side of the plane, so u moves from 0.75
    // to 0.25.
    EXPECT_NEAR(uv[0], 0.25F, 1e-6F);

    MPoint query(0.25, 1.0, 0.1);
    MPointOnMesh old, fresh;
    MMeshIntersector after;
    ASSERT_TRUE(after.create(data));
    ASSERT_TRUE(before.getClosestPoint(query, old));
    ASSERT_TRUE(after.getClosestPoint(query, fresh));
    // The intersector built before the change still answers from the old positions, so it names a
    // different face than one built afterwards.
    EXPECT_NE(old.faceIndex(), fresh.faceIndex());
}

// Several threads on one intersector and one mesh whose search is not built yet: every answer
// equals the one a single thread gets.
TEST(MeshIntersectorTest, AnswersManyThreadsAtOnce) {
    PrimitiveMesh arrays;
    host_detail::PolyPlaneOptions options;
    options.subdivisionsX = options.subdivisionsY = 12;
    ASSERT_TRUE(host_detail::polyPlaneMesh(options, arrays));
    MObject data = meshData(arrays);
    MMeshIntersector intersector;
    ASSERT_TRUE(intersector.create(data));
    // A second data object, so the UV search of a mesh not yet queried is built under the threads
    // too.
    MObject other = meshData(arrays);
    const MFnMesh uvMesh(other);

    const std::vector<MPoint> queries = randomPoints(5, 400, -0.6, 0.6);
    struct Answer {
        int face = -1;
        float u = 0, v = 0;
    };
    const int threadCount = 6;
    // One answer row per thread, with face -1 left where a query fails.
    std::vector<std::vector<Answer>> answers(threadCount, std::vector<Answer>(queries.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Everything is captured by reference except t, which each thread needs as its own row.
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < queries.size(); ++i) {
                MPoint query = queries[i];
                MPointOnMesh answer;
                if (intersector.getClosestPoint(query, answer))
                    answers[t][i].face = answer.faceIndex();
                float2 uv = {0, 0};
                if (uvMesh.getUVAtPoint(query, uv)) {
                    answers[t][i].u = uv[0];
                    answers[t][i].v = uv[1];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The reference answers come from one thread after the join, and the floats are compared
    // exactly, so every thread must give identical results.
    for (std::size_t i = 0; i < queries.size(); ++i) {
        MPoint query = queries[i];
        MPointOnMesh answer;
        ASSERT_TRUE(intersector.getClosestPoint(query, answer));
        float2 uv = {0, 0};
        ASSERT_TRUE(uvMesh.getUVAtPoint(query, uv));
        for (int t = 0; t < threadCount; ++t) {
            EXPECT_EQ(answers[t][i].face, answer.faceIndex());
            EXPECT_EQ(answers[t][i].u, uv[0]);
            EXPECT_EQ(answers[t][i].v, uv[1]);
        }
    }
}

// UVs at points.

TEST(MeshUVAtPointTest, InterpolatesThePlanesGridUVs) {
    PrimitiveMesh arrays;
    host_detail::PolyPlaneOptions options;
    options.width = 4.0;
    options.height = 2.0;
    options.subdivisionsX = 4;
    options.subdivisionsY = 3;
    ASSERT_TRUE(host_detail::polyPlaneMesh(options, arrays));
    MObject data = meshData(arrays);
    const MFnMesh mesh(data);
    // UV (i / sx, j / sy) at x = -w/2 + w i / sx, z = h/2 - h j / sy, whatever the height.
    for (MPoint p : randomPoints(3, 50, -0.99, 0.99)) {
        // x spans [-1.98, 1.98] and z spans [-0.99, 0.99] on the plane, while y is stretched to
        // lie up to 4.95 above or below it.
        const MPoint query(2.0 * p.x, 5.0 * p.y, p.z);
        float2 uv = {-1, -1};
        int face = -1;
        ASSERT_TRUE(mesh.getUVAtPoint(query, uv, MSpace::kObject, nullptr, &face));
        EXPECT_NEAR(uv[0], (query.x + 2.0) / 4.0, 1e-5);
        EXPECT_NEAR(uv[1], (1.0 - query.z) / 2.0, 1e-5);
        // Columns are 1 wide and rows 2/3 tall; for example x = 0.5 and z = 0.2 give column 2, row
        // 1, face 6 and UV (0.625, 0.4).
        const int column = std::min(3, static_cast<int>((query.x + 2.0)));
        const int row = std::min(2, static_cast<int>((1.0 - query.z) * 1.5));
        EXPECT_EQ(face, row * 4 + column);
    }
}

TEST(MeshUVAtPointTest, InterpolatesTheCylindersSideUVsAcrossItsFacets) {
    PrimitiveMesh arrays;
    host_detail::PolyCylinderOptions options;
    options.subdivisionsX = 8;
    options.subdivisionsY = 2;
    ASSERT_TRUE(host_detail::polyCylinderMesh(options, arrays));
    MObject data = meshData(arrays);
    const MFnMesh mesh(data);
    // Halfway between two columns the closest point is the middle of the facet, outside or
    // inside the cylinder.
    for (int i = 0; i < 8; ++i) {
        for (double radius : {0.5, 1.5}) {
            // The angle halfway between the side columns i and i + 1.
            const double angle = 2.0 * kPi * (i + 0.5) / 8.0;
            // y = 0.25, where v = 1.25 / 2 = 0.625; faces 8 to 15 are the second row of side
            // faces.
            const MPoint query(radius * std::cos(angle), -1.0 + 2.0 * 1.25 / 2.0,
                               radius * std::sin(angle));
            float2 uv = {-1, -1};
            int face = -1;
            ASSERT_TRUE(mesh.getUVAtPoint(query, uv, MSpace::kObject, nullptr, &face));
            EXPECT_NEAR(uv[0], (i + 0.5) / 8.0, 1e-5) << i;
            EXPECT_NEAR(uv[1], 1.25 / 2.0, 1e-5) << i;
            EXPECT_EQ(face, 8 + i);
        }
    }
}

TEST(MeshUVAtPointTest, FailsWithoutUVsOrForAnotherUVSet) {
    MObject data = meshData(bumpyMesh(1), false);
    const MFnMesh mesh(data);
    float2 uv = {0, 0};
    int face = -1;
    // The query fails without UVs, yet a face index is still written out.
    EXPECT_FALSE(mesh.getUVAtPoint(MPoint(1, 1, 1), uv, MSpace::kObject, nullptr, &face));
    EXPECT_GE(face, 0);

    PrimitiveMesh arrays;
    ASSERT_TRUE(host_detail::polyPlaneMesh(host_detail::PolyPlaneOptions(), arrays));
    MObject withUVs = meshData(arrays);
    const MString other("other");
    // The plane has UVs, but only under its own set name, so another name fails.
    EXPECT_FALSE(MFnMesh(withUVs).getUVAtPoint(MPoint(), uv, MSpace::kObject, &other));
    MObject empty = MFnMeshData().create();
    EXPECT_FALSE(MFnMesh(empty).getUVAtPoint(MPoint(), uv));
}

// Scenes: world space through a moved transform.

class MeshQueriesSceneTest : public graph_test::GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        // A 2 x 2 plane of size 2 over x and z in [-1, 1], named p with the shape pShape.
        ASSERT_TRUE(MGlobal::executeCommand("polyPlane -w 2 -h 2 -sx 2 -sy 2 -n p"));
        MSelectionList list;
        list.add("p");
        list.add("pShape");
        // List index 0 is the transform and 1 is the shape.
        list.getDependNode(0, transform);
        list.getDependNode(1, shape);
        list.getDagPath(1, shapePath);
        ASSERT_TRUE(MFnTransform(transform).setTranslation(MVector(10, 0, 0), MSpace::kTransform));
    }
    MObject transform, shape;
    MDagPath shapePath;
};

TEST_F(MeshQueriesSceneTest, UVAtAWorldPointGoesThroughTheShapesTransform) {
    const MFnMesh mesh(shapePath);
    float2 uv = {-1, -1};
    // The world point is object point (0.5, 0.2, 0.5), so u = (x + 1) / 2 = 0.75 and v = (1 - z) /
    // 2 = 0.25.
    ASSERT_TRUE(mesh.getUVAtPoint(MPoint(10.5, 0.2, 0.5), uv, MSpace::kWorld));
    EXPECT_NEAR(uv[0], 0.75F, 1e-6F);
    EXPECT_NEAR(uv[1], 0.25F, 1e-6F);
    // Read in object space, x = 10.5 lies past the edge at x = 1, so the closest UV is on that
    // edge, where u = 1.
    ASSERT_TRUE(mesh.getUVAtPoint(MPoint(10.5, 0.2, 0.5), uv, MSpace::kObject));
    EXPECT_NEAR(uv[0], 1.0F, 1e-6F);
}

TEST_F(MeshQueriesSceneTest, PointAtUVAndTrianglesInWorldSpace) {
    MItMeshPolygon faces(shapePath);
    int previous = 0;
    ASSERT_TRUE(faces.setIndex(1, previous));
    // A new iterator starts at face 0, which is the index it had before the jump.
    EXPECT_EQ(previous, 0);
    float2 uv = {0.75F, 0.25F};
    MPoint object, world;
    ASSERT_TRUE(faces.getPointAtUV(object, uv, MSpace::kObject));
    ASSERT_TRUE(faces.getPointAtUV(world, uv, MSpace::kWorld));
    // Face 1's UV (0.75, 0.25) maps to x = -1 + 2u and z = 1 - 2v.
    EXPECT_TRUE(object.isEquivalent(MPoint(0.5, 0.0, 0.5), 1e-6));
    EXPECT_TRUE(world.isEquivalent(MPoint(10.5, 0.0, 0.5), 1e-6));

    MPointArray objectCorners, worldCorners;
    MIntArray objectIds, worldIds;
    ASSERT_TRUE(faces.getTriangles(objectCorners, objectIds, MSpace::kObject));
    ASSERT_TRUE(faces.getTriangles(worldCorners, worldIds, MSpace::kWorld));
    // The quad splits into two triangles, so there are six corners.
    ASSERT_EQ(worldCorners.length(), 6u);
    for (unsigned int k = 0; k < 6; ++k) {
        EXPECT_EQ(worldIds[k], objectIds[k]);
        EXPECT_TRUE(worldCorners[k].isEquivalent(objectCorners[k] + MVector(10, 0, 0), 1e-9));
    }
}

// Points at UVs.

class PointAtUVTest : public ::testing::Test {
protected:
    // A 2 x 2 plane of width and height 2: face 0 covers UVs [0, 0.5] x [0, 0.5] at
    // x in [-1, 0], z in [0, 1].
    void SetUp() override {
        host_detail::PolyPlaneOptions options;
        options.width = options.height = 2.0;
        options.subdivisionsX = options.subdivisionsY = 2;
        ASSERT_TRUE(host_detail::polyPlaneMesh(options, arrays));
        data = meshData(arrays);
    }
    PrimitiveMesh arrays;
    MObject data;
};

struct UVCase {
    // tolerance is how far outside the face's UVs a value may lie and still be found; found is the
    // expected outcome.
    float u, v, tolerance;
    bool found;
};

TEST_F(PointAtUVTest, FindsUVsInsideTheFaceOrWithinTheTolerance) {
    // Face 0's UV edges, such as (0.5, 0.5), count with zero tolerance; 0.55 and -0.05 are within
    // 0.1 of the face, while 0.7 is 0.2 away.
    const UVCase cases[] = {
        {0.25F, 0.25F, 0.0F, true}, {0.1F, 0.4F, 0.0F, true},     {0.0F, 0.0F, 0.0F, true},
        {0.5F, 0.5F, 0.0F, true},   {0.5F, 0.2F, 0.0F, true},     {0.25F, 0.25F, 0.1F, true},
        {0.6F, 0.25F, 0.0F, false}, {0.25F, -0.05F, 0.0F, false}, {0.75F, 0.75F, 0.0F, false},
        {0.55F, 0.25F, 0.1F, true}, {0.25F, -0.05F, 0.1F, true},  {0.7F, 0.25F, 0.1F, false},
    };
    // A new iterator sits on face 0, which every case asks.
    MItMeshPolygon faces(data);
    for (const UVCase& c : cases) {
        float2 uv = {c.u, c.v};
        MPoint point(7, 7, 7);
        const MStatus status = faces.getPointAtUV(point, uv, MSpace::kObject, nullptr, c.tolerance);
        EXPECT_EQ(static_cast<bool>(status), c.found) << c.u << ", " << c.v << " ~" << c.tolerance;
        // Positions are checked only without tolerance, where the UV lies on the face: x = -1 + 2u
        // and z = 1 - 2v.
        if (status && c.tolerance == 0.0F) {
            EXPECT_NEAR(point.x, -1.0 + 2.0 * c.u, 1e-6);
            EXPECT_NEAR(point.y, 0.0, 1e-9);
            EXPECT_NEAR(point.z, 1.0 - 2.0 * c.v, 1e-6);
        }
        // The UV passed in is left unchanged.
        EXPECT_EQ(uv[0], c.u);
    }
}

// A UV on the side two faces share, or on their common diagonal-free corner, is found by a
// seek over the faces in order, as the vertex association seeks.
TEST_F(PointAtUVTest, AUVOnASharedSideIsFoundByTheFirstFace) {
    MItMeshPolygon faces(data);
    std::vector<int> found;
    for (; !faces.isDone(); faces.next()) {
        // u = 0.5 is the side shared by faces 0 and 1, and v = 0.3 is below the second row, so
        // faces 2 and 3 miss it.
        float2 uv = {0.5F, 0.3F};
        MPoint point;
        if (faces.getPointAtUV(point, uv))
            found.push_back(faces.index());
    }
    EXPECT_EQ(found, (std::vector<int>{0, 1}));
}

TEST_F(PointAtUVTest, FailsWithoutUVsOrForAnotherUVSetOrPastTheEnd) {
    MObject bare = meshData(arrays, false);
    MItMeshPolygon faces(bare);
    float2 uv = {0.25F, 0.25F};
    MPoint point;
    EXPECT_FALSE(faces.getPointAtUV(point, uv));

    MItMeshPolygon withUVs(data);
    const MString other("other");
    // An unknown set name fails, and the default map1 named explicitly succeeds.
    EXPECT_FALSE(withUVs.getPointAtUV(point, uv, MSpace::kObject, &other));
    const MString map1("map1");
    EXPECT_TRUE(withUVs.getPointAtUV(point, uv, MSpace::kObject, &map1));
    for (; !withUVs.isDone(); withUVs.next()) {
    }
    // Once the walk is done there is no current face, so the query fails.
    EXPECT_FALSE(withUVs.getPointAtUV(point, uv));
}

// Triangles of faces.

TEST(MeshFaceTrianglesTest, AreTheMeshsTrianglesFaceByFace) {
    MObject data = meshData(bumpyMesh(9));
    MIntArray counts, vertices;
    ASSERT_TRUE(MFnMesh(data).getTriangles(counts, vertices));
    MPointArray points;
    MFnMesh(data).getPoints(points);

    MItMeshPolygon faces(data);
    // Walks the flat triangle vertex list of getTriangles as the faces and their triangles are
    // visited in order.
    unsigned int next = 0;
    for (; !faces.isDone(); faces.next()) {
        int count = 0;
        ASSERT_TRUE(faces.numTriangles(count));
        // counts from getTriangles holds one triangle total per face.
        EXPECT_EQ(count, counts[static_cast<unsigned int>(faces.index())]);
        MPointArray all;
        MIntArray allIds;
        ASSERT_TRUE(faces.getTriangles(all, allIds));
        ASSERT_EQ(allIds.length(), 3u * static_cast<unsigned int>(count));
        for (int t = 0; t < count; ++t) {
            MPointArray corners;
            MIntArray ids;
            ASSERT_TRUE(faces.getTriangle(t, corners, ids));
            for (unsigned int k = 0; k < 3; ++k, ++next) {
                EXPECT_EQ(ids[k], vertices[next]);
                EXPECT_EQ(allIds[3 * unsigned(t) + k], vertices[next]);
                EXPECT_EQ(corners[k], points[vertices[next]]);
                EXPECT_EQ(all[3 * unsigned(t) + k], points[vertices[next]]);
            }
        }
        MPointArray corners;
        MIntArray ids;
        // Triangle indices run from 0 to count - 1.
        EXPECT_EQ(faces.getTriangle(count, corners, ids).statusCode(), MS::kInvalidParameter);
        EXPECT_EQ(faces.getTriangle(-1, corners, ids).statusCode(), MS::kInvalidParameter);
    }
    // Every triangle vertex of the mesh was matched exactly once.
    EXPECT_EQ(next, vertices.length());
    int count = 0;
    // After the walk there is no current face, so counting fails.
    EXPECT_FALSE(faces.numTriangles(count));
}

// Jumps of the iterators.

TEST(MeshIteratorJumpTest, SetIndexJumpsAndTheWalkGoesOnFromThere) {
    MObject data = meshData(bumpyMesh(2));
    MItMeshVertex vertices(data);
    int previous = -5;
    ASSERT_TRUE(vertices.setIndex(12, previous));
    // A new iterator stands at vertex 0 before the jump.
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(vertices.index(), 12);
    // Vertex 12 is grid point (2, 2), so its x and z are both 2.
    EXPECT_TRUE(vertices.position().isEquivalent(MPoint(2.0, vertices.position().y, 2.0)));
    vertices.next();
    EXPECT_EQ(vertices.index(), 13);
    // The mesh has 25 vertices, so 25 and -1 are refused and the position is kept.
    EXPECT_EQ(vertices.setIndex(25, previous).statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(vertices.setIndex(-1, previous).statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(vertices.index(), 13);
    ASSERT_TRUE(vertices.setIndex(24, previous));
    EXPECT_EQ(previous, 13);
    vertices.next();
    // Vertex 24 is the last, so stepping on ends the walk.
    EXPECT_TRUE(vertices.isDone());
    ASSERT_TRUE(vertices.setIndex(3, previous));
    // Jumping from a finished walk reports -1 as the previous index.
    EXPECT_EQ(previous, -1);

    MItMeshPolygon faces(data);
    ASSERT_TRUE(faces.setIndex(1, previous));
    EXPECT_EQ(faces.polygonVertexCount(), 6);
    // Faces run from 0 to 13.
    EXPECT_EQ(faces.setIndex(14, previous).statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(faces.index(), 1);
}

class MeshComponentJumpTest : public graph_test::GraphTest {};

TEST_F(MeshComponentJumpTest, ACompenentWalkJumpsToItsOwnElementsOnly) {
    ASSERT_TRUE(MGlobal::executeCommand("polyCube -n c"));
    MSelectionList list;
    // Added out of order; the walk's own order is recorded rather than assumed.
    ASSERT_TRUE(list.add("c.vtx[6]"));
    ASSERT_TRUE(list.add("c.vtx[2]"));
    ASSERT_TRUE(list.add("c.vtx[4]"));
    MDagPath path;
    MObject component;
    ASSERT_TRUE(list.getDagPath(0, path, component));
    MItMeshVertex vertices(path, component);
    std::vector<int> order;
    for (; !vertices.isDone(); vertices.next())
        order.push_back(vertices.index());
    ASSERT_EQ(order.size(), 3u);

    int previous = 0;
    ASSERT_TRUE(vertices.setIndex(order[1], previous));
    // The earlier walk had finished, so there is no previous element.
    EXPECT_EQ(previous, -1);
    vertices.next();
    EXPECT_EQ(vertices.index(), order[2]);
    // Vertex 5 exists on the cube but not in this component, so the jump is refused and the
    // iterator stays put.
    EXPECT_EQ(vertices.setIndex(5, previous).statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(vertices.index(), order[2]);
}

// Meshes made from plain arrays into mesh data, as reference meshes from files are.

TEST(MeshFromArraysTest, ATriangleMeshInMeshDataAnswersQueries) {
    MFnMeshData dataFn;
    MStatus status;
    MObject data = dataFn.create(&status);
    ASSERT_TRUE(status);
    MPointArray points;
    // x is the outer loop, so the points are (0,0,0), (0,0,1), (1,0,0) and (1,0,1) as indices 0 to
    // 3.
    for (double x : {0.0, 1.0})
        for (double z : {0.0, 1.0})
            points.append(x, 0.0, z);
    MIntArray counts, connects;
    for (int v : {0, 1, 2, 1, 3, 2})
        connects.append(v);
    counts.append(3);
    counts.append(3);
    MFnMesh meshFn;
    const MObject made = meshFn.create(4, 2, points, counts, connects, data, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(made, data);
    EXPECT_EQ(MFnMesh(data).numVertices(), 4);
    EXPECT_EQ(MFnMesh(data).numPolygons(), 2);
    MMeshIntersector intersector;
    ASSERT_TRUE(intersector.create(data));
    // Projected down to (0.9, 0, 0.8), the query lies where x + z > 1, inside face 1 of corners 1,
    // 3 and 2, whose only triangle is triangle 0.
    MPoint query(0.9, 1.0, 0.8);
    MPointOnMesh answer;
    ASSERT_TRUE(intersector.getClosestPoint(query, answer));
    EXPECT_EQ(answer.faceIndex(), 1);
    EXPECT_EQ(answer.triangleIndex(), 0);
}

TEST(MeshFromArraysTest, RefusesVertexIndicesOutOfRangeAndMismatchedCounts) {
    MPointArray points;
    for (int i = 0; i < 3; ++i)
        points.append(i, 0.0, i * i);
    struct Case {
        std::vector<int> connects;
        int numVertices, numPolygons;
    };
    // The flaws are: index 3 with three points, index -1, four vertices for three points, two
    // polygons for one count, four connects for a count of 3, and an index far out of range.
    const Case cases[] = {
        {{0, 1, 3}, 3, 1}, {{0, -1, 2}, 3, 1},   {{0, 1, 2}, 4, 1},
        {{0, 1, 2}, 3, 2}, {{0, 1, 2, 2}, 3, 1}, {{0, 1, 2000000000}, 3, 1},
    };
    for (const Case& c : cases) {
        MObject data = MFnMeshData().create();
        MIntArray counts;
        counts.append(3);
        MStatus status;
        const MObject made = MFnMesh().create(c.numVertices, c.numPolygons, points, counts,
                                              intArray(c.connects), data, &status);
        EXPECT_EQ(status.statusCode(), MS::kInvalidParameter);
        // A failed create returns a null object and leaves the data empty.
        EXPECT_TRUE(made.isNull());
        EXPECT_EQ(MFnMesh(data).numVertices(), 0);
    }
}

} // namespace
