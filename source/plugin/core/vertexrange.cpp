/*
 * A VertexRange describes changed vertices in one of two forms, together with a changeType bit
 * mask. The first form is the half-open interval changedFrom..changedTo. The second, when the
 * range is indexed, is an explicit VertexIndexSet. sortedValues is a sorted copy of that set and
 * is trusted only while sortedValuesCacheValid is set. Every path that changes values clears that
 * flag, and rebuildSortedCache must run on an indexed range before setTosubsetOf slices it.
 */
#include "core/vertexrange.h"

void VertexRange::reset() {
    // reset also clears the change type; setToAllVerts keeps it.
    changeType = 0;
    changedFrom = 0;
    changedTo = 0;
    sortedValuesCacheValid = false;
    sortedValues.clear();
    values.clear();
}

// The interval excludes its end: a count of 100 covers vertices 0 to 99.
void VertexRange::setToAllVerts(unsigned int count) {
    changedFrom = 0;
    changedTo = count;
    values.clear();
    sortedValues.clear();
    sortedValuesCacheValid = false;
}

bool VertexRange::addVertex(unsigned int v) {
    // An interval range cannot grow here; the vertex must already lie inside it, and false is
    // returned.
    if (!isIndexed()) {
        VRDL2_ASSERT(v >= changedFrom);
        VRDL2_ASSERT(v < changedTo);
        return false;
    }
    if (!values.insert(v))
        return false;
    sortedValuesCacheValid = false;
    return true;
}

bool VertexRange::contains(unsigned int v) const {
    if (isIndexed())
        return values.contains(v);
    return v >= changedFrom && v < changedTo;
}

void VertexRange::rebuildSortedCache() {
    // This does nothing for interval ranges or when the cache is still valid.
    if (!isIndexed() || sortedValuesCacheValid)
        return;
    sortedValues.clear();
    sortedValues.reserve(values.size());
    values.forEach([this](unsigned int v) { sortedValues.push_back(v); });
    std::sort(sortedValues.begin(), sortedValues.end());
    sortedValuesCacheValid = true;
}

void VertexRange::copyFrom(const VertexRange& other) {
    changeType = other.changeType;
    changedFrom = other.changedFrom;
    changedTo = other.changedTo;
    values = other.values;
    // The sorted copy is taken only when it is valid, so a stale cache is never inherited.
    if (other.sortedValuesCacheValid) {
        sortedValues = other.sortedValues;
        sortedValuesCacheValid = true;
    } else {
        sortedValues.clear();
        sortedValuesCacheValid = false;
    }
}

void VertexRange::coverInterval(unsigned int from, unsigned int to) {
    changedFrom = std::min(changedFrom, from);
    changedTo = std::max(changedTo, to);
}

void VertexRange::extendWith(const VertexRange& other) {
    // An empty range simply takes the other's form and values.
    if (&other == this)
        return;
    if (empty()) {
        copyFrom(other);
        return;
    }
    changeType |= other.changeType;
    sortedValuesCacheValid = false;
    if (isIndexed()) {
        // Room for both sizes is reserved first, so the set does not grow repeatedly while adding.
        values.reserve(values.size() + other.size());
        other.forEach([this](unsigned int v) { addVertex(v); });
    } else if (other.isIndexed()) {
        // Each indexed vertex widens the interval. Interval 0..5 extended by the indexed set {9}
        // becomes 0..10.
        other.forEach([this](unsigned int v) { coverInterval(v, v + 1); });
    } else {
        // Any gap between the two intervals is covered too: the union stays two integers.
        coverInterval(other.changedFrom, other.changedTo);
    }
}

void VertexRange::setTosubsetOf(const VertexRange& range, unsigned int rangeFrom,
                                unsigned int rangeTo) {
    // A range sliced from itself is copied first, because the clearing below would otherwise wipe
    // the source.
    if (&range == this) {
        const VertexRange whole(range);
        setTosubsetOf(whole, rangeFrom, rangeTo);
        return;
    }
    VRDL2_ASSERT(rangeFrom < rangeTo);
    values.clear();
    sortedValues.clear();
    sortedValuesCacheValid = false;
    changeType = range.changeType;
    changedFrom = 0;
    changedTo = 0;

    if (!range.isIndexed()) {
        // 64-bit sums keep changedFrom plus the slice bounds from wrapping. For an interval of
        // 100..200, slice 50..80 gives 150..180, and slice 90..150 is clipped to 190..200.
        const std::uint64_t from = std::uint64_t(range.changedFrom) + rangeFrom;
        const std::uint64_t to =
            std::min<std::uint64_t>(std::uint64_t(range.changedFrom) + rangeTo, range.changedTo);
        // A slice past the end is no vertex at all, not an inverted interval.
        if (from < to) {
            changedFrom = static_cast<unsigned int>(from);
            changedTo = static_cast<unsigned int>(to);
        }
        return;
    }

    // Positions are counted in sorted order: from the sorted values {2, 5, 9, 14}, slice 1..3
    // gives {5, 9}.
    VRDL2_ASSERT(range.sortedValuesCacheValid);
    if (range.sortedValues.empty())
        return;
    VRDL2_ASSERT(rangeFrom < static_cast<unsigned int>(range.sortedValues.size()));
    const std::size_t to = std::min<std::size_t>(rangeTo, range.sortedValues.size());
    if (rangeFrom >= to)
        return;
    values.reserve(static_cast<unsigned int>(to - rangeFrom));
    for (std::size_t i = rangeFrom; i < to; ++i)
        values.insert(range.sortedValues[i]);
    // The slice is taken in order, so its own cache comes for free.
    sortedValues.assign(range.sortedValues.begin() + rangeFrom, range.sortedValues.begin() + to);
    sortedValuesCacheValid = true;
}
