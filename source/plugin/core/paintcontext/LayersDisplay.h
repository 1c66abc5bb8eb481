#pragma once

// The weight-colour cache of one layer manager. The layer model tells it which vertices changed
// and when to redraw; the colour computation and the redraw hook join it with the paint tool's
// display. Until then these notifications have nothing to update.

class VertexRange;

class LayersDisplay {
public:
    // The colours of these vertices are out of date.
    void markRange(const VertexRange& range) { static_cast<void>(range); }
    // Every colour is out of date (current layer or paint target changed).
    void markAll() {}
    // Asks the host to redraw the viewport, when a redraw hook is set.
    void refreshScreen() {}
};
