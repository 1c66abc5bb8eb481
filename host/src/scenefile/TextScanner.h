#pragma once

// Tokens of a text scene, read straight from the file's text without copying: scene files
// hold millions of numbers, so numbers are converted in place (from_chars) and only strings
// are decoded. Comments ("//" to the end of the line, "/* */") and whitespace are skipped.

#include "ReadError.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace host_scenefile {

struct TextToken {
    enum Kind { kWord, kFlag, kString, kNumber, kSemicolon, kEnd } kind = kEnd;
    std::string_view raw; // as written, strings with their quotes
    std::string text;     // strings decoded
    double number = 0;
    std::size_t line = 1;
    std::size_t begin = 0; // offset of the token in the source
};

class TextScanner {
public:
    explicit TextScanner(std::string_view source) : source(source) {}

    // False with the line and a message on malformed text (unterminated string or comment).
    bool next(TextToken& token, ReadError& error);
    std::size_t line() const { return currentLine; }
    std::size_t offset() const { return pos; }
    std::size_t remaining() const { return source.size() - pos; }
    std::string_view text(std::size_t begin, std::size_t end) const {
        return source.substr(begin, end - begin);
    }

private:
    bool skipSpace(ReadError& error);
    bool readString(TextToken& token, ReadError& error);

    std::string_view source;
    std::size_t pos = 0;
    std::size_t currentLine = 1;
};

} // namespace host_scenefile
