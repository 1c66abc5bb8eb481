// vrdl2host: runs scripts of the host's command language with the plug-in loaded.

#include "ShellOptions.h"
#include "ShellSession.h"
#include "serve/ServeMode.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Drops the program name; every later argument goes to the parser in order.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    host_shell::ShellOptions options;
    std::string error;
    if (!host_shell::parseShellOptions(arguments, options, error)) {
        std::cerr << "vrdl2host: " << error << '\n' << host_shell::shellUsage();
        return host_shell::kBadUsage;
    }
    // -serve hands the run to the browser workspace server; otherwise scripts run with standard
    // input and error.
    if (options.serve)
        return host_serve::runServe(options, std::cerr);
    return host_shell::runSession(options, std::cin, std::cerr);
}
