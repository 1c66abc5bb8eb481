/*
 * Implements the dependency node function set on the host scene. Non-DAG nodes are made from
 * registry types, named and added to the Scene singleton, and the function set then holds the node
 * handle in obj. Queries resolve obj to a Node with nodeOf and read its name, its type and the
 * type's attribute list. Attribute lookups return Attribute pointers wrapped as MObjects, or MPlug
 * objects. findPlug accepts plain attribute names and, for names containing brackets or dots,
 * falls back to the general name parser. getConnections collects this node's plugs from both its
 * incoming and outgoing connection lists.
 */
#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

#include "graph/Attribute.h"
#include "graph/NameParsing.h"
#include "graph/Node.h"
#include "graph/Registry.h"
#include "graph/Scene.h"

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::Node;
using host_detail::nodeOf;
using host_detail::NodeType;

namespace {

void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// Shared status for any query made while nodeOf(obj) finds no node.
const MStatus kNoNode(MS::kInvalidParameter, "function set has no node");

// Makes only non-DAG nodes. DAG types are refused and must be made with MFnDagNode, which places
// them in the hierarchy. The overloads without a name pass an empty MString.
MObject createInScene(NodeType* type, const MString& name, MStatus* status) {
    if (type == nullptr) {
        report(status, MStatus(MS::kInvalidParameter, "unknown node type"));
        return MObject();
    }
    if (type->isDag) {
        report(status, MStatus(MS::kInvalidParameter, "DAG nodes are made with MFnDagNode"));
        return MObject();
    }
    MStatus made;
    // makeNode reports its own failure through made, and that status is passed on unchanged.
    std::shared_ptr<Node> node = host_detail::makeNode(*type, &made);
    if (!node) {
        report(status, made);
        return MObject();
    }
    // The name is set before the node is added to the scene.
    node->name = name.str();
    host_detail::Scene::instance().add(node);
    report(status, MS::kSuccess);
    return node->handle();
}

} // namespace

