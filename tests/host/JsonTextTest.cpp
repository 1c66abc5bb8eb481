// JSON text written by hand: every string must read back as the same bytes, and numbers that
// JSON cannot hold become null rather than text a parser rejects.

#include "JsonText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct QuotedCase {
    std::string text;
    std::string expected;
};

TEST(JsonTextTest, QuotedEscapesWhatJsonRequires) {
    const QuotedCase cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b", "\"a\\\"b\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"two\nlines\ttab\rcr", "\"two\\nlines\\ttab\\rcr\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1b[0m", "\"\\u001b[0m\""},
        {"\x1f", "\"\\u001f\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"\x7f", "\"\x7f\""},
    };
    for (const QuotedCase& c : cases)
        EXPECT_EQ(host_detail::jsonQuoted(c.text), c.expected) << c.expected;
}

struct NumberCase {
    double value;
    const char* expected;
};

TEST(JsonTextTest, NumbersAreShortestAndNonFiniteIsNull) {
    const NumberCase cases[] = {
        {0.0, "0"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const NumberCase& c : cases) {
        std::string out = "[";
        host_detail::appendJsonNumber(out, c.value);
        EXPECT_EQ(out, std::string("[") + c.expected) << c.expected;
    }
}

} // namespace
