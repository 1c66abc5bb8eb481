#pragma once

// What the page draws, taken from the last redraw and the scene: the drawable meshes that
// have no geometry override (positions and triangles, drawn flat), then the shapes
// the redraw drew through their overrides (object-space positions, RGBA8 colours, the index
// buffers of their render items), each with its world matrix. Taken on the session thread.

#include "viewport/Viewport.h"

#include <maya/MDagPath.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host_serve {

// A shape's arrays are read from its geometry's buffers only when needed: a buffer block
// that is still held is never filled again, so an array whose block is the one of the last
// update has not changed, and a large mesh's unchanged positions and triangles cost nothing.
// Arrays with fromBuffers false are given as they are (meshes, tests).
struct ItemIndices {
    std::string name;
    bool present = false; // an index buffer is associated
    std::vector<std::uint32_t> indices;
    bool fromBuffer = false;
    host_viewport::BufferData buffer;
};

struct ViewObject {
    std::string key;              // "mesh:PATH" or "shape:PATH"
    std::vector<float> positions; // x, y, z per vertex
    bool hasColors = false;
    std::vector<std::uint8_t> colors;   // r, g, b, a per vertex: round(255 * clamp(c, 0, 1))
    std::vector<ItemIndices> items;     // a mesh has one: its triangles
    std::array<double, 16> worldMatrix; // row vectors (p' = p * M), row by row
    std::size_t vertexCount = 0;
    // A mesh without an override: positions (object space) and triangles are read through its
    // path, unless it shows the same held geometry as at the last update.
    bool fromMesh = false;
    MDagPath meshPath;
    std::shared_ptr<const void> meshSource;
    bool fromStreams = false;
    host_viewport::StreamRecord positionStream;
    host_viewport::StreamRecord colorStream;
};

// Fills the arrays from the buffers or the mesh (nothing for arrays given as they are).
void readMesh(ViewObject& object);
void readPositions(ViewObject& object);
void readColors(ViewObject& object);
void readIndices(ItemIndices& item);
// True when both arrays come from the same held block (so hold the same values).
bool sameBuffer(const host_viewport::BufferData& a, const host_viewport::BufferData& b);

// The camera of the redraw: eye, its axes (screen right, screen up, viewing direction), the
// centre it looks at, the vertical angle of view in degrees, the clipping distances and the
// view's size.
struct ViewCameraState {
    double eye[3] = {0, 0, 0};
    double right[3] = {1, 0, 0};
    double up[3] = {0, 1, 0};
    double forward[3] = {0, 0, -1};
    double center[3] = {0, 0, -1};
    double fov = 45.0;
    double nearClip = 0.1;
    double farClip = 10000.0;
    int width = 640;
    int height = 480;
};

struct ViewSnapshot {
    ViewCameraState camera;
    // The last redraw with its shapes' streams and indices left out (they are in objects).
    host_viewport::RedrawRecord redraw;
    std::vector<std::string> meshPaths; // the first objects
    std::vector<ViewObject> objects;    // meshes, then the redraw's shapes in its order
};

ViewSnapshot takeViewSnapshot();

// A colour channel as the page gets it.
std::uint8_t colorByte(double channel);

} // namespace host_serve
