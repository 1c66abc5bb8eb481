#pragma once

#include "Statement.h"

#include <string>
#include <string_view>
#include <vector>

namespace host_script {

struct ParseResult {
    // On an error, the statements before the malformed one; a caller that must not run a
    // partly understood script checks ok() first.
    std::vector<Statement> statements;
    // "line N: ...", empty when the whole text parsed.
    std::string error;

    bool ok() const { return error.empty(); }
};

// Parses a whole script: statements of a command name and its arguments, each ended by ';'
// (the last may omit it; empty statements are skipped). Never recurses on the input's
// structure, and allocates in proportion to the input only.
ParseResult parseScript(std::string_view source);

} // namespace host_script
