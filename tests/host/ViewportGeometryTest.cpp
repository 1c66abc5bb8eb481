/*
 * Checks the viewport geometry layer that plugin code sees through the MHWRender types.
 * GeometryAccess::fill hands a test an MGeometry whose vertex and index buffers draw memory from
 * the GeometryState's pool, and what each buffer commits ends up in a record that find looks up by
 * semantic. Render items and render item lists are created and checked through GeometryAccess, and
 * stock shaders come from the renderer's shader manager and are inspected through ShaderAccess.
 * The tests pin down which inputs are refused, how long each memory block is held, and which
 * objects own which.
 */
#include "drawing/GeometryState.h"
#include "drawing/ShaderState.h"

#include <maya/MHWGeometry.h>
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using host_viewport::GeometryAccess;
using host_viewport::GeometryState;
using MHWRender::MGeometry;
using MHWRender::MIndexBuffer;
using MHWRender::MRenderItem;
using MHWRender::MVertexBuffer;
using MHWRender::MVertexBufferDescriptor;

// The position and colour descriptors, with float types and dimensions 3 and 4, match the two
// entries that RequirementsArePositionsThenColours expects the host to ask for.
const MVertexBufferDescriptor kPositions("position", MGeometry::kPosition, MGeometry::kFloat, 3);
const MVertexBufferDescriptor kColours("color", MGeometry::kColor, MGeometry::kFloat, 4);

// One fill that writes count positions, each vertex's x being first + its index; answers where
// they were written.
const void* fillPositions(GeometryState& state, unsigned int count, float first) {
    // Stays null if either ASSERT inside the lambda fails, because a gtest ASSERT returns only
    // from the lambda and not from fillPositions.
    const void* written = nullptr;
    GeometryAccess::fill(state, [&](MGeometry& geometry) {
        MVertexBuffer* buffer = geometry.createVertexBuffer(kPositions);
        ASSERT_NE(buffer, nullptr);
        // The true argument asks for write-only memory. The buffer holds count vertices of three
        // floats each.
        auto* out = static_cast<float*>(buffer->acquire(count, true));
        ASSERT_NE(out, nullptr);
        for (unsigned int v = 0; v < count; ++v) {
            // Only x varies. For example, count 3 and first 2 give x values 2, 3 and 4, with y and
            // z set to 0.
            out[3 * v] = first + static_cast<float>(v);
            out[3 * v + 1] = out[3 * v + 2] = 0.0F;
        }
        // Committing the pointer that acquire returned is what makes the data the buffer's
        // contents.
        buffer->commit(out);
        written = out;
    });
    return written;
}

// Reads the first float of the committed position stream with memcpy, so no aligned float pointer
// is needed. It gives -1 when there is no position record or the record holds no block.
float firstX(const GeometryState& state) {
    const host_viewport::VertexBufferState* buffer = state.find(MGeometry::kPosition);
    float x = -1.0F;
    if (buffer != nullptr && buffer->data.block != nullptr)
        std::memcpy(&x, buffer->data.bytes(), sizeof(x));
    return x;
}

// Expects exactly two requirements, positions first, and expects indices 2 and -1 to be refused
// rather than read past the list.
TEST(ViewportGeometry, RequirementsArePositionsThenColours) {
    const MHWRender::MVertexBufferDescriptorList& list =
        GeometryAccess::hostRequirements().vertexRequirements();
    ASSERT_EQ(list.length(), 2);
    MVertexBufferDescriptor d;
    ASSERT_TRUE(list.getDescriptor(0, d));
    EXPECT_EQ(d.semantic(), MGeometry::kPosition);
    EXPECT_EQ(d.dataType(), MGeometry::kFloat);
    EXPECT_EQ(d.dimension(), 3);
    ASSERT_TRUE(list.getDescriptor(1, d));
    EXPECT_EQ(d.semantic(), MGeometry::kColor);
    EXPECT_EQ(d.dimension(), 4);
    EXPECT_FALSE(list.getDescriptor(2, d));
    EXPECT_FALSE(list.getDescriptor(-1, d));
}

