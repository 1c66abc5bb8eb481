/*
 * Defines the palette map the header declares; it is empty at load.
 */
#include "core/paintcontext/SkinLayerPaintGlobals.h"

namespace SkinLayerPaintGlobals {

std::map<std::int32_t, MColor> influencesColorPallete;

} // namespace SkinLayerPaintGlobals
