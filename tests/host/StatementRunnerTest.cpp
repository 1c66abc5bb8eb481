// Running parsed statements: the argument list each command receives, and "-e" stopping at
// the first failing command.

#include "../../host/src/script/StatementRunner.h"
#include "../../host/src/script/ArgumentList.h"
#include "../../host/src/script/Parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host_script::ParseResult;
using host_script::parseScript;
using host_script::RunSummary;
using host_script::Statement;

// The test source must parse and hold exactly one statement. If no statement comes back, an empty
// list is returned so that the caller's length checks fail instead of reading past the vector.
MArgList argsOf(const std::string& source) {
    const ParseResult result = parseScript(source);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.statements.size(), 1u);
    return result.statements.empty() ? MArgList() : host_script::toArgList(result.statements[0]);
}

TEST(ArgumentListTest, ScalarsKeepTheirKind) {
    // The command name is not an argument. What remains are seven: the flag q, the quoted "-e",
    // name, on, 3, -1.5 and the quoted "7", at indices 0 to 6.
    const MArgList args = argsOf("cmd -q \"-e\" name on 3 -1.5 \"7\"");
    ASSERT_EQ(args.length(), 7u);
    EXPECT_EQ(args.type(0), MArgList::Type::kFlag);
    EXPECT_EQ(args.flagIndex("q"), 0u);
    // A quoted flag-like text stays a string.
    EXPECT_EQ(args.type(1), MArgList::Type::kString);
    // The quoted "-e" was typed as a string, so no flag named e is found.
    EXPECT_EQ(args.flagIndex("e"), MArgList::kInvalidArgIndex);
    EXPECT_EQ(args.asString(2), MString("name"));
    // "on" can be read as true while still reading back as its original text.
    EXPECT_EQ(args.asBool(3), true);
    EXPECT_EQ(args.asString(3), MString("on"));
    EXPECT_EQ(args.type(4), MArgList::Type::kInt);
    EXPECT_EQ(args.asInt(4), 3);
    EXPECT_EQ(args.type(5), MArgList::Type::kDouble);
    EXPECT_EQ(args.asDouble(5), -1.5);
    EXPECT_EQ(args.type(6), MArgList::Type::kString);
    // A quoted number stays typed as a string, yet still converts to the int 7 on request.
    EXPECT_EQ(args.asInt(6), 7);
}

struct ListCase {
    std::string source;
    MArgList::Type type;
    std::vector<std::string> strings;
};

// All ints give an int array and any double gives a double array, where "2.50" reads back as
// "2.5". Any string gives a string array that keeps the written text "2.50". Empty braces give an
// empty string array.
TEST(ArgumentListTest, BraceListTypeFollowsItsElements) {
    const ListCase cases[] = {
        {"cmd {1, -2}", MArgList::Type::kIntArray, {"1", "-2"}},
        {"cmd {1, 2.50}", MArgList::Type::kDoubleArray, {"1", "2.5"}},
        {"cmd {\"a\", \"b\"}", MArgList::Type::kStringArray, {"a", "b"}},
        {"cmd {\"a\", 2.50}", MArgList::Type::kStringArray, {"a", "2.50"}},
        {"cmd {}", MArgList::Type::kStringArray, {}},
    };
    for (const ListCase& c : cases) {
        const MArgList args = argsOf(c.source);
        ASSERT_EQ(args.length(), 1u) << c.source;
        EXPECT_EQ(args.type(0), c.type) << c.source;
        unsigned int index = 0;
        MStatus status;
        // index is passed as a modifiable variable, which is why it is not a constant.
        const MStringArray strings = args.asStringArray(index, &status);
        EXPECT_TRUE(status) << c.source;
        std::vector<std::string> got;
        for (const MString& s : strings)
            got.push_back(s.str());
        EXPECT_EQ(got, c.strings) << c.source;
    }
}

// Records each call and fails the commands named "fail".
struct RecordingDispatcher {
    // One entry per call in the form "command/argument count". The count excludes the command
    // name, so "b 1 2" records "b/2".
    std::vector<std::string> calls;

    MStatus operator()(const Statement& statement, const MArgList& args) {
        calls.push_back(statement.command + "/" + std::to_string(args.length()));
        if (statement.command == "fail")
            return MStatus(MS::kFailure, "failed on purpose");
        return MStatus(MS::kSuccess);
    }
};

struct RunCase {
    std::string source;
    bool stopAtFirstFailure;
    std::vector<std::string> calls;
    std::size_t succeeded;
    std::size_t failed;
    bool stopped;
};

// Without -e every statement runs and failures are counted. With -e the run stops after the first
// failure and reports stopped, including when that failure is the last statement. The case "a; b"
// under -e shows that stopped stays false when nothing fails.
TEST(StatementRunnerTest, StopsAtFirstFailureOnlyWhenAsked) {
    const RunCase cases[] = {
        {"a 1; fail; b 1 2", false, {"a/1", "fail/0", "b/2"}, 2, 1, false},
        {"a 1; fail; b 1 2", true, {"a/1", "fail/0"}, 1, 1, true},
        {"a; fail; fail x; b", false, {"a/0", "fail/0", "fail/1", "b/0"}, 2, 2, false},
        {"a; b", true, {"a/0", "b/0"}, 2, 0, false},
        // A failing last statement still ends the session under "-e".
        {"a; fail", true, {"a/0", "fail/0"}, 1, 1, true},
        {"", true, {}, 0, 0, false},
    };
    for (const RunCase& c : cases) {
        const ParseResult parsed = parseScript(c.source);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        RecordingDispatcher recorder;
        // The lambda captures the recorder by reference so that the calls land in the object
        // checked afterwards.
        const RunSummary summary = host_script::runStatements(
            parsed.statements,
            [&recorder](const Statement& s, const MArgList& a) { return recorder(s, a); },
            c.stopAtFirstFailure);
        EXPECT_EQ(recorder.calls, c.calls) << c.source;
        EXPECT_EQ(summary.succeeded, c.succeeded) << c.source;
        EXPECT_EQ(summary.failed, c.failed) << c.source;
        EXPECT_EQ(summary.stopped, c.stopped) << c.source;
        // The summary's allSucceeded must agree with a zero failure count in every case, including
        // the empty script.
        EXPECT_EQ(summary.allSucceeded(), c.failed == 0) << c.source;
    }
}

} // namespace
