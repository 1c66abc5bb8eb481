/*
 * Repairs weights in place and counts the changes. repairRows zeroes negative or non-finite values
 * of each vertex row, then rescales to sum exactly 1 any row whose sum isNormalized rejects;
 * clampToUnitInterval forces each value of a single-value list into [0, 1]. Both do nothing and
 * return 0 on a map or list that is not initialized.
 */
#include "core/weightsRepair.h"

#include "core/normalization.h"

#include <cmath>

namespace Normalization {

namespace {

// True when a value had to change.
bool clearUnusable(float& value) {
    if (value >= 0.0f && std::isfinite(value))
        return false;
    value = 0.0f;
    return true;
}

bool repairRow(float* row, unsigned int count) {
    bool changed = false;
    // In the loop the call comes before ||, so every value is cleared; with changed first, the
    // first change would skip the rest of the row.
    for (unsigned int i = 0; i < count; ++i)
        changed = clearUnusable(row[i]) || changed;
    if (isNormalized(rowSum(row, count)))
        return changed;
    normalizeToExactSum(row, count, 1.0f);
    return true;
}

} // namespace

unsigned int repairRows(InfluenceWeightsMap& map) {
    if (!map.isInitialized())
        return 0;
    unsigned int repaired = 0;
    const unsigned int columns = map.getNumInfluences();
    for (unsigned int v = 0; v < map.getNumVerts(); ++v)
        repaired += repairRow(map.getVertWeights(v), columns) ? 1 : 0;
    return repaired;
}

unsigned int clampToUnitInterval(SkinLayerWeightList& list) {
    if (!list.isInitialized())
        return 0;
    unsigned int clamped = 0;
    float* values = list.getWeights();
    for (unsigned int v = 0; v < list.getSize(); ++v) {
        const float value = values[v];
        // Written so that NaN lands on 0.
        const float inside = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
        if (inside != value || std::isnan(value)) {
            values[v] = inside;
            ++clamped;
        }
    }
    return clamped;
}

} // namespace Normalization
