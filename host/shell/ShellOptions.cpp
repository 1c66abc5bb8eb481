#include "ShellOptions.h"

namespace host_shell {

const char* shellUsage() {
    return "usage: vrdl2host [-e] [-echo] [-n] [-c TEXT]... [SCRIPT]...\n"
           "  -c TEXT  run TEXT as a script (in order with the script files)\n"
           "  -e       stop at the first failing command\n"
           "  -echo    print each statement before it runs\n"
           "  -n       do not load the vrdl2 plug-in at start\n"
           "With no script and no -c, commands are read from standard input.\n";
}

bool parseShellOptions(const std::vector<std::string>& arguments, ShellOptions& options,
                       std::string& error) {
    options = ShellOptions();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-c") {
            if (i + 1 == arguments.size()) {
                error = "option -c needs a text to run";
                return false;
            }
            options.sources.push_back({ScriptSource::Kind::kText, arguments[++i]});
        } else if (argument == "-e") {
            options.stopAtFirstFailure = true;
        } else if (argument == "-echo") {
            options.echo = true;
        } else if (argument == "-n") {
            options.loadPlugin = false;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else {
            options.sources.push_back({ScriptSource::Kind::kFile, argument});
        }
    }
    return true;
}

} // namespace host_shell
