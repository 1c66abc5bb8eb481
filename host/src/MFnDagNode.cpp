/*
 * Implements the DAG node function set on the host's own scene graph. Creation goes through
 * createDagInScene, which checks the type and the parent, checks the depth limit, builds the node
 * with makeNode and adds it to the Scene singleton. A shape made without a parent gets a new
 * transform above it. The function set keeps two things: the node handle obj, set through
 * MFnDependencyNode::setObject, and a cached MDagPath in path. The setObject overloads keep the
 * two in step, and getPath works out a path when the cache is empty. Hierarchy queries read
 * Node::parent and Node::children directly, so each node has zero or one parent. Properties kept
 * as attributes, such as intermediateObject and the matrix, are read and written through MPlug.
 */
#include <maya/MFnDagNode.h>

#include "graph/Attribute.h"
#include "graph/BaseTypes.h"
#include "graph/DataImpl.h"
#include "graph/Graph.h"
#include "graph/Node.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

using host_detail::Node;
using host_detail::nodeOf;
using host_detail::NodeType;
using host_detail::Scene;

namespace {

// Writes value through the optional status pointer; a null pointer means the caller ignores the
// outcome.
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// Shared status for any query made while nodeOf(obj) finds no node.
const MStatus kNoNode(MS::kInvalidParameter, "function set has no DAG node");

} // namespace

namespace host_detail {

// Makes a DAG node (and a transform above a parentless shape) straight in the scene.
MObject createDagInScene(NodeType* type, const std::string& name, Node* parent, MStatus* status) {
    // A missing or non-DAG type is refused before anything is made, so a failed call leaves the
    // scene untouched.
    if (type == nullptr || !type->isDag) {
        report(status, MStatus(MS::kInvalidParameter, "not a DAG node type"));
        return MObject();
    }
    // A parent must be a DAG node that is not a shape and is already in the scene. A null parent
    // is allowed.
    if (parent != nullptr && (!parent->type.isDag || parent->type.isShape || !parent->inScene)) {
        report(status, MStatus(MS::kInvalidParameter, "parent cannot have children"));
        return MObject();
    }
    // The depth limit below parent is checked before makeNode, so an over-deep request is refused
    // without creating a node.
    const MStatus deep = Scene::instance().checkDepthBelow(parent);
    if (!deep) {
        report(status, deep);
        return MObject();
    }
    MStatus made;
    std::shared_ptr<Node> node = makeNode(*type, &made);
    if (!node) {
        report(status, made);
        return MObject();
    }
    // The caller normally gets the new node itself. For a shape given a transform below, this
    // becomes the transform.
    MObject result = node->handle();
    // A parentless shape gets a new transform as its parent. If no "transform" type is registered,
    // or makeNode fails for it, the shape is added with no parent and its own handle is returned.
    if (type->isShape && parent == nullptr) {
        if (NodeType* transformType = Registry::instance().findNodeType("transform")) {
            std::shared_ptr<Node> transform = makeNode(*transformType, &made);
            if (transform) {
                // The transform is added to the scene first, so it is already there when the shape
                // is added beneath it. Only the shape receives name.
                Scene::instance().add(transform);
                parent = transform.get();
                result = transform->handle();
            }
        }
    }
    // The name goes on the shape node, never on a transform made above it.
    node->name = name;
    Scene::instance().add(node, parent);
    // Success is reported whether or not a transform was made above a shape.
    report(status, MS::kSuccess);
    return result;
}

} // namespace host_detail

