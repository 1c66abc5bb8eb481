/*
 * Gives the order in which a node's attribute records are applied. Each record is keyed to a
 * top-level array element or given no key, then each maximal run of adjacent records for the same
 * array is stably sorted by element index. All other records keep their file position.
 */
#include "AttributeOrder.h"

#include "PlugText.h"

#include "../graph/Attribute.h"

#include <algorithm>

namespace host_scenefile {

namespace {

// The array attribute and index of a record that sets one element of a top-level array.
struct ElementKey {
    const host_detail::Attribute* array = nullptr;
    unsigned int index = 0;
};

ElementKey keyOf(const host_detail::NodeType& type, const AttributeRecord& record) {
    ResolvedPlug plug;
    std::string ignored;
    // Unresolved plugs and ranges get no key, so they end any run and stay where they are.
    if (!resolvePlug(type, record.plug, plug, ignored) || plug.isRange)
        return {};
    const host_detail::Attribute* attr = plug.path.attr;
    // Only top-level, non-internal array attributes addressed with an explicit index are keyed.
    if (attr->parent != nullptr || !attr->array || attr->internal ||
        plug.path.index[0] == host_detail::PlugPath::kNoIndex)
        return {};
    return {attr, plug.path.index[0]};
}

} // namespace

std::vector<const AttributeRecord*> applicationOrder(const host_detail::NodeType& type,
                                                     const std::vector<AttributeRecord>& records) {
    std::vector<const AttributeRecord*> order;
    std::vector<ElementKey> keys;
    order.reserve(records.size());
    keys.reserve(records.size());
    for (const AttributeRecord& record : records) {
        order.push_back(&record);
        keys.push_back(keyOf(type, record));
    }
    std::size_t begin = 0;
    while (begin < order.size()) {
        std::size_t end = begin + 1;
        // A record without a key forms a run of one; a[3], a[1], b[0], a[2] become a[1], a[3],
        // b[0], a[2].
        while (end < order.size() && keys[begin].array != nullptr &&
               keys[end].array == keys[begin].array)
            ++end;
        if (end - begin > 1) {
            std::vector<std::size_t> run(end - begin);
            for (std::size_t i = 0; i < run.size(); ++i)
                run[i] = begin + i;
            // Stability keeps two writes to the same index in file order, so the later still wins.
            std::stable_sort(run.begin(), run.end(), [&keys](std::size_t a, std::size_t b) {
                return keys[a].index < keys[b].index;
            });
            std::vector<const AttributeRecord*> sorted;
            for (const std::size_t i : run)
                sorted.push_back(&records[i]);
            // The sorted run is written back into the same slots, leaving records outside it
            // untouched.
            std::copy(sorted.begin(), sorted.end(), order.begin() + static_cast<long>(begin));
        }
        begin = end;
    }
    return order;
}

} // namespace host_scenefile
