#pragma once

// Geometry that a geometry override hands to the view: vertex buffers per stream, index
// buffers per render item, and the render items with their draw state.

#include <maya/MStatus.h>
#include <maya/MString.h>

namespace host_viewport {
struct VertexBufferState;
struct IndexBufferState;
struct RenderItemState;
struct RenderItemListState;
struct GeometryState;
struct GeometryAccess;
} // namespace host_viewport

namespace MHWRender {

class MShaderInstance;
class MIndexBuffer;

class MGeometry {
public:
    enum Primitive {
        kInvalidPrimitive = 0,
        kPoints,
        kLines,
        kLineStrip,
        kTriangles,
        kTriangleStrip,
    };
    enum DataType {
        kInvalidType = 0,
        kFloat,
        kDouble,
        kChar,
        kUnsignedChar,
        kInt16,
        kUnsignedInt16,
        kInt32,
        kUnsignedInt32,
    };
    enum Semantic {
        kInvalidSemantic = 0,
        kPosition,
        kNormal,
        kTexture,
        kColor,
        kTangent,
        kBitangent,
        kTangentWithSign,
    };
    enum DrawMode {
        kWireframe = 1 << 0,
        kShaded = 1 << 1,
        kTextured = 1 << 2,
        kBoundingBox = 1 << 3,
        kAll = kWireframe | kShaded | kTextured | kBoundingBox,
    };

    // A buffer for the descriptor's stream, replacing any earlier one of the same semantic at
    // the end of the populate call that creates it; null when the descriptor's data type or
    // dimension cannot be held. The host owns it.
    class MVertexBuffer* createVertexBuffer(const class MVertexBufferDescriptor& descriptor);
    // An index buffer for a render item (associate it with MRenderItem::associateWithIndexBuffer);
    // this host holds kUnsignedInt32 only (null otherwise). The host owns it.
    MIndexBuffer* createIndexBuffer(DataType type);

    MGeometry(const MGeometry&) = delete;
    MGeometry& operator=(const MGeometry&) = delete;

private:
    friend struct host_viewport::GeometryAccess;
    explicit MGeometry(host_viewport::GeometryState& state) : state(state) {}
    host_viewport::GeometryState& state;
};

// What one vertex stream holds: a name, a semantic, the type of its values and how many per
// vertex.
class MVertexBufferDescriptor {
public:
    MVertexBufferDescriptor() = default;
    MVertexBufferDescriptor(const MString& name, MGeometry::Semantic semantic,
                            MGeometry::DataType dataType, int dimension);

    MString name() const { return bufferName; }
    MGeometry::Semantic semantic() const { return bufferSemantic; }
    MGeometry::DataType dataType() const { return bufferType; }
    int dimension() const { return bufferDimension; }

private:
    MString bufferName;
    MGeometry::Semantic bufferSemantic = MGeometry::kInvalidSemantic;
    MGeometry::DataType bufferType = MGeometry::kInvalidType;
    int bufferDimension = 0;
};

class MVertexBufferDescriptorList {
public:
    int length() const { return count; }
    // False for an index outside the list.
    bool getDescriptor(int index, MVertexBufferDescriptor& descriptor) const;
    bool append(const MVertexBufferDescriptor& descriptor);

private:
    static constexpr int kCapacity = 8;
    MVertexBufferDescriptor items[kCapacity];
    int count = 0;
};

// The streams the view asks a populate call for. This host asks for exactly two: kPosition
// (float, dimension 3) and kColor (float, dimension 4), in that order.
class MGeometryRequirements {
public:
    const MVertexBufferDescriptorList& vertexRequirements() const { return vertices; }

    MGeometryRequirements(const MGeometryRequirements&) = delete;
    MGeometryRequirements& operator=(const MGeometryRequirements&) = delete;

private:
    friend struct host_viewport::GeometryAccess;
    MGeometryRequirements() = default;
    MVertexBufferDescriptorList vertices;
};

class MVertexBuffer {
public:
    const MVertexBufferDescriptor& descriptor() const;
    unsigned int vertexCount() const;

