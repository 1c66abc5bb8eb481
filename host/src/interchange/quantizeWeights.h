#pragma once

// Weights of one vertex as integers that sum exactly to `total` (255 for unsigned bytes,
// 65535 for unsigned shorts): each weight's share of the sum scaled to total, rounded down,
// and the units still missing handed to the largest remainders (ties to the earlier weight).
// Negative weights count as 0; a vertex whose weights sum to 0 gets zeros.

#include <cstdint>

namespace host_interchange {

void quantizeWeights(const double* weights, unsigned int count, std::uint32_t total,
                     std::uint32_t* out);

} // namespace host_interchange
