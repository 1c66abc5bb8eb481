#include "core/paintcontext/ActivePaintTool.h"

namespace {

// Main thread only, like every tool event and command.
ActivePaintTool* currentTool = nullptr;

} // namespace

ActivePaintTool* ActivePaintTool::current() {
    return currentTool;
}

void ActivePaintTool::setCurrent(ActivePaintTool* tool) {
    currentTool = tool;
}
