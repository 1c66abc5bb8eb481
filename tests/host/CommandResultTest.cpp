// The process-wide command result: every setter replaces it, appending widens a scalar into an
// array (and mixed kinds into doubles or texts), and the readers convert or fail by kind.

#include <maya/MPxCommand.h>

#include "commands/CommandResult.h"
#include "script/output.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

using host_script::formatValue;

// Checks the single command result shared by the whole process. Each case starts from a cleared
// result and runs a setter or appender. It then compares three things: the text that formatValue
// prints, the kind that currentResultType reports, and whether the result is an array. SetUp and
// TearDown clear it because the result outlives any one test, so a leftover value would reach the
// next test. The readers are checked for converting within a kind and for failing through MStatus
// across kinds or on arrays.
class CommandResultTest : public ::testing::Test {
protected:
    void SetUp() override { MPxCommand::clearResult(); }
    void TearDown() override { MPxCommand::clearResult(); }

    // Prints the result the way the script shell does, with array elements joined by single
    // spaces. So the text element "b c" prints the same as two elements would.
    static std::string shown() { return formatValue(host_detail::currentCommandResult()); }
};

// One table row: produce runs against a cleared result, then the printed text, the kind and the
// array flag are compared. Name only labels failures.
struct ResultCase {
    const char* name;
    std::function<void()> produce;
    const char* shown;
    MPxCommand::MResultType type;
    bool isArray;
};

// A bool is stored as kLong 1. An unsigned that fits stays kLong, while UINT_MAX, too big for it,
// becomes kDouble and prints without a decimal point. A float widens to double, and a whole double
// such as 1.0 prints as 1.
TEST_F(CommandResultTest, EveryKindIsShownAsTheShellPrintsIt) {
    MIntArray ints;
    ints.append(1);
    ints.append(-2);
    MDoubleArray doubles;
    doubles.append(0.5);
    doubles.append(1.0);
    MStringArray texts;
    texts.append("a");
    texts.append("b c");
    // The array rows capture ints, doubles and texts by reference, which works because those
    // locals outlive the loop below.
    const ResultCase cases[] = {
        {"bool", [] { MPxCommand::setResult(true); }, "1", MPxCommand::kLong, false},
        {"int", [] { MPxCommand::setResult(-7); }, "-7", MPxCommand::kLong, false},
        {"unsigned", [] { MPxCommand::setResult(7u); }, "7", MPxCommand::kLong, false},
        {"huge unsigned", [] { MPxCommand::setResult(UINT_MAX); }, "4294967295",
         MPxCommand::kDouble, false},
        {"double", [] { MPxCommand::setResult(0.1); }, "0.1", MPxCommand::kDouble, false},
        {"float widens", [] { MPxCommand::setResult(0.5f); }, "0.5", MPxCommand::kDouble, false},
        {"literal", [] { MPxCommand::setResult("layer"); }, "layer", MPxCommand::kString, false},
        {"string", [] { MPxCommand::setResult(MString("{\"id\":1}")); }, "{\"id\":1}",
         MPxCommand::kString, false},
        {"int array", [&] { MPxCommand::setResult(ints); }, "1 -2", MPxCommand::kLong, true},
        {"double array", [&] { MPxCommand::setResult(doubles); }, "0.5 1", MPxCommand::kDouble,
         true},
        {"string array", [&] { MPxCommand::setResult(texts); }, "a b c", MPxCommand::kString, true},
        {"nothing", [] {}, "", MPxCommand::kNoArg, false},
    };
    // Clearing before each row keeps one row's result from being widened by the next. The
    // appending rows and the "nothing" row both need an empty start.
    for (const ResultCase& c : cases) {
        MPxCommand::clearResult();
        c.produce();
        EXPECT_EQ(shown(), c.shown) << c.name;
        EXPECT_EQ(MPxCommand::currentResultType(), c.type) << c.name;
        EXPECT_EQ(MPxCommand::isCurrentResultArray(), c.isArray) << c.name;
    }
}

