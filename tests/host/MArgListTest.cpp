// Command argument lists: conversions between the kinds of values, failures through the
// status instead of crashes, array arguments advancing the index, and flag lookup.

#include <maya/MArgList.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One argument of each kind, at fixed positions.
class MArgListTest : public ::testing::Test {
protected:
    // Each enumerator equals the index at which SetUp adds that argument. kCount is the argument
    // count and also the first index past the end.
    enum Position {
        kTrue,
        kInt,
        kIntegralDouble,
        kFraction,
        kIntText,
        kDoubleText,
        kOnWord,
        kName,
        kFlag,
        kHuge,
        kIntList,
        kDoubleList,
        kStringList,
        kCount,
    };

    void SetUp() override {
        // The order of these calls must match the enum. Numeric text goes in through addString, so
        // "12" is stored as a string rather than a number.
        args.addArg(true)
            .addArg(-7)
            .addArg(3.0)
            .addArg(0.25)
            .addString("12")
            .addString("2.5")
            .addString("on")
            .addString("pPlane1")
            .addFlag("-q")
            .addArg(1e12);
        // Each list becomes a single argument and takes a single index.
        MIntArray ints;
        ints.append(1);
        ints.append(-2);
        args.addArg(ints);
        MDoubleArray doubles;
        doubles.append(1.0);
        doubles.append(0.5);
        args.addArg(doubles);
        MStringArray strings;
        strings.append("a");
        strings.append("3");
        args.addArg(strings);
        // If the count is off, the assertion in SetUp stops the test before any table row reads a
        // wrong position.
        ASSERT_EQ(args.length(), static_cast<unsigned int>(kCount));
    }

    MArgList args;
};

// One row per position gives the expected success and value for each conversion. A failed
// conversion must return false, 0 or 0.0.
struct ScalarCase {
    int position;
    bool boolOk;
    bool boolValue;
    bool intOk;
    int intValue;
    bool doubleOk;
    double doubleValue;
    const char* text; // nullptr: asString fails
};

TEST_F(MArgListTest, ScalarConversionTable) {
    // Reading the rows: 3.0 converts to int, but 0.25 and 1e12 do not. Numeric text parses, and
    // "on" reads as bool true. A name or a flag fails every numeric conversion yet still reads as
    // text. Lists fail every scalar conversion, including asString.
    const ScalarCase cases[] = {
        {kTrue, true, true, true, 1, true, 1.0, "1"},
        {kInt, true, true, true, -7, true, -7.0, "-7"},
        {kIntegralDouble, true, true, true, 3, true, 3.0, "3"},
        {kFraction, true, true, false, 0, true, 0.25, "0.25"},
        {kIntText, true, true, true, 12, true, 12.0, "12"},
        {kDoubleText, true, true, false, 0, true, 2.5, "2.5"},
        {kOnWord, true, true, false, 0, false, 0.0, "on"},
        {kName, false, false, false, 0, false, 0.0, "pPlane1"},
        {kFlag, false, false, false, 0, false, 0.0, "-q"},
        {kHuge, true, true, false, 0, true, 1e12, "1e+12"},
        {kIntList, false, false, false, 0, false, 0.0, nullptr},
        {kDoubleList, false, false, false, 0, false, 0.0, nullptr},
        {kStringList, false, false, false, 0, false, 0.0, nullptr},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE("argument " + std::to_string(c.position));
        const unsigned int index = static_cast<unsigned int>(c.position);
        // One status is reused, and each call overwrites it, so every check tests the call just
        // before it.
        MStatus status;
        const bool b = args.asBool(index, &status);
        EXPECT_EQ(status == MS::kSuccess, c.boolOk);
        EXPECT_EQ(b, c.boolValue);
        const int i = args.asInt(index, &status);
        EXPECT_EQ(status == MS::kSuccess, c.intOk);
        EXPECT_EQ(i, c.intValue);
        const double d = args.asDouble(index, &status);
        EXPECT_EQ(status == MS::kSuccess, c.doubleOk);
        EXPECT_EQ(d, c.doubleValue);
        const MString s = args.asString(index, &status);
        EXPECT_EQ(status == MS::kSuccess, c.text != nullptr);
        // A failed asString returns an empty string.
        EXPECT_EQ(s, MString(c.text != nullptr ? c.text : ""));
    }
}

