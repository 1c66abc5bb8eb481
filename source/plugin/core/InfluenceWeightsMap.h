#pragma once

// The weight of every (vertex, influence) pair of one layer or mixing buffer, as a dense
// row-major float matrix: each vertex owns one contiguous row, so row operations and mixing
// run over plain float arrays. Columns are physical influence indices, handed out in the
// order influences are first added; the logical index (the influence's element in the skin
// cluster's matrix array) is what everything outside the map talks in.

#include "core/BufferBasedMap.h"
#include "core/assertions.h"
#include "core/simpleBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class MDoubleArray;
class VertexNeighbours;

class InfluenceWeightsMap {
public:
    static constexpr unsigned int UNDEFINED_PHYSICAL_INFLUENCE = 0xFFFFFF00u;

    InfluenceWeightsMap() = default;
    InfluenceWeightsMap(InfluenceWeightsMap&& other) noexcept;
    InfluenceWeightsMap& operator=(InfluenceWeightsMap&& other) noexcept;
    InfluenceWeightsMap(const InfluenceWeightsMap&) = delete;
    InfluenceWeightsMap& operator=(const InfluenceWeightsMap&) = delete;

    // Shape and mapping. Not thread-safe: these reallocate shared state and run on the main
    // thread before parallel work starts.
    void resize(unsigned int numVerts, unsigned int numInfluences, bool preserveContents);
    void reserveInfluenceMappingMemory(unsigned int numInfluences, bool preserveContents);
    // Sets the row count of a map that has no array yet (a layer learning its mesh's vertex
    // count); the array comes with the next resize or added influence.
    void setNumVerts(unsigned int n);
    unsigned int addInfluenceMapping(unsigned int logical);

    unsigned int getPhysicalIndexIfExists(unsigned int logical) const {
        return getPhysicalIndexIfExists(logical, UNDEFINED_PHYSICAL_INFLUENCE);
    }
    unsigned int getPhysicalIndexIfExists(unsigned int logical, unsigned int fallback) const {
        const std::int32_t physical = inflLogicalToPhysical.get(logical);
        return physical == BufferBasedMap::UNDEFINED ? fallback
                                                     : static_cast<unsigned int>(physical);
    }
    int getPhysicalIndex(unsigned int logical) const { return inflLogicalToPhysical.get(logical); }
    bool hasLogicalInfluence(unsigned int logical) const {
        return inflLogicalToPhysical.isDefined(logical);
    }
    bool hasPhysicalInfluence(unsigned int physical) const {
        return physical < inflPhysicalToLogical.size();
    }
    unsigned int getNumMappedInfluences() const {
        return static_cast<unsigned int>(inflPhysicalToLogical.size());
    }
    const BufferBasedMap& getLogicalToPhysical() const { return inflLogicalToPhysical; }

    unsigned int getNumVerts() const { return numVerts; }
    // Column capacity, not the number of mapped influences.
    unsigned int getNumInfluences() const { return numInfluences; }
    bool isInitialized() const { return vertWeights != nullptr; }

    // Access. Rows are numInfluences floats apart.
    float* getVertWeights() { return vertWeights.get(); }
    const float* getVertWeights() const { return vertWeights.get(); }
    float* getVertWeights(unsigned int vertIndex) {
        VRDL2_ASSERT(this->isInitialized());
        VRDL2_ASSERT(vertIndex < this->numVerts);
        return vertWeights.get() + rowOffset(vertIndex);
    }
    const float* getVertWeights(unsigned int vertIndex) const {
        return const_cast<InfluenceWeightsMap*>(this)->getVertWeights(vertIndex);
    }
    float* getVertWeights(unsigned int vertIndex, unsigned int influence) {
        VRDL2_ASSERT(influence < this->inflPhysicalToLogical.size());
        VRDL2_ASSERT(vertIndex < this->numVerts);
        return vertWeights.get() + rowOffset(vertIndex) + influence;
    }
    const float* getVertWeights(unsigned int vertIndex, unsigned int influence) const {
        return const_cast<InfluenceWeightsMap*>(this)->getVertWeights(vertIndex, influence);
    }
    float* getVertWeightsEnd(float* start) {
        VRDL2_ASSERT(start >= this->vertWeights.get());
        VRDL2_ASSERT(start <= this->vertWeights.get() + this->numInfluences * (this->numVerts - 1));
        return start + numInfluences;
    }
    const float* getVertWeightsEnd(const float* start) const {
        return const_cast<InfluenceWeightsMap*>(this)->getVertWeightsEnd(const_cast<float*>(start));
    }

