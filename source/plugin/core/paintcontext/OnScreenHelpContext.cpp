#include "core/paintcontext/OnScreenHelpContext.h"

#include <maya/MPoint.h>
#include <maya/MString.h>

namespace {

constexpr int KEY_X = 10;
constexpr int DESCRIPTION_X = 50;
constexpr int LINE_HEIGHT = 20;

struct HotkeyLine {
    const char* key;
    const char* description;
};

// Line i of the shown help is entry i.
constexpr HotkeyLine HELP_LINES[] = {
    {"Shortcuts:", ""},        {"b", "brush size"},
    {"i", "brush intensity"},  {"Shift", "smooth"},
    {"Ctrl", "invert brush"},  {"Ctrl+f", "flood"},
    {"s", "select influence"}, {"f", "focus viewport to influence"},
    {"h", "toggle help"},
};

// While the help is hidden only the hint for showing it is drawn, just below the middle of the
// view's left edge.
constexpr int HIDDEN_HINT_LINE = 3;

} // namespace

void OnScreenHelpContext::updateScreen(MHWRender::MUIDrawManager& drawManager,
                                       const MHWRender::MFrameContext& frameContext) {
    frameContext.getViewportDimensions(originX, originY, width, height);
    textTop = height / 2 - 10;
    if (!visible) {
        hotkeyText(drawManager, HIDDEN_HINT_LINE, "h", "toggle help");
        return;
    }
    int line = 0;
    for (const HotkeyLine& entry : HELP_LINES)
        hotkeyText(drawManager, line++, entry.key, entry.description);
}

void OnScreenHelpContext::hotkeyText(MHWRender::MUIDrawManager& drawManager, int line,
                                     const char* key, const char* description) const {
    // Window coordinates grow upwards: later lines are lower.
    const double y = textTop + (2 - line) * LINE_HEIGHT;
    drawManager.beginDrawable();
    drawManager.text2d(MPoint(KEY_X, y), MString(key), MHWRender::MUIDrawManager::kLeft);
    drawManager.text2d(MPoint(DESCRIPTION_X, y), MString(description),
                       MHWRender::MUIDrawManager::kLeft);
    drawManager.endDrawable();
}
