#pragma once

// The process-wide scene: every node, the DAG below the world node, unique names and the
// active selection.

#include "Node.h"

#include <maya/MSelectionList.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace host_detail {

class Scene {
public:
    static Scene& instance();

    Node& world() { return *worldNode; }

    // Nodes in the order they were added.
    const std::vector<std::shared_ptr<Node>>& nodes() const { return order; }
    // Nodes other than the default ones every scene has.
    std::size_t addedNodeCount() const;
    Node* find(const std::string& name) const;
    // A DAG node by its full or partial path name ("|a|b", "a|b", "b").
    Node* findPath(const std::string& path) const;

    // Adds a made node under a unique form of its name (the type name with a number when
    // empty). DAG nodes go below parent (the world when null) at position (appended when
    // out of range); the node takes orderPosition in the scene's order (appended when out of
    // range), so that undoing a deletion restores the order.
    void add(const std::shared_ptr<Node>& node, Node* parent = nullptr,
             std::size_t position = static_cast<std::size_t>(-1),
             std::size_t orderPosition = static_cast<std::size_t>(-1));
    std::size_t orderPosition(const Node& node) const;
    // Takes a node out of the scene (not its DAG children: callers remove those first).
    // Its connections must be broken already.
    void remove(Node& node);
    MStatus rename(Node& node, const std::string& requested);
    // DAG nodes nest at most this deep below the world. World matrices are evaluated parent
    // by parent and subtrees are walked recursively, so neither a file nor a script may nest
    // nodes without bound (real hierarchies stay far below it).
    static constexpr std::size_t kMaxDagDepth = 1000;
    // Fails when a subtree of the given height (1: a single node) cannot go below parent
    // (null = the world) without nesting deeper than kMaxDagDepth.
    MStatus checkDepthBelow(const Node* parent, std::size_t subtreeHeight = 1) const;

    // Moves a DAG node below another parent (null = world); fails for cycles, the world and
    // nesting beyond kMaxDagDepth.
    MStatus reparent(Node& node, Node* parent, std::size_t position = static_cast<std::size_t>(-1));
    std::size_t childPosition(const Node& node) const;

    // The name, made valid (letters, digits, underscores, not starting with a digit) and
    // unique: a taken name gets the next free number appended, replacing its own number.
    std::string uniqueName(const std::string& requested, const std::string& typeName) const;

    // Empties the scene: every node is removed (connections broken), the selection and the
    // hilite list cleared; the default nodes are made again.
    void clear();

    // Everything a scene holds, so that the scene can be set aside while another one is built
    // in its place (loading a file) and put back when building fails.
    struct Contents {
        std::shared_ptr<Node> world;
        std::vector<std::shared_ptr<Node>> order;
        std::unordered_map<std::string, Node*> byName;
        MSelectionList selection;
        MSelectionList hilite;
    };
    // Exchanges the scene's contents with other; contents without a world node become an
    // empty scene with a world of its own and the default nodes. Nodes set aside are out of the
    // scene (inScene) until they are swapped back.
    void swapContents(Contents& other);

    MSelectionList activeSelection;
    // What the user interface shows highlighted (MGlobal::setHiliteList).
    MSelectionList hiliteList;

private:
    Scene();
    std::shared_ptr<Node> worldNode;
    std::vector<std::shared_ptr<Node>> order;
    std::unordered_map<std::string, Node*> byName;
    // Per name stem, a number below which every name of the stem was taken at the last
    // search (see uniqueName).
    mutable std::unordered_map<std::string, unsigned long> freeNumberHints;

    void forgetName(const std::string& name);
};

// Node names and DAG paths.
std::string fullPathName(const Node& node);

} // namespace host_detail
