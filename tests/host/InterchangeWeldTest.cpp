// The corner weld: equal positions with equal weights become one vertex, numbered in the order
// of first appearance; different weights, or positions that differ in any bit other than the
// sign of zero, stay apart.

#include "interchange/weldCorners.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace host_interchange;

namespace {

// Corners given as positions and weight lists (influence, weight), ascending influences.
struct Corners {
    // Three floats per corner in x, y, z order, so corner c's position is positions[3c] to
    // positions[3c+2].
    std::vector<float> positions;
    // Starts with a single 0 in its first member. Each add then appends the running entry count to
    // offsets, so offsets holds one more entry than there are corners. Corner c's entries lie
    // between offsets[c] and offsets[c+1]. For example, adding corners with two entries and then
    // one entry gives offsets {0, 2, 3}.
    CornerWeights weights{{0}, {}, {}};

    // Appends one corner. Entries should come in ascending influence order. An empty list makes a
    // corner with no weights, whose offset repeats the previous count.
    void add(float x, float y, float z, std::vector<std::pair<std::uint32_t, float>> entries = {}) {
        positions.insert(positions.end(), {x, y, z});
        for (const auto& [influence, weight] : entries) {
            weights.influences.push_back(influence);
            weights.weights.push_back(weight);
        }
        weights.offsets.push_back(static_cast<std::uint32_t>(weights.influences.size()));
    }

    // Passing nullptr for the weights makes the weld compare positions only. The returned set
    // points into this object's vectors, as the pointer arithmetic in the pairwise test shows, so
    // these vectors must stay alive and unchanged while the set is in use.
    CornerSet set(bool withWeights = true) const {
        return cornerSetOf(positions, withWeights ? &weights : nullptr);
    }
};

// vertexOfCorner gives each corner's vertex number. firstCorner gives, for each vertex, the index
// of the first corner that produced it.
struct WeldCase {
    const char* name;
    Corners corners;
    bool withWeights;
    std::vector<std::uint32_t> vertexOfCorner;
    std::vector<std::uint32_t> firstCorner;
};

std::vector<WeldCase> weldCases() {
    std::vector<WeldCase> cases;
    {
        // Corners 0 and 2 match, and corners 1 and 3 match. Vertex 0 first appears at corner 0 and
        // vertex 1 at corner 1.
        WeldCase c{"equal positions and weights become one vertex", {}, true, {0, 1, 0, 1}, {0, 1}};
        c.corners.add(0, 0, 0, {{0, 0.5f}, {1, 0.5f}});
        c.corners.add(1, 0, 0, {{0, 1.0f}});
        c.corners.add(0, 0, 0, {{0, 0.5f}, {1, 0.5f}});
        c.corners.add(1, 0, 0, {{0, 1.0f}});
        cases.push_back(c);
    }
    {
        WeldCase c{
            "equal positions with different weights stay apart", {}, true, {0, 1, 2, 0}, {0, 1, 2}};
        c.corners.add(0, 0, 0, {{0, 0.5f}, {1, 0.5f}});
        // Differs from corner 0 only in one weight value. The next corner differs only in an
        // influence. The last corner matches corner 0 again, so it gets vertex 0.
        c.corners.add(0, 0, 0, {{0, 0.5f}, {1, 0.25f}});
        c.corners.add(0, 0, 0, {{0, 0.5f}, {2, 0.5f}});
        c.corners.add(0, 0, 0, {{0, 0.5f}, {1, 0.5f}});
        cases.push_back(c);
    }
    {
        WeldCase c{
            "a weight list that is a prefix of another stays apart", {}, true, {0, 1}, {0, 1}};
        // The shorter list equals the start of the longer one, so the weld has to compare entry
        // counts as well as entries.
        c.corners.add(2, 2, 2, {{0, 1.0f}});
        c.corners.add(2, 2, 2, {{0, 1.0f}, {3, 0.5f}});
        cases.push_back(c);
    }
    {
        WeldCase c{"vertices are numbered in the order corners first hold them",
                   {},
                   true,
                   {0, 1, 2, 1, 0, 3, 2},
                   {0, 1, 2, 5}};
        // Trace: 5 gives vertex 0, 4 gives 1, 3 gives 2, then 4 and 5 repeat 1 and 0. 9 is new at
        // corner 5, giving vertex 3, and the last 3 repeats 2. So firstCorner is {0, 1, 2, 5}.
        c.corners.add(5, 0, 0);
        c.corners.add(4, 0, 0);
        c.corners.add(3, 0, 0);
        c.corners.add(4, 0, 0);
        c.corners.add(5, 0, 0);
        c.corners.add(9, 0, 0);
        c.corners.add(3, 0, 0);
        cases.push_back(c);
    }
    {
        WeldCase c{"zero and minus zero are one position", {}, false, {0, 0, 1}, {0, 2}};
        // The first two corners differ only in the sign of zero in x and y. The third has a z just
        // above 1, so it stays apart.
        c.corners.add(0.0f, -0.0f, 1);
        c.corners.add(-0.0f, 0.0f, 1);
        c.corners.add(0.0f, 0.0f, 1.0000001f);
        cases.push_back(c);
    }
    {
        WeldCase c{"without weights, positions alone decide", {}, false, {0, 0, 1}, {0, 2}};
        // Weights are still added but left out of the set, so corners 0 and 1 weld even though
        // their influences differ.
        c.corners.add(1, 2, 3, {{0, 1.0f}});
        c.corners.add(1, 2, 3, {{1, 1.0f}});
        c.corners.add(3, 2, 1, {{0, 1.0f}});
        cases.push_back(c);
    }
    // An empty set yields empty outputs.
    cases.push_back(WeldCase{"no corners", {}, true, {}, {}});
    return cases;
}

} // namespace

