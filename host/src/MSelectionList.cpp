/*
 * Keeps an ordered list of selected targets, each an Item that is a dependency node, a DAG path
 * with an optional component, or a plug. Every add overload validates its input, builds an Item
 * and passes it to addItem, which drops exact duplicates and can fold a component into an existing
 * item on the same node. Name strings are first matched against scene nodes or parsed into a node,
 * plug or component. Readers index into the list and fail with kOutOfRange past its end, and
 * getSelectionStrings turns items back into the names users type.
 */
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include "graph/ComponentImpl.h"
#include "graph/NameParsing.h"
#include "graph/Node.h"
#include "graph/Scene.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

using host_detail::ComponentImpl;
using host_detail::componentOf;
using host_detail::Node;
using host_detail::nodeOf;

namespace {

// Shared by every index check so all out-of-range reads report the same status.
const MStatus kOutOfRange(MS::kInvalidParameter, "selection index out of range");

bool isPattern(const std::string& text) {
    // Two memchr scans: a set search goes byte by byte, and texts may be long.
    return text.find('*') != std::string::npos || text.find('?') != std::string::npos;
}

} // namespace

unsigned int MSelectionList::length(MStatus* status) const {
    if (status != nullptr)
        *status = MS::kSuccess;
    return static_cast<unsigned int>(items.size());
}

MStatus MSelectionList::clear() {
    items.clear();
    return MS::kSuccess;
}

// Plugs only equal plugs; other items are equal when node and component both match, so the same
// node with and without a component counts as two targets.
bool MSelectionList::sameTarget(const Item& a, const Item& b) const {
    if (a.isPlug != b.isPlug)
        return false;
    if (a.isPlug)
        return a.plug == b.plug;
    return a.node == b.node && a.component == b.component;
}

// Walks the list once: an equal target ends the call with success and no change; otherwise, when
// merging is asked for, the first item on the same node whose component has the same kind absorbs
// the new elements. Items with no component never merge. Example: held elements {1,2,3} plus added
// {3,4} gives {1,2,3,4}, order kept and the duplicate 3 skipped.
MStatus MSelectionList::addItem(const Item& item, bool mergeWithExisting) {
    const ComponentImpl* added = componentOf(item.component);
    for (Item& existing : items) {
        if (sameTarget(existing, item))
            return MS::kSuccess;
        if (mergeWithExisting && added != nullptr && !existing.isPlug &&
            existing.node == item.node) {
            ComponentImpl* component = componentOf(existing.component);
            if (component != nullptr && component->kind == added->kind) {
                // A component held by the list is the list's own copy: merging changes no
                // caller's object.
                auto merged = std::make_shared<ComponentImpl>(*component);
                // Set of elements already present, so each added element is checked in constant
                // time and also de-duplicated against earlier added ones.
                std::unordered_set<int> present(merged->elements.begin(), merged->elements.end());
                for (std::size_t i = 0; i < added->elements.size(); ++i) {
                    const int element = added->elements[i];
                    if (!present.insert(element).second)
                        continue;
                    merged->elements.push_back(element);
                    // Weights stay parallel to elements only when the held component has weights;
                    // added elements then take their own weight, or 1.0 when they have none.
                    if (!merged->weights.empty())
                        merged->weights.push_back(added->weights.empty() ? 1.0F
                                                                         : added->weights[i]);
                }
                existing.component = host_detail::ObjectAccess::wrap(merged);
                return MS::kSuccess;
            }
        }
    }
    items.push_back(item);
    return MS::kSuccess;
}

