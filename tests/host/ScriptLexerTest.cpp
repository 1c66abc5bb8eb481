// Tokens of the script language: every argument kind, escapes, comments and line counting,
// numbers against flags, and the messages for malformed text.

#include "../../host/src/script/Lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host_script::Lexer;
using host_script::Token;
using host_script::TokenKind;

const char* kindName(TokenKind kind) {
    switch (kind) {
    case TokenKind::Word:
        return "Word";
    case TokenKind::Flag:
        return "Flag";
    case TokenKind::String:
        return "String";
    case TokenKind::Int:
        return "Int";
    case TokenKind::Double:
        return "Double";
    case TokenKind::LeftBrace:
        return "{";
    case TokenKind::RightBrace:
        return "}";
    case TokenKind::Comma:
        return ",";
    case TokenKind::Semicolon:
        return ";";
    case TokenKind::End:
        return "End";
    }
    return "?";
}

// Tokens up to the end, each as "Kind:text" (numbers show their value), joined by spaces;
// the error message instead when the lexer refuses the text.
std::string lex(const std::string& source) {
    Lexer lexer(source);
    std::string out;
    for (int guard = 0; guard < 1000; ++guard) {
        Token token;
        std::string error;
        if (!lexer.next(token, error))
            return error;
        if (token.kind == TokenKind::End)
            return out;
        if (!out.empty())
            out += ' ';
        out += kindName(token.kind);
        if (token.kind == TokenKind::Int)
            out += ":" + std::to_string(token.intValue);
        else if (token.kind == TokenKind::Double)
            out += ":" + std::to_string(token.doubleValue);
        else if (token.kind != TokenKind::LeftBrace && token.kind != TokenKind::RightBrace &&
                 token.kind != TokenKind::Comma && token.kind != TokenKind::Semicolon)
            out += ":" + token.text;
    }
    return "lexer does not end";
}

struct LexCase {
    std::string source;
    std::string tokens;
};

TEST(ScriptLexerTest, TokenTable) {
    const LexCase cases[] = {
        {"createNode transform -n \"pPlane1\";",
         "Word:createNode Word:transform Flag:-n String:pPlane1 ;"},
        {"", ""},
        {"  \n\t\r\n ", ""},
        // Escapes that stand only in later strings of a line are still found there.
        {"a \"x\" \"y\\\"z\" \"\" \"w\\n\"", "Word:a String:x String:y\"z String: String:w\n"},
        // Numbers: signs, points, exponents; integers beyond int are doubles.
        {"0 7 -1 +2 -0", "Int:0 Int:7 Int:-1 Int:2 Int:0"},
        {".5 -.5 +.25 1. 1.5e3 -2E-2 1e+2",
         "Double:0.500000 Double:-0.500000 Double:0.250000 Double:1.000000 Double:1500.000000 "
         "Double:-0.020000 Double:100.000000"},
        {"3000000000 -2147483648", "Double:3000000000.000000 Int:-2147483648"},
        // A dash followed by a digit or a point and a digit is a number; by a letter a flag.
        {"-q -1 -query -.5 -x1 -ai",
         "Flag:-q Int:-1 Flag:-query Double:-0.500000 Flag:-x1 Flag:-ai"},
        {"-p 0 1 0", "Flag:-p Int:0 Int:1 Int:0"},
        // Bare words: plugs, components, paths, wildcards, namespaces, booleans.
        {"arm.vtx[3] arm.vtx[3:7] arm.f[2] arm.e[5]",
         "Word:arm.vtx[3] Word:arm.vtx[3:7] Word:arm.f[2] Word:arm.e[5]"},
        {"node.attr[3].child[2] |grp|arm *Shape* ns:node",
         "Word:node.attr[3].child[2] Word:|grp|arm Word:*Shape* Word:ns:node"},
        {"/tmp/scene-1.ma .translateX", "Word:/tmp/scene-1.ma Word:.translateX"},
        {"true false on off yes no", "Word:true Word:false Word:on Word:off Word:yes Word:no"},
        // Strings: the four escapes, other escaped characters stand for themselves.
        {R"("a\"b" "c\\d" "e\nf" "g\th" "\q" "")",
         "String:a\"b String:c\\d String:e\nf String:g\th String:q String:"},
        {R"("with ; and { } // inside")", "String:with ; and { } // inside"},
        {R"("a""b"x"c")", "String:a String:b Word:x String:c"},
        // Brace lists and separators need no spaces.
        {"{\"a\", 1,-2.5}", "{ String:a , Int:1 , Double:-2.500000 }"},
        {"a;b;", "Word:a ; Word:b ;"},
        // Comments, also directly after a word; newlines are whitespace.
        {"a // comment ; b\nc", "Word:a Word:c"},
        {"a/* x\n y */b//z", "Word:a Word:b"},
        {"a /* // */ b", "Word:a Word:b"},
        {"a //", "Word:a"},
        {"print \"\xc3\xa9t\xc3\xa9\" caf\xc3\xa9",
         "Word:print String:\xc3\xa9t\xc3\xa9 Word:caf\xc3\xa9"},
    };
    for (const LexCase& c : cases)
        EXPECT_EQ(lex(c.source), c.tokens) << "source: " << c.source;
}

