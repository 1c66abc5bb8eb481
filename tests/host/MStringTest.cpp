/*
 * Checks MString byte handling, number formatting, code-point indexing, inclusive substrings,
 * ASCII-only case changes, splitting, substitution, caret-placeholder formatting, comparison and
 * streaming. Each test builds strings through the public API and compares them with literal
 * expectations. Several tests pass a string to its own member as well (self-append, self-format),
 * so aliasing is part of the expected behaviour. toVector turns an MStringArray into a std::vector
 * so whole results compare and print in one assertion.
 */
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies each piece into a std::string through asChar, so gtest can compare whole vectors and
// print them on failure.
std::vector<std::string> toVector(const MStringArray& array) {
    std::vector<std::string> result;
    for (const MString& piece : array)
        result.push_back(piece.asChar());
    return result;
}

// A null pointer gives an empty string, and a zero or negative length does too. An explicit length
// keeps an embedded NUL, which is why withNul has length 3. Assigning null empties a string that
// held text.
TEST(MStringTest, NullAndLengthConstructionGiveEmptyOrExactBytes) {
    EXPECT_EQ(MString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(MString(nullptr, 5), "");
    EXPECT_EQ(MString("abcdef", 3), "abc");
    EXPECT_EQ(MString("abc", 0), "");
    EXPECT_EQ(MString("abc", -4), "");
    const MString withNul("a\0b", 3);
    EXPECT_EQ(withNul.length(), 3u);

    MString text("keep");
    text = static_cast<const char*>(nullptr);
    EXPECT_EQ(text.length(), 0u);
    EXPECT_TRUE(text == static_cast<const char*>(nullptr));
}

// Numbers are appended as decimal text, and 0.25 is written as "0.25". The self-append checks that
// appending a string to itself doubles it, "ab" becoming "abab".
TEST(MStringTest, ConcatenationWithNumbers) {
    MString text("n=");
    text += 12;
    text += " u=";
    text += 7u;
    text += " d=";
    text += 0.25;
    EXPECT_EQ(text, "n=12 u=7 d=0.25");
    EXPECT_EQ(MString("a") + MString("b") + "c" + -3, "abc-3");
    EXPECT_EQ("pre" + MString("fix"), "prefix");

    MString self("ab");
    self += self;
    EXPECT_EQ(self, "abab");
}

// Without a precision set(double) writes the shortest text that reads back; with one it writes
// that many decimals. A negative precision acts as zero, so 1.5 rounds to "2".
TEST(MStringTest, SetDoubleIsShortestOrFixedPrecision) {
    MString text;
    EXPECT_EQ(text.set(1.0), "1");
    EXPECT_EQ(text.set(0.1), "0.1");
    EXPECT_EQ(text.set(-2.5), "-2.5");
    EXPECT_EQ(text.set(3.14159, 2), "3.14");
    EXPECT_EQ(text.set(2.0, 0), "2");
    EXPECT_EQ(text.set(1.5, -3), "2");
    // A huge precision is bounded instead of overrunning a buffer.
    EXPECT_LE(text.set(1e300, 100000).length(), 400u);
    EXPECT_EQ(MString().set(0.1).asDouble(), 0.1);
}

// length counts bytes and numChars counts code points: h, é (2 bytes), l, l, o, space, € (3 bytes)
// and ! give 11 bytes but 8 characters. indexW and substringW use code-point positions with an
// inclusive end, so (1, 1) returns both bytes of é. An empty needle is reported as -1, not 0.
TEST(MStringTest, CharacterCountsAndWideIndicesFollowCodePoints) {
    const MString text("h\xc3\xa9llo \xe2\x82\xac!"); // "héllo €!"
    EXPECT_EQ(text.length(), 11u);
    EXPECT_EQ(text.numChars(), 8u);
    EXPECT_EQ(text.indexW("llo"), 2);
    EXPECT_EQ(text.indexW("\xe2\x82\xac"), 6);
    EXPECT_EQ(text.indexW("zz"), -1);
    EXPECT_EQ(text.indexW(""), -1);
    EXPECT_EQ(text.substringW(1, 1), "\xc3\xa9");
    EXPECT_EQ(text.substringW(6, 100), "\xe2\x82\xac!");
    EXPECT_EQ(text.substringW(5, 4), "");
    // Stray continuation bytes neither crash nor split a character apart.
    const MString broken("\x80\x80z\xc3");
    // The two stray continuation bytes count as one character, z as another and the cut-off lead
    // byte as the third. substringW(0, 0) therefore returns both stray bytes together.
    EXPECT_EQ(broken.numChars(), 3u);
    EXPECT_EQ(broken.substringW(0, 0), "\x80\x80");
}

// index and rindex give the byte position of the first or last match, or -1 when there is none,
// even on an empty string.
TEST(MStringTest, IndexAndReverseIndex) {
    const MString text("a/b/c");
    EXPECT_EQ(text.index('/'), 1);
    EXPECT_EQ(text.rindex('/'), 3);
    EXPECT_EQ(text.index('x'), -1);
    EXPECT_EQ(MString().rindex('x'), -1);
}

struct SubstringCase {
    int start;
    int end;
    const char* expected;
};

// Both bounds are inclusive and get clipped. A negative start becomes 0 ({-5, 1} gives "ab") and
// an end past the text becomes its last index. A start after the end, or a clipped range left
// empty as with {-3, -1}, gives "".
TEST(MStringTest, SubstringIsInclusiveAndClipsItsBounds) {
    const MString text("abcdef");
    const SubstringCase cases[] = {
        {0, 2, "abc"},       {2, 2, "c"}, {3, 5, "def"}, {4, 100, "ef"}, {-5, 1, "ab"},
        {-5, 100, "abcdef"}, {3, 2, ""},  {6, 9, ""},    {-3, -1, ""},   {100, 200, ""},
    };
    for (const SubstringCase& c : cases)
        EXPECT_EQ(text.substring(c.start, c.end), c.expected) << c.start << ".." << c.end;
    EXPECT_EQ(MString().substring(0, 0), "");
}

// Only ASCII letters change: the two bytes of É and é pass through, so É stays unchanged in the
// lowercase result.
TEST(MStringTest, CaseConversionTouchesAsciiLettersOnly) {
    const MString text("MiXed 123 \xc3\x89t\xc3\xa9");
    EXPECT_EQ(text.toLowerCase(), "mixed 123 \xc3\x89t\xc3\xa9");
    EXPECT_EQ(text.toUpperCase(), "MIXED 123 \xc3\x89T\xc3\xa9");
}

struct SplitCase {
    const char* text;
    char separator;
    std::vector<std::string> pieces;
};

// Empty pieces are dropped, so leading, trailing or repeated separators and an empty input give no
// pieces, while spaces inside a piece are kept. Only the given separator splits; the '|' in the
// path stays inside its piece.
TEST(MStringTest, SplitDropsEmptyPieces) {
    const SplitCase cases[] = {
        {"a,b,c", ',', {"a", "b", "c"}},
        {",,a,,b,,", ',', {"a", "b"}},
        {"", ',', {}},
        {",,,", ',', {}},
        {"single", ',', {"single"}},
        {" a , b ", ',', {" a ", " b "}},
        {"pCube1|joint1/pSphere1", '/', {"pCube1|joint1", "pSphere1"}},
    };
    for (const SplitCase& c : cases) {
        MStringArray pieces;
        EXPECT_EQ(MString(c.text).split(c.separator, pieces), MS::kSuccess);
        EXPECT_EQ(toVector(pieces), c.pieces) << '"' << c.text << '"';
    }
}

// split clears the array first: the three "old" entries do not survive ahead of "x" and "y".
TEST(MStringTest, SplitReplacesWhatTheArrayHeld) {
    MStringArray pieces(3, MString("old"));
    MString("x;y").split(';', pieces);
    EXPECT_EQ(toVector(pieces), (std::vector<std::string>{"x", "y"}));
}

// Inserted text is not scanned again, so "a" to "aa" doubles each a once instead of looping.
// Matches are taken left to right without overlap, so "aaaa" becomes "bb". An empty search string
// is refused and leaves the text as it was. A search that finds nothing still succeeds.
TEST(MStringTest, SubstituteReplacesEveryOccurrenceWithoutRescanning) {
    MString text("aaa-aaa");
    EXPECT_EQ(text.substitute("a", "aa"), MS::kSuccess);
    EXPECT_EQ(text, "aaaaaa-aaaaaa");

    MString overlapping("aaaa");
    overlapping.substitute("aa", "b");
    EXPECT_EQ(overlapping, "bb");

    MString first("x.y.z");
    EXPECT_EQ(first.substituteFirst(".", "::"), MS::kSuccess);
    EXPECT_EQ(first, "x::y.z");

    MString untouched("abc");
    EXPECT_EQ(untouched.substitute("", "x"), MS::kInvalidParameter);
    EXPECT_EQ(untouched.substituteFirst("", "x"), MS::kInvalidParameter);
    EXPECT_EQ(untouched.substitute("zz", "x"), MS::kSuccess);
    EXPECT_EQ(untouched, "abc");
}

struct FormatCase {
    const char* fmt;
    const char* expected;
};

// ^Ns, where N is 1 to 9, takes argument N, and an argument not passed gives "". ^^ writes one
// caret. ^0s, ^1 with no s and a lone ^ stay literal. "^12s" stays whole, because the 2 after ^1
// is not an s. format replaces the whole old content, "previous" here.
TEST(MStringTest, FormatFillsPlaceholders) {
    const FormatCase cases[] = {
        {"Vardel: weight values were found for vertex ^1s but mesh only has ^2s vertices",
         "Vardel: weight values were found for vertex 12 but mesh only has 10 vertices"},
        {"^2s before ^1s, ^1s again", "10 before 12, 12 again"},
        {"missing [^3s] [^9s]", "missing [] []"},
        {"caret ^^ and ^^1s", "caret ^ and ^1s"},
        {"not placeholders: ^0s ^1 ^a ^", "not placeholders: ^0s ^1 ^a ^"},
        {"^1s^2s", "1210"},
        {"^12s", "^12s"},
        {"", ""},
    };
    for (const FormatCase& c : cases) {
        MString result("previous");
        EXPECT_EQ(result.format(c.fmt, "12", "10"), MS::kSuccess);
        EXPECT_EQ(result, c.expected) << c.fmt;
    }
}

// The placeholders run in reverse, so the output reverses the arguments. When the string is both
// the format and ^1, the format "<^1s>" is still read unchanged and the result is "<<^1s>>".
TEST(MStringTest, FormatUsesAllNineArgumentsAndMayTakeItselfAsInput) {
    MString result;
    result.format("^9s^8s^7s^6s^5s^4s^3s^2s^1s", "1", "2", "3", "4", "5", "6", "7", "8", "9");
    EXPECT_EQ(result, "987654321");

    MString self("<^1s>");
    self.format(self, self);
    EXPECT_EQ(self, "<<^1s>>");
}

// Streaming writes every byte, the embedded NUL included.
TEST(MStringTest, ComparisonAndStreaming) {
    EXPECT_TRUE(MString("abc") == "abc");
    EXPECT_TRUE(MString("abc") != "abd");
    EXPECT_TRUE(MString("abc") < MString("abd"));
    std::ostringstream out;
    out << MString("a\0b", 3);
    EXPECT_EQ(out.str(), std::string("a\0b", 3));
}

} // namespace
