#pragma once

// How commands that answer with plain statuses report a failed host call: where it happened on
// the error stream, then the host's own text of the status.

#include <maya/MStatus.h>

// Writes "\nAPI error detected in SOURCE at line LINE\n" and the status's text to the error
// stream; returns the status.
MStatus reportApiError(const MStatus& status, const char* sourcePath, int line);
