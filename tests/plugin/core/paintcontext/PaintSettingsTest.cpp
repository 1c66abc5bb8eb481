/*
 * Tests the PaintSettings record directly, without the script command. It covers the Signal of
 * numbered callbacks and the per-mode records, which are created with their defaults on first
 * access. It also covers the shared fields copied into every mode and variationForInput, which
 * turns the current mode and the invert and smooth modifiers into the settings one stroke uses.
 * The pressure tests set the stylus pressure through a script command and count, from the
 * pythonLog command's output, how often the stylus intensity script was run.
 */
#include "core/paintcontext/PaintSettings.h"

#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(PaintSettingsSignalTest, IdsStartAtOneAndDisconnectStopsCalls) {
    PaintSettings::Signal signal;
    int first = 0;
    int second = 0;
    // connect numbers callbacks from 1, and notify calls each one still connected.
    const std::uint64_t firstId = signal.connect([&first] { ++first; });
    const std::uint64_t secondId = signal.connect([&second] { ++second; });
    EXPECT_EQ(firstId, 1U);
    EXPECT_EQ(secondId, 2U);
    signal.notify();
    // Once the first id is disconnected, the second notify reaches only the second callback,
    // leaving counts of 1 and 2.
    signal.disconnect(firstId);
    signal.notify();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Ids are never reused, even after a disconnect.
    EXPECT_EQ(signal.connect([] {}), 3U);
    // Disconnecting an id that was never handed out must pass without error.
    signal.disconnect(99);
}

TEST(PaintSettingsSignalTest, ACallbackMayDisconnectItselfAndOthers) {
    PaintSettings::Signal signal;
    std::vector<std::uint64_t> ran;
    std::uint64_t ids[3] = {};
    for (std::uint64_t& id : ids) {
        const std::uint64_t index = static_cast<std::uint64_t>(&id - ids);
        // Each callback records its index, then disconnects all three ids while the notify is
        // still running.
        id = signal.connect([&signal, &ran, &ids, index] {
            ran.push_back(index);
            for (const std::uint64_t other : ids)
                signal.disconnect(other);
        });
    }
    signal.notify();
    // Whichever ran first took every connection away, itself included.
    EXPECT_EQ(ran.size(), 1U);
    // A second notify finds no connections left.
    signal.notify();
    EXPECT_EQ(ran.size(), 1U);
}

TEST(PaintSettingsTest, RecordsStartWithTheirModeDefaults) {
    PaintSettings settings;
    EXPECT_EQ(settings.currentPaintMode, PAINT_MODE_REPLACE);
    EXPECT_TRUE(settings.modeSettings.empty());
    // Both accessors create a record with its mode's defaults on first use, for any mode number;
    // after replace, add and 77 have been asked for, three records exist.
    EXPECT_EQ(settings.currentPaintModeSettings().intensity, 1.0F);
    EXPECT_EQ(settings.getSettingsForMode(PAINT_MODE_ADD).intensity, 0.1F);
    EXPECT_EQ(settings.getSettingsForMode(77).mode, 77);
    EXPECT_EQ(settings.modeSettings.size(), 3U);

    // A stored record keeps what was set in it.
    settings.getSettingsForMode(PAINT_MODE_ADD).intensity = 0.4F;
    EXPECT_EQ(settings.getSettingsForMode(PAINT_MODE_ADD).intensity, 0.4F);
}

