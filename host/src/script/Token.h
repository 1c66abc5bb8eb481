#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host_script {

enum class TokenKind {
    Word,   // command and node names, plugs, components, paths, boolean words
    Flag,   // -name
    String, // "..."
    Int,
    Double,
    LeftBrace,
    RightBrace,
    Comma,
    Semicolon,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::size_t line = 1;
    // The token as it stands in the source: strings with their quotes and escapes.
    std::string_view written;
    // Strings decoded; every other token as written (flags keep their dash).
    std::string text;
    int intValue = 0;
    // Set for both number kinds, so that an Int reads as a double without conversion.
    double doubleValue = 0.0;
};

} // namespace host_script
