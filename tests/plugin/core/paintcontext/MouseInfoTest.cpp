// The mouse info under the view camera that looks straight down on the ground plane
// (`viewCamera -eye 0 10 0 -center 0 0 0 -up 0 0 -1 -fov 90 -size 400 400`: the ground point
// (X, 0, Z) is at window (200 + 20 X, 200 - 20 Z)): the brush's frustum, the hit on a plane
// fed into the mesh cache, the selection that decides which triangles can be hit, and the hit
// following the mesh when it moves.

#include "core/paintcontext/MouseInfo.h"

#include "../meshDataTestUtils.h"
#include "core/SelectionWeight.h"
#include "core/paintcontext/MeshCache.h"
#include "meshCacheFeeder.h"

#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using layers_test::makeShape;
using layers_test::MeshArrays;
using VectorMath::vector;

// Two 10 x 10 planes of 10 x 10 quads in one mesh: vertices 0-120 and quads 0-99 at y = 1,
// the rest at y = 0.
MeshArrays twoPlanes() {
    MeshArrays upper = layers_test::gridPlane(10, 10, 10.0, 10.0, 1.0);
    const MeshArrays lower = layers_test::gridPlane(10, 10, 10.0, 10.0, 0.0);
    const int offset = static_cast<int>(upper.points.size());
    upper.points.insert(upper.points.end(), lower.points.begin(), lower.points.end());
    upper.counts.insert(upper.counts.end(), lower.counts.begin(), lower.counts.end());
    for (const int v : lower.connects)
        upper.connects.push_back(v + offset);
    upper.uvIds.clear();
    return upper;
}

