/*
 * Keeps the single process-wide result of the last command in a function-local static; clearing
 * resets it to monostate.
 */
#include "CommandResult.h"

namespace host_detail {

host_script::ResultValue& currentCommandResult() {
    static host_script::ResultValue result;
    return result;
}

void clearCurrentCommandResult() {
    currentCommandResult() = std::monostate();
}

} // namespace host_detail
