#include "core/paintcontext/MeshDisplayDrawOverride.h"

#include "core/SkinLayerManager.h"
#include "core/paintcontext/ActivePaintTool.h"
#include "core/paintcontext/DisplayColors.h"
#include "core/paintcontext/LayersDisplay.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshDisplayNode.h"
#include "core/paintcontext/OnScreenHelpContext.h"

#include <maya/MHWGeometryUtilities.h>
#include <maya/MPlug.h>
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>

#include <algorithm>
#include <cstring>
#include <vector>

using MHWRender::MGeometry;
using MHWRender::MIndexBuffer;
using MHWRender::MRenderItem;
using MHWRender::MRenderItemList;
using MHWRender::MVertexBuffer;
using MHWRender::MVertexBufferDescriptor;

namespace {

// A warm grey that reads over every weight colour.
constexpr float WIREFRAME_COLOR[4] = {179.0F / 255.0F, 169.0F / 255.0F, 133.0F / 255.0F, 1.0F};
constexpr float WIREFRAME_LINE_WIDTH[2] = {1.0F, 1.0F};

// The tool whose painting is drawn, or none.
ActivePaintTool* paintTool() {
    return ActivePaintTool::current();
}

// The items are drawn while the paint tool shows its display node and there is a mesh to show.
bool itemsShown() {
    const ActivePaintTool* tool = paintTool();
    return tool != nullptr && tool->isDisplayNodeVisible() && MeshCache::current().hasPositions();
}

// The stock shader with that number, set up by the callable and assigned to the item. Without
// a shader (the host has none) the item stays without one.
template <typename Setup>
void assignStockShader(MRenderItem& item, MHWRender::MShaderManager::MStockShader stock,
                       Setup&& setup) {
    const MHWRender::MShaderManager* shaders =
        MHWRender::MRenderer::theRenderer()->getShaderManager();
    if (shaders == nullptr)
        return;
    MHWRender::MShaderInstance* shader = shaders->getStockShader(stock);
    if (shader == nullptr)
        return;
    setup(*shader);
    item.setShader(shader);
    // The item keeps what was assigned to it.
    shaders->releaseShader(shader);
}

MRenderItem* createWireframeItem() {
    MRenderItem* item = MRenderItem::Create(MeshDisplayDrawOverride::WIREFRAME_ITEM,
                                            MRenderItem::NonMaterialSceneItem, MGeometry::kLines);
    if (item == nullptr)
        return nullptr;
    item->setDrawMode(MGeometry::kAll);
    assignStockShader(*item, MHWRender::MShaderManager::k3dSolidShader,
                      [](MHWRender::MShaderInstance& shader) {
                          shader.setParameter("solidColor", WIREFRAME_COLOR);
                          shader.setParameter("lineWidth", WIREFRAME_LINE_WIDTH);
                      });
    return item;
}

MRenderItem* createFacesItem() {
    MRenderItem* item = MRenderItem::Create(MeshDisplayDrawOverride::FACES_ITEM,
                                            MRenderItem::MaterialSceneItem, MGeometry::kTriangles);
    if (item == nullptr)
        return nullptr;
    item->setDrawMode(static_cast<MGeometry::DrawMode>(MGeometry::kShaded | MGeometry::kTextured));
    // Colour per vertex: the faces take the colour stream.
    assignStockShader(*item, MHWRender::MShaderManager::k3dCPVSolidShader,
                      [](MHWRender::MShaderInstance& shader) { shader.setIsTransparent(false); });
    return item;
}

// The item of that name in the list, created and appended on first use (added tells). Null when
// the host makes no item.
template <typename Create>
MRenderItem* findOrCreateItem(MRenderItemList& list, const char* name, Create&& create,
                              bool& added) {
    const int index = list.indexOf(name);
    if (index >= 0)
        return list.itemAt(index);
    MRenderItem* item = create();
    if (item == nullptr)
        return nullptr;
    if (!list.append(item)) {
        MRenderItem::Destroy(item);
        return nullptr;
    }
    added = true;
    return item;
}

void copyPositions(MVertexBuffer& buffer, const std::vector<float>& positions,
                   unsigned int vertexCount) {
    void* target = buffer.acquire(vertexCount, true);
    if (target == nullptr)
        return;
    std::memcpy(target, positions.data(), std::size_t(vertexCount) * 3 * sizeof(float));
    buffer.commit(target);
}

// One colour per position. The colour buffer has the layer manager's vertex count, which is
// the mesh's; should they ever differ, the vertices without a colour are shown as having no
// weights rather than read past the colours.
void copyColors(MVertexBuffer& buffer, const LayersDisplay& display, unsigned int vertexCount) {
    auto* target = static_cast<LayersDisplay::rgba*>(buffer.acquire(vertexCount, true));
    if (target == nullptr)
        return;
    const unsigned int colored = std::min(vertexCount, display.vertexCount());
    if (colored > 0)
        std::memcpy(target, display.getColors().get(), std::size_t(colored) * sizeof(*target));
    std::fill(target + colored, target + vertexCount, DisplayColors::emptyInfluenceColor);
    buffer.commit(target);
}

void fillVertexBuffers(const MHWRender::MGeometryRequirements& requirements, MGeometry& data,
                       const LayersDisplay& display) {
    const MeshCache& mesh = MeshCache::current();
    const auto vertexCount = static_cast<unsigned int>(mesh.vertexCount());
    const MHWRender::MVertexBufferDescriptorList& descriptors = requirements.vertexRequirements();
    for (int i = 0; i < descriptors.length(); ++i) {
        MVertexBufferDescriptor descriptor;
        if (!descriptors.getDescriptor(i, descriptor))
            continue;
        MVertexBuffer* buffer = data.createVertexBuffer(descriptor);
        if (buffer == nullptr)
            continue;
        switch (descriptor.semantic()) {
        case MGeometry::kPosition:
            copyPositions(*buffer, mesh.getPositions(), vertexCount);
            break;
        case MGeometry::kColor:
            copyColors(*buffer, display, vertexCount);
            break;
        default:
            // A stream this display has nothing for.
            buffer->commit(nullptr);
            break;
        }
    }
}

void fillIndexBuffer(MIndexBuffer& buffer, const std::vector<std::uint32_t>& indices) {
    if (indices.empty())
        return;
    void* target = buffer.acquire(static_cast<unsigned int>(indices.size()), true);
    if (target == nullptr)
        return;
    std::memcpy(target, indices.data(), indices.size() * sizeof(std::uint32_t));
    buffer.commit(target);
}

void fillIndexBuffers(const MRenderItemList& renderItems, MGeometry& data,
                      const MeshTopology& topology) {
    for (int i = 0; i < renderItems.length(); ++i) {
        const MRenderItem* item = renderItems.itemAt(i);
        if (item == nullptr)
            continue;
        const MGeometry::Primitive primitive = item->primitive();
        if (primitive != MGeometry::kTriangles && primitive != MGeometry::kLines)
            continue;
        MIndexBuffer* buffer = data.createIndexBuffer(MGeometry::kUnsignedInt32);
        if (buffer == nullptr)
            continue;
        fillIndexBuffer(*buffer,
                        primitive == MGeometry::kTriangles ? topology.triangles : topology.edges);
        item->associateWithIndexBuffer(buffer);
    }
}

} // namespace

