/*
 * Runs the paint settings script command through Maya's command engine and checks what it does to
 * the global PaintSettings record and to the signal that announces changes. Each test starts from
 * a fresh global record with one listener counting notifications, runs the command with flags,
 * then reads fields directly or queries them back as text. Queries create a mode's record with its
 * defaults but never notify. Edits notify only when a value really changes, apart from the
 * iteration flag, which notifies every time. A refused command leaves the record as it was.
 */
#include "core/paintcontext/paintSettingsCommand.h"
#include "core/paintcontext/PaintSettings.h"

#include "plugin/core/fakePaintTool.h"
#include "plugin/core/pluginFixture.h"

#include <maya/MGlobal.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class PaintSettingsCommandTest : public layers_test::PluginLoadedTest {
protected:
    void SetUp() override {
        PluginLoadedTest::SetUp();
        // The record is reset before the listener is connected, so each test starts with no stored
        // mode records and a counter at zero.
        PaintSettings::global = PaintSettings();
        PaintSettings::global.signal.connect([this] { ++notified; });
    }
    void TearDown() override {
        // Resetting again afterwards keeps one test's edits from reaching the next.
        PaintSettings::global = PaintSettings();
        PluginLoadedTest::TearDown();
    }

    static MStatus run(const std::string& flags) {
        // The status tells whether the command accepted every flag and value.
        return MGlobal::executeCommand(MString(("vrdl2PaintSettingsCmd " + flags).c_str()));
    }
    // The query's result as the script sees it.
    static std::string query(const std::string& flags) {
        MStatus status;
        // The query is neither echoed nor put on the undo queue, and its text result is returned
        // for comparison.
        const MString result = MGlobal::executeCommandStringResult(
            MString(("vrdl2PaintSettingsCmd -q " + flags).c_str()), false, false, &status);
        EXPECT_EQ(status, MS::kSuccess) << flags;
        return result.asChar();
    }

    static PaintSettings& settings() { return PaintSettings::global; }

    // Notifications received since SetUp.
    int notified = 0;
};

TEST_F(PaintSettingsCommandTest, AQueryCreatesTheRecordWithItsDefaults) {
    // -bri alone reads the current mode, replace, whose default intensity is 1. With -pm 2 the
    // query reads the add mode's record instead, whose default is 0.1, and creating that record
    // leaves two records stored.
    EXPECT_EQ(query("-bri"), "1");
    EXPECT_EQ(query("-pm 2 -bri"), "0.1");
    EXPECT_EQ(settings().modeSettings.size(), 2U);
    // Mode 4's record is created on this query with its default shape, which answers 1; -cpm still
    // answers 1 because a query's -pm does not change the current mode.
    EXPECT_EQ(query("-pm 4 -brs"), "1");
    EXPECT_EQ(query("-cpm"), "1");
    EXPECT_EQ(notified, 0);
}

TEST_F(PaintSettingsCommandTest, EveryFlagReachesItsField) {
    // -cpm 3 takes effect before the per-mode flags of the same command, since all of them land in
    // the scale mode's record.
    ASSERT_EQ(run("-cpm 3 -rrw true -bpm 0 -brr 4.5 -bri 0.25 -brs 2 -brt 5 -inl 3 -fiv true "
                  "-tbm 2 -wdm 2 -led true -inm true -sjs true -ssv true"),
              MS::kSuccess);
    EXPECT_EQ(notified, 2) << "once for -brushIterations, once for the changes";
    const PaintModeSettings& scale = settings().getSettingsForMode(PAINT_MODE_SCALE);
    EXPECT_EQ(settings().currentPaintMode, PAINT_MODE_SCALE);
    EXPECT_EQ(scale.brushRadius, 4.5);
    // With -bpm 0, -brr sets the surface radius, so the screen radius keeps its default 50.
    EXPECT_EQ(scale.brushRadiusScreen, 50.0);
    EXPECT_EQ(scale.intensity, 0.25F);
    EXPECT_EQ(scale.brushShape, 2);
    EXPECT_EQ(scale.iterations, 5U);
    EXPECT_TRUE(scale.fixedInfluencesPerVertex);
    EXPECT_EQ(scale.tabletMode, 2);
    EXPECT_TRUE(scale.redistributeRemovedWeight);
    EXPECT_EQ(scale.influencesLimit, 3U);
    EXPECT_TRUE(scale.mirror);
    EXPECT_TRUE(scale.sampleJointOnStrokeStart);
    // Display settings live outside the per-mode records.
    EXPECT_EQ(settings().displaySettings.weightsDisplayMode, 2);
    EXPECT_TRUE(settings().displaySettings.layerEffectsDisplay);
    EXPECT_TRUE(settings().displaySettings.showSelectedVertsOnly);
    // The per-mode values went to the current mode only.
    EXPECT_EQ(settings().getSettingsForMode(PAINT_MODE_REPLACE).intensity, 1.0F);

    struct Case {
        const char* flags;
        const char* result;
    };
    // Booleans answer 1, and numbers print without trailing zeros, as 4.5 and 0.25.
    const Case cases[] = {
        {"-cpm", "3"},
        {"-rrw", "1"},
        {"-bpm", "0"},
        {"-brr", "4.5"},
        {"-bri", "0.25"},
        {"-brs", "2"},
        {"-brt", "5"},
        {"-inl", "3"},
        {"-fiv", "1"},
        {"-tbm", "2"},
        {"-wdm", "2"},
        {"-led", "1"},
        {"-inm", "1"},
        {"-sjs", "1"},
        {"-ssv", "1"},
        // Several queries: the last in handling order answers.
        {"-ssv -brs", "1"},
        {"-brs -bri", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(query(c.flags), c.result) << c.flags;
}

TEST_F(PaintSettingsCommandTest, TheRadiusFollowsTheProjectionModeOfTheSameCommand) {
    // -bpm 1 is applied before -brr in the same command, so the 30 goes to the screen radius and
    // the surface radius keeps its default 2. A -brr query answers with the radius of the
    // projection mode in force.
    ASSERT_EQ(run("-bpm 1 -brr 30"), MS::kSuccess);
    const PaintModeSettings& replace = settings().getSettingsForMode(PAINT_MODE_REPLACE);
    EXPECT_EQ(replace.brushRadiusScreen, 30.0);
    EXPECT_EQ(replace.brushRadius, 2.0);
    EXPECT_EQ(query("-brr"), "30");
    ASSERT_EQ(run("-bpm 0"), MS::kSuccess);
    EXPECT_EQ(query("-brr"), "2");
}

// Each iteration walks the whole stamp again: a count from a script is kept to 100.
TEST_F(PaintSettingsCommandTest, IterationsAreFromOneToAHundredAndAlwaysNotify) {
    // 0 and -3 are raised to 1 and 2000000000 is lowered to 100. Setting 7 twice still notifies
    // the second time, unlike the other flags.
    const struct {
        const char* value;
        unsigned int stored;
    } cases[] = {{"0", 1}, {"-3", 1}, {"7", 7}, {"7", 7}, {"100", 100}, {"2000000000", 100}};
    int expectedNotifications = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("-brt ") + c.value), MS::kSuccess);
        EXPECT_EQ(settings().currentPaintModeSettings().iterations, c.stored) << c.value;
        EXPECT_EQ(notified, ++expectedNotifications) << c.value;
    }
}

