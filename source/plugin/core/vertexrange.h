#pragma once

#include "core/assertions.h"
#include "core/vertexIndexSet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The set of vertices a change touched, with bits saying which layer data changed. Whole-mesh
// changes are an interval and store no indices; brush strokes and selections list their
// vertices. Indexed mode is changedTo == 0, so an interval never starts a change "at nothing".
class VertexRange {
public:
    // Change-type bits.
    static constexpr unsigned int CHANGE_WEIGHTS = 1;
    static constexpr unsigned int CHANGE_MASK = 2;
    static constexpr unsigned int CHANGE_DQ_WEIGHTS = 4;
    static constexpr unsigned int CHANGE_ALL = 7;

    VertexIndexSet values;
    // Ascending copy of values for walks in vertex order and slicing by position; rebuilt on
    // demand because brush strokes add far more often than they walk.
    std::vector<unsigned int> sortedValues;
    bool sortedValuesCacheValid = false;
    unsigned int changedFrom = 0;
    unsigned int changedTo = 0;
    unsigned int changeType = 0;

    void reset();
    void setToAllVerts(unsigned int count);
    bool addVertex(unsigned int v);

    bool contains(unsigned int v) const;
    unsigned int size() const { return isIndexed() ? values.size() : changedTo - changedFrom; }
    bool empty() const { return changedTo == 0 && values.empty(); }
    bool isIndexed() const { return changedTo == 0; }
    bool isChangeType(unsigned int bits) const { return (changeType & bits) != 0; }

    void rebuildSortedCache();

    template <typename F>
    void forEach(F&& f, bool sorted = false) const;
    template <typename F>
    void forEachSorted(F&& f) const {
        forEach(f, true);
    }
    // Visits the vertices at positions start .. start + count - 1 of the range in ascending
    // order (clipped to the range).
    template <typename F>
    void forEachSubrange(unsigned int start, unsigned int count, F&& f) const;

    // Union, used to accumulate pending changes.
    void extendWith(const VertexRange& other);
    // This range becomes the vertices at positions rangeFrom .. rangeTo - 1 of range, with its
    // flags. An indexed slice comes with a valid sorted cache.
    void setTosubsetOf(const VertexRange& range, unsigned int rangeFrom, unsigned int rangeTo);

private:
    void copyFrom(const VertexRange& other);
    void coverInterval(unsigned int from, unsigned int to);
};

// A slice of a range by position; a view, so the range must outlive it and stay unchanged.
class VertexSubrange {
public:
    const VertexRange* range;
    unsigned int start;
    unsigned int count;

    VertexSubrange(const VertexRange& range, unsigned int start, unsigned int count)
        : range(&range), start(start), count(count) {}

    static VertexSubrange all(const VertexRange& range) {
        return VertexSubrange(range, 0, range.size());
    }

    // The number of vertices the slice really holds.
    unsigned int size() const {
        const unsigned int total = range->size();
        return start >= total ? 0 : std::min(count, total - start);
    }
    bool isChangeType(unsigned int bits) const { return range->isChangeType(bits); }

    template <typename F>
    void forEach(F&& f) const {
        range->forEachSubrange(start, count, f);
    }
};

template <typename F>
void VertexRange::forEach(F&& f, bool sorted) const {
    if (!isIndexed()) {
        for (unsigned int v = changedFrom; v < changedTo; ++v)
            f(v);
        return;
    }
    if (!sorted) {
        values.forEach(f);
        return;
    }
    VRDL2_ASSERT(this->sortedValuesCacheValid);
    for (const unsigned int v : sortedValues)
        f(v);
}

template <typename F>
void VertexRange::forEachSubrange(unsigned int start, unsigned int count, F&& f) const {
    // 64-bit ends: callers pass "everything from start" as a huge count.
    const std::uint64_t end = std::uint64_t(start) + count;
    if (!isIndexed()) {
        const std::uint64_t to = std::min<std::uint64_t>(changedTo, changedFrom + end);
        for (std::uint64_t v = std::uint64_t(changedFrom) + start; v < to; ++v)
            f(static_cast<unsigned int>(v));
        return;
    }
    VRDL2_ASSERT(this->sortedValuesCacheValid);
    const std::size_t to =
        static_cast<std::size_t>(std::min<std::uint64_t>(end, sortedValues.size()));
    const unsigned int* sorted = sortedValues.data();
    for (std::size_t i = start; i < to; ++i)
        f(sorted[i]);
}
