#pragma once

// Soft selection weights around a set of selected (seed) vertices: 1 for a seed, and
// 1 - smoothstep(d / distance) for a vertex at straight-line distance d < distance from the
// nearest seed.

#include <vector>

namespace host_detail {

// smoothstep(t) = t * t * (3 - 2t), so the falloff is 1 at the seed, 0 at the radius, with a
// flat start and end.
float softFalloff(double d, double distance);

// Every vertex with a weight above 0, in ascending order, with its weight. points holds three
// doubles per vertex; seeds are valid vertex indices (repeats allowed).
void softWeights(const double* points, unsigned int vertexCount, const std::vector<int>& seeds,
                 double distance, std::vector<int>& vertices, std::vector<float>& weights);

} // namespace host_detail