MHWRender::MPxGeometryOverride* MeshDisplayDrawOverride::creator(const MObject& obj) {
    return new MeshDisplayDrawOverride(obj);
}

MeshDisplayDrawOverride::MeshDisplayDrawOverride(const MObject& obj) : MPxGeometryOverride(obj) {}

MHWRender::DrawAPI MeshDisplayDrawOverride::supportedDrawAPIs() const {
    return static_cast<MHWRender::DrawAPI>(MHWRender::kOpenGL | MHWRender::kDirectX11 |
                                           MHWRender::kOpenGLCoreProfile);
}

bool MeshDisplayDrawOverride::hasUIDrawables() const {
    return true;
}

void MeshDisplayDrawOverride::updateDG() {
    // Reading the output makes the host compute the shape, which refreshes the mesh cache from
    // the shape's input before the geometry is filled.
    MPlug(shapeObject(), MeshDisplayNode::fakeOutput).asInt();
}

bool MeshDisplayDrawOverride::isStreamDirty(const MVertexBufferDescriptor&) {
    // Positions move with every deformation and colours with every stroke: every stream is
    // written again at every update.
    return true;
}

void MeshDisplayDrawOverride::updateRenderItems(const MDagPath& path, MRenderItemList& list) {
    bool added = false;
    MRenderItem* wireframe = findOrCreateItem(list, WIREFRAME_ITEM, createWireframeItem, added);
    MRenderItem* faces = findOrCreateItem(list, FACES_ITEM, createFacesItem, added);
    if (added)
        indicesNeeded = true;

    // Hidden items are kept (disabled), so that showing them again costs no new buffers.
    const bool shown = itemsShown();
    if (wireframe != nullptr) {
        const bool dormant = MHWRender::MGeometryUtilities::displayStatus(path) ==
                             MHWRender::MGeometryUtilities::kDormant;
        wireframe->setDepthPriority(dormant ? MRenderItem::sDormantWireDepthPriority
                                            : MRenderItem::sActiveWireDepthPriority);
        wireframe->enable(shown);
    }
    if (faces != nullptr) {
        faces->setDepthPriority(MRenderItem::sDormantFilledDepthPriority);
        faces->enable(shown);
    }
}

