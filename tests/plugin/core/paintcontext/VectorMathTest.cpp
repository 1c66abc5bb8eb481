/*
 * Tests the ray and cone geometry of the paint context. This covers a ray-triangle test that
 * reports barycentric u, v and distance t, the blend and normal helpers, closestIntersection over
 * an indexed triangle list with an optional filter, and ConicalFrustum containment.
 * closestIntersection is checked against a brute force search built on rayIntersectsTriangle
 * itself over random triangle soups, so the two must agree exactly, ties included. The cone cases
 * fix where the rim, the near plane and the far plane lie and what t reports at each.
 */
#include "core/paintcontext/VectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using VectorMath::ConicalFrustum;
using VectorMath::Ray;
using VectorMath::vector;

// ---- one ray, one triangle

struct TriangleCase {
    const char* name;
    Ray ray;
    // u, v and t are compared only when hit is true.
    bool hit;
    float u;
    float v;
    float t;
};

TEST(RayIntersectsTriangle, HitsOnlyInFrontAndInside) {
    // The triangle (0,0,0), (1,0,0), (0,1,0) in the z = 0 plane.
    const vector a(0, 0, 0);
    const vector b(1, 0, 0);
    const vector c(0, 1, 0);
    // t counts lengths of the direction vector: the inside ray starts at z = 2 with direction
    // (0,0,-4), so it meets the plane at t = 0.5. u and v weigh b and c, so a hit at (0.25, 0.5)
    // gives u = 0.25 and v = 0.5. Rays hit from either side, and an edge point with u + v = 1
    // counts as inside, but an origin on the plane does not hit.
    const TriangleCase cases[] = {
        {"inside", {{0.25F, 0.5F, 2}, {0, 0, -4}}, true, 0.25F, 0.5F, 0.5F},
        {"from below", {{0.25F, 0.25F, -2}, {0, 0, 1}}, true, 0.25F, 0.25F, 2.0F},
        {"corner", {{0, 0, 2}, {0, 0, -1}}, true, 0.0F, 0.0F, 2.0F},
        {"far edge", {{0.5F, 0.5F, 2}, {0, 0, -1}}, true, 0.5F, 0.5F, 2.0F},
        {"behind the origin", {{0.25F, 0.25F, 2}, {0, 0, 1}}, false, 0, 0, 0},
        {"origin on the plane", {{0.25F, 0.25F, 0}, {0, 0, -1}}, false, 0, 0, 0},
        {"parallel to the plane", {{-1, 0.25F, 0}, {1, 0, 0}}, false, 0, 0, 0},
        {"nearly parallel", {{-1, 0.25F, 1e-7F}, {1, 0, -1e-7F}}, false, 0, 0, 0},
        {"u below 0", {{-0.1F, 0.5F, 2}, {0, 0, -1}}, false, 0, 0, 0},
        {"v below 0", {{0.5F, -0.1F, 2}, {0, 0, -1}}, false, 0, 0, 0},
        {"u + v above 1", {{0.6F, 0.6F, 2}, {0, 0, -1}}, false, 0, 0, 0},
    };
    for (const TriangleCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The outputs start at -1, so a hit that left them unwritten would show in the checks.
        float u = -1;
        float v = -1;
        float t = -1;
        ASSERT_EQ(VectorMath::rayIntersectsTriangle(testCase.ray, a, b, c, u, v, t), testCase.hit);
        if (!testCase.hit)
            continue;
        EXPECT_FLOAT_EQ(u, testCase.u);
        EXPECT_FLOAT_EQ(v, testCase.v);
        EXPECT_FLOAT_EQ(t, testCase.t);
    }
}

TEST(VectorMath, BlendAndNormal) {
    const vector a(1, 0, 0);
    const vector b(3, 0, 0);
    const vector c(1, 4, 0);
    // uvBlend gives a + u(b - a) + v(c - a): x = 1 + 0.5 * 2 = 2 and y = 0.25 * 4 = 1.
    const vector p = VectorMath::uvBlend(a, b, c, 0.5F, 0.25F);
    EXPECT_FLOAT_EQ(p.x, 2.0F);
    EXPECT_FLOAT_EQ(p.y, 1.0F);
    // normal is the unnormalised cross product (b - a) x (c - a) = (2,0,0) x (0,4,0) = (0,0,8),
    // twice the triangle's area.
    const vector n = VectorMath::normal(a, b, c);
    EXPECT_FLOAT_EQ(n.z, 8.0F);
    EXPECT_FLOAT_EQ(n.normalized().z, 1.0F);
}

