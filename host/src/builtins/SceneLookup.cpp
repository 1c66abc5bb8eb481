/*
 * Resolves names from command arguments into scene objects through a temporary MSelectionList,
 * failing with a text that repeats the name. An empty name and a name matching several objects
 * both fail. A name that resolves to a plug is refused as a node, and one that yields no plug is
 * refused as a plug.
 */
#include "SceneLookup.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MSelectionList.h>

namespace host_builtins {

namespace {

MStatus notFound(const MString& name) {
    return MStatus(MS::kNotFound, MString("No object matches name: ") + name);
}

} // namespace

MStatus findNode(const MString& name, MObject& node) {
    MSelectionList list;
    if (name.length() == 0 || !list.add(name) || list.length() != 1)
        return notFound(name);
    MPlug plug;
    if (list.getPlug(0, plug))
        return notFound(name);
    return list.getDependNode(0, node) ? MStatus(MS::kSuccess) : notFound(name);
}

MStatus findPlug(const MString& name, MPlug& plug) {
    MSelectionList list;
    if (!list.add(name) || list.length() != 1 || !list.getPlug(0, plug))
        return MStatus(MS::kNotFound, MString("No attribute matches name: ") + name);
    return MS::kSuccess;
}

MString nodeName(const MObject& node) {
    return MFnDependencyNode(node).name();
}

MString nodeTypeName(const MObject& node) {
    return MFnDependencyNode(node).typeName();
}

} // namespace host_builtins
