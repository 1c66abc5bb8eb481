#pragma once

#include "Token.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace host_script {

// Splits script text into tokens, one at a time, skipping whitespace (newlines included) and
// comments. The source must outlive the tokens, which refer to it.
//
// A '-' followed by a digit, or by '.' and a digit, starts a number; followed by a letter it
// starts a flag. Strings end on the line they start on.
class Lexer {
public:
    explicit Lexer(std::string_view source) : source(source) {}

    // Reads the next token into token. On malformed text returns false with a message
    // "line N: ..." in error; the lexer is then not to be asked again. At the end of the text
    // every call gives an End token.
    bool next(Token& token, std::string& error);

private:
    bool skipSpaceAndComments(std::string& error);
    bool readString(Token& token, std::string& error);
    bool readNumber(Token& token, std::string& error);
    bool readFlag(Token& token, std::string& error);
    bool readWord(Token& token, std::string& error);
    std::string_view readRun();
    char peek(std::size_t ahead) const;

    std::string_view source;
    std::size_t pos = 0;
    std::size_t line = 1;
};

} // namespace host_script
