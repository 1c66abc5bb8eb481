/*
 * Checks renderFrame's rasterizer against independent geometric references. The rasterizer is
 * checked for triangle coverage, a shared-edge rule that covers each pixel centre exactly once,
 * perspective-correct vertex colours, depth testing, lines, near-plane clipping, UI drawables and
 * the rejection of bad input. frameOf builds a fixed camera at the origin looking down -z.
 * atWindow inverts that projection, so tests can place vertices at chosen window coordinates and
 * depths. castRay then recomputes in world space what each pixel centre should see, and the tests
 * compare the rendered pixels with it. Pixels are identified by exact colour through hasColour and
 * pixelsOf, so tests use pure colours that cannot be confused.
 */
#include "render/CircleOutline.h"
#include "render/FrameRenderer.h"
#include "render/TextRenderer.h"
#include "render/ViewClipping.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace host_render;

namespace {

// Pure colours quantise to 0 or 255 in each channel, so the owner of a pixel can be told by exact
// byte comparison.
constexpr RenderColour kRed{1.0f, 0.0f, 0.0f};
constexpr RenderColour kGreen{0.0f, 1.0f, 0.0f};
constexpr RenderColour kBlue{0.0f, 0.0f, 1.0f};
constexpr RenderColour kWhite{1.0f, 1.0f, 1.0f};

using Pixel = std::pair<int, int>;

// A camera at the origin looking down -z with a 90 degree angle of view: h = 1, and a world
// point (X, Y, -z) is at window ((X / (z a) + 1) W / 2, (Y / z + 1) H / 2).
FrameDescription frameOf(int width, int height) {
    // The camera axes are the world axes, and the field of view is 90 degrees. Near and far clip
    // are 0.1 and 1000, well outside the depths most tests use.
    FrameDescription frame;
    frame.width = width;
    frame.height = height;
    frame.camera.eye = {0.0, 0.0, 0.0};
    frame.camera.side = {1.0, 0.0, 0.0};
    frame.camera.up = {0.0, 1.0, 0.0};
    frame.camera.forward = {0.0, 0.0, -1.0};
    frame.camera.fovDegrees = 90.0;
    frame.camera.nearClip = 0.1;
    frame.camera.farClip = 1000.0;
    return frame;
}

// The world point seen at window (x, y) at camera depth z.
Vector3 atWindow(const FrameDescription& frame, double x, double y, double z) {
    // Horizontal window positions are scaled by width / height, so the 90 degree angle applies to
    // the vertical extent.
    const double aspect = static_cast<double>(frame.width) / frame.height;
    // For a 16 x 12 frame, (8, 6) at depth 2 maps to (0, 0, -2), on the view axis. (16, 6) at
    // depth 2 maps to X = 1 * 2 * 4/3, about 2.67.
    return {(2.0 * x / frame.width - 1.0) * z * aspect, (2.0 * y / frame.height - 1.0) * z, -z};
}

FrameMesh triangleMesh(const std::array<Vector3, 3>& points, const RenderColour& colour) {
    FrameMesh mesh;
    mesh.positions.assign(points.begin(), points.end());
    mesh.triangles = {0, 1, 2};
    mesh.flatColour = colour;
    return mesh;
}

// Compares the pixel's bytes with the quantised colour, so a colour passes only if it rounds to
// the same bytes.
bool hasColour(const FrameImage& image, int x, int y, const RenderColour& colour) {
    const std::uint8_t* p = image.pixel(x, y);
    return p[0] == channelByte(colour.r) && p[1] == channelByte(colour.g) &&
           p[2] == channelByte(colour.b);
}

// Collects the (x, y) of every pixel with exactly this colour. Tests compare these sets directly.
std::set<Pixel> pixelsOf(const FrameImage& image, const RenderColour& colour) {
    std::set<Pixel> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (hasColour(image, x, y, colour))
                result.insert({x, y});
    return result;
}

// Where the ray through pixel centre (x, y) meets the triangle's plane: barycentric weights of
// the hit point and its camera depth, computed in world space.
struct RayHit {
    std::array<double, 3> weights{};
    double depth = 0.0;
};

RayHit castRay(const FrameDescription& frame, double x, double y,
               const std::array<Vector3, 3>& tri) {
    // The eye is at the origin, so the ray through (x, y) is t times the world point at depth 1.
    // Because that point's z is -1, t is also the hit's camera depth.
    const Vector3 direction = atWindow(frame, x, y, 1.0);
    const Vector3 normal = cross(tri[1] - tri[0], tri[2] - tri[0]);
    // Solves dot(normal, t * direction) = dot(normal, tri[0]) for the plane. A triangle seen
    // edge-on makes the denominator zero.
    const double t = dot(normal, tri[0]) / dot(normal, direction);
    const Vector3 hit = t * direction;
    const double area = dot(normal, normal);
    RayHit result;
    for (int i = 0; i < 3; ++i) {
        const Vector3& b = tri[(i + 1) % 3];
        const Vector3& c = tri[(i + 2) % 3];
        // The weight of vertex i is the signed area of the sub-triangle opposite it, taken against
        // the full area. The normal appears on both sides of the ratio, so weights are positive
        // inside for either winding and negative outside.
        result.weights[i] = dot(normal, cross(b - hit, c - hit)) / area;
    }
    result.depth = t;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Coverage

TEST(RenderCoverage, TriangleCoversThePixelCentresInsideIt) {
    // Window corners of each triangle: a plain one, a clockwise one, a long thin sliver across
    // the view and one reaching past every side.
    const std::array<std::array<double, 2>, 3> triangles[] = {
        {{{1.3, 0.7}, {14.2, 3.1}, {5.6, 11.4}}},
        {{{5.6, 11.4}, {14.2, 3.1}, {1.3, 0.7}}},
        {{{-0.4, 0.2}, {16.3, 11.1}, {15.9, 11.9}}},
        {{{-9.0, -3.0}, {30.0, 5.0}, {4.0, 25.0}}},
    };
    // The triangles' corners are fixed window coordinates. Corners outside 0..16 by 0..12 test
    // clipping of the edge walk against the frame.
    for (const auto& corners : triangles) {
        FrameDescription frame = frameOf(16, 12);
        std::array<Vector3, 3> tri;
        for (int k = 0; k < 3; ++k)
            tri[k] = atWindow(frame, corners[k][0], corners[k][1], 2.0 + k);
        frame.meshes.push_back(triangleMesh(tri, kRed));
        const FrameImage image = renderFrame(frame);
        int inside = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const RayHit hit = castRay(frame, x + 0.5, y + 0.5, tri);
                // The smallest barycentric weight is positive only for centres strictly inside the
                // triangle.
                const double least = std::min({hit.weights[0], hit.weights[1], hit.weights[2]});
                if (std::abs(least) < 1e-3)
                    continue; // a centre on an edge: the shared-edge tests decide those
                EXPECT_EQ(hasColour(image, x, y, kRed), least > 0.0)
                    << "triangle from " << corners[0][0] << ", " << corners[0][1] << " pixel " << x
                    << ", " << y;
                inside += least > 0.0;
            }
        }
        // Guards against a triangle that covers almost nothing and would make the checks vacuous.
        EXPECT_GT(inside, 5);
    }
}

