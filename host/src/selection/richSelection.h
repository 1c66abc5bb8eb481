#pragma once

// The rich selection made from a selection list and the soft selection settings: the list with
// mesh components widened by the soft falloff (as weighted vertex components), and the
// mirrored selection as its symmetry part.

#include "SoftSelectionSettings.h"

#include <maya/MSelectionList.h>

namespace host_detail {

// main: the items of `selection` in order. Mesh vertex, edge and face components keep their
// kind when soft selection is off (elements the mesh lacks dropped); with it on, all the
// components of one mesh become one vertex component with weights, at the place of the first.
// Other items pass unchanged.
// symmetry: empty unless symmetry is on; else per mesh the vertices mirroring the selected
// ones, weighted by the falloff around them when soft selection is on.
void buildRichSelection(const MSelectionList& selection, const SoftSelectionSettings& settings,
                        MSelectionList& main, MSelectionList& symmetry);

} // namespace host_detail
