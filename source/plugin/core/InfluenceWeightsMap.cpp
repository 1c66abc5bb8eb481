/*
 * Stores and edits a layer's weights as a calloc'd row-major float matrix whose column capacity
 * can exceed the number of mapped influences, with unused columns kept at zero. Columns are added
 * through addInfluenceMapping, which widens the array through resize while keeping the rows, and
 * keeps the logical and physical tables in step. Column readers and writers translate logical
 * indices through those tables, and the copy, prune and cap routines work row by row on the same
 * stride. A child map can cache raw pointers into a parent's columns. A mapping change, a new row
 * count or a replaced parent array invalidates that cache, and initializeParentMapping rebuilds
 * it.
 */
#include "core/InfluenceWeightsMap.h"

#include "core/SkinLayerException.h"
#include "core/normalization.h"

#include <maya/MDoubleArray.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// Zero-initialized: columns beyond the mapped influences must hold 0. calloc also fails
// cleanly when the byte count overflows.
InfluenceWeightsMap::ZeroedFloats InfluenceWeightsMap::allocateZeroed(unsigned int numVerts,
                                                                      unsigned int numInfluences) {
    const std::size_t count = static_cast<std::size_t>(numVerts) * numInfluences;
    // A zero count yields a null array, so a map with no rows or no columns reports
    // isInitialized() as false.
    if (count == 0)
        return nullptr;
    void* memory = std::calloc(count, sizeof(float));
    if (memory == nullptr)
        throw std::bad_alloc();
    return ZeroedFloats(static_cast<float*>(memory));
}

InfluenceWeightsMap::InfluenceWeightsMap(InfluenceWeightsMap&& other) noexcept {
    *this = std::move(other);
}

InfluenceWeightsMap& InfluenceWeightsMap::operator=(InfluenceWeightsMap&& other) noexcept {
    // Self-move returns at once; otherwise the resetToEmpty call at the end would wipe the object
    // just filled.
    if (this == &other)
        return *this;
    parentMap = std::exchange(other.parentMap, nullptr);
    cachedParentBuffer = std::exchange(other.cachedParentBuffer, nullptr);
    vertWeights = std::move(other.vertWeights);
    numVerts = std::exchange(other.numVerts, 0);
    numInfluences = std::exchange(other.numInfluences, 0);
    inflLogicalToPhysical = std::move(other.inflLogicalToPhysical);
    inflPhysicalToLogical = std::move(other.inflPhysicalToLogical);
    parentInfluences = std::move(other.parentInfluences);
    // Moved-from members such as the vector are left valid but unspecified; resetting makes the
    // source a plain empty map with no parent, ready for reuse or destruction.
    other.resetToEmpty();
    return *this;
}

void InfluenceWeightsMap::resetToEmpty() {
    parentMap = nullptr;
    cachedParentBuffer = nullptr;
    vertWeights.reset();
    numVerts = 0;
    numInfluences = 0;
    inflLogicalToPhysical = BufferBasedMap();
    inflPhysicalToLogical.clear();
    parentInfluences.release();
}

void InfluenceWeightsMap::resize(unsigned int numVerts, unsigned int numInfluences,
                                 bool preserveContents) {
    // A map that has rows may not be resized to none.
    VRDL2_ASSERT(numVerts != 0 || this->numVerts == 0);
    // An unchanged shape returns before allocating, so even a non-preserving call keeps the
    // current contents; callers needing every cell rewritten must overwrite them themselves.
    if (numVerts == this->numVerts && numInfluences == this->numInfluences)
        return;
    // Preserving only widens rows: columns may grow but not shrink, and the row count may change
    // only on a map that had none.
    VRDL2_ASSERT(!preserveContents || numInfluences >= this->numInfluences);
    VRDL2_ASSERT(!preserveContents || this->numVerts == 0 || this->numVerts == numVerts);

    ZeroedFloats fresh = allocateZeroed(numVerts, numInfluences);
    // Example: 3 rows of 2 columns widened to 4 copy 2 floats per row into a stride of 4, leaving
    // columns 2 and 3 at the calloc zero. With no old array there is nothing to copy.
    if (preserveContents && vertWeights != nullptr) {
        // Row count is unchanged here (asserted above), only rows got wider.
        const float* source = vertWeights.get();
        float* destination = fresh.get();
        const std::size_t rowBytes = sizeof(float) * this->numInfluences;
        for (unsigned int v = 0; v < numVerts; ++v) {
            std::memcpy(destination, source, rowBytes);
            source += this->numInfluences;
            destination += numInfluences;
        }
    }
    // Replacing the array frees the old one; a child's cached pointers into it go stale, which
    // isParentMapValid detects by address.
    vertWeights = std::move(fresh);
    this->numVerts = numVerts;
    this->numInfluences = numInfluences;
}

