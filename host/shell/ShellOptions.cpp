/*
 * Turns the shell's argument list into ShellOptions in one left-to-right pass, then checks how the
 * options combine. parseShellOptions resets the options, records each flag and each script source
 * in order, and hands the result to checkServeOptions. When -serve is given, checkServeOptions
 * moves the single allowed source into scene. shellUsage gives the text main prints after a usage
 * error.
 */
#include "ShellOptions.h"

namespace host_shell {

const char* shellUsage() {
    return "usage: vrdl2host [-e] [-echo] [-n] [-c TEXT]... [SCRIPT]...\n"
           "       vrdl2host -serve [-port N] [-web DIR] [-n] [SCENE]\n"
           "  -c TEXT  run TEXT as a script (in order with the script files)\n"
           "  -e       stop at the first failing command\n"
           "  -echo    print each statement before it runs\n"
           "  -n       do not load the vrdl2 plug-in at start\n"
           "  -serve   serve the browser workspace on 127.0.0.1 (port N, default any free\n"
           "           port; the page from DIR) until interrupted, with SCENE opened\n"
           "With no script and no -c, commands are read from standard input.\n";
}

namespace {

// Accepts one to five decimal digits and nothing else: no sign and no spaces. The length cap keeps
// value within int before the range check, so "70000" passes the loop and is then refused, while
// "123456" is refused by length. port is written only on success.
bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535)
        return false;
    port = value;
    return true;
}

// -serve takes at most one scene and no scripts; -port and -web belong to -serve.
bool checkServeOptions(bool servingOption, ShellOptions& options, std::string& error) {
    // Without -serve, only a stray -port or -web is an error.
    if (!options.serve) {
        if (servingOption) {
            error = "options -port and -web go with -serve";
            return false;
        }
        return true;
    }
    if (options.stopAtFirstFailure || options.echo) {
        error = "options -e and -echo do not go with -serve";
        return false;
    }
    // Under -serve a file source is a scene path, but -c text has no meaning.
    for (const ScriptSource& source : options.sources) {
        if (source.kind == ScriptSource::Kind::kText) {
            error = "option -c does not go with -serve";
            return false;
        }
    }
    if (options.sources.size() > 1) {
        error = "-serve opens one scene at most";
        return false;
    }
    // The one remaining source becomes the scene, and sources is cleared so that nothing runs it
    // as a script. For example, "-serve a.ma" yields scene "a.ma" and no sources.
    if (!options.sources.empty())
        options.scene = options.sources.front().value;
    options.sources.clear();
    return true;
}

} // namespace

bool parseShellOptions(const std::vector<std::string>& arguments, ShellOptions& options,
                       std::string& error) {
    // The options are reset first, so a reused object starts from the defaults.
    options = ShellOptions();
    // The check is deferred to the end because -port or -web may come before -serve.
    bool servingOption = false; // -port or -web given
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-c") {
            if (i + 1 == arguments.size()) {
                error = "option -c needs a text to run";
                return false;
            }
            // ++i consumes the next argument even when it starts with a dash, so "-c -e" runs the
            // text "-e".
            options.sources.push_back({ScriptSource::Kind::kText, arguments[++i]});
        } else if (argument == "-e") {
            options.stopAtFirstFailure = true;
        } else if (argument == "-echo") {
            options.echo = true;
        } else if (argument == "-n") {
            options.loadPlugin = false;
        } else if (argument == "-serve") {
            options.serve = true;
        } else if (argument == "-port" || argument == "-web") {
            if (i + 1 == arguments.size()) {
                error = "option " + argument + " needs a value";
                return false;
            }
            const std::string& value = arguments[++i];
            servingOption = true;
            if (argument == "-web") {
                options.webRoot = value;
            } else if (!parsePort(value, options.port)) {
                error = "option -port needs a number from 0 to 65535, not '" + value + "'";
                return false;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else {
            options.sources.push_back({ScriptSource::Kind::kFile, argument});
        }
    }
    // The combination is checked only after every argument is read, so the position of -serve
    // among the other options does not matter.
    return checkServeOptions(servingOption, options, error);
}

} // namespace host_shell
