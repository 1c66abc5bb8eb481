#include "Viewport.h"

namespace host_viewport {

void drawShapes(RedrawRecord&) {
    // Shapes with geometry overrides are drawn here, in DAG order, once they exist.
}

} // namespace host_viewport
