#pragma once

// How the interchange format tables match what a command names: type names and file
// extensions are compared without case.

#include <string>

namespace host_interchange {

// text with ASCII letters in lower case.
std::string lowered(std::string text);

// The path's extension with its dot, in lower case; empty when the last part of the path has
// no dot.
std::string extensionOf(const std::string& path);

} // namespace host_interchange