TEST(ScriptLexerTest, LinesCountedAcrossCommentsAndLineEndings) {
    const std::string source = "a\r\nb /* one\ntwo\n */ c // x\n\nd \"e\"";
    Lexer lexer(source);
    const std::size_t expected[] = {1, 2, 4, 6, 6};
    for (const std::size_t line : expected) {
        Token token;
        std::string error;
        ASSERT_TRUE(lexer.next(token, error)) << error;
        EXPECT_EQ(token.line, line) << token.text;
    }
    Token end;
    std::string error;
    ASSERT_TRUE(lexer.next(end, error));
    EXPECT_EQ(end.kind, TokenKind::End);
    ASSERT_TRUE(lexer.next(end, error));
    EXPECT_EQ(end.kind, TokenKind::End);
}

TEST(ScriptLexerTest, StringsKeepTheirWrittenForm) {
    const std::string source = R"(  "a\"b\n"  )";
    Lexer lexer(source);
    Token token;
    std::string error;
    ASSERT_TRUE(lexer.next(token, error));
    EXPECT_EQ(token.written, R"("a\"b\n")");
    EXPECT_EQ(token.text, "a\"b\n");
}

// Long literals are read in runs between the bytes that interrupt them; escapes scattered
// at irregular distances (an escaped quote among them, before the real closing quote) and a
// line ending after a long run must still be found where they stand.
TEST(ScriptLexerTest, LongStringsDecodeEscapesWhereverTheyStand) {
    std::string source = "a \"";
    std::string decoded;
    const char* escapes[] = {"\\\"", "\\\\", "\\n", "\\q", "\\t"};
    const char decodedEscapes[] = {'"', '\\', '\n', 'q', '\t'};
    for (int k = 0; k < 200; ++k) {
        const std::string run(static_cast<std::size_t>(k * 37 % 101),
                              static_cast<char>('a' + k % 26));
        source += run + escapes[k % 5];
        decoded += run + decodedEscapes[k % 5];
    }
    source += std::string(5000, ',') + "\" \"" + std::string(3000, '0') + "\n\"";
    decoded += std::string(5000, ',');
    Lexer lexer(source);
    Token token;
    std::string error;
    ASSERT_TRUE(lexer.next(token, error));
    ASSERT_TRUE(lexer.next(token, error)) << error;
    EXPECT_EQ(token.kind, TokenKind::String);
    EXPECT_EQ(token.text, decoded);
    EXPECT_EQ(token.written.size(), source.size() - 2 - 2 - 3000 - 2);
    EXPECT_FALSE(lexer.next(token, error));
    EXPECT_EQ(error, "line 1: unterminated string");
}

TEST(ScriptLexerTest, ErrorTable) {
    const LexCase cases[] = {
        {"print \"abc", "line 1: unterminated string"},
        {"a\n\nprint \"abc\ndef\"", "line 3: unterminated string"},
        {"a \"x\" \"y\n\"", "line 1: unterminated string"},
        {"print \"abc\\", "line 1: unterminated string"},
        {"print \"abc\\\n\"", "line 1: unterminated string"},
        {"a /* x\n\n", "line 1: unterminated comment"},
        {"a\nb /* x /", "line 2: unterminated comment"},
        {"a\n\n\n $b", "line 4: unexpected '$'"},
        {"a - b", "line 1: unexpected '-'"},
        {"a --q", "line 1: unexpected '-'"},
        {"a +x", "line 1: unexpected '+'"},
        {std::string("a \x01"), "line 1: unexpected byte 0x01"},
        {std::string("a \0", 3), "line 1: unexpected byte 0x00"},
        {"a 1x", "line 1: invalid number '1x'"},
        {"a 1e", "line 1: invalid number '1e'"},
        {"a 1.2.3", "line 1: invalid number '1.2.3'"},
        {"a -1-2", "line 1: invalid number '-1-2'"},
        {"a 1e999", "line 1: number out of range '1e999'"},
        {"a -foo.bar", "line 1: invalid flag '-foo.bar'"},
        {"a b[3", "line 1: unbalanced brackets in 'b[3'"},
        {"a b]", "line 1: unbalanced brackets in 'b]'"},
        {"a b[[1]]", "line 1: unbalanced brackets in 'b[[1]]'"},
        {"a " + std::string(100, 'x') + "[",
         "line 1: unbalanced brackets in '" + std::string(40, 'x') + "...'"},
    };
    for (const LexCase& c : cases)
        EXPECT_EQ(lex(c.source), c.tokens) << "source: " << c.source;
}

} // namespace