TEST_F(MArgListTest, FailuresSayWhichArgumentAndWhy) {
    MStatus status;
    // Error texts count arguments from zero, so kName is reported as argument 7.
    args.asInt(kName, &status);
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_EQ(status.errorString(), MString("argument 7 is not an integer: 'pPlane1'"));

    // kCount is 13, one past the last index. The message reports both the index and the count.
    args.asDouble(kCount, &status);
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_EQ(status.errorString(),
              MString("argument 13 is missing: the command has 13 arguments"));

    // A later success clears an earlier failure.
    EXPECT_EQ(args.asInt(kInt, &status), -7);
    EXPECT_EQ(status, MS::kSuccess);
}

TEST_F(MArgListTest, OutOfRangeIndicesFailWithoutStatusToo) {
    // Tests an index just past the end, one far past it, and the largest unsigned value. The
    // overloads without a status must still return zero values.
    for (const unsigned int index : {static_cast<unsigned int>(kCount), 1000u, UINT_MAX}) {
        EXPECT_FALSE(args.asBool(index));
        EXPECT_EQ(args.asInt(index), 0);
        EXPECT_EQ(args.asDouble(index), 0.0);
        EXPECT_EQ(args.asString(index), MString());
        EXPECT_FALSE(args.isFlag(index));
        // The array and vector readers take the index by reference. On failure the index must stay
        // as it was given.
        unsigned int i = index;
        MStatus status;
        EXPECT_EQ(args.asStringArray(i, &status).length(), 0u);
        EXPECT_FALSE(status);
        EXPECT_EQ(i, index);
        args.asVector(i, 3, &status);
        EXPECT_FALSE(status);
        EXPECT_EQ(i, index);
    }
}

// Expected success and contents for reading one argument as each list kind.
struct ArrayCase {
    int position;
    bool intOk;
    std::vector<int> ints;
    bool doubleOk;
    std::vector<double> doubles;
    bool stringOk;
    std::vector<std::string> strings;
};

template <typename Array, typename T>
std::vector<T> toVector(const Array& array) {
    return std::vector<T>(array.begin(), array.end());
}

std::vector<std::string> toStrings(const MStringArray& array) {
    std::vector<std::string> out;
    for (const MString& s : array)
        out.push_back(s.str());
    return out;
}

// Conversions between list kinds succeed element by element and advance the index past the
// list; a failing one leaves the index where it was.
TEST_F(MArgListTest, ArrayConversionTable) {
    // The int list converts to every kind. The double list cannot give ints because of 0.5, and
    // the string list cannot give numbers because of "a". A name or a single scalar is not a list,
    // so every read fails.
    const ArrayCase cases[] = {
        {kIntList, true, {1, -2}, true, {1.0, -2.0}, true, {"1", "-2"}},
        {kDoubleList, false, {}, true, {1.0, 0.5}, true, {"1", "0.5"}},
        {kStringList, false, {}, false, {}, true, {"a", "3"}},
        {kName, false, {}, false, {}, false, {}},
        {kInt, false, {}, false, {}, false, {}},
    };
    for (const ArrayCase& c : cases) {
        SCOPED_TRACE("argument " + std::to_string(c.position));
        const unsigned int start = static_cast<unsigned int>(c.position);
        MStatus status;
        unsigned int index = start;
        const MIntArray ints = args.asIntArray(index, &status);
        EXPECT_EQ(status == MS::kSuccess, c.intOk);
        EXPECT_EQ((toVector<MIntArray, int>(ints)), c.ints);
        // Success advances the index by exactly one, because a whole list is a single argument.
        EXPECT_EQ(index, c.intOk ? start + 1 : start);

        index = start;
        const MDoubleArray doubles = args.asDoubleArray(index, &status);
        EXPECT_EQ(status == MS::kSuccess, c.doubleOk);
        EXPECT_EQ((toVector<MDoubleArray, double>(doubles)), c.doubles);
        EXPECT_EQ(index, c.doubleOk ? start + 1 : start);

        index = start;
        const MStringArray strings = args.asStringArray(index, &status);
        EXPECT_EQ(status == MS::kSuccess, c.stringOk);
        EXPECT_EQ(toStrings(strings), c.strings);
        EXPECT_EQ(index, c.stringOk ? start + 1 : start);
    }
}

