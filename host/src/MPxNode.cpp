/*
 * Gives a plug-in node's proxy its default callbacks and its view of the graph node it is bound to
 * through hostNode. Queries and setters act on that node and fall back to empty values or kFailure
 * while hostNode is null. addAttribute and attributeAffects act not on any node but on whichever
 * node type the registry is initializing, so they only work during that type's initialization.
 */
#include <maya/MPxNode.h>

#include "graph/Node.h"
#include "graph/Registry.h"

using host_detail::NodeAccess;

// Returns kUnknownParameter for every plug, so a node that computes nothing needs no override.
MStatus MPxNode::compute(const MPlug&, MDataBlock&) {
    return MS::kUnknownParameter;
}

bool MPxNode::getInternalValue(const MPlug&, MDataHandle&) {
    return false;
}

bool MPxNode::setInternalValue(const MPlug&, const MDataHandle&) {
    return false;
}

MStatus MPxNode::connectionMade(const MPlug&, const MPlug&, bool) {
    return MS::kUnknownParameter;
}

MStatus MPxNode::connectionBroken(const MPlug&, const MPlug&, bool) {
    return MS::kUnknownParameter;
}

MObject MPxNode::thisMObject() const {
    return hostNode != nullptr ? hostNode->handle() : MObject();
}

MString MPxNode::name() const {
    return hostNode != nullptr ? MString(hostNode->name) : MString();
}

MTypeId MPxNode::typeId() const {
    return hostNode != nullptr ? hostNode->type.id : MTypeId();
}

MString MPxNode::typeName() const {
    return hostNode != nullptr ? MString(hostNode->type.name) : MString();
}

MStatus MPxNode::setExistWithoutInConnections(bool flag) {
    if (hostNode == nullptr)
        return MS::kFailure;
    hostNode->existWithoutInConnections = flag;
    return MS::kSuccess;
}

MStatus MPxNode::setExistWithoutOutConnections(bool flag) {
    if (hostNode == nullptr)
        return MS::kFailure;
    hostNode->existWithoutOutConnections = flag;
    return MS::kSuccess;
}

// With no bound node the status is kFailure and the result is true.
bool MPxNode::existWithoutInConnections(MStatus* status) const {
    if (status != nullptr)
        *status = hostNode != nullptr ? MS::kSuccess : MS::kFailure;
    return hostNode == nullptr || hostNode->existWithoutInConnections;
}

bool MPxNode::existWithoutOutConnections(MStatus* status) const {
    if (status != nullptr)
        *status = hostNode != nullptr ? MS::kSuccess : MS::kFailure;
    return hostNode == nullptr || hostNode->existWithoutOutConnections;
}

// Fails outside a type's initialization because the registry then has no type to receive the
// attribute.
MStatus MPxNode::addAttribute(const MObject& attribute) {
    host_detail::NodeType* type = host_detail::Registry::typeUnderInitialization();
    if (type == nullptr)
        return MStatus(MS::kFailure, "attributes can only be added while a node type initializes");
    return type->addAttribute(attribute);
}

MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected) {
    host_detail::NodeType* type = host_detail::Registry::typeUnderInitialization();
    if (type == nullptr)
        return MStatus(MS::kFailure, "affects can only be declared while a node type initializes");
    return type->addAffects(whenChanges, isAffected);
}
