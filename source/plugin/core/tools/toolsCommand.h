#pragma once

// The tools command, "vrdl2Tools": one JSON object as its only argument names a tool and
// carries the tool's arguments. Tools that change weights or layers stay in the host's undo
// queue through the command; file export and import do not.

#include "core/tools/SingleTool.h"

#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

#include <rapidjson/document.h>

#include <memory>

class MArgList;
class SkinLayerManager;

// Registration face: no syntax, so the host hands over the raw argument list.
struct ToolsCommandStub {
    static constexpr const char* COMMAND_NAME = "vrdl2Tools";
    static constexpr MSyntax (*syntaxCreator)() = nullptr;
    static void* creator();
};

class ToolsCommand : public MPxCommand {
public:
    ~ToolsCommand() override;
    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    // Exactly when a tool ran: export and import leave nothing to undo.
    bool isUndoable() const override { return tool != nullptr; }

private:
    MStatus runTool(std::unique_ptr<SingleTool> created, const rapidjson::Document& document);
    MStatus exportJsonFile(const rapidjson::Document& document);
    MStatus importJsonFile(const rapidjson::Document& document);

    std::unique_ptr<SingleTool> tool;
};

// The manager of the host node named by the document's member key (a skinned mesh, its shape or
// skin cluster), or of the reference mesh for "-reference-mesh-". A value that is not a string
// is an invalid parameter; a name without a manager is a failure. Both name the member.
MStatus requireManager(const rapidjson::Value& document, const char* key, SkinLayerManager*& out);

// requireManager on the object's member key; a failure is reported on the error stream (see
// reportApiError) before it is returned.
MStatus requireManagerMember(const rapidjson::Value& document, const char* key,
                             SkinLayerManager*& out);

// Writes "\nAPI error detected in source/plugin/core/tools/toolsCommand at line LINE\n" and
// the status's own text to the error stream, and returns the status.
MStatus reportApiError(const MStatus& status, int line);
