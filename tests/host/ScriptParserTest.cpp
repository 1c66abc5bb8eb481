// Statements of the script language: splitting at ';', argument kinds, the one-line
// statement text the shell echoes, source lines, and errors with their line numbers.

#include "../../host/src/script/Parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host_script::Argument;
using host_script::ArgumentKind;
using host_script::ParseResult;
using host_script::parseScript;
using host_script::Statement;

// Collects the echoed one-line text of each parsed statement in order, so a case can compare the
// whole split at once.
std::vector<std::string> texts(const ParseResult& result) {
    std::vector<std::string> out;
    for (const Statement& statement : result.statements)
        out.push_back(statement.text);
    return out;
}

// A source and the statement texts that parseScript must produce from it, in order.
struct SplitCase {
    std::string source;
    std::vector<std::string> statements;
};

// Semicolons end statements, and empty statements between them are dropped. Newlines do not end a
// statement, so "createNode transform\ncreateNode mesh" is one statement whose arguments include
// the second createNode. The text rejoins the tokens in their written form with single spaces.
// Escapes such as \" therefore stay escaped, comments vanish, and brace lists are rebuilt as "{a,
// b}" with no space inside the braces.
TEST(ScriptParserTest, StatementTable) {
    const SplitCase cases[] = {
        {"", {}},
        {"// only a comment\n/* and\nanother */", {}},
        {";;  ;", {}},
        {"a", {"a"}},
        {"a;", {"a"}},
        {"a; b 1; c", {"a", "b 1", "c"}},
        {";;a;;b;;", {"a", "b"}},
        // Newlines are whitespace: a statement may span lines, and two lines without ';'
        // are one statement.
        {"setAttr\n  \"a.b\"\n  1;", {"setAttr \"a.b\" 1"}},
        {"createNode transform\ncreateNode mesh", {"createNode transform createNode mesh"}},
        // The text joins the tokens as written by single spaces, without the ';'.
        {"setAttr   \"a.b\"\t-type \"string\"   \"x\\\"y\\n\" ;",
         {"setAttr \"a.b\" -type \"string\" \"x\\\"y\\n\""}},
        {"a /* note */ -q // tail\n  b;", {"a -q b"}},
        {"a { \"x\" ,\n \"y\" } {1,2.5} { }", {"a {\"x\", \"y\"} {1, 2.5} {}"}},
        {"polyPlane -w 2 -h 2 -sx 1 -sy 1 -n arm", {"polyPlane -w 2 -h 2 -sx 1 -sy 1 -n arm"}},
        {"select -r arm.vtx[3:7] arm.f[2];", {"select -r arm.vtx[3:7] arm.f[2]"}},
        {"joint -p 0 -1.5 .5", {"joint -p 0 -1.5 .5"}},
    };
    // Every source here must parse without error before its texts are compared.
    for (const SplitCase& c : cases) {
        const ParseResult result = parseScript(c.source);
        EXPECT_TRUE(result.ok()) << c.source << ": " << result.error;
        EXPECT_EQ(texts(result), c.statements) << "source: " << c.source;
    }
}

// One statement carries each argument kind. A string keeps both its decoded text and its written
// form with quotes and escapes. An Int also fills doubleValue (42 gives 42.0), and a Double keeps
// its source text "-3.5e1" beside the value -35. Brace lists hold elements with their own kinds,
// and "{}" is a list with none.
TEST(ScriptParserTest, EveryArgumentKind) {
    const ParseResult result = parseScript(
        "cmd -flag \"s\\tr\" word.attr[2] on 42 -3.5e1 {\"a\", \"b\"} {1, -2} {1, 2.5} {}\n");
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.statements.size(), 1u);
    const Statement& statement = result.statements[0];
    EXPECT_EQ(statement.command, "cmd");
    const std::vector<Argument>& args = statement.arguments;
    ASSERT_EQ(args.size(), 10u);

    EXPECT_EQ(args[0].kind, ArgumentKind::Flag);
    EXPECT_EQ(args[0].text, "-flag");
    EXPECT_EQ(args[1].kind, ArgumentKind::String);
    EXPECT_EQ(args[1].text, "s\tr");
    EXPECT_EQ(args[1].written, "\"s\\tr\"");
    EXPECT_EQ(args[2].kind, ArgumentKind::Word);
    EXPECT_EQ(args[2].text, "word.attr[2]");
    EXPECT_FALSE(args[2].boolValue().has_value());
    EXPECT_EQ(args[3].kind, ArgumentKind::Word);
    EXPECT_EQ(args[3].text, "on");
    EXPECT_EQ(args[3].boolValue(), true);
    EXPECT_EQ(args[4].kind, ArgumentKind::Int);
    EXPECT_EQ(args[4].intValue, 42);
    EXPECT_EQ(args[4].doubleValue, 42.0);
    EXPECT_EQ(args[5].kind, ArgumentKind::Double);
    EXPECT_EQ(args[5].doubleValue, -35.0);
    EXPECT_EQ(args[5].text, "-3.5e1");

    EXPECT_EQ(args[6].kind, ArgumentKind::List);
    ASSERT_EQ(args[6].elements.size(), 2u);
    EXPECT_EQ(args[6].elements[0].kind, ArgumentKind::String);
    EXPECT_EQ(args[6].elements[1].text, "b");
    ASSERT_EQ(args[7].elements.size(), 2u);
    EXPECT_EQ(args[7].elements[1].kind, ArgumentKind::Int);
    EXPECT_EQ(args[7].elements[1].intValue, -2);
    ASSERT_EQ(args[8].elements.size(), 2u);
    EXPECT_EQ(args[8].elements[1].kind, ArgumentKind::Double);
    EXPECT_EQ(args[9].kind, ArgumentKind::List);
    EXPECT_TRUE(args[9].elements.empty());
}

