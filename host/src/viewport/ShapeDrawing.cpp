// Step one of a redraw: the shapes drawn through geometry overrides, in DAG order.

#include "Viewport.h"

#include "DrawRecording.h"
#include "EventAccess.h"

#include "../drawing/DrawRegistry.h"
#include "../drawing/ShapeEntry.h"
#include "../drawing/ShapeOverrides.h"
#include "../graph/Node.h"
#include "../graph/Scene.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MHWGeometryUtilities.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>

#include <memory>
#include <vector>

namespace host_viewport {

namespace {

using host_detail::Node;

// A shape chosen while walking the scene, with the override creator registered for its type at
// that time. The shared pointer keeps the node alive while earlier shapes run plug-in code.
struct ShapeToDraw {
    std::shared_ptr<Node> shape;
    const OverrideCreatorRecord* creator;
};

// False both when the attribute is off and when the node has no such attribute. A node lacking
// "visibility" is therefore skipped with its whole subtree.
bool plugIsOn(const Node& node, const char* attribute) {
    MStatus found;
    const MPlug plug = MFnDependencyNode(node.handle()).findPlug(attribute, false, &found);
    return found && plug.asBool();
}

// Below a node whose visibility is off nothing is drawn; intermediate shapes are not drawn.
void collectShapes(const Node& parent, std::vector<ShapeToDraw>& out) {
    // A copy: reading plugs may evaluate plug-in code.
    const std::vector<Node*> children = parent.children;
    // The walk is depth-first, a parent before its children, with children in list order. An
    // intermediate shape is not drawn, but its children are still walked. A shape whose type has
    // no registered creator is skipped.
    for (Node* child : children) {
        if (!plugIsOn(*child, "visibility"))
            continue;
        if (child->type.isShape && !plugIsOn(*child, "intermediateObject")) {
            if (const OverrideCreatorRecord* creator =
                    DrawRegistry::instance().creatorFor(child->type))
                out.push_back({child->shared(), creator});
        }
        collectShapes(*child, out);
    }
}

// A stream counts as present only when the geometry has a buffer for the semantic that holds a
// data block. Otherwise a default record with present false is returned.
StreamRecord streamRecord(const GeometryState& geometry, MHWRender::MGeometry::Semantic semantic) {
    StreamRecord out;
    const VertexBufferState* buffer = geometry.find(semantic);
    if (buffer == nullptr || buffer->data.block == nullptr)
        return out;
    out.present = true;
    out.type = buffer->descriptor.dataType();
    out.dimension = buffer->descriptor.dimension();
    out.data = buffer->data;
    return out;
}

// Copies the render item's state into a plain record. The shader and index data are copied only
// when the item has them.
RenderItemRecord itemRecord(const MHWRender::MRenderItem& item) {
    const RenderItemState& state = GeometryAccess::state(item);
    RenderItemRecord out;
    out.name = state.name;
    out.type = state.type;
    out.primitive = state.primitive;
    out.enabled = state.enabled;
    out.drawMode = state.drawMode;
    out.depthPriority = state.depthPriority;
    out.hasShader = state.shader != nullptr;
    if (out.hasShader)
        out.shader = *state.shader;
    out.hasIndices = state.indices != nullptr;
    if (out.hasIndices)
        out.indices = state.indices->data;
    return out;
}

// Only the position and color streams are recorded. The world matrix is the path's inclusive
// matrix.
ShapeRecord shapeRecord(const ShapeEntry& entry, const MDagPath& path) {
    ShapeRecord out;
    out.path = path.fullPathName().str();
    out.typeName = entry.shape->type.name;
    out.displayStatus = MHWRender::MGeometryUtilities::displayStatus(path);
    for (const MHWRender::MRenderItem* item : entry.items.items)
        out.items.push_back(itemRecord(*item));
    out.position = streamRecord(entry.geometry, MHWRender::MGeometry::kPosition);
    out.color = streamRecord(entry.geometry, MHWRender::MGeometry::kColor);
    const MMatrix world = path.inclusiveMatrix();
    world.get(out.worldMatrix);
    return out;
}

// Asks the override about each stream in the host's vertex requirements, and true means at least
// one answered dirty.
bool anyStreamDirty(MHWRender::MPxGeometryOverride& geometryOverride) {
    const MHWRender::MVertexBufferDescriptorList& required =
        GeometryAccess::hostRequirements().vertexRequirements();
    bool dirty = false;
    for (int i = 0; i < required.length(); ++i) {
        MHWRender::MVertexBufferDescriptor descriptor;
        required.getDescriptor(i, descriptor);
        // Every required stream is asked, also after one answered true.
        if (geometryOverride.isStreamDirty(descriptor))
            dirty = true;
    }
    return dirty;
}

// Runs the override in a fixed order: updateDG, then updateRenderItems, then populateGeometry.
// populateGeometry runs only when a stream is dirty or updateRenderItems appended items, so an
// unchanged shape keeps its previous geometry. A shape with no DAG path is skipped and gets no
// record.
void drawShape(ShapeEntry& entry, RedrawRecord& record) {
    MDagPath path;
    if (!MDagPath::getAPathTo(entry.shape->handle(), path))
        return;
    MHWRender::MPxGeometryOverride& geometryOverride = *entry.geometryOverride;
    geometryOverride.updateDG();
    // The counter is reset so that after updateRenderItems it counts only the items appended in
    // this pass.
    entry.items.appended = 0;
    geometryOverride.updateRenderItems(path, *entry.list);
    const bool dirty = anyStreamDirty(geometryOverride);
    if (dirty || entry.items.appended > 0) {
        GeometryAccess::fill(entry.geometry, [&](MHWRender::MGeometry& geometry) {
            geometryOverride.populateGeometry(GeometryAccess::hostRequirements(), *entry.list,
                                              geometry);
        });
    }
    if (geometryOverride.hasUIDrawables()) {
        // UI drawables go into the redraw's list, owned by the shape's partial path name.
        DrawRecorder recorder(path.partialPathName().str(), &record.drawables);
        MHWRender::MUIDrawManager drawManager = DrawManagerAccess::make(recorder);
        const MHWRender::MFrameContext frameContext = FrameContextAccess::make();
        geometryOverride.addUIDrawables(path, drawManager, frameContext);
    }
    record.shapes.push_back(shapeRecord(entry, path));
}

} // namespace

// Collects every shape first, then draws them between beginDrawing and endDrawing, so the draw
// list is fixed before any plug-in code runs.
void drawShapes(RedrawRecord& record) {
    std::vector<ShapeToDraw> shapes;
    collectShapes(host_detail::Scene::instance().world(), shapes);
    ShapeOverrides& overrides = ShapeOverrides::instance();
    overrides.beginDrawing();
    for (const ShapeToDraw& item : shapes) {
        // An earlier shape's code may have deleted this one, or the creator.
        if (!item.shape->inScene ||
            DrawRegistry::instance().creatorFor(item.shape->type) != item.creator)
            continue;
        // A shape for which entryFor gives no entry is skipped.
        if (ShapeEntry* entry = overrides.entryFor(*item.shape, *item.creator))
            drawShape(*entry, record);
    }
    overrides.endDrawing();
}

} // namespace host_viewport
