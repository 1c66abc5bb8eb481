#pragma once

// Table from an unsigned key (a logical influence index) to a signed value (a physical
// column). Logical indices are usually small and stable, so keys below a bound are answered
// from a flat array with one bounds test and one load, which matters in per-vertex loops.
// The bound grows with the number of keys (never beyond a fixed multiple of it), and keys
// beyond it live in a short sorted list, so a far index (an influence at logical index
// 1,000,000) costs one entry instead of a table reaching up to it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class BufferBasedMap {
public:
    static constexpr std::int32_t UNDEFINED = -1;

    std::int32_t get(std::uint32_t key) const {
        if (key < values.size())
            return values[key];
        return far.empty() ? UNDEFINED : getFar(key);
    }

    bool isDefined(std::uint32_t key) const { return get(key) != UNDEFINED; }

    void put(std::uint32_t key, std::int32_t value);

    // Entries held: the flat array's length plus the far keys.
    std::size_t size() const { return values.size() + far.size(); }
    // The flat array: the values of keys 0 .. its length - 1 (UNDEFINED in the gaps).
    const std::vector<std::int32_t>& getValues() const { return values; }

private:
    std::int32_t getFar(std::uint32_t key) const;
    std::size_t directBound() const;

    std::vector<std::int32_t> values;
    // (key, value) for keys at or beyond values.size(), sorted by key.
    std::vector<std::pair<std::uint32_t, std::int32_t>> far;
    std::size_t keyCount = 0;
};