// Appending onto no result starts an array, and appending onto a scalar makes a two-element array.
// Mixing kinds widens: an int among doubles gives all doubles, and any string among numbers gives
// all texts.
TEST_F(CommandResultTest, AppendingWidensTheResult) {
    const ResultCase cases[] = {
        {"ints from empty",
         [] {
             MPxCommand::appendToResult(3);
             MPxCommand::appendToResult(4);
         },
         "3 4", MPxCommand::kLong, true},
        {"int onto int scalar",
         [] {
             MPxCommand::setResult(1);
             MPxCommand::appendToResult(2);
         },
         "1 2", MPxCommand::kLong, true},
        {"double onto int array",
         [] {
             // 1 then 0.5: the int array turns into a double array, and the 1 still prints as 1.
             MPxCommand::appendToResult(1);
             MPxCommand::appendToResult(0.5);
         },
         "1 0.5", MPxCommand::kDouble, true},
        {"int onto doubles",
         [] {
             MPxCommand::setResult(0.25);
             MPxCommand::appendToResult(2);
         },
         "0.25 2", MPxCommand::kDouble, true},
        {"strings",
         [] {
             MPxCommand::setResult("a");
             MPxCommand::appendToResult(MString("b"));
         },
         "a b", MPxCommand::kString, true},
        {"number onto strings",
         [] {
             // Once the array holds text, later numbers are kept as their printed form, giving "x
             // 1.5 2".
             MPxCommand::appendToResult("x");
             MPxCommand::appendToResult(1.5);
             MPxCommand::appendToResult(2);
         },
         "x 1.5 2", MPxCommand::kString, true},
        {"string onto numbers",
         [] {
             // The int already stored is turned into text when the string arrives.
             MPxCommand::appendToResult(1);
             MPxCommand::appendToResult("y");
         },
         "1 y", MPxCommand::kString, true},
        {"bool as int",
         [] {
             // Both bools are stored as ints, so the result is kLong "1 0" rather than text.
             MPxCommand::setResult(true);
             MPxCommand::appendToResult(false);
         },
         "1 0", MPxCommand::kLong, true},
        {"set replaces an appended array",
         [] {
             // setResult drops the appended array entirely and leaves a scalar string.
             MPxCommand::appendToResult(1);
             MPxCommand::setResult("done");
         },
         "done", MPxCommand::kString, false},
    };
    for (const ResultCase& c : cases) {
        MPxCommand::clearResult();
        c.produce();
        EXPECT_EQ(shown(), c.shown) << c.name;
        EXPECT_EQ(MPxCommand::currentResultType(), c.type) << c.name;
        EXPECT_EQ(MPxCommand::isCurrentResultArray(), c.isArray) << c.name;
    }
}

// Both clear paths, MPxCommand::clearResult and host_detail::clearCurrentCommandResult, empty the
// same shared result. The second is checked through the reported kind, kNoArg.
TEST_F(CommandResultTest, ClearLeavesNoResult) {
    MPxCommand::setResult(5);
    MPxCommand::clearResult();
    EXPECT_FALSE(host_script::hasResult(host_detail::currentCommandResult()));
    MPxCommand::setResult(5);
    host_detail::clearCurrentCommandResult();
    EXPECT_EQ(MPxCommand::currentResultType(), MPxCommand::kNoArg);
}

// A bool reads as int 1, double 1.0 and string "1". A double does not read as an int, and a string
// does not read as a number.
TEST_F(CommandResultTest, ReadersConvertWithinKindAndFailAcross) {
    MStatus status;
    MPxCommand::setResult(true);
    EXPECT_EQ(MPxCommand::currentIntResult(&status), 1);
    EXPECT_TRUE(status);
    EXPECT_EQ(MPxCommand::currentDoubleResult(&status), 1.0);
    EXPECT_EQ(MPxCommand::currentStringResult(&status), "1");

    MPxCommand::setResult(2.5);
    // 2.5 is not truncated to 2: the int reader returns 0 and sets a failed status.
    EXPECT_EQ(MPxCommand::currentIntResult(&status), 0);
    EXPECT_FALSE(status);
    EXPECT_EQ(MPxCommand::currentDoubleResult(&status), 2.5);
    EXPECT_TRUE(status);

    MPxCommand::setResult("text");
    EXPECT_EQ(MPxCommand::currentDoubleResult(&status), 0.0);
    EXPECT_FALSE(status);
    MDoubleArray numbers;
    // A scalar string can be read as a one-element string array, but reading it as numbers fails.
    EXPECT_FALSE(MPxCommand::getCurrentResult(numbers));
    MStringArray texts;
    ASSERT_TRUE(MPxCommand::getCurrentResult(texts));
    ASSERT_EQ(texts.length(), 1u);
    EXPECT_EQ(texts[0], "text");

    // Appending an int onto the text scalar makes a string array, so the single-value string
    // reader now fails.
    MPxCommand::appendToResult(4);
    EXPECT_EQ(MPxCommand::currentStringResult(&status), "");
    EXPECT_FALSE(status) << "an array is not a single value";

    MPxCommand::clearResult();
    MPxCommand::appendToResult(4);
    MPxCommand::appendToResult(5);
    MIntArray ints;
    ASSERT_TRUE(MPxCommand::getCurrentResult(ints));
    ASSERT_EQ(ints.length(), 2u);
    EXPECT_EQ(ints[1], 5);
    // An int array can also be read as doubles, so 4 comes back as 4.0.
    ASSERT_TRUE(MPxCommand::getCurrentResult(numbers));
    EXPECT_EQ(numbers[0], 4.0);

    MPxCommand::clearResult();
    // With no result, the array getters fail rather than return empty arrays.
    EXPECT_FALSE(MPxCommand::getCurrentResult(ints));
    EXPECT_FALSE(MPxCommand::getCurrentResult(texts));
}

} // namespace
