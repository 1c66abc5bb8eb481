/*
 * Represents a DAG path as a list of node handles running from the topmost node below the world
 * down to the path's node; the world itself is never stored. `getAPathTo` builds the list by
 * following parent links upward. `push`, `pop` and the `extend` calls edit it from the end, and
 * most queries read the last node. Each node has one path here: `getAllPathsTo` returns at most
 * one, and `instanceNumber` is always 0. Matrices come from evaluating the world or world-inverse
 * matrix attribute of the last or second-to-last node.
 */
#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>

#include "graph/Attribute.h"
#include "graph/BaseTypes.h"
#include "graph/DataImpl.h"
#include "graph/Graph.h"
#include "graph/Scene.h"

using host_detail::Node;
using host_detail::nodeOf;

namespace {

void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// Shared status returned or reported by every query made on an empty path.
const MStatus kInvalidPath(MS::kInvalidParameter, "invalid DAG path");

bool isShapeNode(const Node& node) {
    return node.type.isShape;
}

// A transform here is any DAG node that is neither a shape nor the world.
bool isTransformNode(const Node& node) {
    return node.type.isDag && !node.type.isShape && node.type.apiType != MFn::kWorld;
}

// Evaluates the node's world or world-inverse matrix attribute. A failed evaluation, an empty
// value or non-matrix data all give a default `MMatrix`.
MMatrix worldMatrixOf(Node& node, bool inverse) {
    const MObject& attribute = inverse ? host_detail::BaseAttributes::worldInverseMatrix
                                       : host_detail::BaseAttributes::worldMatrix;
    host_detail::PlugPath path(host_detail::attributeOf(attribute));
    // The world matrix attributes are indexed at their top level, and element 0 is read.
    path.index[0] = 0;
    host_detail::Value value;
    if (!host_detail::evaluate(node, path, value) || value.data() == nullptr)
        return MMatrix();
    const auto* matrix = host_detail::ObjectAccess::as<host_detail::MatrixDataImpl>(*value.data());
    return matrix != nullptr ? matrix->value : MMatrix();
}

} // namespace

MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path) {
    const Node* n = nodeOf(node);
    // The path is cleared before the checks, so a failed call leaves it empty.
    path.nodes.clear();
    if (n == nullptr || !n->type.isDag || n->type.apiType == MFn::kWorld)
        return MStatus(MS::kInvalidParameter, "not a DAG node");
    // Walking upward and inserting at the front puts the topmost node first. Example: world, grp,
    // xf, shape gives [grp, xf, shape]. The walk stops at the world or a null parent.
    for (const Node* current = n; current != nullptr && current->type.apiType != MFn::kWorld;
         current = current->parent)
        path.nodes.insert(path.nodes.begin(), current->handle());
    return MS::kSuccess;
}

MStatus MDagPath::getAllPathsTo(const MObject& node, MDagPathArray& paths) {
    paths.clear();
    MDagPath path;
    const MStatus status = getAPathTo(node, path);
    if (status)
        paths.append(path);
    return status;
}

// The status is always success; validity comes only from the return value. The first node's parent
// is not checked, but each later node must be in the scene and be a child of the node before it.
bool MDagPath::isValid(MStatus* status) const {
    report(status, MS::kSuccess);
    if (nodes.empty())
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node* node = nodeOf(nodes[i]);
        if (node == nullptr || !node->inScene)
            return false;
        const Node* expectedParent = i == 0 ? nullptr : nodeOf(nodes[i - 1]);
        if (i > 0 && node->parent != expectedParent)
            return false;
    }
    return true;
}

unsigned int MDagPath::length(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return static_cast<unsigned int>(nodes.size());
}

MObject MDagPath::node(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return nodes.empty() ? MObject() : nodes.back();
}

MObject MDagPath::transform(MStatus* status) const {
    // Searching from the end returns the nearest transform at or above the path's node. [grp, xf,
    // shape] gives xf.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (isTransformNode(*nodeOf(*it))) {
            report(status, MS::kSuccess);
            return *it;
        }
    }
    report(status, MStatus(MS::kInvalidParameter, "no transform on the path"));
    return MObject();
}

MFn::Type MDagPath::apiType(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return nodes.empty() ? MFn::kInvalid : nodes.back().apiType();
}

