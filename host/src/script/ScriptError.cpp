/*
 * Formats script error text: a "line N: " prefix before a message, and a shortened excerpt of
 * offending text in single quotes.
 */
#include "ScriptError.h"

#include "../PrintableText.h"

namespace host_script {
namespace {

// Length limit passed to printableText for quoted excerpts.
constexpr std::size_t QUOTED_LIMIT = 40;

} // namespace

std::string lineError(std::size_t line, std::string_view message) {
    std::string text = "line " + std::to_string(line) + ": ";
    text += message;
    return text;
}

std::string quotedForMessage(std::string_view text) {
    return "'" + host_detail::printableText(text, QUOTED_LIMIT) + "'";
}

} // namespace host_script
