#pragma once

// The result of the command that ran last: one value for the whole process, as commands set
// it through static MPxCommand members. The command engine clears it before a command runs
// and prints it (host_script::formatValue) after.

#include "../script/output.h"

namespace host_detail {

host_script::ResultValue& currentCommandResult();
void clearCurrentCommandResult();

} // namespace host_detail
