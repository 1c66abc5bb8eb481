#pragma once

// Node types: the host's own (registered by name at start-up) and those of plug-ins. A type
// has a parent type whose attributes it inherits (they come first, so an inherited
// attribute has the same id in every derived type), its own attributes, the affects
// relation between them, the creator of the C++ object that gives the node its behaviour
// (an MPxNode), and optionally custom storage for some of its top-level attributes.

#include "AttributeStorage.h"

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host_detail {

class Attribute;
class PluginImpl;

class NodeType {
public:
    using Creator = std::function<MPxNode*()>;
    using StorageFactory = std::function<std::unique_ptr<AttributeStorage>(const Attribute&)>;

    NodeType(std::string name, MTypeId id, MFn::Type apiType, const NodeType* parent);

    std::string name;
    MTypeId id;
    MFn::Type apiType;
    const NodeType* parent;
    bool isDag = false;
    bool isShape = false;
    // Abstract types exist only to be inherited from; no node of them can be created.
    bool isAbstract = false;
    MPxNode::Type pluginKind = MPxNode::kDependNode;
    PluginImpl* plugin = nullptr;
    std::string classification;
    // A plug-in shape's selection interface (MPxSurfaceShapeUI), kept for views that select by
    // clicking; this host's view does not.
    void* (*uiCreator)() = nullptr;
    Creator creator;               // null: a plain MPxNode
    StorageFactory storageFactory; // null, or returning null: the default Value tree

    // Attributes, inherited ones first; flat holds every attribute (children after their
    // compound), topLevel the attributes without a parent.
    std::vector<MObject> ownedAttributes;
    std::vector<const Attribute*> flat;
    std::vector<const Attribute*> topLevel;

    MStatus addAttribute(const MObject& attribute);
    MStatus addAffects(const MObject& whenChanges, const MObject& isAffected);
    // Marks an attribute as computed even though no attribute of the node affects it (its
    // value comes from elsewhere, e.g. the DAG parent's world matrix).
    void markComputed(const Attribute& attr);

    // The attribute with that long or short name, or null. Searches top-level attributes
    // first, then children.
    const Attribute* findAttribute(const std::string& name) const;
    bool isA(const NodeType& other) const;
    bool isA(const std::string& typeName) const;

    // Derived relations, built on first use after the last attribute was added.
    // Attributes made dirty by a change of attribute id (transitively; compound changes
    // reach children, child changes reach what the parent affects).
    const std::vector<unsigned int>& affectedBy(unsigned int id) const;
    // The attribute is computed (some attribute affects it).
    bool isComputed(unsigned int id) const;

    // Nodes of this type that exist (in the scene or kept for undo).
    int liveNodes = 0;

private:
    void finalize() const;

    std::vector<std::vector<unsigned int>> directAffects;
    std::vector<std::uint8_t> forcedComputed;
    mutable bool finalized = false;
    mutable std::vector<std::vector<unsigned int>> closure;
    mutable std::vector<std::uint8_t> computed;
};

} // namespace host_detail
