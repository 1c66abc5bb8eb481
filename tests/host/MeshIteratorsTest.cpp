// Mesh vertex, edge and polygon iterators: whole meshes and components, the edge numbering that
// component names share, positions in both spaces, and what is skipped.

#include "graphTestTypes.h"

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFnTransform.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MSelectionList.h>

#include <array>
#include <vector>

namespace {

// Copies the indices out so a whole result can be compared with a literal list.
std::vector<int> toVector(const MIntArray& array) {
    return std::vector<int>(array.begin(), array.end());
}

// A unit cube "c": vertices 0..7 at (+-0.5, +-0.5, +-0.5), faces {0,1,3,2}, {2,3,5,4},
// {4,5,7,6}, {6,7,1,0}, {1,7,5,3}, {6,0,2,4}.
class MeshIteratorsTest : public graph_test::GraphTest {
protected:
    // polyCube -n c gives the transform "c" and the shape "cShape"; they are list entries 0 and 1
    // in the order they were added.
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(MGlobal::executeCommand("polyCube -n c"));
        MSelectionList list;
        list.add("c");
        list.add("cShape");
        list.getDependNode(0, transform);
        list.getDependNode(1, shape);
        list.getDagPath(1, shapePath);
    }
    // The path and component of a name such as "c.vtx[5]".
    static void component(const char* name, MDagPath& path, MObject& object) {
        // getDagPath fills both the shape's path and the component object named by a string such
        // as "c.e[10]".
        MSelectionList list;
        ASSERT_TRUE(list.add(name));
        ASSERT_TRUE(list.getDagPath(0, path, object));
    }
    // Reads the vertex position through MFnMesh in object space, independently of the iterators
    // under test.
    MPoint pointOf(int vertex) const {
        MPoint point;
        MFnMesh(shape).getPoint(vertex, point);
        return point;
    }
    MObject transform, shape;
    MDagPath shapePath;
};

// Edges in the order first met walking the faces, each from the corner where it was met.
const std::vector<std::array<int, 2>> kCubeEdges = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {3, 5}, {5, 4},
                                                    {4, 2}, {5, 7}, {7, 6}, {6, 4}, {7, 1}, {0, 6}};

// Walking face 0 from corner 0 gives edges {0,1}, {1,3}, {3,2} and {2,0}. Later faces add only
// edges not yet seen, each oriented from the corner where it was met. Face 4 reaches the unseen
// edge 7-1 from its corner 7, so edge 10 is {7, 1}, and getEdgeVertices agrees.
TEST_F(MeshIteratorsTest, EdgesAreNumberedAsFirstMetWalkingTheFaces) {
    std::vector<std::array<int, 2>> edges;
    MItMeshEdge it(shape);
    EXPECT_EQ(it.count(), 12);
    for (; !it.isDone(); it.next()) {
        EXPECT_EQ(it.index(), static_cast<int>(edges.size()));
        edges.push_back({it.index(0), it.index(1)});
    }
    EXPECT_EQ(edges, kCubeEdges);
    int2 ends;
    ASSERT_TRUE(MFnMesh(shape).getEdgeVertices(10, ends));
    EXPECT_EQ(ends[0], 7);
    EXPECT_EQ(ends[1], 1);
}

// Added elements keep their order, so edge 10 comes before edge 2. Element 12 is dropped because
// the cube has only edges 0 to 11. point(1) of edge 10 is vertex 1, whose x is 0.5. Past the end,
// index(0) gives -1 with a failed status, and reset returns to edge 10.
TEST_F(MeshIteratorsTest, ComponentsAreWalkedInTheirOrderWithoutElementsTheMeshLacks) {
    MDagPath path;
    MObject edges;
    component("c.e[10]", path, edges);
    MFnSingleIndexedComponent(edges).addElement(2);
    MFnSingleIndexedComponent(edges).addElement(12);
    MItMeshEdge it(path, edges);
    ASSERT_EQ(it.count(), 2);
    EXPECT_EQ(it.index(), 10);
    EXPECT_EQ(it.point(1).x, 0.5);
    it.next();
    EXPECT_EQ(it.index(), 2);
    EXPECT_EQ(it.index(0), 3);
    it.next();
    EXPECT_TRUE(it.isDone());
    MStatus status;
    EXPECT_EQ(it.index(0, &status), -1);
    EXPECT_FALSE(status);
    it.reset();
    EXPECT_EQ(it.index(), 10);

    // The vertex -1 is dropped in the same way, leaving 5 then 2.
    MObject vertices;
    component("c.vtx[5]", path, vertices);
    MFnSingleIndexedComponent(vertices).addElement(-1);
    MFnSingleIndexedComponent(vertices).addElement(2);
    std::vector<int> visited;
    for (MItMeshVertex v(path, vertices); !v.isDone(); v.next())
        visited.push_back(v.index());
    EXPECT_EQ(visited, (std::vector<int>{5, 2}));
}