TEST(PaintSettingsTest, SharedFieldsAreCopiedIntoEveryMode) {
    PaintSettings settings;
    PaintModeSettings& replace = settings.getSettingsForMode(PAINT_MODE_REPLACE);
    // Set in one mode's record, a shared field does not stick: the shared record wins.
    replace.mirror = true;
    settings.sharedSettings.influencesLimit = 4;
    settings.sharedSettings.brushProjectionMode = BRUSH_PROJECTION_SCREEN;
    settings.sharedSettings.redistributeRemovedWeight = true;
    settings.sharedSettings.sampleJointOnStrokeStart = true;
    settings.sharedSettings.fixedInfluencesPerVertex = true;
    // Mode 9 has no record yet and receives the shared values when it is created.
    for (const std::int32_t mode :
         {std::int32_t(PAINT_MODE_REPLACE), std::int32_t(PAINT_MODE_SMOOTH), 9}) {
        SCOPED_TRACE(mode);
        const PaintModeSettings& record = settings.getSettingsForMode(mode);
        EXPECT_FALSE(record.mirror);
        EXPECT_EQ(record.influencesLimit, 4U);
        EXPECT_EQ(record.brushProjectionMode, BRUSH_PROJECTION_SCREEN);
        EXPECT_TRUE(record.redistributeRemovedWeight);
        EXPECT_TRUE(record.sampleJointOnStrokeStart);
        // Kept per mode.
        EXPECT_FALSE(record.fixedInfluencesPerVertex);
    }
}

// The current mode, the two modifier flags, and the mode the stroke ends up painting with.
struct ModifierCase {
    std::int32_t currentMode;
    bool invert;
    bool smooth;
    std::int32_t effectiveMode;
};

TEST(PaintSettingsTest, ModifiersChooseTheEffectiveMode) {
    // Invert swaps add with scale and smooth with sharpen, and leaves replace and unknown modes
    // such as 12 unchanged. Smooth switches to the smooth mode whatever the current mode is, and
    // with invert also on it becomes sharpen.
    const ModifierCase cases[] = {
        {PAINT_MODE_REPLACE, false, false, PAINT_MODE_REPLACE},
        {PAINT_MODE_REPLACE, true, false, PAINT_MODE_REPLACE},
        {PAINT_MODE_ADD, true, false, PAINT_MODE_SCALE},
        {PAINT_MODE_SCALE, true, false, PAINT_MODE_ADD},
        {PAINT_MODE_SMOOTH, true, false, PAINT_MODE_SHARPEN},
        {PAINT_MODE_SHARPEN, true, false, PAINT_MODE_SMOOTH},
        {PAINT_MODE_ADD, false, true, PAINT_MODE_SMOOTH},
        {PAINT_MODE_REPLACE, true, true, PAINT_MODE_SHARPEN},
        {12, true, false, 12},
    };
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.currentMode << " invert " << c.invert << " smooth " << c.smooth);
        PaintSettings settings;
        settings.currentPaintMode = c.currentMode;
        const PaintModeSettings result = settings.variationForInput(c.invert, c.smooth);
        EXPECT_EQ(result.mode, c.effectiveMode);
    }
}

TEST(PaintSettingsTest, EventSettingsKeepTheCurrentSurfaceRadius) {
    PaintSettings settings;
    settings.currentPaintMode = PAINT_MODE_ADD;
    settings.getSettingsForMode(PAINT_MODE_ADD).brushRadius = 7.0;
    settings.getSettingsForMode(PAINT_MODE_ADD).brushRadiusScreen = 70.0;
    settings.getSettingsForMode(PAINT_MODE_SMOOTH).brushRadius = 3.0;
    settings.getSettingsForMode(PAINT_MODE_SMOOTH).brushRadiusScreen = 30.0;
    settings.getSettingsForMode(PAINT_MODE_SMOOTH).intensity = 0.6F;

    // Smoothing from add takes the smooth record's intensity 0.6 and screen radius 30, but keeps
    // the add mode's surface radius 7 in place of the smooth record's 3.
    const PaintModeSettings result = settings.variationForInput(false, true);
    EXPECT_EQ(result.mode, PAINT_MODE_SMOOTH);
    EXPECT_EQ(result.intensity, 0.6F);
    EXPECT_EQ(result.brushRadius, 7.0);
    EXPECT_EQ(result.brushRadiusScreen, 30.0);
    // The stored records are left as they were.
    EXPECT_EQ(settings.getSettingsForMode(PAINT_MODE_SMOOTH).brushRadius, 3.0);
}