// Each fill uses 1000 vertices × 3 floats × 4 bytes, which is 12000 bytes. Because the committed
// block stays in use until the next commit replaces it, fills alternate between the same two pool
// blocks.
TEST(ViewportGeometry, RefillsAlternateBetweenTwoBlocksOfHostMemory) {
    GeometryState state;
    const void* first = fillPositions(state, 1000, 0.0F);
    const void* second = fillPositions(state, 1000, 1.0F);
    // The committed block is held until it is replaced: the next fill writes elsewhere.
    EXPECT_NE(first, second);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fillPositions(state, 1000, 2.0F), first);
        EXPECT_EQ(fillPositions(state, 1000, 3.0F), second);
    }
    // The last fill in the loop wrote first = 3.0, so the committed x is 3.0.
    EXPECT_EQ(firstX(state), 3.0F);
    EXPECT_EQ(state.pool.blockCount(), 2U);
    // A block that a record still holds is not handed out.
    const host_viewport::BufferData held = state.find(MGeometry::kPosition)->data;
    fillPositions(state, 1000, 4.0F);
    EXPECT_NE(fillPositions(state, 1000, 5.0F), static_cast<const void*>(held.bytes()));
    float x = 0.0F;
    // The held copy still reads 3.0 after two further fills, so the block was not written.
    std::memcpy(&x, held.bytes(), sizeof(x));
    EXPECT_EQ(x, 3.0F);
}

// Checks that the buffers refuse an invalid type, dimension 0, dimension 5, an invalid semantic,
// 16-bit or float index types, and counts above kMaxBufferVertices or kMaxBufferIndices, including
// the largest unsigned count.
TEST(ViewportGeometry, BuffersRefuseWhatTheyCannotHold) {
    GeometryState state;
    GeometryAccess::fill(state, [](MGeometry& geometry) {
        const MVertexBufferDescriptor refused[] = {
            {"a", MGeometry::kPosition, MGeometry::kInvalidType, 3},
            {"b", MGeometry::kPosition, MGeometry::kFloat, 0},
            {"c", MGeometry::kPosition, MGeometry::kFloat, 5},
            {"d", MGeometry::kInvalidSemantic, MGeometry::kFloat, 3}};
        for (const MVertexBufferDescriptor& descriptor : refused)
            EXPECT_EQ(geometry.createVertexBuffer(descriptor), nullptr) << descriptor.name();
        EXPECT_EQ(geometry.createIndexBuffer(MGeometry::kUnsignedInt16), nullptr);
        EXPECT_EQ(geometry.createIndexBuffer(MGeometry::kFloat), nullptr);

        // Double positions of dimension 4 are accepted, which shows that dimension 4 and type
        // double are inside the allowed range.
        MVertexBuffer* buffer = geometry.createVertexBuffer(
            MVertexBufferDescriptor("p", MGeometry::kPosition, MGeometry::kDouble, 4));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->acquire(0xFFFFFFFFU, true), nullptr);
        EXPECT_EQ(buffer->acquire(host_viewport::kMaxBufferVertices + 1, true), nullptr);
        MIndexBuffer* indices = geometry.createIndexBuffer(MGeometry::kUnsignedInt32);
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(indices->dataType(), MGeometry::kUnsignedInt32);
        EXPECT_EQ(indices->acquire(host_viewport::kMaxBufferIndices + 1, true), nullptr);
        EXPECT_EQ(indices->acquire(0xFFFFFFFFU, true), nullptr);
    });
    // Every acquire failed, so the pool never created a block.
    EXPECT_EQ(state.pool.blockCount(), 0U);
}

