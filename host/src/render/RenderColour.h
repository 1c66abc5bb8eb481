#pragma once

// A linear RGB colour as the frame description gives it; components outside [0, 1] are clamped
// only when a pixel is stored.

namespace host_render {

struct RenderColour {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

} // namespace host_render
