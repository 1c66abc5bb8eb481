#pragma once

// Making the API's event and frame context objects, which plug-ins cannot make themselves.

#include <maya/MEvent.h>
#include <maya/MFrameContext.h>

namespace host_viewport {

struct EventAccess {
    static MEvent make(short x, short y, int button, int modifiers) {
        MEvent event;
        event.x = x;
        event.y = y;
        event.button = button;
        event.modifiers = modifiers;
        return event;
    }
};

struct FrameContextAccess {
    static MHWRender::MFrameContext make() { return MHWRender::MFrameContext(); }
};

} // namespace host_viewport