TEST(InterchangeWeld, TableOfCases) {
    for (const WeldCase& c : weldCases()) {
        SCOPED_TRACE(c.name);
        // The vector from weldCases lives until the loop ends, so the set's pointers into
        // c.corners stay valid during the call.
        const CornerWeld weld = weldCorners(c.corners.set(c.withWeights));
        EXPECT_EQ(weld.vertexOfCorner, c.vertexOfCorner);
        EXPECT_EQ(weld.firstCorner, c.firstCorner);
    }
}

// Many corners on a few positions and weights (so that the table grows and probes collide)
// against the obvious quadratic weld.
TEST(InterchangeWeld, AgreesWithPairwiseComparison) {
    // A fixed seed makes any failure repeat.
    std::mt19937 random(7);
    // Each coordinate takes one of 4 values, so there are at most 64 distinct positions. Each
    // influence is present with chance 1/4, with a weight from 0.25 to 1.0. The vertex count can
    // only pass 64 through this weight variety.
    std::uniform_int_distribution<int> small(0, 3);
    Corners corners;
    for (int c = 0; c < 3000; ++c) {
        std::vector<std::pair<std::uint32_t, float>> entries;
        for (std::uint32_t influence = 0; influence < 3; ++influence) {
            if (small(random) == 0)
                entries.emplace_back(influence, 0.25f * static_cast<float>(small(random) + 1));
        }
        corners.add(static_cast<float>(small(random)), static_cast<float>(small(random)),
                    static_cast<float>(small(random)), entries);
    }
    const CornerSet set = corners.set();
    const CornerWeld weld = weldCorners(set);
    // Positions here are small non-negative integers, so != on floats behaves like bit comparison.
    // Comparing whole entry vectors also requires equal entry counts.
    auto same = [&](std::size_t a, std::size_t b) {
        for (int i = 0; i < 3; ++i) {
            if (set.positions[3 * a + i] != set.positions[3 * b + i])
                return false;
        }
        const std::vector<std::uint32_t> ia(set.influences + set.weightOffsets[a],
                                            set.influences + set.weightOffsets[a + 1]);
        const std::vector<std::uint32_t> ib(set.influences + set.weightOffsets[b],
                                            set.influences + set.weightOffsets[b + 1]);
        const std::vector<float> wa(set.weights + set.weightOffsets[a],
                                    set.weights + set.weightOffsets[a + 1]);
        const std::vector<float> wb(set.weights + set.weightOffsets[b],
                                    set.weights + set.weightOffsets[b + 1]);
        return ia == ib && wa == wb;
    };
    // For each corner, scans the vertices found so far by their first corner. A corner that
    // matches none becomes a new vertex at the end, which reproduces numbering by first
    // appearance.
    std::vector<std::uint32_t> expected(set.count), first;
    for (std::size_t c = 0; c < set.count; ++c) {
        std::size_t v = 0;
        while (v < first.size() && !same(first[v], c))
            ++v;
        if (v == first.size())
            first.push_back(static_cast<std::uint32_t>(c));
        expected[c] = static_cast<std::uint32_t>(v);
    }
    EXPECT_EQ(weld.vertexOfCorner, expected);
    EXPECT_EQ(weld.firstCorner, first);
    EXPECT_GT(first.size(), 64u); // the table had to grow
}
