#pragma once

// The failure convention of the plug-in: a host status that matters is checked right after the
// call, and a failure leaves through a StatusException instead of being passed up by hand.

#include "core/StatusException.h"

#include <maya/MStatus.h>
#include <maya/MString.h>

[[noreturn]] inline void throwStatusException(const MString& message, const MStatus& status) {
    throw StatusException(status, message);
}

// CHECK_STATUS(message, status): nothing on success, a StatusException otherwise. The message is
// only turned into a host string when the check fails.
#define CHECK_STATUS(message, status)                                                              \
    do {                                                                                           \
        const MStatus checkStatus_status_ = (status);                                              \
        if (!checkStatus_status_)                                                                  \
            throwStatusException((message), checkStatus_status_);                                  \
    } while (false)
