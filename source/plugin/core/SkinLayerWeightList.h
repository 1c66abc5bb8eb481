#pragma once

// Weight storage of a layer: the per-vertex scalar list (masks, dual-quaternion blend
// weights) defined here, and, through the includes at the end, the vertex x influence map,
// its undo snapshot record and their helpers, so that one include gives all of it.

#include "core/SkinLayerException.h"
#include "core/simpleBuffer.h"

#include <cstdint>
#include <memory>

class MDoubleArray;

// One float per mesh vertex. An uninitialized list (no array, zero weights) is distinct from
// a list of zeros; what it stands for is up to the owner (no mask, no blend weights).
class SkinLayerWeightList {
public:
    SkinLayerWeightList() = default;
    SkinLayerWeightList(SkinLayerWeightList&& other) noexcept;
    SkinLayerWeightList& operator=(SkinLayerWeightList&& other) noexcept;
    SkinLayerWeightList(const SkinLayerWeightList&) = delete;
    SkinLayerWeightList& operator=(const SkinLayerWeightList&) = delete;

    bool isInitialized() const { return weights != nullptr; }
    std::uint32_t getSize() const { return weightCount; }
    float* getWeights() { return weights.get(); }
    const float* getWeights() const { return weights.get(); }

    float getWeight(std::uint32_t index) const {
        VRDL2_ASSERT(isInitialized());
        return weights[index];
    }
    float* getWeightPtr(std::uint32_t index) {
        VRDL2_ASSERT(isInitialized());
        return weights.get() + index;
    }
    const float* getWeightPtr(std::uint32_t index) const {
        VRDL2_ASSERT(isInitialized());
        return weights.get() + index;
    }
    void setWeight(std::uint32_t index, float value) {
        VRDL2_ASSERT(isInitialized());
        VRDL2_ASSERT(weightCount > index);
        weights[index] = value;
    }

    // Grow-only: ensuring a minimum length is free when the list is long enough already.
    void resize(std::uint32_t count, float fillValue);
    void release();

    // Row k of the copy is vertex firstVert + k; bounds are inclusive.
    void copyFromRange(const SkinLayerWeightList& other, std::uint32_t firstVert,
                       std::uint32_t lastVert);

    // An empty array releases the list; a shorter one changes only the leading weights.
    void setWeights(const MDoubleArray& values);
    void getWeights(MDoubleArray& values) const;

    // Weights at or below the threshold become 0; scalar lists are not renormalized.
    void pruneWeights(float threshold);

private:
    std::uint32_t weightCount = 0;
    std::unique_ptr<float[]> weights;
};

#include "core/BufferBasedMap.h"
#include "core/InfluenceWeightsMap.h"
#include "core/WeightsChange.h"
#include "core/vertIndexIterator.h"
