#include "core/WeightsChange.h"

#include <cstring>
#include <utility>
#include <vector>

void WeightsChange::reset() {
    mapSnapshot = InfluenceWeightsMap();
    listSnapshot.release();
    targetMap = nullptr;
    targetList = nullptr;
    firstVert = 0;
    lastVert = 0;
    targetVertCount = 0;
    randomAccessIndices.reset();
    randomAccessLength = 0;
}

void WeightsChange::initializeMapRange(unsigned int firstVert, unsigned int lastVert,
                                       InfluenceWeightsMap& map) {
    reset();
    this->firstVert = firstVert;
    this->lastVert = lastVert;
    targetMap = &map;
    targetVertCount = map.getNumVerts();
    mapSnapshot.copyFromRange(map, firstVert, lastVert);
}

void WeightsChange::initializeMapRandomAccess(std::unique_ptr<unsigned int[]> indices,
                                              unsigned int count, InfluenceWeightsMap& map) {
    reset();
    randomAccessIndices = std::move(indices);
    randomAccessLength = count;
    targetMap = &map;
    targetVertCount = map.getNumVerts();
    mapSnapshot.copyFromRandomAccess(map, randomAccessIndices.get(), count);
}

void WeightsChange::initializeListRange(unsigned int firstVert, unsigned int lastVert,
                                        SkinLayerWeightList& weightList) {
    VRDL2_ASSERT(lastVert < weightList.getSize() || !weightList.isInitialized());
    reset();
    this->firstVert = firstVert;
    this->lastVert = lastVert;
    targetList = &weightList;
    targetVertCount = weightList.getSize();
    if (weightList.isInitialized())
        listSnapshot.copyFromRange(weightList, firstVert, lastVert);
}

unsigned int WeightsChange::recordedCount() const {
    return randomAccessIndices != nullptr ? randomAccessLength : lastVert - firstVert + 1;
}

// Calls visit(k, vertex) for the k-th recorded vertex, over the flat index array when there
// is one, else over firstVert..lastVert.
template <typename Visit>
void WeightsChange::forEachRecordedVertex(Visit&& visit) const {
    if (randomAccessIndices != nullptr) {
        for (unsigned int k = 0; k < randomAccessLength; ++k)
            visit(k, randomAccessIndices[k]);
        return;
    }
    const unsigned int count = recordedCount();
    for (unsigned int k = 0; k < count; ++k)
        visit(k, firstVert + k);
}

void WeightsChange::restore() {
    if (targetMap != nullptr)
        restoreMap();
    else if (targetList != nullptr)
        restoreList();
}

// Row by row rather than column by column: each recorded vertex is cleared and refilled in
// one pass over its contiguous row. Influences the target gained since the snapshot end at 0.
void WeightsChange::restoreMap() {
    InfluenceWeightsMap& target = *targetMap;
    const unsigned int targetColumns = target.getNumInfluences();
    if (target.getNumVerts() == 0 || targetColumns == 0)
        return;

    const unsigned int snapshotColumns = mapSnapshot.getNumMappedInfluences();
    std::vector<unsigned int> targetColumn(snapshotColumns);
    for (unsigned int c = 0; c < snapshotColumns; ++c) {
        targetColumn[c] = target.getPhysicalIndexIfExists(mapSnapshot.inflPhysicalToLogical[c]);
        VRDL2_ASSERT(targetColumn[c] != InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE);
    }

    const unsigned int snapshotStride = mapSnapshot.getNumInfluences();
    const float* snapshotRows = mapSnapshot.getVertWeights();
    forEachRecordedVertex([&](unsigned int k, unsigned int vertex) {
        float* row = target.getVertWeights(vertex);
        std::memset(row, 0, sizeof(float) * targetColumns);
        if (snapshotRows == nullptr)
            return;
        const float* saved = snapshotRows + static_cast<std::size_t>(k) * snapshotStride;
        for (unsigned int c = 0; c < snapshotColumns; ++c)
            row[targetColumn[c]] = saved[c];
    });
}

void WeightsChange::restoreList() {
    SkinLayerWeightList& target = *targetList;
    if (!listSnapshot.isInitialized()) {
        // The target had no list when it was recorded.
        target.release();
        return;
    }
    if (!target.isInitialized())
        target.resize(targetVertCount, 0.0f);
    const float* saved = listSnapshot.getWeights();
    forEachRecordedVertex(
        [&](unsigned int k, unsigned int vertex) { target.setWeight(vertex, saved[k]); });
}
