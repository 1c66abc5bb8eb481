#pragma once

#include <maya/MStatus.h>

typedef unsigned long long MCallbackId;

// Base of the host's message classes: callbacks registered with them are removed here.
class MMessage {
public:
    typedef void (*MBasicFunction)(void* clientData);

    // kFailure for an id that names no callback.
    static MStatus removeCallback(MCallbackId id);
};
