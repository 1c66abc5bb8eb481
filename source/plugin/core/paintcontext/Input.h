#pragma once

// The paint tool's hotkey actions: the brush-size drag, influence sampling, the on-screen help
// and focusing the view. The brush-size drag and sampling cannot be switched on while a stroke
// is in progress (a button is held), so a stroke never changes its meaning half-way.

class PaintContext;

class Input {
public:
    explicit Input(PaintContext& context) : context(context) {}

    void setBrushSizeActive(bool active);
    void setInfluenceSamplingActive(bool active);
    void toggleHelpContext();
    // Moves the camera to look at the current layer's paint target.
    void viewFit();

    bool isStrokeActive() const { return strokeActive; }
    void setStrokeActive(bool active) { strokeActive = active; }
    bool isBrushSizeActive() const { return brushSizeActive; }

private:
    PaintContext& context;
    bool strokeActive = false;
    bool brushSizeActive = false;
};
