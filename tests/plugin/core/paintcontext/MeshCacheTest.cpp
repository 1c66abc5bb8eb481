// The paint tool's mesh cache fed from real host meshes through a node's compute: positions,
// triangles and edges as the host gives them, the change counters, the topology read again
// only after a new layer manager (or a mesh of another size), and failures that keep the cache.

#include "core/paintcontext/MeshCache.h"

#include "../boundCylinder.h"
#include "../meshDataTestUtils.h"
#include "meshCacheFeeder.h"

#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using layers_test::makeShape;
using layers_test::MeshArrays;

// What the host says of the mesh a shape shows.
struct HostMesh {
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> edges;
};

// Reads the shape through MFnMesh into the cache's flat layout: three floats per point, three
// vertex ids per triangle in getTriangles order, and two ends per edge. EXPECT_EQ is used rather
// than ASSERT_EQ because gtest's fatal assertions only work in functions that return void.
HostMesh readHost(const MObject& shape) {
    HostMesh result;
    MFnMesh mesh(shape);
    MPointArray points;
    EXPECT_EQ(mesh.getPoints(points), MS::kSuccess);
    for (unsigned int i = 0; i < points.length(); ++i)
        for (const double c : {points[i].x, points[i].y, points[i].z})
            result.positions.push_back(static_cast<float>(c));
    MIntArray perPolygon;
    MIntArray vertices;
    // getTriangles fills per-polygon counts and a flat vertex list; only the flat list is kept.
    EXPECT_EQ(mesh.getTriangles(perPolygon, vertices), MS::kSuccess);
    for (const int v : vertices)
        result.triangles.push_back(static_cast<std::uint32_t>(v));
    // Edge e's ends land at positions 2e and 2e + 1, so the list follows the host's edge
    // numbering.
    for (int e = 0; e < mesh.numEdges(); ++e) {
        int2 ends;
        EXPECT_EQ(mesh.getEdgeVertices(e, ends), MS::kSuccess);
        result.edges.push_back(static_cast<std::uint32_t>(ends[0]));
        result.edges.push_back(static_cast<std::uint32_t>(ends[1]));
    }
    return result;
}

// Compares the singleton cache with a host read. Both validity flags must be set, and there must
// be one vertex per three position floats (for example, 36 floats give 12 vertices). The triangle
// and edge lists must match element by element, so order matters as well as content.
void expectCacheHolds(const HostMesh& expected) {
    const MeshCache& cache = MeshCache::current();
    EXPECT_TRUE(cache.hasPositions());
    EXPECT_TRUE(cache.isTopologyValid());
    EXPECT_EQ(cache.vertexCount(), expected.positions.size() / 3);
    EXPECT_EQ(cache.getPositions(), expected.positions);
    EXPECT_EQ(cache.getTopology().triangles, expected.triangles);
    EXPECT_EQ(cache.getTopology().edges, expected.edges);
}

// A snapshot of the cache's two change counters, with equality defined so that EXPECT_EQ can
// compare whole snapshots.
struct Versions {
    std::uint64_t positions;
    std::uint64_t topology;
    bool operator==(const Versions& o) const {
        return positions == o.positions && topology == o.topology;
    }
};

Versions versions() {
    return {MeshCache::current().positionsVersion(), MeshCache::current().topologyVersion()};
}

// The fixture supplies feedFrom, update, touch and the feeder node; the tests see the cache only
// through MeshCache::current().
class MeshCacheTest : public layers_test::MeshCacheFeederTest {};

TEST_F(MeshCacheTest, HoldsThePositionsTrianglesAndEdgesOfTheHostMesh) {
    // The cache starts without positions, so the first successful update reads everything and
    // raises each counter by exactly one.
    EXPECT_FALSE(MeshCache::current().hasPositions());
    // A 3 by 2 grid has 4 x 3 = 12 vertices, so 36 position floats.
    const MObject shape = makeShape(layers_test::gridPlane(3, 2, 6.0, 4.0, 0.5));
    feedFrom(shape);
    const Versions before = versions();
    ASSERT_EQ(update(), MS::kSuccess);
    expectCacheHolds(readHost(shape));
    // Three by two quads: 12 triangles, 17 edges.
    EXPECT_EQ(MeshCache::current().getTopology().triangles.size(), 36u);
    EXPECT_EQ(MeshCache::current().getTopology().edges.size(), 34u);
    EXPECT_EQ(versions(), (Versions{before.positions + 1, before.topology + 1}));
}

TEST_F(MeshCacheTest, AnUnchangedMeshKeepsBothVersions) {
    const MObject shape = makeShape(layers_test::gridPlane(4, 4, 1.0, 1.0));
    feedFrom(shape);
    ASSERT_EQ(update(), MS::kSuccess);
    const Versions first = versions();
    // Three rounds of touch and update on the same mesh must leave both counters at their first
    // values.
    for (int i = 0; i < 3; ++i) {
        touch();
        ASSERT_EQ(update(), MS::kSuccess);
        EXPECT_EQ(versions(), first);
    }
}

