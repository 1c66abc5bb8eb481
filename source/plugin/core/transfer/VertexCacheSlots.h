#pragma once

// Which vertices of a mesh have a private copy in a transfer pass's cache, and where: a flat
// per-vertex slot table, so a pass asks "is this source row cached?" with one load instead of a
// tree walk. The table is zero-filled by calloc, which hands large tables over as untouched
// zero pages: a brush stamp on a big mesh only pays for the pages of the vertices it caches.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace Transfer {

class VertexCacheSlots {
public:
    static constexpr std::uint32_t NOT_CACHED = 0xFFFFFFFFu;

    // Sizes the table for vertex ids below count, so that add does not grow it on the way.
    void prepare(unsigned int count) {
        if (count > tableSize)
            grow(count);
    }

    // Gives the vertex the next free slot the first time it is met; returns whether it is new.
    bool add(unsigned int vertex) {
        if (vertex >= tableSize)
            grow(vertex + 1);
        if (table[vertex] != 0)
            return false;
        vertices.push_back(vertex);
        table[vertex] = static_cast<std::uint32_t>(vertices.size());
        return true;
    }

    std::uint32_t slotOf(unsigned int vertex) const {
        return vertex < tableSize ? table[vertex] - 1 : NOT_CACHED;
    }

    std::size_t size() const { return vertices.size(); }
    // Cached vertices in slot order.
    const std::vector<unsigned int>& getVertices() const { return vertices; }

private:
    struct FreeTable {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };

    void grow(unsigned int minimumSize) {
        // Doubling keeps repeated growth linear; the callers usually size it once from the
        // largest vertex id they meet.
        unsigned int newSize = tableSize == 0 ? minimumSize : tableSize;
        while (newSize < minimumSize)
            newSize = newSize > 0x7FFFFFFFu ? minimumSize : newSize * 2;
        auto* fresh = static_cast<std::uint32_t*>(std::calloc(newSize, sizeof(std::uint32_t)));
        if (fresh == nullptr)
            throw std::bad_alloc();
        for (const unsigned int v : vertices)
            fresh[v] = table[v];
        table.reset(fresh);
        tableSize = newSize;
    }

    // Slot + 1 per vertex; 0 means not cached.
    std::unique_ptr<std::uint32_t[], FreeTable> table;
    unsigned int tableSize = 0;
    std::vector<unsigned int> vertices;
};

} // namespace Transfer
