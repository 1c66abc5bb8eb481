/*
 * Carries out the edits a modifier queues; each doIt records in its own members what its undoIt
 * needs, so undoIt assumes the same operation's doIt ran first. Node creation and deletion gather
 * a DAG subtree parents first and then act on it children first, so each node is disconnected
 * before it leaves the scene. Deletion keeps the removed nodes alive and the broken connections,
 * and undo replays both in reverse. Connect, set-value and remove-element remember the
 * destination's stored value or the shallowest array element they created, restore storage
 * directly on undo and then call valueChanged to re-dirty what depends on it.
 */
#include "ModifierOperations.h"

#include "Attribute.h"
#include "Graph.h"
#include "Scene.h"

#include <algorithm>

namespace host_detail {

namespace {

// The node and everything below it in the DAG, parents before children.
void collectSubtree(Node& node, std::vector<Node*>& out) {
    // Pushing the node before recursing gives a pre-order list; callers walk it backwards so
    // children come before their parents.
    out.push_back(&node);
    for (Node* child : node.children)
        collectSubtree(*child, out);
}

// Shared failure for targets that resolve to no node or to a node no longer in the scene.
const MStatus kNotInScene(MS::kInvalidParameter, "node is not part of the scene");

} // namespace

MStatus CreateNodeOperation::doIt() {
    // A parent object that resolves to no node passes null to add.
    Node* parentNode = nodeOf(parent);
    if (parentNode != nullptr && !parentNode->inScene)
        return MStatus(MS::kInvalidParameter, "parent is not part of the scene");
    // Only DAG nodes are checked against the scene's depth limit; a failing status is returned as
    // it is, before anything is added.
    if (node->type.isDag) {
        const MStatus deep = Scene::instance().checkDepthBelow(parentNode);
        if (!deep)
            return deep;
    }
    Scene::instance().add(node, parentNode);
    return MS::kSuccess;
}

void CreateNodeOperation::undoIt() {
    std::vector<Node*> subtree;
    collectSubtree(*node, subtree);
    std::vector<Connection> ignored;
    // Reverse pre-order removes children before their parent; the broken connections are dropped
    // because undoing a creation restores nothing.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        disconnectAll(**it, ignored);
        Scene::instance().remove(**it);
    }
}

MStatus DeleteNodeOperation::doIt() {
    Node* target = nodeOf(node);
    // The world node cannot be deleted, and a node already out of the scene fails, so deleting
    // twice reports an error instead of removing again.
    if (target == nullptr || !target->inScene || target->type.apiType == MFn::kWorld)
        return kNotInScene;
    std::vector<Node*> subtree;
    collectSubtree(*target, subtree);
    // Cleared so a doIt after an undo records only the current removal.
    removed.clear();
    connections.clear();
    Scene& scene = Scene::instance();
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Node& current = **it;
        // Connections are appended in the order broken, which undo replays backwards.
        disconnectAll(current, connections);
        // Positions are read before remove, while the node still has them; the shared pointer
        // keeps the removed node alive for undo.
        removed.push_back({current.shared(), current.parent, scene.childPosition(current),
                           scene.orderPosition(current)});
        scene.remove(current);
    }
    return MS::kSuccess;
}

void DeleteNodeOperation::undoIt() {
    Scene& scene = Scene::instance();
    // Re-added in reverse of removal, so parents return before their children: for parent A with
    // child B, removal went B then A, undo adds A then B.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        scene.add(it->node, it->parent, it->position, it->orderPosition);
    // Connections are remade only once every node of the subtree is back in the scene.
    for (auto it = connections.rbegin(); it != connections.rend(); ++it)
        connect(*it->src, it->srcPath, *it->dst, it->dstPath);
    removed.clear();
    connections.clear();
}

MStatus RenameNodeOperation::doIt() {
    Node* target = nodeOf(node);
    if (target == nullptr)
        return kNotInScene;
    // Taken on each doIt, so undo restores the name held just before this rename.
    oldName = target->name;
    return Scene::instance().rename(*target, newName);
}

void RenameNodeOperation::undoIt() {
    if (Node* target = nodeOf(node))
        Scene::instance().rename(*target, oldName);
}

namespace {

// The shallowest element on the path that does not exist yet.
bool firstMissingElement(const Node& node, const PlugPath& path, PlugPath& missing) {
    // levels[d] is the attribute at depth d of the path, filled from the leaf up through its
    // parents.
    const Attribute* levels[PlugPath::kMaxDepth];
    for (const Attribute* attr = path.attr; attr != nullptr; attr = attr->parent)
        levels[attr->depth] = attr;
    std::vector<unsigned int> indices;
    for (unsigned int level = 0; level <= path.attr->depth; ++level) {
        // Levels that are not arrays, or whose index is unset, have no element that could be
        // missing.
        if (!levels[level]->array || path.index[level] == PlugPath::kNoIndex)
            continue;
        // The array plug at this level: the same path with this level's and all deeper indices
        // cleared, so storedIndices lists its existing elements.
        PlugPath arrayPath = path;
        arrayPath.attr = levels[level];
        for (unsigned int deeper = level; deeper < PlugPath::kMaxDepth; ++deeper)
            arrayPath.index[deeper] = PlugPath::kNoIndex;
        node.storedIndices(arrayPath, indices);
        // binary_search needs storedIndices to give sorted indices. Example: for a[2].b[5] with
        // a[2] present but b[5] absent, missing becomes a[2].b[5]; if a[2] is absent the walk
        // stops there with a[2].
        if (!std::binary_search(indices.begin(), indices.end(), path.index[level])) {
            missing = arrayPath;
            missing.index[level] = path.index[level];
            return true;
        }
    }
    return false;
}

} // namespace

