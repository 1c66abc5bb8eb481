// The geometry classes a geometry override fills: vertex buffers per stream, index buffers per
// render item, render items and their list. Their memory is the host's (GeometryState.h).

#include <maya/MHWGeometry.h>

#include "GeometryState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host_viewport {

// Gives the byte size of one value. createVertexBuffer multiplies it by the dimension to get the
// stride, so kDouble with dimension 4 gives 32 bytes per vertex, and it refuses any type that
// answers 0.
std::size_t dataTypeBytes(MHWRender::MGeometry::DataType type) {
    using MHWRender::MGeometry;
    switch (type) {
    case MGeometry::kFloat:
    case MGeometry::kInt32:
    case MGeometry::kUnsignedInt32:
        return 4;
    case MGeometry::kDouble:
        return 8;
    case MGeometry::kChar:
    case MGeometry::kUnsignedChar:
        return 1;
    case MGeometry::kInt16:
    case MGeometry::kUnsignedInt16:
        return 2;
    default:
        return 0;
    }
}

// The list owns each item appended to it, so deleting the list state deletes those items; this is
// why Destroy refuses an item that is in a list.
RenderItemListState::~RenderItemListState() {
    for (MHWRender::MRenderItem* item : items)
        GeometryAccess::destroy(item);
}

const VertexBufferState* GeometryState::find(MHWRender::MGeometry::Semantic semantic) const {
    for (const auto& buffer : vertexBuffers) {
        if (buffer->descriptor.semantic() == semantic)
            return buffer.get();
    }
    return nullptr;
}

namespace {

// Room for count values of stride bytes from the pool, keeping the earlier content when asked.
template <typename Buffer>
void* acquireFrom(Buffer& buffer, unsigned int count, std::size_t stride, bool keepContent) {
    // Without a pool nothing can be taken, so the acquire answers null.
    if (buffer.pool == nullptr)
        return nullptr;
    // count is widened to size_t before the multiply, so the byte size cannot wrap: 2^25 vertices
    // at a stride of 32 give 1 GiB.
    std::shared_ptr<BufferBlock> block = buffer.pool->take(std::size_t{count} * stride);
    if (block == nullptr)
        return nullptr;
    // Only the overlap is copied: acquiring 10 over 4 committed vertices copies 4, and acquiring 4
    // over 10 also copies 4. The rest of the new block is not written here.
    if (keepContent && buffer.data.block != nullptr)
        std::memcpy(block->bytes.get(), buffer.data.bytes(),
                    std::size_t{std::min(count, buffer.data.count)} * stride);
    // The block stays pending until commit and the committed data is untouched until then; a
    // second acquire replaces the pending block.
    buffer.acquired = std::move(block);
    buffer.acquiredCount = count;
    return buffer.acquired->bytes.get();
}

// Null commits "no data"; any other pointer must be the one acquire gave.
template <typename Buffer>
void commitTo(Buffer& buffer, const void* pointer) {
    // Committing null drops both the pending and the committed data, so the count then reads 0.
    if (pointer == nullptr) {
        buffer.acquired.reset();
        buffer.data = BufferData();
        return;
    }
    // A pointer other than the latest acquired one is ignored and the committed data stays as it
    // was.
    if (buffer.acquired == nullptr || pointer != buffer.acquired->bytes.get())
        return;
    // The pending block becomes the committed data, and this buffer's reference to the old
    // committed block is dropped.
    buffer.data.block = std::move(buffer.acquired);
    buffer.data.count = buffer.acquiredCount;
    buffer.acquiredCount = 0;
}

} // namespace

const MHWRender::MGeometryRequirements& GeometryAccess::hostRequirements() {
    // Built once on first use and never freed, so the returned reference stays valid for the whole
    // run.
    static const MHWRender::MGeometryRequirements* requirements = [] {
        auto* made = new MHWRender::MGeometryRequirements;
        made->vertices.append(MHWRender::MVertexBufferDescriptor(
            "position", MHWRender::MGeometry::kPosition, MHWRender::MGeometry::kFloat, 3));
        made->vertices.append(MHWRender::MVertexBufferDescriptor(
            "color", MHWRender::MGeometry::kColor, MHWRender::MGeometry::kFloat, 4));
        return made;
    }();
    return *requirements;
}

