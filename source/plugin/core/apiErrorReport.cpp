/*
 * Reports where a host call failed and its status text on stderr, then returns the status
 * unchanged.
 */
#include "core/apiErrorReport.h"

#include <cstdio>

MStatus reportApiError(const MStatus& status, const char* sourcePath, int line) {
    std::fprintf(stderr, "\nAPI error detected in %s at line %d\n", sourcePath, line);
    std::fflush(stderr);
    status.perror("");
    return status;
}
