/*
 * Tests the PNG writer, channel quantisation and the viewCapture command. Each result is checked
 * by decoding the written file with decode into a DecodedPng. The RenderPng fixture gives each
 * test a fresh temporary directory, and entries() lists what is left in it. That lets the write
 * tests show that a successful or failed write leaves no temporary file behind. The capture test
 * drives the scene through script commands, then resets the global view settings and the scene so
 * that later tests start clean.
 */
#include "render/FrameImage.h"
#include "render/PngWriter.h"

#include "pngDecoding.h"

#include <png.h>

#include "commands/CommandEngine.h"
#include "viewport/ViewCamera.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace host_render;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class RenderPng : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory name has the test name and the process id in it, so that tests and
        // parallel runs of the binary never share a directory.
        dir_ = fs::temp_directory_path() /
               (std::string("vrdl2_png_") + info->name() + "_" + std::to_string(::getpid()));
        // Leftovers from an earlier crashed run are removed first, so entries() sees only what
        // this test writes.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Returns the sorted file names, so tests can compare against a fixed vector whatever order
    // the directory iterator uses.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// The pixel values vary by column, row and checkerboard parity, so a swapped axis, a flipped row
// order or a channel mix-up would show in the decoded bytes.
TEST_F(RenderPng, WritesRgb8NonInterlacedWithTheTopRowFirst) {
    FrameImage image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, {x / 4.0f, y / 2.0f, (x + y) % 2 ? 1.0f : 0.0f});
    const fs::path path = dir_ / "frame.png";
    std::string error;
    ASSERT_TRUE(writePng(image, path.string(), error)) << error;
    // Only the target file is present, so the write left no temporary file next to it.
    EXPECT_EQ(entries(), std::vector<std::string>{"frame.png"});

    DecodedPng png;
    ASSERT_TRUE(decode(path, png));
    EXPECT_EQ(png.width, 5u);
    EXPECT_EQ(png.height, 3u);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
    ASSERT_EQ(png.rows.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        // Each row holds 15 bytes: 5 pixels times 3 bytes of 8-bit RGB, with no alpha channel.
        ASSERT_EQ(png.rows[row].size(), 15u);
        // FrameImage row y counts up from the bottom, so for height 3 PNG row 0 holds y = 2 and
        // PNG row 2 holds y = 0.
        const int y = 2 - row; // PNG row 0 is the view's top row
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(png.rows[row][x * 3 + c], image.pixel(x, y)[c]) << x << ", " << y;
    }
}

