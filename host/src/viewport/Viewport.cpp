/*
 * Holds the single view and decides when it redraws. requestRedraw marks a redraw as pending only
 * inside a statement, and commandEnded performs it when the outermost command ends, then deletes
 * finished tool commands. redraw builds a fresh record, has the shapes drawn and lets the current
 * context add its feedback, then replaces the last record.
 */
#include "Viewport.h"

#include "DefaultCameraNodes.h"
#include "EventAccess.h"
#include "SelectionEvents.h"
#include "ToolContexts.h"
#include "ViewCamera.h"

namespace host_viewport {

Viewport& Viewport::instance() {
    static Viewport viewport;
    return viewport;
}

Viewport::Viewport() {
    record.width = viewSettings().width;
    record.height = viewSettings().height;
    record.camera = cameraShapePath();
    record.context = ToolContexts::kBuiltinName;
    record.cursor = MCursor::defaultCursor.name();
}

void Viewport::requestRedraw() {
    if (!redrawing && depth > 0)
        pending = true;
}

void Viewport::redraw() {
    // This flag stops a redraw started from inside another redraw from nesting.
    if (redrawing)
        return;
    redrawing = true;
    pending = false;
    RedrawRecord next;
    next.frame = ++frames;
    next.width = viewSettings().width;
    next.height = viewSettings().height;
    next.camera = cameraShapePath();
    drawShapes(next);
    ContextEntry& current = ToolContexts::instance().current();
    next.context = current.name;
    next.cursor = current.cursor.name();
    DrawRecorder recorder(current.name, &next.drawables);
    MHWRender::MUIDrawManager drawManager = DrawManagerAccess::make(recorder);
    const MHWRender::MFrameContext frameContext = FrameContextAccess::make();
    current.context->drawFeedback(drawManager, frameContext);
    // The record is replaced only after drawing ends, so lastRedraw shows the previous frame until
    // then.
    record = std::move(next);
    redrawing = false;
}

void Viewport::commandStarted() {
    if (depth == 0)
        SelectionEvents::instance().statementStarted();
    SelectionEvents::instance().commandStarted();
    ++depth;
}

void Viewport::commandEnded() {
    SelectionEvents::instance().commandEnded();
    if (--depth > 0)
        return;
    if (pending)
        redraw();
    // Finished tools are released after the redraw, once the statement is over.
    ToolContexts::instance().releaseFinishedTools();
}

} // namespace host_viewport
