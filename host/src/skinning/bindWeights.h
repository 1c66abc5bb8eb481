#pragma once

// The initial weights of a bind: each vertex takes its maxInfluences nearest bones, by
// distance to each bone's segment (from the joint to its first child joint; a joint without
// child joints is a point), weighted 1 / distance^dropoff and normalized. A vertex lying on
// bones shares its weight equally between those.

#include <vector>

namespace host_detail {

class SkinWeightStorage;

struct BoneSegment {
    double start[3];
    double end[3]; // equal to start for a joint without child joints
};

// Distance from a point to a bone's segment.
double distanceToBone(const double point[3], const BoneSegment& bone);

// Writes rows 0..vertexCount-1 of the storage; bone k becomes logical influence k.
// worldPoints holds x, y, z per vertex.
void computeBindWeights(const std::vector<double>& worldPoints,
                        const std::vector<BoneSegment>& bones, unsigned int maxInfluences,
                        double dropoff, SkinWeightStorage& storage);

} // namespace host_detail
