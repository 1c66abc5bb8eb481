// Number reading of host strings: the is* checks accept only a whole number that fits, the
// as* readers take a leading number and saturate, and nothing misbehaves on garbage.

#include <maya/MString.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

namespace {

// One row per input: the expected answer of isInt, what asInt reads, then the same pair for the
// unsigned reader. The readers saturate. "2147483648" is INT_MAX plus one, so isInt is false and
// asInt reads INT_MAX, but the value still fits unsigned. Every negative input reads 0 as
// unsigned, "-0" included.
struct IntegerCase {
    std::string text;
    bool isInt;
    int asInt;
    bool isUnsigned;
    unsigned int asUnsigned;
};

// Surrounding whitespace is accepted ("\t-3\r\n" reads -3). Leading zeros stay decimal, so "007"
// is 7. Trailing junk fails the check while the reader keeps the leading digits: "12abc" reads 12,
// and "0x10" reads 0 because reading stops at the x. A sign with no digit right after it reads 0.
// The two-byte "5\0" row expects isInt false, so the MString must keep the NUL and treat it as
// trailing junk.
TEST(MStringNumberTest, IntegerTable) {
    const IntegerCase cases[] = {
        {"0", true, 0, true, 0},
        {"42", true, 42, true, 42},
        {"-42", true, -42, false, 0},
        {"+42", true, 42, true, 42},
        {"-0", true, 0, false, 0},
        {"007", true, 7, true, 7},
        {"  7  ", true, 7, true, 7},
        {"\t-3\r\n", true, -3, false, 0},
        {"2147483647", true, INT_MAX, true, 2147483647u},
        {"2147483648", false, INT_MAX, true, 2147483648u},
        {"-2147483648", true, INT_MIN, false, 0},
        {"-2147483649", false, INT_MIN, false, 0},
        {"4294967295", false, INT_MAX, true, UINT_MAX},
        {"4294967296", false, INT_MAX, false, UINT_MAX},
        {std::string(300, '9'), false, INT_MAX, false, UINT_MAX},
        {"-" + std::string(300, '9'), false, INT_MIN, false, 0},
        {"12abc", false, 12, false, 12},
        {"1 2", false, 1, false, 1},
        {"1.5", false, 1, false, 1},
        {"1e3", false, 1, false, 1},
        {"0x10", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"   ", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"+", false, 0, false, 0},
        {"+-5", false, 0, false, 0},
        {"--5", false, 0, false, 0},
        {"- 5", false, 0, false, 0},
        {"abc", false, 0, false, 0},
        {"\xff\xfe", false, 0, false, 0},
        {std::string("5\0", 2), false, 5, false, 5},
    };
    // SCOPED_TRACE tags every failure in this iteration with its input, because the table rows
    // share one set of EXPECT lines.
    for (const IntegerCase& c : cases) {
        const MString text(c.text);
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(text.isInt(), c.isInt);
        EXPECT_EQ(text.asInt(), c.asInt);
        EXPECT_EQ(text.isUnsigned(), c.isUnsigned);
        EXPECT_EQ(text.asUnsigned(), c.asUnsigned);
    }
}

// The same shape as IntegerCase, for the double and float checks and readers.
struct DecimalCase {
    std::string text;
    bool isDouble;
    double asDouble;
    bool isFloat;
    float asFloat;
};

TEST(MStringNumberTest, DecimalTable) {
    const DecimalCase cases[] = {
        {"0", true, 0.0, true, 0.0F},
        {"1.5", true, 1.5, true, 1.5F},
        {"-2.25", true, -2.25, true, -2.25F},
        {"+.5", true, 0.5, true, 0.5F},
        {"5.", true, 5.0, true, 5.0F},
        {"1e3", true, 1000.0, true, 1000.0F},
        {"1E-2", true, 0.01, true, 0.01F},
        {"2.5e+1", true, 25.0, true, 25.0F},
        {" \t3.25\n ", true, 3.25, true, 3.25F},
        {"42", true, 42.0, true, 42.0F},
        {"1e", false, 1.0, false, 1.0F},
        {"1e+", false, 1.0, false, 1.0F},
        {"1.5.2", false, 1.5, false, 1.5F},
        {"1,5", false, 1.0, false, 1.0F},
        {"3.5abc", false, 3.5, false, 3.5F},
        {".", false, 0.0, false, 0.0F},
        {"-.", false, 0.0, false, 0.0F},
        {"", false, 0.0, false, 0.0F},
        {"abc", false, 0.0, false, 0.0F},
        {"inf", false, 0.0, false, 0.0F},
        {"-inf", false, 0.0, false, 0.0F},
        {"infinity", false, 0.0, false, 0.0F},
        {"nan", false, 0.0, false, 0.0F},
        {"0x1p3", false, 0.0, false, 0.0F},
        {"+-1", false, 0.0, false, 0.0F},
        // Too large for a float, fine for a double.
        {"1e39", true, 1e39, false, FLT_MAX},
        {"-1e39", true, -1e39, false, -FLT_MAX},
        // Too large for anything: rejected, read as the largest value.
        {"1e400", false, DBL_MAX, false, FLT_MAX},
        {"-1e400", false, -DBL_MAX, false, -FLT_MAX},
        {"0.00001e315", false, DBL_MAX, false, FLT_MAX},
        {"1" + std::string(400, '0'), false, DBL_MAX, false, FLT_MAX},
        {"1e99999999999999999999999", false, DBL_MAX, false, FLT_MAX},
        // Too small to represent: a number all the same, read as zero.
        {"1e-400", true, 0.0, true, 0.0F},
        {"12345e-330", true, 0.0, true, 0.0F},
        {"0." + std::string(400, '0') + "1", true, 0.0, true, 0.0F},
        {"1e-99999999999999999999999", true, 0.0, true, 0.0F},
        // In range although the digits alone or the exponent alone are not.
        {"0.00001e310", true, 1e305, false, FLT_MAX},
    };
    for (const DecimalCase& c : cases) {
        const MString text(c.text);
        // The trace keeps only the first 40 characters so the 400-digit rows stay readable.
        SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\"");
        EXPECT_EQ(text.isDouble(), c.isDouble);
        EXPECT_EQ(text.asDouble(), c.asDouble);
        EXPECT_EQ(text.isFloat(), c.isFloat);
        EXPECT_EQ(text.asFloat(), c.asFloat);
    }
}

// Text written by set(double) must read back to the identical double, including the extremes
// DBL_MAX and -DBL_MIN.
TEST(MStringNumberTest, NumbersWrittenByTheStringReadBackExactly) {
    const double values[] = {0.1, -123.456, 1e-300, 6.02214076e23, DBL_MAX, -DBL_MIN};
    for (double value : values) {
        const MString text = MString().set(value);
        EXPECT_TRUE(text.isDouble()) << text;
        EXPECT_EQ(text.asDouble(), value) << text;
    }
    // INT_MIN is the one int whose magnitude, 2147483648, does not fit in an int, so it probes the
    // negative edge of the reader.
    const MString integer = MString() + INT_MIN;
    EXPECT_TRUE(integer.isInt());
    EXPECT_EQ(integer.asInt(), INT_MIN);
}

} // namespace
