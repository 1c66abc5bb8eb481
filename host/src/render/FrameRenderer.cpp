/*
 * Checks a frame description, then renders it in three passes that share one FrameContext. Mesh
 * triangles are moved to camera space, clipped and filled with depth writes that record each
 * face's plane. Line segments are clipped, projected and tested against those planes. UI drawables
 * go over everything without a depth test. The context's polygon and scratch vectors are reused
 * for each triangle or circle, so each draw clears polygon before filling it.
 */
#include "FrameRenderer.h"

#include "CircleOutline.h"
#include "DepthBuffer.h"
#include "LineRasterizer.h"
#include "PolygonFill.h"
#include "TextRenderer.h"
#include "TriangleRasterizer.h"
#include "ViewClipping.h"
#include "ViewProjection.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace host_render {

namespace {

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Camera directions count as unit when their length is within 1e-6 of 1.
bool isUnit(const Vector3& v) {
    return std::abs(length(v) - 1.0) < 1e-6;
}

// The parts of one frame's rendering shared by every item.
struct FrameContext {
    const RenderCamera& camera;
    ViewProjection projection;
    ViewClipping clipping;
    FrameImage& image;
    DepthBuffer& depth;
    // Set to 1 / farClip. Line fragments whose interpolated 1/z is not above it lie beyond the far
    // plane and are dropped.
    double minInvZ;
    std::vector<ClipVertex> polygon, clipScratch;
    std::vector<RasterVertex> rasterScratch;
};

RasterVertex project(const FrameContext& ctx, const ClipVertex& v) {
    const WindowPoint w = ctx.projection(v.point);
    // 1/z is kept because it varies linearly in window coordinates, which the line and depth code
    // interpolate.
    return {w.x, w.y, 1.0 / v.point.z, v.colour};
}

std::vector<Vector3> toCameraSpace(const RenderCamera& camera,
                                   const std::vector<Vector3>& positions) {
    std::vector<Vector3> result(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        result[i] = camera.toCameraSpace(positions[i]);
    return result;
}

void drawMesh(FrameContext& ctx, const FrameMesh& mesh) {
    const std::vector<Vector3> points = toCameraSpace(ctx.camera, mesh.positions);
    const bool perVertex = !mesh.vertexColours.empty();
    // With per-vertex colours, an index must be valid for both arrays: 10 positions and 8 colours
    // make indices 8 and 9 unusable.
    const std::size_t usable =
        perVertex ? std::min(points.size(), mesh.vertexColours.size()) : points.size();
    const TriangleTarget target{&ctx.image, &ctx.depth, ctx.minInvZ};
    // Trailing indices that do not make a whole triangle are ignored.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        ctx.polygon.clear();
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t index = mesh.triangles[t + k];
            // One bad corner stops the loop early. The short polygon then fails the size check,
            // and the whole triangle is skipped.
            if (index >= usable || !finite(points[index]))
                break;
            ctx.polygon.push_back(
                {points[index], perVertex ? mesh.vertexColours[index] : mesh.flatColour});
        }
        if (ctx.polygon.size() != 3)
            continue;
        ctx.clipping.clipPolygon(ctx.polygon, ctx.clipScratch);
        fillCameraPolygon(ctx.polygon, ctx.projection, target, ctx.rasterScratch);
    }
}

// A camera-space segment; depth-tested when `depth` is given.
void drawSegment(FrameContext& ctx, ClipVertex a, ClipVertex b, const RenderColour& colour,
                 const DepthBuffer* depth) {
    // a and b are taken by value because clipping moves them onto the view bounds. A false result
    // means no part is in view.
    if (!ctx.clipping.clipSegment(a, b))
        return;
    rasterizeLine(project(ctx, a), project(ctx, b), colour, ctx.image, depth,
                  depth ? ctx.minInvZ : 0.0);
}

void drawLineSet(FrameContext& ctx, const FrameLineSet& lines) {
    const std::vector<Vector3> points = toCameraSpace(ctx.camera, lines.positions);
    // An odd trailing index has no partner and is ignored.
    for (std::size_t s = 0; s + 1 < lines.segments.size(); s += 2) {
        const std::uint32_t i = lines.segments[s], j = lines.segments[s + 1];
        if (i >= points.size() || j >= points.size() || !finite(points[i]) || !finite(points[j]))
            continue;
        drawSegment(ctx, {points[i], lines.colour}, {points[j], lines.colour}, lines.colour,
                    &ctx.depth);
    }
}

