/*
 * Keeps the one process-wide scene: an insertion-ordered list of owning node pointers, a name
 * index, the DAG below a world node, and the active and hilite selections. add and remove keep the
 * order list, the name index, each node's inScene flag and the parent's child list in step.
 * uniqueName and forgetName share per-stem number hints, so repeated names stay cheap. reparent
 * and checkDepthBelow keep the DAG free of cycles, of children under shapes and of nesting past
 * kMaxDagDepth. clear and swapContents replace everything at once, drop the shape overrides,
 * report a selection change and rebuild the default nodes when the scene starts empty.
 */
#include "Scene.h"

#include "Attribute.h"
#include "BaseTypes.h"
#include "Graph.h"
#include "Registry.h"

#include "../drawing/ShapeOverrides.h"
#include "../viewport/DefaultCameraNodes.h"
#include "../viewport/SelectionEvents.h"

#include <algorithm>
#include <cctype>

namespace host_detail {

Scene& Scene::instance() {
    static Scene scene;
    // Made here rather than in the constructor: making nodes reaches the scene again.
    static bool seeded = false;
    if (!seeded) {
        // The flag is set before seeding, so a call back into instance() while the default nodes
        // are made returns the scene instead of seeding it twice.
        seeded = true;
        host_viewport::addDefaultNodes(scene);
    }
    return scene;
}

namespace {

// The "world" type must already be registered, because its lookup result is dereferenced. The
// world is never entered in byName or order, so find("world") gives null and uniqueName has to
// reserve that name by hand.
std::shared_ptr<Node> makeWorld() {
    NodeType* worldType = Registry::instance().findNodeType("world");
    auto world = std::make_shared<Node>(*worldType);
    world->behaviour = std::make_unique<MPxNode>();
    NodeAccess::bind(*world->behaviour, world.get());
    world->name = "world";
    world->inScene = true;
    return world;
}

} // namespace

Scene::Scene() : worldNode(makeWorld()) {}

void Scene::swapContents(Contents& other) {
    // Overrides draw nodes of the scene: none survives its nodes being set aside.
    host_viewport::ShapeOverrides::instance().forgetAll();
    // Contents without a world mean a fresh scene. A world is made for it here, and the default
    // nodes are added at the end, once the swap has made this the live scene.
    const bool fresh = other.world == nullptr;
    if (fresh)
        other.world = makeWorld();
    worldNode.swap(other.world);
    order.swap(other.order);
    byName.swap(other.byName);
    // The hints describe the names of the outgoing scene. If they were kept, searches in the
    // incoming scene could skip numbers that are free there.
    freeNumberHints.clear();
    std::swap(activeSelection, other.selection);
    std::swap(hiliteList, other.hilite);
    host_viewport::SelectionEvents::instance().noteChange();
    // After the swap, other holds the nodes set aside and order holds the incoming ones. For
    // example, an empty Contents gives a fresh scene and leaves the old scene in other; swapping
    // other in again restores it.
    for (const auto& node : other.order)
        node->inScene = false;
    for (const auto& node : order)
        node->inScene = true;
    if (fresh)
        host_viewport::addDefaultNodes(*this);
}

// Scans order, so it costs one pass over every node.
std::size_t Scene::addedNodeCount() const {
    return static_cast<std::size_t>(std::count_if(
        order.begin(), order.end(), [](const auto& node) { return !node->isDefault; }));
}

Node* Scene::find(const std::string& name) const {
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

// For example, "|a|b" splits into "", "a" and "b", and the leading empty part marks it absolute. b
// is looked up by name, its parent must be named a, and a's parent must be the world. "a|b" skips
// that last check. "a|" and "|" give null because their last part is empty.
Node* Scene::findPath(const std::string& path) const {
    if (path.find('|') == std::string::npos)
        return find(path);
    // Names are unique: the last part names the node, the others must be its ancestors.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t bar = path.find('|', start);
        const std::size_t end = bar == std::string::npos ? path.size() : bar;
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    const bool absolute = !parts.empty() && parts.front().empty();
    if (absolute)
        parts.erase(parts.begin());
    if (parts.empty() || parts.back().empty())
        return nullptr;
    Node* node = find(parts.back());
    if (node == nullptr || !node->type.isDag)
        return nullptr;
    const Node* ancestor = node->parent;
    // Walks the parts from second-last to first while climbing parents. Reaching the world before
    // the parts run out means the path is longer than the node's real ancestry.
    for (std::size_t i = parts.size() - 1; i-- > 0;) {
        if (ancestor == nullptr || ancestor == worldNode.get() || ancestor->name != parts[i])
            return nullptr;
        ancestor = ancestor->parent;
    }
    if (absolute && ancestor != worldNode.get())
        return nullptr;
    return node;
}

namespace {

// Each character that std::isalnum rejects, other than an underscore, becomes an underscore, and a
// leading digit gets an underscore in front. For example, "my node-2" becomes "my_node_2" and "3d"
// becomes "_3d". Empty input stays empty.
std::string validName(const std::string& requested) {
    std::string name;
    for (const char c : requested) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        name += ok ? c : '_';
    }
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.front())) != 0)
        name.insert(name.begin(), '_');
    return name;
}

