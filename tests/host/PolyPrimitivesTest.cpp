// The polygon primitives: vertex, face and UV order as the shell's commands promise, closed
// and outward-facing surfaces, names and undo of their creation.

#include "graphTestTypes.h"

#include "geometry/polyCube.h"
#include "geometry/polyCylinder.h"
#include "geometry/polyPlane.h"
#include "geometry/polySphere.h"
#include "graph/Scene.h"

#include <maya/MDagModifier.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

using namespace host_detail;

namespace {

// Used to place the expected sphere vertices at their latitude angles.
constexpr double kPi = 3.14159265358979323846;

class PolyPrimitivesTest : public graph_test::GraphTest {
protected:
    // The mesh shape below a primitive's transform.
    static MFnMesh meshBelow(const MObject& transform) {
        // EXPECT_EQ only records a failure, so with more or fewer children than one the test goes
        // on using child 0.
        MFnDagNode fn(transform);
        EXPECT_EQ(fn.childCount(), 1u);
        return MFnMesh(fn.child(0));
    }
    static MString nameOf(const MObject& node) { return MFnDependencyNode(node).name(); }
};

// One parameter set: the counts a primitive must have after creation. closed chooses between the
// closed and the open edge checks and which direction counts as outward.
struct PrimitiveCase {
    const char* name;
    std::function<MStatus(MDagModifier&, MObject&)> create;
    int vertices, polygons, edges, faceVertices, uvs;
    bool closed;
};

// gtest calls this to print a failing parameter, so the case's name is shown instead of the
// struct's raw bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* out) {
    *out << c.name;
}

class PrimitiveCountsTest : public PolyPrimitivesTest,
                            public ::testing::WithParamInterface<PrimitiveCase> {};

