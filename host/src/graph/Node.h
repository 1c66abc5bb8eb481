#pragma once

// A node of the dependency graph: its type, name, stored values, dirty state, connections
// and (for DAG nodes) its place in the DAG. The node's behaviour (compute, internal values,
// post-construction) is an MPxNode made by the type's creator.

#include "AttributeStorage.h"
#include "NodeType.h"
#include "ObjectImpl.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <maya/MMatrix.h>
#include <maya/MString.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host_detail {

class Node;

// A connection from a source plug to a destination plug; each end keeps a copy.
struct Connection {
    Node* src;
    PlugPath srcPath;
    Node* dst;
    PlugPath dstPath;
    bool operator==(const Connection& other) const {
        return src == other.src && dst == other.dst && srcPath == other.srcPath &&
               dstPath == other.dstPath;
    }
};

class Node : public ObjectImpl {
public:
    explicit Node(NodeType& type);
    ~Node() override;
    MFn::Type apiType() const override { return type.apiType; }
    bool hasFn(MFn::Type kind) const override;
    Node* asNode() override { return this; }

    NodeType& type;
    std::string name;
    bool inScene = false;
    // A node every scene has (the view's camera): not saved, listed, deleted or renamed.
    bool isDefault = false;
    std::unique_ptr<MPxNode> behaviour;

    // Storage of a top-level attribute: custom when the type gave one, else a Value tree
    // made on first write. Null when nothing was ever stored.
    AttributeStorage* storage(unsigned int slot) const { return storages[slot].get(); }
    AttributeStorage& writableStorage(unsigned int slot);
    bool readStored(const PlugPath& path, Value& out) const;
    MStatus writeStored(const PlugPath& path, const Value& value);
    void materialize(const PlugPath& path);
    bool removeStored(const PlugPath& path);
    void storedIndices(const PlugPath& path, std::vector<unsigned int>& out) const;
    unsigned int storedElementCount(const PlugPath& path) const;
    bool storedElementAt(const PlugPath& path, unsigned int physical, unsigned int& logical) const;

    // Per attribute id.
    enum Flag : std::uint8_t { kDirty = 1, kEvaluating = 2 };
    std::vector<std::uint8_t> flags;
    // Connections into each attribute, and into it or anything below it: reads and writes
    // look for connections only where these say there are some.
    std::vector<std::uint32_t> incomingOnAttribute;
    std::vector<std::uint32_t> incomingWithin;
    void countIncoming(const Attribute& attr, int delta);
    // Dirty state is kept per attribute, and for the elements of a dirty array attribute that
    // were computed since, per element: computing outputGeometry[0] leaves [1] dirty.
    bool isDirty(unsigned int id) const { return (flags[id] & kDirty) != 0; }
    // The plug's own value (its element of the attribute at path.attr) needs computing.
    bool isDirty(const Attribute& attr, const PlugPath& path) const;
    // Marks the whole attribute dirty; false when it was wholly dirty already (what depends
    // on it is dirty already too).
    bool markDirty(unsigned int id);
    // Marks the plug clean: one element of an array attribute, else the whole attribute.
    void markClean(const Attribute& attr, const PlugPath& path);
    void setDirty(unsigned int id, bool dirty) {
        flags[id] = dirty ? (flags[id] | kDirty) : (flags[id] & ~kDirty);
        cleanElements.erase(id);
    }

    std::vector<Connection> incoming;
    std::vector<Connection> outgoing;

    // DAG.
    Node* parent = nullptr;
    std::vector<Node*> children;

    // A plug-in shape is told (MPxSurfaceShape::preEvaluation) before the first compute after
    // a change reached it.
    bool preEvaluationDue = false;

    bool existWithoutInConnections = true;
    bool existWithoutOutConnections = true;

    // Data handles return some values by reference (asString, asMatrix, asDouble3); compute
    // code keeps such references past the handle, so they live with the node, one per
    // attribute and element, until the next read of the same value.
    struct ReferenceCache {
        MString string;
        MMatrix matrix;
        double double3[3] = {0, 0, 0};
        float float3[3] = {0, 0, 0};
    };
    ReferenceCache& referenceCache(const PlugPath& path);

    MObject handle() const { return ObjectAccess::wrap(this); }
    std::shared_ptr<Node> shared() const {
        return std::static_pointer_cast<Node>(
            std::const_pointer_cast<ObjectImpl>(shared_from_this()));
    }

private:
    std::vector<std::unique_ptr<AttributeStorage>> storages;
    std::map<std::pair<unsigned int, unsigned int>, std::unique_ptr<ReferenceCache>> references;
    std::map<unsigned int, std::vector<unsigned int>> cleanElements; // sorted per attribute
};

Node* nodeOf(const MObject& object);
// True for a node that is not part of the scene (deleted, or made but not added yet).
bool isRemovedNode(const ObjectImpl& object);

// Makes a node of a type: its behaviour object by the type's creator, then postConstructor.
// The node is not part of the scene yet. Fails with kInvalidParameter for abstract types.
std::shared_ptr<Node> makeNode(NodeType& type, MStatus* status = nullptr);

// Reaches the host side of API objects.
struct NodeAccess {
    static Node* node(const MPxNode& behaviour) { return behaviour.hostNode; }
    static void bind(MPxNode& behaviour, Node* node) { behaviour.hostNode = node; }
    static MDataBlock block(Node& node) { return MDataBlock(node); }
    static Node& node(const MDataBlock& block) { return *block.node; }
    static MArrayDataHandle arrayHandle(Node& node, const PlugPath& arrayPath);
};

} // namespace host_detail
