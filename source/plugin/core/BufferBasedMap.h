#pragma once

// Dense table from a small unsigned key (a logical influence index) to a signed value (a
// physical column). Logical indices are small and stable, so a flat array answers a lookup
// with one bounds test and one load, which matters in per-vertex loops.

#include <cstdint>
#include <vector>

class BufferBasedMap {
public:
    static constexpr std::int32_t UNDEFINED = -1;

    std::int32_t get(std::uint32_t key) const {
        return key < values.size() ? values[key] : UNDEFINED;
    }

    bool isDefined(std::uint32_t key) const { return get(key) != UNDEFINED; }

    // Keys beyond the end grow the table; the gap is filled with UNDEFINED.
    void put(std::uint32_t key, std::int32_t value) {
        if (key >= values.size())
            values.resize(static_cast<std::size_t>(key) + 1, UNDEFINED);
        values[key] = value;
    }

    std::size_t size() const { return values.size(); }
    const std::vector<std::int32_t>& getValues() const { return values; }

private:
    std::vector<std::int32_t> values;
};