void drawCircle(FrameContext& ctx, const UiDrawable& item) {
    const std::vector<Vector3> outline = circleOutline(item.center, item.normal, item.radius);
    if (outline.empty())
        return;
    ctx.polygon.clear();
    for (const Vector3& p : outline)
        ctx.polygon.push_back({ctx.camera.toCameraSpace(p), item.colour});
    // Filled circles pass no depth buffer, so they cover meshes and lines.
    if (item.filled) {
        ctx.clipping.clipPolygon(ctx.polygon, ctx.clipScratch);
        fillCameraPolygon(ctx.polygon, ctx.projection, {&ctx.image, nullptr, 0.0},
                          ctx.rasterScratch);
        return;
    }
    for (std::size_t k = 0; k < outline.size(); ++k)
        drawSegment(ctx, ctx.polygon[k], ctx.polygon[(k + 1) % outline.size()], item.colour,
                    nullptr);
}

RasterVertex windowVertex(const WindowPoint& p, const RenderColour& colour) {
    // 1/z of 1 always passes the rasterizer's limit of 0 for undepth-tested lines.
    return {p.x, p.y, 1.0, colour};
}

void drawCircle2d(FrameContext& ctx, const UiDrawable& item) {
    const std::vector<WindowPoint> outline = circleOutline2d(item.center2d, item.radius);
    if (outline.empty())
        return;
    std::vector<RasterVertex> polygon;
    for (const WindowPoint& p : outline)
        polygon.push_back(windowVertex(p, item.colour));
    if (item.filled) {
        // Window coordinates of UI items can be anything, so the polygon is clipped to a guard
        // region before filling.
        clipToWindowGuard(polygon, ctx.image.width(), ctx.image.height(), ctx.rasterScratch);
        fillWindowPolygon(polygon, {&ctx.image, nullptr, 0.0});
        return;
    }
    for (std::size_t k = 0; k < polygon.size(); ++k)
        rasterizeLine(polygon[k], polygon[(k + 1) % polygon.size()], item.colour, ctx.image,
                      nullptr, 0.0);
}

void drawUiDrawable(FrameContext& ctx, const UiDrawable& item) {
    switch (item.kind) {
    case UiDrawableKind::circle:
        drawCircle(ctx, item);
        break;
    case UiDrawableKind::circle2d:
        drawCircle2d(ctx, item);
        break;
    case UiDrawableKind::line2d:
        rasterizeLine(windowVertex(item.from2d, item.colour), windowVertex(item.to2d, item.colour),
                      item.colour, ctx.image, nullptr, 0.0);
        break;
    case UiDrawableKind::text2d:
        drawText(ctx.image, item);
        break;
    }
}

} // namespace

std::string frameDescriptionError(const FrameDescription& frame) {
    if (!isValidFrameSize(frame.width, frame.height))
        return "the frame size must be 1 to 4096 pixels each way";
    const RenderCamera& c = frame.camera;
    // Each test is written as a negation so that NaN fails it, too.
    if (!(c.fovDegrees > 0.0 && c.fovDegrees < 180.0))
        return "the angle of view must be between 0 and 180 degrees";
    if (!(c.nearClip > 0.0 && c.farClip > c.nearClip && std::isfinite(c.farClip)))
        return "the clipping distances must satisfy 0 < near < far";
    if (!finite(c.eye) || !isUnit(c.side) || !isUnit(c.up) || !isUnit(c.forward))
        return "the camera frame must be a finite eye and unit directions";
    return {};
}

FrameImage renderFrame(const FrameDescription& frame) {
    const std::string error = frameDescriptionError(frame);
    if (!error.empty())
        throw std::invalid_argument(error);
    FrameImage image(frame.width, frame.height);
    DepthBuffer depth(frame.width, frame.height);
    // Counts every complete index triple, including those later skipped, so the reservation is an
    // upper bound.
    std::size_t triangles = 0;
    for (const FrameMesh& mesh : frame.meshes)
        triangles += mesh.triangles.size() / 3;
    depth.reservePlanes(triangles);
    FrameContext ctx{frame.camera,
                     ViewProjection(frame.camera, frame.width, frame.height),
                     ViewClipping(frame.camera, frame.width, frame.height),
                     image,
                     depth,
                     1.0 / frame.camera.farClip,
                     {},
                     {},
                     {}};
    // Meshes must come before line sets, because lineVisible reads the face planes recorded while
    // meshes draw.
    for (const FrameMesh& mesh : frame.meshes)
        drawMesh(ctx, mesh);
    for (const FrameLineSet& lines : frame.lineSets)
        drawLineSet(ctx, lines);
    for (const UiDrawable& item : frame.drawables)
        drawUiDrawable(ctx, item);
    return image;
}

} // namespace host_render
