/*
 * Carries out the paint tool's hotkey actions on the PaintContext it was built with; every action
 * except the view fit asks for a redraw.
 */
#include "core/paintcontext/Input.h"

#include "core/SkinLayerManager.h"
#include "core/paintcontext/PaintContext.h"
#include "core/paintcontext/calcCenterOfInterest.h"
#include "core/paintcontext/viewFit.h"

void Input::setBrushSizeActive(bool active) {
    // A hotkey pressed mid-stroke leaves the flag false.
    brushSizeActive = active && !strokeActive;
    context.initiateRedraw();
}

void Input::setInfluenceSamplingActive(bool active) {
    SelectInfluenceContext& picker = context.getInfluencePicker();
    picker.setSamplingActive(active && !strokeActive);
    // Reads the state back, so sampling starts only when the picker actually switched it on.
    if (picker.isSamplingActive())
        picker.startSampling();
    context.initiateRedraw();
}

void Input::toggleHelpContext() {
    context.onScreenHelp().toggleOnOff();
    context.initiateRedraw();
}

void Input::viewFit() {
    const SkinLayerManager* manager = context.layerManager();
    if (manager == nullptr || manager->getCurrentLayer() == nullptr)
        return;
    MPoint centre;
    if (!calcCenterOfInterest(*manager->getCurrentLayer(), centre))
        return;
    // A camera that cannot be moved leaves the view as it is.
    static_cast<void>(::viewFit(centre));
}
