/*
 * Counts the open update scopes. Only the step from one open scope to none applies the pending
 * changes and then redraws.
 */
#include "core/FlattenerSuspendState.h"

#include "core/SkinLayerManager.h"
#include "core/assertions.h"

void FlattenerSuspendState::addRef() {
    ++refCount;
}

void FlattenerSuspendState::removeRef() {
    VRDL2_ASSERT(refCount > 0);
    --refCount;
    if (refCount != 0)
        return;
    manager.getFlattener().applyChanges();
    manager.getDisplay().refreshScreen();
}
