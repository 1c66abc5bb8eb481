#include "core/VertexInfluenceData.h"

#include "core/InfluenceWeightsMap.h"
#include "core/copyRangeSorted.h"

#include <algorithm>
#include <cstdint>

namespace SkinLayerUndoRedo {

void snapshot(const InfluenceWeightsMap& target, VertexInfluenceData& data,
              const VertexRange& range) {
    copyRangeSorted(range, data.range);
    data.weights.release();
    data.logicalInfluences.clear();
    if (!target.isInitialized())
        return;

    // Only mapped columns carry weights; the spare capacity of a row is not worth keeping.
    const unsigned int width = target.getNumMappedInfluences();
    data.weights.resize(std::uint64_t(data.range.size()) * width);
    float* out = data.weights.get();
    data.range.forEachSorted([&](unsigned int v) {
        const float* row = target.getVertWeights(v);
        out = std::copy_n(row, width, out);
    });
    data.logicalInfluences = target.inflPhysicalToLogical;
}

namespace {

// Column of each snapshot column in the map as it is now; unmapped ones are skipped.
std::vector<unsigned int> currentColumns(const std::vector<unsigned int>& logicalInfluences,
                                         const InfluenceWeightsMap& target) {
    std::vector<unsigned int> columns;
    columns.reserve(logicalInfluences.size());
    for (const unsigned int logical : logicalInfluences)
        columns.push_back(target.getPhysicalIndexIfExists(logical));
    return columns;
}

} // namespace

void restore(const VertexInfluenceData& data, InfluenceWeightsMap& target,
             const VertexRange& range) {
    // A map without rows holds 0 everywhere, which is also what an empty snapshot stands for.
    if (!target.isInitialized())
        return;
    const std::size_t width = data.logicalInfluences.size();
    VRDL2_ASSERT(data.weights.size == std::uint64_t(range.size()) * width);

    const std::vector<unsigned int> columns = currentColumns(data.logicalInfluences, target);
    const unsigned int rowLength = target.getNumInfluences();
    const float* in = data.weights.get();
    range.forEachSorted([&](unsigned int v) {
        float* row = target.getVertWeights(v);
        std::fill_n(row, rowLength, 0.0f);
        for (std::size_t c = 0; c < width; ++c) {
            if (columns[c] != InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE)
                row[columns[c]] = in[c];
        }
        in += width;
    });
}

} // namespace SkinLayerUndoRedo
