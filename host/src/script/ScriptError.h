#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host_script {

// "line N: message", the form every complaint about a script takes.
std::string lineError(std::size_t line, std::string_view message);

// The text in single quotes for a message, cut short (with "...") when long, so that a
// message names the offending text without reproducing a whole line of data.
std::string quotedForMessage(std::string_view text);

} // namespace host_script
