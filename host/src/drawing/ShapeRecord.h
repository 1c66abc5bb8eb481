#pragma once

// What a redraw records of one shape drawn through its geometry override: its path, type and
// display status, its render items as they were after the redraw, and its position and colour
// streams. Buffers are shared with the shape's geometry, not copied: the geometry hands a
// block holding recorded data to no later fill.

#include "GeometryState.h"
#include "ShaderState.h"

#include <maya/MHWGeometry.h>
#include <maya/MHWGeometryUtilities.h>

#include <string>
#include <vector>

namespace host_viewport {

struct StreamRecord {
    bool present = false; // false: never made, or committed without data
    MHWRender::MGeometry::DataType type = MHWRender::MGeometry::kFloat;
    int dimension = 0;
    BufferData data;
};

struct RenderItemRecord {
    std::string name;
    MHWRender::MRenderItem::RenderItemType type = MHWRender::MRenderItem::MaterialSceneItem;
    MHWRender::MGeometry::Primitive primitive = MHWRender::MGeometry::kInvalidPrimitive;
    bool enabled = true;
    int drawMode = MHWRender::MGeometry::kAll;
    unsigned int depthPriority = 0;
    bool hasShader = false;
    ShaderState shader;
    bool hasIndices = false; // an index buffer is associated (its data may be empty)
    BufferData indices;
};

struct ShapeRecord {
    std::string path;     // full DAG path
    std::string typeName; // node type
    MHWRender::MGeometryUtilities::DisplayStatus displayStatus =
        MHWRender::MGeometryUtilities::kDormant;
    std::vector<RenderItemRecord> items;
    StreamRecord position;
    StreamRecord color;
    // The shape's world matrix (row vectors: p' = p * M) at the redraw.
    double worldMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// Value i of a stream or index data of the given type, as a double.
double valueAt(const unsigned char* bytes, MHWRender::MGeometry::DataType type, std::size_t i);

} // namespace host_viewport