// Triangulations of a region: rendering each triangle on its own, every pixel centre of the
// region is covered exactly once, including centres on shared edges and at shared vertices.
struct Triangulation {
    // Used as the test's printed name and, after sanitising, as its gtest suffix.
    const char* name;
    // Window coordinates placed at depth 3 by the test, so every triangulation is flat and
    // face-on.
    std::vector<std::array<double, 2>> points; // window coordinates
    // Each entry holds three indices into points. Shared vertices make shared edges.
    std::vector<std::array<int, 3>> triangles;
};

// gtest calls this to print the parameter, so failures show the triangulation's name and not its
// bytes.
void PrintTo(const Triangulation& mesh, std::ostream* os) {
    *os << mesh.name;
}

class RenderSharedEdges : public ::testing::TestWithParam<Triangulation> {};

// Each triangle is rendered in its own frame and the red pixels are counted. A gap or an overlap
// on a shared edge then shows as a count of 0 or 2.
TEST_P(RenderSharedEdges, EveryPixelCentreIsCoveredExactlyOnce) {
    const Triangulation& mesh = GetParam();
    FrameDescription frame = frameOf(16, 16);
    // The array is indexed as y * 16 + x.
    std::vector<int> coverage(16 * 16, 0);
    for (const auto& t : mesh.triangles) {
        FrameDescription single = frame;
        std::array<Vector3, 3> tri;
        for (int k = 0; k < 3; ++k)
            tri[k] = atWindow(frame, mesh.points[t[k]][0], mesh.points[t[k]][1], 3.0);
        single.meshes.push_back(triangleMesh(tri, kRed));
        for (const Pixel& p : pixelsOf(renderFrame(single), kRed))
            ++coverage[p.second * 16 + p.first];
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(coverage[y * 16 + x], 1) << mesh.name << " pixel " << x << ", " << y;
}

Triangulation jitteredGrid() {
    // A 5 x 5 grid over [-2, 18]^2 whose inner vertices are moved off the lattice, some onto
    // pixel centres.
    Triangulation mesh{"jittered grid", {}, {}};
    // Grid lines fall on integer coordinates. Offsets of +-0.5 therefore move a vertex onto a
    // pixel-centre column or row, and 0 keeps some inner vertices on the lattice.
    const double offsets[] = {0.0, 0.37, -0.5, 0.5, 0.21, -0.13, 0.0};
    int n = 0;
    for (int j = 0; j <= 4; ++j) {
        for (int i = 0; i <= 4; ++i) {
            const bool inner = i > 0 && i < 4 && j > 0 && j < 4;
            // n counts all 25 vertices, but only the 9 inner ones are moved. dy reads the table 3
            // entries after dx. For i = 1, j = 1, n is 6, giving dx = offsets[6] = 0 and dy =
            // offsets[2] = -0.5, so the vertex is (3.0, 2.5).
            const double dx = inner ? offsets[n % 7] : 0.0;
            const double dy = inner ? offsets[(n + 3) % 7] : 0.0;
            mesh.points.push_back({-2.0 + 5.0 * i + dx, -2.0 + 5.0 * j + dy});
            ++n;
        }
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            // a and b are the cell's lower corners, c and d the upper ones. Both triangles share
            // the diagonal a-d.
            const int a = j * 5 + i, b = a + 1, c = a + 5, d = a + 6;
            mesh.triangles.push_back({a, b, d});
            mesh.triangles.push_back({a, d, c});
        }
    }
    return mesh;
}

