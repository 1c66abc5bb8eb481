#pragma once

#include <cstddef>
#include <vector>

// The vertices of an indexed VertexRange. Brush stamps and selections add vertices one by one and
// ask for membership often, so this is an open-addressing table of the indices themselves (linear
// probing, at most half full): no node per vertex, and walking it is a scan of one array.
// Iteration order is the table's own and changes when the table grows.
class VertexIndexSet {
public:
    // Inserts the vertex; true when it was not in the set yet.
    bool insert(unsigned int vertex);
    bool contains(unsigned int vertex) const;
    unsigned int size() const { return tableCount + (holdsEmptyMarker ? 1u : 0u); }
    bool empty() const { return size() == 0; }
    // Keeps the table for the next fill unless it is far larger than what it held.
    void clear();
    // Makes room for this many vertices in all without growing on the way.
    void reserve(unsigned int count);

    template <typename F>
    void forEach(F&& f) const {
        for (const unsigned int vertex : slots)
            if (vertex != EMPTY_SLOT)
                f(vertex);
        if (holdsEmptyMarker)
            f(EMPTY_SLOT);
    }

private:
    // The marker of a free slot; should a vertex have this index, it is held outside the table.
    static constexpr unsigned int EMPTY_SLOT = 0xFFFFFFFFu;
    static constexpr std::size_t MIN_CAPACITY = 16;

    std::vector<unsigned int> slots; // capacity is 0 or a power of two
    unsigned int shift = 32;         // 32 - log2(capacity): the hash keeps the top bits
    unsigned int tableCount = 0;
    bool holdsEmptyMarker = false;

    static std::size_t capacityFor(std::size_t count);
    // Fibonacci hashing: spreads runs of neighbouring vertices over the whole table.
    std::size_t home(unsigned int vertex) const { return (vertex * 2654435769u) >> shift; }
    void rehash(std::size_t capacity);
    void place(unsigned int vertex);
};
