// Meshes: MFnMesh on shapes and on mesh data, the mesh travelling from "outMesh" to another
// mesh's "inMesh" without being copied, derived edges and triangles.

#include "graphTestTypes.h"

#include "mesh/MeshDataImpl.h"
#include "nodes/MeshNode.h"
#include "nodes/TransformNode.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnTransform.h>
#include <maya/MPlug.h>

#include <cmath>

using namespace host_detail;

namespace {

// Two triangles sharing the edge 1-2, as a unit square in the xy plane.
struct TwoTriangles {
    // Corner 0 is the origin, 1 lies on x, 2 on y and 3 at (1, 1, 0); the tests later expect
    // exactly these positions back, for example (1, 1, 0) for vertex 3 after an undo.
    MPointArray points;
    MIntArray counts, connects;
    TwoTriangles() {
        points.append(0, 0, 0);
        points.append(1, 0, 0);
        points.append(0, 1, 0);
        points.append(1, 1, 0);
        // Each count is one polygon's corner total, and the two 3s sum to the six connects, a
        // match that the create calls in these tests depend on.
        counts.append(3);
        counts.append(3);
        for (int v : {0, 1, 2, 2, 1, 3})
            connects.append(v);
    }
};

class MeshNodeTest : public graph_test::GraphTest {
protected:
    // A transform with a mesh shape holding the two triangles.
    MObject makeMeshShape(const char* name) {
        TwoTriangles mesh;
        MFnMesh fn;
        MStatus status;
        // With kNullObj as the parent, create builds a new transform and returns it, while fn is
        // left on the new mesh shape; so the name goes on the returned transform and fn.object()
        // is the shape handed back.
        const MObject transform =
            fn.create(4, 2, mesh.points, mesh.counts, mesh.connects, MObject::kNullObj, &status);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(status) << status.errorString();
        MFnDependencyNode(transform).setName(name);
        return fn.object();
    }
};

// Copies the array into a std::vector so EXPECT_EQ can compare it with a brace list and print both
// sides on failure.
std::vector<int> asVector(const MIntArray& array) {
    return std::vector<int>(array.begin(), array.end());
}

TEST_F(MeshNodeTest, CreatesIntoMeshDataAndChecksTheArrays) {
    TwoTriangles mesh;
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFnMesh fn;
    MStatus status;
    // Creating into a mesh data object returns that same object rather than a new transform.
    EXPECT_EQ(fn.create(4, 2, mesh.points, mesh.counts, mesh.connects, data, &status), data);
    ASSERT_TRUE(status);
    EXPECT_EQ(MFnMesh(data).numVertices(), 4);
    // Each triangle has three edges and the shared edge 1-2 is counted once, so 3 + 3 - 1 = 5.
    EXPECT_EQ(MFnMesh(data).numEdges(), 5);

    struct Case {
        const char* what;
        int vertices;
        std::vector<int> counts, connects;
    };
    // Each case breaks one rule of create: index 4 with four points, a polygon of two corners,
    // counts needing six connects but getting three, four connects for a count of 3, and five
    // vertices against four points.
    const Case bad[] = {
        {"vertex out of range", 4, {3}, {0, 1, 4}},
        {"two-sided polygon", 4, {2}, {0, 1}},
        {"counts need more", 4, {3, 3}, {0, 1, 2}},
        {"connects left over", 4, {3}, {0, 1, 2, 3}},
        {"more vertices than points", 5, {3}, {0, 1, 2}},
    };
    for (const Case& c : bad) {
        MIntArray counts(c.counts.data(), static_cast<unsigned int>(c.counts.size()));
        MIntArray connects(c.connects.data(), static_cast<unsigned int>(c.connects.size()));
        // A fresh mesh data object per case, with the polygon count taken from the case's own
        // counts, so only the listed flaw differs between cases.
        fn.create(c.vertices, static_cast<int>(c.counts.size()), mesh.points, counts, connects,
                  dataFn.create(), &status);
        EXPECT_EQ(status.statusCode(), MS::kInvalidParameter) << c.what;
    }
}

TEST_F(MeshNodeTest, CreatesAShapeBelowANewTransform) {
    const MObject shape = makeMeshShape("quad");
    ASSERT_TRUE(shape.hasFn(MFn::kMesh));
    MFnDagNode dag(shape);
    EXPECT_TRUE(dag.parent(0).hasFn(MFn::kTransform));
    MFnMesh fn(shape);
    EXPECT_EQ(fn.numVertices(), 4);
    EXPECT_EQ(fn.numPolygons(), 2);
    MIntArray counts, connects;
    ASSERT_TRUE(fn.getVertices(counts, connects));
    // getVertices gives the connects back in the order they were created.
    EXPECT_EQ(asVector(connects), (std::vector<int>{0, 1, 2, 2, 1, 3}));
}

TEST_F(MeshNodeTest, EdgesAreNumberedInFaceOrderAndSharedEdgesOnce) {
    MFnMesh fn(makeMeshShape("quad"));
    ASSERT_EQ(fn.numEdges(), 5);
    // Walking face 0 gives 0-1, 1-2 and 2-0 as edges 0 to 2; face 1 walks 2-1, which is edge 1
    // again and keeps its first direction, then adds 1-3 and 3-2 as edges 3 and 4.
    const int expected[5][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}};
    for (int e = 0; e < 5; ++e) {
        int2 vertices;
        ASSERT_TRUE(fn.getEdgeVertices(e, vertices));
        EXPECT_EQ(vertices[0], expected[e][0]) << "edge " << e;
        EXPECT_EQ(vertices[1], expected[e][1]) << "edge " << e;
    }
    MIntArray second;
    ASSERT_TRUE(fn.getPolygonEdges(1, second));
    // Face 1's edges in corner order: 2-1 is edge 1, 1-3 is edge 3, 3-2 is edge 4.
    EXPECT_EQ(asVector(second), (std::vector<int>{1, 3, 4}));
    int2 ignored;
    // Index 5 equals numEdges, one past the end, so it is refused.
    EXPECT_FALSE(fn.getEdgeVertices(5, ignored));
}

