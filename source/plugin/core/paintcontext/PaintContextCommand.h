#pragma once

// The context command "vrdl2PaintContext": each run makes a new paint tool context.

#include <maya/MPxContextCommand.h>

class PaintContextCommand : public MPxContextCommand {
public:
    static constexpr const char* COMMAND_NAME = "vrdl2PaintContext";

    static void* creator();
    MPxContext* makeObj() override;
};
