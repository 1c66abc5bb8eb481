#pragma once

#include <maya/MDagPath.h>
#include <maya/MFrameContext.h>
#include <maya/MHWGeometry.h>
#include <maya/MObject.h>
#include <maya/MUIDrawManager.h>
#include <maya/MViewport2Renderer.h>

namespace MHWRender {

// Draws one shape in the view. The host makes one override per drawable shape whose node type
// has a draw classification with a registered creator, keeps it (and the shape's render item
// list) across redraws, and in every redraw calls, in order: updateDG, updateRenderItems,
// populateGeometry (when a required stream is dirty or an item was added in this redraw), and
// addUIDrawables (when hasUIDrawables answers true).
class MPxGeometryOverride {
public:
    explicit MPxGeometryOverride(const MObject& obj) : shape(obj) {}
    virtual ~MPxGeometryOverride() = default;
    MPxGeometryOverride(const MPxGeometryOverride&) = delete;
    MPxGeometryOverride& operator=(const MPxGeometryOverride&) = delete;

    virtual DrawAPI supportedDrawAPIs() const { return kOpenGL; }
    // Read what the drawing needs from the dependency graph (outputs are computed here).
    virtual void updateDG() = 0;
    virtual bool isStreamDirty(const MVertexBufferDescriptor& descriptor) { return false; }
    virtual void updateRenderItems(const MDagPath& path, MRenderItemList& list) = 0;
    virtual void populateGeometry(const MGeometryRequirements& requirements,
                                  const MRenderItemList& renderItems, MGeometry& data) = 0;
    virtual void cleanUp() = 0;
    virtual bool hasUIDrawables() const { return false; }
    virtual void addUIDrawables(const MDagPath& path, MUIDrawManager& drawManager,
                                const MFrameContext& frameContext) {}

protected:
    // The shape node the override draws.
    MObject shapeObject() const { return shape; }

private:
    MObject shape;
};

} // namespace MHWRender
