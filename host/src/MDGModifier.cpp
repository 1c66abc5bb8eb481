/*
 * Records graph edits as `ModifierOperation` objects and applies them later, with undo. Each
 * public edit checks its arguments against the current state, builds one operation and appends it
 * through `queue`. Nothing changes in the scene until `doIt` runs the operations from `done`
 * onward, in order; `undoIt` reverts the applied ones in reverse. `done` counts the operations
 * currently applied, and `undone` records that `undoIt` ran. Node creation makes the node and its
 * name at once, so callers get a handle immediately, but the node joins the scene only when its
 * `CreateNodeOperation` runs. `MDagModifier` adds DAG creation, which wraps a parentless shape in
 * a new transform, and reparenting.
 */
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>

#include "graph/Attribute.h"
#include "graph/DataImpl.h"
#include "graph/ModifierOperations.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

using host_detail::Node;
using host_detail::nodeOf;
using host_detail::NodeType;
using host_detail::Numeric;
using host_detail::Value;

namespace {

// Writes the status only when the caller passed one; a null `MStatus*` is allowed everywhere.
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// A node made for a modifier: it has a name at once (what it will be called in the scene
// unless the name is taken by then), and joins the scene on doIt.
std::shared_ptr<Node> makeForModifier(NodeType* type, bool dag, MStatus* status) {
    // An unknown type name or id reaches here as null and is reported instead of creating
    // anything.
    if (type == nullptr) {
        report(status, MStatus(MS::kInvalidParameter, "unknown node type"));
        return nullptr;
    }
    // `MDGModifier` passes `dag=false` and `MDagModifier` passes `true`, so each class refuses the
    // other's node kinds.
    if (type->isDag != dag) {
        report(status,
               MStatus(MS::kInvalidParameter,
                       dag ? "not a DAG node type" : "DAG nodes are made with MDagModifier"));
        return nullptr;
    }
    std::shared_ptr<Node> node = host_detail::makeNode(*type, status);
    if (node)
        node->name = host_detail::Scene::instance().uniqueName("", type->name);
    return node;
}

MPlug plugOf(const MObject& node, const MObject& attribute) {
    return MPlug(node, attribute);
}

} // namespace

MDGModifier::MDGModifier() = default;
MDGModifier::~MDGModifier() = default;

// `undoIt` always leaves `done` at 0, so queueing after an undo drops every recorded operation.
// Example: three edits are done and undone; queueing a fourth leaves a list holding only the
// fourth. A `doIt` after `undoIt` with no new edit replays all of them instead. This never fails.
MStatus MDGModifier::queue(std::unique_ptr<host_detail::ModifierOperation> operation) {
    if (undone) {
        // `done` is unsigned, so it is cast to a signed type for iterator arithmetic.
        operations.erase(operations.begin() + static_cast<long>(done), operations.end());
        undone = false;
    }
    operations.push_back(std::move(operation));
    return MS::kSuccess;
}

MStatus MDGModifier::queueOperation(std::unique_ptr<host_detail::ModifierOperation> operation) {
    // A null operation is refused here because `doIt` and `undoIt` call through every stored
    // pointer.
    if (!operation)
        return MStatus(MS::kInvalidParameter, "no edit");
    return queue(std::move(operation));
}

MObject MDGModifier::createNode(const MString& typeName, MStatus* status) {
    std::shared_ptr<Node> node = makeForModifier(
        host_detail::Registry::instance().findNodeType(typeName.str()), false, status);
    if (!node)
        return MObject();
    // The empty `MObject` means no parent. The returned handle is usable at once, but the node is
    // not in the scene until `doIt`.
    queue(std::make_unique<host_detail::CreateNodeOperation>(node, MObject()));
    return node->handle();
}

MObject MDGModifier::createNode(const MTypeId& typeId, MStatus* status) {
    std::shared_ptr<Node> node =
        makeForModifier(host_detail::Registry::instance().findNodeType(typeId), false, status);
    if (!node)
        return MObject();
    queue(std::make_unique<host_detail::CreateNodeOperation>(node, MObject()));
    return node->handle();
}

MStatus MDGModifier::deleteNode(const MObject& node) {
    const Node* target = nodeOf(node);
    // The world node and default nodes are refused now, at queue time, based on the node's state
    // at this call.
    if (target == nullptr || target->type.apiType == MFn::kWorld)
        return MStatus(MS::kInvalidParameter, "not a node that can be deleted");
    if (target->isDefault)
        return MStatus(MS::kInvalidParameter,
                       MString("Cannot delete the default node ") + target->name.c_str());
    return queue(std::make_unique<host_detail::DeleteNodeOperation>(node));
}