void InfluenceWeightsMap::reserveInfluenceMappingMemory(unsigned int numInfluences,
                                                        bool preserveContents) {
    // The row count must already be set, for example through setNumVerts, before columns can be
    // reserved.
    VRDL2_ASSERT(this->numVerts > 0);
    // Columns only grow here: a smaller request keeps the current capacity, and with an equal row
    // count resize then returns early.
    resize(numVerts, std::max(this->numInfluences, numInfluences), preserveContents);
}

void InfluenceWeightsMap::setNumVerts(unsigned int n) {
    // An allocated array keeps its row count: a later resize to the same shape would keep it,
    // and a preserving one would copy rows that do not exist.
    VRDL2_ASSERT(this->vertWeights == nullptr || n == this->numVerts);
    numVerts = n;
    invalidateParentMapping();
}

unsigned int InfluenceWeightsMap::addInfluenceMapping(unsigned int logical) {
    // A logical index already mapped returns its existing column, so adding twice is harmless.
    const unsigned int existing = getPhysicalIndexIfExists(logical);
    if (existing != UNDEFINED_PHYSICAL_INFLUENCE)
        return existing;
    // New columns take the next physical index in order of first addition; with 2 mapped columns
    // and capacity 2, adding logical 7 widens to 3 columns, keeping rows, and returns 2.
    const unsigned int physical = getNumMappedInfluences();
    if (physical >= numInfluences)
        reserveInfluenceMappingMemory(numInfluences + 1, true);
    inflLogicalToPhysical.put(logical, static_cast<std::int32_t>(physical));
    inflPhysicalToLogical.push_back(logical);
    // The parent pointer table has one entry per mapped column, so a new column makes it stale.
    invalidateParentMapping();
    return physical;
}

float* InfluenceWeightsMap::getLogicalInfluence(unsigned int logical) {
    const unsigned int physical = getPhysicalIndexIfExists(logical);
    // Null for an unmapped influence, and also for a mapped one before any array exists.
    if (physical == UNDEFINED_PHYSICAL_INFLUENCE || vertWeights == nullptr)
        return nullptr;
    return vertWeights.get() + physical;
}

float* InfluenceWeightsMap::getLogicalInfluence(unsigned int logical, unsigned int vertex) {
    const unsigned int physical = getPhysicalIndexIfExists(logical);
    if (physical == UNDEFINED_PHYSICAL_INFLUENCE)
        return nullptr;
    return getVertWeights(vertex, physical);
}

float InfluenceWeightsMap::vertexWeightSum(unsigned int vertIndex) const {
    VRDL2_ASSERT(vertIndex < this->getNumVerts());
    // With no columns the array is null and there is nothing to sum.
    if (numInfluences == 0)
        return 0.0f;
    // The sum runs over the whole column capacity; columns not yet mapped hold zero and add
    // nothing.
    return Normalization::rowSum(vertWeights.get() + rowOffset(vertIndex), numInfluences);
}

bool InfluenceWeightsMap::isPhysicalInfluenceUsed(unsigned int physical) const {
    if (vertWeights == nullptr || physical >= numInfluences)
        return false;
    const float* cell = vertWeights.get() + physical;
    // Walks one column by stepping a full row each time; only strictly positive weights count as
    // use.
    for (unsigned int v = 0; v < numVerts; ++v, cell += numInfluences) {
        if (*cell > 0.0f)
            return true;
    }
    return false;
}

