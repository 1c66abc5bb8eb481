#pragma once

#include <maya/MColor.h>
#include <maya/MPoint.h>
#include <maya/MString.h>
#include <maya/MVector.h>

namespace host_viewport {
class DrawRecorder;
struct DrawManagerAccess;
} // namespace host_viewport

namespace MHWRender {

// Draws the user interface's marks over the view (brush circles, guides, texts). This host
// records each primitive with the state in force at the call; the recording of a redraw is
// what viewDraw reports. 2D positions are window coordinates.
class MUIDrawManager {
public:
    enum Selectability { kNonSelectable, kSelectable, kAutomatic };
    enum LineStyle { kSolid, kShortDotted, kShortDashed, kDashed, kDotted };
    enum TextAlignment { kLeft, kCenter, kRight };

    MUIDrawManager(const MUIDrawManager&) = delete;
    MUIDrawManager& operator=(const MUIDrawManager&) = delete;

    // Starts a group and resets the state: white, solid lines of width 1, depth priority 0.
    void beginDrawable(Selectability selectability = kAutomatic, unsigned int selectionName = 0);
    void endDrawable();

    void setColor(const MColor& color);
    void setLineStyle(LineStyle style);
    void setLineWidth(float width);
    void setDepthPriority(unsigned int priority);

    void circle(const MPoint& center, const MVector& normal, double radius, bool filled = false);
    void circle2d(const MPoint& center, double radius, bool filled = false);
    void line2d(const MPoint& startPoint, const MPoint& endPoint);
    // backgroundSize is accepted and not used: the background covers the text.
    void text2d(const MPoint& position, const MString& text, TextAlignment alignment = kLeft,
                const int* backgroundSize = nullptr, const MColor* backgroundColor = nullptr,
                bool dynamic = false);

private:
    friend struct host_viewport::DrawManagerAccess;
    explicit MUIDrawManager(host_viewport::DrawRecorder& recorder) : recorder(recorder) {}
    host_viewport::DrawRecorder& recorder;
};

} // namespace MHWRender
