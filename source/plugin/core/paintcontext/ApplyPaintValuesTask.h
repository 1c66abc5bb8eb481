#pragma once

// What every parallel slice of a stroke's stamp reads: the stroke as it was set up when it
// began. Slices write only the rows of their own vertices in the painted target (the layer's
// influence weights or its target list) and read everything else here unchanged.

#include "core/paintcontext/PaintModeSettings.h"
#include "core/paintcontext/PreviousValues.h"
#include "core/paintcontext/StrokeCache.h"

#include <cstdint>

class LayerWeightsChange;
class SkinLayer;
class SkinLayerWeightList;
class SurfaceNeighbourPointCloud;
class VertexSubrange;

struct ApplyPaintValuesTask {
    SkinLayer* layer = nullptr;
    StrokeCache strokeCache;
    // The stroke's own copy: changes of the paint settings reach the next stroke only.
    PaintModeSettings settings;
    LayerWeightsChange* change = nullptr;
    const SurfaceNeighbourPointCloud* neighbours = nullptr;
    // Rows of the influence weights or values of the target list that the modes compute from.
    PreviousValues previous;
    // The mask or the dual-quaternion list when one of them is painted; null for influence
    // weights.
    SkinLayerWeightList* targetList = nullptr;
    bool redistribute = false;
    bool smoothOrSharpen = false;
    std::uint32_t influencesLimit = 0;
    // Column of the painted influence in the layer's weights.
    std::uint32_t paintedColumn = 0;
    bool validStroke = false;
    std::int32_t paintTarget = -1;
};

namespace ApplyPaintValues {

// One slice of a stamp on the target list.
void listOperation(const VertexSubrange& slice, const ApplyPaintValuesTask& task);
// One slice of a stamp on the influence weights, followed by the influence limit.
void influenceOperation(const VertexSubrange& slice, const ApplyPaintValuesTask& task);

} // namespace ApplyPaintValues
