#pragma once

// One run of the shell: loads the plug-in, runs the scripts in order in one session and
// tells the exit status.

#include "ShellOptions.h"

#include <iosfwd>

namespace host_shell {

enum ExitStatus { kAllSucceeded = 0, kSomeFailed = 1, kBadUsage = 2 };

// Reads every script first, so that an unreadable file stops the run before anything ran
// (kBadUsage, with a message on errors). input is read when there are no sources.
// Loads the plug-in built beside the shell; its absence is worth a warning only, so that the
// shell also runs on a build without it. False when loading failed.
bool loadDefaultPlugin(std::ostream& errors);

int runSession(const ShellOptions& options, std::istream& input, std::ostream& errors);

} // namespace host_shell
