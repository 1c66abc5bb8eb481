/*
 * Evaluates, assigns, connects and disconnects plugs across the nodes of the dependency graph.
 * evaluate pulls a value in one of several ways: through a covering incoming connection, through
 * connections into child plugs, through the node's internal-value hook, or through a compute when
 * a computed attribute on the path is dirty. Otherwise it reads what is stored, or the default.
 * assign, connect and disconnect change stored values or the connection lists, then call
 * valueChanged. valueChanged walks affects relations, outgoing connections and DAG children to
 * mark dirty whatever depends on the change. The per-node flags, the incoming counters and the
 * incoming and outgoing lists are shared state that connect and disconnect keep in step.
 */
#include "Graph.h"

#include "Attribute.h"
#include "BaseTypes.h"
#include "DataImpl.h"
#include "HandleState.h"

#include <maya/MDGContext.h>
#include <maya/MDataHandle.h>
#include <maya/MEvaluationNode.h>
#include <maya/MPxSurfaceShape.h>

#include <algorithm>
#include <cstdint>

#include <pthread.h>

namespace host_detail {

// Typed defaults without defaultData build a new data object on each call, so the result can be
// stored without sharing it. A plug-in type with an unknown id gives a Value holding the null
// object.
Value defaultValue(const Attribute& attr) {
    switch (attr.kind) {
    case AttrKind::kNumeric: {
        Numeric n;
        std::copy(attr.defaultNumeric, attr.defaultNumeric + 4, n.v);
        return Value(n);
    }
    case AttrKind::kTyped:
        if (!attr.defaultData.isNull())
            return Value(attr.defaultData);
        if (attr.dataType == MFnData::kString)
            return Value(makeStringData(MString()));
        if (attr.dataType == MFnData::kMatrix)
            return Value(makeMatrixData(MMatrix()));
        if (attr.dataType == MFnData::kPlugin)
            return Value(makePluginData(attr.pluginTypeId));
        return Value();
    case AttrKind::kMatrix:
        return Value(attr.defaultData.isNull() ? makeMatrixData(MMatrix()) : attr.defaultData);
    case AttrKind::kNumericCompound:
    case AttrKind::kCompound:
    case AttrKind::kMessage:
        break;
    }
    return Value();
}

// Only array ancestors are checked, because the path's own attribute may lack an index, which
// stands for the whole array. Example: for a child of an array compound, a missing index at the
// compound's depth makes the path incomplete.
bool isComplete(const PlugPath& path) {
    for (const Attribute* attr = path.attr ? path.attr->parent : nullptr; attr != nullptr;
         attr = attr->parent) {
        if (attr->array && path.index[attr->depth] == PlugPath::kNoIndex)
            return false;
    }
    return true;
}

namespace {

// A connection into any ancestor attribute can cover this plug, so the whole parent chain is
// checked before the incoming list is searched.
bool hasIncomingOnChain(const Node& node, const Attribute* attr) {
    for (; attr != nullptr; attr = attr->parent) {
        if (node.incomingOnAttribute[attr->id] != 0)
            return true;
    }
    return false;
}

// The plug on the source side that corresponds to path, a plug at or below the connection's
// destination. False when the two attribute trees differ in shape there.
bool sourcePathFor(const Connection& connection, const PlugPath& path, PlugPath& out) {
    out = connection.srcPath;
    const unsigned int dstDepth = connection.dstPath.attr->depth;
    const unsigned int srcDepth = connection.srcPath.attr->depth;
    // Example: a connection from the whole array src.out to the whole array dst.in, with a path
    // naming dst.in element 3, maps to src.out element 3. When either side names a fixed element,
    // the source keeps its own index.
    if (out.index[srcDepth] == PlugPath::kNoIndex &&
        connection.dstPath.index[dstDepth] == PlugPath::kNoIndex)
        out.index[srcDepth] = path.index[dstDepth];
    const Attribute* attr = connection.srcPath.attr;
    // Each level below the destination walks the source tree by the same child slot and copies
    // that level's index, so the source path mirrors the destination's descent. A missing child, a
    // mismatch in array-ness, or running past kMaxDepth fails the mapping.
    for (unsigned int level = dstDepth + 1; level <= path.attr->depth; ++level) {
        const Attribute* dstLevel = path.attr->atLevel(level);
        attr = attr->child(dstLevel->slot);
        const unsigned int srcLevel = srcDepth + (level - dstDepth);
        if (attr == nullptr || srcLevel >= PlugPath::kMaxDepth || attr->array != dstLevel->array)
            return false;
        out.index[srcLevel] = path.index[level];
    }
    out.attr = attr;
    return true;
}

Value storedOrDefault(const Node& node, const PlugPath& path) {
    Value value;
    if (node.readStored(path, value))
        return value;
    // A whole array with nothing stored reads as an empty array rather than as the element
    // default.
    if (path.attr->array && path.index[path.attr->depth] == PlugPath::kNoIndex) {
        value.makeArray();
        return value;
    }
    return defaultValue(*path.attr);
}

// Evaluation pulls plug after plug recursively, through connections and DAG parents. A chain
// of connections can be as long as a file makes it, so the depth is bounded: past the bound
// the evaluation fails instead of overflowing the stack. Frames differ in size between builds
// (sanitizers make them several times larger) and threads differ in their stacks, so the stack
// an evaluation has used is bounded too, leaving part of the thread's own stack free.
constexpr unsigned int kMaxEvaluationDepth = 4000;

// Assumes one megabyte when the thread's attributes cannot be read; pthread_getattr_np is a glibc
// extension. Example: an 8 MB stack gives a 7 MB budget, while a 1 MB stack gives 512 KB.
std::uintptr_t threadStackBudget() {
    constexpr std::size_t kAssumedStack = std::size_t(1) << 20;
    std::size_t size = kAssumedStack;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* address = nullptr;
        std::size_t reported = 0;
        if (pthread_attr_getstack(&attributes, &address, &reported) == 0 && reported > 0)
            size = reported;
        pthread_attr_destroy(&attributes);
    }
    // What the evaluation leaves free: a megabyte of a large stack, half of a small one.
    constexpr std::size_t kReserve = std::size_t(1) << 20;
    return static_cast<std::uintptr_t>(size > 2 * kReserve ? size - kReserve : size / 2);
}

struct EvaluationDepth {
    EvaluationDepth() {
        // Only the outermost evaluation on a thread records the base frame, so the measure covers
        // the whole recursive chain.
        if (depth()++ == 0)
            base() = frameAddress();
    }
    ~EvaluationDepth() { --depth(); }
    EvaluationDepth(const EvaluationDepth&) = delete;
    EvaluationDepth& operator=(const EvaluationDepth&) = delete;
    static unsigned int& depth() {
        thread_local unsigned int value = 0;
        return value;
    }
    // Where the outermost evaluation's frame lies; stacks grow down.
    static std::uintptr_t& base() {
        thread_local std::uintptr_t value = 0;
        return value;
    }
    static std::uintptr_t budget() {
        // Computed once per thread, since threads differ in their stacks.
        thread_local const std::uintptr_t value = threadStackBudget();
        return value;
    }
    static std::uintptr_t frameAddress() {
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    }
    bool tooDeep() const {
        const std::uintptr_t here = frameAddress();
        // The guard makes a frame lying above the base count as zero instead of wrapping around in
        // unsigned arithmetic.
        const std::uintptr_t used = base() > here ? base() - here : 0;
        return depth() > kMaxEvaluationDepth || used > budget();
    }
};

struct EvaluatingScope {
    // The flag is kept per attribute id, not per element, so while the scope lives, re-entering
    // any plug of the same attribute on this node counts as a cycle.
    EvaluatingScope(Node& node, unsigned int id) : node(node), id(id) {
        node.flags[id] |= Node::kEvaluating;
    }
    ~EvaluatingScope() { node.flags[id] &= static_cast<std::uint8_t>(~Node::kEvaluating); }
    Node& node;
    unsigned int id;
};

// The pulled value is stored on the destination and the plug is marked clean, so later reads use
// the cache until valueChanged dirties it again. An unset source leaves storage as it is, and the
// answer is what is stored or the default.
MStatus pullFromSource(Node& node, const Connection& connection, const PlugPath& path, Value& out) {
    PlugPath srcPath;
    if (!sourcePathFor(connection, path, srcPath))
        return MStatus(MS::kFailure, "connected attributes differ in shape");
    Value value;
    const MStatus status = evaluate(*connection.src, srcPath, value);
    if (!status)
        return status;
    if (!value.isUnset())
        node.writeStored(path, value);
    node.markClean(*connection.dstPath.attr, path);
    out = value.isUnset() ? storedOrDefault(node, path) : value;
    return MS::kSuccess;
}

// The first level of the path whose attribute is computed and dirty, as an attribute id.
bool dirtyComputed(const Node& node, const PlugPath& path, unsigned int& id) {
    for (const Attribute* attr = path.attr; attr != nullptr; attr = attr->parent) {
        if (node.type.isComputed(attr->id) && node.isDirty(*attr, path)) {
            id = attr->id;
            return true;
        }
    }
    return false;
}

// A plug-in shape hears, in the normal context, that it is about to be evaluated after one of
// its inputs changed: once before the first compute since the change (not during the dirty
// propagation itself, which must not run plug-in code). What it answers does not stop the
// compute.
void tellPreEvaluation(Node& node) {
    // The flag is armed by valueChanged, so the shape hears this at most once per change, however
    // many plugs are then computed.
    if (!node.preEvaluationDue)
        return;
    node.preEvaluationDue = false;
    // Only a behaviour that is an MPxSurfaceShape hears it, and its answer is discarded.
    if (auto* shape = dynamic_cast<MPxSurfaceShape*>(node.behaviour.get()))
        shape->preEvaluation(MDGContext::fsNormal, MEvaluationNode(node.handle()));
}

} // namespace

