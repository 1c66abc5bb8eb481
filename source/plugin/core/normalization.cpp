/*
 * Rescales weight rows under a column mask. Columns whose mask entry is true are adjustable and
 * the others stay fixed: the adjustable ones are scaled exactly to a target sum or only capped to
 * it. The onlyMasked variant caps the unmasked columns instead. The mask helpers build all-true
 * masks, optionally with one column false, and each map overload checks that the mask has one
 * entry per influence before passing the vertex's row on.
 */
#include "core/normalization.h"

#include "core/assertions.h"

namespace Normalization {

namespace {

using detail::isBelowLambda;
using detail::Scaling;

// Selects instead of branching so the masked loops stay free of jumps.
void scaleColumnsWhere(float* row, unsigned int count, const bool* mask, bool maskValue,
                       float factor) {
    for (unsigned int i = 0; i < count; ++i) {
        row[i] = mask[i] == maskValue ? row[i] * factor : row[i];
    }
}

void clearColumnsWhere(float* row, unsigned int count, const bool* mask, bool maskValue) {
    for (unsigned int i = 0; i < count; ++i) {
        row[i] = mask[i] == maskValue ? 0.0f : row[i];
    }
}

// selected sums the columns whose mask is true; others sums the rest.
struct MaskedSums {
    float selected = 0.0f;
    float others = 0.0f;
};

MaskedSums sumByMask(const float* row, unsigned int count, const bool* mask) {
    MaskedSums sums;
    for (unsigned int i = 0; i < count; ++i) {
        const float w = row[i];
        sums.selected += mask[i] ? w : 0.0f;
        sums.others += mask[i] ? 0.0f : w;
    }
    return sums;
}

// Scales the adjustable columns so the row sums to totalSum. For example, total 1, fixed 0.3 and
// adjustable 0.35 give remaining 0.7 and factor 2; with adjustable 0.5, capOnly leaves the row
// alone and exact scales it by 1.4.
void scaleMaskedRow(float* row, unsigned int count, float totalSum, const bool* mask,
                    Scaling scaling) {
    VRDL2_ASSERT(totalSum > SMALL_NUMBER_LAMBDA);
    const MaskedSums sums = sumByMask(row, count, mask);
    const float adjustable = sums.selected;
    const float remaining = totalSum - sums.others;
    if (isBelowLambda(remaining)) {
        // The fixed columns already use up the whole total.
        clearColumnsWhere(row, count, mask, true);
        return;
    }
    // With nothing adjustable there is nothing to scale, so in exact mode the row can stay below
    // totalSum.
    if (isBelowLambda(adjustable)) {
        return;
    }
    if (scaling == Scaling::capOnly && adjustable < remaining) {
        return;
    }
    scaleColumnsWhere(row, count, mask, true, remaining / adjustable);
}

} // namespace

Mask makeMask(size_t size) {
    Mask mask(size);
    mask.setValues(true);
    return mask;
}

// The result is true everywhere except the skipped column, which must lie inside the mask.
Mask makeMask(size_t size, size_t skippedElement) {
    VRDL2_ASSERT(skippedElement < size);
    Mask mask = makeMask(size);
    mask.set(skippedElement, false);
    return mask;
}

void normalizeToExactSum_masked(float* row, unsigned int count, float totalSum, const bool* mask) {
    scaleMaskedRow(row, count, totalSum, mask, Scaling::exact);
}

void normalizeToExactSum_masked(InfluenceWeightsMap& map, unsigned int vertIndex, float totalSum,
                                const Mask& mask) {
    VRDL2_ASSERT(mask.size == map.getNumInfluences());
    normalizeToExactSum_masked(map.getVertWeights(vertIndex), map.getNumInfluences(), totalSum,
                               mask.get());
}

void capWeightsToMaxValue_masked(float* row, unsigned int count, float totalSum, const bool* mask) {
    scaleMaskedRow(row, count, totalSum, mask, Scaling::capOnly);
}

void capWeightsToMaxValue_masked(InfluenceWeightsMap& map, unsigned int vertIndex, float totalSum,
                                 const Mask& mask) {
    VRDL2_ASSERT(mask.size == map.getNumInfluences());
    capWeightsToMaxValue_masked(map.getVertWeights(vertIndex), map.getNumInfluences(), totalSum,
                                mask.get());
}

// Only scales the unmasked columns down until their sum is at most totalSum; the masked columns
// are never changed. For example, a fixed sum of 1.5 against a total of 1 gives a factor of 2/3.
void capWeightsToMaxValue_onlyMasked(float* row, unsigned int count, float totalSum,
                                     const bool* mask) {
    VRDL2_ASSERT(totalSum > SMALL_NUMBER_LAMBDA);
    const float fixedSum = sumByMask(row, count, mask).others;
    if (isBelowLambda(totalSum)) {
        clearColumnsWhere(row, count, mask, false);
        return;
    }
    // Never scales up: a fixed sum that is already under the total, or one too small to divide by,
    // is left as it is.
    if (isBelowLambda(fixedSum) || fixedSum < totalSum) {
        return;
    }
    scaleColumnsWhere(row, count, mask, false, totalSum / fixedSum);
}

void capWeightsToMaxValue_onlyMasked(InfluenceWeightsMap& map, unsigned int vertIndex,
                                     float totalSum, const Mask& mask) {
    VRDL2_ASSERT(mask.size == map.getNumInfluences());
    capWeightsToMaxValue_onlyMasked(map.getVertWeights(vertIndex), map.getNumInfluences(), totalSum,
                                    mask.get());
}

} // namespace Normalization
