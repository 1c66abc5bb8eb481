#pragma once

// What MUIDrawManager calls leave: one entry per primitive with the drawing state in force
// at the call, in call order. A recorder writes to a list (a redraw's) or discards (events).

#include <maya/MColor.h>
#include <maya/MUIDrawManager.h>

#include <string>
#include <vector>

namespace host_viewport {

struct DrawState {
    MHWRender::MUIDrawManager::Selectability selectability = MHWRender::MUIDrawManager::kAutomatic;
    unsigned int depthPriority = 0;
    MColor color{1.0F, 1.0F, 1.0F, 1.0F};
    MHWRender::MUIDrawManager::LineStyle lineStyle = MHWRender::MUIDrawManager::kSolid;
    float lineWidth = 1.0F;
};

struct Drawable {
    enum class Kind { kCircle, kCircle2d, kLine2d, kText2d };
    std::string owner;
    int group = -1; // -1 outside any beginDrawable group
    DrawState state;
    Kind kind = Kind::kCircle;
    // circle: a center, b normal; circle2d: a center; line2d: a from, b to; text2d: a position.
    double a[3] = {0, 0, 0};
    double b[3] = {0, 0, 0};
    double radius = 0.0;
    bool filled = false;
    std::string text;
    MHWRender::MUIDrawManager::TextAlignment alignment = MHWRender::MUIDrawManager::kLeft;
    bool hasBackground = false;
    MColor background;
};

class DrawRecorder {
public:
    // Discards what is drawn when out is null.
    DrawRecorder(std::string owner, std::vector<Drawable>* out)
        : owner(std::move(owner)), out(out) {}

    void beginGroup(MHWRender::MUIDrawManager::Selectability selectability);
    void endGroup() { inGroup = false; }
    DrawState& state() { return current; }
    // Fills in the owner, group and state.
    void record(Drawable drawable);

private:
    std::string owner;
    std::vector<Drawable>* out;
    DrawState current;
    int groups = 0;
    bool inGroup = false;
};

struct DrawManagerAccess {
    static MHWRender::MUIDrawManager make(DrawRecorder& recorder) {
        return MHWRender::MUIDrawManager(recorder);
    }
};

} // namespace host_viewport
