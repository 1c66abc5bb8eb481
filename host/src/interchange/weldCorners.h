#pragma once

// Welding of face corners back into vertices. Readers that hand out one vertex per face corner
// lose the file's own vertices; corners with exactly equal positions and exactly equal weights
// are one vertex again, numbered in the order in which the corner array first holds them.
//
// One pass over the corners with an open-addressing table keyed by a hash of position and
// weights (so corners at one position with many different weights do not share one probe
// chain), growing by doubling, in front of it a small table of recently seen vertices that
// answers most corners from the cache: expected time linear in the corners. The benchmark
// bench_cornerWeld measures it against memcpy of the corner data.

#include "CornerWeights.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host_interchange {

// The corners, as flat arrays (not owned). Weights in compressed sparse rows: corner c has the
// entries weightOffsets[c] .. weightOffsets[c + 1] - 1, influences ascending within a corner,
// no zero weights; weightOffsets may be null for corners without weights. Numbers are finite.
struct CornerSet {
    const float* positions = nullptr; // x, y, z per corner
    std::size_t count = 0;
    const std::uint32_t* weightOffsets = nullptr; // count + 1 entries, or null
    const std::uint32_t* influences = nullptr;
    const float* weights = nullptr;
};

// The corners of flat x, y, z positions, with their weights (one row per corner) when given.
CornerSet cornerSetOf(const std::vector<float>& positions, const CornerWeights* weights);

struct CornerWeld {
    std::vector<std::uint32_t> vertexOfCorner; // one per corner
    std::vector<std::uint32_t> firstCorner;    // one per vertex: the corner that first holds it

    std::size_t vertexCount() const { return firstCorner.size(); }
};

// Equal means equal as numbers: 0 and -0 are one position.
CornerWeld weldCorners(const CornerSet& corners);

} // namespace host_interchange