// The second argument is unused here. A pattern is any text with '*' or '?'; one without a dot is
// matched against node names only, and anything else, including a pattern with a dot, goes to the
// name parser.
MStatus MSelectionList::add(const MString& matchString, bool) {
    const std::string& text = matchString.str();
    if (isPattern(text) && text.find('.') == std::string::npos) {
        bool found = false;
        for (const auto& node : host_detail::Scene::instance().nodes()) {
            // Patterns stand for the scene's own nodes, not the ones every scene has.
            if (!node->isDefault && host_detail::globMatch(text, node->name)) {
                add(node->handle());
                found = true;
            }
        }
        // Success when at least one node matched; an empty match is an error naming the pattern.
        return found ? MStatus()
                     : MStatus(MS::kInvalidParameter,
                               MString("No object matches name: ") + matchString);
    }
    host_detail::ParsedName parsed;
    const MStatus status = host_detail::parseName(text, parsed);
    if (!status)
        return status;
    switch (parsed.kind) {
    case host_detail::ParsedName::kNode:
        return add(parsed.node->handle());
    case host_detail::ParsedName::kPlug:
        return add(parsed.plug);
    // A component name becomes a single-indexed component of the parsed kind holding the parsed
    // elements, added on a path to its node and always merged.
    case host_detail::ParsedName::kComponent: {
        MDagPath path;
        MDagPath::getAPathTo(parsed.node->handle(), path);
        MFnSingleIndexedComponent fn;
        MObject component = fn.create(parsed.componentKind);
        componentOf(component)->elements = parsed.elements;
        return add(path, component, true);
    }
    }
    return MS::kSuccess;
}

MStatus MSelectionList::add(const MObject& object, bool mergeWithExisting) {
    const Node* node = nodeOf(object);
    if (node == nullptr || !node->inScene)
        return MStatus(MS::kInvalidParameter, "not a node of the scene");
    // DAG nodes are stored as path items so that getDagPath and the path form of hasItem find
    // them.
    if (node->type.isDag) {
        MDagPath path;
        MDagPath::getAPathTo(object, path);
        return add(path, MObject::kNullObj, mergeWithExisting);
    }
    Item item;
    item.node = object;
    return addItem(item, mergeWithExisting);
}

// The component is checked before use and then copied, so later changes to the caller's component
// leave the list alone.
MStatus MSelectionList::add(const MDagPath& path, const MObject& component,
                            bool mergeWithExisting) {
    if (!path.isValid())
        return MStatus(MS::kInvalidParameter, "invalid DAG path");
    if (!component.isNull() && componentOf(component) == nullptr)
        return MStatus(MS::kInvalidParameter, "not a component");
    Item item;
    item.node = path.node();
    item.path = path;
    item.isDag = true;
    if (!component.isNull())
        item.component = host_detail::ObjectAccess::wrap(
            std::make_shared<ComponentImpl>(*componentOf(component)));
    return addItem(item, mergeWithExisting);
}

MStatus MSelectionList::add(const MPlug& plug, bool mergeWithExisting) {
    if (plug.isNull())
        return MStatus(MS::kInvalidParameter, "null plug");
    Item item;
    item.node = plug.node();
    item.plug = plug;
    item.isPlug = true;
    return addItem(item, mergeWithExisting);
}

MStatus MSelectionList::remove(unsigned int index) {
    if (index >= items.size())
        return kOutOfRange;
    items.erase(items.begin() + index);
    return MS::kSuccess;
}

// Each item of other is looked up once before acting; kMergeNormal ignores that lookup and relies
// on addItem to skip or fold duplicates.
MStatus MSelectionList::merge(const MSelectionList& other, MergeStrategy strategy) {
    for (const Item& item : other.items) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const Item& e) { return sameTarget(e, item); });
        switch (strategy) {
        case kMergeNormal:
            addItem(item, true);
            break;
        // Toggle: a matching item is removed, an unmatched one appended as it is, without folding
        // components.
        case kXORWithList:
            if (found != items.end())
                items.erase(found);
            else
                items.push_back(item);
            break;
        case kRemoveFromList:
            if (found != items.end())
                items.erase(found);
            break;
        }
    }
    return MS::kSuccess;
}

MStatus MSelectionList::getDependNode(unsigned int index, MObject& node) const {
    if (index >= items.size())
        return kOutOfRange;
    node = items[index].node;
    return MS::kSuccess;
}

MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& path) const {
    MObject component;
    return getDagPath(index, path, component);
}

MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& path, MObject& component) const {
    if (index >= items.size())
        return kOutOfRange;
    const Item& item = items[index];
    // Plug items on DAG nodes also yield a path, found through getAPathTo, and their component
    // output is the item's component, which add(MPlug) never sets.
    if (!item.isDag && !(item.isPlug && nodeOf(item.node)->type.isDag))
        return MStatus(MS::kFailure, "item is not a DAG object");
    if (item.isDag)
        path = item.path;
    else
        MDagPath::getAPathTo(item.node, path);
    component = item.component;
    return MS::kSuccess;
}

MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const {
    if (index >= items.size())
        return kOutOfRange;
    if (!items[index].isPlug)
        return MStatus(MS::kFailure, "item is not a plug");
    plug = items[index].plug;
    return MS::kSuccess;
}

MString MSelectionList::itemString(const Item& item) const {
    if (item.isPlug)
        return item.plug.name();
    if (item.isDag)
        return item.path.partialPathName();
    return MString(nodeOf(item.node)->name);
}

// Whole items give one name from itemString. Items whose component kind has a keyword give one
// string per run from componentRuns, each written as owner.keyword[run].
MStatus MSelectionList::getSelectionStrings(unsigned int index, MStringArray& strings) const {
    strings.clear();
    if (index >= items.size())
        return kOutOfRange;
    const Item& item = items[index];
    const ComponentImpl* component = componentOf(item.component);
    const char* keyword =
        component != nullptr ? host_detail::componentKeyword(component->kind) : nullptr;
    if (keyword == nullptr) {
        strings.append(itemString(item));
        return MS::kSuccess;
    }
    // Components are named after the transform above their shape, as users write them.
    const Node* owner = nodeOf(item.node);
    // A shape directly under the world keeps its own name because there is no transform to name.
    if (owner->parent != nullptr && owner->parent->type.apiType != MFn::kWorld)
        owner = owner->parent;
    for (const std::string& run : host_detail::componentRuns(component->elements))
        strings.append(MString(owner->name + "." + keyword + "[" + run + "]"));
    return MS::kSuccess;
}

// Per-item statuses are ignored because every index in the loop is in range.
MStatus MSelectionList::getSelectionStrings(MStringArray& strings) const {
    strings.clear();
    for (unsigned int i = 0; i < items.size(); ++i) {
        MStringArray one;
        getSelectionStrings(i, one);
        for (const MString& text : one)
            strings.append(text);
    }
    return MS::kSuccess;
}

// Only whole-object, non-plug items count; an item holding a component of the object does not.
bool MSelectionList::hasItem(const MObject& object, MStatus* status) const {
    if (status != nullptr)
        *status = MS::kSuccess;
    return std::any_of(items.begin(), items.end(), [&](const Item& item) {
        return !item.isPlug && item.node == object && item.component.isNull();
    });
}

// True when a DAG item on an equal path holds the same component kind with every wanted element,
// so a subset matches: held {5,2,9} contains wanted {2,9} but not {2,4}. A wanted component with
// no elements matches any held component of its kind. Without a component only a whole-object item
// on the path matches.
bool MSelectionList::hasItem(const MDagPath& path, const MObject& component,
                             MStatus* status) const {
    if (status != nullptr)
        *status = MS::kSuccess;
    const ComponentImpl* wanted = componentOf(component);
    return std::any_of(items.begin(), items.end(), [&](const Item& item) {
        if (item.isPlug || !item.isDag || !(item.path == path))
            return false;
        if (wanted == nullptr)
            return item.component.isNull();
        const ComponentImpl* held = componentOf(item.component);
        if (held == nullptr || held->kind != wanted->kind)
            return false;
        // Sorted once, so that asking about a large component stays n log n.
        std::vector<int> heldSorted = held->elements;
        std::sort(heldSorted.begin(), heldSorted.end());
        return std::all_of(wanted->elements.begin(), wanted->elements.end(), [&](int element) {
            return std::binary_search(heldSorted.begin(), heldSorted.end(), element);
        });
    });
}