// Two colour vertices of four floats each fill exactly the eight floats written below.
TEST(ViewportGeometry, CommitsTakeOnlyWhatAcquireGave) {
    GeometryState state;
    GeometryAccess::fill(state, [](MGeometry& geometry) {
        MVertexBuffer* buffer = geometry.createVertexBuffer(kColours);
        auto* out = static_cast<float*>(buffer->acquire(2, true));
        for (int k = 0; k < 8; ++k)
            out[k] = static_cast<float>(k);
        float foreign[8] = {};
        // Committing a pointer that acquire did not return is ignored, so the vertex count stays
        // 0.
        buffer->commit(foreign);
        EXPECT_EQ(buffer->vertexCount(), 0U);
        buffer->commit(out);
        EXPECT_EQ(buffer->vertexCount(), 2U);
        EXPECT_EQ(buffer->descriptor().semantic(), MGeometry::kColor);
        // Read-write acquire keeps what was committed; write-only need not.
        auto* again = static_cast<float*>(buffer->acquire(3, false));
        EXPECT_NE(again, out);
        EXPECT_EQ(again[7], 7.0F);
        again[8] = 8.0F;
        buffer->commit(again);
        EXPECT_EQ(buffer->vertexCount(), 3U);
        // Null commits "no data".
        buffer->commit(nullptr);
        EXPECT_EQ(buffer->vertexCount(), 0U);
    });
    const host_viewport::VertexBufferState* colours = state.find(MGeometry::kColor);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->data.block, nullptr);
}

// Checks the defaults of a new render item, that setShader and associateWithIndexBuffer refuse
// null, and that a list refuses null, the same item twice, or another item with the same name.
TEST(ViewportGeometry, RenderItemsStartWithTheDefaultsAndListsRefuseDuplicates) {
    MRenderItem* item =
        MRenderItem::Create("a", MRenderItem::NonMaterialSceneItem, MGeometry::kLines);
    EXPECT_EQ(item->name(), MString("a"));
    EXPECT_EQ(item->type(), MRenderItem::NonMaterialSceneItem);
    EXPECT_EQ(item->primitive(), MGeometry::kLines);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->drawMode(), MGeometry::kAll);
    EXPECT_EQ(item->depthPriority(), MRenderItem::sDormantFilledDepthPriority);
    EXPECT_FALSE(item->setShader(nullptr));
    EXPECT_FALSE(item->associateWithIndexBuffer(nullptr));

    host_viewport::RenderItemListState state;
    auto list = GeometryAccess::makeList(state);
    EXPECT_FALSE(list->append(nullptr));
    ASSERT_TRUE(list->append(item));
    EXPECT_FALSE(list->append(item));
    MRenderItem* same =
        MRenderItem::Create("a", MRenderItem::MaterialSceneItem, MGeometry::kPoints);
    EXPECT_FALSE(list->append(same));
    // Destroying an item that is not in any list deletes it and sets the caller's pointer to null.
    MRenderItem::Destroy(same);
    EXPECT_EQ(same, nullptr);
    // A listed item belongs to the list.
    MRenderItem* listed = item;
    // Once the list holds the item, Destroy leaves both the item and the pointer alone, so the
    // list still finds it by name and index.
    MRenderItem::Destroy(listed);
    EXPECT_EQ(listed, item);
    EXPECT_EQ(list->length(), 1);
    EXPECT_EQ(list->indexOf("a"), 0);
    EXPECT_EQ(list->indexOf("b"), -1);
    EXPECT_EQ(list->itemAt(0), item);
    EXPECT_EQ(list->itemAt(1), nullptr);
    EXPECT_EQ(list->itemAt(-1), nullptr);
    // appended counts only the one append that succeeded.
    EXPECT_EQ(state.appended, 1);
}