TEST(PaintSettingsTest, InvertedReplaceErases) {
    PaintSettings settings;
    // Replace has no inverse mode, so inverting it paints with intensity 0 while the stored
    // intensity stays 1.
    EXPECT_EQ(settings.variationForInput(true, false).intensity, 0.0F);
    EXPECT_EQ(settings.variationForInput(false, false).intensity, 1.0F);
    EXPECT_EQ(settings.getSettingsForMode(PAINT_MODE_REPLACE).intensity, 1.0F);
}

class PaintSettingsPressureTest : public ::testing::Test {
protected:
    // Pressure is set back to 1 after each test, so later tests paint at full strength.
    void TearDown() override { setPressure("1"); }

    static void setPressure(const char* value) {
        ASSERT_EQ(MGlobal::executeCommand(MString("stylusPressure ") + value), MS::kSuccess);
    }
    // Counts the log lines that ask for the stylus intensity; each one is a run of that script.
    static unsigned int stylusQueries() {
        MStringArray texts;
        EXPECT_EQ(MGlobal::executeCommand("pythonLog -q", texts), MS::kSuccess);
        unsigned int count = 0;
        for (unsigned int i = 0; i < texts.length(); ++i)
            if (texts[i] == "from Vardel2 import pluginCallbacks; "
                            "pluginCallbacks.getStylusIntensity()")
                ++count;
        return count;
    }
};

// A tablet mode and the values the add mode's defaults should become under pressure.
struct TabletCase {
    std::int32_t tabletMode;
    float intensity;
    float opacity;
    double radius;
};

TEST_F(PaintSettingsPressureTest, PressureScalesWhatTheTabletModeNames) {
    setPressure("0.5");
    // At pressure 0.5, each tablet mode halves one value: intensity 0.1 to 0.05, opacity 1 to 0.5,
    // or radius 2 to 1. None, and an unknown mode such as 17, leave all three as they are.
    const TabletCase cases[] = {
        {TABLET_MODE_NONE, 0.1F, 1.0F, 2.0},
        {TABLET_MODE_INTENSITY, 0.05F, 1.0F, 2.0},
        {TABLET_MODE_OPACITY, 0.1F, 0.5F, 2.0},
        {TABLET_MODE_RADIUS, 0.1F, 1.0F, 1.0},
        {17, 0.1F, 1.0F, 2.0},
    };
    for (const TabletCase& c : cases) {
        SCOPED_TRACE(c.tabletMode);
        PaintSettings settings;
        settings.currentPaintMode = PAINT_MODE_ADD;
        settings.currentPaintModeSettings().tabletMode = c.tabletMode;
        // The log is cleared first, so stylusQueries counts only this case's runs.
        ASSERT_EQ(MGlobal::executeCommand("pythonLog -clear"), MS::kSuccess);
        const PaintModeSettings result = settings.variationForInput(false, false);
        EXPECT_FLOAT_EQ(result.intensity, c.intensity);
        EXPECT_FLOAT_EQ(result.opacity, c.opacity);
        EXPECT_DOUBLE_EQ(result.brushRadius, c.radius);
        // The script runs only when its answer is used.
        const bool used =
            c.tabletMode >= TABLET_MODE_INTENSITY && c.tabletMode <= TABLET_MODE_RADIUS;
        EXPECT_EQ(stylusQueries(), used ? 1U : 0U);
    }
}

TEST_F(PaintSettingsPressureTest, TheEffectiveModesTabletModeApplies) {
    setPressure("0.25");
    PaintSettings settings;
    // The tablet mode comes from the effective mode's record. Smoothing at pressure 0.25 turns
    // smooth's default intensity 0.2 into 0.05, while a plain replace stroke ignores smooth's
    // record and keeps 1.
    settings.getSettingsForMode(PAINT_MODE_SMOOTH).tabletMode = TABLET_MODE_INTENSITY;
    EXPECT_FLOAT_EQ(settings.variationForInput(false, true).intensity, 0.05F);
    EXPECT_FLOAT_EQ(settings.variationForInput(false, false).intensity, 1.0F);
}

} // namespace
