// viewCapture -o FILE.png: a software picture of the view. It redraws first, then hands the
// rasterizer the drawable meshes of the scene (flat grey, depth-tested), the enabled render
// items of the shapes the redraw drew through geometry overrides (triangles in their vertex
// colours, lines in their solid colour) and the UI drawables the redraw recorded, and writes
// the picture through a temporary file. Not undoable.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../drawing/ShapeFrame.h"
#include "../geometry/isDrawable.h"
#include "../graph/Node.h"
#include "../graph/Scene.h"
#include "../render/FrameRenderer.h"
#include "../render/PngWriter.h"
#include "../viewport/ViewCamera.h"
#include "../viewport/Viewport.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MPxCommand.h>

#include <filesystem>
#include <string>

namespace host_builtins {

namespace {

using host_render::FrameDescription;
using host_render::Vector3;

// Both overloads copy components into the renderer's Vector3; points and vectors keep their
// separate MPoint and MVector types.
Vector3 vectorOf(const MPoint& p) {
    return {p.x, p.y, p.z};
}
Vector3 vectorOf(const MVector& v) {
    return {v.x, v.y, v.z};
}

// A drawable mesh shape in world space, flat grey.
void addMesh(const MObject& shape, FrameDescription& frame) {
    // A shape with no DAG path, or one that is not drawable, is skipped silently, and the capture
    // goes on without it.
    MDagPath path;
    if (!MDagPath::getAPathTo(shape, path) || !host_detail::isDrawable(path))
        return;
    MStatus status;
    const MFnMesh mesh(path, &status);
    if (!status)
        return;
    MPointArray points;
    MIntArray counts;
    MIntArray vertices;
    // vertices holds three indices per triangle and is copied unchanged into out.triangles; the
    // per-face counts are not needed for that.
    if (!mesh.getPoints(points, MSpace::kWorld) || !mesh.getTriangles(counts, vertices))
        return;
    host_render::FrameMesh out;
    // Positions are in world space, so the view's camera applies to them directly.
    out.positions.reserve(points.length());
    for (unsigned int i = 0; i < points.length(); ++i)
        out.positions.push_back(vectorOf(points[i]));
    out.triangles.reserve(vertices.length());
    for (unsigned int i = 0; i < vertices.length(); ++i)
        out.triangles.push_back(static_cast<std::uint32_t>(vertices[i]));
    frame.meshes.push_back(std::move(out));
}

host_render::RenderColour colourOf(const MColor& c) {
    return {c.r, c.g, c.b};
}

// The fields a and b mean different things per kind: the circle centre and normal, the 2D centre,
// the line's two ends, or the text anchor.
host_render::UiDrawable uiDrawableOf(const host_viewport::Drawable& d) {
    using Kind = host_viewport::Drawable::Kind;
    host_render::UiDrawable out;
    out.colour = colourOf(d.state.color);
    out.radius = d.radius;
    out.filled = d.filled;
    switch (d.kind) {
    case Kind::kCircle:
        out.kind = host_render::UiDrawableKind::circle;
        out.center = {d.a[0], d.a[1], d.a[2]};
        out.normal = {d.b[0], d.b[1], d.b[2]};
        break;
    case Kind::kCircle2d:
        out.kind = host_render::UiDrawableKind::circle2d;
        out.center2d = {d.a[0], d.a[1]};
        break;
    case Kind::kLine2d:
        out.kind = host_render::UiDrawableKind::line2d;
        out.from2d = {d.a[0], d.a[1]};
        out.to2d = {d.b[0], d.b[1]};
        break;
    case Kind::kText2d:
        out.kind = host_render::UiDrawableKind::text2d;
        out.center2d = {d.a[0], d.a[1]};
        out.text = d.text;
        // Any alignment other than centre or right becomes left.
        out.alignment =
            d.alignment == MHWRender::MUIDrawManager::kCenter  ? host_render::TextAlignment::center
            : d.alignment == MHWRender::MUIDrawManager::kRight ? host_render::TextAlignment::right
                                                               : host_render::TextAlignment::left;
        out.hasBackground = d.hasBackground;
        out.background = colourOf(d.background);
        break;
    }
    return out;
}

// Fills in the size and camera basis from the current view, then adds the scene's meshes, the
// shapes from the last redraw and its UI drawables, in that order.
MStatus describeFrame(FrameDescription& frame) {
    host_viewport::CameraFrame camera;
    const MStatus status = host_viewport::readCameraFrame(camera);
    if (!status)
        return status;
    const host_viewport::ViewSettings& settings = host_viewport::viewSettings();
    frame.width = settings.width;
    frame.height = settings.height;
    frame.camera.eye = vectorOf(camera.eye);
    frame.camera.side = vectorOf(camera.s);
    frame.camera.up = vectorOf(camera.u);
    frame.camera.forward = vectorOf(camera.f);
    frame.camera.fovDegrees = settings.fovDegrees;
    frame.camera.nearClip = settings.nearClip;
    frame.camera.farClip = settings.farClip;
    // Only nodes whose API type is kMesh are passed to addMesh.
    for (const auto& node : host_detail::Scene::instance().nodes()) {
        if (node->apiType() == MFn::kMesh)
            addMesh(node->handle(), frame);
    }
    // lastRedraw is the record made by the redraw that doIt runs just before describeFrame.
    const host_viewport::RedrawRecord& redraw = host_viewport::Viewport::instance().lastRedraw();
    for (const host_viewport::ShapeRecord& shape : redraw.shapes)
        host_viewport::addShapeToFrame(shape, frame);
    for (const host_viewport::Drawable& drawable : redraw.drawables)
        frame.drawables.push_back(uiDrawableOf(drawable));
    return MS::kSuccess;
}

class ViewCaptureCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"o", "output", 1}});
        if (!status)
            return status;
        MString file;
        // All three conditions give the same message: -o missing, a positional object given, or an
        // output value that does not read as a string.
        if (!parsed.isSet("o") || parsed.objectCount() != 0 || !parsed.flagString("o", file))
            return invalid("-o FILE.png is needed");
        const std::string path(file.asChar(), file.length());
        // Text with an embedded NUL would be cut short when passed on as a C string, so it is
        // refused.
        if (path.empty() || path.find('\0') != std::string::npos)
            return invalid("the file name is empty");

        // Redrawing first makes lastRedraw match the current scene and view.
        host_viewport::Viewport::instance().redraw();
        FrameDescription frame;
        status = describeFrame(frame);
        if (!status)
            return status;
        // An empty string means the frame is acceptable; any other text becomes the failure
        // message.
        const std::string problem = host_render::frameDescriptionError(frame);
        if (!problem.empty())
            return MStatus(MS::kFailure, MString(problem.c_str()));
        std::error_code error;
        // A relative name is resolved against the current working directory, and the absolute path
        // is returned as the result.
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (error)
            return MStatus(MS::kFailure, MString(error.message().c_str()));
        std::string writeError;
        if (!host_render::writePng(host_render::renderFrame(frame), absolute.string(), writeError))
            return MStatus(MS::kFailure, MString(writeError.c_str()));
        setResult(MString(absolute.string().c_str()));
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer viewCaptureInstaller("viewCapture", []() -> void* {
    return new ViewCaptureCommand;
});

} // namespace

} // namespace host_builtins
