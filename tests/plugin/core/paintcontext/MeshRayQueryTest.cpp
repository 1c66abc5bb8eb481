// The hierarchy's closest hit against the linear scan it stands in for: the same triangle, the
// same u and v bit for bit, on random triangle soups, on grids hit exactly through their shared
// edges and corners (ties between triangles), on repeated and degenerate triangles, with rays
// in a triangle's plane, with filters and on empty meshes; and on meshes whose vertices keep
// moving in place (a little, within the boxes' margin, or far, into the overflow) through
// overflow growth, staleness and refits.

#include "core/paintcontext/MeshRayQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Moves of a few vertices in place, as a deforming skin makes them; returns the vertices.
std::vector<std::uint32_t> moveVertices(Mesh& mesh, std::mt19937& random, std::size_t count,
                                        float distance) {
    std::vector<std::uint32_t> moved;
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint32_t>(random() % mesh.vertexCount());
        for (int k = 0; k < 3; ++k)
            mesh.positions[3 * v + k] += uniform(random, -distance, distance);
        moved.push_back(v);
    }
    return moved;
}

// Rays at the mesh's triangles (the moved ones among them), from all around.
void expectSameRays(const Mesh& mesh, const MeshRayQuery& query, std::mt19937& random, float extent,
                    const std::vector<std::uint32_t>& movedVertices, const TriangleFilter& filter,
                    int* hits) {
    for (int r = 0; r < 60; ++r) {
        const vector origin = randomPoint(random, 3.0F * extent);
        vector target;
        if (r % 3 == 0 && !movedVertices.empty()) {
            const std::uint32_t v = movedVertices[random() % movedVertices.size()];
            target = vector::fromArray(mesh.positions.data(), v);
        } else {
            target = pointOn(mesh, random() % mesh.triangleCount(), random);
        }
        expectSame(mesh, query, Ray{origin, target - origin}, filter, hits);
    }
}

TEST(MeshRayQueryTest, RandomMovesInPlaceGiveTheLinearScansHits) {
    struct Case {
        const char* name;
        float small;      // a move within the margin (relative to the extent)
        float large;      // a move beyond it
        int largeEvery;   // one step in this many moves vertices far
        bool tellAll;     // the moves are told by allVerticesMoved
        unsigned modulus; // filter: triangles whose index is a multiple are refused (0: none)
    };
    const Case cases[] = {
        {"rounding-level moves only", 1e-6F, 0.0F, 0, false, 0},
        {"moves just inside the margin", 2e-4F, 0.0F, 0, false, 3},
        {"mixed, told vertex by vertex", 1e-5F, 0.2F, 3, false, 0},
        {"mixed, told wholesale", 1e-5F, 0.2F, 2, true, 4},
        {"far moves at every step", 0.0F, 0.5F, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned int seed = 200; seed < 206; ++seed) {
            std::mt19937 random(seed);
            const float extent = seed % 2 == 0 ? 10.0F : 0.1F;
            Mesh mesh = randomSoup(random, 800, extent);
            // Shared vertices, as a skin has: every corner of a triangle may be another's too.
            for (std::uint32_t& corner : mesh.triangles)
                if (random() % 3 == 0)
                    corner = static_cast<std::uint32_t>(random() % mesh.vertexCount());
            MeshRayQuery query;
            built(query, mesh, 3.0F * extent);
            const TriangleFilter filter =
                c.modulus == 0 ? TriangleFilter()
                               : [m = c.modulus](std::size_t t) { return t % m != 0; };
            int hits = 0;
            for (int step = 0; step < 30; ++step) {
                const bool far = c.largeEvery > 0 && step % c.largeEvery == 0;
                const std::vector<std::uint32_t> moved = moveVertices(
                    mesh, random, 1 + random() % 12, extent * (far ? c.large : c.small));
                const bool followed = c.tellAll ? query.allVerticesMoved()
                                                : query.verticesMoved(moved.data(), moved.size());
                EXPECT_EQ(followed, !query.isStale());
                if (query.isStale())
                    query.refit(3.0F * extent);
                expectSameRays(mesh, query, random, extent, moved, filter, &hits);
            }
            EXPECT_GT(hits, 300);
        }
    }
}