// Newell's normal of a polygon.
MVector polygonNormal(const MFnMesh& mesh, int polygon) {
    // Each edge from a to b adds one term to each axis; the sum is a vector whose length is twice
    // the polygon's area. Its direction follows the right-hand rule on the vertex order. Example:
    // (0,0,0), (1,0,0), (0,1,0) adds 1 to z only on the edge from (1,0,0) to (0,1,0), giving
    // (0,0,1), which points up from the counter-clockwise triangle.
    MIntArray vertices;
    mesh.getPolygonVertices(polygon, vertices);
    MVector normal;
    for (unsigned int k = 0; k < vertices.length(); ++k) {
        MPoint a, b;
        mesh.getPoint(vertices[k], a);
        mesh.getPoint(vertices[(k + 1) % vertices.length()], b);
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return normal;
}

MPoint polygonCentre(const MFnMesh& mesh, int polygon) {
    // The mean of the corner positions, not the area centroid. For a closed primitive around the
    // origin its direction points away from the centre of the solid.
    MIntArray vertices;
    mesh.getPolygonVertices(polygon, vertices);
    MVector sum;
    for (int v : vertices) {
        MPoint p;
        mesh.getPoint(v, p);
        sum += MVector(p);
    }
    return MPoint(sum / vertices.length());
}

TEST_P(PrimitiveCountsTest, HasTheDocumentedCountsAndAClosedOutwardSurface) {
    const PrimitiveCase& c = GetParam();
    MDagModifier modifier;
    MObject transform;
    ASSERT_TRUE(c.create(modifier, transform));
    MFnMesh mesh = meshBelow(transform);
    EXPECT_EQ(mesh.numVertices(), c.vertices);
    EXPECT_EQ(mesh.numPolygons(), c.polygons);
    EXPECT_EQ(mesh.numEdges(), c.edges);
    EXPECT_EQ(mesh.numFaceVertices(), c.faceVertices);
    EXPECT_EQ(mesh.numUVs(), c.uvs);

    // Every edge borders two faces of a closed surface, one or two of an open one.
    std::map<int, int> facesOfEdge;
    // Counts, for each edge id, how many faces list it; the edge case of a seam is included, since
    // faces meet there by edge id.
    for (int f = 0; f < mesh.numPolygons(); ++f) {
        MIntArray edges;
        ASSERT_TRUE(mesh.getPolygonEdges(f, edges));
        for (int e : edges)
            ++facesOfEdge[e];
    }
    // Equal sizes mean every edge of the mesh belongs to at least one face.
    ASSERT_EQ(facesOfEdge.size(), static_cast<std::size_t>(c.edges));
    for (const auto& [edge, faces] : facesOfEdge) {
        if (c.closed)
            EXPECT_EQ(faces, 2) << "edge " << edge;
        else
            EXPECT_TRUE(faces == 1 || faces == 2) << "edge " << edge;
    }

    // Faces look away from the centre (the plane: up).
    for (int f = 0; f < mesh.numPolygons(); ++f) {
        const MVector normal = polygonNormal(mesh, f);
        // For closed primitives, which all sit around the origin, the vector to a face's centre
        // points outward; the open plane must face +Y.
        const MVector outwards = c.closed ? MVector(polygonCentre(mesh, f)) : MVector(0, 1, 0);
        EXPECT_GT(normal * outwards, 0.0) << "polygon " << f;
    }

    // Every face-vertex has a UV.
    MIntArray uvCounts, uvIds;
    // getAssignedUVs lists one UV id per face-vertex that has one, so the length must equal the
    // face-vertex count.
    ASSERT_TRUE(mesh.getAssignedUVs(uvCounts, uvIds));
    EXPECT_EQ(static_cast<int>(uvIds.length()), c.faceVertices);
}

// Builds plane options from size and subdivisions; any other field keeps its default.
PolyPlaneOptions plane(double w, double h, int sx, int sy) {
    PolyPlaneOptions options;
    options.width = w;
    options.height = h;
    options.subdivisionsX = sx;
    options.subdivisionsY = sy;
    return options;
}

// Builds cylinder options from radius, height and subdivisions; the other fields keep their
// defaults.
PolyCylinderOptions cylinder(double r, double h, int sx, int sy) {
    PolyCylinderOptions options;
    options.radius = r;
    options.height = h;
    options.subdivisionsX = sx;
    options.subdivisionsY = sy;
    return options;
}

// Builds sphere options from radius and subdivisions; the other fields keep their defaults.
PolySphereOptions sphere(double r, int sx, int sy) {
    PolySphereOptions options;
    options.radius = r;
    options.subdivisionsX = sx;
    options.subdivisionsY = sy;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveCountsTest,
    ::testing::Values(PrimitiveCase{"plane2x3",
                                    [](MDagModifier& m, MObject& t) {
                                        // 2 × 3 plane: (2+1)(3+1) = 12 vertices and 6 quads. Edges
                                        // are 2×4 + 3×3 = 17, face-vertices are 6×4 = 24, and
                                        // there are 12 UVs, one per vertex.
                                        return createPolyPlane(m, plane(2, 3, 2, 3), t);
                                    },
                                    12, 6, 17, 24, 12, false},
                      PrimitiveCase{"cylinder4x2",
                                    [](MDagModifier& m, MObject& t) {
                                        // 4 × 2 cylinder: 3 rings of 4 give 12 vertices. There are
                                        // 8 side quads and 2 caps, so 10 polygons. Edges are 3×4
                                        // ring edges plus 4×2 vertical ones, 20 in all.
                                        // Face-vertices are 8×4 + 2×4 = 40. The 23 UVs are 5 × 3
                                        // for the side grid plus 8.
                                        return createPolyCylinder(m, cylinder(1, 2, 4, 2), t);
                                    },
                                    12, 10, 20, 40, 23, true},
                      PrimitiveCase{"cube",
                                    [](MDagModifier& m, MObject& t) {
                                        // Cube: 8 corners, 6 quads, 12 edges and 24 face-vertices;
                                        // its 14 UVs form the cross layout.
                                        return createPolyCube(m, PolyCubeOptions(), t);
                                    },
                                    8, 6, 12, 24, 14, true},
                      PrimitiveCase{"sphere4x3",
                                    [](MDagModifier& m, MObject& t) {
                                        // 4 × 3 sphere: 2 rings of 4 plus 2 poles give 10
                                        // vertices. There are 4 quads and 8 pole triangles, so 12
                                        // polygons. Edges are 8 ring + 4 vertical + 8 spokes, 20
                                        // in all. Face-vertices are 4×4 + 8×3 = 40.
                                        return createPolySphere(m, sphere(1, 4, 3), t);
                                    },
                                    10, 12, 20, 40, 18, true},
                      PrimitiveCase{"sphere5x2",
                                    [](MDagModifier& m, MObject& t) {
                                        // 5 × 2 sphere: a single ring of 5 plus 2 poles gives 7
                                        // vertices and only triangles, 10 of them. Edges are 5
                                        // ring edges + 10 spokes = 15, and face-vertices are 30.
                                        return createPolySphere(m, sphere(1, 5, 2), t);
                                    },
                                    7, 10, 15, 30, 16, true}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

// Compares with an absolute tolerance of 1e-12 per axis; ASSERT_TRUE ends only this helper if the
// vertex is missing.
void expectPoint(const MFnMesh& mesh, int vertex, double x, double y, double z) {
    MPoint p;
    ASSERT_TRUE(mesh.getPoint(vertex, p));
    EXPECT_NEAR(p.x, x, 1e-12) << "vertex " << vertex;
    EXPECT_NEAR(p.y, y, 1e-12) << "vertex " << vertex;
    EXPECT_NEAR(p.z, z, 1e-12) << "vertex " << vertex;
}

// EXPECT_FLOAT_EQ allows a few units in the last place; -1 marks a value that getUV never wrote.
void expectUV(const MFnMesh& mesh, int uvId, float u, float v) {
    float gotU = -1, gotV = -1;
    ASSERT_TRUE(mesh.getUV(uvId, gotU, gotV));
    EXPECT_FLOAT_EQ(gotU, u) << "uv " << uvId;
    EXPECT_FLOAT_EQ(gotV, v) << "uv " << uvId;
}

TEST_F(PolyPrimitivesTest, PlaneVerticesRunAlongXThenTowardsMinusZ) {
    MDagModifier modifier;
    MObject transform;
    ASSERT_TRUE(createPolyPlane(modifier, plane(2, 4, 2, 4), transform));
    const MFnMesh mesh = meshBelow(transform);
    // For a 2 × 4 plane of width 2 and height 4, vertex j×3 + i sits at x = -1 + i and z = 2 - j.
    // Vertex 3 is (i 0, j 1) at z 1, and vertex 14 is (i 2, j 4) at (1, 0, -2).
    expectPoint(mesh, 0, -1, 0, 2);
    expectPoint(mesh, 2, 1, 0, 2);
    expectPoint(mesh, 3, -1, 0, 1);
    expectPoint(mesh, 14, 1, 0, -2);
    // UV (i / sx, j / sy) for vertex j * (sx + 1) + i, shared by the faces around it.
    expectUV(mesh, 5, 1.0F, 0.25F);
    float u = 0, v = 0;
    // Corner 2 of face 1 is vertex 5, and the face-vertex UV there must equal vertex 5's shared
    // UV.
    ASSERT_TRUE(mesh.getPolygonUV(1, 2, u, v));
    MIntArray face;
    mesh.getPolygonVertices(1, face);
    EXPECT_EQ(face[2], 5);
    EXPECT_FLOAT_EQ(u, 1.0F);
    EXPECT_FLOAT_EQ(v, 0.25F);
}

TEST_F(PolyPrimitivesTest, CylinderRingsGoUpTheAxisWithASeamColumnOfUVs) {
    MDagModifier modifier;
    MObject transform;
    ASSERT_TRUE(createPolyCylinder(modifier, cylinder(2, 4, 4, 2), transform));
    const MFnMesh mesh = meshBelow(transform);
    // Ring j has y = -2 + 2j and vertex j×4 + i at angle i × 90° from +X towards +Z. Vertex 1 is
    // therefore (0, -2, 2), and vertex 11 (ring 2, i 3) is (0, 2, -2).
    expectPoint(mesh, 0, 2, -2, 0);
    expectPoint(mesh, 1, 0, -2, 2);
    expectPoint(mesh, 4, 2, 0, 0);
    expectPoint(mesh, 11, 0, 2, -2);
    // Side face i = sx - 1 of the first ring closes the ring through vertex 0, which takes
    // the seam column's UV u = 1 there and u = 0 in face 0.
    for (int face : {0, 3}) {
        MIntArray vertices;
        mesh.getPolygonVertices(face, vertices);
        for (unsigned int k = 0; k < vertices.length(); ++k) {
            if (vertices[k] != 0)
                continue;
            float u = -1, v = -1;
            ASSERT_TRUE(mesh.getPolygonUV(face, static_cast<int>(k), u, v));
            EXPECT_FLOAT_EQ(u, face == 0 ? 0.0F : 1.0F);
            EXPECT_FLOAT_EQ(v, 0.0F);
        }
    }
    // The UV grid is sx + 1 = 5 wide, so UV 4 is the seam column at the bottom, (1, 0), and UV 14
    // (row 2, column 4) is that column at the top, (1, 1).
    expectUV(mesh, 4, 1.0F, 0.0F);
    expectUV(mesh, 14, 1.0F, 1.0F);
    // The caps: the last two polygons, one vertex per ring vertex.
    EXPECT_EQ(mesh.polygonVertexCount(8), 4);
    MIntArray bottom, top;
    mesh.getPolygonVertices(8, bottom);
    mesh.getPolygonVertices(9, top);
    EXPECT_EQ(std::vector<int>(bottom.begin(), bottom.end()), (std::vector<int>{0, 1, 2, 3}));
    // The top cap lists its ring in reverse order so that, like the bottom cap, it faces away from
    // the solid.
    EXPECT_EQ(std::vector<int>(top.begin(), top.end()), (std::vector<int>{8, 11, 10, 9}));
}

TEST_F(PolyPrimitivesTest, SphereRingsFromBottomToTopThenThePoles) {
    MDagModifier modifier;
    MObject transform;
    ASSERT_TRUE(createPolySphere(modifier, sphere(2, 4, 4), transform));
    const MFnMesh mesh = meshBelow(transform);
    ASSERT_EQ(mesh.numVertices(), 14);
    // c = 2 cos 45°, the height and the horizontal radius of the rings at ±45° on a sphere of
    // radius 2.
    const double c = 2 * std::cos(kPi / 4);
    // Rings run from the bottom at -45°, through the equator, to +45°, four vertices each (14 =
    // 4×3 + 2). Vertex 10 is ring 2, i 2, at angle 180°, and the two poles come last as 12 and 13.
    expectPoint(mesh, 0, c, -c, 0);
    expectPoint(mesh, 1, 0, -c, c);
    expectPoint(mesh, 4, 2, 0, 0);
    expectPoint(mesh, 10, -c, c, 0);
    expectPoint(mesh, 12, 0, -2, 0);
    expectPoint(mesh, 13, 0, 2, 0);
    // Quads first (two bands of four), then four triangles at each pole.
    EXPECT_EQ(mesh.polygonVertexCount(7), 4);
    EXPECT_EQ(mesh.polygonVertexCount(8), 3);
    MIntArray firstBottom, firstTop;
    mesh.getPolygonVertices(8, firstBottom);
    mesh.getPolygonVertices(12, firstTop);
    EXPECT_EQ(firstBottom[0], 12);
    EXPECT_EQ(firstTop[1], 13);
}

TEST_F(PolyPrimitivesTest, CubeCornersAndCrossUVs) {
    MDagModifier modifier;
    MObject transform;
    PolyCubeOptions options;
    options.width = 2;
    options.height = 4;
    options.depth = 6;
    ASSERT_TRUE(createPolyCube(modifier, options, transform));
    const MFnMesh mesh = meshBelow(transform);
    // Half extents are 1, 2 and 3, so every corner has coordinates of ±1, ±2 and ±3.
    expectPoint(mesh, 0, -1, -2, 3);
    expectPoint(mesh, 3, 1, 2, 3);
    expectPoint(mesh, 7, 1, -2, -3);
    // The expected UVs are multiples of 1/8 of the cross layout.
    expectUV(mesh, 9, 0.625F, 1.0F);
    expectUV(mesh, 12, 0.125F, 0.0F);
}

TEST_F(PolyPrimitivesTest, NamesTransformAndShapeAndCountsOnWhenTaken) {
    MDagModifier first, second, named;
    MObject a, b, c;
    ASSERT_TRUE(createPolyPlane(first, PolyPlaneOptions(), a));
    ASSERT_TRUE(createPolyPlane(second, PolyPlaneOptions(), b));
    PolyCubeOptions cube;
    cube.name = "box";
    ASSERT_TRUE(createPolyCube(named, cube, c));
    // Unnamed primitives take the next free default name, pPlane1 then pPlane2. The shape's name
    // is always the transform's name plus "Shape", including for the explicit name box.
    EXPECT_EQ(nameOf(a), MString("pPlane1"));
    EXPECT_EQ(nameOf(meshBelow(a).object()), MString("pPlane1Shape"));
    EXPECT_EQ(nameOf(b), MString("pPlane2"));
    EXPECT_EQ(nameOf(meshBelow(b).object()), MString("pPlane2Shape"));
    EXPECT_EQ(nameOf(c), MString("box"));
    EXPECT_EQ(nameOf(meshBelow(c).object()), MString("boxShape"));
}

TEST_F(PolyPrimitivesTest, UndoRemovesTheNodesAndRedoBringsTheMeshBack) {
    MDagModifier modifier;
    MObject transform;
    ASSERT_TRUE(createPolyCube(modifier, PolyCubeOptions(), transform));
    const MObject shape = meshBelow(transform).object();
    Scene& scene = Scene::instance();
    ASSERT_NE(scene.find("pCube1Shape"), nullptr);
    // Undo through the same modifier must remove both the transform and the shape; the redo must
    // bring back the very shape node, with its 8 vertices.
    ASSERT_TRUE(modifier.undoIt());
    EXPECT_EQ(scene.find("pCube1"), nullptr);
    EXPECT_EQ(scene.find("pCube1Shape"), nullptr);
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(scene.find("pCube1Shape"), nodeOf(shape));
    EXPECT_EQ(MFnMesh(shape).numVertices(), 8);
}

TEST_F(PolyPrimitivesTest, RefusesBadSizesWithoutMakingAnything) {
    struct Case {
        const char* what;
        std::function<MStatus(MDagModifier&, MObject&)> create;
        const char* message;
    };
    // Counts at the top of the int range, used to show that the vertex count is worked out without
    // wrapping.
    constexpr int kMax = std::numeric_limits<int>::max();
    const Case cases[] = {
        {"no subdivisions",
         [](MDagModifier& m, MObject& t) { return createPolyPlane(m, plane(1, 1, 0, 1), t); },
         "at least 1 subdivision"},
        {"huge plane",
         [](MDagModifier& m, MObject& t) {
             // (100000+1)² = 10000200001 vertices, which is reported instead of being built.
             return createPolyPlane(m, plane(1, 1, 100000, 100000), t);
         },
         "would have 10000200001 vertices"},
        // Counts at the top of the int range must not wrap around in the vertex count.
        {"plane of int range",
         [](MDagModifier& m, MObject& t) { return createPolyPlane(m, plane(1, 1, kMax, 1), t); },
         "would have 4294967296 vertices"},
        {"cylinder of int range",
         [](MDagModifier& m, MObject& t) {
             // 3 × (2147483647 + 1) = 6442450944 vertices, more than int can hold.
             return createPolyCylinder(m, cylinder(1, 1, 3, kMax), t);
         },
         "would have 6442450944 vertices"},
        {"sphere of int range",
         [](MDagModifier& m, MObject& t) { return createPolySphere(m, sphere(1, kMax, kMax), t); },
         "too many subdivisions"},
        {"NaN width",
         [](MDagModifier& m, MObject& t) { return createPolyPlane(m, plane(NAN, 1, 1, 1), t); },
         "finite"},
        // Finite sizes whose positions are not: 1e308 times a column index.
        {"plane wider than doubles",
         [](MDagModifier& m, MObject& t) { return createPolyPlane(m, plane(1e308, 1, 10, 1), t); },
         "would not be finite"},
        {"two-sided cylinder",
         [](MDagModifier& m, MObject& t) { return createPolyCylinder(m, cylinder(1, 1, 2, 1), t); },
         "at least 3 subdivisions"},
        {"sphere without rings",
         [](MDagModifier& m, MObject& t) { return createPolySphere(m, sphere(1, 8, 1), t); },
         "at least 3 subdivisions"},
        {"infinite cube",
         [](MDagModifier& m, MObject& t) {
             // Only depth is non-finite; the cube is refused all the same.
             PolyCubeOptions options;
             options.depth = INFINITY;
             return createPolyCube(m, options, t);
         },
         "finite"},
    };
    for (const Case& c : cases) {
        MDagModifier modifier;
        MObject transform;
        const MStatus status = c.create(modifier, transform);
        // Every case must fail with kInvalidParameter and a message containing the expected
        // phrase, which is printed when it does not.
        EXPECT_EQ(status.statusCode(), MS::kInvalidParameter) << c.what;
        EXPECT_NE(std::string(status.errorString().asChar()).find(c.message), std::string::npos)
            << c.what << ": " << status.errorString().asChar();
    }
    // No case may add a node, even one that fails part way, so every check happens before anything
    // is created.
    EXPECT_EQ(Scene::instance().addedNodeCount(), 0u);
}

TEST_F(PolyPrimitivesTest, HugeFiniteSizesAreKept) {
    MDagModifier modifier;
    MObject transform;
    // The width 1e200 is finite and so are its positions: 2 columns times 1e200 stays within the
    // double range.
    ASSERT_TRUE(createPolyPlane(modifier, plane(1e200, 1, 2, 1), transform));
    MPoint first;
    ASSERT_TRUE(MFnMesh(meshBelow(transform).object()).getPoint(0, first));
    // Vertex 0 sits at -width / 2 = -5e199, and the exact comparison shows the value is kept
    // without rounding.
    EXPECT_EQ(first.x, -5e199);
}

} // namespace
