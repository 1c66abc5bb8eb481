/*
 * Records draw calls: beginGroup resets the drawing state and numbers groups from 0, and record
 * stamps each primitive with the owner, its group and a copy of the current state.
 */
#include "DrawRecording.h"

#include <utility>

namespace host_viewport {

// Settings from the previous group never carry over, because current is reset to defaults.
void DrawRecorder::beginGroup(MHWRender::MUIDrawManager::Selectability selectability) {
    current = DrawState();
    current.selectability = selectability;
    inGroup = true;
    ++groups;
}

void DrawRecorder::record(Drawable drawable) {
    if (out == nullptr)
        return;
    drawable.owner = owner;
    // For example, after two beginGroup calls the group is 1; after endGroup it is -1.
    drawable.group = inGroup ? groups - 1 : -1;
    drawable.state = current;
    out->push_back(std::move(drawable));
}

} // namespace host_viewport