    // Room for size vertices of the descriptor's type and dimension, to fill and then commit.
    // Null for a size the host cannot hold. The memory is the host's and is reused between
    // redraws.
    void* acquire(unsigned int size, bool writeOnly = true);
    // Makes the acquired values the buffer's content.
    void commit(void* buffer);

    MVertexBuffer(const MVertexBuffer&) = delete;
    MVertexBuffer& operator=(const MVertexBuffer&) = delete;

private:
    friend struct host_viewport::GeometryAccess;
    explicit MVertexBuffer(host_viewport::VertexBufferState& state) : state(state) {}
    host_viewport::VertexBufferState& state;
};

class MIndexBuffer {
public:
    MGeometry::DataType dataType() const;
    unsigned int size() const;

    // Room for size indices, to fill and then commit; null for a size the host cannot hold.
    void* acquire(unsigned int size, bool writeOnly = true);
    void commit(void* buffer);

    MIndexBuffer(const MIndexBuffer&) = delete;
    MIndexBuffer& operator=(const MIndexBuffer&) = delete;

private:
    friend struct host_viewport::GeometryAccess;
    explicit MIndexBuffer(host_viewport::IndexBufferState& state) : state(state) {}
    host_viewport::IndexBufferState& state;
};

// One thing the view draws of a shape: a primitive type over the shape's vertex streams, its
// indices, shader and draw state. Kept by name in the shape's render item list.
class MRenderItem {
public:
    enum RenderItemType { MaterialSceneItem = 0, NonMaterialSceneItem = 1 };

    static constexpr unsigned int sDormantFilledDepthPriority = 0;
    static constexpr unsigned int sDormantWireDepthPriority = 1;
    static constexpr unsigned int sHiliteWireDepthPriority = 2;
    static constexpr unsigned int sActiveWireDepthPriority = 3;
    static constexpr unsigned int sActiveLineDepthPriority = 4;
    static constexpr unsigned int sDormantPointDepthPriority = 5;
    static constexpr unsigned int sActivePointDepthPriority = 6;
    static constexpr unsigned int sSelectionDepthPriority = 7;

    // A new item, owned by the caller until it is appended to a render item list (which then
    // owns it). Enabled, draw mode kAll, depth priority sDormantFilledDepthPriority, no shader.
    static MRenderItem* Create(const MString& name, RenderItemType type,
                               MGeometry::Primitive primitive);
    // Deletes an item that was never appended to a list.
    static void Destroy(MRenderItem*& item);

    MString name() const;
    RenderItemType type() const;
    MGeometry::Primitive primitive() const;

    void setDrawMode(MGeometry::DrawMode mode);
    MGeometry::DrawMode drawMode() const;
    void enable(bool on);
    bool isEnabled() const;
    void setDepthPriority(unsigned int priority);
    unsigned int depthPriority() const;

    // The item keeps its own copy of the shader's state; the caller may release the shader.
    MStatus setShader(const MShaderInstance* shader, const MString* customStreamName = nullptr);
    // The index buffer the item is drawn with, from the populate call that created it.
    bool associateWithIndexBuffer(const MIndexBuffer* buffer) const;

    MRenderItem(const MRenderItem&) = delete;
    MRenderItem& operator=(const MRenderItem&) = delete;

private:
    friend struct host_viewport::GeometryAccess;
    explicit MRenderItem(host_viewport::RenderItemState* state) : state(state) {}
    ~MRenderItem();
    host_viewport::RenderItemState* state;
};

class MRenderItemList {
public:
    int length() const;
    // The position of the item with that name, or -1.
    int indexOf(const MString& name) const;
    // Null outside the list.
    const MRenderItem* itemAt(int index) const;
    MRenderItem* itemAt(int index);
    // Takes the item over; false (and the caller keeps it) for a null item or a name already in
    // the list.
    bool append(MRenderItem* item);

    MRenderItemList(const MRenderItemList&) = delete;
    MRenderItemList& operator=(const MRenderItemList&) = delete;

private:
    friend struct host_viewport::GeometryAccess;
    explicit MRenderItemList(host_viewport::RenderItemListState& state) : state(state) {}
    host_viewport::RenderItemListState& state;
};

} // namespace MHWRender
