#include "core/transfer/transferPasses.h"

#include "core/assertions.h"
#include "core/normalization.h"
#include "core/threading2.h"
#include "core/vertexrange.h"

#include <algorithm>
#include <cstring>

namespace Transfer {

using Normalization::SMALL_NUMBER_LAMBDA;

namespace {

// Above this a vertex is replaced outright, written in place without a scratch row.
constexpr float FULL_BLEND = 0.999f;
// Below this a vertex keeps its initial values.
constexpr float NO_BLEND = 0.0001f;

// Values, shares and blend weights that are blended; a little slack for float rounding.
inline void checkBlendable(float value) {
    const float min = -0.0005f;
    const float max = 1.0005f;
    VRDL2_ASSERT(value >= min);
    VRDL2_ASSERT(value <= max);
    static_cast<void>(value);
    static_cast<void>(min);
    static_cast<void>(max);
}

// Slicing for the thread pool and the cache walk go by ascending position: an indexed range
// without a valid sorted cache is walked through a sorted copy.
const VertexRange& sortedRange(const VertexRange& range, VertexRange& copy) {
    if (!range.isIndexed() || range.sortedValuesCacheValid)
        return range;
    copy = range;
    copy.rebuildSortedCache();
    return copy;
}

// Columns of logicals the destination lacks are added in one reallocation: each separate
// addition would copy every row of the map again.
template <typename Logicals>
void addMissingInfluences(InfluenceWeightsMap& destination, const Logicals& logicals) {
    unsigned int missing = 0;
    std::vector<unsigned int> seen;
    for (const unsigned int logical : logicals) {
        if (destination.hasLogicalInfluence(logical) ||
            std::find(seen.begin(), seen.end(), logical) != seen.end())
            continue;
        seen.push_back(logical);
        ++missing;
    }
    if (missing == 0)
        return;
    destination.reserveInfluenceMappingMemory(destination.getNumMappedInfluences() + missing, true);
    for (const unsigned int logical : seen)
        destination.addInfluenceMapping(logical);
}

struct WeightsTransferData {
    ColumnPairs sourceToDestination;
    ColumnPairs initialToDestination;
    const VertexTransferAssociations* associations;
    BufferedWeightsMap sourceWeights;
    const InfluenceWeightsMap* initialWeights;
    InfluenceWeightsMap* destination;
    const BlendWeightFunc* blend;
    // The blend weight of every vertex of a whole-mesh range, by vertex id, computed once up
    // front: the cache walk and the pass both need it, and a call through the function per
    // vertex and use would cost as much as the rest of a vertex's work. Empty otherwise.
    std::vector<float> blendOfVertex;

