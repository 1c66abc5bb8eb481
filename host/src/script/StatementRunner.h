#pragma once

#include "Statement.h"

#include <maya/MArgList.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace host_script {

// Runs one command; a failing status counts the statement as failed. Reporting the failure
// (and echoing the statement) is the dispatcher's business: it has the statement's text.
using CommandDispatcher = std::function<MStatus(const Statement& statement, const MArgList& args)>;

struct RunSummary {
    std::size_t succeeded = 0;
    std::size_t failed = 0;
    // True when a failure ended the run under stopAtFirstFailure, even at the last
    // statement: the rest of the session is not to run either.
    bool stopped = false;

    bool allSucceeded() const { return failed == 0; }
};

// Calls the dispatcher for each statement in order with the statement's argument list.
// With stopAtFirstFailure, the first failing statement is the last one called.
RunSummary runStatements(const std::vector<Statement>& statements,
                         const CommandDispatcher& dispatch, bool stopAtFirstFailure);

} // namespace host_script
