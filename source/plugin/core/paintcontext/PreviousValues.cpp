/*
 * Holds a stroke's previous rows: reset clears the last stroke's state, then the rows come in all
 * at once with copyAll or one vertex at a time with copyRow.
 */
#include "core/paintcontext/PreviousValues.h"

#include "core/assertions.h"

#include <algorithm>

void PreviousValues::reset(unsigned int count, unsigned int rowWidth, bool wholeCopy) {
    zero = false;
    for (const std::uint32_t vertex : held)
        slotOf[vertex] = NO_SLOT;
    held.clear();
    rows.clear();
    // The slot table is only rebuilt when the mesh changes; between strokes the cleared slots
    // above leave it all free.
    if (slotOf.size() != count)
        slotOf.assign(count, NO_SLOT);
    vertexCount = count;
    width = rowWidth;
    whole = wholeCopy;
}

void PreviousValues::copyAll(const float* source) {
    VRDL2_ASSERT(whole);
    rows.assign(source, source + std::size_t(vertexCount) * width);
}

void PreviousValues::copyRow(unsigned int vertex, const float* source) {
    VRDL2_ASSERT(!whole);
    VRDL2_ASSERT(vertex < vertexCount);
    std::uint32_t& slot = slotOf[vertex];
    if (slot == NO_SLOT) {
        // Slots are handed out in order of first touch, so the third new vertex gets slot 2 and
        // its row fills floats 2*width to 3*width-1.
        slot = static_cast<std::uint32_t>(held.size());
        held.push_back(vertex);
        // Growing may move the buffer, so pointers from row() taken before this call must not be
        // kept.
        rows.resize(rows.size() + width);
    }
    // A vertex that already holds a slot has its row overwritten in place.
    std::copy_n(source, width, rows.data() + std::size_t(slot) * width);
}
