#pragma once

// The engine under transfer and mirror: for each destination vertex, the weighted sum of its
// source vertices' values along a vertex association, influence columns translated through an
// influence mapping, blended into the vertex's own value by a per-vertex blend weight. Source
// and destination may be the same storage (a layer mirrored onto itself): the source values a
// pass is about to overwrite are copied first.

#include "core/InfluenceWeightsMap.h"
#include "core/SkinLayerUndoRedoWeightsChange.h"
#include "core/SkinLayerWeightList.h"
#include "core/VertexInfluenceData.h"
#include "core/VertexWeightData.h"
#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/VertexCacheSlots.h"
#include "core/transfer/VertexTransferAssociations.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class VertexRange;

namespace Transfer {

// How much the transferred value replaces a destination vertex's own value, in [0, 1].
using BlendWeightFunc = std::function<float(const VertexTransferInfo&)>;

using WeightsUndoRecord =
    SkinLayerUndoRedo::WeightsChange<SkinLayerUndoRedo::VertexInfluenceData, InfluenceWeightsMap>;
using ListUndoRecord =
    SkinLayerUndoRedo::WeightsChange<SkinLayerUndoRedo::VertexWeightData, SkinLayerWeightList>;

// (source column, destination column) pairs.
using ColumnPairs = std::vector<std::pair<unsigned int, unsigned int>>;

// The source weights with private copies of the rows a pass overwrites. Reads are made from
// the parallel tasks, so everything is cached and finished before they start.
class BufferedWeightsMap {
public:
    explicit BufferedWeightsMap(const InfluenceWeightsMap* source) : source(source) {}

    // Sizes the cache's vertex table up front for vertex ids below count.
    void prepareCache(unsigned int count) { cachedVertices.prepare(count); }
    // Remembers v for copying (the first time only); call finishBuildingCache afterwards.
    void cacheVertex(unsigned int vertex);
    // Takes the source's column count and copies every remembered row. Needed before any read,
    // cached rows or not.
    void finishBuildingCache();
    const float* getVertWeights(unsigned int vertex) const {
        VRDL2_ASSERT(cachedVertices.size() == 0 ||
                     this->numInfluences == source->getNumInfluences());
        const std::uint32_t slot = cachedVertices.slotOf(vertex);
        if (slot == VertexCacheSlots::NOT_CACHED)
            return source->getVertWeights(vertex);
        return buffer.get() + static_cast<std::size_t>(slot) * numInfluences;
    }
    float vertexWeightSum(unsigned int vertex) const;
    bool isCached(unsigned int vertex) const {
        return cachedVertices.slotOf(vertex) != VertexCacheSlots::NOT_CACHED;
    }
    std::size_t numCachedVertices() const { return cachedVertices.size(); }
    unsigned int getNumInfluences() const { return numInfluences; }
    const InfluenceWeightsMap* getSource() const { return source; }

private:
    const InfluenceWeightsMap* source;
    unsigned int numInfluences = 0;
    VertexCacheSlots cachedVertices;
    std::unique_ptr<float[]> buffer;
};

class BufferedWeightsList {
public:
    explicit BufferedWeightsList(const SkinLayerWeightList* source) : source(source) {}

    void prepareCache(unsigned int count) { cachedVertices.prepare(count); }
    // Copies v's value at once (the first time only).
    void cacheVertex(unsigned int vertex);
    float getVertWeight(unsigned int vertex) const {
        const std::uint32_t slot = cachedVertices.slotOf(vertex);
        return slot == VertexCacheSlots::NOT_CACHED ? source->getWeights()[vertex] : values[slot];
    }
    bool isCached(unsigned int vertex) const {
        return cachedVertices.slotOf(vertex) != VertexCacheSlots::NOT_CACHED;
    }
    std::size_t numCachedVertices() const { return cachedVertices.size(); }
    const SkinLayerWeightList* getSource() const { return source; }

private:
    const SkinLayerWeightList* source;
    VertexCacheSlots cachedVertices;
    std::vector<float> values;
};

// Caches every source vertex of the range's vertices that lies in the range itself (visited
// in ascending order), for either buffered kind.
template <typename Buffered>
void cacheOverlappingWeights(const VertexRange& range,
                             const VertexTransferAssociations& associations, Buffered& buffered);

// Column pairs for one transfer: each logical pair (a, b) whose a has a source column, with
// b's destination column (added when new).
void calcPhysicalInfluencesMappings_byTransferInfo(const InfluenceWeightsMap& source,
                                                   InfluenceWeightsMap& destination,
                                                   const InfluencesMapping& mapping,
                                                   ColumnPairs& out);
// Column pairs from initial to destination weights for every destination column; the initial
// column is InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE where it has none.
void calcPhysicalInfluencesMappings_byLogicalIndex(const InfluenceWeightsMap& initial,
                                                   InfluenceWeightsMap& destination,
                                                   ColumnPairs& out);

// The influence-weights pass. undo, when given, receives the destination's old rows over range.
void transferInfluenceWeights(const InfluenceWeightsMap& source, InfluenceWeightsMap& destination,
                              const InfluenceWeightsMap& initial,
                              const VertexTransferAssociations& associations,
                              const InfluencesMapping& mapping, const VertexRange& range,
                              const BlendWeightFunc& blend, WeightsUndoRecord* undo);

// The scalar-list pass (masks, dual-quaternion weights); the mapping is not used. An
// uninitialized destination is first created with the destination vertex count.
void transferWeightList(const SkinLayerWeightList& source, const SkinLayerWeightList& initial,
                        SkinLayerWeightList& destination,
                        const VertexTransferAssociations& associations,
                        const InfluencesMapping& mapping, const VertexRange& range,
                        const BlendWeightFunc& blend, ListUndoRecord* undo);

} // namespace Transfer
