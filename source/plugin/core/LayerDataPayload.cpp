#include "core/LayerDataPayload.h"

#include "core/BinaryStreamReader.h"
#include "core/BinaryStreamWriter.h"
#include "core/FlushUpdates.h"
#include "core/SkinLayerManager.h"
#include "core/VardelGlobal.h"
#include "core/normalization.h"
#include "core/transfer/VertexMappingMode.h"

#include <maya/MIntArray.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// ---- decoding

// Weights, masks, blend weights and opacities are fractions; the mixer relies on it (rows
// summing to at most 1), so anything else, NaN included, is damage.
bool isFraction(double value) {
    return value >= 0.0 && value <= 1.0;
}

double readFraction(BinaryStreamReader& reader, const char* what) {
    const double value = reader.readValue<double>();
    if (!isFraction(value))
        throw StoredDataError(std::string(what) + " out of range");
    return value;
}

unsigned int readLogicalInfluence(BinaryStreamReader& reader) {
    const unsigned int logical = reader.readValue<unsigned int>();
    if (logical >= MAX_LOGICAL_INFLUENCE)
        throw StoredDataError("influence index " + std::to_string(logical) + " is out of range");
    return logical;
}

// Narrows a stretch of a stored column into floats. Returns false when some value is not a
// fraction. The check works on the bits so that it vectorizes together with the narrowing
// (comparisons of doubles that may be NaN keep the compiler from vectorizing): a double is in
// [0, 1] exactly when its magnitude bits are at most those of 1.0 and it is not negative, -0.0
// aside; NaN and infinities have larger magnitudes.
bool narrowFractions(const char* source, unsigned int count, float* destination) {
    constexpr std::uint64_t ONE_BITS = 0x3FF0000000000000ull;
    constexpr std::uint64_t MAGNITUDE_BITS = 0x7FFFFFFFFFFFFFFFull;
    std::uint64_t outside = 0;
    for (unsigned int i = 0; i < count; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, source + static_cast<std::size_t>(i) * sizeof(double), sizeof(double));
        const std::uint64_t magnitude = bits & MAGNITUDE_BITS;
        const std::uint64_t aboveOne = ONE_BITS - magnitude;
        const std::uint64_t negative = (0 - (bits >> 63)) & (0 - magnitude);
        outside |= (aboveOne | negative) >> 63;
        double value;
        std::memcpy(&value, &bits, sizeof(double));
        destination[i] = static_cast<float>(value);
    }
    return outside == 0;
}

// Narrows the stored columns into the map's rows, block by block of rows: each column's stretch
// is narrowed into a small contiguous scratch first (vectorized), then spread into the rows,
// which stay in cache for the row sum check.
void readColumns(const std::vector<const char*>& columns, InfluenceWeightsMap& map) {
    const unsigned int numVerts = map.getNumVerts();
    const unsigned int stride = map.getNumInfluences();
    const std::size_t columnCount = columns.size();
    float* weights = map.getVertWeights();
    std::vector<float> scratch(TRANSPOSE_BLOCK);
    bool valid = true;
    for (unsigned int first = 0; first < numVerts; first += TRANSPOSE_BLOCK) {
        const unsigned int count = std::min(numVerts - first, TRANSPOSE_BLOCK);
        float* rows = weights + static_cast<std::size_t>(first) * stride;
        for (std::size_t c = 0; c < columnCount; ++c) {
            valid &= narrowFractions(columns[c] + static_cast<std::size_t>(first) * sizeof(double),
                                     count, scratch.data());
            float* cell = rows + c;
            for (unsigned int v = 0; v < count; ++v)
                cell[static_cast<std::size_t>(v) * stride] = scratch[v];
        }
        for (unsigned int v = 0; v < count; ++v)
            valid &= Normalization::isNormalized(
                Normalization::rowSum(rows + static_cast<std::size_t>(v) * stride, stride));
    }
    if (!valid)
        throw StoredDataError("influence weights out of range");
}

void decodeWeightsList(BinaryStreamReader& reader, unsigned int meshVertCount,
                       SkinLayerWeightList& list) {
    const unsigned int count = reader.readValue<unsigned int>();
    if (count == 0)
        return;
    // Mixing reads a mask or blend weight for every vertex of the mesh.
    if (count != meshVertCount)
        throw StoredDataError("a weight list holds " + std::to_string(count) +
                              " values for a mesh of " + std::to_string(meshVertCount) +
                              " vertices");
    reader.requireElements(count, sizeof(double), "weight list");
    const char* source = reader.take(static_cast<std::size_t>(count) * sizeof(double));
    list.resize(count, 0.0f);
    if (!narrowFractions(source, count, list.getWeights()))
        throw StoredDataError("mask or blend weights out of range");
}

