#pragma once

// A sparse array of doubles (an array attribute of numeric elements, such as a skin
// cluster's per-vertex "blendWeights") kept densely: the values of the existing elements lie
// in one flat array, one slot per element (IndexSlots), so per-vertex bulk writes are plain
// array stores while memory follows the number of elements, never the largest index.

#include "../graph/AttributeStorage.h"
#include "IndexSlots.h"

#include <vector>

namespace host_detail {

class DenseDoubleArrayStorage : public AttributeStorage {
public:
    bool read(const PlugPath& path, Value& out) const override;
    MStatus write(const PlugPath& path, const Value& value) override;
    void materialize(const PlugPath& path) override;
    bool remove(const PlugPath& path) override;
    void indices(const PlugPath& path, std::vector<unsigned int>& out) const override;
    unsigned int elementCount(const PlugPath& path) const override { return elements.size(); }
    bool elementAt(const PlugPath& path, unsigned int physical,
                   unsigned int& logical) const override;

    // The logical indices of the existing elements, ascending.
    const std::vector<unsigned int>& existing() const { return elements.ordered(); }
    bool exists(unsigned int index) const { return elements.contains(index); }
    double value(unsigned int index) const {
        const unsigned int slot = elements.slotOf(index);
        return slot != IndexSlots::kNone ? values[slot] : 0.0;
    }
    // Room for this many elements in all.
    void reserve(unsigned int count);
    // Stores the value, making the element when missing.
    void set(unsigned int index, double value);

    // Bytes held, for accounting in tests.
    std::size_t memoryBytes() const;

private:
    void clear();

    IndexSlots elements;
    std::vector<double> values; // per slot
};

} // namespace host_detail
