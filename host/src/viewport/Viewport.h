#pragma once

// The view's redraws: when they happen (asked for during a statement, done once at its end,
// never in the middle of one) and what the last one recorded.

#include "DrawRecording.h"

#include "../drawing/ShapeRecord.h"

#include <string>
#include <vector>

namespace host_viewport {

struct RedrawRecord {
    unsigned long frame = 0; // 0 before the first redraw
    int width = 0;
    int height = 0;
    std::string camera;
    std::string context;
    std::string cursor;
    // Shapes drawn through geometry overrides, in DAG order.
    std::vector<ShapeRecord> shapes;
    std::vector<Drawable> drawables;
};

class Viewport {
public:
    static Viewport& instance();

    // Asks for one redraw at the end of the running statement; ignored during a redraw and
    // outside statements.
    void requestRedraw();
    // Draws the whole view now.
    void redraw();
    bool isRedrawing() const { return redrawing; }
    const RedrawRecord& lastRedraw() const { return record; }

    // The statement engine's calls around every command; the outermost is the statement.
    void commandStarted();
    void commandEnded();
    bool inStatement() const { return depth > 0; }

private:
    Viewport();
    RedrawRecord record;
    unsigned long frames = 0;
    int depth = 0;
    bool pending = false;
    bool redrawing = false;
};

// Where shapes draw in a redraw, before the current context's feedback: every drawable shape
// whose node type's draw classification has a geometry override creator, in DAG order. Its
// override (kept across redraws) updates from the graph, updates its render items, fills its
// geometry when a required stream is dirty or an item was added, and adds its UI drawables;
// the record gets the shape's items and streams.
void drawShapes(RedrawRecord& record);

} // namespace host_viewport
