#pragma once

// The weight-colour cache of one layer manager: one colour per vertex showing the layer being
// painted. The layer model marks the vertices whose colours went stale; the colours are
// recomputed only when the display asks for them, so many edits between two redraws cost one
// recomputation, and only of the vertices they touched.

#include "core/simpleBuffer.h"
#include "core/vertexrange.h"

#include <cstdint>
#include <functional>
#include <vector>

class SkinLayer;

class LayersDisplay {
public:
    struct rgba {
        float r;
        float g;
        float b;
        float a;
    };

    // The user's display choices, kept with the paint settings.
    struct Settings {
        // 0 all influences in their colours, 1 the current influence as a grey ramp, 2 as a
        // colour ramp.
        std::int32_t weightsDisplayMode = 0;
        // Show the layer's effective content (after its mirror effects).
        bool layerEffectsDisplay = false;
        bool showSelectedVertsOnly = false;

        bool operator==(const Settings& o) const {
            return weightsDisplayMode == o.weightsDisplayMode &&
                   layerEffectsDisplay == o.layerEffectsDisplay &&
                   showSelectedVertsOnly == o.showSelectedVertsOnly;
        }
        bool operator!=(const Settings& o) const { return !(*this == o); }
    };

    // Asks the host to redraw the viewport.
    using RefreshFunction = std::function<void()>;

    // The colours of these vertices are out of date. Costs no more than the range: marks are
    // collected, not computed, and nothing is collected while every colour is stale anyway.
    void markRange(const VertexRange& range);
    // Every colour is out of date (current layer or paint target changed, undo of a tool).
    void markAll();
    // One colour per vertex from now on; all of them stale.
    void resize(unsigned int vertexCount);
    // Takes the settings over, re-colours and redraws, when they differ from the ones in use.
    void setSettings(const Settings& newSettings);
    const Settings& getSettings() const { return settings; }

    // Set by the paint tool while it shows this manager's layer; may be empty.
    void setRefreshFunction(RefreshFunction function) { refreshFunction = std::move(function); }
    // Calls the refresh function when one is set.
    void refreshScreen();

    // Recomputes the stale colours from the layer (none: no current layer), then nothing is
    // stale. Called right before the colours are handed to the viewport.
    void recalcDirtyRange(const SkinLayer* layer);

    bool hasDirtyVertices() const { return allDirty ? vertexCount() > 0 : !dirty.empty(); }
    unsigned int vertexCount() const { return static_cast<unsigned int>(colors.size); }
    const SimpleBuffer<rgba>& getColors() const { return colors; }

private:
    void calculateColors(const SkinLayer& layer, const VertexRange& range);
    void clearDirty();

    Settings settings;
    SimpleBuffer<rgba> colors;
    RefreshFunction refreshFunction;
    // Scratch of the all-influences rule: one colour per influence column.
    std::vector<float> columnColors;
    // Marked vertices, unless allDirty says every colour is stale; may name vertices beyond the
    // colour buffer (the colour computation skips them).
    VertexRange dirty;
    bool allDirty = false;
};
