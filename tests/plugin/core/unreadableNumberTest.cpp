#include "core/tools/unreadableNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ImportExport::hasUnreadableNumber;

TEST(UnreadableNumberTest, LongOrFarOutNumbersOutsideStringsAreFound) {
    const std::string digits64(64, '1');
    const std::string digits65(65, '1');
    struct Case {
        std::string text;
        bool unreadable;
    };
    const Case cases[] = {
        {"[" + digits64 + "]", false},
        {"[" + digits65 + "]", true},
        {"[-1.25e-308, 0.5, 1.7976931348623157e308, 5e-324, true, false, null]", false},
        {"[0." + std::string(70, '0') + "]", true},
        // Exponents: the written one, the last digit's and the first digit's.
        {"[1e329]", false},
        {"[1e331]", true},
        {"[1e-331]", true},
        {"[0.0000000000000333333333306E-325]", true},
        {"[123456789012345678901234567890e310]", true},
        {"[1e-99999999999999999999]", true},
        // Runs are cut by separators, whatever their total.
        {"[" + digits64 + "," + digits64 + "]", false},
        // Digits inside strings are names, not numbers; an escaped quote does not end a string.
        {"{\"" + digits65 + "\": 1}", false},
        {"[\"a\\\"" + digits65 + "\"]", false},
        {"[\"a\\\\\"," + digits65 + "]", true},
        // A number at the very end of the text counts too.
        {"1e400", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasUnreadableNumber(c.text.data(), c.text.size()), c.unreadable) << c.text;
}

TEST(UnreadableNumberTest, TheScanStopsAtTheLengthAndAtANul) {
    const std::string text = "[" + std::string(100, '2') + "]";
    EXPECT_FALSE(hasUnreadableNumber(text.data(), 40));
    const std::string withNul = "[1]" + std::string(1, '\0') + std::string(100, '3');
    EXPECT_FALSE(hasUnreadableNumber(withNul.data(), withNul.size()));
}

} // namespace