INSTANTIATE_TEST_SUITE_P(Meshes, RenderSharedEdges,
                         ::testing::Values(
                             // The diagonal passes through pixel centres.
                             Triangulation{"square split along its rising diagonal",
                                           {{0, 0}, {16, 0}, {16, 16}, {0, 16}},
                                           {{0, 1, 2}, {0, 2, 3}}},
                             Triangulation{"square split along its falling diagonal, clockwise",
                                           {{0, 0}, {16, 0}, {16, 16}, {0, 16}},
                                           {{0, 3, 1}, {1, 3, 2}}},
                             // A fan around a vertex on a pixel centre, with horizontal and
                             // vertical edges on centre rows and columns.
                             Triangulation{"fan around a pixel centre",
                                           {{7.5, 7.5},
                                            {0, 0},
                                            {7.5, 0},
                                            {16, 0},
                                            {16, 7.5},
                                            {16, 16},
                                            {7.5, 16},
                                            {0, 16},
                                            {0, 7.5}},
                                           {{0, 1, 2},
                                            {0, 2, 3},
                                            {0, 3, 4},
                                            {0, 4, 5},
                                            {0, 5, 6},
                                            {0, 6, 7},
                                            {0, 7, 8},
                                            {0, 8, 1}}},
                             jitteredGrid()),
                         [](const ::testing::TestParamInfo<Triangulation>& info) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so every other character becomes '_'.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// Colours and depth

// Every pixel whose centre is well inside the triangle has the colour of the world point the
// ray hits, weighted by that point's barycentric coordinates (not the window's).
void expectPerspectiveColours(const FrameDescription& frame, const FrameImage& image,
                              const std::array<Vector3, 3>& tri,
                              const std::array<RenderColour, 3>& colours, int& checked) {
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const RayHit hit = castRay(frame, x + 0.5, y + 0.5, tri);
            const double least = std::min({hit.weights[0], hit.weights[1], hit.weights[2]});
            // Centres near an edge, and hits too close to the near plane, are skipped because
            // there the expected colour is ill-defined.
            if (least < 1e-3 || hit.depth < frame.camera.nearClip + 1e-3)
                continue;
            // The expected colour is the world-space barycentric blend of the vertex colours,
            // which the renderer must reproduce through perspective-correct interpolation.
            double expected[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i) {
                expected[0] += hit.weights[i] * colours[i].r;
                expected[1] += hit.weights[i] * colours[i].g;
                expected[2] += hit.weights[i] * colours[i].b;
            }
            const std::uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], 255.0 * expected[c], 0.6) << x << ", " << y << " channel " << c;
            // The caller uses the count to make sure enough pixels were actually checked.
            ++checked;
        }
    }
}

FrameMesh colouredTriangle(const std::array<Vector3, 3>& tri,
                           const std::array<RenderColour, 3>& colours) {
    // The flat colour is white, so a pass shows that vertex colours take precedence over it.
    FrameMesh mesh = triangleMesh(tri, kWhite);
    mesh.vertexColours.assign(colours.begin(), colours.end());
    return mesh;
}

TEST(RenderColours, VertexColoursAreInterpolatedPerspectiveCorrectly) {
    FrameDescription frame = frameOf(24, 20);
    // Depths 1.5 to 8 across the triangle: window-linear interpolation would be far off.
    const std::array<Vector3, 3> tri = {atWindow(frame, 0.2, 0.4, 1.5),
                                        atWindow(frame, 23.7, 1.0, 8.0),
                                        atWindow(frame, 3.0, 19.6, 2.5)};
    const std::array<RenderColour, 3> colours = {kRed, kGreen, kBlue};
    frame.meshes.push_back(colouredTriangle(tri, colours));
    int checked = 0;
    expectPerspectiveColours(frame, renderFrame(frame), tri, colours, checked);
    // More than 150 of the 480 pixels must have been compared, so the depth spread really was
    // exercised.
    EXPECT_GT(checked, 150);
}

TEST(RenderColours, MeshWithoutColoursIsFlatGrey) {
    FrameDescription frame = frameOf(8, 8);
    FrameMesh mesh;
    // The window corners (0, 0), (8, 0) and (0, 8) cover the centres with x + y + 1 < 8. So (1, 1)
    // is inside and (7, 7) is background.
    mesh.positions = {atWindow(frame, 0, 0, 2), atWindow(frame, 8, 0, 5), atWindow(frame, 0, 8, 2)};
    mesh.triangles = {0, 1, 2};
    frame.meshes.push_back(mesh);
    const FrameImage image = renderFrame(frame);
    // With neither a flat colour nor vertex colours set, the mesh is drawn grey at 0.6.
    EXPECT_TRUE(hasColour(image, 1, 1, {0.6f, 0.6f, 0.6f}));
    EXPECT_TRUE(hasColour(image, 7, 7, FrameImage::background()));
    const std::uint8_t* p = image.pixel(1, 1);
    EXPECT_EQ(p[0], 153);                // round(255 * 0.6)
    EXPECT_EQ(image.pixel(7, 7)[0], 64); // round(255 * 0.25)
}

class RenderDepth : public ::testing::TestWithParam<bool> {};

