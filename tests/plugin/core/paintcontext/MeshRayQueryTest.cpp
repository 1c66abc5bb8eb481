// The hierarchy's closest hit against the linear scan it stands in for: the same triangle, the
// same u and v bit for bit, on random triangle soups, on grids hit exactly through their shared
// edges and corners (ties between triangles), on repeated and degenerate triangles, with rays
// in a triangle's plane, with filters and on empty meshes.

#include "core/paintcontext/MeshRayQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using VectorMath::Ray;
using VectorMath::TriangleFilter;
using VectorMath::vector;

struct Mesh {
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;

    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return triangles.size() / 3; }
    std::uint32_t addVertex(const vector& p) {
        positions.insert(positions.end(), {p.x, p.y, p.z});
        return static_cast<std::uint32_t>(vertexCount() - 1);
    }
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        triangles.insert(triangles.end(), {a, b, c});
    }
    void addTriangle(const vector& a, const vector& b, const vector& c) {
        addTriangle(addVertex(a), addVertex(b), addVertex(c));
    }
    vector corner(std::size_t triangle, int k) const {
        return vector::fromArray(positions.data(), triangles[3 * triangle + k]);
    }
};

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

struct Answer {
    std::int64_t triangle = -1;
    float u = 0.0F;
    float v = 0.0F;
};

Answer linearAnswer(const Mesh& mesh, const Ray& ray, const TriangleFilter& filter) {
    Answer answer;
    answer.triangle =
        VectorMath::closestIntersection(ray, mesh.positions.data(), mesh.triangles.data(),
                                        mesh.triangleCount(), answer.u, answer.v, filter);
    return answer;
}

Answer queryAnswer(const MeshRayQuery& query, const Ray& ray, const TriangleFilter& filter) {
    Answer answer;
    answer.triangle = query.closestIntersection(ray, answer.u, answer.v, filter);
    return answer;
}

std::string describe(const Ray& ray) {
    char text[200];
    std::snprintf(text, sizeof(text), "ray (%.9g %.9g %.9g) + t (%.9g %.9g %.9g)", ray.origin.x,
                  ray.origin.y, ray.origin.z, ray.direction.x, ray.direction.y, ray.direction.z);
    return text;
}

// Asserts that both give the same answer and returns it. Counts the hits in *hits.
Answer expectSame(const Mesh& mesh, const MeshRayQuery& query, const Ray& ray,
                  const TriangleFilter& filter = {}, int* hits = nullptr) {
    const Answer expected = linearAnswer(mesh, ray, filter);
    const Answer actual = queryAnswer(query, ray, filter);
    EXPECT_EQ(actual.triangle, expected.triangle) << describe(ray);
    if (expected.triangle >= 0 && actual.triangle == expected.triangle) {
        EXPECT_TRUE(sameBits(actual.u, expected.u)) << describe(ray);
        EXPECT_TRUE(sameBits(actual.v, expected.v)) << describe(ray);
    }
    if (hits != nullptr && expected.triangle >= 0)
        ++*hits;
    return actual;
}

MeshRayQuery& built(MeshRayQuery& query, const Mesh& mesh, float reach = 0.0F) {
    query.build(mesh.positions.data(), mesh.vertexCount(), mesh.triangles.data(),
                mesh.triangleCount(), reach);
    return query;
}

float uniform(std::mt19937& random, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
}

vector randomPoint(std::mt19937& random, float extent) {
    return {uniform(random, -extent, extent), uniform(random, -extent, extent),
            uniform(random, -extent, extent)};
}

// A soup of random triangles of mixed sizes in a cube.
Mesh randomSoup(std::mt19937& random, int count, float extent) {
    Mesh mesh;
    for (int i = 0; i < count; ++i) {
        const vector a = randomPoint(random, extent);
        const float size = extent * uniform(random, 0.01F, 0.3F);
        mesh.addTriangle(a, a + randomPoint(random, size), a + randomPoint(random, size));
    }
    return mesh;
}

// A point of the triangle: a corner, a point of an edge or an inner point.
vector pointOn(const Mesh& mesh, std::size_t triangle, std::mt19937& random) {
    const vector a = mesh.corner(triangle, 0);
    const vector b = mesh.corner(triangle, 1);
    const vector c = mesh.corner(triangle, 2);
    switch (random() % 4) {
    case 0:
        return a;
    case 1:
        return VectorMath::uvBlend(a, b, c, uniform(random, 0.0F, 1.0F), 0.0F);
    case 2: {
        const float u = uniform(random, 0.0F, 1.0F);
        return VectorMath::uvBlend(a, b, c, u, 1.0F - u);
    }
    default: {
        const float u = uniform(random, 0.0F, 1.0F);
        return VectorMath::uvBlend(a, b, c, u, uniform(random, 0.0F, 1.0F - u));
    }
    }
}

