#pragma once

// Before-image of part of a layer's weights (a map or a scalar list), taken before an edit
// so that undo can put the rows back. It keeps a raw pointer to its target and must not
// outlive it.

#include "core/InfluenceWeightsMap.h"
#include "core/SkinLayerWeightList.h"

#include <cstdint>
#include <memory>

class WeightsChange {
public:
    WeightsChange() = default;
    WeightsChange(WeightsChange&&) noexcept = default;
    WeightsChange& operator=(WeightsChange&&) noexcept = default;
    WeightsChange(const WeightsChange&) = delete;
    WeightsChange& operator=(const WeightsChange&) = delete;

    // Each initialize* replaces whatever the record held before. Bounds are inclusive.
    void initializeMapRange(unsigned int firstVert, unsigned int lastVert,
                            InfluenceWeightsMap& map);
    void initializeMapRandomAccess(std::unique_ptr<unsigned int[]> indices, unsigned int count,
                                   InfluenceWeightsMap& map);
    void initializeListRange(unsigned int firstVert, unsigned int lastVert,
                             SkinLayerWeightList& weightList);

    void restore();

    unsigned int getFirstVert() const { return firstVert; }
    unsigned int getLastVert() const { return lastVert; }
    const unsigned int* getRandomAccessIndices() const { return randomAccessIndices.get(); }
    unsigned int getRandomAccessLength() const { return randomAccessLength; }

private:
    void reset();
    unsigned int recordedCount() const;
    template <typename Visit>
    void forEachRecordedVertex(unsigned int vertexLimit, Visit&& visit) const;
    void restoreMap();
    void restoreMapRowsInPlace();
    void restoreList();

    InfluenceWeightsMap mapSnapshot;
    SkinLayerWeightList listSnapshot;
    InfluenceWeightsMap* targetMap = nullptr;
    SkinLayerWeightList* targetList = nullptr;
    unsigned int firstVert = 0;
    unsigned int lastVert = 0;
    unsigned int targetVertCount = 0;
    std::unique_ptr<unsigned int[]> randomAccessIndices;
    unsigned int randomAccessLength = 0;
};
