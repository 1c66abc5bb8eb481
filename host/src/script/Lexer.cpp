#include "Lexer.h"

#include "../NumberText.h"
#include "ScriptError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace host_script {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Bytes of UTF-8 sequences are taken as word characters so that names and paths in other
// scripts than Latin pass through untouched.
bool isWordByte(char c) {
    if (isLetter(c) || isDigit(c) || static_cast<unsigned char>(c) >= 0x80)
        return true;
    switch (c) {
    case '_':
    case '.':
    case '|':
    case '*':
    case '?':
    case ':':
    case '[':
    case ']':
    case '/':
    case '-':
    case '+':
    case '~':
    case '#':
        return true;
    default:
        return false;
    }
}

// A word may begin with any word character but those that begin numbers and flags, and
// brackets, which only follow a name.
bool startsWord(char c) {
    return isWordByte(c) && !isDigit(c) && c != '-' && c != '+' && c != '[' && c != ']';
}

// The whole run must be a decimal number: optional sign, digits with an optional point (at
// least one digit on either side), optional exponent.
struct NumberShape {
    bool valid = false;
    bool integer = false;
};

NumberShape numberShape(std::string_view text) {
    NumberShape shape;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    bool integer = true;
    if (i < text.size() && text[i] == '.') {
        integer = false;
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return shape;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        integer = false;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return shape;
    }
    shape.valid = i == text.size();
    shape.integer = integer;
    return shape;
}

std::string describeByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
        return std::string("'") + c + "'";
    char text[8];
    std::snprintf(text, sizeof(text), "0x%02x", byte);
    return std::string("byte ") + text;
}

// '"', '\\' and any other escaped character stand for themselves.
char escapedByte(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    default:
        return c;
    }
}

// The next offset of one byte value at or after a position, below a limit (the limit when
// there is none). A search is made again only once the position has passed the last one
// found, or the limit the last miss. So a string literal of megabytes is scanned by memchr a
// few times over instead of byte by byte, and a text of many short strings is not scanned to
// its end for each of them.
class NextByte {
public:
    NextByte(std::string_view text, char byte) : text(text), byte(byte) {}

    std::size_t from(std::size_t pos, std::size_t limit) {
        const bool hitAhead = searched && found < searchedLimit && found >= pos;
        const bool missCovers =
            searched && found == searchedLimit && pos >= searchedFrom && limit <= searchedLimit;
        if (hitAhead)
            return std::min(found, limit);
        if (missCovers)
            return limit;
        searched = true;
        searchedFrom = pos;
        searchedLimit = limit;
        const void* hit = pos < limit ? std::memchr(text.data() + pos, byte, limit - pos) : nullptr;
        found = hit == nullptr
                    ? limit
                    : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        return found;
    }
    std::size_t from(std::size_t pos) { return from(pos, text.size()); }

private:
    std::string_view text;
    char byte;
    bool searched = false;
    std::size_t searchedFrom = 0;
    std::size_t searchedLimit = 0;
    std::size_t found = 0;
};

} // namespace

char Lexer::peek(std::size_t ahead) const {
    return pos + ahead < source.size() ? source[pos + ahead] : '\0';
}

bool Lexer::skipSpaceAndComments(std::string& error) {
    while (pos < source.size()) {
        const char c = source[pos];
        if (isSpace(c)) {
            if (c == '\n')
                ++line;
            ++pos;
        } else if (c == '/' && peek(1) == '/') {
            while (pos < source.size() && source[pos] != '\n')
                ++pos;
        } else if (c == '/' && peek(1) == '*') {
            const std::size_t startLine = line;
            const std::size_t end = source.find("*/", pos + 2);
            const std::size_t stop = end == std::string_view::npos ? source.size() : end;
            for (std::size_t i = pos; i < stop; ++i)
                line += source[i] == '\n' ? 1 : 0;
            if (end == std::string_view::npos) {
                error = lineError(startLine, "unterminated comment");
                return false;
            }
            pos = end + 2;
        } else {
            return true;
        }
    }
    return true;
}

// Word characters from the current position on. A '/' that opens a comment ends the run,
// so that a comment may follow a word without a space.
std::string_view Lexer::readRun() {
    const std::size_t begin = pos;
    while (pos < source.size() && isWordByte(source[pos])) {
        if (source[pos] == '/' && (peek(1) == '/' || peek(1) == '*'))
            break;
        ++pos;
    }
    return source.substr(begin, pos - begin);
}