TEST_F(PaintSettingsCommandTest, SharedFlagsReachEveryMode) {
    // -inm is a shared flag: although -pm 2 names the add mode, mirror lands in every record,
    // including mode 12, which the command never named.
    ASSERT_EQ(run("-pm 2 -inm true"), MS::kSuccess);
    for (const int mode : {1, 2, 3, 4, 5, 12})
        EXPECT_TRUE(settings().getSettingsForMode(mode).mirror) << mode;
    EXPECT_EQ(query("-pm 5 -inm"), "1");
}

TEST_F(PaintSettingsCommandTest, OnlyRealChangesNotify) {
    // These values equal the defaults (intensity 1, mirror off, display mode 0), so nothing
    // notifies; changing all three in one command then notifies only once.
    ASSERT_EQ(run("-bri 1 -inm false -wdm 0"), MS::kSuccess);
    EXPECT_EQ(notified, 0);
    ASSERT_EQ(run("-bri 0.5 -inm true -wdm 1"), MS::kSuccess);
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(run("-pm 2 -bri 0.1"), MS::kSuccess);
    EXPECT_EQ(notified, 1) << "0.1 is stored as the float add mode starts with";
}

TEST_F(PaintSettingsCommandTest, RefusedCommandsChangeNothing) {
    // Each command is refused as a whole: a bad flag or value anywhere, even after a valid -bri
    // 0.5, keeps the earlier flags from being applied.
    const char* refused[] = {
        "-bogus 1",
        "-e -bri 0.5",
        "-bri",
        "-bri 0.5 -brs fast",
        "-bri 0.5 -inl -1",
        "-bri 0.5 -brr -0.5",
        // Intensity is kept in single precision: beyond its range it would be infinite.
        "-bri 1e39",
        "-bri -1e300",
        "-q -pm -bri",
        // No paint tool runs: there is no display node to show or hide.
        "-bri 0.5 -dnv true",
        "-q -dnv",
    };
    for (const char* flags : refused) {
        EXPECT_NE(run(flags), MS::kSuccess) << flags;
        // Intensity stays at its default 1, showing that nothing was applied before the refusal.
        EXPECT_EQ(settings().currentPaintModeSettings().intensity, 1.0F) << flags;
    }
    EXPECT_EQ(notified, 0);
}

TEST_F(PaintSettingsCommandTest, DisplayNodeVisibilityGoesToTheActiveTool) {
    // While the fake tool exists, -dnv reaches its display node.
    layers_test::FakePaintTool tool;
    // The node starts visible; its visibility is held by the tool, not the record, so changing it
    // does not notify.
    EXPECT_EQ(query("-dnv"), "1");
    ASSERT_EQ(run("-dnv false"), MS::kSuccess);
    EXPECT_FALSE(tool.displayNodeVisible);
    EXPECT_EQ(query("-dnv"), "0");
    EXPECT_EQ(notified, 0);
}

} // namespace
