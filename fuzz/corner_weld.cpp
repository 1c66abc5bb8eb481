// The corner weld on arbitrary corners: positions and weights from small alphabets (so that
// equal corners are common, and 0 meets -0), weight lists of up to four entries. Checks what
// the weld promises: each corner's vertex holds an equal corner first, vertices are numbered in
// the order corners first hold them, and no two vertices are equal.

#include "../host/src/interchange/weldCorners.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

using namespace host_interchange;

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

const float kValues[8] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.25f, 3.0f, 1e-30f};

using Key = std::tuple<float, float, float, std::vector<std::pair<std::uint32_t, float>>>;

Key keyOf(const CornerSet& set, std::size_t c) {
    std::vector<std::pair<std::uint32_t, float>> entries;
    for (std::uint32_t e = set.weightOffsets[c]; e < set.weightOffsets[c + 1]; ++e)
        entries.emplace_back(set.influences[e], set.weights[e]);
    // Numbers compare as numbers: -0 is stored as 0 in the key.
    const float* p = set.positions + 3 * c;
    return Key{p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f, entries};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<float> positions;
    CornerWeights weights{{0}, {}, {}};
    std::size_t at = 0;
    while (at + 2 <= size && positions.size() < 3 * 4096) {
        const std::uint8_t a = data[at++], b = data[at++];
        positions.insert(positions.end(), {kValues[a & 7], kValues[(a >> 3) & 7], kValues[b & 1]});
        const unsigned int entries = (b >> 1) & 3;
        std::uint32_t influence = 0;
        for (unsigned int e = 0; e < entries && at < size; ++e) {
            const std::uint8_t w = data[at++];
            influence += 1 + (w & 3); // ascending
            weights.influences.push_back(influence);
            weights.weights.push_back(kValues[2 + ((w >> 2) % 6)]); // never zero
        }
        weights.offsets.push_back(static_cast<std::uint32_t>(weights.influences.size()));
    }
    const CornerSet set = cornerSetOf(positions, &weights);
    const CornerWeld weld = weldCorners(set);

    check(weld.vertexOfCorner.size() == set.count);
    std::map<Key, std::uint32_t> vertexOfKey;
    std::uint32_t next = 0;
    for (std::size_t c = 0; c < set.count; ++c) {
        const auto [found, added] = vertexOfKey.emplace(keyOf(set, c), next);
        if (added) {
            check(next < weld.firstCorner.size() && weld.firstCorner[next] == c);
            ++next;
        }
        check(weld.vertexOfCorner[c] == found->second);
    }
    check(weld.firstCorner.size() == next);
    return 0;
}
