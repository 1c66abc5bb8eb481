/*
 * Implements the paint tool context. Setting the tool up switches the host to the tool's hotkey
 * set, registers a selection-change callback and a settings listener, and stores a closure that
 * undoes all three; toolOffCleanup or the destructor runs that closure. Each selection change
 * picks a layer manager and then builds the display node, the neighbour table, the selection
 * weights and the mesh cache for it. Mouse events turn the pointer into a MouseInfo, open a stroke
 * with a new tool command on press, stamp on drag and finalize the command on release.
 * drawFeedback draws the brush-size drag, the influence picker or the brush outline, in that order
 * of priority.
 */
#include "core/paintcontext/PaintContext.h"

#include "core/Callbacks.h"
#include "core/SkinLayerManager.h"
#include "core/StatusException.h"
#include "core/Utils.h"
#include "core/apiErrorReport.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/PaintContextToolCommand.h"
#include "core/paintcontext/PaintSettings.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/brushStampCollection.h"

#include <maya/M3dView.h>
#include <maya/MColor.h>
#include <maya/MCursor.h>
#include <maya/MDagModifier.h>
#include <maya/MEventMessage.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MHWGeometry.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MViewport2Renderer.h>

namespace {

// Passed with __LINE__ to reportApiError, so every reported failure carries the place it came
// from.
constexpr const char* SOURCE_PATH = "source/plugin/core/paintcontext/PaintContext";

const MColor BRUSH_COLOR(1.0F, 0.0F, 0.0F, 1.0F);
const MColor GUIDE_COLOR(1.0F, 1.0F, 1.0F, 1.0F);
constexpr double MOUSE_DOT_RADIUS = 2.2;
// The screen brush uses this fixed depth priority, while the surface brush uses the host's
// dormant-wire priority.
constexpr unsigned int SCREEN_BRUSH_DEPTH_PRIORITY = 50;

// Evaluates the expression once and, on failure, returns reportApiError's result from the
// enclosing function. It fits only functions whose return type accepts that result. The
// do/while(false) wrapper turns it into a single statement that is safe inside if/else.
#define RETURN_REPORTED_ON_FAILURE(expression)                                                     \
    do {                                                                                           \
        const MStatus reportedStatus_ = (expression);                                              \
        if (!reportedStatus_)                                                                      \
            return reportApiError(reportedStatus_, SOURCE_PATH, __LINE__);                         \
    } while (false)

// The query is neither echoed nor put on the undo queue (both flags false), and its status is
// discarded.
MString currentHotkeySet() {
    MString name;
    static_cast<void>(MGlobal::executeCommand("hotkeySet -q -current", name, false, false));
    return name;
}

// Sent without display or undo, so switching hotkey sets never becomes an undo step.
void selectHotkeySet(const MString& name) {
    static_cast<void>(
        MGlobal::executeCommand(MString("hotkeySet -e -current ") + name, false, false));
}

// An empty path (no shape was found) and a shape without a visibility plug are both skipped
// silently.
void setShapeVisible(const MDagPath& shape, bool visible) {
    if (!shape.isValid())
        return;
    MStatus status;
    MPlug plug = MFnDagNode(shape).findPlug("visibility", false, &status);
    if (status)
        plug.setBool(visible);
}

// The single selected item: its node and, for a DAG node, its path.
bool singleSelectedItem(MObject& node, MDagPath& path) {
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    // Zero items or two or more items both count as no selection.
    if (selection.length() != 1)
        return false;
    if (!selection.getDependNode(0, node))
        return false;
    MObject component;
    // A selected non-DAG node, such as a deformer, still counts: its path is left empty and only
    // the node is used.
    if (!selection.getDagPath(0, path, component))
        path = MDagPath();
    return true;
}

// The manager of the node's layer data; none when it has none or it cannot be read.
SkinLayerManager* findManagerSafely(const MObject& node) {
    // A StatusException raised by the lookup becomes "no mesh" instead of leaving the selection
    // callback.
    try {
        return SkinLayerManager::findManager(node);
    } catch (const StatusException&) {
        return nullptr;
    }
}

} // namespace

// Read by the static redraw hook that the layer display calls, which has no context pointer of its
// own.
PaintContext* PaintContext::currentInstance = nullptr;

