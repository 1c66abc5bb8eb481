#pragma once

// Runs commands as the host does: finds the command (built-in or registered by a plug-in),
// makes its object, gives it its syntax, calls doIt with the statement's arguments, shows
// the result or the failure, and keeps what is undoable in the undo queue.

#include "../script/Statement.h"
#include "../script/output.h"

#include <maya/MArgList.h>
#include <maya/MStatus.h>

#include <string>
#include <string_view>

namespace host_commands {

struct RunOptions {
    // Show "// Result: ... //" and "// Error: COMMAND: TEXT //" lines.
    bool display = true;
    // Keep undoable commands in the undo queue; otherwise they are destroyed after doIt.
    bool undoEnabled = true;
};

// Runs one statement with its argument list. The command's result is given back in result
// (when not null); the process-wide current result is what it was before, so that commands
// may run commands.
MStatus runStatement(const host_script::Statement& statement, const MArgList& args,
                     const RunOptions& options, host_script::ResultValue* result = nullptr);

// Parses and runs a script text; the result is the last statement's. A text that does not
// parse runs nothing and fails with the parser's message.
MStatus runScript(std::string_view text, const RunOptions& options,
                  host_script::ResultValue* result = nullptr);

// True for a command name that a statement can run.
bool commandExists(const std::string& name);

} // namespace host_commands
