#pragma once

// The ranges of the manager's settings that are both accepted by the layers command and given
// back unchanged by stored layer data: the command refuses what is outside, and loading brings
// stored values outside into range.

#include <cmath>

namespace StorableSettings {

// The mirror seam width of a new mirror configuration.
constexpr double DEFAULT_MIRROR_WIDTH = 0.1;

// A finite float of at most 1; 0 or less turns the filter off. Weights are at most 1, so a
// larger threshold would mean nothing more.
inline bool isValidPruneThreshold(float threshold) {
    return std::isfinite(threshold) && threshold <= 1.0f;
}

// A finite width, not negative: a negative one would swap the sides of the seam blend.
inline bool isValidMirrorWidth(double width) {
    return std::isfinite(width) && width >= 0.0;
}

} // namespace StorableSettings