MStatus evaluate(Node& node, const PlugPath& path, Value& out) {
    const Attribute& attr = *path.attr;
    // Message plugs carry no value, so they succeed with an unset one.
    if (attr.kind == AttrKind::kMessage) {
        out = Value();
        return MS::kSuccess;
    }
    if (!isComplete(path))
        return MStatus(MS::kInvalidParameter, "plug has no index for an array above it");
    if (node.flags[attr.id] & Node::kEvaluating) {
        // A cycle came back to this plug: answer with what is stored.
        out = storedOrDefault(node, path);
        return MS::kSuccess;
    }
    // The guard is built before the depth check, so the counter stays balanced whichever way the
    // function returns.
    const EvaluationDepth depth;
    if (depth.tooDeep())
        return MStatus(MS::kFailure, MString("evaluation goes more than ") +
                                         std::to_string(kMaxEvaluationDepth).c_str() +
                                         " plugs deep or through most of the thread's stack (a "
                                         "chain of connections that is too long)");
    // Set after the cycle and depth checks, so an early return never leaves the evaluating flag
    // behind.
    EvaluatingScope scope(node, attr.id);

    // A connection covering this plug or an enclosing one wins over everything else: the source's
    // value is returned without consulting the internal value or the compute.
    if (hasIncomingOnChain(node, &attr)) {
        if (const Connection* connection = incomingCovering(node, path))
            return pullFromSource(node, *connection, path, out);
    }
    // Connections into plugs below this one (elements of an array, children of a compound).
    for (std::size_t i = 0; node.incomingWithin[attr.id] != 0 && i < node.incoming.size(); ++i) {
        // A copy rather than a reference, so the connection stays valid even if the incoming list
        // changes during the nested evaluation.
        const Connection connection = node.incoming[i];
        if (path.covers(connection.dstPath) && !(connection.dstPath == path)) {
            Value ignored;
            // Failures here are ignored, because only the refreshed storage matters for the read
            // below.
            pullFromSource(node, connection, connection.dstPath, ignored);
        }
    }

    if (attr.internal) {
        MPlug plug(node.handle(), path);
        // The handle starts from what is stored. When getInternalValue returns true, the value it
        // filled in is the answer and no compute runs.
        MDataHandle handle = HandleAccess::make(node, path, storedOrDefault(node, path), false);
        if (node.behaviour->getInternalValue(plug, handle)) {
            out = HandleAccess::state(handle).value;
            return MS::kSuccess;
        }
    }

    unsigned int dirtyId = 0;
    if (dirtyComputed(node, path, dirtyId)) {
        const MStatus status = runCompute(node, path, dirtyId);
        if (!status)
            return status;
    }
    // After a compute this reads the freshly written storage; without a dirty computed attribute
    // it reads the cached value.
    out = storedOrDefault(node, path);
    return MS::kSuccess;
}