PaintContext::PaintContext() : input(*this) {}

PaintContext::~PaintContext() {
    // The host cleans a context up before deleting it; this only guards against a context
    // deleted without that.
    if (currentInstance == this) {
        currentInstance = nullptr;
        ActivePaintTool::setCurrent(nullptr);
    }
    // Restores the hotkey set and removes the callback and the listener, which both point back at
    // this object.
    if (cleanupAction)
        cleanupAction();
}

MString PaintContext::stringClassName() const {
    return CLASS_NAME;
}

void PaintContext::toolOnSetup(MEvent&) {
    // Set up twice without a clean-up in between: the first set-up is undone first.
    if (cleanupAction)
        toolOffCleanup();
    // These are set before the mesh is looked up, so code reached from updateCurrentMesh already
    // sees this tool as the current one.
    currentInstance = this;
    ActivePaintTool::setCurrent(this);
    Callbacks::paintToolStarted();

    // Read before switching, so the cleanup can restore the user's own set.
    const MString previousHotkeySet = currentHotkeySet();
    selectHotkeySet(HOTKEY_SET);

    MStatus status;
    // The callback gets this as its client data, so it has to be removed before the context goes
    // away; cleanupAction does that.
    const MCallbackId selectionCallback = MEventMessage::addEventCallback(
        "SelectionChanged", callbackHandlerSelectionChanged, this, &status);
    // Kept so the cleanup removes the callback only when one was actually added.
    const bool callbackAdded = static_cast<bool>(status);

    const std::uint64_t settingsConnection = PaintSettings::global.signal.connect([this]() {
        if (manager != nullptr)
            manager->getDisplay().setSettings(PaintSettings::global.displaySettings);
    });

    // Everything is captured by value, so the closure still works after the locals are gone, even
    // when the destructor runs it.
    cleanupAction = [previousHotkeySet, selectionCallback, callbackAdded, settingsConnection]() {
        selectHotkeySet(previousHotkeySet);
        PaintSettings::global.signal.disconnect(settingsConnection);
        if (callbackAdded)
            MMessage::removeCallback(selectionCallback);
    };

    // What the brush draws before the first mouse event.
    strokeSettings = PaintSettings::global.variationForInput(false, false);
    // Picks up a skinned mesh that was already selected when the tool started, without waiting for
    // a selection change.
    updateCurrentMesh();
}

void PaintContext::toolOffCleanup() {
    Callbacks::paintToolStopped();
    currentInstance = nullptr;
    ActivePaintTool::setCurrent(nullptr);
    if (cleanupAction) {
        // Moved out and cleared before running, so a nested cleanup or the later destructor cannot
        // run it a second time.
        const std::function<void()> action = std::move(cleanupAction);
        cleanupAction = nullptr;
        action();
    }
    // Ends any stroke still in progress and shows the real mesh again.
    releaseCurrentMesh();
    input.setBrushSizeActive(false);
    influencePicker.setSamplingActive(false);
}

void PaintContext::callbackHandlerSelectionChanged(void* clientData) {
    static_cast<PaintContext*>(clientData)->updateCurrentMesh();
}

void PaintContext::updateCurrentMesh() {
    MObject node;
    MDagPath path;
    // Nothing selected, or several items selected: the tool paints nothing.
    if (!singleSelectedItem(node, path)) {
        releaseCurrentMesh();
        return;
    }
    SkinLayerManager* found = findManagerSafely(node);
    // Selecting components of the same mesh keeps the display node and the brush state; only the
    // selection weights are rebuilt.
    if (found != nullptr && found == manager) {
        // Other parts of the same mesh: painting and the display follow the new selection.
        selection.init(manager->getTargetMesh());
        initiateRedraw();
        return;
    }

    MDagPath shapePath = path;
    // A transform is extended to its shape. If that fails, the path stays empty and that mesh is
    // never hidden.
    if (!shapePath.isValid() || !Utils::saferExtendToShape(shapePath))
        shapePath = MDagPath();
    // When a deformer node was selected, its target mesh supplies the shape to hide.
    if (found != nullptr && !shapePath.isValid())
        MDagPath::getAPathTo(found->getTargetMesh(), shapePath);

    // The old mesh is released before the new fields are set, so its shape is shown again and its
    // display node is deleted.
    if (manager != nullptr)
        releaseCurrentMesh();
    influencePicker.managerChanged(found);
    MeshCache::current().layerManagerChanged();
    // Set before activateMesh, because setDisplayNodeVisible reads meshShapePath to hide the right
    // shape.
    selectedPath = path;
    meshShapePath = shapePath;
    manager = found;
    if (manager != nullptr)
        activateMesh(*manager);
}