TEST(MeshRayQueryTest, RandomSoupsGiveTheLinearScansHits) {
    int hits = 0;
    for (unsigned int seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const float extent = seed % 3 == 0 ? 1000.0F : (seed % 3 == 1 ? 1.0F : 0.01F);
        const Mesh mesh = randomSoup(random, 100 + static_cast<int>(seed) * 50, extent);
        MeshRayQuery query;
        built(query, mesh, 3.0F * extent);
        ASSERT_TRUE(query.isBuilt());
        for (int r = 0; r < 300; ++r) {
            const vector origin = randomPoint(random, 3.0F * extent);
            // Half of the rays are aimed at a point of some triangle, the rest anywhere.
            const vector target = r % 2 == 0
                                      ? pointOn(mesh, random() % mesh.triangleCount(), random)
                                      : randomPoint(random, extent);
            const float length = uniform(random, 0.5F, 5000.0F);
            const Ray ray{origin, (target - origin) * length};
            ASSERT_TRUE(query.covers(ray));
            expectSame(mesh, query, ray, {}, &hits);
        }
    }
    // Enough of the rays hit for the comparison to mean something.
    EXPECT_GT(hits, 4000);
}

// A grid of unit quads in the plane y = height, split into two triangles each along one
// diagonal, vertices shared, spacing scaled.
Mesh grid(int columns, int rows, float spacing, float height = 0.0F) {
    Mesh mesh;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            mesh.addVertex(
                {spacing * static_cast<float>(i), height, spacing * static_cast<float>(j)});
    const auto vertex = [columns](int i, int j) {
        return static_cast<std::uint32_t>(j * (columns + 1) + i);
    };
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            mesh.addTriangle(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1));
            mesh.addTriangle(vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1));
        }
    }
    return mesh;
}

TEST(MeshRayQueryTest, ARefitFollowsVerticesMovedInPlace) {
    for (unsigned int seed = 60; seed < 70; ++seed) {
        std::mt19937 random(seed);
        Mesh mesh = randomSoup(random, 600, 5.0F);
        MeshRayQuery query;
        built(query, mesh, 20.0F);
        // Every vertex moved, some far: boxes built for the old places would miss the new
        // ones.
        for (float& coordinate : mesh.positions)
            coordinate = coordinate * uniform(random, 0.5F, 1.5F) + uniform(random, -2.0F, 2.0F);
        query.refit(20.0F);
        int hits = 0;
        for (int r = 0; r < 200; ++r) {
            const vector origin = randomPoint(random, 15.0F);
            const vector target = pointOn(mesh, random() % mesh.triangleCount(), random);
            const Ray ray{origin, target - origin};
            ASSERT_TRUE(query.covers(ray));
            expectSame(mesh, query, ray, {}, &hits);
        }
        EXPECT_GT(hits, 150);
    }
}

