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
// is one, else over firstVert..lastVert. Vertices at or past vertexLimit (the target's row
// count) are skipped: a random-access record may name indices that were never vertices.
template <typename Visit>
void WeightsChange::forEachRecordedVertex(unsigned int vertexLimit, Visit&& visit) const {
    if (randomAccessIndices != nullptr) {
        for (unsigned int k = 0; k < randomAccessLength; ++k) {
            if (randomAccessIndices[k] < vertexLimit)
                visit(k, randomAccessIndices[k]);
        }
        return;
    }
    const unsigned int count = recordedCount();
    for (unsigned int k = 0; k < count && firstVert + k < vertexLimit; ++k)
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
    bool sameColumns = true;
    for (unsigned int c = 0; c < snapshotColumns; ++c) {
        targetColumn[c] = target.getPhysicalIndexIfExists(mapSnapshot.inflPhysicalToLogical[c]);
        VRDL2_ASSERT(targetColumn[c] != InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE);
        sameColumns = sameColumns && targetColumn[c] == c;
    }

    const unsigned int snapshotStride = mapSnapshot.getNumInfluences();
    const float* snapshotRows = mapSnapshot.getVertWeights();
    if (snapshotRows != nullptr && sameColumns && snapshotStride <= targetColumns) {
        restoreMapRowsInPlace();
        return;
    }
    forEachRecordedVertex(target.getNumVerts(), [&](unsigned int k, unsigned int vertex) {
        float* row = target.getVertWeights(vertex);
        std::memset(row, 0, sizeof(float) * targetColumns);
        if (snapshotRows == nullptr)
            return;
        const float* saved = snapshotRows + static_cast<std::size_t>(k) * snapshotStride;
        for (unsigned int c = 0; c < snapshotColumns; ++c)
            row[targetColumn[c]] = saved[c];
    });
}

// The usual case: the target kept its columns since the snapshot (it may have gained some at
// the end). A saved row then is a prefix of the target row, and the columns past it are
// cleared; unmapped snapshot columns hold 0 and clear their target columns too.
void WeightsChange::restoreMapRowsInPlace() {
    InfluenceWeightsMap& target = *targetMap;
    const unsigned int targetColumns = target.getNumInfluences();
    const unsigned int snapshotStride = mapSnapshot.getNumInfluences();
    const float* snapshotRows = mapSnapshot.getVertWeights();
    if (randomAccessIndices == nullptr && snapshotStride == targetColumns &&
        lastVert < target.getNumVerts()) {
        const std::size_t count = static_cast<std::size_t>(recordedCount()) * targetColumns;
        std::memcpy(target.getVertWeights(firstVert), snapshotRows, sizeof(float) * count);
        return;
    }
    const std::size_t savedBytes = sizeof(float) * snapshotStride;
    const std::size_t tailBytes = sizeof(float) * (targetColumns - snapshotStride);
    forEachRecordedVertex(target.getNumVerts(), [&](unsigned int k, unsigned int vertex) {
        float* row = target.getVertWeights(vertex);
        std::memcpy(row, snapshotRows + static_cast<std::size_t>(k) * snapshotStride, savedBytes);
        std::memset(row + snapshotStride, 0, tailBytes);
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
    forEachRecordedVertex(target.getSize(), [&](unsigned int k, unsigned int vertex) {
        target.setWeight(vertex, saved[k]);
    });
}
