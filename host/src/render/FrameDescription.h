#pragma once

// What a redraw hands to the rasterizer: plain numbers only, so that the code that gathers a
// redraw (shapes, render items, UI drawables) fills it without the rasterizer knowing the scene.

#include "RenderCamera.h"
#include "RenderColour.h"
#include "RenderVector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host_render {

// Triangles drawn depth-tested: either one flat colour, or one colour per position
// (interpolated perspective-correctly) when vertexColours is not empty.
struct FrameMesh {
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> triangles; // three position indices per triangle
    RenderColour flatColour{0.6f, 0.6f, 0.6f};
    std::vector<RenderColour> vertexColours;
};

// 1-pixel segments in one colour, drawn after every mesh, depth-tested against the meshes and
// winning over faces they lie on.
struct FrameLineSet {
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> segments; // two position indices per segment
    RenderColour colour;
};

enum class UiDrawableKind { circle, circle2d, line2d, text2d };
enum class TextAlignment { left, center, right };

// A UI primitive, drawn last without depth test in list order. Which members are read
// depends on the kind:
// - circle: center, normal, radius, filled (world space);
// - circle2d: center2d, radius, filled (window coordinates);
// - line2d: from2d, to2d (window coordinates);
// - text2d: center2d (the anchor, on the baseline), text, alignment, and background when
//   hasBackground.
struct UiDrawable {
    UiDrawableKind kind = UiDrawableKind::circle;
    RenderColour colour{1.0f, 1.0f, 1.0f};
    Vector3 center;
    Vector3 normal{0.0, 1.0, 0.0};
    double radius = 1.0;
    bool filled = false;
    WindowPoint center2d;
    WindowPoint from2d;
    WindowPoint to2d;
    std::string text;
    TextAlignment alignment = TextAlignment::left;
    bool hasBackground = false;
    RenderColour background;
};

struct FrameDescription {
    RenderCamera camera;
    int width = 640;
    int height = 480;
    std::vector<FrameMesh> meshes;
    std::vector<FrameLineSet> lineSets;
    std::vector<UiDrawable> drawables;
};

} // namespace host_render
