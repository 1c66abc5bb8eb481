/*
 * Copies a range's change type and either each listed vertex or its from/to bounds, then builds
 * the copy's ascending cache once the contents are final.
 */
#include "core/copyRangeSorted.h"

namespace SkinLayerUndoRedo {

void copyRangeSorted(const VertexRange& range, VertexRange& copy) {
    copy.reset();
    copy.changeType = range.changeType;
    if (range.isIndexed()) {
        copy.values.reserve(range.size());
        range.forEach([&copy](unsigned int v) { copy.addVertex(v); });
    } else {
        copy.changedFrom = range.changedFrom;
        copy.changedTo = range.changedTo;
    }
    copy.rebuildSortedCache();
}

} // namespace SkinLayerUndoRedo
