#pragma once

// The values a stroke computes from: for replace, add and scale the painted rows as they were
// when the stroke began, for smooth and sharpen the rows as they were before the current
// iteration. Rows are held one per vertex, `width` floats each (one for a mask or
// dual-quaternion list, the map's column capacity for influence weights).
//
// Two ways to hold them, with the same values read back:
//  - whole: every vertex's row is copied at once (a copy of the whole layer);
//  - sparse: only the rows a stamp reads are copied, each into a slot of its own, so a stamp
//    on a large mesh costs what the stamp touches and not what the mesh holds. The slot table
//    (one index per vertex) is kept from stroke to stroke and only the used slots are cleared.
//
// Filled on the main thread; read by the parallel slices of a stamp, which never write it.

#include <cstdint>
#include <vector>

class PreviousValues {
public:
    // Forgets every held row (in sparse mode only the used slots are visited), and fixes the
    // vertex count and the row width of the next rows. allZero is cleared.
    void reset(unsigned int vertexCount, unsigned int width, bool whole);

    // Every vertex's previous value reads as 0 (a list that did not exist when the stroke
    // began); row() is not to be called.
    void setAllZero() { zero = true; }
    bool isAllZero() const { return zero; }

    bool isWhole() const { return whole; }
    unsigned int getWidth() const { return width; }

    // Whole mode: the rows of all vertices, consecutive rows `width` floats apart in source.
    void copyAll(const float* source);
    // Sparse mode: copies the vertex's row (width floats), replacing a row held before.
    void copyRow(unsigned int vertex, const float* source);
    // Sparse mode: copies the row unless one is held already (the first touch of a stroke).
    void copyRowIfNew(unsigned int vertex, const float* source) {
        if (slotOf[vertex] == NO_SLOT)
            copyRow(vertex, source);
    }
    bool holds(unsigned int vertex) const { return whole || slotOf[vertex] != NO_SLOT; }

    // The held row of the vertex.
    const float* row(unsigned int vertex) const {
        const std::size_t slot = whole ? vertex : slotOf[vertex];
        return rows.data() + slot * width;
    }

private:
    static constexpr std::uint32_t NO_SLOT = 0xFFFFFFFFu;

    std::vector<float> rows;
    std::vector<std::uint32_t> slotOf;
    // Sparse mode: the vertices holding a slot, for clearing them without a pass over the mesh.
    std::vector<std::uint32_t> held;
    unsigned int vertexCount = 0;
    unsigned int width = 0;
    bool whole = false;
    bool zero = false;
};
