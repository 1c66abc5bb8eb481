#pragma once

// A sparse array of doubles (an array attribute of numeric elements, such as a skin
// cluster's per-vertex "blendWeights") kept densely where it is dense: a value and an
// existence flag per logical index up to a bound, so that per-vertex bulk writes are plain
// array stores. Elements far beyond what the existing elements justify go to an ordered map
// instead: one element at a huge index (from a script or a damaged file) costs one map entry,
// not a dense array up to that index.

#include "../graph/AttributeStorage.h"

#include <cstdint>
#include <map>
#include <vector>

namespace host_detail {

class DenseDoubleArrayStorage : public AttributeStorage {
public:
    bool read(const PlugPath& path, Value& out) const override;
    MStatus write(const PlugPath& path, const Value& value) override;
    void materialize(const PlugPath& path) override;
    bool remove(const PlugPath& path) override;
    void indices(const PlugPath& path, std::vector<unsigned int>& out) const override;

    bool exists(unsigned int index) const;
    double value(unsigned int index) const;
    // Logical indices of the existing elements, ascending.
    std::vector<unsigned int> existingIndices() const;
    // Makes indices 0..count-1 dense; for bulk writes whose bound was checked by the caller
    // (against a mesh's vertex count).
    void grow(unsigned int count);
    // Stores an element, densely when the index is within what the elements justify.
    void set(unsigned int index, double value);
    // How many indices the dense part covers (what it has allocated).
    std::size_t denseSize() const { return flags.size(); }

private:
    void clear();
    // Whether an element at index may extend the dense part up to it.
    bool denseCanReach(unsigned int index) const;

    std::vector<double> values;
    std::vector<std::uint8_t> flags;
    std::size_t denseCount = 0;          // existing elements in the dense part
    std::map<unsigned int, double> tail; // existing elements at indices >= values.size()
};

} // namespace host_detail
