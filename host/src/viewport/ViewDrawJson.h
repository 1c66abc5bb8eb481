#pragma once

// The JSON description of a redraw that `viewDraw -q` gives.

#include "Viewport.h"

#include <string>

namespace host_viewport {

std::string redrawJson(const RedrawRecord& record);

} // namespace host_viewport