TEST_P(RenderDepth, NearerTriangleWinsWhateverTheOrder) {
    FrameDescription frame = frameOf(16, 16);
    // The near triangle at depth 2 covers the window below the diagonal x + y = 16. The far
    // triangle at depth 4 covers the window above it.
    const FrameMesh nearMesh = triangleMesh(
        {atWindow(frame, 0, 0, 2), atWindow(frame, 16, 0, 2), atWindow(frame, 0, 16, 2)}, kRed);
    const FrameMesh farMesh = triangleMesh(
        {atWindow(frame, 16, 16, 4), atWindow(frame, 0, 16, 4), atWindow(frame, 16, 0, 4)}, kGreen);
    // The parameter swaps the draw order, so the result cannot come from whichever triangle is
    // drawn last.
    if (GetParam())
        frame.meshes = {nearMesh, farMesh};
    else
        frame.meshes = {farMesh, nearMesh};
    const FrameImage image = renderFrame(frame);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Centres with x + y + 1 < 16 are in the near triangle; all of them in the far one.
            const RenderColour expected = x + y + 1 < 16 ? kRed : kGreen;
            EXPECT_TRUE(hasColour(image, x, y, expected)) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, RenderDepth, ::testing::Bool());

TEST(RenderDepth, InterpenetratingTrianglesMeetAlongTheirIntersection) {
    // A wall at depth 3 and a triangle from depth 2 (left) to depth 4 (right) through it: the
    // tilted triangle is in front on the left half only.
    FrameDescription frame = frameOf(16, 16);
    // Corners at -1 and 40 put the wall's hypotenuse outside the 16 x 16 view, so the wall covers
    // every pixel.
    frame.meshes.push_back(triangleMesh(
        {atWindow(frame, -1, -1, 3), atWindow(frame, 40, -1, 3), atWindow(frame, -1, 40, 3)},
        kGreen));
    const Vector3 left0 = atWindow(frame, -1, -1, 2), left1 = atWindow(frame, -1, 17, 2);
    const Vector3 right = atWindow(frame, 17, 8, 4);
    frame.meshes.push_back(triangleMesh({left0, right, left1}, kRed));
    const FrameImage image = renderFrame(frame);
    const std::array<Vector3, 3> tilted = {left0, right, left1};
    for (int y = 2; y < 14; ++y) {
        for (int x = 0; x < 16; ++x) {
            const RayHit hit = castRay(frame, x + 0.5, y + 0.5, tilted);
            // Centres within 0.01 of depth 3 are skipped because there the two surfaces are too
            // close to order reliably.
            if (std::min({hit.weights[0], hit.weights[1], hit.weights[2]}) < 1e-3 ||
                std::abs(hit.depth - 3.0) < 1e-2)
                continue;
            EXPECT_TRUE(hasColour(image, x, y, hit.depth < 3.0 ? kRed : kGreen)) << x << ", " << y;
        }
    }
}

TEST(RenderDepth, FacesBeyondTheFarPlaneAreNotDrawn) {
    FrameDescription frame = frameOf(8, 8);
    // The triangle at depth 12 is wholly beyond the far plane at 10.
    frame.camera.farClip = 10.0;
    frame.meshes.push_back(triangleMesh(
        {atWindow(frame, 0, 0, 12), atWindow(frame, 20, 0, 12), atWindow(frame, 0, 20, 12)}, kRed));
    EXPECT_TRUE(pixelsOf(renderFrame(frame), kRed).empty());
}

// ---------------------------------------------------------------------------------------------
// Lines

// A quad seen at a grazing angle (its depth runs from 2 to 40 across the view), with lines on
// its edges and diagonal.
struct GrazingQuad {
    // The near edge is at depth 2 and the far edge at depth 40, so depth varies strongly across
    // the screen.
    FrameDescription frame = frameOf(32, 32);
    std::vector<Vector3> corners;

    GrazingQuad() {
        corners = {
            {-1.5, -1.0, -2.0}, {1.5, -1.0, -2.0}, {20.0, 10.0, -40.0}, {-20.0, 10.0, -40.0}};
    }
    FrameMesh faces() const {
        FrameMesh mesh;
        mesh.positions = corners;
        // The two triangles share the diagonal from corner 0 to corner 2.
        mesh.triangles = {0, 1, 2, 0, 2, 3};
        mesh.flatColour = kRed;
        return mesh;
    }
    // The offset moves every line vertex by the same amount, so a test can push the lines off the
    // face.
    FrameLineSet lines(const Vector3& offset) const {
        FrameLineSet set;
        for (const Vector3& c : corners)
            set.positions.push_back(c + offset);
        // Index pairs give the four edges, then the diagonals 0-2 and 1-3. Diagonal 0-2 coincides
        // with the shared triangle edge.
        set.segments = {0, 1, 1, 2, 2, 3, 3, 0, 0, 2, 1, 3};
        set.colour = kWhite;
        return set;
    }
};

TEST(RenderLines, LinesOnAFaceWinOverIt) {
    GrazingQuad quad;
    // The lines are first drawn alone to get their exact pixels. That set is the reference once
    // the faces are added.
    FrameDescription alone = quad.frame;
    alone.lineSets.push_back(quad.lines({}));
    const std::set<Pixel> linePixels = pixelsOf(renderFrame(alone), kWhite);
    ASSERT_GT(linePixels.size(), 40u);

    FrameDescription both = alone;
    both.meshes.push_back(quad.faces());
    const FrameImage image = renderFrame(both);
    // Where a line lies on a face at the same depth, the line must win every pixel, including
    // where depth changes fast at a grazing angle.
    EXPECT_EQ(pixelsOf(image, kWhite), linePixels);
    EXPECT_FALSE(pixelsOf(image, kRed).empty());
}

