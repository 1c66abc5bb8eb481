#pragma once

// What commands and callbacks may ask of the interactive paint tool while it runs: its display
// node, its input actions and its influence highlight. The paint tool registers itself as the
// current one while it is active; commands that need it fail or do nothing while there is none.
// The display shape draws what the tool paints through it.

class OnScreenHelpContext;
class SelectionWeight;
class SkinLayerManager;

class ActivePaintTool {
public:
    virtual ~ActivePaintTool() = default;

    virtual bool isDisplayNodeVisible() const = 0;
    virtual void setDisplayNodeVisible(bool visible) = 0;

    // Hotkey actions of the tool's input handler.
    virtual void setBrushSizeActive(bool active) = 0;
    virtual void toggleHelpContext() = 0;
    virtual void setInfluenceSamplingActive(bool active) = 0;
    virtual void viewFit() = 0;

    // The current layer's paint target changed: the influence highlight follows it.
    virtual void currentPaintTargetChanged() = 0;

    // What the display shape draws: the painted mesh's manager (null: nothing to paint), its
    // selection weights and the tool's on-screen help.
    virtual SkinLayerManager* layerManager() const = 0;
    virtual const SelectionWeight& selectionWeight() const = 0;
    virtual OnScreenHelpContext& onScreenHelp() = 0;

    // The active tool, or none.
    static ActivePaintTool* current();
    // The tool sets itself when it starts and clears (nullptr) when it stops.
    static void setCurrent(ActivePaintTool* tool);
};
