/*
 * Checks buildDefaultSettings mode by mode: intensity and brush shape follow the given mode, while
 * opacity, iterations, both radii, tablet mode, projection, mirror and the influence limit take
 * one fixed value for every mode. Unknown modes, such as 42 or -7, get the same intensity 1 and
 * solid shape as replace.
 */
#include "core/paintcontext/PaintModeSettings.h"

#include <gtest/gtest.h>

namespace {

struct ModeDefaults {
    std::int32_t mode;
    float intensity;
    std::int32_t shape;
};

TEST(PaintModeSettingsTest, DefaultsPerMode) {
    const ModeDefaults cases[] = {
        {PAINT_MODE_REPLACE, 1.0F, BRUSH_SHAPE_SOLID},
        {PAINT_MODE_ADD, 0.1F, BRUSH_SHAPE_SOLID},
        {PAINT_MODE_SCALE, 0.95F, BRUSH_SHAPE_SOLID},
        {PAINT_MODE_SMOOTH, 0.2F, BRUSH_SHAPE_SMOOTH},
        {PAINT_MODE_SHARPEN, 0.2F, BRUSH_SHAPE_SMOOTH},
        {42, 1.0F, BRUSH_SHAPE_SOLID},
        {-7, 1.0F, BRUSH_SHAPE_SOLID},
    };
    for (const ModeDefaults& c : cases) {
        PaintModeSettings settings;
        // Non-default values are set first, so the checks below can show that the builder resets
        // them rather than leaving them untouched.
        settings.mirror = true;
        settings.influencesLimit = 3;
        buildDefaultSettings(settings, c.mode);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(settings.mode, c.mode);
        EXPECT_EQ(settings.intensity, c.intensity);
        EXPECT_EQ(settings.brushShape, c.shape);
        EXPECT_EQ(settings.opacity, 1.0F);
        EXPECT_EQ(settings.iterations, 1U);
        EXPECT_EQ(settings.brushRadius, 2.0);
        EXPECT_EQ(settings.brushRadiusScreen, 50.0);
        EXPECT_EQ(settings.tabletMode, TABLET_MODE_NONE);
        // The record starts afresh: nothing of what it held before survives.
        EXPECT_FALSE(settings.mirror);
        EXPECT_EQ(settings.influencesLimit, 0U);
        EXPECT_EQ(settings.brushProjectionMode, BRUSH_PROJECTION_SURFACE);
    }
}

} // namespace
