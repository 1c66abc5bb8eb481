#pragma once

// Undo and redo of one piece of a layer's weights (its map, its mask or its blend weights) as a
// list of before-images of the ranges an operation touched. After-images are taken only at the
// first undo, so an operation that is never undone pays for one copy of the touched rows.

#include "core/VertexInfluenceData.h"
#include "core/VertexWeightData.h"
#include "core/assertions.h"

#include <cstddef>
#include <memory>
#include <vector>

class VertexRange;

namespace SkinLayerUndoRedo {

// Not the map/list before-image record of the same name outside this namespace.
template <typename Data, typename Target>
class WeightsChange {
public:
    WeightsChange() = default;
    WeightsChange(const WeightsChange&) = delete;
    WeightsChange& operator=(const WeightsChange&) = delete;

    // The target is not owned and must outlive this record.
    void observed(Target* target) { observedWeights = target; }

    // Call before modifying the range of the observed target.
    void saveUndoInfo(const VertexRange& range) {
        VRDL2_ASSERT(observedWeights != nullptr);
        undoSnapshots.push_back(takeSnapshot(range));
    }

    void undo() {
        VRDL2_ASSERT_TEXT(observedWeights != nullptr || undoSnapshots.empty(),
                          "observedWeights != nullptr");
        if (!redoCaptured) {
            redoSnapshots.reserve(undoSnapshots.size());
            for (const auto& before : undoSnapshots)
                redoSnapshots.push_back(takeSnapshot(before->range));
            redoCaptured = true;
        }
        // Latest first, so where ranges overlap the value from before the first save wins.
        restoreLatestFirst(undoSnapshots);
    }

    void redo() { restoreLatestFirst(redoSnapshots); }

    std::size_t numChanges() const { return undoSnapshots.size(); }

private:
    using Snapshots = std::vector<std::unique_ptr<Data>>;

    std::unique_ptr<Data> takeSnapshot(const VertexRange& range) const {
        auto data = std::make_unique<Data>();
        snapshot(*observedWeights, *data, range);
        return data;
    }

    void restoreLatestFirst(const Snapshots& snapshots) {
        for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it)
            restore(**it, *observedWeights, (*it)->range);
    }

    Snapshots undoSnapshots;
    Snapshots redoSnapshots;
    bool redoCaptured = false;
    Target* observedWeights = nullptr;
};

} // namespace SkinLayerUndoRedo
