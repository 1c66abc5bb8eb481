#pragma once

// The existing elements of a sparse array attribute, each given a slot: a small dense number
// under which the element's data is kept in flat per-slot arrays. Memory follows the number of
// elements, never the largest logical index: indices below a bound proportional to the
// element count are found through a direct table, the others (scattered far indices) through
// a hash table. Freed slots are handed out again, lowest first.
//
// The elements in ascending logical order (what plugs list, and what physical indices count)
// are kept as a cached list, rebuilt on the first ordered query after elements came or went.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace host_detail {

class IndexSlots {
public:
    static constexpr unsigned int kNone = 0xFFFFFFFFu;
    // The largest logical index that index arrays (MIntArray) and scene files can name; the
    // storages refuse plug writes beyond it, so what they hold can always be saved and read.
    static constexpr unsigned int kMaxIndex = 0x7FFFFFFFu;

    // The slot of an existing element, or kNone.
    unsigned int slotOf(unsigned int index) const {
        if (index < direct.size())
            return direct[index] - 1; // 0 (absent) wraps round to kNone
        if (far.empty())
            return kNone;
        const auto found = far.find(index);
        return found == far.end() ? kNone : found->second;
    }
    bool contains(unsigned int index) const { return slotOf(index) != kNone; }

    // The slot of the element, made when missing; made tells which.
    unsigned int insert(unsigned int index, bool* made = nullptr);
    // Removes the element; its slot (returned, or kNone when there was none) is free again.
    unsigned int erase(unsigned int index);
    void clear();

    unsigned int size() const { return count; }
    // Every slot handed out is below this.
    unsigned int slotLimit() const { return slotEnd; }

    // Logical indices of the elements, ascending.
    const std::vector<unsigned int>& ordered() const;
    // The element at a position of that order, or kNone beyond the end.
    unsigned int indexAt(unsigned int physical) const {
        const std::vector<unsigned int>& list = ordered();
        return physical < list.size() ? list[physical] : kNone;
    }

    // Bytes held, for accounting in tests.
    std::size_t memoryBytes() const;

private:
    unsigned int takeSlot();
    void widenDirect(unsigned int index);

    // Slot + 1 per index below direct.size(); 0 where there is no element.
    std::vector<std::uint32_t> direct;
    std::unordered_map<unsigned int, unsigned int> far;
    std::vector<unsigned int> freeSlots; // a heap, lowest on top
    unsigned int count = 0;
    unsigned int slotEnd = 0;

    mutable std::vector<unsigned int> orderCache;
    mutable bool orderValid = true;
};

} // namespace host_detail
