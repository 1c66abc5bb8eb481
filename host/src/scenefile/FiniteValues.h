#pragma once

// No number of a scene is NaN or infinite: no command takes one, and the readers refuse them
// (a file holding one is damaged). So that every saved scene opens again, a save writes 0 for
// the few numbers that are not finite anyway (set through the API), with a warning.

#include "SceneDocument.h"

#include <string>
#include <vector>

namespace host_scenefile {

// Whether the numbers of a record (numbers, matrix, skin weights) are all finite.
bool hasOnlyFiniteNumbers(const AttributeRecord& record);

// Replaces the numbers that are not finite in number, matrix and skin weight records by 0,
// adding a warning for each plug concerned.
void replaceNonFiniteValues(SceneDocument& document, std::vector<std::string>& warnings);

} // namespace host_scenefile
