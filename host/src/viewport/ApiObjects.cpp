// The API side of the view: the view itself, frame contexts, events, cursors, and the base
// behaviour of contexts and tool commands.

#include <maya/M3dView.h>
#include <maya/MCursor.h>
#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MPxContext.h>
#include <maya/MPxToolCommand.h>

#include "DefaultCameraNodes.h"
#include "ToolContexts.h"
#include "ViewCamera.h"
#include "Viewport.h"

#include "../commands/UndoQueue.h"
#include "../graph/Node.h"

#include <string>

// A cursor is only a name here; setCursor stores the whole MCursor in the context's entry.
const MCursor MCursor::defaultCursor("default");
const MCursor MCursor::crossHairCursor("crossHair");
const MCursor MCursor::doubleCrossHairCursor("doubleCrossHair");
const MCursor MCursor::editCursor("edit");
const MCursor MCursor::handCursor("hand");
const MCursor MCursor::pencilCursor("pencil");

// Returns the coordinates stored when EventAccess::make built the event, and never fails.
MStatus MEvent::getPosition(short& xPos, short& yPos) const {
    xPos = x;
    yPos = y;
    return MS::kSuccess;
}

MEvent::MouseButtonType MEvent::mouseButton(MStatus* status) const {
    if (status != nullptr)
        *status = MS::kSuccess;
    // The stored int is cast straight to the enum, so the button given to EventAccess::make must
    // already be one of the enum's values.
    return static_cast<MouseButtonType>(button);
}

namespace {

// Resolves the default camera shape to a DAG path, and fails when the current scene has no default
// camera shape.
MStatus cameraPath(MDagPath& path) {
    host_detail::Node* shape = host_viewport::cameraShape();
    if (shape == nullptr)
        return MStatus(MS::kFailure, "the scene has no default camera");
    return MDagPath::getAPathTo(shape->handle(), path);
}

} // namespace

// Every view is a default-constructed M3dView, and its methods read the shared view settings and
// the default camera, so all views behave as one.
M3dView M3dView::active3dView(MStatus* status) {
    if (status != nullptr)
        *status = MS::kSuccess;
    return M3dView();
}

// Builds the ray through the pixel from the current camera frame and view settings. A failed
// camera read is returned as is, and the two points are left untouched.
MStatus M3dView::viewToWorld(short xPos, short yPos, MPoint& nearClipPt, MPoint& farClipPt) const {
    host_viewport::CameraFrame frame;
    const MStatus status = host_viewport::readCameraFrame(frame);
    if (!status)
        return status;
    host_viewport::viewRay(frame, host_viewport::viewSettings(), xPos, yPos, nearClipPt, farClipPt);
    return MS::kSuccess;
}

MStatus M3dView::getCamera(MDagPath& camera) {
    return cameraPath(camera);
}

// Both flags are ignored; it only asks the viewport to redraw.
MStatus M3dView::refresh(bool, bool) {
    host_viewport::Viewport::instance().requestRedraw();
    return MS::kSuccess;
}

namespace MHWRender {

// When the camera cannot be read, both outputs are zeroed. For a point that is not in front of the
// camera, failure is returned and the outputs are not reset here.
MStatus MFrameContext::worldToViewport(const MPoint& inPoint, double& windowX,
                                       double& windowY) const {
    host_viewport::CameraFrame frame;
    const MStatus status = host_viewport::readCameraFrame(frame);
    if (!status) {
        windowX = windowY = 0.0;
        return status;
    }
    if (!host_viewport::worldToWindow(frame, host_viewport::viewSettings(), inPoint, windowX,
                                      windowY))
        return MStatus(MS::kFailure, "the point is not in front of the camera");
    return MS::kSuccess;
}

// The origin is always 0,0, and the size is the view settings' width and height.
MStatus MFrameContext::getViewportDimensions(int& originX, int& originY, int& width,
                                             int& height) const {
    originX = 0;
    originY = 0;
    width = host_viewport::viewSettings().width;
    height = host_viewport::viewSettings().height;
    return MS::kSuccess;
}

// The path is returned even when no camera was found, so callers must check status.
MDagPath MFrameContext::getCurrentCameraPath(MStatus* status) const {
    MDagPath path;
    const MStatus found = cameraPath(path);
    if (status != nullptr)
        *status = found;
    return path;
}

} // namespace MHWRender

// The base context handlers do nothing and report success, so a plug-in context can override only
// the events it handles.
void MPxContext::toolOnSetup(MEvent&) {}

void MPxContext::toolOffCleanup() {}

MStatus MPxContext::doPress(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) {
    return MS::kSuccess;
}

MStatus MPxContext::doDrag(MEvent&, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) {
    return MS::kSuccess;
}

MStatus MPxContext::doRelease(MEvent&, MHWRender::MUIDrawManager&,
                              const MHWRender::MFrameContext&) {
    return MS::kSuccess;
}

MStatus MPxContext::doPtrMoved(MEvent&, MHWRender::MUIDrawManager&,
                               const MHWRender::MFrameContext&) {
    return MS::kSuccess;
}

MStatus MPxContext::drawFeedback(MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&) {
    return MS::kSuccess;
}

MString MPxContext::stringClassName() const {
    return MString();
}

// Creates a tool command with the creator registered for this context's command, owned by the
// entry as pendingTool. This replaces and destroys any earlier pending command, so the returned
// pointer is valid only until the next call or until doFinalize. It returns null when the context
// is not the host's or no tool command was registered. Binding the command to its entry is what
// lets doFinalize find it.
MPxToolCommand* MPxContext::newToolCommand() {
    using host_viewport::ContextAccess;
    host_viewport::ContextEntry* owner = ContextAccess::entryOf(*this);
    if (owner == nullptr || owner->toolCreator == nullptr)
        return nullptr;
    owner->pendingTool.reset(static_cast<MPxToolCommand*>(owner->toolCreator()));
    if (owner->pendingTool != nullptr)
        ContextAccess::bind(*owner->pendingTool, owner);
    return owner->pendingTool.get();
}

// Fails for a context the host did not make.
MStatus MPxContext::setCursor(const MCursor& cursor) {
    host_viewport::ContextEntry* owner = host_viewport::ContextAccess::entryOf(*this);
    if (owner == nullptr)
        return MStatus(MS::kFailure, "the context is not the host's");
    owner->cursor = cursor;
    return MS::kSuccess;
}

MStatus MPxToolCommand::finalize() {
    return MStatus(MS::kNotImplemented, "the tool command does not finalize");
}

// Finishes the entry's pending tool command. Ownership moves out of the entry, so a second
// doFinalize on the same command fails. Non-undoable commands are kept in the entry's finished
// list, and undoable ones go onto the undo queue under their arguments joined by spaces, e.g.
// "move", "1", "2" give "move 1 2".
MStatus MPxToolCommand::doFinalize(MArgList& command) {
    host_viewport::ContextEntry* entry = host_viewport::ContextAccess::ownerOf(*this);
    if (entry == nullptr || entry->pendingTool.get() != this)
        return MStatus(MS::kFailure, "the tool command is not pending in its context");
    std::unique_ptr<MPxToolCommand> self = std::move(entry->pendingTool);
    if (!isUndoable()) {
        entry->finished.push_back(std::move(self));
        return MS::kSuccess;
    }
    std::string name;
    for (unsigned int i = 0; i < command.length(); ++i) {
        if (i > 0)
            name += ' ';
        name += command.asString(i).str();
    }
    host_commands::UndoQueue::instance().push(std::move(self), std::move(name));
    return MS::kSuccess;
}
