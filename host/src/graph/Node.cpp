/*
 * Keeps a node's per-attribute state: dirty flags, counts of incoming connections, storage per
 * top-level attribute and per-plug reference caches. Storage slots come from the type's
 * storageFactory when it has one, otherwise a TreeStorage is made on first write, so reads treat
 * an empty slot as holding nothing. Dirtiness is one flag per attribute plus, for arrays, a sorted
 * list of elements cleaned since, so an array can be dirty while some elements are up to date.
 * makeNode builds the node with its MPxNode behaviour and binds the two before postConstructor
 * runs.
 */
#include "Node.h"

#include "Attribute.h"

#include <algorithm>

namespace host_detail {

Node::Node(NodeType& type)
    : type(type), flags(type.flat.size(), 0), incomingOnAttribute(type.flat.size(), 0),
      incomingWithin(type.flat.size(), 0), storages(type.topLevel.size()) {
    // liveNodes counts the nodes of this type; the destructor takes it back down.
    ++type.liveNodes;
    if (type.storageFactory) {
        for (std::size_t slot = 0; slot < type.topLevel.size(); ++slot)
            storages[slot] = type.storageFactory(*type.topLevel[slot]);
    }
    // Computed values are unknown until first computed.
    for (std::size_t id = 0; id < type.flat.size(); ++id) {
        // Computed attributes start dirty so the first evaluation runs compute.
        if (type.isComputed(static_cast<unsigned int>(id)))
            flags[id] = kDirty;
    }
}

Node::~Node() {
    // The behaviour may be plug-in code: it goes first, while the type is still counted.
    behaviour.reset();
    --type.liveNodes;
}

bool Node::hasFn(MFn::Type kind) const {
    // Walks the type and its ancestors, so a derived type also matches its base kinds.
    for (const NodeType* t = &type; t != nullptr; t = t->parent) {
        if (isKindOf(t->apiType, kind))
            return true;
    }
    return false;
}

AttributeStorage& Node::writableStorage(unsigned int slot) {
    // A slot the factory left empty gets a TreeStorage on first write or materialize; reads never
    // create one.
    if (!storages[slot])
        storages[slot] = std::make_unique<TreeStorage>();
    return *storages[slot];
}

namespace {
unsigned int slotOf(const PlugPath& path) {
    // Storage is kept per top-level attribute, so the slot is that of the path's level-0
    // attribute.
    return path.attr->atLevel(0)->slot;
}
} // namespace

bool Node::readStored(const PlugPath& path, Value& out) const {
    const AttributeStorage* store = storage(slotOf(path));
    return store != nullptr && store->read(path, out);
}

MStatus Node::writeStored(const PlugPath& path, const Value& value) {
    return writableStorage(slotOf(path)).write(path, value);
}

void Node::materialize(const PlugPath& path) {
    writableStorage(slotOf(path)).materialize(path);
}

bool Node::removeStored(const PlugPath& path) {
    AttributeStorage* store = storage(slotOf(path));
    return store != nullptr && store->remove(path);
}

void Node::storedIndices(const PlugPath& path, std::vector<unsigned int>& out) const {
    const AttributeStorage* store = storage(slotOf(path));
    if (store == nullptr) {
        out.clear();
        return;
    }
    store->indices(path, out);
}

unsigned int Node::storedElementCount(const PlugPath& path) const {
    const AttributeStorage* store = storage(slotOf(path));
    return store != nullptr ? store->elementCount(path) : 0;
}

bool Node::storedElementAt(const PlugPath& path, unsigned int physical,
                           unsigned int& logical) const {
    const AttributeStorage* store = storage(slotOf(path));
    return store != nullptr && store->elementAt(path, physical, logical);
}

bool Node::isDirty(const Attribute& attr, const PlugPath& path) const {
    // A clean flag means clean; otherwise a non-array attribute or a whole-array path is dirty,
    // and an element is dirty unless its index is in the clean list.
    if (!isDirty(attr.id))
        return false;
    const unsigned int index = path.index[attr.depth];
    if (!attr.array || index == PlugPath::kNoIndex)
        return true;
    const auto clean = cleanElements.find(attr.id);
    return clean == cleanElements.end() ||
           !std::binary_search(clean->second.begin(), clean->second.end(), index);
}

bool Node::markDirty(unsigned int id) {
    // Returns true when something was not dirty before, which lets propagation stop on false; an
    // array with cleaned elements is not wholly dirty, so marking it returns true.
    const bool wasWhollyDirty = isDirty(id) && cleanElements.count(id) == 0;
    setDirty(id, true);
    return !wasWhollyDirty;
}

void Node::markClean(const Attribute& attr, const PlugPath& path) {
    const unsigned int index = path.index[attr.depth];
    // A non-array attribute, a whole-array path, or an attribute already clean is cleaned through
    // the flag; only a single element of a dirty array goes into the clean list.
    if (!attr.array || index == PlugPath::kNoIndex || !isDirty(attr.id)) {
        setDirty(attr.id, false);
        return;
    }
    std::vector<unsigned int>& clean = cleanElements[attr.id];
    // Inserting at lower_bound keeps the list sorted and free of duplicates, which isDirty's
    // binary_search needs.
    const auto it = std::lower_bound(clean.begin(), clean.end(), index);
    if (it == clean.end() || *it != index)
        clean.insert(it, index);
}

void Node::countIncoming(const Attribute& attr, int delta) {
    // A delta of -1 wraps when converted to uint32, so adding it subtracts one.
    // incomingOnAttribute counts connections onto this attribute, incomingWithin those onto it or
    // anything below, updated for every ancestor.
    incomingOnAttribute[attr.id] += static_cast<std::uint32_t>(delta);
    for (const Attribute* up = &attr; up != nullptr; up = up->parent)
        incomingWithin[up->id] += static_cast<std::uint32_t>(delta);
}

Node::ReferenceCache& Node::referenceCache(const PlugPath& path) {
    // The key is the attribute id with the index at the attribute's own depth; indices at levels
    // above it take no part.
    std::unique_ptr<ReferenceCache>& cache =
        references[{path.attr->id, path.index[path.attr->depth]}];
    if (!cache)
        cache = std::make_unique<ReferenceCache>();
    return *cache;
}

Node* nodeOf(const MObject& object) {
    ObjectImpl* impl = ObjectAccess::impl(object).get();
    return impl != nullptr ? impl->asNode() : nullptr;
}

bool isRemovedNode(const ObjectImpl& object) {
    // A node out of the scene counts as removed; an object that is not a node does not.
    const Node* node = const_cast<ObjectImpl&>(object).asNode();
    return node != nullptr && !node->inScene;
}

std::shared_ptr<Node> makeNode(NodeType& type, MStatus* status) {
    if (type.isAbstract) {
        if (status != nullptr)
            *status =
                MStatus(MS::kInvalidParameter,
                        MString("cannot create a node of abstract type ") + type.name.c_str());
        return nullptr;
    }
    auto node = std::make_shared<Node>(type);
    // A type without a creator gets a plain MPxNode behaviour.
    MPxNode* behaviour = type.creator ? type.creator() : new MPxNode();
    if (behaviour == nullptr) {
        if (status != nullptr)
            *status =
                MStatus(MS::kFailure, MString("node creator failed for ") + type.name.c_str());
        return nullptr;
    }
    node->behaviour.reset(behaviour);
    // The behaviour is bound to its node before postConstructor is called.
    NodeAccess::bind(*behaviour, node.get());
    behaviour->postConstructor();
    if (status != nullptr)
        *status = MS::kSuccess;
    return node;
}

} // namespace host_detail