TEST(RenderLines, LinesBehindAFaceAreHidden) {
    GrazingQuad quad;
    FrameDescription frame = quad.frame;
    frame.meshes.push_back(quad.faces());
    // The same lines moved a little away from the eye (the quad's normal side away).
    FrameLineSet behind = quad.lines({0.0, 0.0, -0.05});
    behind.segments = {0, 2, 1, 3}; // the diagonals stay over the face on every pixel
    frame.lineSets.push_back(behind);
    const FrameImage image = renderFrame(frame);
    EXPECT_TRUE(pixelsOf(image, kWhite).empty());
}

TEST(RenderLines, OneLitPixelPerColumnOfAShallowLine) {
    FrameDescription frame = frameOf(20, 10);
    UiDrawable line;
    line.kind = UiDrawableKind::line2d;
    line.colour = kWhite;
    // The slope is 5/20 = 0.25 pixels per column, so each column holds exactly one lit pixel.
    line.from2d = {0.0, 2.2};
    line.to2d = {20.0, 7.2};
    frame.drawables.push_back(line);
    const std::set<Pixel> lit = pixelsOf(renderFrame(frame), kWhite);
    ASSERT_EQ(lit.size(), 20u);
    for (const Pixel& p : lit) {
        // The line's y at the column centre is 2.2 + (x + 0.5) * 0.25. Column 0 gives 2.325, in
        // row 2. Column 19 gives 7.075, in row 7.
        const double y = 2.2 + (p.first + 0.5) * 0.25;
        EXPECT_EQ(p.second, static_cast<int>(std::floor(y))) << p.first;
    }
}

// ---------------------------------------------------------------------------------------------
// Near-plane clipping

TEST(RenderClipping, TriangleThroughTheEyePlaneDrawsItsPartInFront) {
    FrameDescription frame = frameOf(24, 24);
    // The near plane is at 0.5, so the vertex at depth 0.3 lies between the eye and the near
    // plane.
    frame.camera.nearClip = 0.5;
    // One vertex behind the eye, one between the eye and the near plane, one in front.
    const std::array<Vector3, 3> tri = {Vector3{-3.0, -2.0, 4.0}, Vector3{0.2, -0.3, -0.3},
                                        Vector3{2.0, 3.0, -6.0}};
    const std::array<RenderColour, 3> colours = {kRed, kGreen, kBlue};
    frame.meshes.push_back(colouredTriangle(tri, colours));
    const FrameImage image = renderFrame(frame);

    int inside = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const RayHit hit = castRay(frame, x + 0.5, y + 0.5, tri);
            const double least = std::min({hit.weights[0], hit.weights[1], hit.weights[2]});
            // A centre is skipped if it is near a triangle edge, where the weight margin is scaled
            // by 10, or within 1e-3 of depth 0.5.
            const double margin = std::min(std::abs(least) * 10.0, std::abs(hit.depth - 0.5));
            if (margin < 1e-3)
                continue;
            const bool expected = least > 0.0 && hit.depth > 0.5;
            // A pixel should differ from the background exactly where the clipped triangle should
            // cover it.
            EXPECT_NE(hasColour(image, x, y, FrameImage::background()), expected) << x << ", " << y;
            inside += expected;
        }
    }
    EXPECT_GT(inside, 20);
    int checked = 0;
    expectPerspectiveColours(frame, image, tri, colours, checked);
    // Every covered pixel also passes the perspective colour check, so clipping keeps the colours
    // interpolated from the original vertices.
    EXPECT_EQ(checked, inside);
}

TEST(RenderClipping, LineThroughTheEyePlaneDrawsItsPartInFront) {
    FrameDescription frame = frameOf(32, 32);
    FrameLineSet crossing;
    crossing.positions = {{0.3, -1.0, 1.0}, {0.3, -1.0, -5.0}};
    crossing.segments = {0, 1};
    crossing.colour = kWhite;
    FrameDescription inFront = frame;
    FrameLineSet front = crossing;
    // The line has constant x and y, so the point at depth nearClip = 0.1 lies on it. The
    // pre-clipped segment therefore gives the expected pixels.
    front.positions[0] = {0.3, -1.0, -frame.camera.nearClip}; // where it meets the near plane
    inFront.lineSets.push_back(front);
    frame.lineSets.push_back(crossing);
    const std::set<Pixel> expected = pixelsOf(renderFrame(inFront), kWhite);
    EXPECT_GT(expected.size(), 5u);
    EXPECT_EQ(pixelsOf(renderFrame(frame), kWhite), expected);
}

TEST(RenderClipping, GeometryEntirelyBehindTheEyeDrawsNothing) {
    FrameDescription frame = frameOf(8, 8);
    // Every vertex has z > 0, which is behind the eye, as the camera looks down -z.
    frame.meshes.push_back(triangleMesh(
        {Vector3{-1.0, -1.0, 1.0}, Vector3{1.0, -1.0, 1.0}, Vector3{0.0, 1.0, 0.05}}, kRed));
    FrameLineSet lines;
    lines.positions = {{-1.0, 0.0, 2.0}, {1.0, 0.0, 0.05}};
    lines.segments = {0, 1};
    lines.colour = kWhite;
    frame.lineSets.push_back(lines);
    const FrameImage image = renderFrame(frame);
    EXPECT_TRUE(pixelsOf(image, kRed).empty());
    EXPECT_TRUE(pixelsOf(image, kWhite).empty());
}