bool Lexer::readString(Token& token, std::string& error) {
    ++pos; // opening quote
    const std::size_t begin = pos - 1;
    token.kind = TokenKind::String;
    NextByte quote(source, '"');
    NextByte backslash(source, '\\');
    NextByte newline(source, '\n');
    NextByte carriageReturn(source, '\r');
    // Without escapes the text is exactly what lies before the closing quote.
    token.text.reserve(quote.from(pos) - pos);
    while (pos < source.size()) {
        // Escapes and line ends matter only before the next quote.
        const std::size_t close = quote.from(pos);
        const std::size_t stop =
            std::min(std::min(close, backslash.from(pos, close)),
                     std::min(newline.from(pos, close), carriageReturn.from(pos, close)));
        token.text.append(source.data() + pos, stop - pos);
        pos = stop;
        if (pos >= source.size())
            break;
        char c = source[pos];
        if (c == '"') {
            ++pos;
            token.written = source.substr(begin, pos - begin);
            return true;
        }
        if (c == '\n' || c == '\r')
            break;
        ++pos; // the backslash
        if (pos >= source.size() || source[pos] == '\n' || source[pos] == '\r')
            break;
        token.text += escapedByte(source[pos]);
        ++pos;
    }
    error = lineError(token.line, "unterminated string");
    return false;
}

bool Lexer::readNumber(Token& token, std::string& error) {
    const std::string_view run = readRun();
    token.written = run;
    token.text = std::string(run);
    const NumberShape shape = numberShape(run);
    if (!shape.valid) {
        error = lineError(token.line, "invalid number " + quotedForMessage(run));
        return false;
    }
    if (shape.integer) {
        if (const std::optional<int> value = host_detail::parseWholeInt(run)) {
            token.kind = TokenKind::Int;
            token.intValue = *value;
            token.doubleValue = static_cast<double>(*value);
            return true;
        }
    }
    // Integers beyond the int range are kept as doubles rather than refused.
    if (const std::optional<double> value = host_detail::parseWholeDouble(run)) {
        token.kind = TokenKind::Double;
        token.doubleValue = *value;
        return true;
    }
    error = lineError(token.line, "number out of range " + quotedForMessage(run));
    return false;
}

bool Lexer::readFlag(Token& token, std::string& error) {
    const std::string_view run = readRun();
    token.kind = TokenKind::Flag;
    token.written = run;
    token.text = std::string(run);
    for (std::size_t i = 1; i < run.size(); ++i) {
        if (!isLetter(run[i]) && !isDigit(run[i]) && run[i] != '_') {
            error = lineError(token.line, "invalid flag " + quotedForMessage(run));
            return false;
        }
    }
    return true;
}

bool Lexer::readWord(Token& token, std::string& error) {
    const std::string_view run = readRun();
    token.kind = TokenKind::Word;
    token.written = run;
    token.text = std::string(run);
    // Brackets index plugs and components, one level deep: a[3].b[2], a.vtx[3:7].
    bool open = false;
    for (const char c : run) {
        if (c == '[' || c == ']') {
            if (open == (c == '[')) {
                error = lineError(token.line, "unbalanced brackets in " + quotedForMessage(run));
                return false;
            }
            open = c == '[';
        }
    }
    if (open) {
        error = lineError(token.line, "unbalanced brackets in " + quotedForMessage(run));
        return false;
    }
    return true;
}

bool Lexer::next(Token& token, std::string& error) {
    token = Token();
    if (!skipSpaceAndComments(error))
        return false;
    token.line = line;
    if (pos >= source.size()) {
        token.kind = TokenKind::End;
        token.written = source.substr(source.size());
        return true;
    }
    const char c = source[pos];
    const char next = peek(1);
    const bool signedNumber =
        (c == '-' || c == '+') && (isDigit(next) || (next == '.' && isDigit(peek(2))));
    if (isDigit(c) || (c == '.' && isDigit(next)) || signedNumber)
        return readNumber(token, error);
    if (c == '-' && isLetter(next))
        return readFlag(token, error);
    if (c == '"')
        return readString(token, error);
    if (startsWord(c))
        return readWord(token, error);

    TokenKind single = TokenKind::End;
    switch (c) {
    case '{':
        single = TokenKind::LeftBrace;
        break;
    case '}':
        single = TokenKind::RightBrace;
        break;
    case ',':
        single = TokenKind::Comma;
        break;
    case ';':
        single = TokenKind::Semicolon;
        break;
    default:
        error = lineError(line, "unexpected " + describeByte(c));
        return false;
    }
    token.kind = single;
    token.written = source.substr(pos, 1);
    token.text = std::string(token.written);
    ++pos;
    return true;
}

} // namespace host_script
