/*
 * Checks which part of a mesh MeshSelectionCache::calculate keeps for a selection: triangles with
 * at least one vertex weighted 0.001 or more, and edges with both ends at that weight. A selection
 * without weights keeps the whole mesh, and weights shorter than the vertex list leave the
 * vertices beyond them unselected. A second call with the same selection id and the same topology
 * argument keeps the cached part, and version() grows only when calculate recomputes. Results are
 * read back through getTopology().
 */
#include "core/paintcontext/MeshSelectionCache.h"
#include "core/SelectionWeight.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Indices = std::vector<std::uint32_t>;

// Two triangles sharing the edge 1-2: (0, 1, 2) and (1, 3, 2), and their five edges.
MeshTopology twoTriangles() {
    // Triangles are index triples and edges index pairs; vertex 0 lies only on the first triangle
    // and vertex 3 only on the second.
    MeshTopology mesh;
    mesh.triangles = {0, 1, 2, 1, 3, 2};
    mesh.edges = {0, 1, 1, 2, 2, 0, 1, 3, 3, 2};
    return mesh;
}

SelectionWeight selectionOf(const std::vector<float>& weights, int id) {
    SelectionWeight selection;
    // The weights take the list's length, so a list shorter than the mesh's four vertices leaves
    // the rest without a weight.
    selection.weights.resize(weights.size());
    for (std::size_t v = 0; v < weights.size(); ++v)
        selection.weights.set(v, weights[v]);
    // The id is the tag the cache compares between calls, not part of the weights.
    selection.selectionId = id;
    return selection;
}

struct SubsetCase {
    const char* name;
    std::vector<float> weights;
    Indices triangles;
    Indices edges;
};

TEST(MeshSelectionCache, KeepsTrianglesTouchingTheSelectionAndEdgesWithBothEndsSelected) {
    const std::vector<SubsetCase> cases = {
        // One softly selected corner: its triangle is drawn, none of its edges.
        {"one vertex at 0.5", {0.5F, 0, 0, 0}, {0, 1, 2}, {}},
        {"shared edge", {0, 1, 1, 0}, {0, 1, 2, 1, 3, 2}, {1, 2}},
        {"exactly the threshold", {0.001F, 0.001F, 0, 0}, {0, 1, 2, 1, 3, 2}, {0, 1}},
        {"just below the threshold", {0.00099F, 0.00099F, 0, 0}, {}, {}},
        {"all selected", {1, 1, 1, 1}, {0, 1, 2, 1, 3, 2}, {0, 1, 1, 2, 2, 0, 1, 3, 3, 2}},
        // A selection read from a smaller mesh: vertices beyond it are not selected.
        {"weights shorter than the mesh", {0, 0, 0}, {}, {}},
        {"only the far corner", {0, 0, 0, 1}, {1, 3, 2}, {}},
    };
    for (const SubsetCase& c : cases) {
        // Each case gets a new cache, so no case is answered from the part cached by the one
        // before.
        MeshSelectionCache cache;
        cache.calculate(twoTriangles(), 1, selectionOf(c.weights, 7));
        EXPECT_EQ(cache.getTopology().triangles, c.triangles) << c.name;
        EXPECT_EQ(cache.getTopology().edges, c.edges) << c.name;
    }
}

TEST(MeshSelectionCache, NoSelectionWeightsMeansTheWholeMesh) {
    MeshSelectionCache cache;
    SelectionWeight nothingSelected;
    ASSERT_TRUE(nothingSelected.allVerts());
    cache.calculate(twoTriangles(), 1, nothingSelected);
    EXPECT_EQ(cache.getTopology().triangles, twoTriangles().triangles);
    EXPECT_EQ(cache.getTopology().edges, twoTriangles().edges);
}

TEST(MeshSelectionCache, TheSameSelectionTagOnTheSameTopologyKeepsTheCachedPart) {
    MeshSelectionCache cache;
    cache.calculate(twoTriangles(), 1, selectionOf({1, 0, 0, 0}, 7));
    // Taken after the first calculate, so each later comparison shows whether that call
    // recomputed.
    const std::uint64_t version = cache.version();

    // Same tag, other weights: the cache does not look at them again.
    cache.calculate(twoTriangles(), 1, selectionOf({0, 0, 0, 1}, 7));
    EXPECT_EQ(cache.version(), version);
    EXPECT_EQ(cache.getTopology().triangles, (Indices{0, 1, 2}));

    // A new tag (the selection was read again) recomputes.
    cache.calculate(twoTriangles(), 1, selectionOf({0, 0, 0, 1}, 8));
    EXPECT_GT(cache.version(), version);
    EXPECT_EQ(cache.getTopology().triangles, (Indices{1, 3, 2}));
}

TEST(MeshSelectionCache, ANewTopologyUnderTheSameSelectionTagRecomputes) {
    MeshSelectionCache cache;
    const SelectionWeight selection = selectionOf({1, 1, 1, 1}, 7);
    cache.calculate(twoTriangles(), 1, selection);
    const std::uint64_t version = cache.version();

    MeshTopology oneTriangle;
    oneTriangle.triangles = {0, 1, 2};
    oneTriangle.edges = {0, 1, 1, 2, 2, 0};
    // The topology and the second argument both change, from 1 to 2, while the selection is the
    // same object.
    cache.calculate(oneTriangle, 2, selection);
    EXPECT_GT(cache.version(), version);
    EXPECT_EQ(cache.getTopology().triangles, oneTriangle.triangles);
    EXPECT_EQ(cache.getTopology().edges, oneTriangle.edges);
}

TEST(MeshSelectionCache, AnEmptyMeshGivesAnEmptyPart) {
    MeshSelectionCache cache;
    // One weight but no vertices or triangles: the part comes out empty.
    cache.calculate(MeshTopology(), 1, selectionOf({1}, 3));
    EXPECT_TRUE(cache.getTopology().triangles.empty());
    EXPECT_TRUE(cache.getTopology().edges.empty());
}

} // namespace