// The name without the number it ends with.
std::string stemOf(const std::string& name) {
    // For example, "pCube12" gives "pCube", "_12" gives "_", and a name of only digits gives an
    // empty stem.
    std::size_t stemEnd = name.size();
    while (stemEnd > 0 && std::isdigit(static_cast<unsigned char>(name[stemEnd - 1])) != 0)
        --stemEnd;
    return name.substr(0, stemEnd);
}

} // namespace

// The method is const but updates the mutable hints. An empty valid name falls back to the type
// name with 1, so "" for type "transform" gives "transform1". "world" is tested by hand because
// the world is not in byName.
std::string Scene::uniqueName(const std::string& requested, const std::string& typeName) const {
    std::string name = validName(requested);
    if (name.empty())
        name = validName(typeName) + "1";
    if (byName.count(name) == 0 && name != "world")
        return name;
    const std::string stem = stemOf(name);
    // The search starts where the last one for this stem ended: every number below was taken
    // then, and stays taken until a name of the stem is freed (which forgets the hint). So
    // making many nodes of one type is not quadratic.
    const auto hint = freeNumberHints.find(stem);
    // For example, with pCube1 and pCube2 taken, a request for "pCube1" searches from 1, returns
    // pCube3 and stores 3. Once pCube3 is added, the next search for that stem starts at 3, finds
    // it taken and returns pCube4.
    for (unsigned long number = hint != freeNumberHints.end() ? hint->second : 1;; ++number) {
        std::string candidate = stem + std::to_string(number);
        if (byName.count(candidate) == 0) {
            freeNumberHints[stem] = number;
            return candidate;
        }
    }
}

// Dropping the hint lets the next search of this stem find the freed number again.
void Scene::forgetName(const std::string& name) {
    byName.erase(name);
    freeNumberHints.erase(stemOf(name));
}

void Scene::add(const std::shared_ptr<Node>& node, Node* parent, std::size_t position,
                std::size_t orderPosition) {
    // The name is made unique before anything is inserted, so byName never holds two nodes under
    // one name.
    node->name = uniqueName(node->name, node->type.name);
    byName[node->name] = node.get();
    // Clamping turns the default position, size_t(-1), into an append.
    order.insert(order.begin() + static_cast<long>(std::min(orderPosition, order.size())), node);
    node->inScene = true;
    if (node->type.isDag) {
        // Non-DAG nodes get no parent at all, and DAG nodes given none go below the world.
        Node* target = parent != nullptr ? parent : worldNode.get();
        position = std::min(position, target->children.size());
        target->children.insert(target->children.begin() + static_cast<long>(position), node.get());
        node->parent = target;
        // Reports the parent matrix as changed, because the node's place in the DAG has just been
        // set.
        valueChanged(*node, parentMatrixAttribute());
    }
}

