/*
 * Walks dependency-graph connections from a root node or plug, either downstream or upstream and
 * either depth-first or breadth-first. reset seeds the pending queue with the root, and advance
 * pops entries, skips those already in seen and stops at the first one the filter accepts, which
 * can be the root itself. Entries the filter rejects are expanded at once so the walk passes
 * through them, unless pruning on filter is on. next expands the current item unless prune was
 * called, then advances. At node level an entry counts as visited by its node alone; at plug level
 * it counts by node and plug.
 */
#include <maya/MItDependencyGraph.h>

#include "graph/Attribute.h"
#include "graph/Node.h"

#include <algorithm>

using host_detail::Attribute;
using host_detail::Connection;
using host_detail::Node;
using host_detail::nodeOf;
using host_detail::PlugPath;

namespace {

// The status is written only when the caller passed a pointer.
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// True when either attribute is the other or an ancestor of it. A connection on a child attribute
// therefore counts as passing through its parent, and the other way round.
bool related(const Attribute& a, const Attribute& b) {
    return a.isAncestorOrSelfOf(b) || b.isAncestorOrSelfOf(a);
}

// Attributes of the node through which a walk that arrived at attr goes on: attr and what
// it affects (downstream), or attr and what affects it (upstream).
std::vector<const Attribute*> onwardAttributes(const Node& node, const Attribute& attr,
                                               bool downstream) {
    // The arrival attribute always comes first.
    std::vector<const Attribute*> out{&attr};
    if (downstream) {
        // Downstream, the onward attributes are the arrival attribute plus those listed by
        // affectedBy(attr.id).
        for (unsigned int id : node.type.affectedBy(attr.id))
            out.push_back(node.type.flat[id]);
        return out;
    }
    // Upstream, every attribute of the type is scanned, and a candidate is kept if any attribute
    // in its affectedBy list is related to attr. The break stops a candidate from being added
    // twice.
    for (const Attribute* candidate : node.type.flat) {
        const std::vector<unsigned int>& affected = node.type.affectedBy(candidate->id);
        for (unsigned int id : affected) {
            if (related(*node.type.flat[id], attr)) {
                out.push_back(candidate);
                break;
            }
        }
    }
    return out;
}

} // namespace

MItDependencyGraph::MItDependencyGraph(const MObject& rootNode, MFn::Type filter,
                                       Direction direction, Traversal traversal, Level level,
                                       MStatus* status)
    : filter(filter), direction(direction), traversal(traversal), level(level) {
    root.node = rootNode;
    root.isRoot = true;
    const Node* node = nodeOf(rootNode);
    // reset runs only for a real node; otherwise nothing is queued.
    report(status, node != nullptr ? MStatus() : MStatus(MS::kInvalidParameter, "not a node"));
    if (node != nullptr)
        reset();
}

MItDependencyGraph::MItDependencyGraph(const MPlug& rootPlug, MFn::Type filter, Direction direction,
                                       Traversal traversal, Level level, MStatus* status)
    : filter(filter), direction(direction), traversal(traversal), level(level) {
    // Keeping the plug makes expand follow only the connections that overlap it, not all of the
    // node's connections.
    root.node = rootPlug.node();
    root.plug = rootPlug;
    root.isRoot = true;
    report(status, rootPlug.isNull() ? MStatus(MS::kInvalidParameter, "null plug") : MStatus());
    if (!rootPlug.isNull())
        reset();
}

MStatus MItDependencyGraph::reset() {
    if (root.node.isNull())
        return MStatus(MS::kFailure, "no root");
    // All walk state is cleared so the iterator can be reused after it is done. advance then
    // positions it on the first match.
    pending.clear();
    seen.clear();
    pruned = false;
    done = false;
    current = Entry();
    pending.push_back(root);
    advance();
    return MS::kSuccess;
}

bool MItDependencyGraph::matches(const Entry& entry) const {
    // kInvalid means no filter, so every node matches.
    return filter == MFn::kInvalid || entry.node.hasFn(filter);
}

bool MItDependencyGraph::visited(const Entry& entry) const {
    // A linear scan over every entry seen so far.
    return std::any_of(seen.begin(), seen.end(), [&](const Entry& other) {
        if (other.node != entry.node)
            return false;
        return level == kNodeLevel || other.plug == entry.plug;
    });
}

