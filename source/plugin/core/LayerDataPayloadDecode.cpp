// Decoding of the stored record into a StoredLayerTree. Stored data comes from scene files, so
// nothing in it is trusted, but only data that cannot be read as a layer tree is refused (a
// StoredDataError): values the model can hold are loaded, and values out of range are brought
// into range (clamped, rows capped, repeated influences merged), with one warning per layer
// that needed it. Refusing a whole stack for one stray value would lose every layer.

#include "core/BinaryStreamReader.h"
#include "core/LayerDataPayload.h"
#include "core/StorableSettings.h"
#include "core/VardelGlobal.h"
#include "core/normalization.h"
#include "core/transfer/VertexMappingMode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace LayerDataPayload {

namespace {

// Vertices per block when stored columns are turned into rows: a block of rows and the matching
// stretch of every column stay in cache together.
constexpr unsigned int TRANSPOSE_BLOCK = 512;

// What one part of the record (a layer, or the settings) held out of range, each kind named
// once, in the order met.
class Corrections {
public:
    void note(const char* what) {
        if (std::find(kinds.begin(), kinds.end(), what) == kinds.end())
            kinds.push_back(what);
    }
    bool empty() const { return kinds.empty(); }
    std::string describe() const {
        std::string text;
        for (std::size_t k = 0; k < kinds.size(); ++k)
            text += (k == 0 ? "" : ", ") + std::string(kinds[k]);
        return text;
    }

private:
    std::vector<const char*> kinds;
};

// Weights, masks, blend weights and opacities are fractions: the mixer relies on it (rows
// summing to at most 1). Values a float computation left a few ulps above 1 (a mask taken from
// a row sum, say) count as fractions, as a row sum does up to the same limit: they load as they
// were saved.
constexpr double FRACTION_LIMIT = Normalization::NORMALIZED_SUM_LIMIT;

bool isFraction(double value) {
    return value >= 0.0 && value <= FRACTION_LIMIT;
}

// Into range: NaN becomes 0, values above the limit 1.
float clampFraction(double value) {
    if (isFraction(value))
        return static_cast<float>(value);
    return value > FRACTION_LIMIT ? 1.0f : 0.0f;
}

float readFraction(BinaryStreamReader& reader, Corrections& corrections, const char* what) {
    const double value = reader.readValue<double>();
    if (!isFraction(value))
        corrections.note(what);
    return clampFraction(value);
}

bool isStorableInfluence(unsigned int logical) {
    return logical <= MAX_LOGICAL_INFLUENCE;
}

// The bits of FRACTION_LIMIT as a double.
std::uint64_t fractionLimitBits() {
    std::uint64_t bits;
    std::memcpy(&bits, &FRACTION_LIMIT, sizeof(bits));
    return bits;
}

// Narrows a stretch of a stored column into floats. Returns false when some value is not a
// fraction. The check works on the bits so that it vectorizes together with the narrowing
// (comparisons of doubles that may be NaN keep the compiler from vectorizing): a double is in
// [0, FRACTION_LIMIT] exactly when its magnitude bits are at most those of the limit and it is
// not negative, -0.0 aside; NaN and infinities have larger magnitudes.
bool narrowFractions(const char* source, unsigned int count, float* destination) {
    static const std::uint64_t LIMIT_BITS = fractionLimitBits();
    const std::uint64_t limitBits = LIMIT_BITS;
    constexpr std::uint64_t MAGNITUDE_BITS = 0x7FFFFFFFFFFFFFFFull;
    std::uint64_t outside = 0;
    for (unsigned int i = 0; i < count; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, source + static_cast<std::size_t>(i) * sizeof(double), sizeof(double));
        const std::uint64_t magnitude = bits & MAGNITUDE_BITS;
        const std::uint64_t aboveLimit = limitBits - magnitude;
        const std::uint64_t negative = (0 - (bits >> 63)) & (0 - magnitude);
        outside |= (aboveLimit | negative) >> 63;
        double value;
        std::memcpy(&value, &bits, sizeof(double));
        destination[i] = static_cast<float>(value);
    }
    return outside == 0;
}

// The rare stretch that holds values out of range is narrowed again, value by value, clamped.
void narrowClamped(const char* source, unsigned int count, float* destination) {
    for (unsigned int i = 0; i < count; ++i) {
        double value;
        std::memcpy(&value, source + static_cast<std::size_t>(i) * sizeof(double), sizeof(double));
        destination[i] = clampFraction(value);
    }
}

// Narrows a stretch, clamped; notes when clamping was needed.
void narrowStretch(const char* source, unsigned int count, float* destination,
                   Corrections& corrections, const char* what) {
    if (narrowFractions(source, count, destination))
        return;
    narrowClamped(source, count, destination);
    corrections.note(what);
}

