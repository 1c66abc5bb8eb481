#pragma once

#include <maya/MFnBase.h>
#include <maya/MPxData.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>
#include <maya/MTypeId.h>

typedef void* (*MCreatorFunction)();
typedef MStatus (*MInitializeFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();

// Function set on a loaded plug-in: registers the plug-in's commands, node types and data
// types with the host, and removes them again. Everything registered is remembered with the
// plug-in, so the host can tell what a plug-in added.
class MFnPlugin : public MFnBase {
public:
    MFnPlugin() = default;
    explicit MFnPlugin(const MObject& plugin, const char* vendor = "Unknown",
                       const char* version = "Unknown", const char* requiredApiVersion = "Any",
                       MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kPlugin; }

    MString vendor(MStatus* status = nullptr) const;
    MString version(MStatus* status = nullptr) const;
    MString apiVersion(MStatus* status = nullptr) const;
    MString name(MStatus* status = nullptr) const;
    MString loadPath(MStatus* status = nullptr) const;

    // Fails with kFailure when the name is taken.
    MStatus registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                            MCreateSyntaxFunction createSyntaxFunction = nullptr);
    // Fails with kFailure for a name that is not registered.
    MStatus deregisterCommand(const MString& commandName);

    // A context command and, optionally, the tool command its contexts use. Fails with
    // kFailure when a name is taken (then nothing is registered).
    MStatus registerContextCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   const MString& toolCommandName = MString(),
                                   MCreatorFunction toolCommandCreator = nullptr,
                                   MCreateSyntaxFunction toolCommandSyntax = nullptr);
    MStatus deregisterContextCommand(const MString& commandName,
                                     const MString& toolCommandName = MString());

    // Fails with kFailure when the name or the id is taken.
    MStatus registerData(const MString& typeName, const MTypeId& typeId,
                         MCreatorFunction creatorFunction, MPxData::Type type = MPxData::kData);
    // Fails with kFailure for an unknown id, or while values of the type still exist.
    MStatus deregisterData(const MTypeId& typeId);

    // Calls initFunction to add the attributes; when it fails, the type is not registered and
    // its status is returned. Fails with kFailure when the name or the id is taken.
    MStatus registerNode(const MString& typeName, const MTypeId& typeId,
                         MCreatorFunction creatorFunction, MInitializeFunction initFunction,
                         MPxNode::Type type = MPxNode::kDependNode,
                         const MString* classification = nullptr);
    // A shape node (a DAG node below a transform). The interface creator is kept for viewports.
    MStatus registerShape(const MString& typeName, const MTypeId& typeId,
                          MCreatorFunction creatorFunction, MInitializeFunction initFunction,
                          MCreatorFunction uiCreatorFunction,
                          const MString* classification = nullptr);
    // Fails with kFailure for an unknown id, or while nodes of the type still exist.
    MStatus deregisterNode(const MTypeId& typeId);
};
