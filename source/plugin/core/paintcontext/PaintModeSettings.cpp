/*
 * Builds a mode's default brush record; every mode starts from the common defaults, and only
 * intensity and brush shape change per mode.
 */
#include "core/paintcontext/PaintModeSettings.h"

void buildDefaultSettings(PaintModeSettings& settings, std::int32_t mode) {
    // Starting from a fresh record sets every field not listed below, such as mirror and the
    // influence limit, to the struct's defaults.
    settings = PaintModeSettings();
    settings.mode = mode;
    settings.brushRadius = 2.0;
    settings.brushRadiusScreen = 50.0;
    settings.intensity = 1.0F;
    settings.opacity = 1.0F;
    settings.tabletMode = TABLET_MODE_NONE;
    settings.brushShape = BRUSH_SHAPE_SOLID;
    settings.iterations = 1;
    switch (mode) {
    case PAINT_MODE_ADD:
        settings.intensity = 0.1F;
        break;
    case PAINT_MODE_SCALE:
        settings.intensity = 0.95F;
        break;
    case PAINT_MODE_SMOOTH:
        settings.intensity = 0.2F;
        settings.brushShape = BRUSH_SHAPE_SMOOTH;
        settings.fixedInfluencesPerVertex = false;
        break;
    case PAINT_MODE_SHARPEN:
        settings.intensity = 0.2F;
        settings.brushShape = BRUSH_SHAPE_SMOOTH;
        break;
    // Replace and any unknown mode value keep intensity 1.0 and the solid shape.
    default:
        break;
    }
}
