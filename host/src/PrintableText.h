#pragma once

// Text from outside (a file, a script) shown inside a message. Such text may hold any bytes:
// control characters would garble the terminal, and a damaged file would be echoed in bulk.
// So it is shown escaped and cut short.

#include <cstddef>
#include <string>
#include <string_view>

namespace host_detail {

// text with control bytes, '\\' and bytes that are not part of well-formed UTF-8 written as
// escapes ("\n", "\t", "\\", "\x1b"), cut after limit characters with "..." appended.
// Printable ASCII and well-formed UTF-8 pass through.
std::string printableText(std::string_view text, std::size_t limit = 60);

// printableText in double quotes, for names in messages: "NAME".
std::string quotedText(std::string_view text, std::size_t limit = 60);

// A message as one line: control characters written as escapes ("\n", "\x1b"), everything
// else as it is. Warnings and errors are shown one per line whatever their text holds.
std::string singleLine(std::string_view text);

} // namespace host_detail
