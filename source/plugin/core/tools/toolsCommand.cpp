/*
 * Runs the vrdl2Tools command and holds the argument checks the tools share. doIt parses the
 * single argument as a JSON object and reads its "tool" string. A weight tool is created and
 * handed to runTool, which keeps it for undo and redo only when its doIt succeeds; file export and
 * import keep no tool. requireManager turns a node name, or the reference mesh's name, into a
 * SkinLayerManager, and SingleChangeTool's helpers then bind that manager, a layer and the change,
 * in that order.
 */
#include "core/tools/toolsCommand.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/assertions.h"
#include "core/tools/AssignToClosestJointTool.h"
#include "core/tools/FloodWeightsTool.h"
#include "core/tools/ImportExport.h"
#include "core/tools/SingleChangeTool.h"
#include "core/tools/ToolArguments.h"
#include "core/tools/TransferWeightsTool.h"
#include "core/tools/UnifyWeightsTool.h"
#include "core/transfer/ReferenceMeshHolder.h"

#include <maya/MArgList.h>
#include <maya/MObject.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Every tool's argument failures are reported from this file, under this name.
constexpr const char* SOURCE_PATH = "source/plugin/core/tools/toolsCommand";

// Returns from the enclosing function with the reported status when it is a failure.
#define RETURN_REPORTED_ON_FAILURE(expression)                                                     \
    do {                                                                                           \
        const MStatus reportedStatus_ = (expression);                                              \
        if (!reportedStatus_)                                                                      \
            return reportApiError(reportedStatus_, __LINE__);                                      \
    } while (false)

// Nesting depth is the script's to choose: the iterative parser keeps it off the call stack.
constexpr unsigned int PARSE_FLAGS = rapidjson::kParseIterativeFlag;

// Only the first argument is read, as a string, and a failure to read it is an invalid parameter.
// The text is parsed with its explicit length; a parse error or a top-level value other than an
// object, such as an array or a number, gets the same message.
MStatus parseArgument(const MArgList& args, rapidjson::Document& document) {
    MStatus status;
    const MString text = args.asString(0, &status);
    if (!status)
        return ToolArguments::invalid("the argument must be one JSON object naming a tool");
    document.Parse<PARSE_FLAGS>(text.asChar(), text.length());
    if (document.HasParseError() || !document.IsObject())
        return ToolArguments::invalid("the argument is no JSON object");
    return MS::kSuccess;
}

// Answers empty when the member is missing, is not a string or is an empty string, so callers that
// must tell these apart look the member up themselves. The stored length keeps any NUL inside the
// string.
std::string memberString(const rapidjson::Value& document, const char* key) {
    const rapidjson::Value* value = ToolArguments::findMember(document, key);
    if (value == nullptr || !value->IsString())
        return std::string();
    return std::string(value->GetString(), value->GetStringLength());
}

// Null when no reference mesh holder exists, else whatever the holder's manager is.
SkinLayerManager* referenceMeshManager() {
    return ReferenceMeshHolder::instance == nullptr ? nullptr
                                                    : ReferenceMeshHolder::instance->getManager();
}

// The host resolves the name through a selection list; a name it cannot add, or whose first item
// has no dependency node, gives null, as does a node without a manager.
SkinLayerManager* managerOfNode(const MString& name) {
    MSelectionList list;
    if (!list.add(name))
        return nullptr;
    MObject node;
    if (!list.getDependNode(0, node))
        return nullptr;
    return SkinLayerManager::findManager(node);
}

} // namespace

// ---- argument checks shared by the tools

MStatus reportApiError(const MStatus& status, int line) {
    // The stream is flushed so that this line appears before the status's own text.
    std::fprintf(stderr, "\nAPI error detected in %s at line %d\n", SOURCE_PATH, line);
    std::fflush(stderr);
    status.perror("");
    return status;
}

MStatus requireManager(const rapidjson::Value& document, const char* key, SkinLayerManager*& out) {
    out = nullptr;
    const rapidjson::Value* value = ToolArguments::findMember(document, key);
    const std::string member = std::string("\"") + key + "\"";
    if (value == nullptr || !value->IsString())
        return ToolArguments::invalid(member + " must name a skinned mesh or its skin cluster");
    const char* name = value->GetString();
    const std::string noLayers = member + ": no layer data found for \"" + name + "\"";
    // A name with a NUL inside names no node; the host would only see its first part.
    if (std::strlen(name) != value->GetStringLength())
        return MStatus(MS::kFailure, MString(noLayers.c_str()));
    // Only an exact match of the reference mesh's name takes the reference manager; every other
    // name is looked up as a host node.
    if (std::strcmp(name, ReferenceMeshHolder::REFERENCE_MESH_NAME) == 0)
        out = referenceMeshManager();
    else
        out = managerOfNode(MString(name));
    // A name with no manager fails with the same message as a name holding a NUL, not as an
    // invalid parameter.
    return out == nullptr ? MStatus(MS::kFailure, MString(noLayers.c_str()))
                          : MStatus(MS::kSuccess);
}

MStatus requireManagerMember(const rapidjson::Value& document, const char* key,
                             SkinLayerManager*& out) {
    RETURN_REPORTED_ON_FAILURE(requireManager(document, key, out));
    return MS::kSuccess;
}

