// Collecting a stamp: the brush geometry fills the handler's stamp range. Kept apart from the
// handler's painting so that code painting hand-made ranges (the flood) does not pull in the
// brush geometry.

#include "core/paintcontext/brushHandler.h"

#include "core/paintcontext/brushStampCollection.h"

#include <algorithm>

void BrushHandler::collectStampRange(const float* positions, std::size_t positionCount,
                                     const StampInput& input, const SelectionWeight& selection) {
    clearStampRange();
    if (!task.validStroke || positions == nullptr)
        return;
    // The stroke cache is indexed by the vertices collected.
    const std::size_t vertexCount = std::min(positionCount, task.strokeCache.size());
    if (input.projectionMode == BRUSH_PROJECTION_SCREEN) {
        if (input.frustum != nullptr)
            collectBrushStampVerticesScreenMode(stampRange, task.strokeCache, task.settings,
                                                selection, *input.frustum, positions, vertexCount);
    } else if (cloud != nullptr) {
        collectBrushStampVerticesSurfaceMode(stampRange, task.strokeCache, task.settings,
                                             task.smoothOrSharpen, selection, *cloud, input.seeds,
                                             input.seedCount, input.centre, positions, vertexCount);
    }
    rememberStampVertices();
    decideMirrorSide(input);
}
