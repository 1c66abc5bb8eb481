#include "core/paintcontext/brushStampCollection.h"

#include "core/SelectionWeight.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/vertexrange.h"

#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using VectorMath::ConicalFrustum;
using VectorMath::vector;
using Edges = std::vector<std::pair<unsigned int, unsigned int>>;

// ---- falloff

struct FalloffCase {
    std::int32_t shape;
    double t;
    float expected;
};

TEST(BrushOpacity, FalloffPerShape) {
    const float gaussianRim = static_cast<float>(std::exp(-(3.14159 * 3.14159)));
    const FalloffCase cases[] = {
        {BRUSH_SHAPE_SOLID, 0.0, 1.0F},
        {BRUSH_SHAPE_SOLID, 1.0, 1.0F},
        {BRUSH_SHAPE_SMOOTH, 0.0, 1.0F},
        {BRUSH_SHAPE_SMOOTH, 0.5, 0.5F},
        {BRUSH_SHAPE_SMOOTH, 1.0, 0.0F},
        {BRUSH_SHAPE_GAUSSIAN, 0.0, 1.0F},
        {BRUSH_SHAPE_GAUSSIAN, 1.0, gaussianRim},
        // Shapes a script stored that this version does not know paint solid.
        {3, 0.7, 1.0F},
        {-1, 0.7, 1.0F},
    };
    for (const FalloffCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " t " << c.t);
        EXPECT_NEAR(brushOpacity(c.shape, c.t), c.expected, 1e-7F);
    }
    // About 5.2e-5 at the gaussian's rim: enough to paint the rim.
    EXPECT_NEAR(gaussianRim, 5.2e-5F, 0.1e-5F);
    EXPECT_FLOAT_EQ(brushOpacity(BRUSH_SHAPE_SMOOTH, 4.0, 4.0), 0.5F);
    EXPECT_FLOAT_EQ(brushOpacity(BRUSH_SHAPE_GAUSSIAN, 9.0, 3.0), gaussianRim);
}

TEST(BrushOpacity, InnerGuideRadius) {
    EXPECT_EQ(calcIntermediateBrushRadius(BRUSH_SHAPE_SOLID), 0.0);
    EXPECT_EQ(calcIntermediateBrushRadius(BRUSH_SHAPE_SMOOTH), 0.66);
    EXPECT_EQ(calcIntermediateBrushRadius(BRUSH_SHAPE_GAUSSIAN), 0.33);
    EXPECT_EQ(calcIntermediateBrushRadius(9), 0.0);
}

// ---- shared fixture

std::vector<unsigned int> sortedVertices(VertexRange& range) {
    range.rebuildSortedCache();
    return range.sortedValues;
}

// The stamp's inputs and outputs for a mesh of the given positions.
struct Stamp {
    std::vector<float> positions;
    StrokeCache cache;
    PaintModeSettings settings;
    SelectionWeight selection;
    VertexRange range;

    explicit Stamp(std::vector<float> points) : positions(std::move(points)) {
        cache.resize(vertexCount());
        settings.intensity = 0.8F;
        settings.opacity = 0.5F;
    }
    std::size_t vertexCount() const { return positions.size() / 3; }

    void select(const std::vector<float>& weights) {
        selection.weights.resize(weights.size());
        selection.weights.copyFrom(weights.data(), 0, weights.size());
    }
    void screen(const ConicalFrustum& cone) {
        range.reset();
        collectBrushStampVerticesScreenMode(range, cache, settings, selection, cone,
                                            positions.data(), vertexCount());
    }
};

// ---- screen projection

// Along +z from the origin, 4 deep, radius 1 near and 3 far: 2 in the middle.
const ConicalFrustum CONE{{0, 0, 0}, {0, 0, 4}, 1.0F, 3.0F};

// At depth 2: the axis, half way out, exactly on the rim, outside; then behind the near plane.
Stamp screenRow() {
    return Stamp({0, 0, 2, 0, 1, 2, 2, 0, 2, 0, 2.5F, 2, 0, 0, -1});
}

struct ScreenShapeCase {
    std::int32_t shape;
    std::vector<unsigned int> painted;
    std::vector<float> opacity;
};