void PaintContext::activateMesh(SkinLayerManager& newManager) {
    newManager.getMirrorConfiguration().requestInfluencesMapping();
    LayersDisplay& display = newManager.getDisplay();
    // Sized to the mesh's vertex count, so the display holds one entry per vertex.
    display.resize(newManager.getMeshVertCount());
    // The hook is static, so the display redraws whichever context is current, not a stale one.
    display.setRefreshFunction(&PaintContext::initiateRedrawCurrentPaintContext);
    display.setSettings(PaintSettings::global.displaySettings);

    // A fresh table is built for each activated mesh; the brush handler shares it through
    // startTool.
    neighbourTable = std::make_shared<SurfaceNeighbourPointCloud>();
    const MStatus tableStatus = neighbourTable->init(newManager.getInputMesh());
    // A failed build is reported, but activation still goes on.
    if (!tableStatus)
        reportApiError(tableStatus, SOURCE_PATH, __LINE__);
    selection.init(newManager.getTargetMesh());
    brushHandler.startTool(newManager, neighbourTable);
    // The display shape keeps the cache up to date as it redraws; until its first redraw, and
    // without it, the tool reads the mesh itself.
    refreshMeshCache();

    // Without the display shape the mesh stays visible: hiding it would leave nothing to see.
    if (createDisplayNode(newManager.getSkinCluster()))
        setDisplayNodeVisible(true);
    else
        initiateRedraw();
}

void PaintContext::releaseCurrentMesh() {
    // Runs first, so a stroke in progress is finalized while its manager is still set.
    finishStroke();
    setShapeVisible(meshShapePath, true);
    deleteDisplayNode();
    if (manager != nullptr) {
        // Detaches the old display from this context, so later changes to it no longer trigger
        // redraws here.
        manager->getDisplay().setRefreshFunction(LayersDisplay::RefreshFunction());
        influencePicker.managerChanged(nullptr);
    }
    manager = nullptr;
    displayNodeVisible = false;
    meshShapePath = MDagPath();
    selectedPath = MDagPath();
    // Cleared so no brush is drawn at a stale hit on the released mesh.
    currentMouseInfo = MouseInfo();
    pressMouseInfo = MouseInfo();
}

MStatus PaintContext::createDisplayNode(const MObject& skinCluster) {
    MStatus status;
    MDagModifier modifier;
    // No parent is given, so the transform is placed under the world.
    const MObject transform = modifier.createNode("transform", MObject::kNullObj, &status);
    RETURN_REPORTED_ON_FAILURE(status);
    RETURN_REPORTED_ON_FAILURE(modifier.renameNode(transform, DISPLAY_NODE_NAME));
    const MObject shape = modifier.createNode(DISPLAY_SHAPE_TYPE, transform, &status);
    RETURN_REPORTED_ON_FAILURE(status);
    // The first doIt creates the nodes. The plugs below can only be found on nodes that already
    // exist.
    RETURN_REPORTED_ON_FAILURE(modifier.doIt());

    // From here on a failure takes the nodes made above away again.
    const auto fail = [&modifier](const MStatus& failed, int line) {
        // Undoing the modifier reverses every doIt call made so far, the node creation included.
        modifier.undoIt();
        return reportApiError(failed, SOURCE_PATH, line);
    };
    // The display shape reads the skin cluster's first output geometry through its referenceMesh
    // plug.
    MPlug outputs = MFnDependencyNode(skinCluster).findPlug("outputGeometry", false, &status);
    if (!status)
        return fail(status, __LINE__);
    const MPlug source = outputs.elementByLogicalIndex(0, &status);
    if (!status)
        return fail(status, __LINE__);
    const MPlug destination = MFnDependencyNode(shape).findPlug("referenceMesh", false, &status);
    if (!status)
        return fail(status, __LINE__);
    status = modifier.connect(source, destination);
    if (!status)
        return fail(status, __LINE__);
    status = modifier.doIt();
    if (!status)
        return fail(status, __LINE__);

    // The handles are stored only after every step has succeeded, so a failure leaves none behind.
    displayTransform = MObjectHandle(transform);
    displayShape = MObjectHandle(shape);
    // The name the host gave, should a node of that name be left over.
    Callbacks::displayNodeCreated(MFnDependencyNode(transform).name());
    return MS::kSuccess;
}

