#include "core/tools/overlongNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ImportExport::hasOverlongNumber;

TEST(OverlongNumberTest, OnlyNumberRunsOutsideStringsCount) {
    const std::string digits64(64, '1');
    const std::string digits65(65, '1');
    struct Case {
        std::string text;
        bool overlong;
    };
    const Case cases[] = {
        {"[" + digits64 + "]", false},
        {"[" + digits65 + "]", true},
        {"[-1.25e-308, 0." + std::string(70, '0') + "]", true},
        // Runs are cut by separators, whatever their total.
        {"[" + digits64 + "," + digits64 + "]", false},
        // Digits inside strings are names, not numbers; an escaped quote does not end a string.
        {"{\"" + digits65 + "\": 1}", false},
        {"[\"a\\\"" + digits65 + "\"]", false},
        {"[\"a\\\\\"," + digits65 + "]", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasOverlongNumber(c.text.data(), c.text.size()), c.overlong) << c.text;
}

TEST(OverlongNumberTest, TheScanStopsAtTheLengthAndAtANul) {
    const std::string text = "[" + std::string(100, '2') + "]";
    EXPECT_FALSE(hasOverlongNumber(text.data(), 40));
    std::string withNul = "[1]" + std::string(1, '\0') + std::string(100, '3');
    EXPECT_FALSE(hasOverlongNumber(withNul.data(), withNul.size()));
}

} // namespace
