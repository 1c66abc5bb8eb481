/*
 * Thin wrappers that pass straight through to the host's plug lookup and plug read calls,
 * returning its plug or status unchanged.
 */
#include "core/MayaCompatibility.h"

namespace MayaCompatibility {

MPlug findPlug(const MFnDependencyNode& node, const MString& attributeName, MStatus* status) {
    // The false asks for a plain plug rather than a networked one.
    return node.findPlug(attributeName, false, status);
}

MPlug findPlug(const MFnDependencyNode& node, const MObject& attribute, MStatus* status) {
    return node.findPlug(attribute, false, status);
}

MStatus getValue(const MPlug& plug, int& value) {
    return plug.getValue(value);
}

MStatus getValue(const MPlug& plug, MString& value) {
    return plug.getValue(value);
}

} // namespace MayaCompatibility
