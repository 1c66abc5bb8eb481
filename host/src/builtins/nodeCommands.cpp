// createNode, delete and rename: undoable node edits.

#include "BuiltinArgs.h"
#include "ModifierCommand.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"
#include "../graph/Registry.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>

namespace host_builtins {

namespace {

// createNode TYPE [-n NAME] [-p PARENT]: the node's name as result. A shape made without a
// parent gets a transform above it, as the host does; the shape is what the command made.
class CreateNodeCommand : public ModifierCommand {
public:
    // Each step only queues work on the modifier until modifier.doIt runs it all at once. A failed
    // check before that point returns with the scene untouched. The order is: parse, look up the
    // type, resolve the parent, queue the creation, then queue the rename.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status =
            parsed.parse(args, {{"n", "name", 1}, {"p", "parent", 1}, {"ss", "skipSelect", 0}});
        if (!status)
            return status;
        // The single positional object is the node type name; zero or several are refused.
        if (parsed.objectCount() != 1)
            return invalid("createNode takes one node type");
        const MString typeName = parsed.objectString(0);
        const host_detail::NodeType* type =
            host_detail::Registry::instance().findNodeType(typeName.asChar());
        if (type == nullptr)
            return MStatus(MS::kNotFound, MString("Unknown object type: ") + typeName);
        // Abstract types are refused here, before anything is queued on the modifier.
        if (type->isAbstract)
            return invalid(std::string("Cannot create a node of the abstract type ") +
                           typeName.asChar());
        // Stays null when -p is absent; a null parent is what makes a shape get its own transform
        // below.
        MObject parent;
        if (parsed.isSet("p")) {
            MString parentName;
            parsed.flagString("p", parentName);
            if (!(status = findNode(parentName, parent)))
                return status;
        }
        // Only DAG types take the parent; for a non-DAG type, -p is still looked up (and must
        // exist) but is not used.
        MObject node = type->isDag ? modifier.createNode(typeName, parent, &status)
                                   : modifier.createNode(typeName, &status);
        if (!status)
            return status;
        // For a shape with no parent the modifier hands back the transform above it, so child(0)
        // swaps in the shape. That way the rename and the result apply to the shape the command
        // made.
        if (type->isShape && parent.isNull())
            node = MFnDagNode(node).child(0);
        if (parsed.isSet("n")) {
            MString name;
            parsed.flagString("n", name);
            // Queued before doIt, so the creation and the naming run and undo as one operation.
            modifier.renameNode(node, name);
        }
        // undoIt rolls back whatever part of the queued creation and rename already ran.
        if (!(status = modifier.doIt())) {
            modifier.undoIt();
            return status;
        }
        // The name is read after doIt, so it is the name the node actually ended up with.
        setResult(nodeName(node));
        return MS::kSuccess;
    }
};

// delete NODE... (the selected objects when none are named).
class DeleteCommand : public ModifierCommand {
public:
    // Every node is queued for deletion first and doIt runs once at the end. An item that is not a
    // dependency node, or a deleteNode that fails, stops the command before anything has been
    // deleted.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        MSelectionList list;
        // With no names given, the active selection is deleted instead.
        if (parsed.objectCount() == 0)
            MGlobal::getActiveSelectionList(list);
        else if (!(status = selectionFromNames(parsed.objectStrings(), list)))
            return status;
        // An empty selection, or names that resolve to nothing, gives this error rather than a
        // silent success.
        if (list.length() == 0)
            return invalid("Not enough objects or values.");
        for (unsigned int i = 0; i < list.length(); ++i) {
            MObject node;
            if (!list.getDependNode(i, node))
                return invalid("delete takes nodes");
            if (!(status = modifier.deleteNode(node)))
                return status;
        }
        status = modifier.doIt();
        if (!status)
            modifier.undoIt();
        return status;
    }
};

// rename OLD NEW: the new (unique) name as result.
class RenameCommand : public ModifierCommand {
public:
    // The first object names an existing node and the second is the requested name. The rename is
    // queued and run by doIt.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        if (parsed.objectCount() != 2)
            return invalid("rename takes the node and its new name");
        MObject node;
        if (!(status = findNode(parsed.objectString(0), node)))
            return status;
        if (!(status = modifier.renameNode(node, parsed.objectString(1))) ||
            !(status = modifier.doIt()))
            return status;
        // The result is read after doIt, so it shows the name the node really got, which need not
        // equal the one requested.
        setResult(nodeName(node));
        return MS::kSuccess;
    }
};

// Each Installer registers a factory under a command name; the command objects are created only
// when the command is run.
host_commands::BuiltinCommands::Installer createInstaller("createNode", []() -> void* {
    return new CreateNodeCommand;
});
host_commands::BuiltinCommands::Installer deleteInstaller("delete", []() -> void* {
    return new DeleteCommand;
});
host_commands::BuiltinCommands::Installer renameInstaller("rename", []() -> void* {
    return new RenameCommand;
});

} // namespace

} // namespace host_builtins