TEST_F(MeshCacheTest, DeformedPositionsRaiseOnlyThePositionsVersion) {
    layers_test::BoundCylinder cylinder;
    // The first joint drives every vertex.
    for (unsigned int v = 0; v < layers_test::BoundCylinder::VERTEX_COUNT; ++v)
        cylinder.setWeight(v, 0, 1.0);
    feedFrom(cylinder.shape);
    ASSERT_EQ(update(), MS::kSuccess);
    expectCacheHolds(readHost(cylinder.shape));
    const Versions bound = versions();
    const std::vector<float> before = MeshCache::current().getPositions();

    // Every vertex has full weight on joint 0, so translating the joint by (0.5, -2, 0.25) moves
    // them all; the topology counter must not move.
    MFnTransform(cylinder.joints[0]).setTranslation(MVector(0.5, -2.0, 0.25), MSpace::kTransform);
    ASSERT_EQ(update(), MS::kSuccess);
    expectCacheHolds(readHost(cylinder.shape));
    EXPECT_NE(MeshCache::current().getPositions(), before);
    // The skin moved with the joint.
    EXPECT_FLOAT_EQ(MeshCache::current().getPositions()[0], before[0] + 0.5F);
    EXPECT_EQ(versions(), (Versions{bound.positions + 1, bound.topology}));
}

TEST_F(MeshCacheTest, OneMovedVertexIsAChange) {
    const MObject shape = makeShape(layers_test::gridPlane(5, 5, 1.0, 1.0));
    feedFrom(shape);
    ASSERT_EQ(update(), MS::kSuccess);
    const Versions first = versions();
    // The last vertex, so that the comparison has to run through every other one first.
    const int last = MFnMesh(shape).numVertices() - 1;
    ASSERT_EQ(MFnMesh(shape).setPoint(last, MPoint(9, 9, 9)), MS::kSuccess);
    ASSERT_EQ(update(), MS::kSuccess);
    expectCacheHolds(readHost(shape));
    // A single moved point raises only the positions counter.
    EXPECT_EQ(versions(), (Versions{first.positions + 1, first.topology}));
}

TEST_F(MeshCacheTest, ListsTheVerticesItsLastChangeMoved) {
    // 31 x 31 vertices: several comparison blocks, and a sixteenth of them is 60.
    const MObject shape = makeShape(layers_test::gridPlane(30, 30, 1.0, 1.0));
    const int count = MFnMesh(shape).numVertices();
    feedFrom(shape);
    ASSERT_EQ(update(), MS::kSuccess);
    const MeshCache& cache = MeshCache::current();
    EXPECT_FALSE(cache.lastChangesListed());
    struct Case {
        const char* name;
        std::vector<int> moved;
        bool listed;
    };
    std::vector<int> many;
    // Every fifteenth of the 961 vertices (0 to 960) gives 65 vertices, more than 961 / 16 = 60,
    // so this case must not be listed.
    for (int v = 0; v < count; v += 15)
        many.push_back(v);
    std::vector<int> sixteenth;
    // Vertices 100 to 159, exactly count / 16 = 60 of them, which is still expected to be listed.
    for (int v = 100; v < 100 + count / 16; ++v)
        sixteenth.push_back(v);
    // The cases run in order on one mesh, each moving its vertices from where the earlier cases
    // left them. A listed change must equal the moved ids in ascending order, which each case's
    // vector already is.
    const Case cases[] = {
        {"the first vertex", {0}, true},
        {"the last vertex", {count - 1}, true},
        {"both ends of a block and its neighbours", {255, 256, 511, 512}, true},
        {"a sixteenth of them", sixteenth, true},
        {"more than a sixteenth", many, false},
    };
    double shift = 0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int v : c.moved) {
            MPoint point;
            ASSERT_EQ(MFnMesh(shape).getPoint(v, point), MS::kSuccess);
            // Moves vertex v up by the current shift; the shift is never zero, so the point always
            // differs from the cached copy.
            ASSERT_EQ(MFnMesh(shape).setPoint(v, point + MVector(0, shift, 0)), MS::kSuccess);
        }
        shift += 0.25;
        const Versions before = versions();
        ASSERT_EQ(update(), MS::kSuccess);
        expectCacheHolds(readHost(shape));
        EXPECT_EQ(versions().positions, before.positions + 1);
        EXPECT_EQ(cache.lastChangesListed(), c.listed);
        // Only a listed change has a list to compare; an unlisted change only reports that it is
        // not listed.
        if (c.listed) {
            const std::vector<std::uint32_t> expected(c.moved.begin(), c.moved.end());
            EXPECT_EQ(cache.lastChangedVertices(), expected);
        }
        // An update that changes nothing keeps the last change's list.
        touch();
        ASSERT_EQ(update(), MS::kSuccess);
        EXPECT_EQ(versions().positions, before.positions + 1);
        EXPECT_EQ(cache.lastChangesListed(), c.listed);
    }
    // Another vertex count, and a clear, are never listed.
    feedFrom(makeShape(layers_test::gridPlane(4, 4, 1.0, 1.0)));
    // The 4 by 4 grid has 25 vertices rather than 961, so this update replaces the whole mesh and
    // nothing is listed.
    ASSERT_EQ(update(), MS::kSuccess);
    EXPECT_FALSE(cache.lastChangesListed());
    MeshCache::current().clear();
    EXPECT_FALSE(cache.lastChangesListed());
    EXPECT_TRUE(cache.lastChangedVertices().empty());
}