TEST(RenderClipping, HugeTrianglesAroundTheViewFillIt) {
    FrameDescription frame = frameOf(8, 8);
    // Coordinates of 1e9 project far outside the window. The triangle must still fill all 64
    // pixels, without overflow in the rasterizer.
    frame.meshes.push_back(triangleMesh(
        {Vector3{-1e9, -1e9, -5.0}, Vector3{1e9, -1e9, -5.0}, Vector3{0.0, 1e9, -5.0}}, kRed));
    EXPECT_EQ(pixelsOf(renderFrame(frame), kRed).size(), 64u);
}

// ---------------------------------------------------------------------------------------------
// UI drawables

TEST(RenderCircles, OutlineHas64PointsOnTheCircleAroundTheNormal) {
    const Vector3 center{1.0, 2.0, 3.0};
    const Vector3 normal{0.3, -2.0, 0.5};
    const std::vector<Vector3> points = circleOutline(center, normal, 1.5);
    ASSERT_EQ(points.size(), 64u);
    // The normal is normalised here so that dot products give distances along it.
    const Vector3 n = (1.0 / length(normal)) * normal;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Vector3 a = points[k] - center;
        const Vector3 b = points[(k + 1) % 64] - center;
        EXPECT_NEAR(length(a), 1.5, 1e-12);
        EXPECT_NEAR(dot(a, n), 0.0, 1e-12);
        // Counter-clockwise about the normal, 2 pi / 64 apart.
        EXPECT_NEAR(dot(cross(a, b), n), 1.5 * 1.5 * std::sin(2.0 * M_PI / 64), 1e-12);
    }
    // A zero normal or a NaN radius gives no outline.
    EXPECT_TRUE(circleOutline(center, {0.0, 0.0, 0.0}, 1.0).empty());
    EXPECT_TRUE(circleOutline(center, normal, std::nan("")).empty());
}

// Signed distance of window point (x, y) inside a counter-clockwise convex polygon (negative
// outside).
double insideDistance(const std::vector<WindowPoint>& polygon, double x, double y) {
    // Starts huge so that the first edge's distance always replaces it.
    double least = 1e300;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const WindowPoint& a = polygon[k];
        const WindowPoint& b = polygon[(k + 1) % polygon.size()];
        const double edge = std::hypot(b.x - a.x, b.y - a.y);
        // The 2D cross of an edge with the offset to the point, divided by the edge's length, is
        // the signed distance to that edge's line. It is positive to the left, which is inside for
        // counter-clockwise order. The minimum over all edges is the distance to the nearest edge.
        least = std::min(least, ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / edge);
    }
    return least;
}

// The pixels of the colour are exactly those whose centres are inside the polygon (centres
// within 1e-3 of its outline are not checked).
void expectFilledPolygon(const FrameImage& image, const std::vector<WindowPoint>& polygon,
                         const RenderColour& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double inside = insideDistance(polygon, x + 0.5, y + 0.5);
            // Centres within 1e-3 of the outline are skipped because rounding there could go
            // either way.
            if (std::abs(inside) >= 1e-3) {
                EXPECT_EQ(hasColour(image, x, y, colour), inside > 0.0) << x << ", " << y;
            }
        }
    }
}

// A filled 2D circle large enough for its 64-gon to differ from the round circle by pixels:
// the polygon's top vertex is at (32, 32), and the neighbouring chords fall 1.2 pixels below
// the arc at the view's sides.
TEST(RenderCircles, FilledCircle2dIsThe64Gon) {
    FrameDescription frame = frameOf(64, 64);
    const double radius = 1500.0;
    UiDrawable circle;
    circle.kind = UiDrawableKind::circle2d;
    circle.colour = kWhite;
    // The centre lies 1500 below (32, 32), so the top of the circle crosses the view as a nearly
    // flat arc.
    circle.center2d = {32.0, 32.0 - radius};
    circle.radius = radius;
    circle.filled = true;
    frame.drawables.push_back(circle);
    const FrameImage image = renderFrame(frame);
    const std::vector<WindowPoint> gon = circleOutline2d(circle.center2d, radius);
    expectFilledPolygon(image, gon, kWhite);
    int differsFromRound = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Whether the centre lies inside the true round circle, for comparison with the
            // polygon.
            const bool inRound =
                std::hypot(x + 0.5 - circle.center2d.x, y + 0.5 - circle.center2d.y) < radius;
            differsFromRound += inRound != hasColour(image, x, y, kWhite);
        }
    }
    // More than 10 pixels differ from the round circle, so the fill follows the 64-gon and not the
    // true arc.
    EXPECT_GT(differsFromRound, 10);
}

