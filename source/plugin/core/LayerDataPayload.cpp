#include "core/LayerDataPayload.h"

#include "core/BinaryStreamWriter.h"
#include "core/FlushUpdates.h"
#include "core/SkinLayerManager.h"
#include "core/VardelGlobal.h"
#include "core/transfer/VertexMappingMode.h"

#include <maya/MIntArray.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace LayerDataPayload {

namespace {

// Vertices per block when columns are turned into rows and back: a block of rows and the
// matching stretch of every column stay in cache together.
constexpr unsigned int TRANSPOSE_BLOCK = 512;

// ---- saving

// Widens floats into stored doubles, in a loop over flat arrays that vectorizes.
void widen(const float* source, unsigned int count, char* destination) {
    for (unsigned int i = 0; i < count; ++i) {
        const double wide = source[i];
        std::memcpy(destination + static_cast<std::size_t>(i) * sizeof(double), &wide,
                    sizeof(double));
    }
}

void saveWeightsList(const SkinLayerWeightList& list, BinaryStreamWriter& writer) {
    const unsigned int count = list.isInitialized() ? list.getSize() : 0;
    writer.writeValue(count);
    const float* weights = list.getWeights();
    writer.writeBlock(static_cast<std::size_t>(count) * sizeof(double),
                      [weights, count](char* out) { widen(weights, count, out); });
}

// Columns holding a weight above 0 on some vertex, found in one pass over the rows.
std::vector<unsigned int> usedColumns(const InfluenceWeightsMap& map) {
    const unsigned int mapped = map.getNumMappedInfluences();
    std::vector<unsigned int> used;
    if (!map.isInitialized() || mapped == 0)
        return used;
    const unsigned int stride = map.getNumInfluences();
    std::vector<char> isUsed(mapped, 0);
    const float* row = map.getVertWeights();
    for (unsigned int v = 0; v < map.getNumVerts(); ++v, row += stride) {
        for (unsigned int c = 0; c < mapped; ++c)
            isUsed[c] |= row[c] > 0.0f;
    }
    for (unsigned int c = 0; c < mapped; ++c) {
        if (isUsed[c])
            used.push_back(c);
    }
    return used;
}

// Writes the used columns as (logical index, numVerts doubles) records in place, block by
// block of rows, so the rows are read once however many columns there are. Each column's
// stretch is gathered from the cached rows into a contiguous scratch and widened from there.
void writeColumns(const InfluenceWeightsMap& map, const std::vector<unsigned int>& columns,
                  char* out) {
    const unsigned int numVerts = map.getNumVerts();
    const std::size_t recordBytes = sizeof(unsigned int) + sizeof(double) * numVerts;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const unsigned int logical = map.inflPhysicalToLogical[columns[k]];
        std::memcpy(out + k * recordBytes, &logical, sizeof(unsigned int));
    }
    const unsigned int stride = map.getNumInfluences();
    const float* weights = map.getVertWeights();
    std::vector<float> scratch(TRANSPOSE_BLOCK);
    for (unsigned int first = 0; first < numVerts; first += TRANSPOSE_BLOCK) {
        const unsigned int count = std::min(numVerts - first, TRANSPOSE_BLOCK);
        const float* rows = weights + static_cast<std::size_t>(first) * stride;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const float* cell = rows + columns[k];
            for (unsigned int v = 0; v < count; ++v)
                scratch[v] = cell[static_cast<std::size_t>(v) * stride];
            widen(scratch.data(), count,
                  out + k * recordBytes + sizeof(unsigned int) +
                      static_cast<std::size_t>(first) * sizeof(double));
        }
    }
}

void saveWeightsMap(const InfluenceWeightsMap& map, BinaryStreamWriter& writer) {
    std::vector<unsigned int> columns = usedColumns(map);
    const unsigned int numVerts = map.getNumVerts();
    writer.writeValue(numVerts);
    writer.writeValue(static_cast<unsigned int>(columns.size()));
    if (columns.empty())
        return;
    const std::size_t recordBytes = sizeof(unsigned int) + sizeof(double) * numVerts;
    const std::size_t blockBytes = recordBytes * columns.size();
    writer.writeBlock(blockBytes, [&map, columns = std::move(columns)](char* out) {
        writeColumns(map, columns, out);
    });
}

void saveEmptyWeightsMap(BinaryStreamWriter& writer) {
    writer.writeValue(0u);
    writer.writeValue(0u);
}

void saveLayer(const SkinLayer& layer, BinaryStreamWriter& writer) {
    if (layer.getParent() != nullptr) {
        writer.writeString(layer.getName());
        writer.writeValue(layer.isEnabled() ? 1u : 0u);
        writer.writeValue(static_cast<double>(layer.getOpacity()));
        saveWeightsList(layer.mask, writer);
        saveWeightsList(layer.dqWeights, writer);
        // A group's own weights are the mix of its children: recomputed after loading.
        if (layer.getChildren().empty())
            saveWeightsMap(layer.influenceWeightList, writer);
        else
            saveEmptyWeightsMap(writer);
        const Transfer::MirrorOptions& effects = layer.getEffects().getMirrorOptions();
        writer.writeValue(effects.mirrorWeights);
        writer.writeValue(effects.mirrorMask);
        writer.writeValue(effects.mirrorDq);
    }
    writer.writeValue(static_cast<unsigned int>(layer.getChildren().size()));
    for (const SkinLayer* child : layer.getChildren())
        saveLayer(*child, writer);
}

