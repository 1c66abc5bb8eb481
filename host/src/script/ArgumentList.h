#pragma once

#include "Statement.h"

#include <maya/MArgList.h>

namespace host_script {

// The argument list a command receives for a parsed statement. Words (boolean words
// included) and strings become strings, so that a command reads either as a name or a
// boolean as it needs; flags stay flags. A brace list becomes an int array when all its
// elements are integers, a double array when all are numbers, and otherwise a string
// array (numbers as written); an empty list is an empty string array.
MArgList toArgList(const Statement& statement);
// The same, taking the arguments' texts instead of copying them: the statement keeps its
// command, line and text, its arguments are left empty.
MArgList toArgList(Statement&& statement);

} // namespace host_script
