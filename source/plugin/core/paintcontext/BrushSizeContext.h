#pragma once

// The brush-size drag: with its hotkey held, pressing and dragging sets the brush radius from
// the distance between the press (the anchor) and the mouse, in pixels for the screen
// projection and in mesh units (from the anchor's hit point to the mouse ray) for the surface
// projection. It draws the anchor and the circle of the radius it sets.

#include "core/paintcontext/MouseInfo.h"
#include "core/paintcontext/PaintModeSettings.h"

#include <maya/MFrameContext.h>
#include <maya/MUIDrawManager.h>

class BrushSizeContext {
public:
    // Edits the settings' brushRadiusScreen or brushRadius, then tells the user interface.
    void updateScreen(PaintModeSettings& settings, const MouseInfo& press, const MouseInfo& current,
                      MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext);

    // The surface radius the drag gives: the distance from the hit point to the closest point
    // of the view ray through the mouse.
    static double surfaceRadius(const VectorMath::vector& hitPoint, EventPosition mouse);
    static double screenRadius(EventPosition anchor, EventPosition mouse);
};
