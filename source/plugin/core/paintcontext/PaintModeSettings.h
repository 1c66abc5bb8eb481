#pragma once

// One brush configuration: what a stroke paints and how. Every stroke copies the record it
// starts with, so later changes of the settings reach the next stroke only.

#include <cstdint>

enum PaintMode : std::int32_t {
    PAINT_MODE_REPLACE = 1,
    PAINT_MODE_ADD = 2,
    PAINT_MODE_SCALE = 3,
    PAINT_MODE_SMOOTH = 4,
    PAINT_MODE_SHARPEN = 5,
};

enum BrushShape : std::int32_t {
    BRUSH_SHAPE_SOLID = 0,
    BRUSH_SHAPE_SMOOTH = 1,
    BRUSH_SHAPE_GAUSSIAN = 2,
};

enum BrushProjectionMode : std::int32_t {
    BRUSH_PROJECTION_SURFACE = 0,
    BRUSH_PROJECTION_SCREEN = 1,
};

enum TabletMode : std::int32_t {
    TABLET_MODE_NONE = 0,
    TABLET_MODE_INTENSITY = 1,
    TABLET_MODE_OPACITY = 2,
    TABLET_MODE_RADIUS = 3,
};

// Enumerations travel as plain integers: scripts may store any value, and consumers treat
// unknown shapes as solid and refuse unknown modes.
struct PaintModeSettings {
    std::int32_t mode = PAINT_MODE_REPLACE;
    float intensity = 1.0F;
    // Multiplier of the brush falloff.
    float opacity = 1.0F;
    std::int32_t brushShape = BRUSH_SHAPE_SOLID;
    std::uint32_t iterations = 1;
    // Radius of the surface projection, in the mesh's object-space units.
    double brushRadius = 2.0;
    // Radius of the screen projection, in pixels.
    double brushRadiusScreen = 50.0;
    std::int32_t tabletMode = TABLET_MODE_NONE;
    // Interactive mirror.
    bool mirror = false;
    bool redistributeRemovedWeight = false;
    bool fixedInfluencesPerVertex = false;
    // 0 means no limit.
    std::uint32_t influencesLimit = 0;
    std::int32_t brushProjectionMode = BRUSH_PROJECTION_SURFACE;
    bool sampleJointOnStrokeStart = false;
};

// Iterations a stamp may repeat its paint mode: each one walks the whole stamp again, so an
// unbounded count from a script would keep the host busy for hours.
constexpr std::uint32_t MAX_BRUSH_ITERATIONS = 100;

// The defaults of a mode's record: radius 2 (screen 50), opacity 1, solid, one iteration, then
// per mode replace 1.0, add 0.1, scale 0.95, smooth 0.2 and sharpen 0.2 (both smooth-shaped).
void buildDefaultSettings(PaintModeSettings& settings, std::int32_t mode);