void decodeWeightsMap(BinaryStreamReader& reader, unsigned int meshVertCount, StoredLayer& layer) {
    const unsigned int numVerts = reader.readValue<unsigned int>();
    const unsigned int used = reader.readValue<unsigned int>();
    const std::size_t recordBytes = sizeof(unsigned int) + sizeof(double) * std::size_t(numVerts);
    reader.requireElements(used, recordBytes, "weights");
    // Stored for another vertex count (group layers store none): read past it.
    if (numVerts != meshVertCount || numVerts == 0 || used == 0) {
        reader.take(recordBytes * used);
        return;
    }
    InfluenceWeightsMap& map = layer.weights;
    map.setNumVerts(numVerts);
    map.resize(numVerts, used, false);
    std::vector<const char*> columns(used);
    for (unsigned int c = 0; c < used; ++c) {
        const unsigned int logical = readLogicalInfluence(reader);
        if (map.hasLogicalInfluence(logical))
            throw StoredDataError("influence " + std::to_string(logical) +
                                  " is stored twice in one layer");
        map.addInfluenceMapping(logical);
        columns[c] = reader.take(sizeof(double) * std::size_t(numVerts));
    }
    readColumns(columns, map);
    layer.hasWeights = true;
}

void decodeLayer(BinaryStreamReader& reader, unsigned int meshVertCount, unsigned int depth,
                 StoredLayer& layer) {
    if (depth > MAX_LAYER_DEPTH)
        throw StoredDataError("the layers are nested too deeply");
    if (depth > 0) {
        layer.name = reader.readString();
        layer.enabled = reader.readBool();
        layer.opacity = static_cast<float>(readFraction(reader, "an opacity"));
        decodeWeightsList(reader, meshVertCount, layer.mask);
        decodeWeightsList(reader, meshVertCount, layer.dqWeights);
        decodeWeightsMap(reader, meshVertCount, layer);
        if (DataVersions::hasEffects(reader.getVersion())) {
            layer.effects.mirrorWeights = reader.readValue<bool>();
            layer.effects.mirrorMask = reader.readValue<bool>();
            layer.effects.mirrorDq = reader.readValue<bool>();
        }
    }
    const unsigned int childCount = reader.readValue<unsigned int>();
    // No reservation from the count: each child is grown only once its bytes are there.
    for (unsigned int i = 0; i < childCount; ++i) {
        layer.children.emplace_back();
        decodeLayer(reader, meshVertCount, depth + 1, layer.children.back());
    }
}

void decodePairs(BinaryStreamReader& reader,
                 std::vector<std::pair<unsigned int, unsigned int>>& pairs) {
    const unsigned int count = reader.readValue<unsigned int>();
    reader.requireElements(count, 2 * sizeof(unsigned int), "influence pairs");
    pairs.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int first = readLogicalInfluence(reader);
        const unsigned int second = readLogicalInfluence(reader);
        pairs.emplace_back(first, second);
    }
}

void decodeMirrorConfiguration(BinaryStreamReader& reader, StoredLayerTree& tree) {
    tree.hasMirrorConfiguration = true;
    tree.mirrorWidth = reader.readValue<double>();
    if (!(tree.mirrorWidth >= 0.0 && tree.mirrorWidth <= 1e30))
        throw StoredDataError("the mirror width is out of range");
    tree.axis = VardelGlobal::stringToAxis(reader.readString());
    tree.vertexTransferMode = Transfer::fromStr(reader.readString());
    std::vector<std::pair<unsigned int, unsigned int>> mapping;
    decodePairs(reader, mapping);
    for (const auto& pair : mapping)
        tree.influencesMapping.add(pair.first, pair.second);
}

// ---- applying

void applyLayer(StoredLayer& stored, SkinLayer& parent, SkinLayerManager& manager) {
    SkinLayer* layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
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
        applyLayer(child, *layer, manager);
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

StoredLayerTree decode(BinaryStreamReader& reader) {
    StoredLayerTree tree;
    tree.meshVertCount = reader.readValue<unsigned int>();
    if (tree.meshVertCount > MAX_MESH_VERT_COUNT)
        throw StoredDataError("the vertex count " + std::to_string(tree.meshVertCount) +
                              " is out of range");
    decodeLayer(reader, tree.meshVertCount, 0, tree.root);
    decodePairs(reader, tree.mirrorInfluenceAssociations);
    tree.influenceLimitPerVert = reader.readValue<unsigned int>();
    tree.pruneWeightsFilterThreshold =
        static_cast<float>(readFraction(reader, "the prune threshold"));
    if (DataVersions::hasMirrorConfiguration(reader.getVersion()))
        decodeMirrorConfiguration(reader, tree);
    if (reader.remaining() != 0)
        throw StoredDataError(std::to_string(reader.remaining()) +
                              " bytes follow the end of the layer data");
    return tree;
}

void apply(StoredLayerTree& tree, SkinLayerManager& manager) {
    VRDL2_ASSERT(manager.getMeshVertCount() == 0 ||
                 manager.getMeshVertCount() == tree.meshVertCount);
    FlushUpdates scope(manager);
    manager.setMeshVertCount(tree.meshVertCount);
    for (StoredLayer& child : tree.root.children)
        applyLayer(child, *manager.getRootLayer(), manager);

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

} // namespace LayerDataPayload