bool MDagPath::hasFn(MFn::Type type, MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return !nodes.empty() && nodes.back().hasFn(type);
}

unsigned int MDagPath::childCount(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return nodes.empty() ? 0 : static_cast<unsigned int>(nodeOf(nodes.back())->children.size());
}

MObject MDagPath::child(unsigned int index, MStatus* status) const {
    if (nodes.empty() || index >= nodeOf(nodes.back())->children.size()) {
        report(status, MStatus(MS::kInvalidParameter, "no child with that index"));
        return MObject();
    }
    report(status, MS::kSuccess);
    return nodeOf(nodes.back())->children[index]->handle();
}

MStatus MDagPath::push(const MObject& child) {
    const Node* node = nodeOf(child);
    const Node* parent = nodes.empty() ? nullptr : nodeOf(nodes.back());
    // A pushed node must be a DAG child of the current last node. On an empty path, it must sit
    // directly under the world.
    if (node == nullptr || !node->type.isDag || (parent != nullptr && node->parent != parent) ||
        (parent == nullptr &&
         (node->parent == nullptr || node->parent->type.apiType != MFn::kWorld)))
        return MStatus(MS::kInvalidParameter, "not a child of the path's node");
    nodes.push_back(child);
    return MS::kSuccess;
}

MStatus MDagPath::pop(unsigned int count) {
    // Popping exactly `nodes.size()` entries is allowed and leaves an empty path.
    if (count > nodes.size())
        return MStatus(MS::kInvalidParameter, "path is shorter than that");
    nodes.resize(nodes.size() - count);
    return MS::kSuccess;
}

MStatus MDagPath::numberOfShapesDirectlyBelow(unsigned int& count) const {
    count = 0;
    if (nodes.empty())
        return kInvalidPath;
    for (const Node* child : nodeOf(nodes.back())->children)
        count += isShapeNode(*child) ? 1 : 0;
    return MS::kSuccess;
}

MStatus MDagPath::extendToShapeDirectlyBelow(unsigned int index) {
    if (nodes.empty())
        return kInvalidPath;
    unsigned int seen = 0;
    // `index` counts only shape children. With children [xfA, shapeB, shapeC], index 1 selects
    // shapeC.
    for (const Node* child : nodeOf(nodes.back())->children) {
        if (!isShapeNode(*child))
            continue;
        if (seen++ == index) {
            nodes.push_back(child->handle());
            return MS::kSuccess;
        }
    }
    return MStatus(MS::kInvalidParameter, "no shape with that index below the node");
}

MStatus MDagPath::extendToShape() {
    if (nodes.empty())
        return kInvalidPath;
    // A path already ending at a shape is left unchanged. Otherwise the node must have exactly one
    // shape directly below it.
    if (isShapeNode(*nodeOf(nodes.back())))
        return MS::kSuccess;
    unsigned int count = 0;
    numberOfShapesDirectlyBelow(count);
    if (count != 1)
        return MStatus(MS::kFailure, "node does not have exactly one shape below it");
    return extendToShapeDirectlyBelow(0);
}

unsigned int MDagPath::instanceNumber(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return 0;
}

MMatrix MDagPath::inclusiveMatrix(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return nodes.empty() ? MMatrix() : worldMatrixOf(*nodeOf(nodes.back()), false);
}

MMatrix MDagPath::exclusiveMatrix(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    // The exclusive matrix is taken from the second-to-last node. A one-node path gives a default
    // `MMatrix`, because the world is not on the list.
    return nodes.size() < 2 ? MMatrix() : worldMatrixOf(*nodeOf(nodes[nodes.size() - 2]), false);
}

MMatrix MDagPath::inclusiveMatrixInverse(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return nodes.empty() ? MMatrix() : worldMatrixOf(*nodeOf(nodes.back()), true);
}

MMatrix MDagPath::exclusiveMatrixInverse(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return nodes.size() < 2 ? MMatrix() : worldMatrixOf(*nodeOf(nodes[nodes.size() - 2]), true);
}

MString MDagPath::fullPathName(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    std::string text;
    for (const MObject& node : nodes)
        text += "|" + nodeOf(node)->name;
    return MString(text);
}

MString MDagPath::partialPathName(MStatus* status) const {
    report(status, nodes.empty() ? kInvalidPath : MStatus());
    return nodes.empty() ? MString() : MString(nodeOf(nodes.back())->name);
}
