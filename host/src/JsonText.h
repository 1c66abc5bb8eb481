#pragma once

// Pieces of JSON text written by hand: the host's answers to `-q` queries and the workspace
// server's replies are built as strings, without a JSON library.

#include <string>

namespace host_detail {

// A JSON string literal of text (quotes, backslashes and control characters escaped).
std::string jsonQuoted(const std::string& text);

// Appends the shortest text that reads back as the same double, or null for infinities and
// NaN (JSON has neither). Appends in place: streams of large meshes write millions.
void appendJsonNumber(std::string& out, double value);

} // namespace host_detail