// The node's compute runs first. kUnknownParameter falls through to the base DAG matrices, and if
// they decline as well, the plug counts as successfully left as stored.
MStatus runCompute(Node& node, const PlugPath& path, unsigned int dirtyId) {
    MPlug plug(node.handle(), path);
    tellPreEvaluation(node);
    MDataBlock block = NodeAccess::block(node);
    MStatus status = node.behaviour->compute(plug, block);
    if (status == MS::kUnknownParameter)
        status = computeBaseAttributes(node, plug, block);
    if (status == MS::kUnknownParameter)
        status = MS::kSuccess;
    if (status) {
        // Marked clean even when compute forgot to: otherwise a later change upstream would
        // stop at this still-dirty plug and never reach what was computed from it.
        node.markClean(*node.type.flat[dirtyId], path);
        // Both the dirty ancestor and the requested plug are cleaned, since they differ when a
        // compound was the dirty one.
        node.markClean(*path.attr, path);
    }
    return status;
}

// The checks run in order (message, writable, complete, connected), and the first one that fails
// decides the status.
MStatus assign(Node& node, const PlugPath& path, const Value& value) {
    const Attribute& attr = *path.attr;
    if (attr.kind == AttrKind::kMessage)
        return MStatus(MS::kInvalidParameter, "message attributes hold no value");
    if (!attr.writable)
        return MStatus(MS::kFailure, MString("attribute is not writable: ") + attr.name.c_str());
    if (!isComplete(path))
        return MStatus(MS::kInvalidParameter, "plug has no index for an array above it");
    // The counters let plugs with no nearby connections skip the scan of the incoming list. Any
    // incoming connection overlapping the path blocks the write.
    if (node.incomingWithin[attr.id] != 0 || hasIncomingOnChain(node, &attr)) {
        for (const Connection& connection : node.incoming) {
            if (connection.dstPath.overlaps(path))
                return MStatus(MS::kFailure, "plug is the destination of a connection");
        }
    }
    bool handled = false;
    // When setInternalValue returns true the node keeps the value itself and nothing is stored,
    // but dependents are still dirtied.
    if (attr.internal) {
        MPlug plug(node.handle(), path);
        MDataHandle handle = HandleAccess::make(node, path, value, false);
        handled = node.behaviour->setInternalValue(plug, handle);
    }
    if (!handled) {
        Value stored = value;
        // Data values are cloned, so the caller's object and the stored one never share state.
        if (const MObject* data = value.data())
            stored = Value(cloneData(*data));
        const MStatus status = node.writeStored(path, stored);
        if (!status)
            return status;
    }
    // Dependents are dirtied per attribute, not per element.
    valueChanged(node, attr);
    return MS::kSuccess;
}

