/*
 * Stores one float per vertex in a heap array that only ever grows, so the array is replaced only
 * when more rows are asked for. Moves hand the array over and leave the source empty. Conversions
 * from and to the host's double arrays go through the same grow-only resize.
 */
#include "core/SkinLayerWeightList.h"

#include <maya/MDoubleArray.h>

#include <algorithm>
#include <cstring>
#include <utility>

// Undo snapshots and the brush's previous-weights cache copy a window of a list. The
// resize is grow-only like every resize of a list, so a longer destination keeps its tail;
// snapshots start from a released list.
void SkinLayerWeightList::copyFromRange(const SkinLayerWeightList& other, std::uint32_t firstVert,
                                        std::uint32_t lastVert) {
    VRDL2_ASSERT(firstVert <= lastVert);
    VRDL2_ASSERT(other.getSize() > lastVert);
    // The bounds are inclusive. For example, firstVert 10 and lastVert 14 give count 5, and rows 0
    // to 4 hold vertices 10 to 14.
    const std::uint32_t count = lastVert - firstVert + 1;
    resize(count, 0.0f);
    std::memcpy(weights.get(), other.weights.get() + firstVert, sizeof(float) * count);
}

SkinLayerWeightList::SkinLayerWeightList(SkinLayerWeightList&& other) noexcept
    : weightCount(std::exchange(other.weightCount, 0)), weights(std::move(other.weights)) {}

SkinLayerWeightList& SkinLayerWeightList::operator=(SkinLayerWeightList&& other) noexcept {
    if (this != &other) {
        weightCount = std::exchange(other.weightCount, 0);
        weights = std::move(other.weights);
    }
    return *this;
}

void SkinLayerWeightList::resize(std::uint32_t count, float fillValue) {
    if (weightCount >= count)
        return;
    // For example, growing from 3 to 5 copies the 3 old weights and sets the last 2 to fillValue.
    std::unique_ptr<float[]> grown(new float[count]);
    if (weightCount > 0)
        std::memcpy(grown.get(), weights.get(), sizeof(float) * weightCount);
    std::fill(grown.get() + weightCount, grown.get() + count, fillValue);
    weights = std::move(grown);
    weightCount = count;
}

void SkinLayerWeightList::release() {
    weights.reset();
    weightCount = 0;
}

void SkinLayerWeightList::setWeights(const MDoubleArray& values) {
    const std::uint32_t length = values.length();
    // An empty array makes the list uninitialized, not a list of zero length.
    if (length == 0) {
        release();
        return;
    }
    resize(length, 0.0f);
    const double* source = values.begin();
    float* destination = weights.get();
    for (std::uint32_t i = 0; i < length; ++i)
        destination[i] = static_cast<float>(source[i]);
}

void SkinLayerWeightList::getWeights(MDoubleArray& values) const {
    // The array takes the list's length, so an uninitialized list yields an empty array.
    values.setLength(weightCount);
    double* destination = values.begin();
    const float* source = weights.get();
    for (std::uint32_t i = 0; i < weightCount; ++i)
        destination[i] = source[i];
}

void SkinLayerWeightList::pruneWeights(float threshold) {
    // getWeightPtr asserts the list is initialized, even when there are no weights to prune.
    float* w = getWeightPtr(0);
    for (std::uint32_t i = 0; i < weightCount; ++i) {
        if (w[i] <= threshold)
            w[i] = 0.0f;
    }
}
