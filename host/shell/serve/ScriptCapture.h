#pragma once

// Runs a script text in the session and keeps what it showed, line by line and in order,
// instead of writing it to standard output: results and messages (the host's display) and
// what commands print. Runs on the session thread.

#include <string>
#include <vector>

namespace host_serve {

struct OutputLine {
    // "info" (results and other messages), "warning", "error", or "output" (print).
    std::string kind;
    std::string text;
};

struct ScriptRun {
    bool ok = true; // every statement succeeded (and the text parsed)
    std::vector<OutputLine> lines;
};

// Every statement runs, also after a failing one, as in the shell without -e.
ScriptRun runScriptCaptured(const std::string& text);

// {"ok": true, "lines": [{"kind": "info", "text": "// Result: 1 //"}, ...]}
std::string scriptRunJson(const ScriptRun& run);

} // namespace host_serve