void GeometryAccess::fill(GeometryState& state,
                          const std::function<void(MHWRender::MGeometry&)>& fill) {
    {
        // The geometry object lives only for the callback; the inner scope ends it before the made
        // buffers are moved into place.
        MHWRender::MGeometry geometry(state);
        fill(geometry);
    }
    // A made vertex buffer replaces the committed buffer of its semantic, together with that
    // buffer's MVertexBuffer, even when nothing was committed to the new one. Otherwise it is
    // appended, so the order stays that of first appearance. Acquired blocks that were never
    // committed are dropped.
    for (auto& made : state.madeVertexBuffers) {
        made->acquired.reset();
        auto same =
            std::find_if(state.vertexBuffers.begin(), state.vertexBuffers.end(),
                         [&made](const std::unique_ptr<VertexBufferState>& buffer) {
                             return buffer->descriptor.semantic() == made->descriptor.semantic();
                         });
        if (same != state.vertexBuffers.end())
            *same = std::move(made);
        else
            state.vertexBuffers.push_back(std::move(made));
    }
    state.madeVertexBuffers.clear();
    // After this clear, a made index buffer is kept only by the render items associated with it;
    // the others are freed with their MIndexBuffer.
    for (auto& made : state.madeIndexBuffers)
        made->acquired.reset();
    state.madeIndexBuffers.clear();
    state.pool.endFill();
}

std::unique_ptr<MHWRender::MRenderItemList> GeometryAccess::makeList(RenderItemListState& state) {
    return std::unique_ptr<MHWRender::MRenderItemList>(new MHWRender::MRenderItemList(state));
}

} // namespace host_viewport

