/*
 * Builds each node type's attribute layout and the dirty-propagation tables derived from it.
 * addAttribute appends a new top-level attribute tree to flat, giving ids in pre-order after every
 * inherited id. addAttribute, addAffects and markComputed each clear finalized. The next
 * affectedBy or isComputed call then runs finalize, which rebuilds the one-step relation, the
 * computed flags and the transitive closure, so attributes and affects can be added in any order
 * before the first query.
 */
#include "NodeType.h"

#include "Attribute.h"

#include <algorithm>

namespace host_detail {

NodeType::NodeType(std::string name, MTypeId id, MFn::Type apiType, const NodeType* parent)
    : name(std::move(name)), id(id), apiType(apiType), parent(parent) {
    // A derived type starts as a copy of its parent's layout: the same Attribute pointers at the
    // same ids, still owned by the parent, plus the parent's affects and forced flags. A type with
    // no parent starts empty.
    if (parent != nullptr) {
        isDag = parent->isDag;
        isShape = parent->isShape;
        ownedAttributes = parent->ownedAttributes;
        flat = parent->flat;
        topLevel = parent->topLevel;
        directAffects = parent->directAffects;
        forcedComputed = parent->forcedComputed;
    }
}

namespace {

// Refuses attr when its long or short name, or that of any attribute in its subtree, matches an
// attribute already in flat, inherited and child attributes included.
bool nameTaken(const NodeType& type, const Attribute& attr) {
    for (const Attribute* existing : type.flat) {
        if (existing->matchesName(attr.name) || existing->matchesName(attr.shortName))
            return true;
    }
    for (const MObject& child : attr.children) {
        if (nameTaken(type, *attributeOf(child)))
            return true;
    }
    return false;
}

// Top-level attributes sit at depth 0, so a compound with one child uses depths 0 and 1 and fits
// only when kMaxAttributeDepth is at least 2.
bool fitsDepth(const Attribute& attr, unsigned int depth) {
    if (depth >= kMaxAttributeDepth)
        return false;
    for (const MObject& child : attr.children) {
        if (!fitsDepth(*attributeOf(child), depth + 1))
            return false;
    }
    return true;
}

// Example: adding compound C with children a and b to a type whose flat holds 5 attributes gives C
// id 5, a id 6 at depth 1 slot 0, and b id 7 at depth 1 slot 1.
void place(NodeType& type, Attribute& attr, unsigned int depth, unsigned int slot) {
    attr.owner = &type;
    attr.depth = depth;
    attr.slot = slot;
    attr.id = static_cast<unsigned int>(type.flat.size());
    type.flat.push_back(&attr);
    for (unsigned int i = 0; i < attr.children.size(); ++i)
        place(type, *attributeOf(attr.children[i]), depth + 1, i);
}

} // namespace

// Every check runs before anything changes, so a refused attribute leaves the type as it was.
MStatus NodeType::addAttribute(const MObject& attribute) {
    Attribute* attr = attributeOf(attribute);
    if (attr == nullptr)
        return MStatus(MS::kInvalidParameter, "not an attribute");
    if (attr->owner != nullptr || attr->parent != nullptr)
        return MStatus(MS::kInvalidParameter,
                       MString("attribute already belongs to a node type or compound: ") +
                           attr->name.c_str());
    if (nameTaken(*this, *attr))
        return MStatus(MS::kInvalidParameter,
                       MString("attribute name already used: ") + attr->name.c_str());
    if (!fitsDepth(*attr, 0))
        return MStatus(MS::kInvalidParameter, "attribute tree too deep");
    ownedAttributes.push_back(attribute);
    topLevel.push_back(attr);
    place(*this, *attr, 0, static_cast<unsigned int>(topLevel.size() - 1));
    // The new ids get empty affects lists and unforced flags; clearing finalized makes the next
    // query rebuild the derived tables.
    directAffects.resize(flat.size());
    forcedComputed.resize(flat.size(), 0);
    finalized = false;
    return MS::kSuccess;
}

namespace {
// Compares the pointer stored at the attribute's id, so another type's attribute whose id happens
// to be in range is refused, while inherited ones pass.
bool belongsTo(const NodeType& type, const Attribute* attr) {
    return attr != nullptr && attr->id < type.flat.size() && type.flat[attr->id] == attr;
}
} // namespace

MStatus NodeType::addAffects(const MObject& whenChanges, const MObject& isAffected) {
    const Attribute* from = attributeOf(whenChanges);
    const Attribute* to = attributeOf(isAffected);
    if (!belongsTo(*this, from) || !belongsTo(*this, to))
        return MStatus(MS::kInvalidParameter, "attribute is not part of the node type");
    std::vector<unsigned int>& targets = directAffects[from->id];
    if (std::find(targets.begin(), targets.end(), to->id) == targets.end())
        targets.push_back(to->id);
    finalized = false;
    return MS::kSuccess;
}

void NodeType::markComputed(const Attribute& attr) {
    if (belongsTo(*this, &attr)) {
        forcedComputed[attr.id] = 1;
        finalized = false;
    }
}

// Top-level attributes are tried first, so a top-level match wins over a child with the same name.
const Attribute* NodeType::findAttribute(const std::string& text) const {
    for (const Attribute* attr : topLevel) {
        if (attr->matchesName(text))
            return attr;
    }
    for (const Attribute* attr : flat) {
        if (attr->matchesName(text))
            return attr;
    }
    return nullptr;
}

bool NodeType::isA(const NodeType& other) const {
    for (const NodeType* type = this; type != nullptr; type = type->parent) {
        if (type == &other)
            return true;
    }
    return false;
}

bool NodeType::isA(const std::string& typeName) const {
    for (const NodeType* type = this; type != nullptr; type = type->parent) {
        if (type->name == typeName)
            return true;
    }
    return false;
}

// Expects id below flat.size(); the returned list stays valid until a later change makes a query
// rebuild closure.
const std::vector<unsigned int>& NodeType::affectedBy(unsigned int id) const {
    if (!finalized)
        finalize();
    return closure[id];
}

bool NodeType::isComputed(unsigned int id) const {
    if (!finalized)
        finalize();
    return computed[id] != 0;
}

void NodeType::finalize() const {
    const std::size_t count = flat.size();
    // One step: what a change of an attribute makes dirty directly. A change of a child is a
    // change of its compound; a dirty compound has dirty children.
    std::vector<std::vector<unsigned int>> step(count);
    auto addWithDescendants = [&](std::vector<unsigned int>& out, const Attribute& target) {
        std::vector<const Attribute*> stack{&target};
        while (!stack.empty()) {
            const Attribute* attr = stack.back();
            stack.pop_back();
            out.push_back(attr->id);
            for (const MObject& child : attr->children)
                stack.push_back(attributeOf(child));
        }
    };
    // Example: compound C with children x and y, and addAffects(C, out): y's sources include its
    // parent C, so step[x], step[y] and step[C] each hold out and its subtree. With addAffects(x,
    // out) instead, step[x] and step[C] hold them but step[y] does not.
    for (std::size_t id = 0; id < count; ++id) {
        // A compound changes with its children and its children with it.
        std::vector<unsigned int> sources;
        addWithDescendants(sources, *flat[id]);
        for (const Attribute* up = flat[id]->parent; up != nullptr; up = up->parent)
            sources.push_back(up->id);
        for (unsigned int source : sources) {
            for (unsigned int target : directAffects[source])
                addWithDescendants(step[id], *flat[target]);
        }
    }
    // An attribute is computed when some one-step list reaches it, including as a child of an
    // affected compound.
    computed.assign(count, 0);
    for (std::size_t id = 0; id < count; ++id) {
        for (unsigned int target : step[id])
            computed[target] = 1;
    }
    for (std::size_t id = 0; id < count; ++id) {
        if (forcedComputed[id]) {
            std::vector<unsigned int> descendants;
            addWithDescendants(descendants, *flat[id]);
            for (unsigned int d : descendants)
                computed[d] = 1;
        }
    }
    // Transitive closure by a walk from every attribute.
    closure.assign(count, {});
    // A fresh depth-first walk from each id lists every reachable attribute once, ascending,
    // without id itself even when a cycle leads back to it. Example: a affects b and b affects c
    // gives closure[a] = {b, c}.
    std::vector<std::uint8_t> seen(count);
    for (std::size_t id = 0; id < count; ++id) {
        std::fill(seen.begin(), seen.end(), 0);
        std::vector<unsigned int> stack(step[id].begin(), step[id].end());
        while (!stack.empty()) {
            const unsigned int current = stack.back();
            stack.pop_back();
            if (seen[current])
                continue;
            seen[current] = 1;
            if (current != id)
                closure[id].push_back(current);
            for (unsigned int next : step[current])
                stack.push_back(next);
        }
        std::sort(closure[id].begin(), closure[id].end());
    }
    finalized = true;
}

} // namespace host_detail
