#pragma once

// The host side of a shape's geometry: its vertex buffers (one per semantic), the index
// buffers its render items are drawn with, its render item list, and the fill (one
// populateGeometry call) that may replace buffers.

#include "BufferPool.h"
#include "ShaderState.h"

#include <maya/MHWGeometry.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host_viewport {

// Bounds on what one buffer may hold: far beyond any mesh the view draws, and refused before
// anything is allocated (at most 1 GiB for a four-value double stream).
constexpr unsigned int kMaxBufferVertices = 1U << 25;
constexpr unsigned int kMaxBufferIndices = 1U << 28;

// Bytes of one value of the type; 0 for types a buffer cannot hold.
std::size_t dataTypeBytes(MHWRender::MGeometry::DataType type);

// Committed data of a buffer: null block for a buffer without data.
struct BufferData {
    std::shared_ptr<const BufferBlock> block;
    unsigned int count = 0; // vertices or indices
    const unsigned char* bytes() const { return block != nullptr ? block->bytes.get() : nullptr; }
};

struct VertexBufferState {
    MHWRender::MVertexBufferDescriptor descriptor;
    std::size_t stride = 0; // bytes per vertex
    BufferPool* pool = nullptr;
    BufferData data;
    std::shared_ptr<BufferBlock> acquired;
    unsigned int acquiredCount = 0;
    std::unique_ptr<MHWRender::MVertexBuffer> api;
};

struct IndexBufferState : std::enable_shared_from_this<IndexBufferState> {
    BufferPool* pool = nullptr;
    BufferData data;
    std::shared_ptr<BufferBlock> acquired;
    unsigned int acquiredCount = 0;
    std::unique_ptr<MHWRender::MIndexBuffer> api;
};

struct RenderItemState {
    std::string name;
    MHWRender::MRenderItem::RenderItemType type = MHWRender::MRenderItem::MaterialSceneItem;
    MHWRender::MGeometry::Primitive primitive = MHWRender::MGeometry::kInvalidPrimitive;
    MHWRender::MGeometry::DrawMode drawMode = MHWRender::MGeometry::kAll;
    bool enabled = true;
    unsigned int depthPriority = MHWRender::MRenderItem::sDormantFilledDepthPriority;
    std::unique_ptr<ShaderState> shader;
    // Items are associated with their index buffers through the const list a fill gets.
    std::shared_ptr<IndexBufferState> indices;
    bool inList = false;
};

struct RenderItemListState {
    RenderItemListState() = default;
    RenderItemListState(const RenderItemListState&) = delete;
    RenderItemListState& operator=(const RenderItemListState&) = delete;
    ~RenderItemListState();
    std::vector<MHWRender::MRenderItem*> items;
    // Items appended since the count was last reset (a redraw resets it before
    // updateRenderItems).
    int appended = 0;
};

struct GeometryState {
    BufferPool pool;
    // The shape's vertex buffers, at most one per semantic, in the order the semantics first
    // appeared.
    std::vector<std::unique_ptr<VertexBufferState>> vertexBuffers;
    // Made by the running fill; they replace the buffers of their semantic when it ends.
    std::vector<std::unique_ptr<VertexBufferState>> madeVertexBuffers;
    // Made by the running fill; those no item was associated with go when it ends.
    std::vector<std::shared_ptr<IndexBufferState>> madeIndexBuffers;

    const VertexBufferState* find(MHWRender::MGeometry::Semantic semantic) const;
};

// How the host reaches the private parts of the geometry classes.
struct GeometryAccess {
    // The requirements every fill gets: kPosition (float, 3) and kColor (float, 4).
    static const MHWRender::MGeometryRequirements& hostRequirements();
    // One fill: fill is called with the geometry object, then made buffers take their
    // places.
    static void fill(GeometryState& state, const std::function<void(MHWRender::MGeometry&)>& fill);
    static std::unique_ptr<MHWRender::MRenderItemList> makeList(RenderItemListState& state);
    static const RenderItemState& state(const MHWRender::MRenderItem& item) { return *item.state; }
    static RenderItemState& editable(MHWRender::MRenderItem& item) { return *item.state; }
    static IndexBufferState& state(const MHWRender::MIndexBuffer& buffer) { return buffer.state; }
    static void destroy(MHWRender::MRenderItem* item) { delete item; }
    static MHWRender::MVertexBuffer* makeApi(VertexBufferState& state) {
        return new MHWRender::MVertexBuffer(state);
    }
    static MHWRender::MIndexBuffer* makeApi(IndexBufferState& state) {
        return new MHWRender::MIndexBuffer(state);
    }
};

} // namespace host_viewport