MFnDagNode::MFnDagNode(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

MFnDagNode::MFnDagNode(const MDagPath& dagPath, MStatus* status) {
    report(status, setObject(dagPath));
}

// Binds the path's node. The path is cached only when binding succeeds and is otherwise cleared,
// so path never refers to a node other than obj.
MStatus MFnDagNode::setObject(const MDagPath& dagPath) {
    const MStatus status = MFnDependencyNode::setObject(dagPath.node());
    path = status ? dagPath : MDagPath();
    return status;
}

// Clears the cached path first, so a failed or null bind leaves no stale path. On success,
// getAPathTo fills path with some path to the node; its status is not used.
MStatus MFnDagNode::setObject(const MObject& object) {
    path = MDagPath();
    const MStatus status = MFnDependencyNode::setObject(object);
    if (status && !object.isNull())
        MDagPath::getAPathTo(object, path);
    return status;
}

MObject MFnDagNode::create(const MString& typeName, const MObject& parent, MStatus* status) {
    return create(typeName, MString(), parent, status);
}

MObject MFnDagNode::create(const MString& typeName, const MString& name, const MObject& parent,
                           MStatus* status) {
    // An unknown type name makes findNodeType return null, which createDagInScene reports as not a
    // DAG node type. A null parent object gives a null Node and so a parentless node. On success
    // the function set binds to the returned object, which is the transform when one was made
    // above a shape.
    MObject made = host_detail::createDagInScene(
        host_detail::Registry::instance().findNodeType(typeName.str()), name.str(), nodeOf(parent),
        status);
    if (!made.isNull())
        setObject(made);
    return made;
}

// Each node holds a single parent pointer, so the count is 0 or 1. With no node it is 0 and status
// is kNoNode.
unsigned int MFnDagNode::parentCount(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    return node != nullptr && node->parent != nullptr ? 1 : 0;
}

MObject MFnDagNode::parent(unsigned int index, MStatus* status) const {
    const Node* node = nodeOf(obj);
    // Only index 0 can succeed, and only when a parent exists.
    if (node == nullptr || node->parent == nullptr || index != 0) {
        report(status, MStatus(MS::kInvalidParameter, "no parent with that index"));
        return MObject();
    }
    report(status, MS::kSuccess);
    return node->parent->handle();
}

unsigned int MFnDagNode::childCount(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    return node != nullptr ? static_cast<unsigned int>(node->children.size()) : 0;
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const {
    const Node* node = nodeOf(obj);
    // Index is bounded by the node's children vector, in that vector's order.
    if (node == nullptr || index >= node->children.size()) {
        report(status, MStatus(MS::kInvalidParameter, "no child with that index"));
        return MObject();
    }
    report(status, MS::kSuccess);
    return node->children[index]->handle();
}

// Moves childObject under this node at index through Scene::reparent, which decides whether the
// move is allowed. The bool argument is ignored.
MStatus MFnDagNode::addChild(MObject& childObject, unsigned int index, bool) {
    Node* node = nodeOf(obj);
    Node* childNode = nodeOf(childObject);
    if (node == nullptr || childNode == nullptr)
        return kNoNode;
    return Scene::instance().reparent(*childNode, node, index);
}

bool MFnDagNode::hasParent(const MObject& other, MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    // The non-null parent test keeps a parentless node from matching a null other, whose nodeOf is
    // also null.
    return node != nullptr && node->parent != nullptr && node->parent == nodeOf(other);
}

bool MFnDagNode::hasChild(const MObject& other, MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    const Node* childNode = nodeOf(other);
    // childNode is tested before its parent is read, so a null or non-node other returns false.
    return node != nullptr && childNode != nullptr && childNode->parent == node;
}

// With one parent per node, being a child of other is the same test as having other as parent.
bool MFnDagNode::isChildOf(const MObject& other, MStatus* status) const {
    return hasParent(other, status);
}

// Likewise the same test as hasChild.
bool MFnDagNode::isParentOf(const MObject& other, MStatus* status) const {
    return hasChild(other, status);
}

// out is first filled from the cached path. If the cache is empty, a path is computed from obj
// with getAPathTo and that call's status is returned.
MStatus MFnDagNode::getPath(MDagPath& out) const {
    if (nodeOf(obj) == nullptr)
        return kNoNode;
    out = path;
    return path.length() > 0 ? MStatus() : MDagPath::getAPathTo(obj, out);
}

MDagPath MFnDagNode::dagPath(MStatus* status) const {
    MDagPath out;
    report(status, getPath(out));
    return out;
}

// Builds the name from the node's position in the hierarchy through host_detail::fullPathName.
// With no node it gives an empty string and kNoNode.
MString MFnDagNode::fullPathName(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    return node != nullptr ? MString(host_detail::fullPathName(*node)) : MString();
}

// Gives the bare node name, the same as name(), with no parent names in front.
MString MFnDagNode::partialPathName(MStatus* status) const {
    return name(status);
}

bool MFnDagNode::isIntermediateObject(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    if (node == nullptr)
        return false;
    // The flag is kept as the node's intermediateObject attribute and is read through a plug, not
    // from a field on Node.
    return MPlug(obj, host_detail::BaseAttributes::intermediateObject).asBool();
}

MStatus MFnDagNode::setIntermediateObject(bool isIntermediate) {
    if (nodeOf(obj) == nullptr)
        return kNoNode;
    return MPlug(obj, host_detail::BaseAttributes::intermediateObject).setBool(isIntermediate);
}

// Reads the matrix attribute as a data object. If the plug holds no matrix data, a default MMatrix
// is returned while status keeps what asMObject reported.
MMatrix MFnDagNode::transformationMatrix(MStatus* status) const {
    if (nodeOf(obj) == nullptr) {
        report(status, kNoNode);
        return MMatrix();
    }
    MObject data = MPlug(obj, host_detail::BaseAttributes::matrix).asMObject(status);
    const auto* matrix = host_detail::ObjectAccess::as<host_detail::MatrixDataImpl>(data);
    return matrix != nullptr ? matrix->value : MMatrix();
}
