#pragma once

// A sparse array of doubles (an array attribute of numeric elements, such as a skin
// cluster's per-vertex "blendWeights") kept densely: a value and an existence flag per
// logical index, so that per-vertex bulk writes are plain array stores.

#include "../graph/AttributeStorage.h"

#include <cstdint>
#include <vector>

namespace host_detail {

class DenseDoubleArrayStorage : public AttributeStorage {
public:
    bool read(const PlugPath& path, Value& out) const override;
    MStatus write(const PlugPath& path, const Value& value) override;
    void materialize(const PlugPath& path) override;
    bool remove(const PlugPath& path) override;
    void indices(const PlugPath& path, std::vector<unsigned int>& out) const override;

    unsigned int size() const { return static_cast<unsigned int>(flags.size()); }
    bool exists(unsigned int index) const { return index < flags.size() && flags[index] != 0; }
    double value(unsigned int index) const { return exists(index) ? values[index] : 0.0; }
    void grow(unsigned int count);
    void set(unsigned int index, double value) {
        values[index] = value;
        flags[index] = 1;
    }

private:
    MStatus checkPlugIndex(unsigned int index) const;

    std::vector<double> values;
    std::vector<std::uint8_t> flags;
};

} // namespace host_detail
