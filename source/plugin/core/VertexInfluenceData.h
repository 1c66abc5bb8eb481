#pragma once

// Before- or after-image of a map's rows over a vertex range. Rows are kept in the map's
// physical column order together with the logical index of each column, so a restore still
// finds every value after the map gained columns in between.

#include "core/simpleBuffer.h"
#include "core/vertexrange.h"

#include <vector>

class InfluenceWeightsMap;

namespace SkinLayerUndoRedo {

struct VertexInfluenceData {
    // Owned copy of the caller's range, with its ascending cache valid.
    VertexRange range;
    // One row per vertex in ascending vertex order, logicalInfluences.size() floats each;
    // empty when the map had no rows.
    SimpleBuffer<float> weights;
    std::vector<unsigned int> logicalInfluences;
};

void snapshot(const InfluenceWeightsMap& target, VertexInfluenceData& data,
              const VertexRange& range);
// Puts the rows back on the vertices of range, which must be data's own range. Influences the
// map gained since the snapshot end at 0; influences it no longer maps are skipped.
void restore(const VertexInfluenceData& data, InfluenceWeightsMap& target,
             const VertexRange& range);

} // namespace SkinLayerUndoRedo