bool InfluenceWeightsMap::isLogicalInfluenceUsed(unsigned int logical) const {
    const unsigned int physical = getPhysicalIndexIfExists(logical);
    // An unmapped influence counts as unused.
    return physical != UNDEFINED_PHYSICAL_INFLUENCE && isPhysicalInfluenceUsed(physical);
}

void InfluenceWeightsMap::getInfluenceWeights(unsigned int physical, MDoubleArray& values) const {
    values.setLength(numVerts);
    double* destination = values.begin();
    if (vertWeights == nullptr || physical >= numInfluences) {
        // A column that does not exist weighs nothing.
        std::fill(destination, destination + numVerts, 0.0);
        return;
    }
    const float* cell = vertWeights.get() + physical;
    // Each float widens to double, stepping one row width per vertex.
    for (unsigned int v = 0; v < numVerts; ++v, cell += numInfluences)
        destination[v] = *cell;
}

void InfluenceWeightsMap::getLogicalInfluenceWeights(unsigned int logical,
                                                     MDoubleArray& values) const {
    // An unmapped logical index arrives as UNDEFINED_PHYSICAL_INFLUENCE and takes the zero-fill
    // path whenever it exceeds the column capacity.
    getInfluenceWeights(getPhysicalIndexIfExists(logical), values);
}

void InfluenceWeightsMap::setInfluenceWeights(unsigned int physical, const MDoubleArray& values) {
    VRDL2_ASSERT(isInitialized());
    // Only mapped columns may be written; capacity columns beyond the mapped count are rejected
    // even though the array holds them.
    if (!hasPhysicalInfluence(physical))
        throw SkinLayerException("invalid influence specified");
    if (values.length() != numVerts)
        throw SkinLayerException("invalid source vertex count");

    // Only the other columns shrink, and only where the row would exceed 1.
    const Normalization::Mask othersMask = Normalization::makeMask(numInfluences, physical);
    const double* source = values.begin();
    float* row = vertWeights.get();
    for (unsigned int v = 0; v < numVerts; ++v, row += numInfluences) {
        row[physical] = static_cast<float>(source[v]);
        // Each row is capped right after its new value is stored, so the capping sees the new
        // value.
        Normalization::capWeightsToMaxValue_masked(row, numInfluences, 1.0f, othersMask.get());
    }
}

void InfluenceWeightsMap::setLogicalInfluenceWeights(unsigned int logical,
                                                     const MDoubleArray& values) {
    // Mapping first gives an unknown influence a column, widening the array if full, so the
    // mapped-column check in setInfluenceWeights passes.
    setInfluenceWeights(addInfluenceMapping(logical), values);
}

void InfluenceWeightsMap::copyFromRange(const InfluenceWeightsMap& other, unsigned int firstVert,
                                        unsigned int lastVert) {
    // An uninitialized source leaves this map untouched, mapping included.
    if (!other.isInitialized())
        return;
    VRDL2_ASSERT(other.getNumVerts() > lastVert);
    VRDL2_ASSERT(firstVert <= lastVert);
    // The tables are copied whole, so column k here stands for the same influence as in the
    // source.
    inflLogicalToPhysical = other.inflLogicalToPhysical;
    inflPhysicalToLogical = other.inflPhysicalToLogical;
    invalidateParentMapping();
    // Example: firstVert 4 and lastVert 6 give 3 rows, copied in one block from offset 4 × stride
    // because rows are contiguous and strides match. The block overwrites every cell, so contents
    // kept by resize on an unchanged shape do not matter.
    resize(lastVert - firstVert + 1, other.numInfluences, false);
    const std::size_t count = static_cast<std::size_t>(numVerts) * numInfluences;
    std::memcpy(vertWeights.get(), other.vertWeights.get() + other.rowOffset(firstVert),
                sizeof(float) * count);
}

