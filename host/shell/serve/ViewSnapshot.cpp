/*
 * Builds the snapshot the page draws, on the session thread. takeViewSnapshot reads the camera and
 * view settings, then makes one object per drawable mesh in the scene, then one per shape of the
 * viewport's last redraw, moving each shape's streams and index buffers out of the redraw copy
 * into its object. Objects carry only cheap facts at first (key, vertex count, world matrix, held
 * buffers or a geometry handle). The read functions fill their arrays later, so a caller can skip
 * reading anything whose source has not changed.
 */
#include "ViewSnapshot.h"

#include "geometry/isDrawable.h"
#include "graph/Node.h"
#include "graph/Scene.h"
#include "mesh/MeshDataImpl.h"
#include "viewport/ViewCamera.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

#include <cmath>
#include <cstring>

namespace host_serve {

namespace {

// The geometry a mesh shows, held so that it is not changed in place (the host overwrites
// or patches only geometry that nothing else holds); null when it cannot be had.
std::shared_ptr<const void> shownGeometry(const MObject& shape) {
    // Without an outMesh plug the source is null, and a null source never matches, so such a mesh
    // is read again on every update.
    MStatus found;
    const MPlug outMesh = MFnDependencyNode(shape).findPlug("outMesh", false, &found);
    if (!found)
        return nullptr;
    // Equal pointers across two snapshots are what let the sync reuse the last positions and
    // triangles.
    const MObject data = outMesh.asMObject();
    const host_detail::MeshDataImpl* mesh = host_detail::meshDataOf(data);
    return mesh != nullptr ? mesh->shared() : nullptr;
}

bool takeMesh(const MObject& shape, ViewObject& object, std::string& path) {
    MDagPath dagPath;
    // Meshes with no DAG path, or that isDrawable rejects, yield no object, so meshPaths lists
    // only the meshes that are drawn.
    if (!MDagPath::getAPathTo(shape, dagPath) || !host_detail::isDrawable(dagPath))
        return false;
    MStatus status;
    const MFnMesh mesh(dagPath, &status);
    if (!status)
        return false;
    path = dagPath.fullPathName().asChar();
    // The key is how the sync finds this mesh's previous object; the prefixes keep meshes and
    // shapes apart even when their paths are equal.
    object.key = "mesh:" + path;
    object.fromMesh = true;
    object.meshPath = dagPath;
    object.meshSource = shownGeometry(shape);
    // vertexCount is recorded here so the JSON's vertex count is right even when the positions are
    // never read.
    object.vertexCount = static_cast<std::size_t>(mesh.numVertices());
    // A mesh gets exactly one item, which readMesh and the sync reach through items.front().
    ItemIndices triangles;
    triangles.name = "triangles";
    triangles.present = true;
    object.items.push_back(std::move(triangles));
    // Element (r, c) lands at 4r + c, so the translation in row 3 fills indices 12 to 14.
    const MMatrix world = dagPath.inclusiveMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            object.worldMatrix[4 * r + c] = world(r, c);
    return true;
}

// Three values per vertex of a position stream (other dimensions keep their first three).
std::vector<float> streamPositions(const host_viewport::StreamRecord& stream) {
    std::vector<float> out;
    // An absent stream, a stream without bytes or a nonpositive dimension gives an empty array
    // rather than zero-filled vertices.
    if (!stream.present || stream.data.bytes() == nullptr || stream.dimension <= 0)
        return out;
    const std::size_t dimension = static_cast<std::size_t>(stream.dimension);
    // The array is zero-filled first: dimension 2 with values (1, 2) gives (1, 2, 0), and
    // dimension 4 drops its fourth value.
    out.assign(std::size_t{stream.data.count} * 3, 0.0F);
    for (std::size_t v = 0; v < stream.data.count; ++v)
        for (std::size_t k = 0; k < 3 && k < dimension; ++k)
            out[3 * v + k] = static_cast<float>(
                host_viewport::valueAt(stream.data.bytes(), stream.type, v * dimension + k));
    return out;
}

// RGBA8 per vertex; a missing alpha is opaque.
std::vector<std::uint8_t> streamColors(const host_viewport::StreamRecord& stream) {
    std::vector<std::uint8_t> out;
    if (!stream.present || stream.data.bytes() == nullptr || stream.dimension <= 0)
        return out;
    const std::size_t dimension = static_cast<std::size_t>(stream.dimension);
    // Prefilled with 255 so a three-channel stream stays opaque; for example, floats (1, 0.5, 0)
    // become 255, 128, 0, 255.
    out.assign(std::size_t{stream.data.count} * 4, 255);
    if (stream.type == MHWRender::MGeometry::kFloat && dimension == 4) {
        // The colour stream the view asks for: one flat loop (a drag on a large mesh reads
        // all of it).
        const std::size_t values = std::size_t{stream.data.count} * 4;
        const unsigned char* bytes = stream.data.bytes();
        for (std::size_t i = 0; i < values; ++i) {
            float channel;
            // memcpy reads each float without assuming that the byte block is float-aligned.
            std::memcpy(&channel, bytes + i * sizeof(float), sizeof(float));
            out[i] = colorByte(channel);
        }
        return out;
    }
    for (std::size_t v = 0; v < stream.data.count; ++v)
        for (std::size_t k = 0; k < 4 && k < dimension; ++k)
            out[4 * v + k] = colorByte(
                host_viewport::valueAt(stream.data.bytes(), stream.type, v * dimension + k));
    return out;
}

// Moves the position, colour and index buffers out of the record and resets them there, so the
// snapshot's redraw keeps its shapes without streams and indices, and the objects hold the
// buffers.
ViewObject takeShape(host_viewport::ShapeRecord& shape) {
    ViewObject object;
    object.key = "shape:" + shape.path;
    object.fromStreams = true;
    object.positionStream = std::move(shape.position);
    object.colorStream = std::move(shape.color);
    object.hasColors = object.colorStream.present;
    // The count comes from the stream itself rather than from a read, so it is known before
    // readPositions runs; with no position stream it is 0.
    object.vertexCount = object.positionStream.present ? object.positionStream.data.count : 0;
    for (host_viewport::RenderItemRecord& item : shape.items) {
        ItemIndices indices;
        indices.name = item.name;
        indices.present = item.hasIndices;
        // Every item is marked fromBuffer even without indices; present being false is what makes
        // the sync skip the item.
        indices.fromBuffer = true;
        indices.buffer = std::move(item.indices);
        object.items.push_back(std::move(indices));
        item.hasIndices = false;
        item.indices = host_viewport::BufferData();
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            object.worldMatrix[4 * r + c] = shape.worldMatrix[r][c];
    shape.position = host_viewport::StreamRecord();
    shape.color = host_viewport::StreamRecord();
    return object;
}

void copy(const MVector& v, double out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

ViewCameraState takeCamera() {
    ViewCameraState state;
    host_viewport::CameraFrame frame;
    // If no camera frame can be read, the eye and axes keep the struct's defaults, while fov,
    // clipping and size still come from the view settings.
    if (host_viewport::readCameraFrame(frame)) {
        copy(MVector(frame.eye), state.eye);
        copy(frame.s, state.right);
        copy(frame.u, state.up);
        copy(frame.f, state.forward);
        copy(MVector(frame.center()), state.center);
    }
    const host_viewport::ViewSettings& settings = host_viewport::viewSettings();
    state.fov = settings.fovDegrees;
    state.nearClip = settings.nearClip;
    state.farClip = settings.farClip;
    state.width = settings.width;
    state.height = settings.height;
    return state;
}

} // namespace

// Requires the single triangles item that takeMesh adds. Both arrays are cleared first, so a
// failed status, getPoints or getTriangles leaves them empty rather than stale.
void readMesh(ViewObject& object) {
    if (!object.fromMesh)
        return;
    object.positions.clear();
    object.items.front().indices.clear();
    MStatus status;
    const MFnMesh mesh(object.meshPath, &status);
    MPointArray points;
    MIntArray counts;
    MIntArray vertices;
    // Points are taken in object space because the world matrix is sent separately; getTriangles
    // gives three vertex indices per triangle, so a quad becomes six indices.
    if (!status || !mesh.getPoints(points, MSpace::kObject) || !mesh.getTriangles(counts, vertices))
        return;
    object.positions.resize(std::size_t{points.length()} * 3);
    for (unsigned int i = 0; i < points.length(); ++i) {
        object.positions[3 * i] = static_cast<float>(points[i].x);
        object.positions[3 * i + 1] = static_cast<float>(points[i].y);
        object.positions[3 * i + 2] = static_cast<float>(points[i].z);
    }
    std::vector<std::uint32_t>& triangles = object.items.front().indices;
    triangles.resize(vertices.length());
    for (unsigned int i = 0; i < vertices.length(); ++i)
        triangles[i] = static_cast<std::uint32_t>(vertices[i]);
}

void readPositions(ViewObject& object) {
    if (object.fromStreams)
        object.positions = streamPositions(object.positionStream);
}

void readColors(ViewObject& object) {
    if (object.fromStreams)
        object.colors = streamColors(object.colorStream);
}

// Copies count 32-bit indices straight from the block; a buffer without bytes leaves the list
// empty.
void readIndices(ItemIndices& item) {
    if (!item.fromBuffer)
        return;
    item.indices.clear();
    const unsigned char* bytes = item.buffer.bytes();
    if (bytes == nullptr)
        return;
    item.indices.resize(item.buffer.count);
    std::memcpy(item.indices.data(), bytes, std::size_t{item.buffer.count} * sizeof(std::uint32_t));
}

bool sameBuffer(const host_viewport::BufferData& a, const host_viewport::BufferData& b) {
    // A null block never matches, so an unheld buffer is always read and compared again; the same
    // block with a different count also counts as changed.
    return a.block != nullptr && a.block == b.block && a.count == b.count;
}

// The negated test sends NaN and anything at or below 0 to 0; in-range values round to nearest, so
// 0.2 gives floor(51.5) = 51.
std::uint8_t colorByte(double channel) {
    if (!(channel > 0.0))
        return 0;
    if (channel >= 1.0)
        return 255;
    return static_cast<std::uint8_t>(std::floor(channel * 255.0 + 0.5));
}

ViewSnapshot takeViewSnapshot() {
    ViewSnapshot snapshot;
    snapshot.camera = takeCamera();
    // Meshes come first, in scene order, with their paths pushed in step, so meshPaths[i]
    // describes objects[i].
    for (const auto& node : host_detail::Scene::instance().nodes()) {
        if (node->apiType() != MFn::kMesh)
            continue;
        ViewObject object;
        std::string path;
        if (takeMesh(node->handle(), object, path)) {
            snapshot.meshPaths.push_back(path);
            snapshot.objects.push_back(std::move(object));
        }
    }
    // snapshot.redraw is the snapshot's own record, so takeShape can strip its streams without
    // touching the viewport's.
    snapshot.redraw = host_viewport::Viewport::instance().lastRedraw();
    for (host_viewport::ShapeRecord& shape : snapshot.redraw.shapes)
        snapshot.objects.push_back(takeShape(shape));
    return snapshot;
}

} // namespace host_serve
