#pragma once

class MPxContext;

// Base of context commands: running the command makes a tool context with makeObj, kept by
// the host under a context name.
class MPxContextCommand {
public:
    MPxContextCommand() = default;
    virtual ~MPxContextCommand() = default;
    MPxContextCommand(const MPxContextCommand&) = delete;
    MPxContextCommand& operator=(const MPxContextCommand&) = delete;

    virtual MPxContext* makeObj() = 0;
};