TEST_F(MeshCacheTest, TheTopologyIsReadAgainOnlyAfterTheLayerManagerChanged) {
    // Twelve vertices both, with other faces.
    const MObject first = makeShape(layers_test::gridPlane(3, 2, 3.0, 2.0));
    const MObject second = makeShape(layers_test::gridPlane(2, 3, 2.0, 3.0, 1.0));
    feedFrom(first);
    ASSERT_EQ(update(), MS::kSuccess);
    const HostMesh firstMesh = readHost(first);
    const HostMesh secondMesh = readHost(second);
    // The two grids must differ in triangles, or the checks for kept topology below would pass
    // whatever the cache did.
    ASSERT_NE(firstMesh.triangles, secondMesh.triangles);
    const Versions read = versions();

    // Same layer manager: new positions, the topology kept.
    feedFrom(second);
    ASSERT_EQ(update(), MS::kSuccess);
    EXPECT_EQ(MeshCache::current().getPositions(), secondMesh.positions);
    // The triangles are still those of the first grid: the vertex count (12) is the same, and the
    // layer manager has not changed.
    EXPECT_EQ(MeshCache::current().getTopology().triangles, firstMesh.triangles);
    EXPECT_EQ(versions(), (Versions{read.positions + 1, read.topology}));

    // Only marks the topology invalid; the old triangles stay readable until the next update.
    MeshCache::current().layerManagerChanged();
    EXPECT_FALSE(MeshCache::current().isTopologyValid());
    // Nothing is read before the next update.
    EXPECT_EQ(MeshCache::current().getTopology().triangles, firstMesh.triangles);
    touch();
    ASSERT_EQ(update(), MS::kSuccess);
    // Positions already matched the second grid, so only the topology counter rises, by one.
    expectCacheHolds(secondMesh);
    EXPECT_EQ(versions(), (Versions{read.positions + 1, read.topology + 1}));
}

TEST_F(MeshCacheTest, AMeshOfAnotherSizeBringsItsOwnTopology) {
    feedFrom(makeShape(layers_test::gridPlane(3, 2, 3.0, 2.0)));
    ASSERT_EQ(update(), MS::kSuccess);
    const Versions read = versions();
    // 6 by 5 quads give 7 x 6 = 42 vertices against the first grid's 12, so the topology is read
    // again without any layer manager change.
    const MObject bigger = makeShape(layers_test::gridPlane(6, 5, 3.0, 2.0));
    feedFrom(bigger);
    ASSERT_EQ(update(), MS::kSuccess);
    expectCacheHolds(readHost(bigger));
    EXPECT_EQ(versions(), (Versions{read.positions + 1, read.topology + 1}));
}

TEST_F(MeshCacheTest, AHandleWithoutAMeshFailsAndKeepsTheCache) {
    const MObject shape = makeShape(layers_test::gridPlane(2, 2, 1.0, 1.0));
    feedFrom(shape);
    ASSERT_EQ(update(), MS::kSuccess);
    const Versions read = versions();
    // With readNotMesh on, the update must fail while the last good read stays in place, both
    // counters included.
    MPlug(feeder, layers_test::MeshCacheFeeder::readNotMesh).setBool(true);
    EXPECT_NE(update(), MS::kSuccess);
    expectCacheHolds(readHost(shape));
    EXPECT_EQ(versions(), read);
    // Nothing read yet either: the cache stays empty.
    MeshCache::current().clear();
    touch();
    EXPECT_NE(update(), MS::kSuccess);
    EXPECT_FALSE(MeshCache::current().hasPositions());
}

TEST_F(MeshCacheTest, ClearForgetsEverythingAndRaisesBothVersions) {
    feedFrom(makeShape(layers_test::gridPlane(2, 2, 1.0, 1.0)));
    ASSERT_EQ(update(), MS::kSuccess);
    const Versions read = versions();
    // Clear empties positions and topology and raises each counter by one, so anyone comparing
    // counters sees a change even though no mesh was read.
    MeshCache::current().clear();
    const MeshCache& cache = MeshCache::current();
    EXPECT_FALSE(cache.hasPositions());
    EXPECT_EQ(cache.vertexCount(), 0u);
    EXPECT_FALSE(cache.isTopologyValid());
    EXPECT_TRUE(cache.getTopology().triangles.empty());
    EXPECT_TRUE(cache.getTopology().edges.empty());
    EXPECT_EQ(versions(), (Versions{read.positions + 1, read.topology + 1}));
    // The same mesh again is read whole.
    touch();
    // The same mesh as before the clear, yet both counters rise again: nothing is cached to
    // compare against, so the read counts as a change (+2 in total).
    ASSERT_EQ(update(), MS::kSuccess);
    EXPECT_TRUE(cache.hasPositions());
    EXPECT_EQ(versions(), (Versions{read.positions + 2, read.topology + 2}));
}

} // namespace
