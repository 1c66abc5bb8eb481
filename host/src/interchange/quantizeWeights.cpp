/*
 * Turns one vertex's weights into integer units that sum to total, by the largest-remainder
 * method. Each positive weight gets the floor of its scaled share. Missing units then go one at a
 * time to the largest remaining fraction, and surplus units, which floating-point rounding can
 * leave, are taken back from the smallest.
 */
#include "quantizeWeights.h"

#include <cmath>
#include <vector>

namespace host_interchange {

void quantizeWeights(const double* weights, unsigned int count, std::uint32_t total,
                     std::uint32_t* out) {
    double sum = 0.0;
    for (unsigned int i = 0; i < count; ++i)
        sum += weights[i] > 0.0 ? weights[i] : 0.0;
    // The negated test also catches a NaN sum, and isfinite catches an infinite one, so the
    // division below always has a positive finite divisor.
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        for (unsigned int i = 0; i < count; ++i)
            out[i] = 0;
        return;
    }
    std::uint64_t given = 0;
    // Remainders are kept beside the floors; count is small (a vertex's influences).
    constexpr unsigned int kLocal = 64;
    double localRemainders[kLocal];
    std::vector<double> heapRemainders;
    double* remainders = localRemainders;
    if (count > kLocal) {
        heapRemainders.resize(count);
        remainders = heapRemainders.data();
    }
    // Example: weights 1, 1, 1 with total 256 give shares of 85.33, floors of 85 each and a sum of
    // 255; the missing unit goes to the first weight, giving 86, 85, 85.
    for (unsigned int i = 0; i < count; ++i) {
        const double share = weights[i] > 0.0 ? weights[i] / sum * double(total) : 0.0;
        double units = std::floor(share);
        // A share rounded slightly above total is clamped so the cast to uint32 stays in range.
        if (units > double(total))
            units = double(total);
        out[i] = static_cast<std::uint32_t>(units);
        remainders[i] = share - units;
        given += out[i];
    }
    // Rounding of the shares can leave the floors a unit above the total; take it back from
    // the smallest remainders first.
    while (given > total) {
        // count marks that none has been found yet; only weights holding at least one unit can
        // give one back.
        unsigned int smallest = count;
        for (unsigned int i = 0; i < count; ++i) {
            if (out[i] > 0 && (smallest == count || remainders[i] < remainders[smallest]))
                smallest = i;
        }
        --out[smallest];
        remainders[smallest] += 1.0;
        --given;
    }
    while (given < total) {
        // The strict comparison sends ties to the earliest index.
        unsigned int largest = 0;
        for (unsigned int i = 1; i < count; ++i) {
            if (remainders[i] > remainders[largest])
                largest = i;
        }
        ++out[largest];
        remainders[largest] -= 1.0;
        ++given;
    }
}

} // namespace host_interchange