MStatus SingleChangeTool::requireManager(const rapidjson::Document& document) {
    return requireManagerMember(document, "target", manager);
}

// The manager must be bound first. layer is cleared before any check, so every failure leaves it
// null, and the change is bound to the layer only on success.
MStatus SingleChangeTool::requireLayer(const rapidjson::Document& document) {
    VRDL2_ASSERT(manager != nullptr);
    const rapidjson::Value* id = ToolArguments::findMember(document, "layer");
    layer = nullptr;
    if (id == nullptr || !id->IsInt())
        RETURN_REPORTED_ON_FAILURE(ToolArguments::invalid("\"layer\" must be a layer id"));
    layer = manager->getLayerByID(id->GetInt());
    // The root holds the mix of the whole stack; the next mix would overwrite a tool's result.
    if (layer == manager->getRootLayer())
        layer = nullptr;
    if (layer == nullptr)
        RETURN_REPORTED_ON_FAILURE(ToolArguments::invalid("\"layer\": no layer has the id " +
                                                          std::to_string(id->GetInt())));
    change.setLayer(*layer);
    return MS::kSuccess;
}

MStatus SingleChangeTool::requireWeightsLayer(const rapidjson::Document& document) {
    const MStatus status = requireLayer(document);
    if (!status)
        return status;
    // A layer with children is a group and is refused, even though requireLayer has already bound
    // the change to it.
    if (!layer->getChildren().empty())
        RETURN_REPORTED_ON_FAILURE(ToolArguments::invalid(
            "\"layer\": a group's influence weights are the mix of its layers"));
    return MS::kSuccess;
}

void SingleChangeTool::initSelectionWeight() {
    VRDL2_ASSERT(manager != nullptr);
    selectionWeight.init(manager->getTargetMesh());
}

// ---- the command

void* ToolsCommandStub::creator() {
    return new ToolsCommand();
}

ToolsCommand::~ToolsCommand() = default;

// A missing, non-string or empty "tool" gives one message; names must match exactly, and an
// unknown one is named in the error.
MStatus ToolsCommand::doIt(const MArgList& args) {
    rapidjson::Document document;
    const MStatus parsed = parseArgument(args, document);
    if (!parsed)
        return parsed;
    const std::string name = memberString(document, "tool");
    if (name.empty())
        return ToolArguments::invalid("\"tool\" must name a tool");
    if (name == "closestJoint")
        return runTool(std::make_unique<AssignToClosestJointTool>(), document);
    if (name == "unifyWeights")
        return runTool(std::make_unique<UnifyWeightsTool>(), document);
    if (name == "transfer")
        return runTool(std::make_unique<TransferWeightsTool>(), document);
    if (name == "floodWeights")
        return runTool(std::make_unique<FloodWeightsTool>(), document);
    if (name == "exportJsonFile")
        return exportJsonFile(document);
    if (name == "importJsonFile")
        return importJsonFile(document);
    return ToolArguments::invalid("\"tool\": there is no tool \"" + name + "\"");
}

MStatus ToolsCommand::runTool(std::unique_ptr<SingleTool> created,
                              const rapidjson::Document& document) {
    // The previous tool is dropped first, so after a failure tool stays null and isUndoable
    // answers false.
    tool.reset();
    const MStatus status = created->doIt(document);
    // A tool that failed changed nothing: there is nothing to keep for undo.
    if (status)
        tool = std::move(created);
    return status;
}

MStatus ToolsCommand::exportJsonFile(const rapidjson::Document& document) {
    SkinLayerManager* manager = nullptr;
    RETURN_REPORTED_ON_FAILURE(requireManager(document, "target", manager));
    const rapidjson::Value* file = ToolArguments::findMember(document, "file");
    const std::string path = memberString(document, "file");
    // A missing member reads as an empty path and is refused; a string whose length differs from
    // its strlen holds a NUL and would reach the file system cut short.
    if ((file != nullptr && !file->IsString()) || path.empty() ||
        path.size() != std::strlen(path.c_str()))
        return ToolArguments::invalid("\"file\" must be a file path");
    return ImportExport::exportToJsonFile(*manager, path);
}

MStatus ToolsCommand::importJsonFile(const rapidjson::Document& document) {
    const rapidjson::Value* file = ToolArguments::findMember(document, "file");
    const std::string path = memberString(document, "file");
    if (file == nullptr || !file->IsString() || path.size() != std::strlen(path.c_str()))
        return ToolArguments::invalid("\"file\" must be a file path");
    if (ReferenceMeshHolder::instance == nullptr)
        return MS::kFailure;
    // The import's answer becomes the command's result and the command succeeds; only a missing
    // reference mesh holder makes it fail, and that failure carries no message.
    setResult(ImportExport::importJsonFileToReferenceMesh(*ReferenceMeshHolder::instance, path));
    return MS::kSuccess;
}

MStatus ToolsCommand::undoIt() {
    // Without a kept tool, undo is a successful no-op; redo below behaves the same way.
    return tool == nullptr ? MStatus(MS::kSuccess) : tool->undoIt();
}

MStatus ToolsCommand::redoIt() {
    return tool == nullptr ? MStatus(MS::kSuccess) : tool->redoIt();
}
