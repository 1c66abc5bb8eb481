#pragma once

// One run of a tool of the tools command. The command keeps the tool for the host's undo queue;
// the tool holds everything its undo and redo need.

#include <maya/MStatus.h>

#include <rapidjson/document.h>

class SingleTool {
public:
    SingleTool() = default;
    SingleTool(const SingleTool&) = delete;
    SingleTool& operator=(const SingleTool&) = delete;

    // Reads the tool's arguments from the command's JSON object and runs it once.
    virtual MStatus doIt(const rapidjson::Document& document) = 0;
    virtual MStatus redoIt() = 0;
    virtual MStatus undoIt() = 0;
    virtual ~SingleTool() = default;
};
