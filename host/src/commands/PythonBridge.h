#pragma once

// The host's Python command facility. This host embeds no interpreter: it records every text
// it is asked to run (scripts check what a plug-in asked for), answers the one query a
// plug-in makes of the script package, the stylus pressure, and fails anything else, as a
// host without the script package would.

#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace host_commands {

class PythonBridge {
public:
    // Records the text; on success result holds what the script returned (as text).
    static MStatus run(const std::string& text, std::string& result);

    static const std::vector<std::string>& log();
    static void clearLog();

    // What the stylus query answers; 1 (full pressure) until set.
    static double stylusPressure();
    static void setStylusPressure(double pressure);

    // True for a text that asks the script package for the stylus pressure.
    static bool isStylusQuery(const std::string& text);
};

} // namespace host_commands
