#pragma once

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <deque>
#include <vector>

namespace host_detail {
class Node;
}

// Walks the dependency graph from a node or a plug along connections, downstream (to what
// the start feeds) or upstream (to what feeds it). Inside a node the walk continues from
// the plug it arrived at through the attributes that plug affects (downstream) or that
// affect it (upstream). Items are nodes (each once) or plugs; the root is the first item
// when it passes the filter. With pruning on filter, the walk does not go on past items
// that fail the filter.
class MItDependencyGraph {
public:
    enum Direction { kDownstream, kUpstream };
    enum Traversal { kDepthFirst, kBreadthFirst };
    enum Level { kNodeLevel, kPlugLevel };

    MItDependencyGraph(const MObject& rootNode, MFn::Type filter = MFn::kInvalid,
                       Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                       Level level = kNodeLevel, MStatus* status = nullptr);
    MItDependencyGraph(const MPlug& rootPlug, MFn::Type filter = MFn::kInvalid,
                       Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                       Level level = kNodeLevel, MStatus* status = nullptr);

    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MStatus reset();
    // Does not walk on past the current item.
    MStatus prune();

    MObject currentItem(MStatus* status = nullptr) const;
    MObject thisNode(MStatus* status = nullptr) const { return currentItem(status); }
    // The plug through which the walk reached the current item (the root plug for the root).
    MPlug thisPlug(MStatus* status = nullptr) const;
    MPlug currentPlug(MStatus* status = nullptr) const { return thisPlug(status); }
    MObject rootNode(MStatus* status = nullptr) const;

    MStatus enablePruningOnFilter();
    MStatus disablePruningOnFilter();
    bool isPruningOnFilter(MStatus* status = nullptr) const;
    MStatus setCurrentFilter(MFn::Type filter);
    MStatus resetFilter();
    MFn::Type currentFilter(MStatus* status = nullptr) const;
    Direction currentDirection(MStatus* status = nullptr) const;
    Traversal currentTraversal(MStatus* status = nullptr) const;
    Level currentLevel(MStatus* status = nullptr) const;

private:
    struct Entry {
        MObject node;
        MPlug plug; // arrival plug; null for a root given as a node
        bool isRoot = false;
    };

    bool matches(const Entry& entry) const;
    bool visited(const Entry& entry) const;
    void expand(const Entry& entry);
    void advance();

    Entry root;
    MFn::Type filter;
    Direction direction;
    Traversal traversal;
    Level level;
    bool pruneOnFilter = false;
    bool pruned = false;
    bool done = true;
    Entry current;
    std::deque<Entry> pending;
    std::vector<Entry> seen;
};