// ---- closest hit among many triangles

struct Soup {
    // Three floats per vertex and three vertex indices per triangle, the flat layout
    // closestIntersection reads.
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;

    std::size_t triangleCount() const { return triangles.size() / 3; }
    vector corner(std::size_t triangle, int k) const {
        // Reads the position of the vertex that the triangle's k-th index names.
        return vector::fromArray(positions.data(), triangles[3 * triangle + k]);
    }
};

// Random triangles around the origin, sharing corners now and then.
Soup randomSoup(std::mt19937& random, std::size_t triangleCount) {
    std::uniform_real_distribution<float> coordinate(-1.0F, 1.0F);
    Soup soup;
    // There are twice as many vertices as triangles and the indices are drawn at random, so
    // triangles share corners and may even repeat one.
    const std::size_t vertexCount = triangleCount * 2;
    for (std::size_t i = 0; i < vertexCount * 3; ++i)
        soup.positions.push_back(coordinate(random));
    for (std::size_t i = 0; i < triangleCount * 3; ++i)
        soup.triangles.push_back(static_cast<std::uint32_t>(random() % vertexCount));
    return soup;
}

// Every hit, ordered by distance then index; the answer is the first the filter lets through.
std::int64_t bruteForceClosest(const Ray& ray, const Soup& soup,
                               const VectorMath::TriangleFilter& filter, float& u, float& v) {
    struct Hit {
        float t;
        std::size_t triangle;
        float u;
        float v;
    };
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < soup.triangleCount(); ++i) {
        Hit hit{0, i, 0, 0};
        if (VectorMath::rayIntersectsTriangle(ray, soup.corner(i, 0), soup.corner(i, 1),
                                              soup.corner(i, 2), hit.u, hit.v, hit.t))
            hits.push_back(hit);
    }
    // stable_sort keeps hits at equal distance in index order, so among coincident triangles the
    // lowest index comes first.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& x, const Hit& y) { return x.t < y.t; });
    for (const Hit& hit : hits) {
        // An empty filter lets every triangle through; a refused hit is skipped, so a farther one
        // may answer instead.
        if (filter && !filter(hit.triangle))
            continue;
        u = hit.u;
        v = hit.v;
        return static_cast<std::int64_t>(hit.triangle);
    }
    return -1;
}

TEST(ClosestIntersection, MatchesEveryHitSortedByDistance) {
    // A fixed seed makes every run test the same soups and rays.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0F, 1.0F);
    const VectorMath::TriangleFilter noFilter;
    const VectorMath::TriangleFilter everyThird = [](std::size_t t) { return t % 3 == 0; };
    const VectorMath::TriangleFilter none = [](std::size_t) { return false; };
    int hits = 0;
    for (int round = 0; round < 200; ++round) {
        const Soup soup = randomSoup(random, 60);
        // From outside the cloud of triangles, through it.
        const Ray ray{{coordinate(random), coordinate(random), 3.0F},
                      {coordinate(random) * 0.3F, coordinate(random) * 0.3F, -6.0F}};
        // Each ray is checked with no filter, with one keeping every third triangle, and with one
        // refusing all triangles, which must give -1.
        for (const VectorMath::TriangleFilter* filter : {&noFilter, &everyThird, &none}) {
            float expectedU = -1;
            float expectedV = -1;
            const std::int64_t expected =
                bruteForceClosest(ray, soup, *filter, expectedU, expectedV);
            float u = -1;
            float v = -1;
            const std::int64_t actual =
                VectorMath::closestIntersection(ray, soup.positions.data(), soup.triangles.data(),
                                                soup.triangleCount(), u, v, *filter);
            ASSERT_EQ(actual, expected) << "round " << round;
            if (expected < 0)
                continue;
            ++hits;
            // The values must be exactly equal: both paths compute u and v with the same
            // intersection routine.
            EXPECT_EQ(u, expectedU);
            EXPECT_EQ(v, expectedV);
        }
    }
    // The rays did go through triangles.
    EXPECT_GT(hits, 100);
}

