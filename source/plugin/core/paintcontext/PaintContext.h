#pragma once

// The interactive paint tool: a viewport context that follows the selected skinned mesh, shows
// the weight-colour display shape in place of the mesh, draws the brush, turns presses and
// drags into brush strokes (one undoable tool command per stroke), and hosts the influence
// picker, the brush-size drag and the on-screen help. While it is active it is the process's
// active paint tool, and the tool's hotkey set is the host's current one.

#include "core/SelectionWeight.h"
#include "core/paintcontext/ActivePaintTool.h"
#include "core/paintcontext/BrushSizeContext.h"
#include "core/paintcontext/Input.h"
#include "core/paintcontext/MouseInfo.h"
#include "core/paintcontext/OnScreenHelpContext.h"
#include "core/paintcontext/PaintModeSettings.h"
#include "core/paintcontext/SelectInfluenceContext.h"
#include "core/paintcontext/brushHandler.h"

#include <maya/MDagPath.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MObjectHandle.h>
#include <maya/MPxContext.h>

#include <cstdint>
#include <functional>
#include <memory>

class PaintContextToolCommand;
class SkinLayerManager;
class SurfaceNeighbourPointCloud;

class PaintContext : public MPxContext, public ActivePaintTool {
public:
    static constexpr const char* CLASS_NAME = "vrdl2PaintContext";
    // Name of the temporary transform above the display shape.
    static constexpr const char* DISPLAY_NODE_NAME = "Vardel2_temp_display";
    static constexpr const char* DISPLAY_SHAPE_TYPE = "vrdl2MeshDisplay";
    static constexpr const char* HOTKEY_SET = "Vardel2";

    // The active paint context, or null while the tool is not active.
    static PaintContext* currentInstance;

    PaintContext();
    ~PaintContext() override;
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    void toolOnSetup(MEvent& event) override;
    void toolOffCleanup() override;
    MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                    const MHWRender::MFrameContext& frameContext) override;
    MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext) override;
    MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                   const MHWRender::MFrameContext& frameContext) override;
    MStatus drawFeedback(MHWRender::MUIDrawManager& drawManager,
                         const MHWRender::MFrameContext& frameContext) override;
    MStatus doPtrMoved(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                       const MHWRender::MFrameContext& frameContext) override;
    MString stringClassName() const override;

    // Follows the host's active selection: exactly one skinned mesh with layer data is painted.
    void updateCurrentMesh();
    // Shows the mesh again, removes the display node and paints nothing.
    void releaseCurrentMesh();

    // Marks the display shape's geometry dirty and refreshes the view.
    void initiateRedraw();
    static void initiateRedrawCurrentPaintContext();

    // One stamp of the stroke at the current mouse info.
    void applyPaintStamp();
    // Neither the brush-size drag nor influence sampling is on.
    bool isDefaultPaintMode() const;

    // ActivePaintTool.
    bool isDisplayNodeVisible() const override { return displayNodeVisible; }
    void setDisplayNodeVisible(bool visible) override;
    void setBrushSizeActive(bool active) override { input.setBrushSizeActive(active); }
    void toggleHelpContext() override { input.toggleHelpContext(); }
    void setInfluenceSamplingActive(bool active) override {
        input.setInfluenceSamplingActive(active);
    }
    void viewFit() override { input.viewFit(); }
    void currentPaintTargetChanged() override { influencePicker.currentPaintTargetChanged(); }
    SkinLayerManager* layerManager() const override { return manager; }
    const SelectionWeight& selectionWeight() const override { return selection; }
    OnScreenHelpContext& onScreenHelp() override { return onScreenHelpContext; }

    SelectInfluenceContext& getInfluencePicker() { return influencePicker; }
    const Input& getInput() const { return input; }
    const MouseInfo& getCurrentMouseInfo() const { return currentMouseInfo; }
    const PaintModeSettings& getStrokeSettings() const { return strokeSettings; }
    // The display shape, null when there is none.
    MObject getDisplayShape() const;

private:
    static void callbackHandlerSelectionChanged(void* clientData);

    void updateMouseInfo(const MEvent& event);
    void beginStroke();
    // Ends the stroke in progress and hands its tool command to the host.
    void finishStroke();
    void activateMesh(SkinLayerManager& newManager);
    MStatus createDisplayNode(const MObject& skinCluster);
    void deleteDisplayNode();
    // Reads the painted mesh's positions (and its topology, when new) into the mesh cache.
    void refreshMeshCache();
    void updateScreen(MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext);
    void drawSurfaceBrush(MHWRender::MUIDrawManager& drawManager) const;
    void drawScreenBrush(MHWRender::MUIDrawManager& drawManager) const;
    void storeBrushSizeDrag();

    PaintModeSettings strokeSettings;
    std::function<void()> cleanupAction;
    bool displayNodeVisible = false;
    MObjectHandle displayTransform;
    MObjectHandle displayShape;
    SkinLayerManager* manager = nullptr;
    MouseInfo pressMouseInfo;
    MouseInfo currentMouseInfo;
    // Shared with the brush handler, which keeps it for the strokes of the mesh.
    std::shared_ptr<SurfaceNeighbourPointCloud> neighbourTable;
    BrushSizeContext brushSizeContext;
    OnScreenHelpContext onScreenHelpContext;
    SelectInfluenceContext influencePicker;
    MDagPath selectedPath;
    MDagPath meshShapePath;
    SelectionWeight selection;
    BrushHandler brushHandler;
    Input input;
    // Whether a stamp of the current stroke reached any vertex.
    bool strokePainted = false;
    // Owned by the host; valid from the press until finalize hands it over.
    PaintContextToolCommand* toolCommand = nullptr;
};