TEST(ScreenStamp, PaintsWhatTheConeContainsWithTheShapesFalloff) {
    const float gaussianRim = brushOpacity(BRUSH_SHAPE_GAUSSIAN, 1.0);
    const ScreenShapeCase cases[] = {
        {BRUSH_SHAPE_SOLID, {0, 1, 2}, {0.5F, 0.5F, 0.5F, 0, 0}},
        {17, {0, 1, 2}, {0.5F, 0.5F, 0.5F, 0, 0}},
        // Opacity 0 on the rim: contained but not painted.
        {BRUSH_SHAPE_SMOOTH, {0, 1}, {0.5F, 0.25F, 0, 0, 0}},
        // A trace on the rim, still painted.
        {BRUSH_SHAPE_GAUSSIAN,
         {0, 1, 2},
         {0.5F, 0.5F * brushOpacity(BRUSH_SHAPE_GAUSSIAN, 0.5), 0.5F * gaussianRim, 0, 0}},
    };
    for (const ScreenShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        Stamp stamp = screenRow();
        stamp.settings.brushShape = c.shape;
        stamp.screen(CONE);
        EXPECT_EQ(sortedVertices(stamp.range), c.painted);
        for (std::size_t v = 0; v < stamp.vertexCount(); ++v) {
            EXPECT_FLOAT_EQ(stamp.cache.strokeOpacity[v], c.opacity[v]) << v;
            const bool painted = c.opacity[v] > 0.0F;
            EXPECT_EQ(stamp.cache.strokeValue[v], painted ? 0.8F : 0.0F) << v;
        }
    }
}

TEST(ScreenStamp, SelectionWeightsScaleAndZeroIsNeverPainted) {
    Stamp stamp = screenRow();
    stamp.select({0.0F, 0.5F, 1.0F, 1.0F, 1.0F});
    stamp.screen(CONE);
    EXPECT_EQ(sortedVertices(stamp.range), (std::vector<unsigned int>{1, 2}));
    EXPECT_EQ(stamp.cache.strokeOpacity[0], 0.0F);
    EXPECT_FLOAT_EQ(stamp.cache.strokeOpacity[1], 0.25F);
    EXPECT_FLOAT_EQ(stamp.cache.strokeOpacity[2], 0.5F);
}

TEST(ScreenStamp, RaisesTheCacheOnlyAndPaintsAgainAtTheSamePlace) {
    Stamp stamp = screenRow();
    stamp.cache.strokeValue[0] = 0.9F;
    stamp.cache.strokeOpacity[1] = 0.7F;
    stamp.screen(CONE);
    EXPECT_EQ(stamp.cache.strokeValue[0], 0.9F);
    EXPECT_EQ(stamp.cache.strokeOpacity[0], 0.5F);
    EXPECT_EQ(stamp.cache.strokeValue[1], 0.8F);
    EXPECT_EQ(stamp.cache.strokeOpacity[1], 0.7F);
    // Nothing rises the second time, and every vertex under the brush is painted again.
    stamp.screen(CONE);
    EXPECT_EQ(sortedVertices(stamp.range), (std::vector<unsigned int>{0, 1, 2}));
}

TEST(ScreenStamp, DegenerateConePaintsNothing) {
    Stamp stamp = screenRow();
    stamp.screen(ConicalFrustum{{0, 0, 0}, {0, 0, 0}, 1.0F, 1.0F});
    EXPECT_TRUE(stamp.range.empty());
    EXPECT_EQ(stamp.cache.strokeOpacity[0], 0.0F);
}

// The collector splits big meshes over the thread pool; the outcome must be that of testing
// every vertex with the cone in index order, rim vertices included.
class ScreenStampOnThePool : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode()); }
    void TearDown() override { MThreadPool::release(); }
};

