/*
 * Turns a brush-size drag into a radius and draws it. With the screen projection the radius is the
 * pixel distance from the press to the mouse. Otherwise it is the distance from the press's mesh
 * hit point to the view ray under the mouse. Each update draws the anchor dot and the circle of
 * the new radius.
 */
#include "core/paintcontext/BrushSizeContext.h"

#include "core/Callbacks.h"

#include <maya/M3dView.h>
#include <maya/MColor.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>

namespace {

const MColor ANCHOR_COLOR(1.0F, 0.0F, 0.0F, 1.0F);
constexpr double ANCHOR_RADIUS = 3.0;

} // namespace

double BrushSizeContext::screenRadius(EventPosition anchor, EventPosition mouse) {
    const double dx = static_cast<double>(mouse.x) - anchor.x;
    const double dy = static_cast<double>(mouse.y) - anchor.y;
    // Example: an anchor at (10, 10) and the mouse at (13, 14) give sqrt(9 + 16) = 5 pixels.
    return std::sqrt(dx * dx + dy * dy);
}

double BrushSizeContext::surfaceRadius(const VectorMath::vector& hitPoint, EventPosition mouse) {
    MPoint nearPoint;
    MPoint farPoint;
    M3dView::active3dView().viewToWorld(mouse.x, mouse.y, nearPoint, farPoint);
    const MVector direction = (farPoint - nearPoint).normal();
    const MPoint hit = hitPoint.asPoint();
    // Projects the hit point onto the ray: the dot product of (hit - near) with the unit direction
    // is the distance along the ray to its closest point.
    const MPoint closest = nearPoint + direction * ((hit - nearPoint) * direction);
    return (closest - hit).length();
}

void BrushSizeContext::updateScreen(PaintModeSettings& settings, const MouseInfo& press,
                                    const MouseInfo& current,
                                    MHWRender::MUIDrawManager& drawManager,
                                    const MHWRender::MFrameContext&) {
    drawManager.beginDrawable(MHWRender::MUIDrawManager::kAutomatic);
    drawManager.setColor(ANCHOR_COLOR);
    drawManager.circle2d(press.position.asPoint(), ANCHOR_RADIUS, true);
    if (settings.brushProjectionMode == BRUSH_PROJECTION_SCREEN) {
        const double radius = screenRadius(press.position, current.position);
        drawManager.circle2d(press.position.asPoint(), radius, false);
        settings.brushRadiusScreen = radius;
    } else {
        // Off the mesh there is no depth to measure the radius at.
        if (!press.hit) {
            // The drawable begun above must still be closed on this early return.
            drawManager.endDrawable();
            return;
        }
        const double radius = surfaceRadius(press.hitPoint, current.position);
        settings.brushRadius = radius;
        drawManager.circle(press.hitPoint.asPoint(), press.normal.asVector(), radius, false);
    }
    drawManager.endDrawable();
    // Reached only when one of the two radii was written.
    Callbacks::toolSettingsChanged();
}