// Only the transform moves, so world space adds (1, 2, 3) to the object position (0.5, -0.5,
// -0.5), giving (1.5, 1.5, 2.5).
TEST_F(MeshIteratorsTest, VertexPositionsInObjectAndWorldSpace) {
    ASSERT_TRUE(MFnTransform(transform).setTranslation(MVector(1.0, 2.0, 3.0), MSpace::kTransform));
    MDagPath path;
    MObject vertex;
    component("c.vtx[7]", path, vertex);
    MItMeshVertex it(path, vertex);
    EXPECT_EQ(it.position(), MPoint(0.5, -0.5, -0.5));
    EXPECT_EQ(it.position(MSpace::kWorld), MPoint(1.5, 1.5, 2.5));
}

// Vertex 0's neighbours are 1, 2 and 6. Every cube vertex has three neighbours, each one unit edge
// away.
TEST_F(MeshIteratorsTest, ConnectedVerticesOfAVertexFollowTheEdges) {
    MItMeshVertex it(shapePath);
    ASSERT_EQ(it.count(), 8);
    MIntArray connected;
    ASSERT_TRUE(it.getConnectedVertices(connected));
    EXPECT_EQ(toVector(connected), (std::vector<int>{1, 2, 6}));
    for (; !it.isDone(); it.next()) {
        it.getConnectedVertices(connected);
        EXPECT_EQ(connected.length(), 3u) << it.index();
        for (int other : connected)
            EXPECT_NEAR((pointOf(other) - it.position()).length(), 1.0, 1e-12);
    }
}

// Face 4's corners in winding order are 1, 7, 5, 3, and its connected vertices are the same list.
TEST_F(MeshIteratorsTest, AFacesConnectedVerticesAreItsCorners) {
    MDagPath path;
    MObject faces;
    component("c.f[4]", path, faces);
    MItMeshPolygon it(path, faces);
    ASSERT_EQ(it.count(), 1);
    EXPECT_EQ(it.index(), 4);
    EXPECT_EQ(it.polygonVertexCount(), 4);
    MIntArray corners, connected;
    ASSERT_TRUE(it.getVertices(corners));
    ASSERT_TRUE(it.getConnectedVertices(connected));
    EXPECT_EQ(toVector(corners), (std::vector<int>{1, 7, 5, 3}));
    EXPECT_EQ(connected, corners);

    // A path to the transform stands for its mesh.
    MDagPath transformPath;
    ASSERT_TRUE(MDagPath::getAPathTo(transform, transformPath));
    int faceCount = 0;
    for (MItMeshPolygon all(transformPath); !all.isDone(); all.next())
        ++faceCount;
    EXPECT_EQ(faceCount, 6);
}

// An edge iterator refuses a vertex component, and a vertex iterator refuses a transform with no
// mesh under it. Both report kInvalidParameter and start out done. index on a done iterator gives
// -1 with a failed status.
TEST_F(MeshIteratorsTest, WhatIsNotAMeshOrComponentOfTheKindIsRefused) {
    MStatus status;
    MDagPath path;
    MObject vertices;
    component("c.vtx[1]", path, vertices);
    MItMeshEdge edges(path, vertices, &status);
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_TRUE(edges.isDone());

    MObject emptyTransform = MFnTransform().create();
    MItMeshVertex none(emptyTransform, &status);
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_TRUE(none.isDone());
    EXPECT_EQ(none.index(&status), -1);
    EXPECT_FALSE(status);
}

} // namespace