TEST_F(ScreenStampOnThePool, MatchesTheConeTestOfEveryVertex) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-2.5F, 2.5F);
    const ConicalFrustum cone{{0.1F, -0.2F, -1.0F}, {0.3F, 0.2F, 6.0F}, 0.4F, 2.2F};
    std::vector<float> positions;
    for (int i = 0; i < 300000; ++i) {
        const vector p(coordinate(random), coordinate(random), coordinate(random) + 2.5F);
        positions.insert(positions.end(), {p.x, p.y, p.z});
    }
    // Points on the rim at several depths, where rounding decides.
    const float length = cone.nearToFar.length();
    const vector axis = cone.nearToFar / length;
    const vector side = axis.cross(vector(1, 0, 0)).normalized();
    for (int i = 0; i < 2000; ++i) {
        const float f = static_cast<float>(i) / 2000.0F;
        const float radius = (1.0F - f) * cone.nearRadius + f * cone.farRadius;
        const vector p = cone.nearPoint + cone.nearToFar * f + side * radius;
        positions.insert(positions.end(), {p.x, p.y, p.z});
    }
    Stamp stamp(positions);
    stamp.settings.brushShape = BRUSH_SHAPE_GAUSSIAN;
    std::vector<float> weights(stamp.vertexCount());
    for (std::size_t v = 0; v < weights.size(); ++v)
        weights[v] = v % 7 == 0 ? 0.0F : 1.0F;
    stamp.select(weights);
    stamp.screen(cone);

    VertexRange expected;
    std::vector<float> opacity(stamp.vertexCount(), 0.0F);
    int rimContained = 0;
    for (std::size_t v = 0; v < stamp.vertexCount(); ++v) {
        float t = 0;
        if (!cone.contains(vector::fromArray(positions.data(), v), t))
            continue;
        rimContained += v >= 300000 ? 1 : 0;
        opacity[v] = 0.5F * brushOpacity(BRUSH_SHAPE_GAUSSIAN, t) * weights[v];
        if (opacity[v] >= 1e-6F)
            expected.addVertex(static_cast<unsigned int>(v));
        else
            opacity[v] = 0.0F;
    }
    ASSERT_GT(expected.size(), 1000U);
    EXPECT_GT(rimContained, 100);
    EXPECT_EQ(stamp.cache.strokeOpacity, opacity);
    // Added in the same order, so the set walks in the same order too.
    std::vector<unsigned int> expectedOrder;
    std::vector<unsigned int> actualOrder;
    expected.forEach([&](unsigned int v) { expectedOrder.push_back(v); });
    stamp.range.forEach([&](unsigned int v) { actualOrder.push_back(v); });
    EXPECT_EQ(actualOrder, expectedOrder);
}

// ---- surface projection

// A ladder of two rails along x, one unit apart, with rungs; `gap` further rails run parallel
// beside it without being connected to it, like the next finger of a hand.
struct Ladder {
    std::vector<float> positions;
    Edges edges;
    unsigned int length;

    Ladder(unsigned int length, float spacing, bool withFinger) : length(length) {
        const int rails = withFinger ? 4 : 2;
        for (int rail = 0; rail < rails; ++rail) {
            // The finger's rails sit 0.2 beside the ladder's.
            const float y = rail < 2 ? static_cast<float>(rail) : 1.2F + (rail - 2);
            for (unsigned int i = 0; i < length; ++i)
                positions.insert(positions.end(), {static_cast<float>(i) * spacing, y, 0.0F});
        }
        for (int pair = 0; pair < rails / 2; ++pair) {
            const unsigned int a = 2 * pair * length;
            const unsigned int b = a + length;
            for (unsigned int i = 0; i + 1 < length; ++i) {
                edges.emplace_back(a + i, a + i + 1);
                edges.emplace_back(b + i, b + i + 1);
            }
            for (unsigned int i = 0; i < length; ++i)
                edges.emplace_back(a + i, b + i);
        }
    }
};

struct SurfaceStamp : Stamp {
    SurfaceNeighbourPointCloud cloud;
    bool smoothOrSharpen = false;

    SurfaceStamp(std::vector<float> points, const Edges& edges) : Stamp(std::move(points)) {
        cloud.calcNeighbours(static_cast<unsigned int>(vertexCount()), positions.data(), edges);
    }
    void surface(const std::vector<int>& seeds, const vector& centre) {
        range.reset();
        collectBrushStampVerticesSurfaceMode(range, cache, settings, smoothOrSharpen, selection,
                                             cloud, seeds.data(), seeds.size(), centre,
                                             positions.data(), vertexCount());
    }
};

TEST(SurfaceStamp, PaintsTheConnectedPartInsideTheSphereOnly) {
    const Ladder ladder(10, 1.0F, true);
    SurfaceStamp stamp(ladder.positions, ladder.edges);
    stamp.settings.brushRadius = 2.0;
    // Centred on rail 1 at x = 4: within reach are x = 2..6 on rail 1 (the ends on the rim),
    // x = 3..5 on rail 0, and most of the finger's first rail, 0.2 away, which no edge joins.
    stamp.surface({14}, vector(4, 1, 0));
    EXPECT_EQ(sortedVertices(stamp.range),
              (std::vector<unsigned int>{3, 4, 5, 12, 13, 14, 15, 16}));
    for (unsigned int v = 20; v < 40; ++v)
        EXPECT_EQ(stamp.cache.strokeOpacity[v], 0.0F) << v;
    EXPECT_EQ(stamp.cache.strokeOpacity[14], 0.5F);
    EXPECT_EQ(stamp.cache.strokeValue[14], 0.8F);

    // Seeded on the finger, the stamp paints the finger.
    stamp.surface({24}, vector(4, 1.2F, 0));
    EXPECT_TRUE(stamp.range.contains(24));
    EXPECT_FALSE(stamp.range.contains(14));
}