// Narrows the stored columns into the map's rows, block by block of rows: each column's stretch
// is narrowed into a small contiguous scratch first (vectorized), then spread into the rows,
// which stay in cache while rows summing above 1 are capped.
void readColumns(const std::vector<const char*>& columns, InfluenceWeightsMap& map,
                 Corrections& corrections) {
    const unsigned int numVerts = map.getNumVerts();
    const unsigned int stride = map.getNumInfluences();
    const std::size_t columnCount = columns.size();
    float* weights = map.getVertWeights();
    std::vector<float> scratch(TRANSPOSE_BLOCK);
    for (unsigned int first = 0; first < numVerts; first += TRANSPOSE_BLOCK) {
        const unsigned int count = std::min(numVerts - first, TRANSPOSE_BLOCK);
        float* rows = weights + static_cast<std::size_t>(first) * stride;
        for (std::size_t c = 0; c < columnCount; ++c) {
            narrowStretch(columns[c] + static_cast<std::size_t>(first) * sizeof(double), count,
                          scratch.data(), corrections, "weights outside 0 to 1");
            float* cell = rows + c;
            for (unsigned int v = 0; v < count; ++v)
                cell[static_cast<std::size_t>(v) * stride] = scratch[v];
        }
        for (unsigned int v = 0; v < count; ++v) {
            float* row = rows + static_cast<std::size_t>(v) * stride;
            const float sum = Normalization::rowSum(row, stride);
            if (Normalization::isNormalized(sum))
                continue;
            Normalization::capWeightsToMaxValue(row, stride, 1.0f);
            corrections.note("weights summing above 1");
        }
    }
}

struct DecodeContext {
    BinaryStreamReader& reader;
    unsigned int meshVertCount;
    std::vector<std::string>& warnings;
};

void decodeWeightsList(DecodeContext& context, SkinLayerWeightList& list, Corrections& corrections,
                       const char* what) {
    BinaryStreamReader& reader = context.reader;
    const unsigned int count = reader.readValue<unsigned int>();
    if (count == 0)
        return;
    reader.requireElements(count, sizeof(double), "weight list");
    const char* source = reader.take(static_cast<std::size_t>(count) * sizeof(double));
    // Mixing reads a mask or blend weight for every vertex of the mesh: a list of another
    // length cannot be used, as a weights map of another vertex count is not.
    if (count != context.meshVertCount) {
        corrections.note("a list of per-vertex values for another vertex count");
        return;
    }
    list.resize(count, 0.0f);
    narrowStretch(source, count, list.getWeights(), corrections, what);
}

// The stored influence records of one layer: a later record of an influence replaces an
// earlier one, as writing both into the influence's column would.
std::vector<std::pair<unsigned int, const char*>> readInfluenceRecords(BinaryStreamReader& reader,
                                                                       unsigned int used,
                                                                       unsigned int numVerts,
                                                                       Corrections& corrections) {
    std::vector<std::pair<unsigned int, const char*>> records;
    std::map<unsigned int, std::size_t> position;
    for (unsigned int c = 0; c < used; ++c) {
        const unsigned int logical = reader.readValue<unsigned int>();
        const char* column = reader.take(sizeof(double) * std::size_t(numVerts));
        if (!isStorableInfluence(logical)) {
            corrections.note("an influence index out of range");
            continue;
        }
        const auto found = position.find(logical);
        if (found != position.end()) {
            records[found->second].second = column;
            corrections.note("an influence stored twice");
            continue;
        }
        position[logical] = records.size();
        records.emplace_back(logical, column);
    }
    return records;
}

void decodeWeightsMap(DecodeContext& context, StoredLayer& layer, Corrections& corrections) {
    BinaryStreamReader& reader = context.reader;
    const unsigned int numVerts = reader.readValue<unsigned int>();
    const unsigned int used = reader.readValue<unsigned int>();
    const std::size_t recordBytes = sizeof(unsigned int) + sizeof(double) * std::size_t(numVerts);
    reader.requireElements(used, recordBytes, "weights");
    // Stored for another vertex count (group layers store none): read past it.
    if (numVerts != context.meshVertCount || numVerts == 0 || used == 0) {
        reader.take(recordBytes * used);
        return;
    }
    const auto records = readInfluenceRecords(reader, used, numVerts, corrections);
    if (records.empty())
        return;
    InfluenceWeightsMap& map = layer.weights;
    map.setNumVerts(numVerts);
    map.resize(numVerts, static_cast<unsigned int>(records.size()), false);
    std::vector<const char*> columns;
    columns.reserve(records.size());
    for (const auto& record : records) {
        map.addInfluenceMapping(record.first);
        columns.push_back(record.second);
    }
    readColumns(columns, map, corrections);
    layer.hasWeights = true;
}

