/*
 * Lets callers walk the existing elements of one array plug on a node. `NodeAccess::arrayHandle`
 * copies the node's logical element indices into `indices` once, when the handle is made. Element
 * edits made after that are not seen by the handle. `position` is a physical index into that copy,
 * moved by `next`, `jumpToElement` and `jumpToArrayElement`. `inputValue` evaluates the current
 * element through the graph and returns a read-only handle. `outputValue` and `outputElement` read
 * the stored value, or the attribute default, and return a handle that writes back to the node.
 */
#include <maya/MArrayDataHandle.h>

#include "graph/Attribute.h"
#include "graph/Graph.h"
#include "graph/HandleState.h"

#include <algorithm>

using host_detail::HandleAccess;
using host_detail::PlugPath;
using host_detail::Value;

namespace host_detail {

MArrayDataHandle NodeAccess::arrayHandle(Node& node, const PlugPath& arrayPath) {
    MArrayDataHandle handle;
    handle.node = node.shared();
    handle.arrayPath = arrayPath;
    // The element list is filled only here, so the handle sees the node's elements as they were at
    // this call.
    elementIndices(node, arrayPath, handle.indices);
    return handle;
}

} // namespace host_detail

namespace {
// Writes the status only when the caller passed one, so every `MStatus*` argument in this file may
// be null.
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}
} // namespace

unsigned int MArrayDataHandle::elementCount(MStatus* status) const {
    report(status, node ? MStatus() : MStatus(MS::kFailure));
    return static_cast<unsigned int>(indices.size());
}

unsigned int MArrayDataHandle::elementIndex(MStatus* status) const {
    // A `position` at or past the end means iteration has finished (`next` parks it at
    // `indices.size()`), so `kNoIndex` is returned.
    if (position >= indices.size()) {
        report(status, MStatus(MS::kFailure, "no current element"));
        return PlugPath::kNoIndex;
    }
    report(status, MS::kSuccess);
    return indices[position];
}

MStatus MArrayDataHandle::jumpToElement(unsigned int logicalIndex) {
    // The indices are ascending.
    const auto found = std::lower_bound(indices.begin(), indices.end(), logicalIndex);
    if (found == indices.end() || *found != logicalIndex)
        return MStatus(MS::kInvalidParameter, "no element with that logical index");
    position = static_cast<unsigned int>(found - indices.begin());
    return MS::kSuccess;
}

// A physical index is a slot in the copied list, not a logical index. With {0, 3, 7},
// `jumpToArrayElement(2)` selects logical element 7.
MStatus MArrayDataHandle::jumpToArrayElement(unsigned int physicalIndex) {
    if (physicalIndex >= indices.size())
        return MStatus(MS::kInvalidParameter, "physical index out of range");
    position = physicalIndex;
    return MS::kSuccess;
}

MStatus MArrayDataHandle::next() {
    // On the last element, `next` fails and parks `position` at the end. With three elements,
    // calling it at position 2 sets `position` to 3. On an empty list it sets 0.
    if (position + 1 >= indices.size()) {
        position = static_cast<unsigned int>(indices.size());
        return MS::kFailure;
    }
    ++position;
    return MS::kSuccess;
}

MDataHandle MArrayDataHandle::inputValue(MStatus* status) {
    if (!node || position >= indices.size()) {
        report(status, MStatus(MS::kFailure, "no current element"));
        return MDataHandle();
    }
    PlugPath path = arrayPath;
    // The array attribute's own level, `path.index[attr->depth]`, receives the element's logical
    // index, completing a path to that one element.
    path.index[path.attr->depth] = indices[position];
    Value value;
    const MStatus result = host_detail::evaluate(*node, path, value);
    report(status, result);
    // The last argument is the handle's `writeThrough` flag; `false` means setting values on this
    // handle does not write to the node.
    return result ? HandleAccess::make(*node, path, value, false) : MDataHandle();
}

MDataHandle MArrayDataHandle::outputValue(MStatus* status) {
    if (!node || position >= indices.size()) {
        report(status, MStatus(MS::kFailure, "no current element"));
        return MDataHandle();
    }
    return outputElement(indices[position], status);
}

MDataHandle MArrayDataHandle::outputElement(unsigned int logicalIndex, MStatus* status) {
    // `kNoIndex` is refused because it would leave the array level of the path without an index.
    if (!node || logicalIndex == PlugPath::kNoIndex) {
        report(status, MStatus(MS::kFailure, "no array"));
        return MDataHandle();
    }
    PlugPath path = arrayPath;
    path.index[path.attr->depth] = logicalIndex;
    Value value;
    // Output access does not evaluate the graph. An element with nothing stored starts from the
    // attribute default.
    if (!node->readStored(path, value))
        value = host_detail::defaultValue(*path.attr);
    report(status, MS::kSuccess);
    return HandleAccess::make(*node, path, value, true);
}

MStatus MArrayDataHandle::setAllClean() {
    if (!node)
        return MS::kFailure;
    // Clears the dirty flag for the whole array attribute id, covering all elements at once.
    node->setDirty(arrayPath.attr->id, false);
    return MS::kSuccess;
}