TEST_F(MeshNodeTest, TrianglesFanFromTheFirstVertex) {
    MPointArray points;
    for (int i = 0; i < 5; ++i)
        points.append(i, i * i, 0);
    MIntArray counts, connects;
    // One pentagon over vertices 0 to 4.
    counts.append(5);
    for (int v = 0; v < 5; ++v)
        connects.append(v);
    MFnMesh fn;
    fn.create(5, 1, points, counts, connects, MFnMeshData().create());
    MIntArray triangleCounts, triangleVertices;
    ASSERT_TRUE(fn.getTriangles(triangleCounts, triangleVertices));
    // One entry per polygon: a five-cornered face splits into 5 - 2 = 3 triangles.
    EXPECT_EQ(asVector(triangleCounts), (std::vector<int>{3}));
    // Every triangle starts at corner 0: (0, 1, 2), (0, 2, 3), (0, 3, 4).
    EXPECT_EQ(asVector(triangleVertices), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

TEST_F(MeshNodeTest, OutMeshFeedsInMeshWithoutCopyingAndChangesFollow) {
    const MObject source = makeMeshShape("source");
    const MObject target = makeMeshShape("target");
    MPlug out(source, MeshAttributes::outMesh);
    MPlug in(target, MeshAttributes::inMesh);
    MDGModifier modifier;
    ASSERT_TRUE(modifier.connect(out, in));
    ASSERT_TRUE(modifier.doIt());

    MObject sourceKeep, targetKeep;
    // sourceKeep and targetKeep stay in scope for as long as the returned pointers are used.
    const MeshDataImpl* shown = displayedMesh(target, targetKeep);
    const MeshDataImpl* original = displayedMesh(source, sourceKeep);
    ASSERT_NE(shown, nullptr);
    // Equal shared() pointers mean the target shows the source's geometry storage itself.
    EXPECT_EQ(shown->shared(), original->shared()) << "the geometry was copied";

    MFnMesh sourceFn(source);
    // The change on the source is read back through the target straight away, with no explicit
    // evaluation step in between.
    ASSERT_TRUE(sourceFn.setPoint(3, MPoint(5, 6, 7)));
    MPoint moved;
    MFnMesh(target).getPoint(3, moved);
    EXPECT_EQ(moved, MPoint(5, 6, 7));

    // The target shows its input: its own positions cannot be set.
    EXPECT_FALSE(MFnMesh(target).setPoint(0, MPoint(1, 1, 1)));
    // Undoing the connection gives the target its own mesh back.
    ASSERT_TRUE(modifier.undoIt());
    MFnMesh(target).getPoint(3, moved);
    // (1, 1, 0) is the target's own vertex 3 from TwoTriangles, so the connection no longer feeds
    // it.
    EXPECT_EQ(moved, MPoint(1, 1, 0));
}

TEST_F(MeshNodeTest, ChangingAMeshDataCopyLeavesTheStoredValueAlone) {
    const MObject shape = makeMeshShape("quad");
    // The shape's stored inMesh value, which cloneData copies before the change.
    const MObject stored = MPlug(shape, MeshAttributes::inMesh).asMObject();
    MObject copy = cloneData(stored);
    ASSERT_TRUE(MFnMesh(copy).setPoint(0, MPoint(9, 9, 9)));
    MPoint p;
    MFnMesh(shape).getPoint(0, p);
    // The shape still reports the origin for vertex 0, so the edit touched only the clone.
    EXPECT_EQ(p, MPoint(0, 0, 0));
    MFnMesh(copy).getPoint(0, p);
    EXPECT_EQ(p, MPoint(9, 9, 9));
}

TEST_F(MeshNodeTest, WorldSpaceGoesThroughTheTransforms) {
    const MObject shape = makeMeshShape("quad");
    MFnTransform transform(MFnDagNode(shape).parent(0));
    ASSERT_TRUE(transform.setTranslation(MVector(10, 0, 0), MSpace::kTransform));
    // A quarter turn about z; rotation is applied before the translation.
    const double rotation[3] = {0, 0, 3.14159265358979323846 / 2};
    ASSERT_TRUE(transform.setRotation(rotation));

    MFnMesh fn(shape);
    MPointArray world, object;
    ASSERT_TRUE(fn.getPoints(world, MSpace::kWorld));
    ASSERT_TRUE(fn.getPoints(object, MSpace::kObject));
    // (1, 0, 0) turns to (0, 1, 0), then moves by 10 along x.
    EXPECT_TRUE(world[1].isEquivalent(MPoint(10, 1, 0), 1e-12)) << world[1];
    // Object space ignores the parent transform.
    EXPECT_EQ(object[1], MPoint(1, 0, 0));

    // Writing world positions back goes through the inverse transform, so each vertex lands on its
    // old object-space position.
    ASSERT_TRUE(fn.setPoints(world, MSpace::kWorld));
    MPoint back;
    fn.getPoint(1, back);
    EXPECT_TRUE(back.isEquivalent(MPoint(1, 0, 0), 1e-12)) << back;
    const float* raw = fn.getRawPoints();
    ASSERT_NE(raw, nullptr);
    // The raw buffer holds floats three per vertex, so element 3 is vertex 1's x.
    EXPECT_NEAR(raw[3], 1.0F, 1e-6);
}

TEST_F(MeshNodeTest, UVsAreOneSetNamedMap1) {
    MFnMesh fn(makeMeshShape("quad"));
    EXPECT_EQ(fn.numUVSets(), 1);
    EXPECT_EQ(fn.currentUVSetName(), MString("map1"));
    MFloatArray u, v;
    for (float value : {0.0F, 1.0F, 0.0F, 1.0F})
        u.append(value);
    for (float value : {0.0F, 0.0F, 1.0F, 1.0F})
        v.append(value);
    ASSERT_TRUE(fn.setUVs(u, v));
    MIntArray counts, ids;
    counts.append(3);
    counts.append(3);
    // One UV id per polygon corner, laid out like the connects.
    for (int id : {0, 1, 2, 2, 1, 3})
        ids.append(id);
    ASSERT_TRUE(fn.assignUVs(counts, ids));
    float gotU = 0, gotV = 0;
    // Face 1's third corner uses UV id 3, which was set to (1, 1).
    ASSERT_TRUE(fn.getPolygonUV(1, 2, gotU, gotV));
    EXPECT_EQ(gotU, 1.0F);
    EXPECT_EQ(gotV, 1.0F);
    const MString other("other");
    // A UV set name the mesh does not have makes the query fail.
    EXPECT_FALSE(fn.getUV(0, gotU, gotV, &other));
    // A triangle has corners 0 to 2, so corner 3 is out of range.
    EXPECT_FALSE(fn.getPolygonUV(0, 3, gotU, gotV));

    MIntArray wrong;
    wrong.append(4);
    wrong.append(2);
    // The counts 4 and 2 still sum to six ids but do not match the mesh's polygon sizes of 3 and
    // 3, so they are refused.
    EXPECT_FALSE(fn.assignUVs(wrong, ids));
}

TEST_F(MeshNodeTest, SetsOnlyMeshesAndMeshData) {
    MFnMesh fn;
    // Attaching to a transform fails and leaves fn without an object, so queries report zero and a
    // failing status.
    EXPECT_FALSE(fn.setObject(createDag("transform", "group")));
    EXPECT_EQ(fn.numVertices(), 0);
    MStatus status;
    fn.numVertices(&status);
    EXPECT_FALSE(status);
    // A mesh with nothing in it is an empty mesh.
    const MObject empty = createDag("mesh", "emptyShape", createDag("transform", "empty"));
    ASSERT_TRUE(fn.setObject(empty));
    EXPECT_EQ(fn.numVertices(&status), 0);
    EXPECT_TRUE(status);
}

} // namespace

namespace {

TEST_F(MeshNodeTest, PositionsThatAreNotFiniteAreRefusedAndChangeNothing) {
    const MObject shape = makeMeshShape("quad");
    MFnMesh fn(shape);
    // Set first so each loop pass can check that a refused call left this finite value in place.
    const double huge = 1e200; // finite: kept
    ASSERT_TRUE(fn.setPoint(3, MPoint(huge, 0, 0)));
    for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        TwoTriangles mesh;
        // Only vertex 2 is not finite, and the error text is expected to name that index.
        mesh.points[2] = MPoint(0, bad, 0);
        MStatus status;
        fn.create(4, 2, mesh.points, mesh.counts, mesh.connects, MFnMeshData().create(), &status);
        EXPECT_EQ(status.statusCode(), MS::kInvalidParameter) << bad;
        EXPECT_NE(std::string(status.errorString().asChar()).find("vertex 2"), std::string::npos)
            << status.errorString().asChar();
        // setPoints and setPoint on the shape refuse the same values that create refused.
        EXPECT_EQ(fn.setPoints(mesh.points).statusCode(), MS::kInvalidParameter) << bad;
        EXPECT_EQ(fn.setPoint(0, MPoint(bad, 0, 0)).statusCode(), MS::kInvalidParameter) << bad;
        // The failed create went into new mesh data, and the shape's positions, the huge value
        // included, are all unchanged.
        MPointArray points;
        ASSERT_TRUE(fn.getPoints(points));
        EXPECT_EQ(points[0], MPoint(0, 0, 0));
        EXPECT_EQ(points[2], MPoint(0, 1, 0));
        EXPECT_EQ(points[3], MPoint(huge, 0, 0));
    }
}

} // namespace
