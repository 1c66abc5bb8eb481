/*
 * Each concrete modifier edit holds its target as an MObject or MPlug and resolves it to a node
 * again in both doIt and undoIt. The remaining fields are filled in by doIt and read back by
 * undoIt.
 */
#pragma once

// The edits modifiers queue.

#include "ModifierOperation.h"
#include "Node.h"
#include "Value.h"

#include <maya/MPlug.h>

#include <memory>
#include <string>
#include <vector>

namespace host_detail {

class CreateNodeOperation : public ModifierOperation {
public:
    CreateNodeOperation(std::shared_ptr<Node> node, MObject parent)
        : node(std::move(node)), parent(std::move(parent)) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    // Shared ownership keeps the new node alive while it is out of the scene, before doIt and
    // after undo.
    std::shared_ptr<Node> node;
    MObject parent;
};

class DeleteNodeOperation : public ModifierOperation {
public:
    explicit DeleteNodeOperation(MObject node) : node(std::move(node)) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    // What is needed to put one removed node back: the node itself, kept alive here, its parent,
    // and its positions among the parent's children and in the scene order.
    struct Removed {
        std::shared_ptr<Node> node;
        Node* parent;
        std::size_t position;
        std::size_t orderPosition;
    };
    MObject node;
    std::vector<Removed> removed; // in the order they left the scene
    // Connections broken during doIt, in the order broken.
    std::vector<Connection> connections;
};

class RenameNodeOperation : public ModifierOperation {
public:
    RenameNodeOperation(MObject node, std::string name)
        : node(std::move(node)), newName(std::move(name)) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    MObject node;
    std::string newName;
    // Set by doIt; undo renames back to it.
    std::string oldName;
};

class ConnectOperation : public ModifierOperation {
public:
    ConnectOperation(MPlug source, MPlug destination, bool connecting)
        : source(std::move(source)), destination(std::move(destination)), connecting(connecting) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    MStatus apply(bool connect);
    MPlug source;
    MPlug destination;
    bool connecting; // false: this operation disconnects
    // What the destination held before a connection was made into it.
    Value previous;
    // hadValue tells whether previous holds the destination's stored value; madeElement and
    // madeElementPath name the shallowest element the connection creates, which undo removes.
    bool hadValue = false;
    bool madeElement = false;
    PlugPath madeElementPath;
};

class SetValueOperation : public ModifierOperation {
public:
    SetValueOperation(MPlug plug, Value value) : plug(std::move(plug)), value(std::move(value)) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    MPlug plug;
    Value value;
    // The plug's value before doIt, from storage or, for internal attributes, from evaluate;
    // meaningful only when hadValue is set.
    Value previous;
    bool hadValue = false;
    // The shallowest array element on the plug's path that did not exist before, if any.
    bool madeElement = false;
    PlugPath madeElementPath;
};

class RemoveElementOperation : public ModifierOperation {
public:
    RemoveElementOperation(MPlug plug, bool breakConnections)
        : plug(std::move(plug)), breakConnections(breakConnections) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    MPlug plug;
    // When false, doIt fails on an element with connections instead of breaking them.
    bool breakConnections;
    Value previous;
    // Whether previous holds a value read from the removed element.
    bool existed = false;
    std::vector<Connection> connections;
};

class ReparentOperation : public ModifierOperation {
public:
    ReparentOperation(MObject node, MObject parent)
        : node(std::move(node)), newParent(std::move(parent)) {}
    MStatus doIt() override;
    void undoIt() override;

private:
    MObject node;
    MObject newParent;
    // Filled by doIt with the node's parent at that time.
    Node* oldParent = nullptr;
    std::size_t oldPosition = 0;
};

} // namespace host_detail
