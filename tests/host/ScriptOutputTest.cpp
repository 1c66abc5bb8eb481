// The shell's output lines: value formatting (shortest round-trip doubles, 1/0 booleans,
// arrays joined by spaces) and the framing of results, warnings, errors and echoed commands.

#include "../../host/src/script/output.h"

#include "PrintableText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using host_script::formatValue;
using host_script::ResultValue;

// A value and the exact text formatValue must give for it; the text is compared whole, so trailing
// zeros or a different exponent form fail the case.
struct DoubleCase {
    double value;
    const char* text;
};

// Each double prints in its shortest form. Integral values lose the point (1.0 gives "1"),
// negative zero keeps its sign, and large or tiny magnitudes switch to an exponent with a sign and
// at least two digits: 1e21 gives "1e+21" and 1e-7 gives "1e-07".
TEST(ScriptOutputTest, DoublesInShortestForm) {
    const DoubleCase cases[] = {
        {0.5, "0.5"},
        {1.0, "1"},
        {0.1, "0.1"},
        {-2.0, "-2"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1e21, "1e+21"},
        {123456.75, "123456.75"},
        {1e-7, "1e-07"},
        {0.3, "0.3"},
        {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(formatValue(c.value), c.text);
}

// Reading each text back with strtod must give the identical double. The cases include the largest
// finite value, the smallest subnormal and the neighbour just above 1, so no digit needed for the
// round trip may be dropped.
TEST(ScriptOutputTest, DoublesReadBackExactly) {
    const double values[] = {
        0.1 + 0.2, M_PI, DBL_MAX, -DBL_MIN, DBL_TRUE_MIN, 1.0 / 7.0, std::nextafter(1.0, 2.0)};
    for (const double value : values) {
        const std::string text = formatValue(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

// Booleans print as 1 or 0, and arrays join their elements with one space. An empty array gives an
// empty string, and an empty string element still takes its place, which is why two spaces stand
// between the joint names.
TEST(ScriptOutputTest, ScalarsAndArrays) {
    EXPECT_EQ(formatValue(true), "1");
    EXPECT_EQ(formatValue(false), "0");
    EXPECT_EQ(formatValue(-42), "-42");
    EXPECT_EQ(formatValue(MString("a b")), "a b");
    EXPECT_EQ(formatValue("literal"), "literal");

    MIntArray ints;
    EXPECT_EQ(formatValue(ints), "");
    ints.append(3);
    EXPECT_EQ(formatValue(ints), "3");
    ints.append(-1);
    EXPECT_EQ(formatValue(ints), "3 -1");

    MDoubleArray doubles;
    doubles.append(0.5);
    doubles.append(1.0);
    doubles.append(0.1);
    EXPECT_EQ(formatValue(doubles), "0.5 1 0.1");

    MStringArray strings;
    strings.append("joint1");
    strings.append("");
    strings.append("joint2");
    EXPECT_EQ(formatValue(strings), "joint1  joint2");
}

// A default ResultValue holds nothing: hasResult is false and it formats to "". Any held value,
// even false, counts as a result and formats as the value it wraps would.
TEST(ScriptOutputTest, ResultValues) {
    EXPECT_FALSE(host_script::hasResult(ResultValue()));
    EXPECT_EQ(formatValue(ResultValue()), "");
    EXPECT_TRUE(host_script::hasResult(ResultValue(false)));
    EXPECT_EQ(formatValue(ResultValue(false)), "0");
    EXPECT_EQ(formatValue(ResultValue(7)), "7");
    EXPECT_EQ(formatValue(ResultValue(0.25)), "0.25");
    EXPECT_EQ(formatValue(ResultValue(MString("pPlane1"))), "pPlane1");
    MIntArray ints;
    ints.append(1);
    ints.append(2);
    EXPECT_EQ(formatValue(ResultValue(ints)), "1 2");
}

// Each line wraps its text in "// Kind: ... //"; an empty result still keeps both spaces around
// the empty text.
TEST(ScriptOutputTest, Lines) {
    EXPECT_EQ(host_script::resultLine("0.5 1"), "// Result: 0.5 1 //");
    EXPECT_EQ(host_script::resultLine(""), "// Result:  //");
    EXPECT_EQ(host_script::warningLine("no weights"), "// Warning: no weights //");
    EXPECT_EQ(host_script::errorLine("vrdl2Layers", "Layer not found"),
              "// Error: vrdl2Layers: Layer not found //");
    EXPECT_EQ(host_script::commandLine("select -r arm.vtx[3]"),
              "// Command: select -r arm.vtx[3] //");
    // A message stays on its line whatever it quotes.
    EXPECT_EQ(host_script::errorLine("file", "bad \"\x1b[31m\"\nnext\x7f"),
              "// Error: file: bad \"\\x1b[31m\"\\nnext\\x7f //");
    // Tabs, backslashes and valid UTF-8 in a warning pass through unchanged, while the error above
    // shows a control byte, a newline and 0x7f as visible escapes.
    EXPECT_EQ(host_script::warningLine("a\tb\\c \xc3\xa9"), "// Warning: a\tb\\c \xc3\xa9 //");
}

// printableText escapes a zero byte, tab, newline and backslash, keeps well-formed UTF-8, and
// shows each byte of a broken, overlong or surrogate sequence as \xNN. The limit never splits a
// character: with limit 2, three two-byte characters are cut after the second whole one, and "..."
// marks the cut.
TEST(ScriptOutputTest, TextFromOutsideIsQuotedPrintablyAndShort) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string shown;
    };
    const Case cases[] = {
        {"plain name", 60, "plain name"},
        {std::string("a\0b", 3), 60, "a\\x00b"},
        {"tab\there\nand\\", 60, "tab\\there\\nand\\\\"},
        {"caf\xc3\xa9 \xe2\x82\xac", 60, "caf\xc3\xa9 \xe2\x82\xac"}, // UTF-8 stays
        {"\xff\xfe\xc3", 60, "\\xff\\xfe\\xc3"},                      // broken UTF-8
        {"\xc0\xaf \xed\xa0\x80", 60, "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
        {std::string(100, 'x'), 5, "xxxxx..."},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."}, // cut between characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(host_detail::printableText(c.text, c.limit), c.shown) << c.shown;
    // quotedText shows the byte 0x1b as \x1b and puts double quotes around the result.
    EXPECT_EQ(host_detail::quotedText("\x1b"), "\"\\x1b\"");
}

} // namespace