void PaintContext::deleteDisplayNode() {
    // The handle is invalid when the host has already deleted the node; the handles are still
    // cleared below.
    if (displayTransform.isValid()) {
        MDagModifier modifier;
        modifier.deleteNode(displayTransform.object());
        modifier.doIt();
    }
    displayTransform = MObjectHandle();
    displayShape = MObjectHandle();
}

void PaintContext::refreshMeshCache() {
    if (manager == nullptr)
        return;
    const MStatus status = MeshCache::current().updatePointsFromMesh(manager->getTargetMesh());
    if (!status)
        reportApiError(status, SOURCE_PATH, __LINE__);
}

MObject PaintContext::getDisplayShape() const {
    // Gives back a null object once the node has been deleted elsewhere.
    return displayShape.isValid() ? displayShape.object() : MObject();
}

void PaintContext::setDisplayNodeVisible(bool visible) {
    // The mesh is hidden only while something shows it instead.
    setShapeVisible(meshShapePath, !(visible && displayShape.isValid()));
    displayNodeVisible = visible;
    initiateRedraw();
}

void PaintContext::initiateRedraw() {
    if (displayShape.isValid())
        MHWRender::MRenderer::setGeometryDrawDirty(displayShape.object(), true);
    MStatus status;
    // When there is no active view, the refresh is skipped.
    M3dView view = M3dView::active3dView(&status);
    // Refreshes only the active view, without forcing a redraw.
    if (status)
        view.refresh(false, false);
}

void PaintContext::initiateRedrawCurrentPaintContext() {
    if (currentInstance != nullptr)
        currentInstance->initiateRedraw();
}

bool PaintContext::isDefaultPaintMode() const {
    return !input.isBrushSizeActive() && !influencePicker.isSamplingActive();
}

void PaintContext::updateMouseInfo(const MEvent& event) {
    short x = 0;
    short y = 0;
    event.getPosition(x, y);
    // Read again on every event, so the modifier keys held at that moment pick the variation the
    // brush outline shows.
    strokeSettings =
        PaintSettings::global.variationForInput(event.isModifierControl(), event.isModifierShift());
    EventPosition position;
    position.x = x;
    position.y = y;
    currentMouseInfo = calcMouseInfo(position, strokeSettings, selection);
}

MStatus PaintContext::doPress(MEvent& event, MHWRender::MUIDrawManager&,
                              const MHWRender::MFrameContext&) {
    // With no painted mesh, presses do nothing.
    if (manager == nullptr)
        return MS::kSuccess;
    // Marked active before a command exists, so finishStroke resets the cursor and the flag even
    // when no command could be made.
    input.setStrokeActive(true);
    // The dynamic_cast gives null when the host returns a different command type; beginStroke then
    // paints nothing.
    toolCommand = dynamic_cast<PaintContextToolCommand*>(newToolCommand());
    setCursor(MCursor::crossHairCursor);
    // Without the display shape, no redraw refreshes the cache, so the positions are read here.
    if (!displayShape.isValid())
        refreshMeshCache();
    updateMouseInfo(event);
    // The point a brush-size drag measures from.
    pressMouseInfo = currentMouseInfo;
    if (influencePicker.isSamplingActive())
        influencePicker.mouseClicked();
    if (isDefaultPaintMode())
        beginStroke();
    initiateRedraw();
    return MS::kSuccess;
}

