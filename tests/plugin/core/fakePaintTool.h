/*
 * Test double for the active paint tool. Constructing it makes it the current ActivePaintTool, and
 * destroying it sets the current tool back to null, so only one should live at a time. Each
 * overridden tool action appends a short text to calls, in call order, and does nothing else
 * except update displayNodeVisible. The getters return the public fields, which tests set
 * directly.
 */
#pragma once

// A paint tool standing in for the interactive one: records what commands and callbacks ask of
// it, and is the active tool while it lives.

#include "core/SelectionWeight.h"
#include "core/paintcontext/ActivePaintTool.h"
#include "core/paintcontext/OnScreenHelpContext.h"

#include <string>
#include <vector>

namespace layers_test {

class FakePaintTool : public ActivePaintTool {
public:
    FakePaintTool() { ActivePaintTool::setCurrent(this); }
    ~FakePaintTool() override { ActivePaintTool::setCurrent(nullptr); }
    // Copies are deleted because each copy's destructor would also reset the current tool to null
    // while the original still lives.
    FakePaintTool(const FakePaintTool&) = delete;
    FakePaintTool& operator=(const FakePaintTool&) = delete;

    bool isDisplayNodeVisible() const override { return displayNodeVisible; }
    void setDisplayNodeVisible(bool visible) override {
        displayNodeVisible = visible;
        calls.push_back(visible ? "displayNodeVisible 1" : "displayNodeVisible 0");
    }
    void setBrushSizeActive(bool active) override {
        calls.push_back(active ? "brushSize 1" : "brushSize 0");
    }
    void toggleHelpContext() override { calls.push_back("toggleHelp"); }
    void setInfluenceSamplingActive(bool active) override {
        calls.push_back(active ? "sampleInfluence 1" : "sampleInfluence 0");
    }
    void viewFit() override { calls.push_back("viewFit"); }
    void currentPaintTargetChanged() override { calls.push_back("paintTargetChanged"); }
    SkinLayerManager* layerManager() const override { return manager; }
    const SelectionWeight& selectionWeight() const override { return selection; }
    OnScreenHelpContext& onScreenHelp() override { return help; }

    bool displayNodeVisible = true;
    // Stays null unless the test assigns a manager, and layerManager returns it as is.
    SkinLayerManager* manager = nullptr;
    SelectionWeight selection;
    OnScreenHelpContext help;
    std::vector<std::string> calls;
};

} // namespace layers_test
