/*
 * Splits a scene text into tokens on demand, whose raw views point into the source, so the source
 * must outlive them. next skips whitespace and comments while counting lines, then reads a
 * semicolon, a quoted string, or a run that ends at whitespace, ';' or '"'. Each run is then
 * sorted into a number, a flag or a word.
 */
#include "TextScanner.h"

#include <charconv>
#include <cmath>

namespace host_scenefile {

namespace {

// A quote ends a run as well, so a"b" reads as the word a followed by a string.
bool endsRun(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '"';
}

// from_chars takes no leading '+', so it is skipped first. The whole run must be used: "1.5x" is
// not a number and stays a word.
bool readNumber(std::string_view run, double& out) {
    const char* begin = run.data();
    const char* end = begin + run.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, out);
    // "nan" and "inf" read as doubles, but no value of a scene is one: they stay words.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

} // namespace

// A "//" comment stops at its newline without taking it, so the next pass counts that line. An
// unclosed block comment is reported at the line where it opens, not at the end of the text.
bool TextScanner::skipSpace(ReadError& error) {
    while (pos < source.size()) {
        const char c = source[pos];
        if (c == '\n') {
            ++currentLine;
            ++pos;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++pos;
        } else if (c == '/' && pos + 1 < source.size() && source[pos + 1] == '/') {
            const std::size_t end = source.find('\n', pos);
            pos = end == std::string_view::npos ? source.size() : end;
        } else if (c == '/' && pos + 1 < source.size() && source[pos + 1] == '*') {
            // Lines inside a closed block comment are counted so that later tokens get the right
            // line.
            const std::size_t start = currentLine;
            const std::size_t end = source.find("*/", pos + 2);
            if (end == std::string_view::npos) {
                error = {start, "comment is not closed"};
                return false;
            }
            for (std::size_t i = pos; i < end; ++i)
                currentLine += source[i] == '\n' ? 1 : 0;
            pos = end + 2;
        } else {
            return true;
        }
    }
    return true;
}

// Starts with pos on the opening quote and moves pos past the closing one only on success. \n and
// \t decode to newline and tab, any other escaped character to itself. A raw newline, or a
// backslash as the last byte, leaves the string unclosed.
bool TextScanner::readString(TextToken& token, ReadError& error) {
    std::size_t i = pos + 1;
    token.text.clear();
    while (i < source.size()) {
        const char c = source[i];
        if (c == '"') {
            token.kind = TextToken::kString;
            // raw keeps the quotes and escapes as written, while text holds the decoded value.
            token.raw = source.substr(pos, i + 1 - pos);
            pos = i + 1;
            return true;
        }
        if (c == '\n')
            break;
        if (c == '\\' && i + 1 < source.size()) {
            const char e = source[i + 1];
            token.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            i += 2;
            continue;
        }
        token.text += c;
        ++i;
    }
    error = {currentLine, "string is not closed on its line"};
    return false;
}

// Each call at the end of the text gives another kEnd token, with its line and offset.
bool TextScanner::next(TextToken& token, ReadError& error) {
    if (!skipSpace(error))
        return false;
    token.line = currentLine;
    token.begin = pos;
    if (pos == source.size()) {
        token.kind = TextToken::kEnd;
        token.raw = std::string_view();
        return true;
    }
    const char c = source[pos];
    if (c == ';') {
        token.kind = TextToken::kSemicolon;
        token.raw = source.substr(pos++, 1);
        return true;
    }
    if (c == '"')
        return readString(token, error);
    std::size_t end = pos;
    while (end < source.size() && !endsRun(source[end]))
        ++end;
    token.raw = source.substr(pos, end - pos);
    pos = end;
    // Number is tried first, so "-5" is a number, "-n" a flag, and a lone "-" a word.
    if (readNumber(token.raw, token.number))
        token.kind = TextToken::kNumber;
    else if (c == '-' && token.raw.size() > 1)
        token.kind = TextToken::kFlag;
    else
        token.kind = TextToken::kWord;
    return true;
}

} // namespace host_scenefile