TEST(MeshRayQueryTest, MovesWithinTheMarginLeaveTheOverflowEmptyAndFarOnesFillIt) {
    Mesh mesh = grid(20, 20, 1.0F);
    MeshRayQuery query;
    built(query, mesh);
    // Vertex 0 is the corner of triangles 0 and 1, the middle vertex of six.
    mesh.positions[1] += 1e-5F;
    const std::uint32_t corner = 0;
    EXPECT_TRUE(query.verticesMoved(&corner, 1));
    EXPECT_EQ(query.overflowCount(), 0u);
    const auto middle = static_cast<std::uint32_t>(10 * 21 + 10);
    mesh.positions[3 * middle + 1] += 2.0F;
    EXPECT_TRUE(query.verticesMoved(&middle, 1));
    EXPECT_EQ(query.overflowCount(), 6u);
    // Told twice, or again after moving back: its triangles stay in the overflow once.
    mesh.positions[3 * middle + 1] -= 2.0F;
    EXPECT_TRUE(query.verticesMoved(&middle, 1));
    EXPECT_TRUE(query.allVerticesMoved());
    EXPECT_EQ(query.overflowCount(), 6u);
    mesh.positions[3 * middle + 1] += 2.0F;
    std::mt19937 random(5);
    for (int r = 0; r < 200; ++r) {
        const vector target(uniform(random, 8.0F, 12.0F), 0.0F, uniform(random, 8.0F, 12.0F));
        const vector origin = target + vector(uniform(random, -3, 3), 6.0F, uniform(random, -3, 3));
        expectSame(mesh, query, Ray{origin, (target - origin) * 2.0F});
    }
    // A refit takes them back into the hierarchy.
    query.refit();
    EXPECT_EQ(query.overflowCount(), 0u);
    EXPECT_GE(expectSame(mesh, query, Ray{vector(10, 5, 10), vector(0, -1, 0)}).triangle, 0);
}

TEST(MeshRayQueryTest, AnOverflowBeyondItsBoundMakesTheQueryStaleUntilRefit) {
    // 2 x 200 x 200 triangles: the bound is 2,500 triangles.
    Mesh mesh = grid(200, 200, 1.0F);
    MeshRayQuery query;
    built(query, mesh);
    std::mt19937 random(11);
    std::vector<std::uint32_t> all;
    for (std::uint32_t v = 0; v < mesh.vertexCount(); ++v)
        all.push_back(v);
    // Every vertex lifted far, told in pieces: the query goes stale on the way.
    for (float& coordinate : mesh.positions)
        coordinate += 3.0F;
    bool followed = true;
    for (std::size_t begin = 0; begin < all.size() && followed; begin += 100)
        followed =
            query.verticesMoved(all.data() + begin, std::min<std::size_t>(100, all.size() - begin));
    EXPECT_FALSE(followed);
    EXPECT_TRUE(query.isStale());
    EXPECT_GT(query.overflowCount(), 2500u);
    EXPECT_LT(query.overflowCount(), 4000u);
    const Ray ray{vector(50.5F, 20, 60.25F), vector(0, -1, 0)};
    EXPECT_FALSE(query.covers(ray));
    EXPECT_GE(expectSame(mesh, query, ray).triangle, 0);
    // Further moves are not followed while stale; the answers stay the scan's.
    EXPECT_FALSE(query.allVerticesMoved());
    query.refit();
    EXPECT_FALSE(query.isStale());
    EXPECT_EQ(query.overflowCount(), 0u);
    EXPECT_TRUE(query.covers(ray));
    EXPECT_GE(expectSame(mesh, query, ray).triangle, 0);
}

TEST(MeshRayQueryTest, TiesOnSharedEdgesOfMovedVerticesPickTheSameTriangle) {
    // Vertices moved far along the grid plane keep it flat: rays through the moved edges and
    // corners hit several triangles at the same t, some in the overflow, some in the
    // hierarchy.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "with a filter" : "without a filter");
        Mesh mesh = grid(16, 16, 1.0F);
        MeshRayQuery query;
        built(query, mesh);
        std::vector<std::uint32_t> moved;
        for (std::uint32_t v = 0; v < mesh.vertexCount(); v += 7) {
            mesh.positions[3 * v] += 0.5F;
            moved.push_back(v);
        }
        ASSERT_TRUE(query.verticesMoved(moved.data(), moved.size()));
        ASSERT_GT(query.overflowCount(), 0u);
        const TriangleFilter filter =
            refused ? TriangleFilter([](std::size_t t) { return t % 5 != 0; }) : TriangleFilter();
        int hits = 0;
        for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const vector a = mesh.corner(t, k);
                const vector b = mesh.corner(t, (k + 1) % 3);
                for (const vector target : {a, (a + b) * 0.5F}) {
                    const vector origin = target + vector(0.0F, 4.0F, 0.0F);
                    expectSame(mesh, query, Ray{origin, (target - origin) * 3.0F}, filter, &hits);
                }
            }
        }
        EXPECT_GT(hits, static_cast<int>(mesh.triangleCount()) * 3);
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
