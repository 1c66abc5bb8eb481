#pragma once

// Per-vertex maxima of one stroke: the highest paint value and the highest brush opacity any
// stamp of the stroke reached at each vertex. Stamps only raise entries, so passing twice over
// a spot paints as passing once with the stronger brush.

#include <algorithm>
#include <cstddef>
#include <vector>

struct StrokeCache {
    std::vector<float> strokeValue;
    std::vector<float> strokeOpacity;

    // Sizes both arrays to the mesh's vertex count (new entries 0).
    void resize(std::size_t vertexCount) {
        strokeValue.resize(vertexCount, 0.0F);
        strokeOpacity.resize(vertexCount, 0.0F);
    }
    // Every entry back to 0, at the beginning of a stroke.
    void clear() {
        std::fill(strokeValue.begin(), strokeValue.end(), 0.0F);
        std::fill(strokeOpacity.begin(), strokeOpacity.end(), 0.0F);
    }
    std::size_t size() const { return strokeValue.size(); }
};