MFnDependencyNode::MFnDependencyNode(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

MObject MFnDependencyNode::create(const MString& typeName, MStatus* status) {
    return create(typeName, MString(), status);
}

MObject MFnDependencyNode::create(const MString& typeName, const MString& name, MStatus* status) {
    // obj is overwritten even on failure, so a failed create leaves the function set bound to a
    // null object.
    obj =
        createInScene(host_detail::Registry::instance().findNodeType(typeName.str()), name, status);
    return obj;
}

MObject MFnDependencyNode::create(const MTypeId& typeId, MStatus* status) {
    return create(typeId, MString(), status);
}

MObject MFnDependencyNode::create(const MTypeId& typeId, const MString& name, MStatus* status) {
    // Same as the string form, but the type is looked up by its MTypeId.
    obj = createInScene(host_detail::Registry::instance().findNodeType(typeId), name, status);
    return obj;
}

MString MFnDependencyNode::name(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    return node != nullptr ? MString(node->name) : MString();
}

// Prefixes the root namespace marker; for example "ball" becomes ":ball". An empty name, including
// the no-node case, stays empty.
MString MFnDependencyNode::absoluteName(MStatus* status) const {
    const MString plain = name(status);
    return plain.length() > 0 ? MString(":") + plain : plain;
}

// The rename goes through Scene::rename. The node's name after that call is returned, which need
// not equal newName. The bool argument is ignored.
MString MFnDependencyNode::setName(const MString& newName, bool, MStatus* status) {
    Node* node = nodeOf(obj);
    if (node == nullptr) {
        report(status, kNoNode);
        return MString();
    }
    report(status, host_detail::Scene::instance().rename(*node, newName.str()));
    return MString(node->name);
}

MTypeId MFnDependencyNode::typeId(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    return node != nullptr ? node->type.id : MTypeId();
}

MString MFnDependencyNode::typeName(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    return node != nullptr ? MString(node->type.name) : MString();
}

// First tries the type's attribute table by the exact text. The bool argument is ignored.
MPlug MFnDependencyNode::findPlug(const MString& attributeName, bool, MStatus* status) const {
    const Node* node = nodeOf(obj);
    if (node == nullptr) {
        report(status, kNoNode);
        return MPlug();
    }
    const std::string text = attributeName.str();
    if (const Attribute* attr = node->type.findAttribute(text)) {
        report(status, MS::kSuccess);
        return MPlug(obj, host_detail::PlugPath(attr));
    }
    // Compound or indexed names are parsed as a full plug name built from the node name; for a
    // node "m1", "points[3]" becomes "m1.points[3]". This is tried only for nodes that are in the
    // scene, and only a result of plug kind is accepted.
    if (text.find_first_of("[.") != std::string::npos && node->inScene) {
        host_detail::ParsedName parsed;
        if (host_detail::parseName(node->name + "." + text, parsed) &&
            parsed.kind == host_detail::ParsedName::kPlug) {
            report(status, MS::kSuccess);
            return parsed.plug;
        }
    }
    report(status, MStatus(MS::kInvalidParameter, MString("no attribute named ") + attributeName +
                                                      " on " + node->name.c_str()));
    return MPlug();
}

// MPlug(obj, attribute) is null when attribute does not belong to this node. That case is reported
// as an error, and the null plug is still returned. The bool argument is ignored.
MPlug MFnDependencyNode::findPlug(const MObject& attribute, bool, MStatus* status) const {
    const Node* node = nodeOf(obj);
    if (node == nullptr) {
        report(status, kNoNode);
        return MPlug();
    }
    MPlug plug(obj, attribute);
    report(status, plug.isNull() ? MStatus(MS::kInvalidParameter, "attribute is not of this node")
                                 : MStatus());
    return plug;
}

MPlug MFnDependencyNode::findPlug(const MString& attributeName, MStatus* status) const {
    return findPlug(attributeName, false, status);
}

MPlug MFnDependencyNode::findPlug(const MObject& attribute, MStatus* status) const {
    return findPlug(attribute, false, status);
}

// A missing node and an unknown name give the same error and a null object.
MObject MFnDependencyNode::attribute(const MString& attributeName, MStatus* status) const {
    const Node* node = nodeOf(obj);
    const Attribute* attr =
        node != nullptr ? node->type.findAttribute(attributeName.str()) : nullptr;
    report(status, attr != nullptr ? MStatus()
                                   : MStatus(MS::kInvalidParameter, "no attribute of that name"));
    return attr != nullptr ? host_detail::ObjectAccess::wrap(attr) : MObject();
}

unsigned int MFnDependencyNode::attributeCount(MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    // Counts the type's flat attribute list, the same list that attribute(index) reads.
    return node != nullptr ? static_cast<unsigned int>(node->type.flat.size()) : 0;
}

MObject MFnDependencyNode::attribute(unsigned int index, MStatus* status) const {
    const Node* node = nodeOf(obj);
    if (node == nullptr || index >= node->type.flat.size()) {
        report(status, MStatus(MS::kInvalidParameter, "attribute index out of range"));
        return MObject();
    }
    report(status, MS::kSuccess);
    return host_detail::ObjectAccess::wrap(node->type.flat[index]);
}

bool MFnDependencyNode::hasAttribute(const MString& attributeName, MStatus* status) const {
    const Node* node = nodeOf(obj);
    report(status, node != nullptr ? MStatus() : kNoNode);
    return node != nullptr && node->type.findAttribute(attributeName.str()) != nullptr;
}

// Only plug-in node types give a user node. The pointer comes from the node's behaviour and is
// returned without passing ownership.
MPxNode* MFnDependencyNode::userNode(MStatus* status) const {
    const Node* node = nodeOf(obj);
    if (node == nullptr || node->type.plugin == nullptr) {
        report(status, MStatus(MS::kInvalidParameter, "not a node of a plug-in type"));
        return nullptr;
    }
    report(status, MS::kSuccess);
    return node->behaviour.get();
}

MStatus MFnDependencyNode::getConnections(MPlugArray& plugs) const {
    // The output is cleared first, so every failure leaves it empty.
    plugs.clear();
    const Node* node = nodeOf(obj);
    if (node == nullptr)
        return kNoNode;
    // Drops repeats by comparing with every plug collected so far, so a plug with several
    // connections, or one that both drives and is driven, appears once.
    auto addOnce = [&](const host_detail::PlugPath& path) {
        const MPlug plug(obj, path);
        for (const MPlug& existing : plugs) {
            if (existing == plug)
                return;
        }
        plugs.append(plug);
    };
    // Incoming connections add their destination plugs and outgoing connections their source
    // plugs; both are plugs on this node. Incoming plugs come first in the result.
    for (const host_detail::Connection& connection : node->incoming)
        addOnce(connection.dstPath);
    for (const host_detail::Connection& connection : node->outgoing)
        addOnce(connection.srcPath);
    return MS::kSuccess;
}
