#pragma once

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace host_detail {
class ModifierOperation;
}

// A list of graph edits that are carried out together by doIt and reverted exactly, in
// reverse order, by undoIt. Nodes made by createNode exist at once (their object is
// returned) but join the scene only when doIt runs. doIt runs the edits queued since the
// last doIt (all of them again after an undoIt) and stops at the first that fails. Edits
// queued after an undoIt replace the undone ones: a caller that redoes by queuing its edits
// again gets them once.
class MDGModifier {
public:
    MDGModifier();
    virtual ~MDGModifier();
    MDGModifier(const MDGModifier&) = delete;
    MDGModifier& operator=(const MDGModifier&) = delete;

    // Dependency (non-DAG) node types only; DAG nodes are made with MDagModifier.
    MObject createNode(const MString& typeName, MStatus* status = nullptr);
    MObject createNode(const MTypeId& typeId, MStatus* status = nullptr);
    // Deletes the node; a DAG node with everything below it.
    MStatus deleteNode(const MObject& node);
    MStatus renameNode(const MObject& node, const MString& newName);
    MStatus connect(const MPlug& source, const MPlug& destination);
    MStatus connect(const MObject& sourceNode, const MObject& sourceAttribute,
                    const MObject& destinationNode, const MObject& destinationAttribute);
    MStatus disconnect(const MPlug& source, const MPlug& destination);
    MStatus disconnect(const MObject& sourceNode, const MObject& sourceAttribute,
                       const MObject& destinationNode, const MObject& destinationAttribute);
    MStatus newPlugValue(const MPlug& plug, const MObject& value);
    MStatus newPlugValueBool(const MPlug& plug, bool value);
    MStatus newPlugValueInt(const MPlug& plug, int value);
    MStatus newPlugValueShort(const MPlug& plug, short value);
    MStatus newPlugValueFloat(const MPlug& plug, float value);
    MStatus newPlugValueDouble(const MPlug& plug, double value);
    MStatus newPlugValueString(const MPlug& plug, const MString& value);
    // Removes an array element with its value; with breakConnections its connections too.
    MStatus removeMultiInstance(const MPlug& plug, bool breakConnections);

    MStatus doIt();
    MStatus undoIt();

    // Host extension: queues an edit made by the host's own code that has no plug form
    // (bulk weight edits of a skin cluster).
    MStatus queueOperation(std::unique_ptr<host_detail::ModifierOperation> operation);

protected:
    MStatus queue(std::unique_ptr<host_detail::ModifierOperation> operation);
    MStatus queueNumber(const MPlug& plug, double value);
    std::vector<std::unique_ptr<host_detail::ModifierOperation>> operations;
    std::size_t done = 0;
    bool undone = false;
};
