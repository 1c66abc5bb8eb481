#include "weldCorners.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/mman.h>

namespace host_interchange {

namespace {

constexpr std::uint32_t kEmpty = 0xffffffffu;

// The bits of a float with -0 read as 0, so that equal numbers hash alike.
inline std::uint32_t bitsOf(float value) {
    const float positiveZero = value + 0.0f; // -0 + 0 is +0; every other value is unchanged
    std::uint32_t bits;
    std::memcpy(&bits, &positiveZero, sizeof bits);
    return bits;
}

// Independent products folded together (short dependency chains), then one final mix.
inline std::uint32_t hashCorner(const CornerSet& corners, std::size_t c) {
    const float* p = corners.positions + 3 * c;
    std::uint64_t h = (bitsOf(p[0]) | std::uint64_t(bitsOf(p[1])) << 32) * 0x9e3779b97f4a7c15ull;
    h ^= std::uint64_t(bitsOf(p[2])) * 0xc2b2ae3d27d4eb4full;
    if (corners.weightOffsets) {
        // A product per entry with a multiplier of its own (so order counts), summed: the
        // products do not wait on each other.
        std::uint64_t w = 0, multiplier = 0xff51afd7ed558ccdull;
        for (std::uint32_t e = corners.weightOffsets[c]; e < corners.weightOffsets[c + 1]; ++e) {
            w += (corners.influences[e] | std::uint64_t(bitsOf(corners.weights[e])) << 32) *
                 multiplier;
            multiplier += 0x9e3779b97f4a7c16ull;
        }
        h ^= w;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

inline bool sameCorner(const CornerSet& corners, std::size_t a, std::size_t b) {
    const float* p = corners.positions + 3 * a;
    const float* q = corners.positions + 3 * b;
    if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
        return false;
    if (!corners.weightOffsets)
        return true;
    const std::uint32_t aBegin = corners.weightOffsets[a], aEnd = corners.weightOffsets[a + 1];
    const std::uint32_t bBegin = corners.weightOffsets[b], bEnd = corners.weightOffsets[b + 1];
    if (aEnd - aBegin != bEnd - bBegin)
        return false;
    for (std::uint32_t i = 0; i < aEnd - aBegin; ++i) {
        if (corners.influences[aBegin + i] != corners.influences[bBegin + i] ||
            corners.weights[aBegin + i] != corners.weights[bBegin + i])
            return false;
    }
    return true;
}

// A slot holds a vertex and the low bits of its hash (which also pick the slot), so that
// probing compares corners only on a likely match and growing needs no rehashing of corners.
struct Slot {
    std::uint32_t hash;
    std::uint32_t vertex;
};

constexpr std::size_t kHugePage = 2u << 20;

// Asks for huge pages for the whole 2 MB pages inside a block not yet touched (fewer page
// faults and address translation misses), when the block is large enough to gain from them.
void adviseHugePages(void* data, std::size_t bytes) {
    if (bytes < 2 * kHugePage)
        return;
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The slots of the large table, on huge pages when it is large: it is probed at random, and
// with small pages nearly every probe of a large table also misses the address translation
// caches.
class SlotArray {
public:
    explicit SlotArray(std::size_t count) : count(count) {
        const std::size_t alignment = count * sizeof(Slot) >= 2 * kHugePage ? kHugePage : 64;
        const std::size_t bytes = (count * sizeof(Slot) + alignment - 1) / alignment * alignment;
        data = static_cast<Slot*>(std::aligned_alloc(alignment, bytes));
        if (!data)
            throw std::bad_alloc();
        adviseHugePages(data, bytes);
        std::fill(data, data + count, Slot{0, kEmpty});
    }
    ~SlotArray() { std::free(data); }
    SlotArray(const SlotArray&) = delete;
    SlotArray& operator=(const SlotArray&) = delete;

    std::size_t size() const { return count; }
    Slot& operator[](std::size_t i) { return data[i]; }
    const Slot& operator[](std::size_t i) const { return data[i]; }

private:
    Slot* data = nullptr;
    std::size_t count = 0;
};

class VertexTable {
public:
    explicit VertexTable(std::size_t expectedVertices)
        : slots(std::make_unique<SlotArray>(capacityFor(expectedVertices))) {
        mask = slots->size() - 1;
    }

    template <typename Equal>
    Slot& find(std::uint32_t hash, Equal&& equal) {
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = (*slots)[i];
            if (slot.vertex == kEmpty || (slot.hash == hash && equal(slot.vertex)))
                return slot;
        }
    }

    void prefetch(std::uint32_t hash) const { __builtin_prefetch(&(*slots)[hash & mask]); }

    void added(std::size_t vertexCount) {
        if (2 * vertexCount > slots->size())
            grow();
    }

private:
    static std::size_t capacityFor(std::size_t vertices) {
        std::size_t capacity = 64;
        while (capacity < 2 * vertices)
            capacity *= 2;
        return capacity;
    }
    void grow() {
        auto old = std::move(slots);
        slots = std::make_unique<SlotArray>(old->size() * 2);
        mask = slots->size() - 1;
        for (std::size_t o = 0; o < old->size(); ++o) {
            const Slot& slot = (*old)[o];
            if (slot.vertex == kEmpty)
                continue;
            std::size_t i = slot.hash & mask;
            while ((*slots)[i].vertex != kEmpty)
                i = (i + 1) & mask;
            (*slots)[i] = slot;
        }
    }

    std::unique_ptr<SlotArray> slots;
    std::size_t mask = 0;
};

} // namespace

CornerSet cornerSetOf(const std::vector<float>& positions, const CornerWeights* weights) {
    CornerSet set;
    set.positions = positions.data();
    set.count = positions.size() / 3;
    if (weights) {
        set.weightOffsets = weights->offsets.data();
        set.influences = weights->influences.data();
        set.weights = weights->weights.data();
    }
    return set;
}

CornerWeld weldCorners(const CornerSet& corners) {
    CornerWeld weld;
    weld.vertexOfCorner.reserve(corners.count);
    adviseHugePages(weld.vertexOfCorner.data(), corners.count * sizeof(std::uint32_t));
    weld.vertexOfCorner.resize(corners.count);
    // Corner readers typically repeat each vertex for about six corners.
    weld.firstCorner.reserve(corners.count / 4 + 1);
    VertexTable table(corners.count / 6);
    // The corners of one vertex come close together in a file (neighbouring faces), so a small
    // table of recently seen vertices, kept in the cache, answers most corners; the large
    // table, far larger than the caches, is asked for the rest, its slot fetched kPrefetch
    // corners ahead while earlier corners are looked up. Hashes wait in a ring for their turn.
    constexpr std::size_t kRecent = 4096, kPrefetch = 16;
    std::vector<Slot> recent(kRecent, Slot{0, kEmpty});
    auto isRecent = [&](std::uint32_t hash) { return recent[hash % kRecent].hash == hash; };
    std::uint32_t ahead[kPrefetch];
    for (std::size_t c = 0; c < kPrefetch && c < corners.count; ++c) {
        ahead[c] = hashCorner(corners, c);
        table.prefetch(ahead[c]);
    }
    auto same = [&](std::size_t c) {
        return [&, c](std::uint32_t vertex) {
            return sameCorner(corners, weld.firstCorner[vertex], c);
        };
    };
    for (std::size_t c = 0; c < corners.count; ++c) {
        const std::uint32_t hash = ahead[c % kPrefetch];
        if (c + kPrefetch < corners.count) {
            const std::uint32_t later = hashCorner(corners, c + kPrefetch);
            ahead[c % kPrefetch] = later;
            if (!isRecent(later))
                table.prefetch(later);
        }
        Slot& seen = recent[hash % kRecent];
        if (seen.hash == hash && seen.vertex != kEmpty && same(c)(seen.vertex)) {
            weld.vertexOfCorner[c] = seen.vertex;
            continue;
        }
        Slot& slot = table.find(hash, same(c));
        if (slot.vertex == kEmpty) {
            slot = Slot{hash, static_cast<std::uint32_t>(weld.firstCorner.size())};
            weld.firstCorner.push_back(static_cast<std::uint32_t>(c));
        }
        weld.vertexOfCorner[c] = slot.vertex;
        seen = slot;
        table.added(weld.firstCorner.size());
    }
    return weld;
}

} // namespace host_interchange
