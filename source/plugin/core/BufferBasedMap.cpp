#include "core/BufferBasedMap.h"

#include <algorithm>

namespace {

// The flat array may reach this far for any map, and further with many keys.
constexpr std::size_t MIN_DIRECT_KEYS = 1024;
constexpr std::size_t DIRECT_KEYS_PER_KEY = 8;

bool keyBelow(const std::pair<std::uint32_t, std::int32_t>& entry, std::uint32_t key) {
    return entry.first < key;
}

} // namespace

std::int32_t BufferBasedMap::getFar(std::uint32_t key) const {
    const auto found = std::lower_bound(far.begin(), far.end(), key, keyBelow);
    return found != far.end() && found->first == key ? found->second : UNDEFINED;
}

std::size_t BufferBasedMap::directBound() const {
    return std::max(MIN_DIRECT_KEYS, DIRECT_KEYS_PER_KEY * (keyCount + 1));
}

void BufferBasedMap::put(std::uint32_t key, std::int32_t value) {
    if (key < values.size()) {
        keyCount += values[key] == UNDEFINED && value != UNDEFINED ? 1 : 0;
        values[key] = value;
        return;
    }
    const auto found = std::lower_bound(far.begin(), far.end(), key, keyBelow);
    if (found != far.end() && found->first == key) {
        found->second = value;
        return;
    }
    ++keyCount;
    if (key >= directBound()) {
        far.insert(found, {key, value});
        return;
    }
    // The flat array grows up to the key (the gap reads UNDEFINED); far keys it now covers
    // move into it.
    values.resize(std::size_t(key) + 1, UNDEFINED);
    values[key] = value;
    auto covered = far.begin();
    for (; covered != far.end() && covered->first < values.size(); ++covered)
        values[covered->first] = covered->second;
    far.erase(far.begin(), covered);
}