namespace {

// Two attributes are related when one encloses the other, so a change to a compound reaches
// connections from its children, and the reverse.
bool related(const Attribute& a, const Attribute& b) {
    return a.isAncestorOrSelfOf(b) || b.isAncestorOrSelfOf(a);
}

} // namespace

// Uses an explicit work list instead of recursion, so long chains do not grow the stack. A node is
// queued only when markDirty reports a newly dirtied attribute, which stops the walk at plugs
// already dirty and keeps cycles from looping forever.
void valueChanged(Node& start, const Attribute& changed) {
    struct Item {
        Node* node;
        unsigned int id;
    };
    std::vector<Item> work{{&start, changed.id}};
    while (!work.empty()) {
        const Item item = work.back();
        work.pop_back();
        Node& node = *item.node;
        // The pre-evaluation notice is only armed here and told at the next compute, since plug-in
        // code must not run during propagation.
        if (node.type.pluginKind == MPxNode::kSurfaceShape)
            node.preEvaluationDue = true;
        const std::vector<unsigned int>& affected = node.type.affectedBy(item.id);
        // The changed attribute itself, then what it affects.
        for (std::size_t k = 0; k <= affected.size(); ++k) {
            // k == 0 stands for the changed attribute itself, which skips markDirty so that its
            // propagation always runs, even when it was already dirty.
            const unsigned int id = k == 0 ? item.id : affected[k - 1];
            if (k != 0 && !node.markDirty(id))
                continue;
            const Attribute& attr = *node.type.flat[id];
            // A DAG node's worldMatrix feeds each child's parentMatrix without any connection, so
            // each child is dirtied and queued directly.
            if (node.type.isDag && isWorldMatrix(attr)) {
                const unsigned int parentMatrixId = parentMatrixAttribute().id;
                for (Node* child : node.children) {
                    if (child->markDirty(parentMatrixId))
                        work.push_back({child, parentMatrixId});
                }
            }
            for (const Connection& connection : node.outgoing) {
                if (!related(*connection.srcPath.attr, attr))
                    continue;
                Node& dst = *connection.dst;
                const unsigned int dstId = connection.dstPath.attr->id;
                if (dst.markDirty(dstId))
                    work.push_back({&dst, dstId});
            }
        }
    }
}