// For each stock number, expects the listed parameter names in that order. Stocks 18 and 5 expect
// no parameters, and every stock shader starts opaque.
TEST(ViewportGeometry, StockShadersHaveTheirParametersAndItemsKeepCopies) {
    const MHWRender::MShaderManager* shaders =
        MHWRender::MRenderer::theRenderer()->getShaderManager();
    ASSERT_NE(shaders, nullptr);
    const struct {
        int stock;
        std::vector<std::string> parameters;
    } cases[] = {{10, {"solidColor", "lineWidth"}}, {18, {}}, {5, {}}};
    for (const auto& c : cases) {
        MHWRender::MShaderInstance* shader =
            shaders->getStockShader(static_cast<MHWRender::MShaderManager::MStockShader>(c.stock));
        const host_viewport::ShaderState& state = host_viewport::ShaderAccess::state(*shader);
        EXPECT_EQ(state.stock, c.stock);
        std::vector<std::string> names;
        for (const auto& parameter : state.parameters)
            names.push_back(parameter.name);
        EXPECT_EQ(names, c.parameters) << c.stock;
        EXPECT_FALSE(shader->isTransparent());
        shaders->releaseShader(shader);
    }
    // Releasing null is allowed and has no effect the test can see.
    shaders->releaseShader(nullptr);

    MHWRender::MShaderInstance* shader =
        shaders->getStockShader(MHWRender::MShaderManager::k3dSolidShader);
    const float colour[4] = {0.25F, 0.5F, 0.75F, 1.0F};
    ASSERT_TRUE(shader->setParameter("solidColor", colour));
    // A new name takes one value, a parameter of several refuses a single one.
    ASSERT_TRUE(shader->setParameter("extra", colour + 1));
    // lineWidth holds two values, so it refuses a single float. "extra" was created with one
    // value, so it accepts one.
    EXPECT_FALSE(shader->setParameter("lineWidth", 3.0F));
    EXPECT_TRUE(shader->setParameter("extra", 2.0F));
    EXPECT_FALSE(shader->setParameter("solidColor", static_cast<const float*>(nullptr)));
    EXPECT_FALSE(shader->setParameter("", 1.0F));
    ASSERT_TRUE(shader->setIsTransparent(true));
    EXPECT_TRUE(shader->isTransparent());

    MRenderItem* item = MRenderItem::Create("i", MRenderItem::MaterialSceneItem, MGeometry::kLines);
    // The item stores its own copy of the shader. After releaseShader, the copy still holds the
    // colour, the untouched lineWidth default of {1, 1}, "extra" and the transparent flag.
    ASSERT_TRUE(item->setShader(shader));
    shaders->releaseShader(shader);
    const host_viewport::RenderItemState& state = GeometryAccess::state(*item);
    ASSERT_NE(state.shader, nullptr);
    EXPECT_TRUE(state.shader->transparent);
    EXPECT_EQ(state.shader->find("solidColor")->values, (std::vector<float>(colour, colour + 4)));
    EXPECT_EQ(state.shader->find("lineWidth")->values, (std::vector<float>{1.0F, 1.0F}));
    EXPECT_EQ(state.shader->find("extra")->values, std::vector<float>{2.0F});
    MRenderItem::Destroy(item);
}

// Checks that an item's index record changes only when a fill associates a buffer with that item.
// A later fill that does not associate leaves the item's indices at their earlier count.
TEST(ViewportGeometry, IndexBuffersLiveWhileAnItemUsesThem) {
    GeometryState state;
    host_viewport::RenderItemListState items;
    auto list = GeometryAccess::makeList(items);
    ASSERT_TRUE(list->append(
        MRenderItem::Create("t", MRenderItem::MaterialSceneItem, MGeometry::kTriangles)));
    const auto fillIndices = [&](unsigned int count, bool associate) {
        GeometryAccess::fill(state, [&](MGeometry& geometry) {
            MIndexBuffer* buffer = geometry.createIndexBuffer(MGeometry::kUnsignedInt32);
            auto* out = static_cast<unsigned int*>(buffer->acquire(count, true));
            for (unsigned int k = 0; k < count; ++k)
                out[k] = k;
            buffer->commit(out);
            EXPECT_EQ(buffer->size(), count);
            if (associate)
                list->itemAt(0)->associateWithIndexBuffer(buffer);
        });
    };
    fillIndices(3, true);
    fillIndices(6, false);
    // This reference is taken once. item.indices is read again after the third fill and by then
    // shows the new buffer's count.
    const host_viewport::RenderItemState& item = GeometryAccess::state(*list->itemAt(0));
    ASSERT_NE(item.indices, nullptr);
    EXPECT_EQ(item.indices->data.count, 3U);
    fillIndices(6, true);
    EXPECT_EQ(item.indices->data.count, 6U);
}

} // namespace
