#include "core/vertexIndexSet.h"

#include <algorithm>
#include <utility>

std::size_t VertexIndexSet::capacityFor(std::size_t count) {
    std::size_t capacity = MIN_CAPACITY;
    while (capacity < count * 2)
        capacity *= 2;
    return capacity;
}

bool VertexIndexSet::insert(unsigned int vertex) {
    if (vertex == EMPTY_SLOT) {
        const bool added = !holdsEmptyMarker;
        holdsEmptyMarker = true;
        return added;
    }
    if (!slots.empty()) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = home(vertex);; i = (i + 1) & mask) {
            if (slots[i] == vertex)
                return false;
            if (slots[i] == EMPTY_SLOT) {
                // Only a new vertex may grow the table, so re-adding members while walking the
                // set never moves them.
                if ((static_cast<std::size_t>(tableCount) + 1) * 2 <= slots.size()) {
                    slots[i] = vertex;
                    ++tableCount;
                    return true;
                }
                break;
            }
        }
    }
    rehash(capacityFor(static_cast<std::size_t>(tableCount) + 1));
    place(vertex);
    ++tableCount;
    return true;
}

bool VertexIndexSet::contains(unsigned int vertex) const {
    if (vertex == EMPTY_SLOT)
        return holdsEmptyMarker;
    if (slots.empty())
        return false;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = home(vertex);; i = (i + 1) & mask) {
        if (slots[i] == vertex)
            return true;
        if (slots[i] == EMPTY_SLOT)
            return false;
    }
}

void VertexIndexSet::clear() {
    // A table much larger than its content was filled once by a big change and is now used for
    // small ones: wiping all of it every time would cost more than the small changes themselves.
    if (slots.size() > capacityFor(tableCount) * 4) {
        slots = std::vector<unsigned int>();
        shift = 32;
    } else if (tableCount != 0) {
        std::fill(slots.begin(), slots.end(), EMPTY_SLOT);
    }
    tableCount = 0;
    holdsEmptyMarker = false;
}

void VertexIndexSet::reserve(unsigned int count) {
    const std::size_t capacity = capacityFor(count);
    if (capacity > slots.size())
        rehash(capacity);
}

void VertexIndexSet::rehash(std::size_t capacity) {
    std::vector<unsigned int> old(capacity, EMPTY_SLOT);
    std::swap(old, slots);
    unsigned int bits = 0;
    while ((std::size_t(1) << bits) < capacity)
        ++bits;
    shift = 32 - bits;
    for (const unsigned int vertex : old)
        if (vertex != EMPTY_SLOT)
            place(vertex);
}

void VertexIndexSet::place(unsigned int vertex) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = home(vertex);
    while (slots[i] != EMPTY_SLOT)
        i = (i + 1) & mask;
    slots[i] = vertex;
}
