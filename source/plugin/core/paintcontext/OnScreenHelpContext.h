#pragma once

// The paint tool's help over the view: its hotkeys as two columns of texts at the left edge,
// or only the hint for showing them. Drawn by the display shape while the paint tool runs.

#include <maya/MFrameContext.h>
#include <maya/MUIDrawManager.h>

#include <cstdint>

class OnScreenHelpContext {
public:
    bool visible = false;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t textTop = 0; // height / 2 - 10

    void toggleOnOff() { visible = !visible; }
    void updateScreen(MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext);

private:
    void hotkeyText(MHWRender::MUIDrawManager& drawManager, int line, const char* key,
                    const char* description) const;
};