void decodeLayer(DecodeContext& context, unsigned int depth, StoredLayer& layer) {
    if (depth > MAX_LAYER_DEPTH)
        throw StoredDataError("the layers are nested more than " + std::to_string(MAX_LAYER_DEPTH) +
                              " levels deep");
    BinaryStreamReader& reader = context.reader;
    if (depth > 0) {
        Corrections corrections;
        layer.name = reader.readString();
        layer.enabled = reader.readBool();
        layer.opacity = readFraction(reader, corrections, "an opacity outside 0 to 1");
        decodeWeightsList(context, layer.mask, corrections, "mask values outside 0 to 1");
        decodeWeightsList(context, layer.dqWeights, corrections, "blend weights outside 0 to 1");
        decodeWeightsMap(context, layer, corrections);
        if (DataVersions::hasEffects(reader.getVersion())) {
            layer.effects.mirrorWeights = reader.readValue<bool>();
            layer.effects.mirrorMask = reader.readValue<bool>();
            layer.effects.mirrorDq = reader.readValue<bool>();
        }
        if (!corrections.empty())
            context.warnings.push_back("the stored skin layer '" + layer.name + "' held " +
                                       corrections.describe() + "; they were brought into range");
    }
    const unsigned int childCount = reader.readValue<unsigned int>();
    // No reservation from the count: each child is grown only once its bytes are there.
    for (unsigned int i = 0; i < childCount; ++i) {
        layer.children.emplace_back();
        decodeLayer(context, depth + 1, layer.children.back());
    }
}

// Pairs of logical influences; pairs naming an index no skin cluster can have are dropped.
void decodePairs(BinaryStreamReader& reader,
                 std::vector<std::pair<unsigned int, unsigned int>>& pairs,
                 Corrections& corrections) {
    const unsigned int count = reader.readValue<unsigned int>();
    reader.requireElements(count, 2 * sizeof(unsigned int), "influence pairs");
    pairs.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int first = reader.readValue<unsigned int>();
        const unsigned int second = reader.readValue<unsigned int>();
        if (isStorableInfluence(first) && isStorableInfluence(second))
            pairs.emplace_back(first, second);
        else
            corrections.note("an influence index out of range");
    }
}

// The setting as the command takes it: a finite float of at most 1; 0 or less is "off".
float decodePruneThreshold(double stored, Corrections& corrections) {
    const float value = static_cast<float>(stored);
    if (StorableSettings::isValidPruneThreshold(value))
        return value;
    corrections.note("a prune threshold out of range");
    return value > 1.0f ? 1.0f : 0.0f;
}

// The setting as the command takes it: finite and not negative.
double decodeMirrorWidth(double stored, Corrections& corrections) {
    if (StorableSettings::isValidMirrorWidth(stored))
        return stored;
    corrections.note("a mirror width out of range");
    if (std::isnan(stored))
        return StorableSettings::DEFAULT_MIRROR_WIDTH;
    return stored < 0.0 ? 0.0 : std::numeric_limits<double>::max();
}

void decodeMirrorConfiguration(BinaryStreamReader& reader, StoredLayerTree& tree,
                               Corrections& corrections) {
    tree.hasMirrorConfiguration = true;
    tree.mirrorWidth = decodeMirrorWidth(reader.readValue<double>(), corrections);
    tree.axis = VardelGlobal::stringToAxis(reader.readString());
    tree.vertexTransferMode = Transfer::fromStr(reader.readString());
    std::vector<std::pair<unsigned int, unsigned int>> mapping;
    decodePairs(reader, mapping, corrections);
    for (const auto& pair : mapping)
        tree.influencesMapping.add(pair.first, pair.second);
}

} // namespace

StoredLayerTree decode(BinaryStreamReader& reader) {
    StoredLayerTree tree;
    tree.meshVertCount = reader.readValue<unsigned int>();
    if (tree.meshVertCount > MAX_MESH_VERT_COUNT)
        throw StoredDataError("the vertex count " + std::to_string(tree.meshVertCount) +
                              " is out of range");
    DecodeContext context{reader, tree.meshVertCount, tree.warnings};
    decodeLayer(context, 0, tree.root);
    Corrections settings;
    decodePairs(reader, tree.mirrorInfluenceAssociations, settings);
    tree.influenceLimitPerVert = reader.readValue<unsigned int>();
    tree.pruneWeightsFilterThreshold = decodePruneThreshold(reader.readValue<double>(), settings);
    if (DataVersions::hasMirrorConfiguration(reader.getVersion()))
        decodeMirrorConfiguration(reader, tree, settings);
    if (!settings.empty())
        tree.warnings.push_back("the stored skin layer settings held " + settings.describe() +
                                "; they were brought into range");
    if (reader.remaining() != 0)
        tree.warnings.push_back(std::to_string(reader.remaining()) +
                                " bytes after the end of the stored skin layers were ignored");
    return tree;
}

} // namespace LayerDataPayload
