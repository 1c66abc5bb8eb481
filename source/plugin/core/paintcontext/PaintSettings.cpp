#include "core/paintcontext/PaintSettings.h"

#include "core/Callbacks.h"

#include <utility>
#include <vector>

PaintSettings PaintSettings::global;

std::uint64_t PaintSettings::Signal::connect(Callback callback) {
    ++counter;
    callbacks[counter] = std::move(callback);
    return counter;
}

void PaintSettings::Signal::disconnect(std::uint64_t id) {
    callbacks.erase(id);
}

void PaintSettings::Signal::notify() {
    // A callback may connect or disconnect others (a tool stopping, say): the ids are taken
    // first, and each callback is looked up again just before it runs.
    std::vector<std::uint64_t> ids;
    ids.reserve(callbacks.size());
    for (const auto& entry : callbacks)
        ids.push_back(entry.first);
    for (const std::uint64_t id : ids) {
        const auto found = callbacks.find(id);
        if (found == callbacks.end() || !found->second)
            continue;
        // A copy: the callback may disconnect itself.
        const Callback callback = found->second;
        callback();
    }
}

PaintModeSettings& PaintSettings::getSettingsForMode(std::int32_t mode) {
    auto found = modeSettings.find(mode);
    if (found == modeSettings.end()) {
        PaintModeSettings defaults;
        buildDefaultSettings(defaults, mode);
        found = modeSettings.emplace(mode, defaults).first;
    }
    // The shared fields live once; every mode's record reports them as they are now.
    PaintModeSettings& settings = found->second;
    settings.mirror = sharedSettings.mirror;
    settings.redistributeRemovedWeight = sharedSettings.redistributeRemovedWeight;
    settings.influencesLimit = sharedSettings.influencesLimit;
    settings.brushProjectionMode = sharedSettings.brushProjectionMode;
    settings.sampleJointOnStrokeStart = sharedSettings.sampleJointOnStrokeStart;
    return settings;
}

namespace {

// Ctrl turns a mode into its opposite; replace has none (it erases instead).
std::int32_t invertedMode(std::int32_t mode) {
    switch (mode) {
    case PAINT_MODE_ADD:
        return PAINT_MODE_SCALE;
    case PAINT_MODE_SCALE:
        return PAINT_MODE_ADD;
    case PAINT_MODE_SMOOTH:
        return PAINT_MODE_SHARPEN;
    case PAINT_MODE_SHARPEN:
        return PAINT_MODE_SMOOTH;
    default:
        return mode;
    }
}

// The pressure is asked only when a tablet mode uses it: the query runs a script.
void applyTabletPressure(PaintModeSettings& settings) {
    switch (settings.tabletMode) {
    case TABLET_MODE_INTENSITY:
        settings.intensity *= Callbacks::getStylusPressure();
        break;
    case TABLET_MODE_OPACITY:
        settings.opacity *= Callbacks::getStylusPressure();
        break;
    case TABLET_MODE_RADIUS:
        settings.brushRadius *= static_cast<double>(Callbacks::getStylusPressure());
        break;
    default:
        break;
    }
}

} // namespace

PaintModeSettings PaintSettings::variationForInput(bool invert, bool smooth) {
    const PaintModeSettings current = currentPaintModeSettings();
    std::int32_t mode = currentPaintMode;
    if (smooth)
        mode = PAINT_MODE_SMOOTH;
    if (invert)
        mode = invertedMode(mode);

    PaintModeSettings result = getSettingsForMode(mode);
    if (invert && mode == PAINT_MODE_REPLACE)
        result.intensity = 0.0F;
    // Holding a modifier keeps the surface brush the size the user sees; the screen radius is
    // the effective mode's own.
    result.brushRadius = current.brushRadius;
    applyTabletPressure(result);
    return result;
}