// An upper bound of the layer's bytes (every mapped column counted), so the payload buffer is
// allocated once instead of being copied while it doubles.
std::size_t estimateLayerBytes(const SkinLayer& layer) {
    const std::size_t numVerts = layer.influenceWeightList.getNumVerts();
    std::size_t bytes = 64 + layer.getName().size();
    bytes += sizeof(double) * (std::size_t(layer.mask.getSize()) + layer.dqWeights.getSize());
    if (layer.getChildren().empty())
        bytes += (sizeof(unsigned int) + sizeof(double) * numVerts) *
                 layer.influenceWeightList.getNumMappedInfluences();
    for (const SkinLayer* child : layer.getChildren())
        bytes += estimateLayerBytes(*child);
    return bytes;
}

void saveMirrorConfiguration(const Transfer::LocalMirrorConfiguration& config,
                             BinaryStreamWriter& writer) {
    writer.writeValue(config.mirrorWidth);
    writer.writeString(VardelGlobal::axisToString(config.axis));
    writer.writeString(Transfer::str(config.vertexTransferMode));
    writer.writeValue(static_cast<unsigned int>(config.influencesMapping.size()));
    config.influencesMapping.forEach([&](unsigned int source, unsigned int destination) {
        writer.writeValue(source);
        writer.writeValue(destination);
    });
}

// ---- applying

void applyLayer(StoredLayer& stored, SkinLayer& parent, SkinLayerManager& manager,
                std::vector<std::int32_t>& created) {
    SkinLayer* layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    created.push_back(layer->getId());
    layer->setName(stored.name);
    // Moved in before attaching: attaching points the weights at the parent's columns.
    if (stored.hasWeights)
        layer->influenceWeightList = std::move(stored.weights);
    layer->mask = std::move(stored.mask);
    layer->dqWeights = std::move(stored.dqWeights);
    layer->setParent(&parent, -1);
    layer->setEnabled(stored.enabled);
    layer->setOpacity(stored.opacity);
    if (stored.effects.anyPartMirrored()) {
        Transfer::MirrorOptions options = layer->getEffects().getMirrorOptions();
        options.mirrorWeights = stored.effects.mirrorWeights;
        options.mirrorMask = stored.effects.mirrorMask;
        options.mirrorDq = stored.effects.mirrorDq;
        layer->getEffects().setMirrorOptions(options);
    }
    for (StoredLayer& child : stored.children)
        applyLayer(child, *layer, manager, created);
}

// Takes the layers of a failed apply out again (children before parents), so the manager
// holds what it held before.
void removeCreated(SkinLayerManager& manager, const std::vector<std::int32_t>& created) {
    for (auto id = created.rbegin(); id != created.rend(); ++id) {
        std::unique_ptr<SkinLayer> layer = manager.removeLayer(*id);
        if (layer != nullptr && layer->getParent() != nullptr)
            layer->setParent(nullptr, SkinLayer::NO_INDEX);
    }
}

void applySettings(const StoredLayerTree& tree, SkinLayerManager& manager) {
    MIntArray pairs;
    for (const auto& pair : tree.mirrorInfluenceAssociations) {
        pairs.append(static_cast<int>(pair.first));
        pairs.append(static_cast<int>(pair.second));
    }
    manager.setMirrorInfluenceAssociations(pairs);
    manager.setInfluenceLimitPerVert(tree.influenceLimitPerVert);
    manager.setPruneWeightsFilterThreshold(tree.pruneWeightsFilterThreshold);
    if (tree.hasMirrorConfiguration) {
        Transfer::LocalMirrorConfiguration& config = manager.getMirrorConfiguration();
        config.mirrorWidth = tree.mirrorWidth;
        config.axis = tree.axis;
        config.vertexTransferMode = tree.vertexTransferMode;
        config.influencesMapping.copyFrom(tree.influencesMapping);
    }
}

} // namespace

namespace {
bool confirmsVertexCount(const StoredLayer& layer) {
    if (layer.hasWeights || layer.mask.isInitialized() || layer.dqWeights.isInitialized())
        return true;
    for (const StoredLayer& child : layer.children) {
        if (confirmsVertexCount(child))
            return true;
    }
    return false;
}
} // namespace

bool isVertexCountConfirmed(const StoredLayerTree& tree) {
    return confirmsVertexCount(tree.root);
}

void saveManager(SkinLayerManager& manager, BinaryStreamWriter& writer) {
    if (!writer.defersBlocks())
        writer.reserve(writer.size() + estimateLayerBytes(*manager.getRootLayer()) + 4096);
    writer.writeValue(manager.getMeshVertCount());
    saveLayer(*manager.getRootLayer(), writer);
    const auto& associations = manager.getMirrorInfluenceAssociations();
    writer.writeValue(static_cast<unsigned int>(associations.size()));
    for (const auto& entry : associations) {
        writer.writeValue(static_cast<unsigned int>(entry.first));
        writer.writeValue(static_cast<unsigned int>(entry.second));
    }
    writer.writeValue(manager.getInfluenceLimitPerVert());
    writer.writeValue(static_cast<double>(manager.getPruneWeightsFilterThreshold()));
    saveMirrorConfiguration(manager.getMirrorConfiguration(), writer);
}

void apply(StoredLayerTree& tree, SkinLayerManager& manager) {
    VRDL2_ASSERT(manager.getMeshVertCount() == 0 ||
                 manager.getMeshVertCount() == tree.meshVertCount);
    FlushUpdates scope(manager);
    manager.setMeshVertCount(tree.meshVertCount);
    std::vector<std::int32_t> created;
    try {
        for (StoredLayer& child : tree.root.children)
            applyLayer(child, *manager.getRootLayer(), manager, created);
        // Settings last: nothing of them is changed when the layers cannot be built.
        applySettings(tree, manager);
    } catch (...) {
        removeCreated(manager, created);
        throw;
    }
    // Painting and commands on the current layer work at once, as after the first -add.
    manager.findDefaultCurrentLayer();
}

} // namespace LayerDataPayload