void PaintContext::beginStroke() {
    if (strokeSettings.sampleJointOnStrokeStart) {
        influencePicker.mouseMoved(currentMouseInfo);
        influencePicker.sampleCurrentInfluence();
    }
    // Without a tool command the stroke could not be undone: nothing is painted then.
    if (toolCommand == nullptr)
        return;
    strokePainted = false;
    // The command's change record is handed to the handler, so every stamp of this stroke is
    // recorded for undo.
    brushHandler.beginStroke(toolCommand->change, strokeSettings);
    applyPaintStamp();
}

MStatus PaintContext::doDrag(MEvent& event, MHWRender::MUIDrawManager&,
                             const MHWRender::MFrameContext&) {
    if (manager == nullptr)
        return MS::kSuccess;
    updateMouseInfo(event);
    // While the brush-size drag or influence sampling is on, a drag moves the mouse info but
    // paints nothing.
    if (isDefaultPaintMode())
        applyPaintStamp();
    initiateRedraw();
    return MS::kSuccess;
}

MStatus PaintContext::doRelease(MEvent& event, MHWRender::MUIDrawManager&,
                                const MHWRender::MFrameContext&) {
    if (manager == nullptr)
        return MS::kSuccess;
    finishStroke();
    // Read after the stroke has ended, so the outline is redrawn at the point of release.
    updateMouseInfo(event);
    initiateRedraw();
    return MS::kSuccess;
}

void PaintContext::finishStroke() {
    // A release without a press, or a release of the mesh while no stroke is running, does
    // nothing.
    if (!input.isStrokeActive())
        return;
    // Ends the handler's stroke even when no command was made.
    brushHandler.endStroke();
    if (toolCommand != nullptr) {
        // A stroke that never reached a vertex (pressed and dragged off the mesh) is no step
        // worth undoing: unbound, its command is not undoable.
        if (!strokePainted)
            toolCommand->change.layer = nullptr;
        PaintContextToolCommand* finished = toolCommand;
        // The host owns the command from here on, and deletes one that records nothing.
        toolCommand = nullptr;
        finished->finalize();
    }
    setCursor(MCursor::defaultCursor);
    input.setStrokeActive(false);
}

MStatus PaintContext::doPtrMoved(MEvent& event, MHWRender::MUIDrawManager&,
                                 const MHWRender::MFrameContext&) {
    if (manager == nullptr)
        return MS::kSuccess;
    updateMouseInfo(event);
    // Hovering only updates the mouse info and the picker; it never paints.
    influencePicker.mouseMoved(currentMouseInfo);
    initiateRedraw();
    return MS::kSuccess;
}

void PaintContext::applyPaintStamp() {
    // Stamps only inside an active stroke that the handler accepted.
    if (manager == nullptr || !input.isStrokeActive() || !brushHandler.isStrokeValid())
        return;
    const MeshCache& cache = MeshCache::current();
    // Positions of another mesh (or none yet) cannot be painted with this mesh's stroke.
    if (cache.vertexCount() != manager->getMeshVertCount())
        return;

    BrushHandler::StampInput stampInput;
    stampInput.projectionMode = strokeSettings.brushProjectionMode;
    stampInput.decideMirrorSide = true;
    stampInput.frustum = &currentMouseInfo.frustum;
    // The seeds live on this stack frame, and stampInput only points at them; both are used within
    // this call.
    int seeds[3] = {0, 0, 0};
    // In screen projection the frustum alone picks the vertices, so no hit on the mesh is needed.
    if (stampInput.projectionMode != BRUSH_PROJECTION_SCREEN) {
        // The surface brush needs a point on the mesh to grow from.
        if (!currentMouseInfo.hit)
            return;
        // The hit triangle's three vertex indices are the seeds.
        for (int k = 0; k < 3; ++k)
            seeds[k] = static_cast<int>(currentMouseInfo.triangle[k]);
        stampInput.centre = currentMouseInfo.hitPoint;
        stampInput.seeds = seeds;
        stampInput.seedCount = 3;
    }
    brushHandler.collectStampRange(cache.getPositions().data(), cache.vertexCount(), stampInput,
                                   selection);
    // One stamp that reaches a vertex is enough to keep the stroke's command undoable.
    if (brushHandler.getStampRange().size() > 0)
        strokePainted = true;
    brushHandler.stamp();
}