void InfluenceWeightsMap::copyFromRandomAccess(const InfluenceWeightsMap& other,
                                               const unsigned int* indices, unsigned int count) {
    if (other.numVerts == 0)
        return;
    inflLogicalToPhysical = other.inflLogicalToPhysical;
    inflPhysicalToLogical = other.inflPhysicalToLogical;
    invalidateParentMapping();
    resize(count, other.numInfluences, false);
    // A zero count or a source without columns leaves no array to fill.
    if (vertWeights == nullptr)
        return;
    const std::size_t rowBytes = sizeof(float) * numInfluences;
    float* destination = vertWeights.get();
    for (unsigned int k = 0; k < count; ++k, destination += numInfluences) {
        const unsigned int vertex = indices[k];
        // An out-of-range index gives a zero row; it is cleared explicitly because resize keeps
        // old contents when the shape is unchanged.
        if (vertex < other.numVerts)
            std::memcpy(destination, other.vertWeights.get() + other.rowOffset(vertex), rowBytes);
        else
            std::memset(destination, 0, rowBytes);
    }
}

void InfluenceWeightsMap::pruneWeights(unsigned int vertex, float threshold) {
    float* row = getVertWeights(vertex);
    float total = 0.0f;
    float prunedSum = 0.0f;
    for (unsigned int i = 0; i < numInfluences; ++i) {
        const float w = row[i];
        total += w;
        // Weights equal to the threshold are pruned too; with a threshold of 0 only zeros qualify
        // and prunedSum stays 0.
        if (w <= threshold) {
            prunedSum += w;
            row[i] = 0.0f;
        }
    }
    // A row with nothing pruned, an empty row, or one pruned almost entirely is left as is,
    // avoiding a division by a zero or near-zero remainder.
    if (total == 0.0f || prunedSum == 0.0f || Normalization::isCloseTo(total, prunedSum))
        return;
    // Example: row 0.5, 0.3, 0.05, 0.15 with threshold 0.1 prunes 0.05; factor 1.0 / 0.95 scales
    // the survivors to about 0.526, 0.316 and 0.158, keeping the total at 1.
    const float factor = total / (total - prunedSum);
    for (unsigned int i = 0; i < numInfluences; ++i)
        row[i] *= factor;
}

void InfluenceWeightsMap::pruneWeights(float threshold) {
    if (vertWeights == nullptr)
        return;
    for (unsigned int v = 0; v < numVerts; ++v)
        pruneWeights(v, threshold);
}

void InfluenceWeightsMap::forceWeightCap(unsigned int vertex) {
    float* row = getVertWeights(vertex);
    for (unsigned int i = 0; i < numInfluences; ++i) {
        const float w = row[i];
        VRDL2_ASSERT(w >= 0);
        // Each cell is clamped on its own, so a row can still sum above 1.
        row[i] = std::min(w, 1.0f);
    }
}

void InfluenceWeightsMap::setParentMap(InfluenceWeightsMap* parent) {
    // Setting the same parent again keeps an already built pointer table.
    if (parent == parentMap)
        return;
    parentMap = parent;
    invalidateParentMapping();
}

bool InfluenceWeightsMap::isParentMapValid() const {
    // With no parent or no mapped columns there is nothing to point at, so the mapping counts as
    // valid.
    if (parentMap == nullptr || inflPhysicalToLogical.empty())
        return true;
    // Columns exist but no table has been built since the last invalidation.
    if (parentInfluences.empty())
        return false;
    // A resized parent has a new array, so an address differing from the one recorded at build
    // time marks the pointers stale.
    return parentMap->vertWeights.get() == cachedParentBuffer;
}

void InfluenceWeightsMap::initializeParentMapping() {
    if (parentMap == nullptr || isParentMapValid())
        return;
    parentInfluences.release();
    if (inflPhysicalToLogical.empty())
        return;
    // Recorded so that a later reallocation of the parent's array can be detected.
    cachedParentBuffer = parentMap->vertWeights.get();
    parentInfluences.resize(inflPhysicalToLogical.size());
    const unsigned int* logical = inflPhysicalToLogical.data();
    for (float** curr = parentInfluences.get(); curr != parentInfluences.getEnd();
         ++curr, ++logical) {
        *curr = parentMap->getLogicalInfluence(*logical);
        VRDL2_ASSERT(*curr != nullptr);
    }
}