TEST(MArgListArrays, StringListOfNumbersReadsAsNumbers) {
    MStringArray numbers;
    numbers.append("4");
    // "-1e1" is integral in exponent form and reads as the int -10.
    numbers.append("-1e1");
    MArgList args;
    args.addArg(numbers);
    unsigned int index = 0;
    MStatus status;
    const MIntArray ints = args.asIntArray(index, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ((std::vector<int>(ints.begin(), ints.end())), (std::vector<int>{4, -10}));
    EXPECT_EQ(index, 1u);
}

TEST(MArgListArrays, EmptyListIsAValidArgument) {
    MArgList args;
    // An empty list reads successfully as an empty array and still advances the index to 1, where
    // asInt finds 5.
    args.addArg(MStringArray()).addArg(5);
    unsigned int index = 0;
    MStatus status;
    EXPECT_EQ(args.asDoubleArray(index, &status).length(), 0u);
    EXPECT_TRUE(status);
    EXPECT_EQ(args.asInt(index), 5);
}

TEST(MArgListVector, ReadsNumbersInARow) {
    MArgList args;
    // The flag sits at index 0, so reading starts at 1. asVector reads consecutive scalars, and
    // the string "-3" parses as a number.
    args.addFlag("-p").addArg(1).addArg(2.5).addString("-3").addString("x");
    unsigned int index = 1;
    MStatus status;
    const MVector v = args.asVector(index, 3, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(v, MVector(1.0, 2.5, -3.0));
    EXPECT_EQ(index, 4u);

    // Too few numbers left, a non-number, too many elements: fail, index unchanged.
    index = 2;
    // From index 2 the third value would be "x". From index 3 the second value is "x". From index
    // 1 with count 4 the fourth value is "x".
    args.asVector(index, 3, &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(index, 2u);
    index = 3;
    args.asVector(index, 2, &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(index, 3u);
    index = 1;
    args.asVector(index, 4, &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(index, 1u);

    index = 1;
    // A count of 2 fills x and y, leaves z at 0, and advances the index by 2.
    EXPECT_EQ(args.asVector(index, 2, &status), MVector(1.0, 2.5, 0.0));
    EXPECT_EQ(index, 3u);
}

TEST(MArgListFlags, FlagsAreFoundByEitherNameWithOrWithoutDash) {
    MArgList args;
    // addArg with "-query" makes a flag, while addString keeps "-q" as a quoted string. addFlag
    // without a dash still produces the flag "-edit", as flag(2) shows.
    args.addString("-q").addArg(MString("-query")).addFlag("edit").addArg(MString("-1"));
    EXPECT_FALSE(args.isFlag(0)); // added as a string: a quoted "-q" is not a flag
    EXPECT_TRUE(args.isFlag(1));
    EXPECT_TRUE(args.isFlag(2));
    EXPECT_FALSE(args.isFlag(3)); // a negative number, not a flag
    EXPECT_EQ(args.type(3), MArgList::Type::kString);

    // Names match a whole flag with or without the dash. "e" is not an abbreviation of "edit", so
    // "-e" alone finds nothing. An empty name also finds nothing.
    EXPECT_EQ(args.flagIndex("q", "query"), 1u);
    EXPECT_EQ(args.flagIndex("-q", "-query"), 1u);
    EXPECT_EQ(args.flagIndex("e", "edit"), 2u);
    EXPECT_EQ(args.flagIndex("-e"), MArgList::kInvalidArgIndex);
    EXPECT_EQ(args.flagIndex("x", "extra"), MArgList::kInvalidArgIndex);
    EXPECT_EQ(args.flagIndex(""), MArgList::kInvalidArgIndex);

    MStatus status;
    EXPECT_EQ(args.flag(2, &status), MString("-edit"));
    EXPECT_TRUE(status);
    // Argument 0 is a string, not a flag, so flag fails and returns an empty string.
    EXPECT_EQ(args.flag(0, &status), MString());
    EXPECT_FALSE(status);
    // A flag still reads as its text through asString.
    EXPECT_EQ(args.asString(1), MString("-query"));
}

TEST(MArgListGet, GetOverloadsReportThroughTheirStatus) {
    MArgList args;
    args.addArg(2).addString("yes").addString("name");
    int i = -1;
    EXPECT_TRUE(args.get(0, i));
    EXPECT_EQ(i, 2);
    bool b = false;
    EXPECT_TRUE(args.get(1, b));
    EXPECT_TRUE(b);
    double d = -1.0;
    // "name" is not a number, so get fails and sets d to 0.0, overwriting the -1.0.
    EXPECT_FALSE(args.get(2, d));
    EXPECT_EQ(d, 0.0);
    MString s;
    EXPECT_TRUE(args.get(2, s));
    EXPECT_EQ(s, MString("name"));
}

} // namespace
