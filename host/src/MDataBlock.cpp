/*
 * Gives a node's compute code access to its attribute values. Each call first resolves an
 * attribute or a plug to a `PlugPath` on this block's node and refuses anything belonging
 * elsewhere. Input calls evaluate through the graph and return handles that do not write back.
 * Output calls skip evaluation, start from the stored value or the default, and return handles
 * that write to the node. Array calls return an `MArrayDataHandle` from `NodeAccess::arrayHandle`.
 * Clean and dirty state is kept per attribute id, except `setClean` on a plug, which marks only
 * that path.
 */
#include <maya/MDataBlock.h>

#include "graph/Attribute.h"
#include "graph/Graph.h"
#include "graph/HandleState.h"

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::HandleAccess;
using host_detail::Node;
using host_detail::PlugPath;
using host_detail::Value;

namespace {

void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// The attribute belongs to the node's type only if the type's `flat` table holds this exact
// pointer at the attribute's id; an attribute of another type with the same id is refused. The
// path made here carries no indices.
bool pathOf(const Node& node, const MObject& attribute, PlugPath& path) {
    const Attribute* attr = attributeOf(attribute);
    if (attr == nullptr || attr->id >= node.type.flat.size() || node.type.flat[attr->id] != attr)
        return false;
    path = PlugPath(attr);
    return true;
}

bool pathOf(const Node& node, const MPlug& plug, PlugPath& path) {
    // The plug must be on this very node, not merely on a node of the same type.
    if (plug.isNull() || host_detail::nodeOf(plug.node()) != &node)
        return false;
    path = plug.path();
    return true;
}

MDataHandle input(Node& node, const PlugPath& path, MStatus* status) {
    Value value;
    const MStatus result = host_detail::evaluate(node, path, value);
    report(status, result);
    if (!result)
        return MDataHandle();
    return HandleAccess::make(node, path, value, false);
}

MDataHandle output(Node& node, const PlugPath& path, MStatus* status) {
    // Outputs need an index at every array level above the attribute. An attribute-based
    // `outputValue` under an array therefore fails here, while input calls leave that to
    // `evaluate`.
    if (!host_detail::isComplete(path)) {
        report(status, MStatus(MS::kInvalidParameter, "plug has no index for an array above it"));
        return MDataHandle();
    }
    Value value;
    if (!node.readStored(path, value))
        value = host_detail::defaultValue(*path.attr);
    report(status, MS::kSuccess);
    return HandleAccess::make(node, path, value, true);
}

const MStatus kNotOfNode(MS::kInvalidParameter, "attribute or plug is not of this node");

} // namespace

MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* status) {
    PlugPath path;
    if (!pathOf(*node, plug, path)) {
        report(status, kNotOfNode);
        return MDataHandle();
    }
    return input(*node, path, status);
}

MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status) {
    PlugPath path;
    if (!pathOf(*node, attribute, path)) {
        report(status, kNotOfNode);
        return MDataHandle();
    }
    return input(*node, path, status);
}

MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* status) {
    PlugPath path;
    if (!pathOf(*node, plug, path)) {
        report(status, kNotOfNode);
        return MDataHandle();
    }
    return output(*node, path, status);
}

MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status) {
    PlugPath path;
    if (!pathOf(*node, attribute, path)) {
        report(status, kNotOfNode);
        return MDataHandle();
    }
    return output(*node, path, status);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MObject& attribute, MStatus* status) {
    PlugPath path;
    if (!pathOf(*node, attribute, path) || !path.attr->array) {
        report(status, MStatus(MS::kInvalidParameter, "not an array attribute of this node"));
        return MArrayDataHandle();
    }
    Value ignored;
    // The whole array is evaluated first so its elements are current before their indices are
    // copied. The value itself is discarded, and the handle is returned even when evaluation
    // fails.
    const MStatus result = host_detail::evaluate(*node, path, ignored);
    report(status, result);
    return host_detail::NodeAccess::arrayHandle(*node, path);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MObject& attribute, MStatus* status) {
    PlugPath path;
    if (!pathOf(*node, attribute, path) || !path.attr->array) {
        report(status, MStatus(MS::kInvalidParameter, "not an array attribute of this node"));
        return MArrayDataHandle();
    }
    // Output arrays skip evaluation, matching the single-value output path.
    report(status, MS::kSuccess);
    return host_detail::NodeAccess::arrayHandle(*node, path);
}

MStatus MDataBlock::setClean(const MPlug& plug) {
    PlugPath path;
    if (!pathOf(*node, plug, path))
        return kNotOfNode;
    // The plug form marks only this path clean, while the attribute form below clears the flag for
    // the whole attribute id.
    node->markClean(*path.attr, path);
    return MS::kSuccess;
}

MStatus MDataBlock::setClean(const MObject& attribute) {
    PlugPath path;
    if (!pathOf(*node, attribute, path))
        return kNotOfNode;
    node->setDirty(path.attr->id, false);
    return MS::kSuccess;
}

bool MDataBlock::isClean(const MObject& attribute, MStatus* status) {
    PlugPath path;
    if (!pathOf(*node, attribute, path)) {
        report(status, kNotOfNode);
        return false;
    }
    report(status, MS::kSuccess);
    return !node->isDirty(path.attr->id);
}
