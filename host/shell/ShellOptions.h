#pragma once

// The command line of vrdl2host: options and the scripts to run, in order.

#include <string>
#include <vector>

namespace host_shell {

struct ScriptSource {
    enum class Kind { kFile, kText };
    Kind kind = Kind::kFile;
    // The path of a file, or the text given with -c.
    std::string value;
};

struct ShellOptions {
    std::vector<ScriptSource> sources; // empty: read standard input
    bool stopAtFirstFailure = false;   // -e
    bool echo = false;                 // -echo
    bool loadPlugin = true;            // not -n
    // -serve [-port N] [-web DIR] [SCENE]: the browser workspace instead of scripts.
    bool serve = false;
    int port = 0;        // 0: any free port
    std::string scene;   // opened first when not empty
    std::string webRoot; // empty: the page built beside the shell (../web from bin/)
};

// False for bad usage, with a message for standard error in error.
bool parseShellOptions(const std::vector<std::string>& arguments, ShellOptions& options,
                       std::string& error);

const char* shellUsage();

} // namespace host_shell