TEST(RenderCircles, FilledCircleIsItsProjected64Gon) {
    // Seen at a slant, partly behind the near plane: what is drawn is the projection of the
    // part in front.
    FrameDescription frame = frameOf(48, 40);
    frame.camera.nearClip = 2.0;
    UiDrawable circle;
    circle.kind = UiDrawableKind::circle;
    circle.colour = kWhite;
    circle.center = {0.5, -0.3, -4.0};
    circle.normal = {0.2, 1.0, 0.4};
    circle.radius = 3.0;
    circle.filled = true;
    frame.drawables.push_back(circle);
    const FrameImage image = renderFrame(frame);

    std::vector<ClipVertex> polygon, scratch;
    for (const Vector3& p : circleOutline(circle.center, circle.normal, circle.radius))
        polygon.push_back({frame.camera.toCameraSpace(p), kWhite});
    // Clips the polygon in place against the view, using scratch as working storage, in the same
    // way the renderer does.
    ViewClipping(frame.camera, 48, 40).clipPolygon(polygon, scratch);
    std::vector<WindowPoint> projected;
    for (const ClipVertex& v : polygon)
        projected.push_back(frame.camera.toWindow(v.point, 48, 40));
    ASSERT_GT(projected.size(), 3u);
    // Clipping can add vertices as well as remove them. Fewer than 60 remaining shows the near
    // plane cut away a real part of the 64 points.
    EXPECT_LT(projected.size(), 60u); // the near plane cut some of it off
    double twiceArea = 0.0;
    for (std::size_t k = 0; k < projected.size(); ++k) {
        const WindowPoint& a = projected[k];
        const WindowPoint& b = projected[(k + 1) % projected.size()];
        // The shoelace sum gives twice the signed area, which is positive for counter-clockwise
        // order in the window.
        twiceArea += a.x * b.y - b.x * a.y;
    }
    // insideDistance needs counter-clockwise order, so a polygon seen from below is reversed.
    if (twiceArea < 0.0) // seen from below: clockwise on the screen
        projected.assign(projected.rbegin(), projected.rend());
    expectFilledPolygon(image, projected, kWhite);
    EXPECT_GT(pixelsOf(image, kWhite).size(), 100u);
}

TEST(RenderCircles, CircleSeenHeadOnIsDrawnOverFacesAtItsProjectedPoints) {
    FrameDescription frame = frameOf(64, 64);
    // A wall in front of the circle: UI items are not depth-tested.
    frame.meshes.push_back(triangleMesh(
        {atWindow(frame, -1, -1, 1), atWindow(frame, 200, -1, 1), atWindow(frame, -1, 200, 1)},
        kRed));
    UiDrawable circle;
    circle.kind = UiDrawableKind::circle;
    circle.colour = kWhite;
    circle.center = {0.0, 0.0, -10.0};
    circle.normal = {0.0, 0.0, 1.0};
    // Head-on at depth 10, a radius of 6 projects to about 6/10 * 32 = 19.2 pixels in the 64-pixel
    // window.
    circle.radius = 6.0;
    frame.drawables.push_back(circle);
    const FrameImage image = renderFrame(frame);
    const std::set<Pixel> lit = pixelsOf(image, kWhite);
    for (const Vector3& p : circleOutline(circle.center, circle.normal, circle.radius)) {
        const WindowPoint w = frame.camera.toWindow(frame.camera.toCameraSpace(p), 64, 64);
        // Each polyline vertex lies on a lit pixel or next to one.
        bool near = false;
        // Searches all lit pixels for one within a pixel of the projected vertex.
        for (const Pixel& q : lit)
            near |= std::abs(q.first + 0.5 - w.x) <= 1.0 && std::abs(q.second + 0.5 - w.y) <= 1.0;
        EXPECT_TRUE(near) << w.x << ", " << w.y;
    }
    // filled is left unset here, and the centre stays red, so only the outline was drawn.
    EXPECT_TRUE(hasColour(image, 32, 32, kRed)); // not filled
}

TEST(RenderUi, DrawablesAreDrawnInRecordOrder) {
    FrameDescription frame = frameOf(16, 16);
    UiDrawable first;
    first.kind = UiDrawableKind::circle2d;
    first.center2d = {8.0, 8.0};
    first.radius = 6.0;
    first.filled = true;
    first.colour = kRed;
    UiDrawable second = first;
    second.radius = 3.0;
    second.colour = kBlue;
    // Both circles share a centre. The smaller blue one comes second and must cover the red one
    // where they overlap.
    frame.drawables = {first, second};
    const FrameImage image = renderFrame(frame);
    EXPECT_TRUE(hasColour(image, 8, 8, kBlue));
    // The centre of pixel (8, 12) is about 4.5 from (8, 8), inside the red radius of 6 but outside
    // the blue radius of 3.
    EXPECT_TRUE(hasColour(image, 8, 12, kRed));
}