// Linear search. A result of order.size() means the node is not in order, and add treats that
// value as an append.
std::size_t Scene::orderPosition(const Node& node) const {
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].get() == &node)
            return i;
    }
    return order.size();
}

// Gives 0 for a node without a parent. A node missing from its parent's children gives the child
// count.
std::size_t Scene::childPosition(const Node& node) const {
    if (node.parent == nullptr)
        return 0;
    const auto& siblings = node.parent->children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), &node) -
                                    siblings.begin());
}

void Scene::remove(Node& node) {
    // Nodes already out of the scene and the world are ignored, so a second call has no effect.
    if (!node.inScene || &node == worldNode.get())
        return;
    forgetName(node.name);
    host_viewport::ShapeOverrides::instance().forget(node);
    if (node.parent != nullptr) {
        auto& siblings = node.parent->children;
        // Only the link to the parent is cut; the node's own children are not touched.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &node), siblings.end());
        node.parent = nullptr;
    }
    node.inScene = false;
    // Removing the node from the selection needs a handle: the scene may hold the last one.
    const std::shared_ptr<Node> keep = node.shared();
    order.erase(std::remove(order.begin(), order.end(), keep), order.end());
    // Rebuilds the selection without any entry whose dependency node is this node. Each other
    // entry keeps its most specific form: a plug, else a DAG path with its component, else the
    // bare object.
    MSelectionList kept;
    for (unsigned int i = 0; i < activeSelection.length(); ++i) {
        MObject object;
        activeSelection.getDependNode(i, object);
        if (nodeOf(object) != &node) {
            MDagPath path;
            MObject component;
            MPlug plug;
            if (activeSelection.getPlug(i, plug))
                kept.add(plug);
            else if (activeSelection.getDagPath(i, path, component))
                kept.add(path, component);
            else
                kept.add(object);
        }
    }
    // A change is reported only when some entry was dropped.
    if (kept.length() != activeSelection.length())
        host_viewport::SelectionEvents::instance().noteChange();
    activeSelection = kept;
}

MStatus Scene::rename(Node& node, const std::string& requested) {
    if (&node == worldNode.get())
        return MStatus(MS::kInvalidParameter, "the world cannot be renamed");
    // Nodes out of the scene are not in byName, so their name is only made valid, not unique.
    if (!node.inScene) {
        node.name = validName(requested);
        return MS::kSuccess;
    }
    if (node.name == requested)
        return MS::kSuccess;
    // The old name is released before the new one is chosen. For example, node "a1" asked to
    // become "a" while "a" is taken ends up as "a1" again, because its own name is free by then.
    forgetName(node.name);
    node.name = uniqueName(requested, node.type.name);
    byName[node.name] = &node;
    return MS::kSuccess;
}

namespace {

// Levels from the world down to node (1 for a node right below the world).
std::size_t depthOf(const Node* node) {
    // For example, the world gives 0, its child 1 and a grandchild 2.
    std::size_t depth = 0;
    for (; node != nullptr && node->parent != nullptr; node = node->parent)
        ++depth;
    return depth;
}

// Levels of the subtree below and including node, walked without recursion.
std::size_t subtreeHeight(const Node& node) {
    std::size_t height = 0;
    // An explicit stack of (node, level) pairs, so a hierarchy near kMaxDagDepth cannot exhaust
    // the call stack.
    std::vector<std::pair<const Node*, std::size_t>> work{{&node, 1}};
    while (!work.empty()) {
        const auto [current, level] = work.back();
        work.pop_back();
        height = std::max(height, level);
        for (const Node* child : current->children)
            work.push_back({child, level + 1});
    }
    return height;
}

} // namespace