    // Null when the influence has no column; otherwise its column at row 0 (or at the given
    // vertex). Consecutive vertices are numInfluences floats apart.
    float* getLogicalInfluence(unsigned int logical);
    const float* getLogicalInfluence(unsigned int logical) const {
        return const_cast<InfluenceWeightsMap*>(this)->getLogicalInfluence(logical);
    }
    float* getLogicalInfluence(unsigned int logical, unsigned int vertex);
    const float* getLogicalInfluence(unsigned int logical, unsigned int vertex) const {
        return const_cast<InfluenceWeightsMap*>(this)->getLogicalInfluence(logical, vertex);
    }

    float vertexWeightSum(unsigned int vertIndex) const;
    bool isPhysicalInfluenceUsed(unsigned int physical) const;
    bool isLogicalInfluenceUsed(unsigned int logical) const;

    void getInfluenceWeights(unsigned int physical, MDoubleArray& values) const;
    void getLogicalInfluenceWeights(unsigned int logical, MDoubleArray& values) const;
    // Writes one column and caps each row's other columns so the row does not exceed 1.
    // Throws SkinLayerException for an unmapped column or a wrong vertex count.
    void setInfluenceWeights(unsigned int physical, const MDoubleArray& values);
    void setLogicalInfluenceWeights(unsigned int logical, const MDoubleArray& values);

    // Whole-map operations. Row k of a copy is vertex firstVert + k, resp. indices[k].
    void copyFromRange(const InfluenceWeightsMap& other, unsigned int firstVert,
                       unsigned int lastVert);
    void copyFromRandomAccess(const InfluenceWeightsMap& other, const unsigned int* indices,
                              unsigned int count);
    // Weights at or below the threshold become 0 and the survivors keep the row's total.
    void pruneWeights(unsigned int vertex, float threshold);
    void pruneWeights(float threshold);
    void forceWeightCap(unsigned int vertex);
    // Normalizes every weighted row and fills the unweighted ones from weighted neighbours,
    // spreading outward wave by wave.
    void floodToTransparency(VertexNeighbours& neighbourTable);

    // Parent mapping: raw pointers to the parent's columns, one per column of this map, so
    // the mixer adds a child row into its parent without any lookup.
    void setParentMap(InfluenceWeightsMap* parent);
    InfluenceWeightsMap* getParentMap() const { return parentMap; }
    void invalidateParentMapping() { parentInfluences.release(); }
    bool isParentMapValid() const;
    void initializeParentMapping();
    float* getParentInfluence(unsigned int physical, unsigned int vertex) const {
        return *parentInfluences.get(physical) +
               static_cast<std::size_t>(vertex) * parentMap->numInfluences;
    }

    // Logical index of each mapped column, in column order; its length is the number of
    // mapped influences. Read it freely; change it only through addInfluenceMapping.
    std::vector<unsigned int> inflPhysicalToLogical;

private:
    struct FreeFloats {
        void operator()(float* p) const { std::free(p); }
    };
    // Allocated with calloc: large arrays then come as zero pages from the system instead of
    // being cleared in a separate pass.
    using ZeroedFloats = std::unique_ptr<float[], FreeFloats>;
    static ZeroedFloats allocateZeroed(unsigned int numVerts, unsigned int numInfluences);

    std::size_t rowOffset(unsigned int vertex) const {
        return static_cast<std::size_t>(vertex) * numInfluences;
    }
    void resetToEmpty();

    InfluenceWeightsMap* parentMap = nullptr;
    // The parent's array when the mapping was built; a parent resize replaces it.
    const float* cachedParentBuffer = nullptr;
    ZeroedFloats vertWeights;
    unsigned int numVerts = 0;
    unsigned int numInfluences = 0;
    BufferBasedMap inflLogicalToPhysical;
    SimpleBuffer<float*> parentInfluences;
};
