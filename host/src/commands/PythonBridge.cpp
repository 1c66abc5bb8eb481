/*
 * Stands in for a Python interpreter using one process-wide state. run logs every text, answers
 * texts containing the stylus call with the stored pressure formatted as a value, and fails all
 * others with a message quoting the text.
 */
#include "PythonBridge.h"

#include "../script/ScriptError.h"
#include "../script/output.h"

namespace host_commands {

namespace {

struct BridgeState {
    std::vector<std::string> log;
    double stylusPressure = 1.0;
};

BridgeState& state() {
    static BridgeState bridge;
    return bridge;
}

// The call the plug-in's paint settings make once per mouse event in tablet modes.
const char* const kStylusCall = "pluginCallbacks.getStylusIntensity()";

} // namespace

// The call matches anywhere in the text, so a longer script that contains it also counts as the
// stylus query.
bool PythonBridge::isStylusQuery(const std::string& text) {
    return text.find(kStylusCall) != std::string::npos;
}

MStatus PythonBridge::run(const std::string& text, std::string& result) {
    // The text is logged before anything else, so failed calls appear in log too.
    state().log.push_back(text);
    result.clear();
    if (isStylusQuery(text)) {
        result = host_script::formatValue(state().stylusPressure);
        return MS::kSuccess;
    }
    return MStatus(MS::kFailure, MString(("no Python interpreter in this host to run " +
                                          host_script::quotedForMessage(text))
                                             .c_str()));
}

const std::vector<std::string>& PythonBridge::log() {
    return state().log;
}

void PythonBridge::clearLog() {
    state().log.clear();
}

double PythonBridge::stylusPressure() {
    return state().stylusPressure;
}

void PythonBridge::setStylusPressure(double pressure) {
    state().stylusPressure = pressure;
}

} // namespace host_commands