MStatus Scene::checkDepthBelow(const Node* parent, std::size_t subtreeHeight) const {
    const Node* target = parent != nullptr ? parent : worldNode.get();
    // For example, a parent at depth 999 takes a single node (999 + 1 = 1000) but not a subtree of
    // height 2 (1001).
    if (depthOf(target) + subtreeHeight > kMaxDagDepth)
        return MStatus(MS::kInvalidParameter, MString("DAG nodes cannot nest more than ") +
                                                  std::to_string(kMaxDagDepth).c_str() +
                                                  " levels deep");
    return MS::kSuccess;
}

MStatus Scene::reparent(Node& node, Node* parent, std::size_t position) {
    Node* target = parent != nullptr ? parent : worldNode.get();
    // Every check runs before any change, so a failed call leaves the DAG as it was.
    if (!node.type.isDag || !target->type.isDag || &node == worldNode.get())
        return MStatus(MS::kInvalidParameter, "only DAG nodes can be parented");
    // Climbing from the target: meeting the node itself means the target is the node or one of its
    // descendants, which would make a cycle.
    for (const Node* ancestor = target; ancestor != nullptr; ancestor = ancestor->parent) {
        if (ancestor == &node)
            return MStatus(MS::kInvalidParameter, "a node cannot be parented below itself");
    }
    if (target != worldNode.get() && target->type.isShape)
        return MStatus(MS::kInvalidParameter, "shapes cannot have children");
    // The height of the whole moved subtree counts, not just the node.
    const MStatus deep = checkDepthBelow(target, subtreeHeight(node));
    if (!deep)
        return deep;
    if (node.parent != nullptr) {
        auto& siblings = node.parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &node), siblings.end());
    }
    // The position is clamped after the node has left its old parent. When moving within one
    // parent, positions therefore count the list without the node.
    position = std::min(position, target->children.size());
    target->children.insert(target->children.begin() + static_cast<long>(position), &node);
    node.parent = target;
    const unsigned int parentMatrixId = parentMatrixAttribute().id;
    node.setDirty(parentMatrixId, true);
    valueChanged(node, parentMatrixAttribute());
    return MS::kSuccess;
}

void Scene::clear() {
    // The world node survives with its identity; only its child list is emptied below.
    host_viewport::ShapeOverrides::instance().forgetAll();
    // Connections are dropped without evaluating anything: every node goes.
    for (const auto& node : order) {
        node->incoming.clear();
        node->outgoing.clear();
        std::fill(node->incomingOnAttribute.begin(), node->incomingOnAttribute.end(), 0);
        std::fill(node->incomingWithin.begin(), node->incomingWithin.end(), 0);
        node->children.clear();
        node->parent = nullptr;
        node->inScene = false;
    }
    worldNode->children.clear();
    byName.clear();
    freeNumberHints.clear();
    activeSelection.clear();
    hiliteList.clear();
    host_viewport::SelectionEvents::instance().noteChange();
    // Nodes may refer to each other from their behaviours; release them in reverse order.
    std::vector<std::shared_ptr<Node>> released;
    // The swap leaves order empty before any node is released, so code run while nodes are
    // destroyed sees an empty scene. Popping from the back releases the last added node first.
    released.swap(order);
    while (!released.empty())
        released.pop_back();
    // Made again only after byName and the hints are empty, so their names come out as in a fresh
    // scene.
    host_viewport::addDefaultNodes(*this);
}

// DAG nodes get their "|"-joined names up to, but not including, the world, as in "|a|b". A DAG
// node without a parent gives "|" plus its name, and a non-DAG node gives its plain name.
std::string fullPathName(const Node& node) {
    if (!node.type.isDag)
        return node.name;
    std::string path;
    for (const Node* n = &node; n != nullptr && n->type.apiType != MFn::kWorld; n = n->parent)
        path = "|" + n->name + path;
    return path;
}

} // namespace host_detail