TEST(RenderUi, TextIsDrawnWhenAFontIsInstalled) {
    // The test needs a TrueType font, so it is skipped rather than failed on machines without one.
    if (!textFontAvailable())
        GTEST_SKIP() << "no TrueType font installed";
    FrameDescription frame = frameOf(64, 24);
    UiDrawable text;
    text.kind = UiDrawableKind::text2d;
    text.colour = kWhite;
    // For text, center2d is the anchor point, with the baseline at y = 6.
    text.center2d = {32.0, 6.0};
    text.text = "Wgt 0.5";
    text.alignment = TextAlignment::center;
    frame.drawables.push_back(text);
    const std::set<Pixel> lit = pixelsOf(renderFrame(frame), kWhite);
    ASSERT_FALSE(lit.empty());
    // Centred on x = 32 within a few pixels, above the baseline but for descenders.
    int minX = 64, maxX = 0;
    for (const Pixel& p : lit) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        // Window y counts up, so no glyph pixel is below row 2. That leaves room for descenders
        // under the baseline at 6.
        EXPECT_GE(p.second, 2);
    }
    // The lit span runs from minX to maxX + 1, and its middle must be within 3 pixels of the
    // anchor at x = 32.
    EXPECT_NEAR((minX + maxX + 1) / 2.0, 32.0, 3.0);

    // With a background, its box lies behind the glyphs, around them.
    text.hasBackground = true;
    text.background = kBlue;
    text.alignment = TextAlignment::left;
    text.center2d = {10.0, 6.0};
    frame.drawables = {text};
    const FrameImage boxed = renderFrame(frame);
    const std::set<Pixel> box = pixelsOf(boxed, kBlue);
    const std::set<Pixel> glyphs = pixelsOf(boxed, kWhite);
    ASSERT_FALSE(box.empty());
    ASSERT_FALSE(glyphs.empty());
    // The glyphs' horizontal extent lies within the box's, so the box surrounds them.
    EXPECT_GE(glyphs.begin()->first, box.begin()->first);
    EXPECT_LE(glyphs.rbegin()->first, box.rbegin()->first);
    // With left alignment at x = 10, no glyph pixel starts more than one column left of the
    // anchor.
    EXPECT_GE(glyphs.begin()->first, 9);
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST(RenderInput, BadIndicesAndPointsAreSkipped) {
    FrameDescription frame = frameOf(8, 8);
    FrameMesh mesh = triangleMesh(
        {atWindow(frame, 0, 0, 2), atWindow(frame, 8, 0, 2), atWindow(frame, 0, 8, 2)}, kRed);
    // This NaN point becomes index 3, so any triangle using it must be skipped.
    mesh.positions.push_back({std::nan(""), 0.0, -1.0});
    // The index 7 is out of range, index 3 is the NaN point and 4294967295 is the largest 32-bit
    // value. The final pair is not a full triangle.
    mesh.triangles = {0, 1, 7, 0, 1, 3, 0, 1, 4294967295u, 0, 1}; // all bad, plus a stray pair
    frame.meshes.push_back(mesh);
    FrameMesh coloured = mesh;
    coloured.triangles = {0, 1, 2};
    // The second mesh is skipped rather than reading past the end of its colours, so no green
    // appears.
    coloured.vertexColours = {kGreen, kGreen}; // too few: the triangle needs a third
    frame.meshes.push_back(coloured);
    FrameLineSet lines;
    lines.positions = {{0.0, 0.0, -2.0}, {std::numeric_limits<double>::infinity(), 0.0, -2.0}};
    // The pairs are a segment to an infinite point, a segment to the missing index 2 and a lone
    // index.
    lines.segments = {0, 1, 0, 2, 0};
    lines.colour = kWhite;
    frame.lineSets.push_back(lines);
    UiDrawable line;
    line.kind = UiDrawableKind::line2d;
    line.from2d = {std::nan(""), 0.0};
    // The NaN start and the huge end must be rejected without a lit pixel or a crash.
    line.to2d = {1e308, -1e308};
    frame.drawables.push_back(line);
    UiDrawable circle;
    circle.kind = UiDrawableKind::circle2d;
    circle.filled = true;
    circle.center2d = {4.0, 4.0};
    circle.radius = 1e300; // nothing sensible to draw, but no overflow either
    circle.colour = kGreen;
    frame.drawables.push_back(circle);
    circle.radius = 1e7; // far beyond the window: clipped before rasterizing
    circle.colour = kBlue;
    frame.drawables.push_back(circle);
    const FrameImage image = renderFrame(frame);
    EXPECT_TRUE(pixelsOf(image, kRed).empty());
    EXPECT_TRUE(pixelsOf(image, kGreen).empty());
    // The 1e7 circle around the window centre covers all 64 pixels, so clipping a huge polygon
    // still fills correctly.
    EXPECT_EQ(pixelsOf(image, kBlue).size(), 64u);
}

TEST(RenderInput, InvalidFramesAreRefused) {
    // Each refused frame must both report a non-empty error and make renderFrame throw
    // std::invalid_argument.
    const auto refused = [](FrameDescription frame) {
        EXPECT_FALSE(frameDescriptionError(frame).empty());
        EXPECT_THROW(renderFrame(frame), std::invalid_argument);
    };
    FrameDescription frame = frameOf(8, 8);
    EXPECT_TRUE(frameDescriptionError(frame).empty());
    // Zero, negative and 4097 in either dimension are refused.
    for (const auto& size : {std::pair{0, 8}, {8, 0}, {4097, 8}, {8, 4097}, {-1, -1}}) {
        FrameDescription f = frame;
        f.width = size.first;
        f.height = size.second;
        refused(f);
    }
    // A field of view of 0, 180, a negative value or NaN is refused.
    for (double fov : {0.0, 180.0, -5.0, std::nan("")}) {
        FrameDescription f = frame;
        f.camera.fovDegrees = fov;
        refused(f);
    }
    // A near plane at 0, a near plane equal to the far plane and a near plane beyond the far plane
    // are all refused.
    for (const auto& clip : {std::pair{0.0, 10.0}, {5.0, 5.0}, {1.0, 0.5}}) {
        FrameDescription f = frame;
        f.camera.nearClip = clip.first;
        f.camera.farClip = clip.second;
        refused(f);
    }
    FrameDescription f = frame;
    // A forward vector of length 2 is refused.
    f.camera.forward = {0.0, 0.0, -2.0};
    refused(f);
    // FrameImage rejects a negative size on its own, and also 5 x 2^30 pixels.
    EXPECT_THROW(FrameImage(-1, 5), std::invalid_argument);
    EXPECT_THROW(FrameImage(5, 1 << 30), std::invalid_argument);
}

} // namespace
