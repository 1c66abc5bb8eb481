#pragma once

// Shared storage of the host's value arrays (MDoubleArray, MIntArray, MFloatArray, ...):
// one contiguous std::vector, so that bulk transfers are single passes over flat memory.

#include <cstddef>
#include <vector>

namespace host_detail {

template <typename T>
class MArrayBase {
public:
    MArrayBase() = default;
    MArrayBase(unsigned int initialSize, T initialValue = T()) : values(initialSize, initialValue) {}
    MArrayBase(const T src[], unsigned int count) : values(src, src + count) {}

    unsigned int length() const { return static_cast<unsigned int>(values.size()); }
    void setLength(unsigned int length) { values.resize(length); }
    void clear() { values.clear(); }

    T& operator[](unsigned int index) { return values[index]; }
    const T& operator[](unsigned int index) const { return values[index]; }

    void set(T value, unsigned int index) { values[index] = value; }
    void append(T value) { values.push_back(value); }
    void insert(T value, unsigned int index) {
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(index), value);
    }
    void remove(unsigned int index) {
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void get(T dest[]) const {
        for (std::size_t i = 0; i < values.size(); ++i)
            dest[i] = values[i];
    }

    // The host grows arrays geometrically; these are kept for source compatibility.
    void setSizeIncrement(unsigned int) {}
    unsigned int sizeIncrement() const { return 1; }

    bool operator==(const MArrayBase& other) const { return values == other.values; }
    bool operator!=(const MArrayBase& other) const { return values != other.values; }

    // Iteration over the elements, in order.
    T* begin() { return values.data(); }
    T* end() { return values.data() + values.size(); }
    const T* begin() const { return values.data(); }
    const T* end() const { return values.data() + values.size(); }

protected:
    std::vector<T> values;
};

} // namespace host_detail
