#pragma once

// `vrdl2host -serve`: loads the plug-in, opens the scene, serves the workspace on
// 127.0.0.1 and runs the session on the calling thread until SIGINT or SIGTERM.

#include "ShellOptions.h"

#include <iosfwd>

namespace host_serve {

// The exit status: 0 after a clean shutdown, 1 when the plug-in or the scene failed to load
// or the port could not be had.
int runServe(const host_shell::ShellOptions& options, std::ostream& errors);

// The page built beside the shell: DIR/../web for the shell in DIR.
std::string defaultWebRoot();

} // namespace host_serve
