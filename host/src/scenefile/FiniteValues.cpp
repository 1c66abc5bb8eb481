/*
 * Zeroes the NaN and infinite numbers of a scene document's attribute records before a save,
 * adding one warning for each plug it changes. hasOnlyFiniteNumbers chooses which numbers to check
 * by record kind. Skin weight records are checked through their weights value, and every other
 * kind through its plain number list. replaceNonFiniteValues walks each node's attributes and
 * skips records whose numbers are all finite, so a document with no bad numbers is left untouched
 * and gets no warnings.
 */
#include "FiniteValues.h"

#include <algorithm>
#include <cmath>

namespace host_scenefile {

namespace {

bool finite(double value) {
    return std::isfinite(value);
}

// Sets the numbers that are not finite to 0; how many there were.
std::size_t zeroNonFinite(std::vector<double>& numbers) {
    // Counts as it replaces, so the warning can say how many numbers of this one plug were
    // changed.
    std::size_t replaced = 0;
    for (double& value : numbers) {
        if (!finite(value)) {
            value = 0.0;
            ++replaced;
        }
    }
    return replaced;
}

} // namespace

bool hasOnlyFiniteNumbers(const AttributeRecord& record) {
    // A skin weight record with no weights value has nothing to check, so it counts as finite.
    if (record.kind == AttributeRecord::Kind::kSkinWeights)
        return record.skinWeights == nullptr ||
               std::all_of(record.skinWeights->values.begin(), record.skinWeights->values.end(),
                           finite);
    return std::all_of(record.numbers.begin(), record.numbers.end(), finite);
}

void replaceNonFiniteValues(SceneDocument& document, std::vector<std::string>& warnings) {
    for (NodeRecord& node : document.nodes) {
        for (AttributeRecord& record : node.attributes) {
            if (hasOnlyFiniteNumbers(record))
                continue;
            std::size_t replaced = 0;
            if (record.kind == AttributeRecord::Kind::kSkinWeights) {
                // The value may be shared with the scene's capture: changed in a copy.
                auto copy = std::make_shared<SkinWeightsValue>(*record.skinWeights);
                replaced = zeroNonFinite(copy->values);
                record.skinWeights = std::move(copy);
            } else {
                replaced = zeroNonFinite(record.numbers);
            }
            // Plug text as scene files write it starts with '.', so plain concatenation gives a
            // full plug name: "skin1" and ".wl" become "skin1.wl".
            warnings.push_back(node.name + record.plug + ": " + std::to_string(replaced) +
                               " number(s) that are not finite are saved as 0");
        }
    }
}

} // namespace host_scenefile