MStatus PaintContext::drawFeedback(MHWRender::MUIDrawManager& drawManager,
                                   const MHWRender::MFrameContext& frameContext) {
    if (manager == nullptr)
        return MS::kSuccess;
    MStatus status;
    const MDagPath frameCamera = frameContext.getCurrentCameraPath(&status);
    MDagPath viewCamera;
    M3dView::active3dView().getCamera(viewCamera);
    // Draws only in the view whose camera is the active view's. With several panes, the brush
    // appears only in the active one.
    if (!status || !(frameCamera == viewCamera))
        return MS::kSuccess;
    updateScreen(drawManager, frameContext);
    return MS::kSuccess;
}

void PaintContext::updateScreen(MHWRender::MUIDrawManager& drawManager,
                                const MHWRender::MFrameContext& frameContext) {
    // The brush-size drag comes first and draws only while the mouse is held; otherwise nothing is
    // drawn.
    if (input.isBrushSizeActive()) {
        if (input.isStrokeActive()) {
            brushSizeContext.updateScreen(strokeSettings, pressMouseInfo, currentMouseInfo,
                                          drawManager, frameContext);
            // Stored on every frame of the drag, so the new radius outlives this stroke in the
            // global settings.
            storeBrushSizeDrag();
        }
        return;
    }
    if (influencePicker.isSamplingActive()) {
        influencePicker.updateScreen(currentMouseInfo, drawManager, frameContext);
        return;
    }
    if (strokeSettings.brushProjectionMode == BRUSH_PROJECTION_SCREEN)
        drawScreenBrush(drawManager);
    else if (currentMouseInfo.hit)
        drawSurfaceBrush(drawManager);
}

void PaintContext::storeBrushSizeDrag() {
    PaintModeSettings& stored = PaintSettings::global.currentPaintModeSettings();
    stored.brushRadius = strokeSettings.brushRadius;
    stored.brushRadiusScreen = strokeSettings.brushRadiusScreen;
}

void PaintContext::drawSurfaceBrush(MHWRender::MUIDrawManager& drawManager) const {
    const MPoint centre = currentMouseInfo.hitPoint.asPoint();
    const MVector normal = currentMouseInfo.normal.asVector();
    drawManager.beginDrawable(MHWRender::MUIDrawManager::kAutomatic);
    drawManager.setDepthPriority(MHWRender::MRenderItem::sDormantWireDepthPriority);
    drawManager.setColor(BRUSH_COLOR);
    // The circle lies in the plane given by the hit normal, with its radius in world units; the
    // dot beside it is a filled circle in pixels.
    drawManager.circle(centre, normal, strokeSettings.brushRadius, false);
    drawManager.circle2d(currentMouseInfo.position.asPoint(), MOUSE_DOT_RADIUS, true);
    // A ratio of the radius: with 0.5 and a radius of 2, the dashed guide has radius 1. A value of
    // 0 or less draws no guide.
    const double inner = calcIntermediateBrushRadius(strokeSettings.brushShape);
    if (inner > 0.0) {
        drawManager.setColor(GUIDE_COLOR);
        drawManager.setLineStyle(MHWRender::MUIDrawManager::kDashed);
        drawManager.circle(centre, normal, inner * strokeSettings.brushRadius, false);
    }
    drawManager.endDrawable();
}

void PaintContext::drawScreenBrush(MHWRender::MUIDrawManager& drawManager) const {
    const MPoint centre = currentMouseInfo.position.asPoint();
    drawManager.beginDrawable(MHWRender::MUIDrawManager::kAutomatic);
    drawManager.setDepthPriority(SCREEN_BRUSH_DEPTH_PRIORITY);
    drawManager.setColor(BRUSH_COLOR);
    // The radius is in pixels, centred on the mouse.
    drawManager.circle2d(centre, strokeSettings.brushRadiusScreen, false);
    const double inner = calcIntermediateBrushRadius(strokeSettings.brushShape);
    if (inner > 0.0) {
        drawManager.setColor(GUIDE_COLOR);
        drawManager.setLineStyle(MHWRender::MUIDrawManager::kDashed);
        drawManager.circle2d(centre, inner * strokeSettings.brushRadiusScreen, false);
    }
    drawManager.endDrawable();
}
