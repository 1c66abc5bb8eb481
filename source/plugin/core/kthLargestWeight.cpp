#include "core/kthLargestWeight.h"

#include "core/assertions.h"

#include <algorithm>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace WeightsLimit {

namespace {

constexpr float NONE = -std::numeric_limits<float>::infinity();

// Every weight passes through a descending list of the K largest seen so far, each step
// keeping the larger value and carrying the smaller one on: only min and max, no branches, so
// the random order of real rows costs no mispredictions.
template <size_t K>
float kthLargestScalar(const float* weights, size_t count) {
    float largest[K];
    std::fill(largest, largest + K, NONE);
    for (size_t i = 0; i < count; ++i) {
        float carried = weights[i];
        for (size_t j = 0; j < K; ++j) {
            const float current = largest[j];
            largest[j] = std::max(current, carried);
            carried = std::min(current, carried);
        }
    }
    return largest[K - 1];
}

#if defined(__SSE__)

// The same network four lanes wide: lane l keeps the WIDTH largest of the columns l, l + 4, ...
// in descending order, one register per rank. The four lists are then folded into one with
// bitonic merges: the element-wise maximum of a descending list and a reversed descending list
// is the set of the WIDTH largest of both, and a bitonic half-cleaner sorts it again.
template <size_t WIDTH>
class LaneLists {
public:
    LaneLists() {
        for (__m128& rank : ranks) {
            rank = _mm_set1_ps(NONE);
        }
    }

    void insert(__m128 carried) {
        for (__m128& rank : ranks) {
            const __m128 current = rank;
            rank = _mm_max_ps(current, carried);
            carried = _mm_min_ps(current, carried);
        }
    }

    // Lanes 2, 3 into lanes 0, 1.
    void foldUpperHalf() {
        mergeWith([](__m128 v) { return _mm_movehl_ps(v, v); });
    }
    // Lane 1 into lane 0.
    void foldSecondLane() {
        mergeWith([](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)); });
    }

    float laneZero(size_t rank) const { return _mm_cvtss_f32(ranks[rank]); }

private:
    __m128 ranks[WIDTH];

    template <typename MoveLanes>
    void mergeWith(MoveLanes moveLanes) {
        __m128 other[WIDTH];
        for (size_t i = 0; i < WIDTH; ++i) {
            other[i] = moveLanes(ranks[WIDTH - 1 - i]);
        }
        for (size_t i = 0; i < WIDTH; ++i) {
            ranks[i] = _mm_max_ps(ranks[i], other[i]);
        }
        sortBitonic();
    }

    void sortBitonic() {
        for (size_t stride = WIDTH / 2; stride > 0; stride /= 2) {
            for (size_t i = 0; i < WIDTH; ++i) {
                if ((i & stride) == 0) {
                    const __m128 a = ranks[i];
                    const __m128 b = ranks[i + stride];
                    ranks[i] = _mm_max_ps(a, b);
                    ranks[i + stride] = _mm_min_ps(a, b);
                }
            }
        }
    }
};

template <size_t WIDTH>
float kthLargestLanes(const float* weights, size_t count, size_t k) {
    LaneLists<WIDTH> lists;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        lists.insert(_mm_loadu_ps(weights + i));
    }
    if (i < count) {
        float tail[4] = {NONE, NONE, NONE, NONE};
        std::copy(weights + i, weights + count, tail);
        lists.insert(_mm_loadu_ps(tail));
    }
    lists.foldUpperHalf();
    lists.foldSecondLane();
    return lists.laneZero(k - 1);
}

#endif

} // namespace

float kthLargestWeightScalar(const float* weights, size_t count, size_t k) {
    VRDL2_ASSERT(k >= 1 && k <= MAX_SELECTION_K && k <= count);
    switch (k) {
    case 1:
        return kthLargestScalar<1>(weights, count);
    case 2:
        return kthLargestScalar<2>(weights, count);
    case 3:
        return kthLargestScalar<3>(weights, count);
    case 4:
        return kthLargestScalar<4>(weights, count);
    case 5:
        return kthLargestScalar<5>(weights, count);
    case 6:
        return kthLargestScalar<6>(weights, count);
    case 7:
        return kthLargestScalar<7>(weights, count);
    default:
        return kthLargestScalar<8>(weights, count);
    }
}

float kthLargestWeight(const float* weights, size_t count, size_t k) {
#if defined(__SSE__)
    VRDL2_ASSERT(k >= 1 && k <= MAX_SELECTION_K && k <= count);
    // The lists are a power of two long so that the bitonic merges apply; a list longer than k
    // still holds the k largest in order.
    if (k == 1) {
        return kthLargestLanes<1>(weights, count, k);
    }
    if (k == 2) {
        return kthLargestLanes<2>(weights, count, k);
    }
    if (k <= 4) {
        return kthLargestLanes<4>(weights, count, k);
    }
    return kthLargestLanes<8>(weights, count, k);
#else
    return kthLargestWeightScalar(weights, count, k);
#endif
}

} // namespace WeightsLimit
