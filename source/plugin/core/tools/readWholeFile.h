#pragma once

// A file's whole content in memory, followed by a terminating zero, so that the JSON parser
// can work on it in place.

#include <string>
#include <vector>

namespace ImportExport {

// Answers 0 and fills text, or the errno of the failure (a directory gives EISDIR).
int readWholeFile(const std::string& path, std::vector<char>& text);

} // namespace ImportExport
