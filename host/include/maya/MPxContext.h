#pragma once

#include <maya/MCursor.h>
#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MUIDrawManager.h>

class MPxToolCommand;

namespace host_viewport {
struct ContextEntry;
struct ContextAccess;
} // namespace host_viewport

// Base of tool contexts: the current context receives the view's mouse events and draws its
// feedback in every redraw. Made by a context command (MPxContextCommand::makeObj); the host
// owns it.
class MPxContext {
public:
    MPxContext() = default;
    virtual ~MPxContext() = default;
    MPxContext(const MPxContext&) = delete;
    MPxContext& operator=(const MPxContext&) = delete;

    // When the context becomes current, with an event at (0, 0) without button or modifier.
    virtual void toolOnSetup(MEvent& event);
    // When another context becomes current, and before the context is deleted while current.
    virtual void toolOffCleanup();

    virtual MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                            const MHWRender::MFrameContext& context);
    virtual MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                           const MHWRender::MFrameContext& context);
    virtual MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                              const MHWRender::MFrameContext& context);
    virtual MStatus doPtrMoved(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                               const MHWRender::MFrameContext& context);
    // In every redraw while the context is current.
    virtual MStatus drawFeedback(MHWRender::MUIDrawManager& drawManager,
                                 const MHWRender::MFrameContext& context);

    virtual MString stringClassName() const;

protected:
    // A new object of the tool command registered with the context command, or null when
    // there is none. A previous tool command that was never finalized is deleted.
    MPxToolCommand* newToolCommand();
    MStatus setCursor(const MCursor& cursor);

private:
    friend struct host_viewport::ContextAccess;
    host_viewport::ContextEntry* entry = nullptr;
};
