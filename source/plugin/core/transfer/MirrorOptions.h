#pragma once

// What a mirror copies and in which direction. A small value record, always copied whole.

#include <cstdint>

namespace Transfer {

enum MirrorDirection : std::int32_t {
    // Both sides exchange their values.
    flip = 0,
    // The side with positive axis coordinates is copied onto the negative side.
    positiveToNegative = 1,
    negativeToPositive = 2,
    // The side holding most of the changed vertices is the source; a tie means positive.
    guess = 3,
};

struct MirrorOptions {
    // A MirrorDirection; kept as a plain int because scripts and stored data hand it over as one.
    std::int32_t direction = guess;
    bool mirrorWeights = false;
    bool mirrorMask = false;
    bool mirrorDq = false;

    bool anyPartMirrored() const { return mirrorWeights || mirrorMask || mirrorDq; }
};

} // namespace Transfer
