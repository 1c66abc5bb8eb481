/*
 * Stores mirror options and passes their changes to the layer's changed callback.
 */
#include "core/LayerEffects.h"

void LayerEffects::setMirrorOptions(const Transfer::MirrorOptions& options) {
    mirrorOptions = options;
    changedCallback();
}

void LayerEffects::otherInputsToMirrorChanged() {
    if (isMirrorEnabled())
        changedCallback();
}
