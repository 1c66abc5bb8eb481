/*
 * Picks a skinned mesh's bind world matrix by comparing each bone's bind matrix with the first
 * one, using an element-wise test scaled to the size of the first matrix.
 */
#include "chooseBindPose.h"

#include <algorithm>
#include <cmath>

namespace host_interchange {

// The limit scales with a only, so the test is not symmetric, and a NaN difference fails it.
// Example: a largest |a| of 200 with tolerance 1e-4 gives a limit of 0.02.
bool matricesAgree(const MMatrix& a, const MMatrix& b, double tolerance) {
    double scale = 1.0;
    for (unsigned int r = 0; r < 4; ++r) {
        for (unsigned int c = 0; c < 4; ++c)
            scale = std::max(scale, std::fabs(a(r, c)));
    }
    const double limit = tolerance * scale;
    for (unsigned int r = 0; r < 4; ++r) {
        for (unsigned int c = 0; c < 4; ++c) {
            if (!(std::fabs(a(r, c) - b(r, c)) <= limit))
                return false;
        }
    }
    return true;
}

BindPoseChoice chooseBindPose(const std::vector<MMatrix>& boneBindWorlds,
                              const MMatrix& meshNodeWorld, double tolerance) {
    BindPoseChoice choice;
    if (boneBindWorlds.empty()) {
        choice.meshWorld = meshNodeWorld;
        return choice;
    }
    const MMatrix& first = boneBindWorlds.front();
    for (const MMatrix& k : boneBindWorlds) {
        if (!matricesAgree(first, k, tolerance)) {
            choice.meshWorld = meshNodeWorld;
            choice.posed = true;
            return choice;
        }
    }
    choice.meshWorld = first;
    return choice;
}

} // namespace host_interchange
