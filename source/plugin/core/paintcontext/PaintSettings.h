#pragma once

// The brush settings of every paint mode, held once for the whole process. Scripts read and
// write them through the paint settings command; the paint tool, the stroke command and the
// flood tool copy what they need when a stroke begins.

#include "core/paintcontext/LayersDisplay.h"
#include "core/paintcontext/PaintModeSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

class PaintSettings {
public:
    // Change notification: callbacks run on the calling thread, in the map's order.
    class Signal {
    public:
        using Callback = std::function<void()>;
        // The first connection gets id 1.
        std::uint64_t connect(Callback callback);
        void disconnect(std::uint64_t id);
        void notify();

    private:
        std::unordered_map<std::uint64_t, Callback> callbacks;
        std::uint64_t counter = 0;
    };

    // The stored record of that mode (built with its defaults on first access), with the
    // settings all modes share copied in.
    PaintModeSettings& getSettingsForMode(std::int32_t mode);
    PaintModeSettings& currentPaintModeSettings() { return getSettingsForMode(currentPaintMode); }
    // The settings of one mouse event: Shift smooths, Ctrl inverts (add and scale, smooth and
    // sharpen trade places; replace erases), the surface radius stays the current mode's, and
    // tablet pressure applies as the tablet mode asks.
    PaintModeSettings variationForInput(bool invert, bool smooth);

    std::map<std::int32_t, PaintModeSettings> modeSettings;
    std::int32_t currentPaintMode = PAINT_MODE_REPLACE;
    LayersDisplay::Settings displaySettings;
    // Only mirror, redistributeRemovedWeight, influencesLimit, brushProjectionMode and
    // sampleJointOnStrokeStart of this record are used.
    PaintModeSettings sharedSettings;
    Signal signal;

    // The process-wide instance, alive while the plug-in is loaded.
    static PaintSettings global;
};