TEST_F(RenderPng, ReplacesAnExistingFile) {
    const fs::path path = dir_ / "frame.png";
    {
        // A non-PNG file is put at the target first, so the successful decode shows that writePng
        // replaced it.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    std::string error;
    ASSERT_TRUE(writePng(FrameImage(2, 2), path.string(), error)) << error;
    DecodedPng png;
    ASSERT_TRUE(decode(path, png));
    // A fresh FrameImage reads back as 64 in its first byte, the background level, so the file
    // holds the new image and not the old text.
    EXPECT_EQ(png.rows[0][0], 64);
    EXPECT_EQ(entries(), std::vector<std::string>{"frame.png"});
}

TEST_F(RenderPng, FailedWritesLeaveNothingBehind) {
    // A missing directory, and a target that is a directory (the rename at the end fails after
    // the temporary file was written).
    fs::create_directory(dir_ / "taken.png");
    // The first path fails before anything is written. The second fails only at the final rename,
    // after the temporary file exists.
    for (const fs::path& path : {dir_ / "missing" / "frame.png", dir_ / "taken.png"}) {
        std::string error;
        EXPECT_FALSE(writePng(FrameImage(4, 4), path.string(), error)) << path;
        // The error text has to name the path that failed.
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        // Nothing but the pre-made directory remains, so the temporary file was removed on
        // failure.
        EXPECT_EQ(entries(), std::vector<std::string>{"taken.png"});
        EXPECT_TRUE(fs::is_empty(dir_ / "taken.png"));
    }
}

TEST(RenderChannels, ChannelsAreRoundedAndClamped) {
    // Each value is clamped to [0, 1] and then multiplied by 255 and rounded. For example, 0.25
    // gives 63.75, which becomes 64. 0.6 gives 153. 0.5 gives 127.5, which rounds up to 128. 0.003
    // gives 0.765, which becomes 1, while 0.001 gives 0.255, which becomes 0. -0.5 and 2.0 clamp
    // to 0 and 255.
    const std::pair<float, int> cases[] = {{0.0f, 0},   {1.0f, 255}, {-0.5f, 0},
                                           {2.0f, 255}, {0.25f, 64}, {0.6f, 153},
                                           {0.5f, 128}, {0.001f, 0}, {0.003f, 1}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(channelByte(value), expected) << value;
    // NaN fails every comparison, so it would slip through a plain clamp. The expectation pins it
    // to 0.
    EXPECT_EQ(channelByte(std::nanf("")), 0);
}

} // namespace

namespace {

// The shell's picture of the view: drawable meshes flat grey over the background, hidden
// ones left out, and refusals that write nothing.
TEST_F(RenderPng, ViewCaptureDrawsTheDrawableMeshesOfTheScene) {
    host_commands::RunOptions quiet;
    // Script output is not displayed while the test runs.
    quiet.display = false;
    const auto run = [&](const std::string& text) {
        return host_commands::runScript(text.c_str(), quiet);
    };
    ASSERT_TRUE(run("file -new -f"));
    ASSERT_TRUE(run("polyCube -w 2 -h 2 -d 2 -n box"));
    // The eye is 10 above the origin looking straight down, and the picture is 40 x 30. The box's
    // top face is therefore 9 away from the eye and is seen face-on around the window centre.
    ASSERT_TRUE(run("viewCamera -eye 0 10 0 -center 0 0 0 -up 0 0 -1 -fov 90 -size 40 30"));
    const fs::path shown = dir_ / "shown.png";
    MString result;
    ASSERT_TRUE(
        MGlobal::executeCommand(("viewCapture -o \"" + shown.string() + "\"").c_str(), result));
    EXPECT_EQ(std::string(result.asChar()), shown.string());
    DecodedPng png;
    ASSERT_TRUE(decode(shown, png));
    ASSERT_EQ(png.width, 40u);
    ASSERT_EQ(png.height, 30u);
    // The box's top face covers window x, y within 20 -/+ 20 * 1/(10 - 1) of the centre.
    const auto pixel = [&](int x, int y) {
        // Turns a window row, which counts up from the bottom, into a PNG row: window y = 0 is PNG
        // row 29.
        const std::vector<std::uint8_t>& row = png.rows[29 - y];
        return std::vector<int>{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    };
    // 153 is round(255 * 0.6), the flat grey used for meshes without colours.
    EXPECT_EQ(pixel(20, 15), (std::vector<int>{153, 153, 153}));
    // The corner lies outside the box's projection and shows the background level, 64.
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{64, 64, 64}));

    // With its visibility off the box is left out of the capture, and the centre pixel falls back
    // to the background.
    ASSERT_TRUE(run("setAttr box.visibility 0"));
    const fs::path hidden = dir_ / "hidden.png";
    ASSERT_TRUE(run("viewCapture -o \"" + hidden.string() + "\""));
    ASSERT_TRUE(decode(hidden, png));
    EXPECT_EQ(pixel(20, 15), (std::vector<int>{64, 64, 64}));

    // These three refusals cover a missing -o flag, an empty path and a path inside a directory
    // that does not exist.
    EXPECT_FALSE(run("viewCapture"));
    EXPECT_FALSE(run("viewCapture -o \"\""));
    EXPECT_FALSE(run("viewCapture -o \"" + (dir_ / "missing" / "x.png").string() + "\""));
    // Only the two successful captures exist, so the refused commands wrote nothing.
    EXPECT_EQ(entries(), (std::vector<std::string>{"hidden.png", "shown.png"}));
    // viewCamera changed the process-wide view settings, so they are reset here to keep later
    // tests independent of this one.
    host_viewport::viewSettings() = host_viewport::ViewSettings();
    // Clears the scene and the undo queue built up by the commands above.
    ASSERT_TRUE(run("file -new -f; flushUndo"));
}

} // namespace
