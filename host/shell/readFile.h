#pragma once

// The whole of a file the shell is pointed at (a script to run, a page to serve), as bytes.

#include <string>

namespace host_shell {

// False when path is not a regular file or cannot be read; text is then not to be used.
bool readFile(const std::string& path, std::string& text);

} // namespace host_shell