void expectNear(const vector& actual, const vector& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

EventPosition at(int x, int y) {
    EventPosition position;
    position.x = static_cast<std::int16_t>(x);
    position.y = static_cast<std::int16_t>(y);
    return position;
}

// The first call on a new or moved mesh scans it linearly, the next ones ask the hierarchy:
// both give the same.
MouseInfo twice(EventPosition mouse, const PaintModeSettings& settings,
                const SelectionWeight& selection) {
    const MouseInfo first = calcMouseInfo(mouse, settings, selection);
    const MouseInfo second = calcMouseInfo(mouse, settings, selection);
    EXPECT_EQ(first.hit, second.hit);
    EXPECT_TRUE(std::equal(first.triangle, first.triangle + 3, second.triangle));
    EXPECT_EQ(std::memcmp(&first.u, &second.u, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&first.v, &second.v, sizeof(float)), 0);
    return second;
}

class MouseInfoTest : public layers_test::MeshCacheFeederTest {
protected:
    void SetUp() override {
        MeshCacheFeederTest::SetUp();
        ASSERT_EQ(MGlobal::executeCommand(
                      "viewCamera -eye 0 10 0 -center 0 0 0 -up 0 0 -1 -fov 90 -size 400 400"),
                  MS::kSuccess);
    }
    void TearDown() override {
        // The host's default view for the tests that follow.
        MGlobal::executeCommand("viewCamera -eye 28 21 28 -center 0 0 0 -up 0 1 0 -fov 45 "
                                "-size 640 480 -clip 0.1 10000");
        MeshCacheFeederTest::TearDown();
    }

    void paintOn(const MeshArrays& arrays) {
        shape = makeShape(arrays);
        feedFrom(shape);
        ASSERT_EQ(update(), MS::kSuccess);
    }

    MObject shape;
    PaintModeSettings settings;
    SelectionWeight everything;
};

TEST_F(MouseInfoTest, TheFrustumRunsFromTheNearToTheFarPlaneWithThePixelRadius) {
    struct Case {
        int x, y;
        std::int16_t radius;
    };
    const Case cases[] = {{225, 210, 50}, {200, 200, 20}, {0, 400, 1}, {310, 77, 0}, {100, 50, -8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " radius " << c.radius);
        MouseInfo info;
        info.position = at(c.x, c.y);
        const VectorMath::ConicalFrustum frustum = info.calcFrustum(c.radius);
        // The view direction d of the window point (its f component is 1): near and far points
        // at distances 0.1 and 10000 from the eye.
        const double ndcX = 2.0 * c.x / 400.0 - 1.0;
        const double ndcY = 2.0 * c.y / 400.0 - 1.0;
        const vector d(static_cast<float>(ndcX), -1.0F, static_cast<float>(-ndcY));
        expectNear(frustum.nearPoint, vector(0, 10, 0) + d * 0.1F, 1e-6F);
        expectNear(frustum.nearToFar, d * 9999.9F, 1e-2F);
        // One pixel is 2 / 400 of the half-width h = 1 at distance 1.
        const float pixels = std::fabs(static_cast<float>(c.radius)) * 2.0F / 400.0F;
        EXPECT_NEAR(frustum.nearRadius, 0.1F * pixels, 1e-7F);
        EXPECT_NEAR(frustum.farRadius, 10000.0F * pixels, 1e-3F);
    }
}

TEST_F(MouseInfoTest, TheFrustumTakesTheScreenRadiusTruncated) {
    struct Case {
        double radius;
        float pixels;
    };
    const Case cases[] = {{50.0, 50}, {50.99, 50}, {0.7, 0}, {-3.9, 3}, {1e12, 1}, {NAN, 0}};
    paintOn(layers_test::gridPlane(4, 4, 4.0, 4.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        settings.brushRadiusScreen = c.radius;
        const MouseInfo info = calcMouseInfo(at(200, 200), settings, everything);
        if (c.radius == 1e12) {
            // Cut to 16 bits as the frustum takes it; some radius, no failure.
            EXPECT_TRUE(std::isfinite(info.frustum.nearRadius));
            continue;
        }
        EXPECT_NEAR(info.frustum.nearRadius, 0.1F * c.pixels * 2.0F / 400.0F, 1e-7F);
    }
}

TEST_F(MouseInfoTest, TheMouseHitsThePlaneWhereTheCameraShowsIt) {
    paintOn(layers_test::gridPlane(10, 10, 10.0, 10.0));
    const MeshCache& cache = MeshCache::current();
    struct Case {
        float x, z;
    };
    const Case cases[] = {{1.25F, -0.5F}, {0, 0}, {-4.5F, 4.75F}, {3.05F, 2.2F}, {-2, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        const int windowX = static_cast<int>(std::lround(200 + 20 * c.x));
        const int windowY = static_cast<int>(std::lround(200 - 20 * c.z));
        const MouseInfo info = calcMouseInfo(at(windowX, windowY), settings, everything);
        EXPECT_EQ(info.position.x, windowX);
        EXPECT_EQ(info.position.y, windowY);
        ASSERT_TRUE(info.hit);
        expectNear(info.hitPoint, vector(c.x, 0, c.z), 1e-4F);
        expectNear(info.normal, vector(0, 1, 0), 1e-6F);
        // The triangle is one of the cache's, and u, v place the hit in it.
        const float* positions = cache.getPositions().data();
        const vector a = vector::fromArray(positions, info.triangle[0]);
        const vector b = vector::fromArray(positions, info.triangle[1]);
        const vector cc = vector::fromArray(positions, info.triangle[2]);
        expectNear(VectorMath::uvBlend(a, b, cc, info.u, info.v), info.hitPoint, 0.0F);
        // Exactly the linear scan's hit along the frustum's axis.
        const VectorMath::Ray ray{info.frustum.nearPoint, info.frustum.nearToFar};
        float u = 0.0F;
        float v = 0.0F;
        const std::uint32_t* triangles = cache.getTopology().triangles.data();
        const std::int64_t expected = VectorMath::closestIntersection(
            ray, positions, triangles, cache.getTopology().triangles.size() / 3, u, v, {});
        ASSERT_GE(expected, 0);
        EXPECT_TRUE(std::equal(info.triangle, info.triangle + 3, triangles + 3 * expected));
        EXPECT_EQ(std::memcmp(&u, &info.u, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&v, &info.v, sizeof(float)), 0);
    }
}

TEST_F(MouseInfoTest, BesideTheMeshOrWithoutOneThereIsNoHitButAFrustum) {
    const MouseInfo empty = calcMouseInfo(at(200, 200), settings, everything);
    EXPECT_FALSE(empty.hit);
    EXPECT_GT(empty.frustum.farRadius, 0.0F);
    paintOn(layers_test::gridPlane(4, 4, 4.0, 4.0));
    // x = 3 is beyond the plane's rim at 2.
    const MouseInfo beside = calcMouseInfo(at(260, 200), settings, everything);
    EXPECT_FALSE(beside.hit);
    EXPECT_EQ(beside.triangle[0], 0u);
    EXPECT_EQ(beside.u, 0.0F);
    expectNear(beside.frustum.nearPoint, vector(0.03F, 9.9F, 0), 1e-6F);
}

TEST_F(MouseInfoTest, OnlyTrianglesWithASelectedVertexCanBeHit) {
    paintOn(twoPlanes());
    const unsigned int vertexCount = 242;
    ASSERT_EQ(MeshCache::current().vertexCount(), vertexCount);
    // The mouse over the ground point (1.25, -0.5): quad (6, 5) of each plane, whose corners
    // are vertices 61, 62, 72 and 73 of the upper plane.
    const EventPosition mouse = at(225, 210);
    struct Case {
        const char* name;
        float upper;       // weight of the upper plane's vertices
        float lower;       // and of the lower one's
        float upperCorner; // weight of one corner of the upper quad (negative: as the others)
        float expectedY;   // of the hit; NAN: no hit
    };
    const Case cases[] = {
        {"upper unselected", 0.0F, 1.0F, -1.0F, 0.0F},
        {"upper at the threshold", 0.001F, 1.0F, -1.0F, 0.0F},
        {"upper just above the threshold", 0.0011F, 0.0F, -1.0F, 1.0F},
        {"one corner of the upper quad selected", 0.0F, 1.0F, 0.5F, 1.0F},
        {"nothing selected", 0.0F, 0.0F, -1.0F, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionWeight selection;
        selection.weights.resize(vertexCount);
        for (unsigned int v = 0; v < vertexCount; ++v)
            selection.weights.set(v, v < 121 ? c.upper : c.lower);
        if (c.upperCorner >= 0.0F)
            selection.weights.set(73, c.upperCorner);
        const MouseInfo info = twice(mouse, settings, selection);
        if (std::isnan(c.expectedY)) {
            EXPECT_FALSE(info.hit);
            continue;
        }
        ASSERT_TRUE(info.hit);
        // Seen from the eye 10 above the ground, a point at height y is scaled by (10 - y) / 10.
        const float scale = (10.0F - c.expectedY) / 10.0F;
        expectNear(info.hitPoint, vector(1.25F * scale, c.expectedY, -0.5F * scale), 1e-4F);
    }
    // Without selection weights every triangle counts: the upper plane.
    const MouseInfo all = calcMouseInfo(mouse, settings, everything);
    ASSERT_TRUE(all.hit);
    EXPECT_NEAR(all.hitPoint.y, 1.0F, 1e-4F);
}

TEST_F(MouseInfoTest, TheHitFollowsTheMeshWhenItMovesOrChanges) {
    paintOn(layers_test::gridPlane(10, 10, 10.0, 10.0));
    const EventPosition mouse = at(240, 160); // ground point (2, 2)
    const MouseInfo before = twice(mouse, settings, everything);
    ASSERT_TRUE(before.hit);
    EXPECT_NEAR(before.hitPoint.y, 0.0F, 1e-5F);

    // Raised by 3: the ray meets it closer to the eye, above (1.4, 1.4).
    MFnMesh mesh(shape);
    MPointArray points;
    mesh.getPoints(points);
    for (unsigned int i = 0; i < points.length(); ++i)
        points[i].y += 3.0;
    ASSERT_EQ(mesh.setPoints(points), MS::kSuccess);
    ASSERT_EQ(update(), MS::kSuccess);
    const MouseInfo raised = twice(mouse, settings, everything);
    ASSERT_TRUE(raised.hit);
    expectNear(raised.hitPoint, vector(1.4F, 3.0F, 1.4F), 1e-4F);

    // Another mesh of the same size but flipped (its normals point down) after a new layer
    // manager: its triangles are read again and hit.
    MeshArrays flipped = layers_test::gridPlane(10, 10, 10.0, 10.0, -1.0);
    for (std::size_t f = 0; f < flipped.counts.size(); ++f)
        std::swap(flipped.connects[4 * f + 1], flipped.connects[4 * f + 3]);
    MeshCache::current().layerManagerChanged();
    paintOn(flipped);
    const MouseInfo other = twice(mouse, settings, everything);
    ASSERT_TRUE(other.hit);
    expectNear(other.hitPoint, vector(2.2F, -1.0F, 2.2F), 1e-4F);
    expectNear(other.normal, vector(0, -1, 0), 1e-6F);

    // The cache emptied: nothing to hit.
    MeshCache::current().clear();
    EXPECT_FALSE(twice(mouse, settings, everything).hit);
}

// The mouse info's hit against the linear scan of the cache's current positions.
void expectTheScansHit(const MouseInfo& info) {
    const MeshCache& cache = MeshCache::current();
    const std::vector<std::uint32_t>& triangles = cache.getTopology().triangles;
    float u = 0.0F;
    float v = 0.0F;
    const std::int64_t hit = VectorMath::closestIntersection(
        VectorMath::Ray{info.frustum.nearPoint, info.frustum.nearToFar},
        cache.getPositions().data(), triangles.data(), triangles.size() / 3, u, v, {});
    ASSERT_EQ(info.hit, hit >= 0);
    if (hit < 0)
        return;
    EXPECT_TRUE(std::equal(info.triangle, info.triangle + 3, triangles.begin() + 3 * hit));
    EXPECT_EQ(std::memcmp(&info.u, &u, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&info.v, &v, sizeof(float)), 0);
}

TEST_F(MouseInfoTest, AMeshDeformedBetweenMovesIsHitWhereTheScanHitsIt) {
    paintOn(layers_test::gridPlane(40, 40, 10.0, 10.0));
    MFnMesh mesh(shape);
    struct Step {
        const char* name;
        int vertices; // moved this time (every vertex when 0)
        double lift;  // by up to this height
    };
    const Step steps[] = {
        {"a few by rounding", 5, 1e-6},
        {"a few within the margin", 30, 1e-3},
        {"a few far", 20, 0.8},
        {"many far, one by one", 0, 0.0},
        {"all of them", 0, 0.5},
        {"the same again", -1, 0.0},
        {"a few by rounding after", 5, 1e-6},
    };
    std::mt19937 random(17);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        MPointArray points;
        ASSERT_EQ(mesh.getPoints(points), MS::kSuccess);
        if (step.vertices > 0) {
            for (int k = 0; k < step.vertices; ++k)
                points[random() % points.length()].y +=
                    std::uniform_real_distribution<double>(-step.lift, step.lift)(random);
        } else if (step.vertices == 0 && step.lift > 0.0) {
            for (unsigned int k = 0; k < points.length(); ++k)
                points[k].y += step.lift * std::sin(0.3 * k);
        }
        const int rounds = step.vertices == 0 && step.lift == 0.0 ? 40 : 1;
        for (int round = 0; round < rounds; ++round) {
            if (rounds > 1) {
                // Small far moves, mouse move after mouse move: the overflow grows step by step.
                for (int k = 0; k < 12; ++k)
                    points[random() % points.length()].y += 0.7;
            }
            ASSERT_EQ(mesh.setPoints(points), MS::kSuccess);
            ASSERT_EQ(update(), MS::kSuccess);
            for (int r = 0; r < 6; ++r) {
                const EventPosition mouse = at(110 + static_cast<int>(random() % 180),
                                               110 + static_cast<int>(random() % 180));
                expectTheScansHit(calcMouseInfo(mouse, settings, everything));
            }
        }
    }
}

} // namespace
