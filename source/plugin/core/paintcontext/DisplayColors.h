#pragma once

// The fixed colours of the weight display.

#include "core/paintcontext/LayersDisplay.h"

namespace DisplayColors {

using rgba = LayersDisplay::rgba;

// A mask or dual-quaternion target on a layer that has no such list.
constexpr rgba emptyMaskColor{34.0F / 255.0F, 159.0F / 255.0F, 211.0F / 255.0F, 1.0F};
// No current layer, or an influence the layer has no weights for.
constexpr rgba emptyInfluenceColor{0.0F, 0.0F, 0.0F, 1.0F};
// The current influence among all influences.
constexpr rgba currentInfluenceColor{1.0F, 1.0F, 1.0F, 1.0F};
// A vertex the layer has no row for.
constexpr rgba colorUnknownVertice{0.0F, 0.0F, 0.0F, 1.0F};
// The colour ramp's ends: exact 0 and 1 stand out from values near them.
constexpr rgba rampAbsoluteZero{0.0F, 0.0F, 0.0F, 1.0F};
constexpr rgba rampAbsoluteFull{1.0F, 1.0F, 1.0F, 1.0F};
// Blue, green, yellow, orange, red at 0, 0.25, 0.5, 0.75 and 1.
constexpr rgba rampColors[5] = {
    {0.0F, 0.0F, 1.0F, 1.0F}, {0.0F, 1.0F, 0.0F, 1.0F}, {1.0F, 1.0F, 0.0F, 1.0F},
    {1.0F, 0.5F, 0.0F, 1.0F}, {1.0F, 0.0F, 0.0F, 1.0F},
};

// Influence column c is drawn in influenceTemplate[c % 10]: colours follow the column's place
// in the layer, not the influence's index.
constexpr unsigned int INFLUENCE_TEMPLATE_SIZE = 10;
constexpr rgba influenceTemplate[INFLUENCE_TEMPLATE_SIZE] = {
    {1.0F, 0.0F, 0.0F, 1.0F}, {0.0F, 1.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 1.0F, 1.0F},
    {1.0F, 0.5F, 0.0F, 1.0F}, {0.5F, 0.0F, 1.0F, 1.0F}, {1.0F, 1.0F, 0.0F, 1.0F},
    {1.0F, 0.0F, 1.0F, 1.0F}, {0.5F, 1.0F, 0.0F, 1.0F}, {0.0F, 0.5F, 1.0F, 1.0F},
    {1.0F, 0.0F, 0.5F, 1.0F},
};

} // namespace DisplayColors
