#include "IndexSlots.h"

#include <algorithm>
#include <functional>

namespace host_detail {

namespace {

// The direct table covers indices up to a few times the element count (at least this many),
// so it costs a bounded number of bytes per element however the indices are spread.
constexpr std::size_t kMinDirect = 1u << 16;
constexpr std::size_t kDirectPerElement = 4;

} // namespace

unsigned int IndexSlots::takeSlot() {
    if (freeSlots.empty())
        return slotEnd++;
    std::pop_heap(freeSlots.begin(), freeSlots.end(), std::greater<unsigned int>());
    const unsigned int slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
}

void IndexSlots::widenDirect(unsigned int index) {
    const std::size_t bound = std::max(kMinDirect, kDirectPerElement * (std::size_t(count) + 1));
    if (index >= bound)
        return;
    const std::size_t size = std::min(bound, std::max(std::size_t(index) + 1, 2 * direct.size()));
    direct.resize(size, 0);
    // Far elements the table now covers move into it.
    for (auto it = far.begin(); it != far.end();) {
        if (it->first < size) {
            direct[it->first] = it->second + 1;
            it = far.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned int IndexSlots::insert(unsigned int index, bool* made) {
    const unsigned int existing = slotOf(index);
    if (made != nullptr)
        *made = existing == kNone;
    if (existing != kNone)
        return existing;
    if (index >= direct.size())
        widenDirect(index);
    const unsigned int slot = takeSlot();
    if (index < direct.size())
        direct[index] = slot + 1;
    else
        far.emplace(index, slot);
    ++count;
    orderValid = false;
    return slot;
}

unsigned int IndexSlots::erase(unsigned int index) {
    const unsigned int slot = slotOf(index);
    if (slot == kNone)
        return kNone;
    if (index < direct.size())
        direct[index] = 0;
    else
        far.erase(index);
    freeSlots.push_back(slot);
    std::push_heap(freeSlots.begin(), freeSlots.end(), std::greater<unsigned int>());
    --count;
    orderValid = false;
    return slot;
}

void IndexSlots::clear() {
    *this = IndexSlots();
}

const std::vector<unsigned int>& IndexSlots::ordered() const {
    if (orderValid)
        return orderCache;
    orderCache.clear();
    orderCache.reserve(count);
    for (std::size_t i = 0; i < direct.size(); ++i) {
        if (direct[i] != 0)
            orderCache.push_back(static_cast<unsigned int>(i));
    }
    const std::size_t firstFar = orderCache.size();
    for (const auto& entry : far)
        orderCache.push_back(entry.first);
    std::sort(orderCache.begin() + static_cast<std::ptrdiff_t>(firstFar), orderCache.end());
    orderValid = true;
    return orderCache;
}

std::size_t IndexSlots::memoryBytes() const {
    // A hash node holds the pair, a next pointer and the cached hash; buckets are pointers.
    const std::size_t farBytes = far.size() * (2 * sizeof(unsigned int) + 2 * sizeof(void*)) +
                                 far.bucket_count() * sizeof(void*);
    return direct.capacity() * sizeof(std::uint32_t) + farBytes +
           freeSlots.capacity() * sizeof(unsigned int) +
           orderCache.capacity() * sizeof(unsigned int);
}

} // namespace host_detail
