/*
 * Dispatches parsed statements in order, turning each into an argument list, and counts successes
 * and failures, optionally ending at the first failure.
 */
#include "StatementRunner.h"

#include "ArgumentList.h"

namespace host_script {

RunSummary runStatements(const std::vector<Statement>& statements,
                         const CommandDispatcher& dispatch, bool stopAtFirstFailure) {
    RunSummary summary;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const MStatus status = dispatch(statements[i], toArgList(statements[i]));
        // A status that converts to false counts the statement as failed.
        if (status) {
            ++summary.succeeded;
            continue;
        }
        ++summary.failed;
        if (stopAtFirstFailure) {
            summary.stopped = true;
            return summary;
        }
    }
    return summary;
}

} // namespace host_script
