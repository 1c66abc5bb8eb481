#pragma once

// Process-wide values of the paint tool that scripts set through the layers command.

#include <maya/MColor.h>

#include <cstdint>
#include <map>

namespace SkinLayerPaintGlobals {

// Influence colours chosen by the script side, by palette index; empty at load.
extern std::map<std::int32_t, MColor> influencesColorPallete;

} // namespace SkinLayerPaintGlobals