// Returns the first covering connection. canConnect rejects overlapping destinations, so
// connections made through connect give at most one.
const Connection* incomingCovering(const Node& node, const PlugPath& path) {
    for (const Connection& connection : node.incoming) {
        if (connection.dstPath.covers(path))
            return &connection;
    }
    return nullptr;
}

void elementIndices(const Node& node, const PlugPath& arrayPath, std::vector<unsigned int>& out) {
    node.storedIndices(arrayPath, out);
}

namespace {

bool isWholeArray(const PlugPath& path) {
    return path.attr->array && path.index[path.attr->depth] == PlugPath::kNoIndex;
}

// Messages connect only to messages, numbers only to numbers, and typed and matrix data to each
// other; any other pair (compounds) needs the same child count.
bool compatible(const Attribute& src, const Attribute& dst) {
    const bool srcMessage = src.kind == AttrKind::kMessage;
    const bool dstMessage = dst.kind == AttrKind::kMessage;
    if (srcMessage || dstMessage)
        return srcMessage && dstMessage;
    const bool srcNumber = src.kind == AttrKind::kNumeric;
    const bool dstNumber = dst.kind == AttrKind::kNumeric;
    if (srcNumber || dstNumber)
        return srcNumber && dstNumber;
    const bool srcData = src.kind == AttrKind::kTyped || src.kind == AttrKind::kMatrix;
    const bool dstData = dst.kind == AttrKind::kTyped || dst.kind == AttrKind::kMatrix;
    if (srcData || dstData)
        return srcData && dstData;
    return src.childCount() == dst.childCount();
}

} // namespace

MStatus canConnect(const Node& src, const PlugPath& srcPath, const Node& dst,
                   const PlugPath& dstPath) {
    const Attribute& srcAttr = *srcPath.attr;
    const Attribute& dstAttr = *dstPath.attr;
    if (!srcAttr.connectable || !dstAttr.connectable)
        return MStatus(MS::kInvalidParameter, "attribute is not connectable");
    if (!srcAttr.readable)
        return MStatus(MS::kInvalidParameter, "source attribute is not readable");
    if (!dstAttr.writable)
        return MStatus(MS::kInvalidParameter, "destination attribute is not writable");
    if (!isComplete(srcPath) || !isComplete(dstPath))
        return MStatus(MS::kInvalidParameter, "plug has no index for an array above it");
    if (isWholeArray(srcPath) != isWholeArray(dstPath))
        return MStatus(MS::kInvalidParameter, "cannot connect an array to a single value");
    if (!compatible(srcAttr, dstAttr))
        return MStatus(MS::kInvalidParameter, "attribute types do not match");
    // On one node, only plugs that do not overlap can be connected.
    if (&src == &dst && srcPath.overlaps(dstPath))
        return MStatus(MS::kInvalidParameter, "cannot connect a plug to itself");
    for (const Connection& connection : dst.incoming) {
        if (connection.dstPath.overlaps(dstPath))
            return MStatus(MS::kFailure, "destination already has an incoming connection");
    }
    return MS::kSuccess;
}

