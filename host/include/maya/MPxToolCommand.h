#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace host_viewport {
struct ContextEntry;
struct ContextAccess;
} // namespace host_viewport

// A command made by a tool context (MPxContext::newToolCommand) for the edit of one
// interaction. finalize ends it with doFinalize: an undoable tool command then enters the
// undo queue, named by its arguments; the host deletes any other.
class MPxToolCommand : public MPxCommand {
public:
    MPxToolCommand() = default;
    ~MPxToolCommand() override = default;

    virtual MStatus finalize();

protected:
    // The host takes the command over: do not use it after this call.
    MStatus doFinalize(MArgList& command);

private:
    friend struct host_viewport::ContextAccess;
    host_viewport::ContextEntry* owner = nullptr;
};
