/*
 * Checks the paint tool's on-screen help by drawing it into a recorded view of a chosen height and
 * comparing the drawn texts and their positions with expected lists. The fixture's draw sets the
 * shared view height, runs updateScreen through a draw recorder, checks that each recorded item is
 * left-aligned 2D text without a background, and turns it into a PlacedText. TearDown puts the
 * shared view settings back, so a height set by one test does not reach the next.
 */
#include "core/paintcontext/OnScreenHelpContext.h"

#include "viewport/DrawRecording.h"
#include "viewport/EventAccess.h"
#include "viewport/ViewCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host_viewport::Drawable;

// One drawn text with its window position and the line group it was drawn in; equality compares
// the doubles exactly, which works because every expected position here is a whole number.
struct PlacedText {
    std::string text;
    double x;
    double y;
    int group;

    bool operator==(const PlacedText& o) const {
        return text == o.text && x == o.x && y == o.y && group == o.group;
    }
};

// Lets gtest print a mismatching PlacedText readably in a failed EXPECT_EQ.
std::ostream& operator<<(std::ostream& out, const PlacedText& t) {
    return out << "\"" << t.text << "\" at (" << t.x << ", " << t.y << ") group " << t.group;
}

// The help drawn into a view of that height, as texts with their places.
class HelpDrawing : public ::testing::Test {
protected:
    void TearDown() override { host_viewport::viewSettings() = saved; }

    std::vector<PlacedText> draw(OnScreenHelpContext& help, int height) {
        host_viewport::viewSettings().height = height;
        std::vector<Drawable> drawn;
        host_viewport::DrawRecorder recorder("help", &drawn);
        MHWRender::MUIDrawManager drawManager = host_viewport::DrawManagerAccess::make(recorder);
        const MHWRender::MFrameContext frame = host_viewport::FrameContextAccess::make();
        help.updateScreen(drawManager, frame);
        std::vector<PlacedText> texts;
        for (const Drawable& d : drawn) {
            EXPECT_EQ(d.kind, Drawable::Kind::kText2d);
            EXPECT_EQ(d.alignment, MHWRender::MUIDrawManager::kLeft);
            EXPECT_FALSE(d.hasBackground);
            texts.push_back({d.text, d.a[0], d.a[1], d.group});
        }
        return texts;
    }

    // Copied when the fixture is built, before any draw changes the height, so TearDown restores
    // the original settings.
    host_viewport::ViewSettings saved = host_viewport::viewSettings();
};

TEST_F(HelpDrawing, HiddenHelpShowsOnlyTheHintBelowTheMiddle) {
    OnScreenHelpContext help;
    // For height 600 the middle is 300 and textTop is 300 - 10 = 290; the hint sits one 20-pixel
    // line below, at 270, with the key at x 10 and its description at x 50.
    EXPECT_EQ(draw(help, 600),
              (std::vector<PlacedText>{{"h", 10, 270, 0}, {"toggle help", 50, 270, 0}}));
    EXPECT_EQ(help.textTop, 290);
    EXPECT_EQ(help.height, 600);
    EXPECT_EQ(help.width, host_viewport::viewSettings().width);
}

TEST_F(HelpDrawing, ShownHelpListsEveryHotkeyOneLineLowerEach) {
    OnScreenHelpContext help;
    help.toggleOnOff();
    // An odd height: the text top is rounded down.
    const std::vector<PlacedText> texts = draw(help, 481);
    // Integer division: 481 / 2 = 240, so top = 230.
    const int top = 481 / 2 - 10;
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Shortcuts:", ""},        {"b", "brush size"},
        {"i", "brush intensity"},  {"Shift", "smooth"},
        {"Ctrl", "invert brush"},  {"Ctrl+f", "flood"},
        {"s", "select influence"}, {"f", "focus viewport to influence"},
        {"h", "toggle help"},
    };
    std::vector<PlacedText> expected;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        const double y = top + (2 - line) * 20;
        expected.push_back({lines[line].first, 10, y, line});
        expected.push_back({lines[line].second, 50, y, line});
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(texts.front().y, 481 / 2 + 30);
    EXPECT_EQ(texts.back().y, 481 / 2 - 130);
}

TEST_F(HelpDrawing, ThePlacesFollowTheViewAtEveryDraw) {
    OnScreenHelpContext help;
    draw(help, 600);
    // The second draw recomputes from the new height: 200 / 2 - 10 - 20 = 70, not the 270 of the
    // first draw.
    EXPECT_EQ(draw(help, 200).front().y, 200 / 2 - 10 - 20);
}

} // namespace