namespace MHWRender {

using host_viewport::GeometryAccess;

// Returns null for types of unknown size, dimensions outside 1 to 4 and kInvalidSemantic. The
// stride is the value size times the dimension, so kFloat with 3 gives 12 bytes. The buffer
// belongs to the running fill until the fill ends.
MVertexBuffer* MGeometry::createVertexBuffer(const MVertexBufferDescriptor& descriptor) {
    const std::size_t bytes = host_viewport::dataTypeBytes(descriptor.dataType());
    if (bytes == 0 || descriptor.dimension() < 1 || descriptor.dimension() > 4 ||
        descriptor.semantic() == kInvalidSemantic)
        return nullptr;
    auto buffer = std::make_unique<host_viewport::VertexBufferState>();
    buffer->descriptor = descriptor;
    buffer->stride = bytes * static_cast<std::size_t>(descriptor.dimension());
    buffer->pool = &state.pool;
    buffer->api.reset(GeometryAccess::makeApi(*buffer));
    state.madeVertexBuffers.push_back(std::move(buffer));
    return state.madeVertexBuffers.back()->api.get();
}

MIndexBuffer* MGeometry::createIndexBuffer(DataType type) {
    // Only 32-bit unsigned indices are supported; any other type gets null.
    if (type != kUnsignedInt32)
        return nullptr;
    auto buffer = std::make_shared<host_viewport::IndexBufferState>();
    buffer->pool = &state.pool;
    buffer->api.reset(GeometryAccess::makeApi(*buffer));
    // The shared owner kept here is what lets associateWithIndexBuffer call shared_from_this on
    // this state.
    state.madeIndexBuffers.push_back(buffer);
    return buffer->api.get();
}

MVertexBufferDescriptor::MVertexBufferDescriptor(const MString& name, MGeometry::Semantic semantic,
                                                 MGeometry::DataType dataType, int dimension)
    : bufferName(name), bufferSemantic(semantic), bufferType(dataType), bufferDimension(dimension) {
}

bool MVertexBufferDescriptorList::getDescriptor(int index,
                                                MVertexBufferDescriptor& descriptor) const {
    if (index < 0 || index >= count)
        return false;
    descriptor = items[index];
    return true;
}

bool MVertexBufferDescriptorList::append(const MVertexBufferDescriptor& descriptor) {
    // A full list answers false instead of overwriting a descriptor.
    if (count >= kCapacity)
        return false;
    items[count++] = descriptor;
    return true;
}

const MVertexBufferDescriptor& MVertexBuffer::descriptor() const {
    return state.descriptor;
}

unsigned int MVertexBuffer::vertexCount() const {
    return state.data.count;
}

void* MVertexBuffer::acquire(unsigned int size, bool writeOnly) {
    // The size is checked before anything is taken from the pool; writeOnly false keeps the
    // committed vertices that fit.
    if (size > host_viewport::kMaxBufferVertices)
        return nullptr;
    return host_viewport::acquireFrom(state, size, state.stride, !writeOnly);
}

void MVertexBuffer::commit(void* buffer) {
    host_viewport::commitTo(state, buffer);
}

MGeometry::DataType MIndexBuffer::dataType() const {
    return MGeometry::kUnsignedInt32;
}

unsigned int MIndexBuffer::size() const {
    return state.data.count;
}

void* MIndexBuffer::acquire(unsigned int size, bool writeOnly) {
    // Indices are always 4 bytes wide, matching the only type createIndexBuffer accepts.
    if (size > host_viewport::kMaxBufferIndices)
        return nullptr;
    return host_viewport::acquireFrom(state, size, sizeof(std::uint32_t), !writeOnly);
}

void MIndexBuffer::commit(void* buffer) {
    host_viewport::commitTo(state, buffer);
}

MRenderItem* MRenderItem::Create(const MString& name, RenderItemType type,
                                 MGeometry::Primitive primitive) {
    // The item owns this state through a raw pointer that its destructor deletes.
    auto* state = new host_viewport::RenderItemState;
    state->name = name.str();
    state->type = type;
    state->primitive = primitive;
    return new MRenderItem(state);
}

void MRenderItem::Destroy(MRenderItem*& item) {
    // An item in a list is owned by that list, so it is not deleted and the caller's pointer is
    // left set. The pointer is nulled only after the item is deleted.
    if (item == nullptr || item->state->inList)
        return;
    delete item;
    item = nullptr;
}

MRenderItem::~MRenderItem() {
    delete state;
}

MString MRenderItem::name() const {
    return MString(state->name);
}

MRenderItem::RenderItemType MRenderItem::type() const {
    return state->type;
}

MGeometry::Primitive MRenderItem::primitive() const {
    return state->primitive;
}

void MRenderItem::setDrawMode(MGeometry::DrawMode mode) {
    state->drawMode = mode;
}

MGeometry::DrawMode MRenderItem::drawMode() const {
    return state->drawMode;
}

void MRenderItem::enable(bool on) {
    state->enabled = on;
}

bool MRenderItem::isEnabled() const {
    return state->enabled;
}

void MRenderItem::setDepthPriority(unsigned int priority) {
    state->depthPriority = priority;
}

unsigned int MRenderItem::depthPriority() const {
    return state->depthPriority;
}

MStatus MRenderItem::setShader(const MShaderInstance* shader, const MString*) {
    if (shader == nullptr)
        return MStatus(MS::kInvalidParameter, "no shader");
    // The shader's state is copied, so later parameter changes to that instance, or its release,
    // do not reach the item.
    state->shader =
        std::make_unique<host_viewport::ShaderState>(host_viewport::ShaderAccess::state(*shader));
    return MS::kSuccess;
}

bool MRenderItem::associateWithIndexBuffer(const MIndexBuffer* buffer) const {
    if (buffer == nullptr)
        return false;
    // shared_from_this needs the buffer state to be held by a shared_ptr, which createIndexBuffer
    // provides. The item then keeps the buffer alive after the fill ends.
    state->indices = GeometryAccess::state(*buffer).shared_from_this();
    return true;
}

int MRenderItemList::length() const {
    return static_cast<int>(state.items.size());
}

int MRenderItemList::indexOf(const MString& name) const {
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        if (GeometryAccess::state(*state.items[i]).name == name.str())
            return static_cast<int>(i);
    }
    return -1;
}

const MRenderItem* MRenderItemList::itemAt(int index) const {
    if (index < 0 || index >= length())
        return nullptr;
    return state.items[static_cast<std::size_t>(index)];
}

MRenderItem* MRenderItemList::itemAt(int index) {
    if (index < 0 || index >= length())
        return nullptr;
    return state.items[static_cast<std::size_t>(index)];
}

bool MRenderItemList::append(MRenderItem* item) {
    // Refuses null items, items already in any list and names the list already has. The list takes
    // ownership only when the append succeeds.
    if (item == nullptr || GeometryAccess::state(*item).inList || indexOf(item->name()) >= 0)
        return false;
    GeometryAccess::editable(*item).inList = true;
    state.items.push_back(item);
    ++state.appended;
    return true;
}

} // namespace MHWRender
