/*
 * Ties one update scope to this object's lifetime: construction opens it, and destruction closes
 * it, possibly mixing.
 */
#include "core/FlushUpdates.h"

#include "core/SkinLayerManager.h"

FlushUpdates::FlushUpdates(SkinLayerManager& manager) : manager(manager) {
    manager.getSuspendState().addRef();
}

FlushUpdates::~FlushUpdates() {
    manager.getSuspendState().removeRef();
}