// Both ends must still be nodes in the scene; the flag lets undoIt apply the opposite edit through
// the same checks.
MStatus ConnectOperation::apply(bool connectPlugs) {
    Node* src = nodeOf(source.node());
    Node* dst = nodeOf(destination.node());
    if (src == nullptr || dst == nullptr || !src->inScene || !dst->inScene)
        return kNotInScene;
    return connectPlugs ? connect(*src, source.path(), *dst, destination.path())
                        : disconnect(*src, source.path(), *dst, destination.path());
}

MStatus ConnectOperation::doIt() {
    // Before connecting, records whether the connection will create an element on the destination
    // and what the destination stored; a disconnect records nothing.
    if (connecting) {
        if (Node* dst = nodeOf(destination.node())) {
            madeElement = firstMissingElement(*dst, destination.path(), madeElementPath);
            hadValue = dst->readStored(destination.path(), previous);
        }
    }
    return apply(connecting);
}

void ConnectOperation::undoIt() {
    // The opposite edit; undoing a disconnect only reconnects.
    apply(!connecting);
    if (!connecting)
        return;
    // Disconnecting leaves the last pulled value behind; the edit is reverted exactly.
    Node* dst = nodeOf(destination.node());
    // Message attributes hold no stored value, so there is nothing to put back.
    if (dst == nullptr || destination.path().attr->kind == AttrKind::kMessage)
        return;
    // Removing the shallowest created element also drops everything the connection brought into
    // being below it; otherwise the earlier stored value, or an empty Value when there was none,
    // is written back.
    if (madeElement)
        dst->removeStored(madeElementPath);
    else
        dst->writeStored(destination.path(), hadValue ? previous : Value());
    // Storage was restored without assign, so dependents are marked dirty here.
    valueChanged(*dst, *destination.path().attr);
}

MStatus SetValueOperation::doIt() {
    Node* node = nodeOf(plug.node());
    if (node == nullptr || plug.isNull())
        return MStatus(MS::kInvalidParameter, "null plug");
    const PlugPath& path = plug.path();
    // Internal attributes are held by the node rather than storage, so the old value is read
    // through evaluate and restored through assign.
    if (path.attr->internal) {
        hadValue = static_cast<bool>(evaluate(*node, path, previous));
    } else {
        // Recorded before assign, which may create elements and overwrite the stored value.
        madeElement = firstMissingElement(*node, path, madeElementPath);
        hadValue = node->readStored(path, previous);
    }
    return assign(*node, path, value);
}

void SetValueOperation::undoIt() {
    Node* node = nodeOf(plug.node());
    const PlugPath& path = plug.path();
    if (path.attr->internal) {
        // When evaluate failed there is no earlier value and undo leaves the attribute as it is.
        if (hadValue)
            assign(*node, path, previous);
        return;
    }
    if (madeElement)
        node->removeStored(madeElementPath);
    else
        node->writeStored(path, hadValue ? previous : Value());
    valueChanged(*node, *path.attr);
}

MStatus RemoveElementOperation::doIt() {
    Node* node = nodeOf(plug.node());
    if (node == nullptr || !plug.isElement())
        return MStatus(MS::kInvalidParameter, "plug is not an array element");
    const PlugPath& path = plug.path();
    PlugPath arrayPath = path;
    // Clearing the index at the leaf's own depth names the array that holds the element.
    arrayPath.index[path.attr->depth] = PlugPath::kNoIndex;
    std::vector<unsigned int> indices;
    node->storedIndices(arrayPath, indices);
    // Only an element present in storage can be removed.
    if (!std::binary_search(indices.begin(), indices.end(), path.index[path.attr->depth]))
        return MStatus(MS::kInvalidParameter, "array element does not exist");
    std::vector<Connection> touching;
    // Connections into and out of the element or any plug under it are collected, as covers
    // matches both.
    for (const Connection& connection : node->incoming) {
        if (path.covers(connection.dstPath))
            touching.push_back(connection);
    }
    for (const Connection& connection : node->outgoing) {
        if (path.covers(connection.srcPath))
            touching.push_back(connection);
    }
    // Without breakConnections a connected element is refused and nothing is changed.
    if (!touching.empty() && !breakConnections)
        return MStatus(MS::kFailure, "element has connections");
    for (const Connection& connection : touching)
        disconnect(*connection.src, connection.srcPath, *connection.dst, connection.dstPath);
    // Kept in the order broken; undo reconnects them in reverse.
    connections = touching;
    // Read before removal; when readStored finds no value, undo recreates the element empty
    // through materialize.
    existed = node->readStored(path, previous);
    node->removeStored(path);
    valueChanged(*node, *path.attr);
    return MS::kSuccess;
}

void RemoveElementOperation::undoIt() {
    Node* node = nodeOf(plug.node());
    const PlugPath& path = plug.path();
    if (existed)
        node->writeStored(path, previous);
    else
        node->materialize(path);
    for (auto it = connections.rbegin(); it != connections.rend(); ++it)
        connect(*it->src, it->srcPath, *it->dst, it->dstPath);
    valueChanged(*node, *path.attr);
}

MStatus ReparentOperation::doIt() {
    Node* target = nodeOf(node);
    if (target == nullptr || !target->inScene)
        return kNotInScene;
    Node* parent = nodeOf(newParent);
    if (parent != nullptr && !parent->inScene)
        return kNotInScene;
    // Parent and child position are taken before reparent so undo returns the node to the same
    // place among its siblings.
    oldParent = target->parent;
    oldPosition = Scene::instance().childPosition(*target);
    return Scene::instance().reparent(*target, parent);
}

void ReparentOperation::undoIt() {
    if (Node* target = nodeOf(node))
        Scene::instance().reparent(*target, oldParent, oldPosition);
}

} // namespace host_detail