MStatus connect(Node& src, const PlugPath& srcPath, Node& dst, const PlugPath& dstPath) {
    // Validation comes first, so a failure leaves both nodes untouched.
    const MStatus status = canConnect(src, srcPath, dst, dstPath);
    if (!status)
        return status;
    const Connection connection{&src, srcPath, &dst, dstPath};
    src.outgoing.push_back(connection);
    dst.incoming.push_back(connection);
    // Materializing makes the array elements on both paths exist, so index listings include
    // connected elements.
    dst.countIncoming(*dstPath.attr, 1);
    if (srcPath.attr->kind != AttrKind::kMessage) {
        src.materialize(srcPath);
        dst.materialize(dstPath);
    } else {
        // Message arrays still get their elements, so that they count as existing.
        if (srcPath.attr->hasArrayOnPath())
            src.materialize(srcPath);
        if (dstPath.attr->hasArrayOnPath())
            dst.materialize(dstPath);
    }
    // The destination is dirtied explicitly, so its first read pulls from the new source;
    // valueChanged then propagates from it.
    dst.setDirty(dstPath.attr->id, true);
    valueChanged(dst, *dstPath.attr);
    const MPlug srcPlug(src.handle(), srcPath);
    const MPlug dstPlug(dst.handle(), dstPath);
    // The plug-in callbacks run last, once the graph state is consistent; the boolean tells each
    // side whether it is the source.
    src.behaviour->connectionMade(srcPlug, dstPlug, true);
    dst.behaviour->connectionMade(dstPlug, srcPlug, false);
    return MS::kSuccess;
}

MStatus disconnect(Node& src, const PlugPath& srcPath, Node& dst, const PlugPath& dstPath) {
    const Connection connection{&src, srcPath, &dst, dstPath};
    const auto in = std::find(dst.incoming.begin(), dst.incoming.end(), connection);
    if (in == dst.incoming.end())
        return MStatus(MS::kInvalidParameter, "plugs are not connected");
    // The destination keeps the value it showed last.
    if (dstPath.attr->kind != AttrKind::kMessage && dstPath.attr->kind != AttrKind::kCompound &&
        !isWholeArray(dstPath) && src.inScene) {
        // The connection still exists here, so this evaluation pulls the source's current value
        // before the link is removed.
        Value last;
        if (evaluate(dst, dstPath, last) && !last.isUnset())
            dst.writeStored(dstPath, last);
    }
    // Erased only after that evaluation, and the incoming counter is lowered to match.
    dst.incoming.erase(std::find(dst.incoming.begin(), dst.incoming.end(), connection));
    src.outgoing.erase(std::find(src.outgoing.begin(), src.outgoing.end(), connection));
    dst.countIncoming(*dstPath.attr, -1);
    // kDelete removes an array destination's stored element, and kReset writes the default over
    // the value kept above.
    if (dstPath.attr->disconnectBehavior == MFnAttribute::kDelete && dstPath.attr->array)
        dst.removeStored(dstPath);
    else if (dstPath.attr->disconnectBehavior == MFnAttribute::kReset)
        dst.writeStored(dstPath, defaultValue(*dstPath.attr));
    valueChanged(dst, *dstPath.attr);
    const MPlug srcPlug(src.handle(), srcPath);
    const MPlug dstPlug(dst.handle(), dstPath);
    src.behaviour->connectionBroken(srcPlug, dstPlug, true);
    dst.behaviour->connectionBroken(dstPlug, srcPlug, false);
    return MS::kSuccess;
}

// Each disconnect erases the connection from both endpoints' lists, so taking the last element
// shrinks the list on every round until it is empty. Every removed connection is appended to
// removed.
void disconnectAll(Node& node, std::vector<Connection>& removed) {
    while (!node.incoming.empty()) {
        const Connection connection = node.incoming.back();
        disconnect(*connection.src, connection.srcPath, *connection.dst, connection.dstPath);
        removed.push_back(connection);
    }
    while (!node.outgoing.empty()) {
        const Connection connection = node.outgoing.back();
        disconnect(*connection.src, connection.srcPath, *connection.dst, connection.dstPath);
        removed.push_back(connection);
    }
}

} // namespace host_detail