MStatus MDGModifier::renameNode(const MObject& node, const MString& newName) {
    // Both a resolvable node and a non-empty name are required before anything is queued.
    if (nodeOf(node) == nullptr || newName.length() == 0)
        return MStatus(MS::kInvalidParameter, "needs a node and a name");
    if (nodeOf(node)->isDefault)
        return MStatus(MS::kInvalidParameter,
                       MString("Cannot rename the default node ") + nodeOf(node)->name.c_str());
    return queue(std::make_unique<host_detail::RenameNodeOperation>(node, newName.str()));
}

MStatus MDGModifier::connect(const MPlug& source, const MPlug& destination) {
    if (source.isNull() || destination.isNull())
        return MStatus(MS::kInvalidParameter, "null plug");
    // `connect` and `disconnect` build the same operation type; the final flag picks connecting
    // (`true`) or disconnecting (`false`).
    return queue(std::make_unique<host_detail::ConnectOperation>(source, destination, true));
}

MStatus MDGModifier::connect(const MObject& sourceNode, const MObject& sourceAttribute,
                             const MObject& destinationNode, const MObject& destinationAttribute) {
    return connect(plugOf(sourceNode, sourceAttribute),
                   plugOf(destinationNode, destinationAttribute));
}

MStatus MDGModifier::disconnect(const MPlug& source, const MPlug& destination) {
    if (source.isNull() || destination.isNull())
        return MStatus(MS::kInvalidParameter, "null plug");
    return queue(std::make_unique<host_detail::ConnectOperation>(source, destination, false));
}

MStatus MDGModifier::disconnect(const MObject& sourceNode, const MObject& sourceAttribute,
                                const MObject& destinationNode,
                                const MObject& destinationAttribute) {
    return disconnect(plugOf(sourceNode, sourceAttribute),
                      plugOf(destinationNode, destinationAttribute));
}

namespace {

// Only plain numeric attributes pass; numeric compounds and other kinds fail. The number goes into
// component 0 and `canonical` converts it for the attribute. For example, `newPlugValueBool(true)`
// arrives as 1.0 in `v[0]`.
std::unique_ptr<host_detail::ModifierOperation> numberOperation(const MPlug& plug, double number,
                                                                MStatus& status) {
    if (plug.isNull()) {
        status = MStatus(MS::kInvalidParameter, "null plug");
        return nullptr;
    }
    const host_detail::Attribute& attr = *plug.path().attr;
    if (attr.kind != host_detail::AttrKind::kNumeric) {
        status = MStatus(MS::kInvalidParameter, "plug does not hold a number");
        return nullptr;
    }
    Numeric numeric;
    numeric.v[0] = number;
    status = MS::kSuccess;
    return std::make_unique<host_detail::SetValueOperation>(
        plug, Value(host_detail::canonical(attr, numeric)));
}

} // namespace

MStatus MDGModifier::queueNumber(const MPlug& plug, double value) {
    MStatus status;
    std::unique_ptr<host_detail::ModifierOperation> operation =
        numberOperation(plug, value, status);
    // On a rejected plug, nothing is queued and the status set by `numberOperation` is returned.
    return operation ? queue(std::move(operation)) : status;
}

MStatus MDGModifier::newPlugValue(const MPlug& plug, const MObject& value) {
    if (plug.isNull())
        return MStatus(MS::kInvalidParameter, "null plug");
    const host_detail::Attribute& attr = *plug.path().attr;
    // Typed and matrix attributes take a data object. A null `MObject` queues an empty `Value`,
    // which clears the plug's value.
    if (attr.kind != host_detail::AttrKind::kTyped && attr.kind != host_detail::AttrKind::kMatrix)
        return MStatus(MS::kInvalidParameter, "plug does not hold a data object");
    return queue(std::make_unique<host_detail::SetValueOperation>(
        plug, value.isNull() ? Value() : Value(value)));
}

MStatus MDGModifier::newPlugValueBool(const MPlug& plug, bool value) {
    return queueNumber(plug, value ? 1.0 : 0.0);
}
MStatus MDGModifier::newPlugValueInt(const MPlug& plug, int value) {
    return queueNumber(plug, value);
}
MStatus MDGModifier::newPlugValueShort(const MPlug& plug, short value) {
    return queueNumber(plug, value);
}
MStatus MDGModifier::newPlugValueFloat(const MPlug& plug, float value) {
    return queueNumber(plug, value);
}
MStatus MDGModifier::newPlugValueDouble(const MPlug& plug, double value) {
    return queueNumber(plug, value);
}