TEST(MeshRayQueryTest, RaysThroughSharedEdgesAndCornersPickTheSameOfTheTiedTriangles) {
    struct Case {
        const char* name;
        float spacing;
        vector offset; // of the ray origin from the grid point it passes through
    };
    const Case cases[] = {
        {"straight down, unit spacing", 1.0F, {0.0F, 5.0F, 0.0F}},
        {"straight down, spacing 0.1", 0.1F, {0.0F, 5.0F, 0.0F}},
        {"oblique, unit spacing", 1.0F, {1.5F, 4.0F, -0.75F}},
        {"oblique, spacing 0.37", 0.37F, {-2.25F, 3.0F, 1.125F}},
        {"from below", 0.5F, {0.25F, -6.0F, 0.5F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = grid(24, 16, c.spacing);
        MeshRayQuery query;
        built(query, mesh);
        int hits = 0;
        // Every corner, every edge middle (along both axes and the diagonal) and every cell
        // middle.
        for (int j = 0; j <= 32; ++j) {
            for (int i = 0; i <= 48; ++i) {
                const vector target(0.5F * c.spacing * static_cast<float>(i), 0.0F,
                                    0.5F * c.spacing * static_cast<float>(j));
                const vector origin = target + c.offset;
                expectSame(mesh, query, Ray{origin, (target - origin) * 10.0F}, {}, &hits);
            }
        }
        // Rays through the outer rim, and a few through inner edges, may slip past every
        // triangle by rounding: the scan's test is not watertight, and neither is the query.
        EXPECT_GT(hits, 33 * 49 * 3 / 4);
    }
}

TEST(MeshRayQueryTest, GrazingRaysNearTheGridPlaneGiveTheSameAnswer) {
    const Mesh mesh = grid(40, 40, 0.25F);
    MeshRayQuery query;
    built(query, mesh);
    std::mt19937 random(7);
    for (const float slope : {0.5F, 0.05F, 0.01F, 0.002F, 0.0005F}) {
        for (int r = 0; r < 400; ++r) {
            // Towards a grid line or corner, at a shallow angle.
            const float x = 0.25F * static_cast<float>(random() % 41);
            const float z = r % 2 == 0 ? 0.25F * static_cast<float>(random() % 41)
                                       : uniform(random, 0.0F, 10.0F);
            const float angle = uniform(random, 0.0F, 6.2831853F);
            const vector along(std::cos(angle), 0.0F, std::sin(angle));
            const vector direction = along + vector(0.0F, -slope, 0.0F);
            const vector origin = vector(x, 0.0F, z) - direction * 3.0F;
            expectSame(mesh, query, Ray{origin, direction * 100.0F});
        }
    }
}

TEST(MeshRayQueryTest, RepeatedTrianglesAreWonByTheLowestIndex) {
    Mesh mesh;
    const vector a(0, 0, 0);
    const vector b(1, 0, 0);
    const vector c(0, 0, 1);
    // A farther triangle first, then the same near triangle three times: with shared vertices,
    // with its own copies, and with its corners in another order.
    mesh.addTriangle(vector(0, -1, 0), vector(1, -1, 0), vector(0, -1, 1));
    for (int k = 0; k < 6; ++k)
        mesh.addTriangle(a + vector(5, 0, 0), b + vector(5, 0, 0), c + vector(5, 0, 0));
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(mesh.triangles[21], mesh.triangles[22], mesh.triangles[23]);
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(b, c, a);
    MeshRayQuery query;
    built(query, mesh);
    const Ray ray{vector(0.25F, 2.0F, 0.25F), vector(0.0F, -4.0F, 0.0F)};
    const Answer answer = expectSame(mesh, query, ray);
    EXPECT_EQ(answer.triangle, 7);
    // Without the first copy the next one wins.
    const Answer next = expectSame(mesh, query, ray, [](std::size_t t) { return t != 7; });
    EXPECT_EQ(next.triangle, 8);
}

TEST(MeshRayQueryTest, DegenerateTrianglesAreNeverHit) {
    Mesh mesh;
    // A point, a segment, a sliver, and a real triangle below them all.
    mesh.addTriangle(vector(0.5F, 1, 0.5F), vector(0.5F, 1, 0.5F), vector(0.5F, 1, 0.5F));
    mesh.addTriangle(vector(0, 0.5F, 0), vector(1, 0.5F, 1), vector(0.5F, 0.5F, 0.5F));
    mesh.addTriangle(vector(0, 0.25F, 0), vector(1, 0.25F, 1), vector(0.5F, 0.25F, 0.5000001F));
    mesh.addTriangle(vector(-1, 0, -1), vector(2, 0, -1), vector(-1, 0, 2));
    MeshRayQuery query;
    built(query, mesh);
    for (const vector target : {vector(0.5F, 0, 0.5F), vector(0.25F, 0, 0.25F), vector(0, 0, 0)}) {
        const Ray ray{target + vector(0, 3, 0), vector(0, -1, 0)};
        const Answer answer = expectSame(mesh, query, ray);
        EXPECT_EQ(answer.triangle, 3);
    }
}

TEST(MeshRayQueryTest, RaysInATrianglesPlaneAndBehindTheOriginMiss) {
    const Mesh mesh = grid(8, 8, 1.0F);
    MeshRayQuery query;
    built(query, mesh);
    const Ray cases[] = {
        {vector(-1, 0, 3.5F), vector(1, 0, 0)},    // in the plane, across the grid
        {vector(4, 0, 4), vector(0, 0, 1)},        // in the plane, along a grid line
        {vector(4, 2, 4), vector(0, 1, 0)},        // pointing away
        {vector(4, -2, 4), vector(0, -1, 0)},      // below, pointing away
        {vector(20, 1, 20), vector(1, -0.01F, 1)}, // beside the grid
    };
    for (const Ray& ray : cases) {
        const Answer answer = expectSame(mesh, query, ray);
        EXPECT_EQ(answer.triangle, -1) << describe(ray);
    }
}

TEST(MeshRayQueryTest, FiltersThatRefuseTheNearestGiveTheNextLayer) {
    // Three stacked grids: triangles 0-127 at y = 2, 128-255 at y = 1, 256-383 at y = 0.
    Mesh mesh;
    for (const float height : {2.0F, 1.0F, 0.0F}) {
        const Mesh layer = grid(8, 8, 1.0F, height);
        const auto base = static_cast<std::uint32_t>(mesh.vertexCount());
        mesh.positions.insert(mesh.positions.end(), layer.positions.begin(), layer.positions.end());
        for (const std::uint32_t v : layer.triangles)
            mesh.triangles.push_back(base + v);
    }
    MeshRayQuery query;
    built(query, mesh);
    struct Case {
        const char* name;
        TriangleFilter filter;
        std::int64_t firstOfLayer; // -1: no hit
    };
    const Case cases[] = {
        {"no filter", {}, 0},
        {"top refused", [](std::size_t t) { return t >= 128; }, 128},
        {"top two refused", [](std::size_t t) { return t >= 256; }, 256},
        {"all refused", [](std::size_t) { return false; }, -1},
        {"middle refused", [](std::size_t t) { return t < 128 || t >= 256; }, 0},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 100; ++r) {
            // Rays that stay within every layer's rim.
            const vector target(uniform(random, 1.0F, 7.0F), 0.0F, uniform(random, 1.0F, 7.0F));
            const vector origin =
                target + vector(uniform(random, -0.5F, 0.5F), 5, uniform(random, -0.5F, 0.5F));
            const Answer answer = expectSame(mesh, query, Ray{origin, target - origin}, c.filter);
            if (c.firstOfLayer < 0)
                EXPECT_EQ(answer.triangle, -1);
            else
                EXPECT_EQ(answer.triangle / 128, c.firstOfLayer / 128);
        }
    }
}

TEST(MeshRayQueryTest, RandomFiltersOnRandomSoups) {
    for (unsigned int seed = 100; seed < 120; ++seed) {
        std::mt19937 random(seed);
        const Mesh mesh = randomSoup(random, 400, 10.0F);
        MeshRayQuery query;
        built(query, mesh);
        const unsigned int modulus = 2 + seed % 5;
        const TriangleFilter filter = [modulus](std::size_t t) { return t % modulus != 0; };
        for (int r = 0; r < 200; ++r) {
            const vector origin = randomPoint(random, 30.0F);
            const vector target = pointOn(mesh, random() % mesh.triangleCount(), random);
            expectSame(mesh, query, Ray{origin, target - origin}, filter);
        }
    }
}

TEST(MeshRayQueryTest, EmptyAndUnbuiltQueriesHitNothing) {
    const Ray ray{vector(0, 1, 0), vector(0, -1, 0)};
    float u = 0.5F;
    float v = 0.5F;
    MeshRayQuery unbuilt;
    EXPECT_FALSE(unbuilt.isBuilt());
    EXPECT_EQ(unbuilt.closestIntersection(ray, u, v, {}), -1);

    const Mesh empty;
    MeshRayQuery query;
    built(query, empty);
    EXPECT_TRUE(query.isBuilt());
    EXPECT_EQ(query.closestIntersection(ray, u, v, {}), -1);
    // Vertices without triangles.
    Mesh points;
    points.addVertex(vector(0, 0, 0));
    built(query, points);
    EXPECT_EQ(query.closestIntersection(ray, u, v, {}), -1);
    // u and v are left alone without a hit.
    EXPECT_EQ(u, 0.5F);
    EXPECT_EQ(v, 0.5F);

    built(query, grid(2, 2, 1.0F));
    query.clear();
    EXPECT_FALSE(query.isBuilt());
    EXPECT_EQ(query.closestIntersection(Ray{vector(0.5F, 1, 0.5F), vector(0, -1, 0)}, u, v, {}),
              -1);
}

TEST(MeshRayQueryTest, OriginsBeyondTheReachTakeTheLinearScanAndAWiderBuildCoversThem) {
    const Mesh mesh = grid(16, 16, 1.0F);
    MeshRayQuery query;
    built(query, mesh);
    EXPECT_EQ(query.originReach(), 16.0F);
    const Ray far{vector(8.25F, 1.0e5F, 8.5F), vector(0.0F, -2.0e5F, 0.0F)};
    EXPECT_FALSE(query.covers(far));
    EXPECT_GE(expectSame(mesh, query, far).triangle, 0);
    built(query, mesh, 2.0e5F);
    EXPECT_TRUE(query.covers(far));
    EXPECT_GE(expectSame(mesh, query, far).triangle, 0);
    // A refit can widen the reach too.
    built(query, mesh);
    query.refit(2.0e5F);
    EXPECT_EQ(query.originReach(), 2.0e5F);
    EXPECT_TRUE(query.covers(far));
    EXPECT_GE(expectSame(mesh, query, far).triangle, 0);
    // A ray that is not finite is never given to the hierarchy.
    EXPECT_FALSE(query.covers(Ray{vector(0, std::nanf(""), 0), vector(0, -1, 0)}));
}

} // namespace