TEST(ClosestIntersection, TiesKeepTheFirstAndFilteredTrianglesAreNotHit) {
    // Triangles 0 and 1 coincide at z = 0, triangle 2 lies behind them at z = -1.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1, 1, 0, -1, 0, 1, -1};
    const std::vector<std::uint32_t> triangles = {0, 1, 2, 0, 1, 2, 3, 4, 5};
    const Ray ray{{0.25F, 0.25F, 1}, {0, 0, -1}};
    float u = 0;
    float v = 0;
    // With no filter, the tie between coincident triangles 0 and 1 goes to the lower index.
    EXPECT_EQ(VectorMath::closestIntersection(ray, positions.data(), triangles.data(), 3, u, v, {}),
              0);
    EXPECT_FLOAT_EQ(u, 0.25F);
    EXPECT_FLOAT_EQ(v, 0.25F);
    // Refusing triangle 0 makes its twin 1 answer, allowing only 2 reaches the triangle behind,
    // and a count of 0 triangles gives -1.
    EXPECT_EQ(VectorMath::closestIntersection(ray, positions.data(), triangles.data(), 3, u, v,
                                              [](std::size_t t) { return t != 0; }),
              1);
    EXPECT_EQ(VectorMath::closestIntersection(ray, positions.data(), triangles.data(), 3, u, v,
                                              [](std::size_t t) { return t == 2; }),
              2);
    EXPECT_EQ(VectorMath::closestIntersection(ray, positions.data(), triangles.data(), 0, u, v, {}),
              -1);
}

// ---- the screen brush's cone

struct ConeCase {
    const char* name;
    vector point;
    bool contained;
    // Checked when the test reaches the rim distance (contained or not).
    float t;
};

TEST(ConicalFrustum, ContainsPointsWithinTheRadiusAtTheirDepth) {
    // Along +z from the origin, 4 deep, radius 1 at the near end and 3 at the far end: 2 in the
    // middle.
    const ConicalFrustum cone{{0, 0, 0}, {0, 0, 4}, 1.0F, 3.0F};
    // t is the point's distance from the axis over the cone's radius at the point's depth. At z =
    // 2, (0,1,2) is 1 from the axis where the radius is 2, so t = 0.5, and (0,2.01,2) gives 1.005
    // and lies outside. A point on the rim, t = 1, counts as inside.
    const ConeCase cases[] = {
        {"on the axis", {0, 0, 2}, true, 0.0F},
        {"half way out", {0, 1, 2}, true, 0.5F},
        {"exactly on the rim", {2, 0, 2}, true, 1.0F},
        {"near rim", {1, 0, 0}, true, 1.0F},
        {"far rim", {0, -3, 4}, true, 1.0F},
        {"just outside", {0, 2.01F, 2}, false, 1.005F},
        {"before the near plane", {0, 0, -0.01F}, false, -1},
        {"beyond the far plane", {0, 0, 4.01F}, false, -1},
    };
    for (const ConeCase& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -1;
        EXPECT_EQ(cone.contains(c.point, t), c.contained);
        EXPECT_NEAR(t, c.t, 1e-6F);
    }
}

TEST(ConicalFrustum, DegenerateConesContainNothing) {
    // The first cone is only 5e-5 deep and the second has no radius, so neither contains anything.
    // The third narrows to 0 at its far end, so its far point is out, but at depth 2 its radius is
    // 0.5 and the axis point is in.
    const ConicalFrustum cones[] = {
        // No depth.
        {{1, 1, 1}, {0, 0, 5e-5F}, 1.0F, 1.0F},
        // No radius.
        {{0, 0, 0}, {0, 0, 4}, 0.0F, 0.0F},
        // A radius that shrinks below the threshold towards the far end.
        {{0, 0, 0}, {0, 0, 4}, 1.0F, 0.0F},
    };
    for (const ConicalFrustum& cone : cones) {
        float t = -1;
        // Each cone's far end point is tested.
        EXPECT_FALSE(cone.contains(cone.nearPoint + cone.nearToFar, t));
    }
    float t = -1;
    EXPECT_FALSE(cones[0].contains({1, 1, 1}, t));
    EXPECT_FALSE(cones[1].contains({0, 0, 2}, t));
    EXPECT_TRUE(cones[2].contains({0, 0, 2}, t));
}

} // namespace
