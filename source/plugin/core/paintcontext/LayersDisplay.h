#pragma once

// The weight-colour cache of one layer manager. The layer model tells it which vertices changed
// and when to redraw; the colour computation and the redraw hook join it with the paint tool's
// display. Until then these notifications have nothing to update.

#include <cstdint>

class VertexRange;

class LayersDisplay {
public:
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

    // The colours of these vertices are out of date.
    void markRange(const VertexRange& range) { static_cast<void>(range); }
    // Every colour is out of date (current layer or paint target changed).
    void markAll() {}
    // Asks the host to redraw the viewport, when a redraw hook is set.
    void refreshScreen() {}
};
