/*
 * Implements the draw manager over a DrawRecorder. Setters change the recorder's current state,
 * which each later primitive copies. Each primitive call fills a Drawable with its kind and
 * geometry and passes it to the recorder, which discards it when it has no list.
 */
#include <maya/MUIDrawManager.h>

#include "DrawRecording.h"

namespace MHWRender {

using host_viewport::Drawable;

namespace {

// Only x, y and z are copied; the point's w is dropped.
void copy3(const MPoint& point, double out[3]) {
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

} // namespace

// The second argument is ignored. Any state set before this call is reset to defaults by
// beginGroup.
void MUIDrawManager::beginDrawable(Selectability selectability, unsigned int) {
    recorder.beginGroup(selectability);
}

void MUIDrawManager::endDrawable() {
    recorder.endGroup();
}

// Setters affect only primitives recorded after them, until the next beginDrawable resets the
// state.
void MUIDrawManager::setColor(const MColor& color) {
    recorder.state().color = color;
}

void MUIDrawManager::setLineStyle(LineStyle style) {
    recorder.state().lineStyle = style;
}

void MUIDrawManager::setLineWidth(float width) {
    recorder.state().lineWidth = width;
}

void MUIDrawManager::setDepthPriority(unsigned int priority) {
    recorder.state().depthPriority = priority;
}

void MUIDrawManager::circle(const MPoint& center, const MVector& normal, double radius,
                            bool filled) {
    Drawable drawable;
    drawable.kind = Drawable::Kind::kCircle;
    copy3(center, drawable.a);
    // The normal is stored as given, without normalizing it.
    drawable.b[0] = normal.x;
    drawable.b[1] = normal.y;
    drawable.b[2] = normal.z;
    drawable.radius = radius;
    drawable.filled = filled;
    recorder.record(std::move(drawable));
}

void MUIDrawManager::circle2d(const MPoint& center, double radius, bool filled) {
    Drawable drawable;
    drawable.kind = Drawable::Kind::kCircle2d;
    copy3(center, drawable.a);
    drawable.radius = radius;
    drawable.filled = filled;
    recorder.record(std::move(drawable));
}

void MUIDrawManager::line2d(const MPoint& startPoint, const MPoint& endPoint) {
    Drawable drawable;
    drawable.kind = Drawable::Kind::kLine2d;
    copy3(startPoint, drawable.a);
    copy3(endPoint, drawable.b);
    recorder.record(std::move(drawable));
}

// The integer pointer and the final flag are ignored. Without a background color, hasBackground is
// false and background keeps its default.
void MUIDrawManager::text2d(const MPoint& position, const MString& text, TextAlignment alignment,
                            const int*, const MColor* backgroundColor, bool) {
    Drawable drawable;
    drawable.kind = Drawable::Kind::kText2d;
    copy3(position, drawable.a);
    drawable.text = text.str();
    drawable.alignment = alignment;
    drawable.hasBackground = backgroundColor != nullptr;
    if (backgroundColor != nullptr)
        drawable.background = *backgroundColor;
    recorder.record(std::move(drawable));
}

} // namespace MHWRender