    float blendOf(unsigned int vertex) const {
        if (!blendOfVertex.empty())
            return blendOfVertex[vertex];
        return (*blend)(associations->getVertexTransferInfo(vertex));
    }
};

// destination = transferred * b + destination * (1 - b), column by column.
inline void blendAdd(float* destinationRow, const float* transferred, unsigned int count, float b) {
    const float keep = 1.0f - b;
    for (unsigned int k = 0; k < count; ++k) {
        checkBlendable(transferred[k]);
        checkBlendable(destinationRow[k]);
        destinationRow[k] = transferred[k] * b + destinationRow[k] * keep;
    }
}

// Step 2 of a partly replaced vertex: its row starts from the initial weights. False when the
// initial row is the destination row itself, which the pass then leaves alone.
inline bool startFromInitialRow(const WeightsTransferData& transferData, unsigned int vertexId) {
    const float* initialRow = transferData.initialWeights->getVertWeights(vertexId);
    float* destinationRow = transferData.destination->getVertWeights(vertexId);
    if (initialRow == destinationRow)
        return false;
    for (const auto& pair : transferData.initialToDestination) {
        destinationRow[pair.second] =
            pair.first == InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE
                ? 0.0f
                : initialRow[pair.first];
    }
    return true;
}

inline void sumSources(const WeightsTransferData& transferData, const VertexTransferInfo& info,
                       float* target) {
    // Also covers a source without rows: it maps no column.
    if (transferData.sourceToDestination.empty())
        return;
    for (auto vmiVert = info.sources.begin(); vmiVert != info.sources.end(); ++vmiVert) {
        VRDL2_ASSERT(vmiVert->weight >= -0.0001);
        // A zero share adds nothing; closest-point associations of vertices lying on a
        // vertex of the source carry two of them.
        if (vmiVert->weight == 0.0f)
            continue;
        VRDL2_ASSERT(transferData.sourceWeights.vertexWeightSum(vmiVert->vertexId) <=
                     1.0 + SMALL_NUMBER_LAMBDA);
        checkBlendable(vmiVert->weight);
        const float* row = transferData.sourceWeights.getVertWeights(vmiVert->vertexId);
        const float w = vmiVert->weight;
        for (const auto& pair : transferData.sourceToDestination)
            target[pair.second] += row[pair.first] * w;
    }
}

void transferVertexWeights(const WeightsTransferData& transferData, unsigned int vertexId,
                           float* scratch) {
    const InfluenceWeightsMap& destination = *transferData.destination;
    VRDL2_ASSERT(destination.vertexWeightSum(vertexId) <= 1.0 + SMALL_NUMBER_LAMBDA);
    const VertexTransferInfo& info = transferData.associations->getVertexTransferInfo(vertexId);
    // A vertex the association left out (no usable position) keeps its initial values.
    const float b = info.sources.empty() ? 0.0f : transferData.blendOf(vertexId);
    checkBlendable(b);
    const bool full = b > FULL_BLEND;
    if (!full && transferData.initialWeights != transferData.destination &&
        !startFromInitialRow(transferData, vertexId))
        return;
    if (b < NO_BLEND)
        return;

    const unsigned int columns = destination.getNumInfluences();
    float* row = transferData.destination->getVertWeights(vertexId);
    float* target = full ? row : scratch;
    std::fill(target, target + columns, 0.0f);
    sumSources(transferData, info, target);
    // Mapping pairs that share a destination column add up, so the transferred row can sum
    // above 1 whatever the rows it was read from: capped before it is blended. Rows within the
    // rounding tolerance are left as they are.
    if (!Normalization::isNormalized(Normalization::rowSum(target, columns)))
        Normalization::capWeightsToMaxValue(target, columns, 1.0f);
    if (!full)
        blendAdd(row, scratch, columns, b);
    Normalization::capWeightsToMaxValue(row, columns, 1.0f);
}

// The overlap cache of an in-place influence-weights pass, narrowed to the rows that matter:
// a source row is copied only when a vertex that reads sources (blend at least NO_BLEND) names
// it and the pass writes it. A mirror from one side to the other thus copies only the rows on
// the plane instead of every row of the mesh; the values read are the same as with the full
// overlap cache, since a row that is not written reads the same live.
void cacheOverwrittenSources(const VertexRange& sorted, WeightsTransferData& transferData) {
    const VertexTransferAssociations& associations = *transferData.associations;
    const bool initialIsDestination = transferData.initialWeights == transferData.destination;
    auto isWritten = [&](unsigned int vertex) {
        const float b = transferData.blendOf(vertex);
        return b >= NO_BLEND || (b <= FULL_BLEND && !initialIsDestination);
    };
    if (!sorted.isIndexed())
        transferData.sourceWeights.prepareCache(sorted.changedTo);
    sorted.forEachSorted([&](unsigned int vertex) {
        if (transferData.blendOf(vertex) < NO_BLEND)
            return;
        const VertexTransferInfo& info = associations.getVertexTransferInfo(vertex);
        for (const VertexWeight& source : info.sources) {
            if (source.weight != 0.0f && sorted.contains(source.vertexId) &&
                !transferData.sourceWeights.isCached(source.vertexId) && isWritten(source.vertexId))
                transferData.sourceWeights.cacheVertex(source.vertexId);
        }
    });
}

// Ranges this long that are one interval get their blend weights computed up front.
constexpr unsigned int MIN_VERTICES_FOR_BLEND_TABLE = 4096;

void computeBlendOfVertex(const VertexRange& sorted, WeightsTransferData& transferData) {
    if (sorted.isIndexed() || sorted.size() < MIN_VERTICES_FOR_BLEND_TABLE)
        return;
    transferData.blendOfVertex.resize(transferData.associations->size());
    ParallelVertexRange2::run(
        [](const VertexSubrange& subrange, WeightsTransferData& data) {
            float* out = data.blendOfVertex.data();
            subrange.forEach([&](unsigned int vertex) {
                out[vertex] = (*data.blend)(data.associations->getVertexTransferInfo(vertex));
            });
        },
        sorted, transferData);
}

void transferInfluenceWeightsTask(const VertexSubrange& subrange,
                                  const WeightsTransferData& transferData) {
    // One scratch row per task, not per vertex.
    std::vector<float> scratch(transferData.destination->getNumInfluences());
    subrange.forEach([&](unsigned int vertexId) {
        transferVertexWeights(transferData, vertexId, scratch.data());
    });
}

struct ListTransferData {
    BufferedWeightsList sourceWeights;
    const SkinLayerWeightList* initialWeights;
    SkinLayerWeightList* destination;
    const VertexTransferAssociations* associations;
    const BlendWeightFunc* blend;
};

void transferWeightListTask(const VertexSubrange& subrange, const ListTransferData& transferData) {
    const float* initial = transferData.initialWeights->isInitialized()
                               ? transferData.initialWeights->getWeights()
                               : nullptr;
    float* destination = transferData.destination->getWeights();
    subrange.forEach([&](unsigned int vertexId) {
        const VertexTransferInfo& info = transferData.associations->getVertexTransferInfo(vertexId);
        float m = 0.0f;
        for (auto vmiVert = info.sources.begin(); vmiVert != info.sources.end(); ++vmiVert) {
            VRDL2_ASSERT(vmiVert->weight >= -0.0001);
            checkBlendable(vmiVert->weight);
            m += transferData.sourceWeights.getVertWeight(vmiVert->vertexId) * vmiVert->weight;
        }
        // A vertex the association left out (no usable position) keeps its initial value.
        const float b = info.sources.empty() ? 0.0f : (*transferData.blend)(info);
        checkBlendable(b);
        destination[vertexId] = initial != nullptr ? initial[vertexId] : 0.0f;
        checkBlendable(m);
        checkBlendable(destination[vertexId]);
        destination[vertexId] = m * b + destination[vertexId] * (1.0f - b);
    });
}

} // namespace

// ---- buffered sources

void BufferedWeightsMap::cacheVertex(unsigned int vertex) {
    VRDL2_ASSERT(source != nullptr);
    cachedVertices.add(vertex);
}

void BufferedWeightsMap::finishBuildingCache() {
    VRDL2_ASSERT(source != nullptr);
    numInfluences = source->getNumInfluences();
    const std::vector<unsigned int>& vertices = cachedVertices.getVertices();
    // Left uninitialized: every row is copied over right away.
    buffer.reset(new float[vertices.size() * static_cast<std::size_t>(numInfluences)]);
    const std::size_t rowBytes = sizeof(float) * numInfluences;
    float* slot = buffer.get();
    for (const unsigned int vertex : vertices) {
        std::memcpy(slot, source->getVertWeights(vertex), rowBytes);
        slot += numInfluences;
    }
}

float BufferedWeightsMap::vertexWeightSum(unsigned int vertex) const {
    return Normalization::rowSum(getVertWeights(vertex), numInfluences);
}

void BufferedWeightsList::cacheVertex(unsigned int vertex) {
    VRDL2_ASSERT(source != nullptr);
    if (cachedVertices.add(vertex))
        values.push_back(source->getWeights()[vertex]);
}

template <typename Buffered>
void cacheOverlappingWeights(const VertexRange& range,
                             const VertexTransferAssociations& associations, Buffered& buffered) {
    VertexRange sortedCopy;
    const VertexRange& sorted = sortedRange(range, sortedCopy);
    // Whole-mesh ranges cache nearly every vertex: size the slot table once.
    if (!sorted.isIndexed())
        buffered.prepareCache(sorted.changedTo);
    sorted.forEachSorted([&](unsigned int vertex) {
        for (const VertexWeight& source : associations.getVertexTransferInfo(vertex).sources) {
            if (sorted.contains(source.vertexId))
                buffered.cacheVertex(source.vertexId);
        }
    });
}

template void cacheOverlappingWeights<BufferedWeightsMap>(const VertexRange&,
                                                          const VertexTransferAssociations&,
                                                          BufferedWeightsMap&);
template void cacheOverlappingWeights<BufferedWeightsList>(const VertexRange&,
                                                           const VertexTransferAssociations&,
                                                           BufferedWeightsList&);

// ---- column pairs

void calcPhysicalInfluencesMappings_byTransferInfo(const InfluenceWeightsMap& source,
                                                   InfluenceWeightsMap& destination,
                                                   const InfluencesMapping& mapping,
                                                   ColumnPairs& out) {
    std::vector<unsigned int> destinations;
    mapping.forEach([&](unsigned int a, unsigned int b) {
        if (source.hasLogicalInfluence(a))
            destinations.push_back(b);
    });
    // The destination may be the source itself: columns are added before any is looked up.
    addMissingInfluences(destination, destinations);
    mapping.forEach([&](unsigned int a, unsigned int b) {
        const unsigned int sourceColumn = source.getPhysicalIndexIfExists(a);
        if (sourceColumn == InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE)
            return;
        out.emplace_back(sourceColumn, destination.addInfluenceMapping(b));
    });
}

void calcPhysicalInfluencesMappings_byLogicalIndex(const InfluenceWeightsMap& initial,
                                                   InfluenceWeightsMap& destination,
                                                   ColumnPairs& out) {
    if (&initial != &destination) {
        const std::vector<unsigned int> initialLogicals = initial.inflPhysicalToLogical;
        addMissingInfluences(destination, initialLogicals);
    }
    const unsigned int columns = destination.getNumMappedInfluences();
    for (unsigned int c = 0; c < columns; ++c)
        out.emplace_back(initial.getPhysicalIndexIfExists(destination.inflPhysicalToLogical[c]), c);
}

// ---- passes

void transferInfluenceWeights(const InfluenceWeightsMap& source, InfluenceWeightsMap& destination,
                              const InfluenceWeightsMap& initial,
                              const VertexTransferAssociations& associations,
                              const InfluencesMapping& mapping, const VertexRange& range,
                              const BlendWeightFunc& blend, WeightsUndoRecord* undo) {
    if (range.empty())
        return;
    if (destination.getNumVerts() == 0)
        destination.setNumVerts(associations.size());

    WeightsTransferData transferData{
        {}, {}, &associations, BufferedWeightsMap(&source), &initial, &destination, &blend, {}};
    calcPhysicalInfluencesMappings_byLogicalIndex(initial, destination,
                                                  transferData.initialToDestination);
    calcPhysicalInfluencesMappings_byTransferInfo(source, destination, mapping,
                                                  transferData.sourceToDestination);
    // No column to write: the destination had none and the mapping names none of the
    // source's influences (a layer whose influences all map elsewhere, or nowhere).
    if (!destination.isInitialized())
        return;
    VRDL2_ASSERT(transferData.initialWeights != nullptr);
    VRDL2_ASSERT(transferData.initialWeights->getNumVerts() ==
                 transferData.destination->getNumVerts());

    VertexRange sortedCopy;
    const VertexRange& sorted = sortedRange(range, sortedCopy);
    if (undo != nullptr)
        undo->saveUndoInfo(sorted);
    computeBlendOfVertex(sorted, transferData);
    if (source.isInitialized() && source.getVertWeights() == destination.getVertWeights())
        cacheOverwrittenSources(sorted, transferData);
    transferData.sourceWeights.finishBuildingCache();

    ParallelVertexRange2::run(transferInfluenceWeightsTask, sorted, transferData);
}

void transferWeightList(const SkinLayerWeightList& source, const SkinLayerWeightList& initial,
                        SkinLayerWeightList& destination,
                        const VertexTransferAssociations& associations,
                        const InfluencesMapping& mapping, const VertexRange& range,
                        const BlendWeightFunc& blend, ListUndoRecord* undo) {
    static_cast<void>(mapping);
    if (range.empty())
        return;
    VertexRange sortedCopy;
    const VertexRange& sorted = sortedRange(range, sortedCopy);
    // The before-image is taken first, so that undo takes a list created here away again.
    if (undo != nullptr)
        undo->saveUndoInfo(sorted);
    // Grow-only: free when the list is long enough already.
    destination.resize(associations.size(), 0.0f);

    ListTransferData transferData{BufferedWeightsList(&source), &initial, &destination,
                                  &associations, &blend};
    if (source.isInitialized() && source.getWeights() == destination.getWeights())
        cacheOverlappingWeights(sorted, associations, transferData.sourceWeights);

    ParallelVertexRange2::run(transferWeightListTask, sorted, transferData);
}

} // namespace Transfer