MStatus MDGModifier::newPlugValueString(const MPlug& plug, const MString& value) {
    if (plug.isNull())
        return MStatus(MS::kInvalidParameter, "null plug");
    const host_detail::Attribute& attr = *plug.path().attr;
    // Only typed attributes whose data type is `kString` accept a string.
    if (attr.kind != host_detail::AttrKind::kTyped || attr.dataType != MFnData::kString)
        return MStatus(MS::kInvalidParameter, "plug does not hold a string");
    return queue(std::make_unique<host_detail::SetValueOperation>(
        plug, Value(host_detail::makeStringData(value))));
}

MStatus MDGModifier::removeMultiInstance(const MPlug& plug, bool breakConnections) {
    // Only plugs that are array elements can be removed; `breakConnections` is passed on to the
    // operation unchanged.
    if (!plug.isElement())
        return MStatus(MS::kInvalidParameter, "plug is not an array element");
    return queue(std::make_unique<host_detail::RemoveElementOperation>(plug, breakConnections));
}

// `doIt` resumes at `done`, so operations already applied are not run again, and edits queued
// after an earlier `doIt` run on the next one.
MStatus MDGModifier::doIt() {
    undone = false;
    while (done < operations.size()) {
        const MStatus status = operations[done]->doIt();
        // Example: with [A, B, C], if B fails then A stays applied, `done` is 1 and the list
        // becomes [A, C]. A later `doIt` continues with C.
        if (!status) {
            // The failed edit is dropped, so that undoIt reverts what was done before it.
            operations.erase(operations.begin() + static_cast<long>(done));
            return status;
        }
        ++done;
    }
    return MS::kSuccess;
}

// Reverts in reverse order, ignoring each operation's own status, and always reports success.
MStatus MDGModifier::undoIt() {
    while (done > 0) {
        --done;
        operations[done]->undoIt();
    }
    undone = true;
    return MS::kSuccess;
}

// DAG edits.

MObject MDagModifier::createNode(const MTypeId& typeId, const MObject& parent, MStatus* status) {
    // The id is resolved to a type name and passed to the name overload, so both overloads share
    // the parent checks below.
    NodeType* type = host_detail::Registry::instance().findNodeType(typeId);
    if (type == nullptr) {
        report(status, MStatus(MS::kInvalidParameter, "unknown node type"));
        return MObject();
    }
    return createNode(MString(type->name), parent, status);
}

MObject MDagModifier::createNode(const MString& typeName, const MObject& parent, MStatus* status) {
    NodeType* type = host_detail::Registry::instance().findNodeType(typeName.str());
    const Node* parentNode = nodeOf(parent);
    // A null parent means the world. A given parent must be a DAG node that is not a shape, since
    // shapes cannot hold children.
    if (parentNode != nullptr && (!parentNode->type.isDag || parentNode->type.isShape)) {
        report(status, MStatus(MS::kInvalidParameter, "parent cannot have children"));
        return MObject();
    }
    std::shared_ptr<Node> node = makeForModifier(type, true, status);
    if (!node)
        return MObject();
    MObject result = node->handle();
    MObject parentObject = parent;
    // A shape created with no parent gets a new transform. The transform is queued first so it
    // exists before the shape joins it, and the transform, not the shape, is returned. If no
    // `transform` type is registered, the shape is queued without a parent and the shape is
    // returned.
    if (type->isShape && parentNode == nullptr) {
        if (NodeType* transformType = host_detail::Registry::instance().findNodeType("transform")) {
            std::shared_ptr<Node> transform = makeForModifier(transformType, true, status);
            if (!transform)
                return MObject();
            queue(std::make_unique<host_detail::CreateNodeOperation>(transform, MObject()));
            parentObject = transform->handle();
            result = parentObject;
        }
    }
    queue(std::make_unique<host_detail::CreateNodeOperation>(node, parentObject));
    report(status, MS::kSuccess);
    return result;
}

MStatus MDagModifier::reparentNode(const MObject& node, const MObject& newParent) {
    const Node* target = nodeOf(node);
    const Node* parentNode = nodeOf(newParent);
    // The node must be DAG. A null new parent is accepted and passed on as is.
    if (target == nullptr || !target->type.isDag ||
        (parentNode != nullptr && !parentNode->type.isDag))
        return MStatus(MS::kInvalidParameter, "only DAG nodes can be parented");
    return queue(std::make_unique<host_detail::ReparentOperation>(node, newParent));
}