// Only the six exact words read as booleans, and they alternate true and false in the order
// written here: true, false, on, off, yes, no.
TEST(ScriptParserTest, BooleanReadingOfWordsOnly) {
    const ParseResult result = parseScript("a true false on off yes no On \"on\" 1");
    ASSERT_TRUE(result.ok()) << result.error;
    const std::vector<Argument>& args = result.statements.at(0).arguments;
    ASSERT_EQ(args.size(), 9u);
    const bool expected[] = {true, false, true, false, true, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(args[i].boolValue(), expected[i]) << args[i].text;
    // Words are case-sensitive, and a quoted string or a number is not a boolean word.
    for (int i = 6; i < 9; ++i)
        EXPECT_FALSE(args[i].boolValue().has_value()) << args[i].written;
}

TEST(ScriptParserTest, StatementLineIsTheCommandsLine) {
    const ParseResult result =
        parseScript("/* header\n comment */ a 1\n 2;\n\n// note\n  b\n;c;\n\nd");
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.statements.size(), 4u);
    EXPECT_EQ(result.statements[0].line, 2u);
    EXPECT_EQ(result.statements[1].line, 6u);
    EXPECT_EQ(result.statements[2].line, 7u);
    EXPECT_EQ(result.statements[3].line, 9u);
}

// A malformed source, the exact message expected, and how many statements must already be complete
// in the result when parsing stops.
struct ErrorCase {
    std::string source;
    std::string error;
    std::size_t statementsBefore;
};

// The messages for strings, comments and brackets match the lexer's. A brace list is reported on
// the line where it opens, even when its text runs on past ';' or newlines. Inside a list, only
// strings and numbers separated by commas may stand, so a word, a flag, a trailing comma or a
// nested '{' fails. The command must be a bare word without '.' or brackets.
TEST(ScriptParserTest, ErrorTable) {
    const ErrorCase cases[] = {
        // The unterminated construct is reported at the line where it starts.
        {"a;\nb {1, 2\n\n", "line 2: unterminated brace list", 1},
        {"a {1,\n 2;\n b", "line 1: unterminated brace list", 0},
        {"a {", "line 1: unterminated brace list", 0},
        {"a;\n\nprint \"abc;\nb;", "line 3: unterminated string", 1},
        {"a; b; /* open\n\n", "line 1: unterminated comment", 2},
        {"a {{1}}", "line 1: nested brace lists are not supported", 0},
        {"a {b}", "line 1: expected a string or a number in the brace list, found 'b'", 0},
        {"a {-q}", "line 1: expected a string or a number in the brace list, found '-q'", 0},
        {"a {1,}", "line 1: expected a string or a number in the brace list, found '}'", 0},
        {"a {,}", "line 1: expected a string or a number in the brace list, found ','", 0},
        {"a {1\n 2}", "line 2: expected ',' or '}' in the brace list, found '2'", 0},
        {"a }", "line 1: unexpected '}'", 0},
        {"a\n, b", "line 2: unexpected ','", 0},
        {"\"x\" y", "line 1: expected a command name, found '\"x\"'", 0},
        {"a;\n1 y", "line 2: expected a command name, found '1'", 1},
        {"-q", "line 1: expected a command name, found '-q'", 0},
        {"{1}", "line 1: expected a command name, found '{'", 0},
        {"a.b c", "line 1: invalid command name 'a.b'", 0},
        {"arm.vtx[1]", "line 1: invalid command name 'arm.vtx[1]'", 0},
        {"a b[3:", "line 1: unbalanced brackets in 'b[3:'", 0},
    };
    for (const ErrorCase& c : cases) {
        const ParseResult result = parseScript(c.source);
        EXPECT_FALSE(result.ok()) << c.source;
        EXPECT_EQ(result.error, c.error) << "source: " << c.source;
        EXPECT_EQ(result.statements.size(), c.statementsBefore) << "source: " << c.source;
    }
}

// Deep nesting and long inputs are handled without recursion: the first nested brace is an
// error, and thousands of statements parse in one pass.
TEST(ScriptParserTest, LargeInputsStayBounded) {
    const ParseResult nested = parseScript("a " + std::string(100000, '{'));
    EXPECT_EQ(nested.error, "line 1: nested brace lists are not supported");

    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "setAttr n.a[" + std::to_string(i) + "] " + std::to_string(i) + ";\n";
    const ParseResult result = parseScript(many);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.statements.size(), 5000u);
    EXPECT_EQ(result.statements[4999].line, 5000u);
    EXPECT_EQ(result.statements[4999].text, "setAttr n.a[4999] 4999");

    // A 5000-character word inside a brace list is quoted in the message cut to its first 40
    // characters plus "...", which keeps the error to one short line.
    const ParseResult longWord = parseScript("a {" + std::string(5000, 'x') + "}");
    EXPECT_EQ(longWord.error, "line 1: expected a string or a number in the brace list, found '" +
                                  std::string(40, 'x') + "...'");
}

} // namespace
