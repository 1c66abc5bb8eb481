#pragma once

// A modifier edit that empties one influence's weights in a skin cluster (its elements are
// removed from every "weightList[v].weights"), optionally giving each vertex's lost weight to
// its other influences in proportion, so that the vertex keeps its weight sum. Undo puts the
// rows back as they were.

#include "../graph/ModifierOperation.h"
#include "../nodes/SkinWeightStorage.h"

#include <maya/MObject.h>

namespace host_detail {

class SkinWeightColumnOperation : public ModifierOperation {
public:
    SkinWeightColumnOperation(MObject skinCluster, unsigned int logicalIndex, bool redistribute)
        : skinCluster(std::move(skinCluster)), logicalIndex(logicalIndex),
          redistribute(redistribute) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    MObject skinCluster;
    unsigned int logicalIndex;
    bool redistribute;
    SkinWeightStorage::RowSnapshot before;
};

} // namespace host_detail