void MeshDisplayDrawOverride::addUIDrawables(const MDagPath&,
                                             MHWRender::MUIDrawManager& drawManager,
                                             const MHWRender::MFrameContext& frameContext) {
    if (ActivePaintTool* tool = paintTool())
        tool->onScreenHelp().updateScreen(drawManager, frameContext);
}

void MeshDisplayDrawOverride::populateGeometry(const MHWRender::MGeometryRequirements& requirements,
                                               const MRenderItemList& renderItems,
                                               MGeometry& data) {
    ActivePaintTool* tool = paintTool();
    const MeshCache& mesh = MeshCache::current();
    if (tool == nullptr || !mesh.hasPositions())
        return;
    SkinLayerManager* manager = tool->layerManager();
    if (manager == nullptr)
        return;

    LayersDisplay& display = manager->getDisplay();
    display.recalcDirtyRange(manager->getCurrentLayer());

    // With nothing selected the selected part is the whole mesh.
    const bool selectedPart = display.getSettings().showSelectedVertsOnly;
    IndexSource source{selectedPart, mesh.topologyVersion()};
    if (selectedPart) {
        selectionCache.calculate(mesh, tool->selectionWeight());
        source.version = selectionCache.version();
    }
    const bool fillIndices = indicesNeeded || !(source == indexSource);
    populateGeometryFromMesh(requirements, renderItems, data, display,
                             selectedPart ? selectionCache.getTopology() : mesh.getTopology(),
                             fillIndices);
    indexSource = source;
    indicesNeeded = false;
}

void MeshDisplayDrawOverride::populateGeometryFromMesh(
    const MHWRender::MGeometryRequirements& requirements, const MRenderItemList& renderItems,
    MGeometry& data, const LayersDisplay& display, const MeshTopology& topology, bool fillIndices) {
    fillVertexBuffers(requirements, data, display);
    // Index buffers of a 2M-vertex mesh cost far more than its vertex streams: they are made
    // only when the topology they come from changed (or an item is new). Otherwise none is
    // created, and the host draws the items with the index buffers they already have.
    if (fillIndices)
        fillIndexBuffers(renderItems, data, topology);
}

void MeshDisplayDrawOverride::cleanUp() {}