void MItDependencyGraph::expand(const Entry& entry) {
    // entry.node must resolve to a node, because it is dereferenced without a check. The
    // connection's near side is tested (the source when downstream), and the queued entry is the
    // far side's node and plug.
    const Node& node = *nodeOf(entry.node);
    const bool downstream = direction == kDownstream;
    const std::vector<Connection>& connections = downstream ? node.outgoing : node.incoming;
    // A root given as a node walks all its connections; otherwise the walk goes on through
    // the plug it arrived at.
    std::vector<const Attribute*> through;
    const bool everything = entry.plug.isNull();
    if (!everything) {
        // The root plug is matched by path overlap with the connection end; later plugs are
        // matched by attribute relation through onwardAttributes.
        if (entry.isRoot)
            through.push_back(entry.plug.path().attr);
        else
            through = onwardAttributes(node, *entry.plug.path().attr, downstream);
    }
    std::vector<Entry> found;
    for (const Connection& connection : connections) {
        const PlugPath& here = downstream ? connection.srcPath : connection.dstPath;
        const bool follows =
            everything ||
            (entry.isRoot ? entry.plug.path().overlaps(here)
                          : std::any_of(through.begin(), through.end(), [&](const Attribute* attr) {
                                return related(*attr, *here.attr);
                            }));
        if (!follows)
            continue;
        Entry next;
        if (downstream) {
            next.node = connection.dst->handle();
            next.plug = MPlug(next.node, connection.dstPath);
        } else {
            next.node = connection.src->handle();
            next.plug = MPlug(next.node, connection.srcPath);
        }
        found.push_back(next);
    }
    if (traversal == kDepthFirst) {
        // The first connection is walked first: the stack's top is the back.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            pending.push_back(*it);
    } else {
        // Breadth-first appends in connection order and pops from the front, giving FIFO order.
        for (const Entry& next : found)
            pending.push_back(next);
    }
}

// An entry is added to seen before it is tested, so it can never be returned or expanded twice,
// even in a cycle. When pending runs dry, the iterator is done and current is cleared.
void MItDependencyGraph::advance() {
    while (!pending.empty()) {
        Entry entry;
        if (traversal == kDepthFirst) {
            entry = pending.back();
            pending.pop_back();
        } else {
            entry = pending.front();
            pending.pop_front();
        }
        if (visited(entry))
            continue;
        seen.push_back(entry);
        if (matches(entry)) {
            current = entry;
            pruned = false;
            return;
        }
        // With pruning on filter, a non-matching entry ends its branch. The root is always
        // expanded, so the walk can still start from a root the filter rejects.
        if (!pruneOnFilter || entry.isRoot)
            expand(entry);
    }
    done = true;
    current = Entry();
}

bool MItDependencyGraph::isDone(MStatus* status) const {
    report(status, MS::kSuccess);
    return done;
}

// Expanding the current item is deferred to this point, so calling prune before next drops
// everything beyond it.
MStatus MItDependencyGraph::next() {
    if (done)
        return MStatus(MS::kFailure, "iteration is done");
    if (!pruned)
        expand(current);
    advance();
    return MS::kSuccess;
}

MStatus MItDependencyGraph::prune() {
    if (done)
        return MStatus(MS::kFailure, "iteration is done");
    // This lasts only until advance lands on the next item, which clears it again.
    pruned = true;
    return MS::kSuccess;
}

MObject MItDependencyGraph::currentItem(MStatus* status) const {
    report(status, done ? MStatus(MS::kFailure, "iteration is done") : MStatus());
    // A null MObject is returned once the walk is done.
    return done ? MObject() : current.node;
}

MPlug MItDependencyGraph::thisPlug(MStatus* status) const {
    report(status, done ? MStatus(MS::kFailure, "iteration is done") : MStatus());
    return done ? MPlug() : current.plug;
}

MObject MItDependencyGraph::rootNode(MStatus* status) const {
    report(status, MS::kSuccess);
    return root.node;
}

MStatus MItDependencyGraph::enablePruningOnFilter() {
    // Applies to entries popped from now on; entries already seen are not re-examined.
    pruneOnFilter = true;
    return MS::kSuccess;
}

MStatus MItDependencyGraph::disablePruningOnFilter() {
    pruneOnFilter = false;
    return MS::kSuccess;
}

bool MItDependencyGraph::isPruningOnFilter(MStatus* status) const {
    report(status, MS::kSuccess);
    return pruneOnFilter;
}

MStatus MItDependencyGraph::setCurrentFilter(MFn::Type newFilter) {
    // The new filter is used from the next advance; the current item is not re-tested.
    filter = newFilter;
    return MS::kSuccess;
}

MStatus MItDependencyGraph::resetFilter() {
    filter = MFn::kInvalid;
    return MS::kSuccess;
}

MFn::Type MItDependencyGraph::currentFilter(MStatus* status) const {
    report(status, MS::kSuccess);
    return filter;
}

MItDependencyGraph::Direction MItDependencyGraph::currentDirection(MStatus* status) const {
    report(status, MS::kSuccess);
    return direction;
}

MItDependencyGraph::Traversal MItDependencyGraph::currentTraversal(MStatus* status) const {
    report(status, MS::kSuccess);
    return traversal;
}

MItDependencyGraph::Level MItDependencyGraph::currentLevel(MStatus* status) const {
    report(status, MS::kSuccess);
    return level;
}