TEST(SurfaceStamp, RimAndFalloffPerShape) {
    // A chain along x, one unit apart; the centre on vertex 0, radius 2: vertex 2 on the rim.
    const std::vector<float> chain = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    const Edges edges = {{0, 1}, {1, 2}, {2, 3}};
    const ScreenShapeCase cases[] = {
        {BRUSH_SHAPE_SOLID, {0, 1, 2}, {0.5F, 0.5F, 0.5F, 0}},
        {BRUSH_SHAPE_SMOOTH, {0, 1}, {0.5F, 0.25F, 0, 0}},
        {BRUSH_SHAPE_GAUSSIAN,
         {0, 1, 2},
         {0.5F, 0.5F * brushOpacity(BRUSH_SHAPE_GAUSSIAN, 0.5),
          0.5F * brushOpacity(BRUSH_SHAPE_GAUSSIAN, 1.0), 0}},
    };
    for (const ScreenShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        SurfaceStamp stamp(chain, edges);
        stamp.settings.brushShape = c.shape;
        stamp.surface({0}, vector(0, 0, 0));
        EXPECT_EQ(sortedVertices(stamp.range), c.painted);
        for (std::size_t v = 0; v < stamp.vertexCount(); ++v)
            EXPECT_FLOAT_EQ(stamp.cache.strokeOpacity[v], c.opacity[v]) << v;
    }
}

TEST(SurfaceStamp, UnselectedVerticesAreNotPaintedButLeadOn) {
    const std::vector<float> chain = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    SurfaceStamp stamp(chain, {{0, 1}, {1, 2}, {2, 3}});
    stamp.settings.brushRadius = 3.0;
    stamp.select({1.0F, 0.0F, 1.0F, 0.5F});
    stamp.surface({0}, vector(0, 0, 0));
    EXPECT_EQ(sortedVertices(stamp.range), (std::vector<unsigned int>{0, 2, 3}));
    EXPECT_EQ(stamp.cache.strokeOpacity[1], 0.0F);
    EXPECT_FLOAT_EQ(stamp.cache.strokeOpacity[3], 0.25F);
    EXPECT_TRUE(stamp.cloud.isVisited(1));
}

TEST(SurfaceStamp, ASecondStampAddsOnlyWhatRoseUnlessItSmooths) {
    const Ladder ladder(6, 1.0F, false);
    for (const bool smoothOrSharpen : {false, true}) {
        SCOPED_TRACE(smoothOrSharpen);
        SurfaceStamp stamp(ladder.positions, ladder.edges);
        stamp.smoothOrSharpen = smoothOrSharpen;
        stamp.surface({2}, vector(2, 0, 0));
        const std::vector<unsigned int> first = sortedVertices(stamp.range);
        // x = 0..4 on rail 0, x = 1..3 on rail 1.
        EXPECT_EQ(first.size(), 8U);
        stamp.surface({2}, vector(2, 0, 0));
        EXPECT_EQ(sortedVertices(stamp.range),
                  smoothOrSharpen ? first : std::vector<unsigned int>());
        // A stronger brush raises the opacity, so the vertices are painted again.
        stamp.settings.opacity = 0.6F;
        stamp.surface({2}, vector(2, 0, 0));
        EXPECT_EQ(sortedVertices(stamp.range), first);
    }
}

TEST(SurfaceStamp, SeedsOutsideTheMeshOrTheSphereCollectNothing) {
    const Ladder ladder(6, 1.0F, false);
    SurfaceStamp stamp(ladder.positions, ladder.edges);
    stamp.surface({-1, 12, 1000}, vector(2, 0, 0));
    EXPECT_TRUE(stamp.range.empty());
    stamp.surface({5}, vector(0, 0, 0));
    EXPECT_TRUE(stamp.range.empty());
    stamp.surface({}, vector(0, 0, 0));
    EXPECT_TRUE(stamp.range.empty());
}

TEST(SurfaceStamp, CoversAMillionVertexStripWithoutRecursion) {
    const Ladder ladder(500000, 1e-5F, false);
    SurfaceStamp stamp(ladder.positions, ladder.edges);
    stamp.settings.brushRadius = 100.0;
    // From one end: the walk runs the whole strip's length deep.
    stamp.surface({0}, vector(2.5F, 0.5F, 0));
    EXPECT_EQ(stamp.range.size(), 1000000U);
    EXPECT_EQ(stamp.cache.strokeOpacity[999999], 0.5F);
    // The next stamp starts afresh.
    stamp.settings.opacity = 0.75F;
    stamp.surface({999999}, vector(2.5F, 0.5F, 0));
    EXPECT_EQ(stamp.range.size(), 1000000U);
}

} // namespace
