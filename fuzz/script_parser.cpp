// Scripts and text scenes reach the parser from files and the command line, so arbitrary
// bytes must neither crash it nor produce statements that say something else than the text:
// every statement's one-line text parses back to the same statement, and every argument
// converts through an argument list without failing hard.

#include "../host/src/script/ArgumentList.h"
#include "../host/src/script/Parser.h"
#include "../host/src/script/StatementRunner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using host_script::Argument;
using host_script::ParseResult;
using host_script::Statement;

// Traps instead of asserting, so a broken property stops the run as a crash even when NDEBUG
// disables assert.
void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Compares every field and recurses into elements. Doubles are compared by their bytes, so a NaN
// matches the same NaN, and 0.0 differs from -0.0, which == would treat the other way in both
// cases.
bool sameArgument(const Argument& a, const Argument& b) {
    if (a.kind != b.kind || a.text != b.text || a.written != b.written ||
        a.intValue != b.intValue ||
        std::memcmp(&a.doubleValue, &b.doubleValue, sizeof(double)) != 0 ||
        a.elements.size() != b.elements.size())
        return false;
    for (std::size_t i = 0; i < a.elements.size(); ++i)
        if (!sameArgument(a.elements[i], b.elements[i]))
            return false;
    return true;
}

void checkRoundTrip(const Statement& statement) {
    check(statement.text.find('\n') == std::string::npos);
    check(statement.text.find('\r') == std::string::npos);
    const ParseResult again = host_script::parseScript(statement.text);
    check(again.ok());
    check(again.statements.size() == 1);
    const Statement& copy = again.statements[0];
    check(copy.command == statement.command);
    check(copy.text == statement.text);
    check(copy.line == 1);
    check(copy.arguments.size() == statement.arguments.size());
    for (std::size_t i = 0; i < statement.arguments.size(); ++i)
        check(sameArgument(copy.arguments[i], statement.arguments[i]));
}

// Reads every argument every way a command might; failures are fine, crashes are not.
MStatus readAll(const Statement& statement, const MArgList& args) {
    check(args.length() == statement.arguments.size());
    // The bound is inclusive, so every conversion is also tried one index past the end, where it
    // must fail through its status.
    for (unsigned int i = 0; i <= args.length(); ++i) {
        MStatus status;
        args.asBool(i, &status);
        args.asInt(i, &status);
        args.asDouble(i, &status);
        args.asString(i, &status);
        unsigned int index = i;
        args.asStringArray(index, &status);
        // A successful array read advances the index by one argument and a failed one leaves it
        // unchanged; for example, i = 2 gives 3 on success and 2 on failure.
        check(index == i + (status ? 1u : 0u));
        index = i;
        args.asIntArray(index, &status);
        index = i;
        args.asDoubleArray(index, &status);
        index = i;
        args.asVector(index, 3, &status);
    }
    args.flagIndex("q", "query");
    // Statements without arguments report failure, so the runner's succeeded and failed counts
    // both get used.
    return statement.arguments.empty() ? MStatus(MS::kFailure) : MStatus(MS::kSuccess);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const ParseResult result = host_script::parseScript(source);
    // Lines are counted as newlines plus one, so empty input has one line and "a\nb" has two;
    // statement and error line numbers must fall within 1 to this count.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n')) + 1;

    if (!result.ok()) {
        check(result.error.compare(0, 5, "line ") == 0);
        const std::size_t errorLine = std::stoul(result.error.substr(5));
        check(errorLine >= 1 && errorLine <= lines);
    }
    // Statements must come in non-decreasing line order.
    std::size_t previousLine = 1;
    for (const Statement& statement : result.statements) {
        check(statement.line >= previousLine && statement.line <= lines);
        previousLine = statement.line;
        checkRoundTrip(statement);
    }
    const host_script::RunSummary summary =
        host_script::runStatements(result.statements, readAll, false);
    // Each statement must be counted exactly once, either as succeeded or as failed.
    check(summary.succeeded + summary.failed == result.statements.size());
    return 0;
}
